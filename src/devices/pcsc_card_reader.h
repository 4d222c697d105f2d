#pragma once

#include "devices/card_reader.h"

// A contactless reader on PC/SC (pcsc-lite on Linux). A read takes the first
// reader the service lists, connects to the card on it and asks for its UID
// with the GET DATA command (FF CA 00 00 00); the first four UID bytes, read
// as a little-endian number, are the chip number. No service, no reader, no
// card or any failed step gives nothing. Waiting for the reader's state is
// bounded by the timeout, so a read cannot hang the window.
class PcscCardReader : public CardReader
{
public:
    explicit PcscCardReader(int timeoutMs = 300);

    std::optional<quint32> readChip() override;

private:
    int m_timeoutMs;
};
