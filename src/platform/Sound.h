#pragma once
// Playing sound files without waiting. A missing or unreadable file plays
// nothing.

#include <QString>

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Opens the file: never given one of the database's own files, which
    // its callers refuse first (PlaySoundFile, or a window's refusal).
    virtual void playAsync(const QString& fileName) = 0;
};

// The player in use; until the program sets one, sounds are silent.
SoundPlayer& Sounds();
void setSoundPlayer(SoundPlayer* player);

// Plays a sound the program plays by itself (an alarm, the line coming up or
// going), where no window is there to say why it stays silent: one of the
// database's own files is not played, and that is logged.
void PlaySoundFile(const QString& fileName);
