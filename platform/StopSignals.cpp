// StopSignals.cpp: the flag-raising handlers and the ones they stand in for.
#include "platform/StopSignals.h"

#include <csignal>

#include <signal.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t g_nReceived = 0;
// Handlers in place: a stop that came belongs to them, and is gone with the outermost of them.
int g_nDepth = 0;
// The program took them at its start (TakeAtStart): a stop that came since belongs to the first
// CStopSignals, which is made later.
bool g_bTakenAtStart = false;

extern "C" void OnStopSignal(int)
{
    g_nReceived = 1;
}

// The flag-raising handler for each stop signal (the ones in place before in `previous`, where
// given), and the signals unblocked (the mask before in `mask`, where given): a launcher may have
// left them blocked, and one that came meanwhile is taken at once. SIGINT and SIGHUP that the
// launcher ignores stay ignored, as in every program (`nohup`, a shell's background job): only
// SIGTERM is always taken. Nothing here allocates.
void InstallHandlers(struct sigaction* previous, sigset_t* mask)
{
    struct sigaction action = {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // file writes and waits go on; the loop looks at the flag
    sigset_t stops;
    sigemptyset(&stops);
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        struct sigaction current = {};
        ::sigaction(kSignals[i], nullptr, &current);
        if (previous != nullptr)
            previous[i] = current;
        const bool ignored = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
        if (ignored && kSignals[i] != SIGTERM)
            continue;
        ::sigaction(kSignals[i], &action, nullptr);
        sigaddset(&stops, kSignals[i]);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &stops, mask);
}

}  // namespace

void CStopSignals::TakeAtStart()
{
    InstallHandlers(nullptr, nullptr);
    g_bTakenAtStart = true;
}

struct CStopSignals::Previous {
    struct sigaction actions[sizeof kSignals / sizeof kSignals[0]];
    sigset_t mask;
};

CStopSignals::CStopSignals() : m_pPrevious(std::make_unique<Previous>())
{
    if (g_nDepth++ == 0 && !g_bTakenAtStart)
        g_nReceived = 0;  // an inner one keeps the stop the outer one already took
    InstallHandlers(m_pPrevious->actions, &m_pPrevious->mask);
}

CStopSignals::~CStopSignals()
{
    ::pthread_sigmask(SIG_SETMASK, &m_pPrevious->mask, nullptr);
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        ::sigaction(kSignals[i], &m_pPrevious->actions[i], nullptr);
    if (--g_nDepth == 0)
        g_nReceived = 0;
}

bool CStopSignals::Received()
{
    return g_nDepth > 0 && g_nReceived != 0;
}
