#pragma once
// The application object: an error that no handler caught is shown in the
// internal-error box instead of ending the program.

#include <QApplication>

class WendrelApplication : public QApplication {
    Q_OBJECT
public:
    WendrelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
