#pragma once
// The two errors the controls raise on misuse: a bad list or tab access, and
// an operation the control's present state does not allow. Callers tell them
// apart by type; the text is fixed by the control that raises it.

#include <QString>

#include <stdexcept>

class EListError : public std::runtime_error {
public:
    explicit EListError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

class EInvalidOperation : public std::runtime_error {
public:
    explicit EInvalidOperation(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};
