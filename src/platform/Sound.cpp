#include "Sound.h"

#include "Logging.h"
#include "StoreFiles.h"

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

void PlaySoundFile(const QString& fileName) {
    // Opening and closing the file would drop the locks SQLite holds on it.
    if (StoreFiles::isStoreFile(fileName)) {
        qCWarning(lcWindows, "The sound is not played: %s",
                  qPrintable(StoreFiles::refusalText(fileName)));
        return;
    }
    Sounds().playAsync(fileName);
}
