#include "Sound.h"

namespace {

class SilentPlayer final : public SoundPlayer {
public:
    void playAsync(const QString&) override {}
};

SilentPlayer silentPlayer;
SoundPlayer* current = &silentPlayer;

} // namespace

SoundPlayer& Sounds() {
    return *current;
}

void setSoundPlayer(SoundPlayer* player) {
    current = player ? player : &silentPlayer;
}
