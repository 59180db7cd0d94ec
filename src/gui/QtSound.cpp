#include "QtSound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer() {
    delete m_effect;
}

void QtSoundPlayer::playAsync(const QString& fileName) {
    if (m_effect) {
        // Its backend may still be busy loading: let the event loop end it.
        m_effect->stop();
        m_effect->deleteLater();
        m_effect = nullptr;
    }
    const QFileInfo file(fileName);
    if (fileName.isEmpty() || !file.isFile() || !file.isReadable())
        return;
    // The effect loads in the background and starts once loaded; a file it
    // cannot decode ends in its error state and plays nothing.
    m_effect = new QSoundEffect;
    m_effect->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    m_effect->play();
}
