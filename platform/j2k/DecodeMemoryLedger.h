// DecodeMemoryLedger.h: one bound on what the picture decodes in flight in a process hold together.
//
// A JPEG-2000 decode's estimate (J2kBudget.h) may take up to 2 GiB and a GIF decode up to 256 MB;
// a host that decodes a page of pictures in a thread pool would otherwise hold the sum of them
// all. Before it starts, a decode books what it holds, and gives it back when it ends; one that
// does not fit beside those in flight waits, in the order they came, for them to end. The bound
// is what the largest single decode may take, so a picture that decodes alone also decodes beside
// others: it only waits. A stop signal (StopSignals.h) ends the wait.
// What a decoder keeps between decodes (a GIF's composed frame, for the next one) is booked only
// where it fits at once, and the decoder gives it up (the reclaimer) before a decode waits for
// room: a cache never holds a decode back.
#pragma once

#include <cstdint>

constexpr std::uint64_t kMaxDecodeBytesInFlight = std::uint64_t{2} << 30;

class CDecodeMemoryBooking {
public:
    enum class EState { kHeld, kTooLarge, kInterrupted, kNoRoom };
    enum class EWait { kTurn, kNone };             // wait for room, or take it only when it is there now

    explicit CDecodeMemoryBooking(std::uint64_t bytes, EWait wait = EWait::kTurn);
    ~CDecodeMemoryBooking();                        // gives it back
    CDecodeMemoryBooking(const CDecodeMemoryBooking&) = delete;
    CDecodeMemoryBooking& operator=(const CDecodeMemoryBooking&) = delete;

    EState State() const { return m_state; }
    bool Held() const { return m_state == EState::kHeld; }
    // A held booking becomes `bytes`: less at once, more only where there is room now.
    bool Resize(std::uint64_t bytes);

    static std::uint64_t BytesInFlight();           // booked now, by every thread
    // Called, outside the ledger's lock, when a decode would wait: it gives up what is kept.
    static void SetReclaimer(void (*reclaim)());
    // After a decode: once decodes have run on more than one thread, the allocator hands what
    // they freed back to the system (it would keep it in each thread's arena).
    static void ReturnFreedMemory();

private:
    std::uint64_t m_nBytes;
    EState m_state;
};
