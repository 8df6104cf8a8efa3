// StopSignals.h: SIGTERM, SIGINT and SIGHUP ask the program to end as its own exit does.
//
// SIGINT and SIGHUP that the program was started with ignored (`nohup`, a shell script's
// background job) stay ignored; SIGTERM is always taken.
//
// While a CStopSignals lives, those signals only raise a flag (a handler may do nothing else
// safely); the frame loop reads it and ends the program through its normal teardown, which saves
// what the exit saves and releases the locks. The handlers that were in place come back when the
// object goes, and the flag goes with the outermost one, so a process that runs the game twice
// (tests) starts each run with a clear flag and sees no stop once no handler is in place. The
// signals are unblocked on the calling thread while it lives (a launcher may leave them blocked):
// one that came before is taken at once. The program takes them before its libraries are set up
// (TakeAtStart) and makes one first thing in main.
#pragma once

#include <memory>

class CStopSignals {
public:
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    static bool Received();  // one of the signals came while handlers are in place

    // The handlers, for the rest of the process, at its very start (before the libraries' own
    // set-up: the program calls it from its pre-initialisers): a stop from then on is kept for the
    // first CStopSignals. Allocates nothing, and needs nothing of C++ set up.
    static void TakeAtStart();

private:
    struct Previous;
    std::unique_ptr<Previous> m_pPrevious;
};
