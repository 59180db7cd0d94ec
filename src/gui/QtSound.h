#pragma once
// Sounds on Qt Multimedia: WAV files through QSoundEffect, played without
// waiting. A new sound replaces the one still playing, as the desktop's own
// asynchronous sounds do. Qt Multimedia lives in a module loaded at the first
// sound (see soundeffect/SoundEffect.cpp).

#include "platform/Sound.h"

class QObject;

class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    QtSoundPlayer(const QtSoundPlayer&) = delete;
    QtSoundPlayer& operator=(const QtSoundPlayer&) = delete;
    void playAsync(const QString& fileName) override;

    // The QSoundEffect last asked to play; null when that file was missing
    // or the module could not be loaded. For tests.
    const QObject* current() const { return m_effect; }

private:
    QObject* m_effect = nullptr;
};
