#pragma once

#include "devices/card_reader.h"

#include <memory>

// A contactless reader on PC/SC (pcsc-lite on Linux). A read takes the first
// reader the service lists, connects to the card on it and asks for its UID
// with the GET DATA command (FF CA 00 00 00); the first four UID bytes, read
// as a little-endian number, are the chip number. No service, no reader, no
// card or any failed step gives nothing.
//
// A read cannot hang the window: waiting for the reader's state is bounded by
// timeoutMs, and the whole conversation runs on a worker thread that the
// window waits for at most limitMs. A card that never answers (PC/SC itself
// has no time limit on a command) then gives nothing; while that worker is
// still stuck, further reads give nothing at once instead of piling up more.
class PcscCardReader : public CardReader
{
public:
    explicit PcscCardReader(int timeoutMs = 300, int limitMs = 2000);

    std::optional<quint32> readChip() override;

private:
    // One read on the calling thread, without the overall limit.
    static std::optional<quint32> readOnce(int timeoutMs);

    struct Job;
    int m_timeoutMs;
    int m_limitMs;
    std::shared_ptr<Job> m_stuck; // a read that overran its limit
};
