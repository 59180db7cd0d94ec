#include "QtSound.h"

#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

using PlayFunction = QObject* (*)(const QString&);

// Next to the program when installed; where it was built otherwise, which
// serves the tests and benchmarks in their own folders.
PlayFunction loadModule() {
    const QStringList places = {
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral(WENDREL_SOUND_MODULE_NAME)),
        QStringLiteral(WENDREL_SOUND_MODULE_BUILT),
    };
    QString errors;
    for (const QString& place : places) {
        if (!QFileInfo::exists(place))
            continue;
        QLibrary module(place); // stays loaded when this goes
        if (auto play = reinterpret_cast<PlayFunction>(module.resolve("wendrelPlaySoundEffect")))
            return play;
        errors += QLatin1Char(' ') + module.errorString();
    }
    qCWarning(lcWindows, "Sounds are off: the sound module %s cannot be loaded.%s",
              WENDREL_SOUND_MODULE_NAME, qPrintable(errors));
    return nullptr;
}

PlayFunction playFunction() {
    static const PlayFunction play = loadModule();
    return play;
}

} // namespace

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer() {
    delete m_effect;
}

void QtSoundPlayer::playAsync(const QString& fileName) {
    if (m_effect) {
        // Its backend may still be busy loading: let the event loop end it.
        QMetaObject::invokeMethod(m_effect, "stop");
        m_effect->deleteLater();
        m_effect = nullptr;
    }
    const QFileInfo file(fileName);
    if (fileName.isEmpty() || !file.isFile() || !file.isReadable())
        return;
    // A file the effect cannot decode ends in its error state and plays
    // nothing.
    if (PlayFunction play = playFunction())
        m_effect = play(file.absoluteFilePath());
}
