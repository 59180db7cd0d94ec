// The .reg importer on any bytes, into an in-memory store, and the export of
// what it imported: no crash, no sanitizer report, a refused file changes
// nothing, and each input's rollback leaves nothing for the next.
#include "platform/RegFile.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<RegistryStore> store;
std::unique_ptr<QTemporaryDir> folder;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    store = RegistryStore::openInMemory();
    // On tmpfs where there is one: the export syncs its file, which a disk
    // would make the slowest part of every run.
    const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    folder = std::make_unique<QTemporaryDir>(base + "/wendrel-fuzz-XXXXXX");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Listed from the file, not from the store's cache of key ids.
    if (!store->subKeys(QString()).isEmpty())
        std::abort(); // kept by the rollback of an earlier input
    // Everything of one input is rolled back, so each starts from an empty
    // store.
    RegistryStore::Transaction outer(*store);
    const RegFile::Result result = RegFile::importData(*store, bytes, QStringLiteral("input.reg"));
    if (!result.ok) {
        if (result.message.isEmpty() || store->keyExists(RegFile::ProductKey))
            std::abort(); // refused without a reason, or half-imported
        return 0;
    }
    if (store->keyExists(RegFile::ProductKey) &&
        !RegFile::exportKey(*store, RegFile::ProductKey, folder->filePath("out.reg")).ok)
        std::abort();
    return 0;
}
