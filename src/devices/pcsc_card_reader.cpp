/*
 * Reads a card's chip number over PC/SC on a detached worker thread. readChip creates a Job shared
 * by caller and worker and waits on its condition variable up to the limit. A job that overruns
 * the limit is kept in m_stuck, so later reads return nothing until that worker finishes. readOnce
 * carries out the conversation: it opens a context, takes the first reader, checks that a card is
 * present, connects, sends the UID request and assembles the number. The guard classes release the
 * context and disconnect the card on every return path.
 */
#include "devices/pcsc_card_reader.h"

#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>

#include <QByteArray>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class ContextGuard
{
public:
    explicit ContextGuard(SCARDCONTEXT context) : m_context(context) {}
    ~ContextGuard() { SCardReleaseContext(m_context); }
    ContextGuard(const ContextGuard &) = delete;
    ContextGuard &operator=(const ContextGuard &) = delete;

private:
    SCARDCONTEXT m_context;
};

class CardGuard
{
public:
    explicit CardGuard(SCARDHANDLE card) : m_card(card) {}
    ~CardGuard() { SCardDisconnect(m_card, SCARD_LEAVE_CARD); }
    CardGuard(const CardGuard &) = delete;
    CardGuard &operator=(const CardGuard &) = delete;

private:
    SCARDHANDLE m_card;
};

// The first name of the service's reader list, empty when there is none.
QByteArray firstReader(SCARDCONTEXT context)
{
    DWORD length = 0;
    // The first call only asks for the buffer size. The list is a run of NUL-terminated names
    // ending in an extra NUL, so a length under 2 means no reader.
    if (SCardListReaders(context, nullptr, nullptr, &length) != SCARD_S_SUCCESS || length < 2)
        return {};
    QByteArray names(int(length), '\0');
    if (SCardListReaders(context, nullptr, names.data(), &length) != SCARD_S_SUCCESS)
        return {};
    return QByteArray(names.constData()); // up to the first NUL
}

} // namespace

struct PcscCardReader::Job
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<quint32> chip;
};

PcscCardReader::PcscCardReader(int timeoutMs, int limitMs)
    : m_timeoutMs(timeoutMs), m_limitMs(limitMs)
{
}

std::optional<quint32> PcscCardReader::readChip()
{
    // While an overrun worker is still busy, return at once rather than start a second worker on
    // the same reader. Once it has finished, its late result is dropped and a fresh read starts.
    if (m_stuck) {
        const std::lock_guard<std::mutex> lock(m_stuck->mutex);
        if (!m_stuck->done)
            return std::nullopt;
    }
    m_stuck.reset();

    auto job = std::make_shared<Job>();
    // The worker keeps the job alive by itself: it may outlive this reader.
    std::thread([job, timeoutMs = m_timeoutMs] {
        const std::optional<quint32> chip = readOnce(timeoutMs);
        const std::lock_guard<std::mutex> lock(job->mutex);
        job->chip = chip;
        job->done = true;
        job->finished.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(job->mutex);
    // The predicate covers both a worker that finishes before the wait begins and spurious
    // wakeups.
    if (job->finished.wait_for(lock, std::chrono::milliseconds(m_limitMs), [&job] { return job->done; }))
        return job->chip;
    m_stuck = job;
    return std::nullopt;
}

std::optional<quint32> PcscCardReader::readOnce(int timeoutMs)
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return std::nullopt;
    const ContextGuard contextGuard(context);

    const QByteArray reader = firstReader(context);
    if (reader.isEmpty())
        return std::nullopt;

    // Ask for the reader's present state; with the state unknown to us this
    // returns at once, and the timeout bounds it if the service is slow.
    SCARD_READERSTATE state{};
    state.szReader = reader.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    if (SCardGetStatusChange(context, DWORD(timeoutMs), &state, 1) != SCARD_S_SUCCESS)
        return std::nullopt;
    // A card that is mute, or held exclusively by another program, cannot be read here.
    if (!(state.dwEventState & SCARD_STATE_PRESENT)
        || (state.dwEventState & (SCARD_STATE_MUTE | SCARD_STATE_EXCLUSIVE)))
        return std::nullopt;

    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    if (SCardConnect(context, reader.constData(), SCARD_SHARE_SHARED,
                     SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol)
        != SCARD_S_SUCCESS)
        return std::nullopt;
    const CardGuard cardGuard(card);

    // SCardTransmit needs the protocol control info that matches the negotiated protocol; any
    // protocol other than T=0 or T=1 gives nothing.
    const SCARD_IO_REQUEST *pci = nullptr;
    if (protocol == SCARD_PROTOCOL_T0)
        pci = SCARD_PCI_T0;
    else if (protocol == SCARD_PROTOCOL_T1)
        pci = SCARD_PCI_T1;
    else
        return std::nullopt;

    static constexpr std::array<BYTE, 5> getUid{0xFF, 0xCA, 0x00, 0x00, 0x00};
    std::array<BYTE, 258> response{};
    DWORD responseLength = DWORD(response.size());
    if (SCardTransmit(card, pci, getUid.data(), DWORD(getUid.size()), nullptr, response.data(),
                      &responseLength)
        != SCARD_S_SUCCESS)
        return std::nullopt;

    // At least four UID bytes followed by the status 90 00.
    if (responseLength < 6 || response[responseLength - 2] != 0x90
        || response[responseLength - 1] != 0x00)
        return std::nullopt;

    // Example: UID bytes 04 A1 B2 C3 give 0xC3B2A104; bytes after the fourth are ignored.
    return quint32(response[0]) | (quint32(response[1]) << 8) | (quint32(response[2]) << 16)
           | (quint32(response[3]) << 24);
}
