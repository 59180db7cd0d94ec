/*
 * Builds the start-up splash dialog: a raised frame holding a JPEG picture and a version label, at
 * a fixed 376 by 199 pixels. On a show the program itself asks for, it centres itself on the
 * primary screen's available area and fills in the version text. Timer1, once running, fires after
 * 2000 ms, stops itself and hides and closes the window. The factory registered with DialogShow
 * makes a new parentless form for the Splash id.
 */
#include "Splash.h"

#include "About.h"
#include "controls/JpegResource.h"
#include "core/State.h"
#include "gui/DialogShow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

TSplashForm::TSplashForm(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(376, 199);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // rect() is read after setFixedSize, so the frame covers the whole dialog.
    Panel1->setGeometry(rect());
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture sits one pixel inside the frame's border.
    Image1->setGeometry(1, 1, 373, 197);
    LoadJpegResource(1, Image1);

    VersionLabel = NewVersionLabel(Panel1, Qt::AlignBottom);
    VersionLabel->setGeometry(216, 174, 150, 16);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TSplashForm::Timer1Timer);
}

void TSplashForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore, and must not move
    // the window back or refresh the text again.
    if (event->spontaneous())
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The window system does not reliably tell a window that it became
    // active, so the showing counts as its activation.
    FormActivate();
}

void TSplashForm::FormActivate() {
    VersionLabel->setText(QStringLiteral("Version ") + ProgramVersion);
}

// Hiding the window ends its modal showing.
void TSplashForm::Timer1Timer() {
    // Stopped first so that no further timeout can hide or close the window again.
    Timer1->stop();
    hide();
    close();
}

void registerSplashDialog(DialogShow& dialogs) {
    dialogs.registerDialog(DialogId::Splash, [] { return new TSplashForm; });
}
