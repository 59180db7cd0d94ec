#pragma once
// Playing sound files without waiting. A missing or unreadable file plays
// nothing.

#include <QString>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playAsync(const QString& fileName) = 0;
};

// The player in use; until the program sets one, sounds are silent.
SoundPlayer& Sounds();
void setSoundPlayer(SoundPlayer* player);
