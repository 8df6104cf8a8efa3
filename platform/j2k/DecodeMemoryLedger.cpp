#include "platform/j2k/DecodeMemoryLedger.h"

#include "platform/StopSignals.h"

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Tickets keep the order: a large decode is not passed by small ones for ever.
struct Ledger {
    std::mutex lock;
    std::condition_variable changed;
    std::uint64_t inFlight = 0;
    std::uint64_t nextTicket = 0;
    std::uint64_t serving = 0;
    std::set<std::uint64_t> givenUp;         // tickets whose holders stopped waiting before their turn

    void PassTurn()
    {
        ++serving;
        while (givenUp.erase(serving) != 0)
            ++serving;
    }
};

Ledger& TheLedger()
{
    static Ledger ledger;
    return ledger;
}

std::atomic<void (*)()> g_reclaim{nullptr};

// The stop signals raise a flag only: the waits look at it this often.
constexpr std::chrono::milliseconds kStopLook{50};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocatorReplaced = true;
#elif defined(__has_feature)
constexpr bool kAllocatorReplaced =
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer);
#else
constexpr bool kAllocatorReplaced = false;
#endif

// Whether decodes have run on more than one thread of this process (it stays so).
bool DecodesInManyThreads()
{
    static std::atomic<std::thread::id> first{};
    static std::atomic<bool> many{false};
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id none{};
    if (!first.compare_exchange_strong(none, self) && none != self)
        many.store(true);
    return many.load();
}

}  // namespace

CDecodeMemoryBooking::CDecodeMemoryBooking(std::uint64_t bytes, EWait wait) : m_nBytes(bytes), m_state(EState::kTooLarge)
{
    if (bytes > kMaxDecodeBytesInFlight)
        return;
    Ledger& ledger = TheLedger();
    std::unique_lock<std::mutex> hold(ledger.lock);
    if (wait == EWait::kNone) {
        // Only where no decode waits: room it waits for is not taken from it.
        const bool room = ledger.serving == ledger.nextTicket && ledger.inFlight + bytes <= kMaxDecodeBytesInFlight;
        m_state = room ? EState::kHeld : EState::kNoRoom;
        ledger.inFlight += room ? bytes : 0;
        return;
    }
    const std::uint64_t ticket = ledger.nextTicket++;
    while (ledger.serving != ticket || ledger.inFlight + bytes > kMaxDecodeBytesInFlight) {
        if (CStopSignals::Received()) {
            m_state = EState::kInterrupted;
            if (ledger.serving != ticket) {
                ledger.givenUp.insert(ticket);
                return;
            }
            break;
        }
        void (*reclaim)() = g_reclaim.load();
        if (ledger.serving == ticket && reclaim != nullptr) {
            // Kept pictures go first; their bookings come back through this lock.
            hold.unlock();
            reclaim();
            hold.lock();
            if (ledger.inFlight + bytes <= kMaxDecodeBytesInFlight)
                break;
        }
        ledger.changed.wait_for(hold, kStopLook);
    }
    ledger.PassTurn();
    if (m_state != EState::kInterrupted) {
        ledger.inFlight += bytes;
        m_state = EState::kHeld;
    }
    ledger.changed.notify_all();
}

CDecodeMemoryBooking::~CDecodeMemoryBooking()
{
    Resize(0);
}

bool CDecodeMemoryBooking::Resize(std::uint64_t bytes)
{
    if (m_state != EState::kHeld)
        return false;
    Ledger& ledger = TheLedger();
    {
        const std::lock_guard<std::mutex> hold(ledger.lock);
        if (bytes > m_nBytes &&
            (ledger.serving != ledger.nextTicket || ledger.inFlight + (bytes - m_nBytes) > kMaxDecodeBytesInFlight))
            return false;
        ledger.inFlight = ledger.inFlight - m_nBytes + bytes;
        m_nBytes = bytes;
    }
    ledger.changed.notify_all();
    return true;
}

std::uint64_t CDecodeMemoryBooking::BytesInFlight()
{
    Ledger& ledger = TheLedger();
    const std::lock_guard<std::mutex> hold(ledger.lock);
    return ledger.inFlight;
}

void CDecodeMemoryBooking::SetReclaimer(void (*reclaim)())
{
    g_reclaim.store(reclaim);
}

// Asking can cost twice a JPEG-2000 decode that freed millions of small blocks (a file of tiny
// code-blocks), so a process that decodes on one thread only reuses them. The allocator's
// thresholds are the host's to set, not ours.
// Under a sanitizer the allocator is its own, and glibc's trim walks arenas that were never set up
// (it crashed there).
void CDecodeMemoryBooking::ReturnFreedMemory()
{
    if (!kAllocatorReplaced && DecodesInManyThreads())
        malloc_trim(0);
}
