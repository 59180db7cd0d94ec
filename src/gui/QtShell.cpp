/*
 * Opens an existing file as a local file URL, or else the text as a strictly parsed URL, with the
 * desktop's handler.
 */
#include "QtShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool QtShell::openDocument(const QString& fileOrUrl) {
    const QUrl url = QFileInfo::exists(fileOrUrl) ? QUrl::fromLocalFile(fileOrUrl)
                                                  : QUrl(fileOrUrl, QUrl::StrictMode);
    // A text that is neither an existing file nor a valid URL returns false without asking the
    // desktop.
    return url.isValid() && QDesktopServices::openUrl(url);
}
