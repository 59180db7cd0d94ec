// The one part of Wendrel that uses Qt Multimedia, built as a module that
// QtSoundPlayer loads at the first sound: linking Qt Multimedia loads it and
// its audio and network libraries at start, which costs memory for the whole
// run even when sounds are off.

#include <QSoundEffect>
#include <QUrl>

// Starts playing a WAV file; the effect loads in the background and starts
// once loaded. The caller owns the effect.
extern "C" Q_DECL_EXPORT QObject* wendrelPlaySoundEffect(const QString& absolutePath) {
    auto* effect = new QSoundEffect;
    effect->setSource(QUrl::fromLocalFile(absolutePath));
    effect->play();
    return effect;
}
