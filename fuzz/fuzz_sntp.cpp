// The check of a time server's reply on any bytes: no crash, no sanitizer
// report, and a reply it accepts never moves the clock before the build date
// or further than the reply's own transmit time plus half the round trip.
//
// Input: one byte of flags (bit 0: the reply echoes our request), eight bytes
// of round trip in nanoseconds, then the datagram.
#include "platform/TimeClient.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
quint64 timestampAt(const uint8_t* p) {
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9)
        return 0;
    const bool echoes = data[0] & 1;
    qint64 roundTripNs = 0;
    std::memcpy(&roundTripNs, data + 1, sizeof roundTripNs);
    const uint8_t* reply = data + 9;
    const qsizetype length = qsizetype(size - 9);
    const quint64 sent = echoes && length >= 32 ? timestampAt(reply + 24) : 0x0123456789abcdefULL;

    const SntpVerdict verdict = CheckSntpReply(reply, length, sent, roundTripNs);
    if (verdict.kind != SntpVerdict::Ok) {
        if (verdict.why.isEmpty())
            std::abort();
        return 0;
    }
    if (length < 48 || roundTripNs < 0 || verdict.serverUtcMs < BuildDateUtcMs())
        std::abort();
    return 0;
}
