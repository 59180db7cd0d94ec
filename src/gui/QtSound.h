#pragma once
// Sounds on Qt Multimedia: WAV files through QSoundEffect, played without
// waiting. A new sound replaces the one still playing, as the desktop's own
// asynchronous sounds do.

#include "platform/Sound.h"

class QSoundEffect;

class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    QtSoundPlayer(const QtSoundPlayer&) = delete;
    QtSoundPlayer& operator=(const QtSoundPlayer&) = delete;
    void playAsync(const QString& fileName) override;

    // The effect last asked to play; null when that file was missing. For
    // tests.
    const QSoundEffect* current() const { return m_effect; }

private:
    QSoundEffect* m_effect = nullptr;
};
