/*
 * Every event passes through notify. An exception escaping a handler goes to GlobalErrorHandler
 * with the receiver's class name and the message, and the event counts as not handled.
 */
#include "Application.h"

#include "MainApp.h"

#include <exception>

WendrelApplication::WendrelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool WendrelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // With no receiver, the class name passed is empty.
        GlobalErrorHandler(receiver ? QString::fromLatin1(receiver->metaObject()->className())
                                    : QString(),
                           QString::fromLocal8Bit(e.what()));
    } catch (...) {
        GlobalErrorHandler(receiver ? QString::fromLatin1(receiver->metaObject()->className())
                                    : QString(),
                           QStringLiteral("Unknown error"));
    }
    // Reached only after a caught exception.
    return false;
}
