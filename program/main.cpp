// main.cpp: the program's entry point. It takes the stop signals first, puts the game's screens
// where the shell and the table reach them, then start-up, loop and teardown run in GameMain.
#include "app/GameMain.h"
#include "platform/Engine.h"
#include "platform/StopSignals.h"
#include "screens/GameScreens.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The stop signals are taken first, before the libraries' own set-up runs (their constructors:
// GObject's, which the sound libraries bring along, takes milliseconds): the system runs the
// program's pre-initialisers as soon as it has loaded the program and its libraries. From then
// on SIGTERM, SIGINT and SIGHUP end the program with 0, as its exit does, however early they come
// (SIGINT and SIGHUP only where the launcher did not ignore them).
void TakeStopSignalsFirst(int, char**, char**)
{
    CStopSignals::TakeAtStart();
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const g_takeStopSignalsFirst)(int, char**, char**) =
    &TakeStopSignalsFirst;

}  // namespace

int main(int argc, char** argv)
{
    // The stops taken at the start (above) belong to this from here on.
    const CStopSignals stopSignals;
    RegisterGameScreens();
    const int code = GameMain(argc, argv);
    // Everything is saved and closed, but a thread is still waiting on the sound libraries (a
    // sound server that never answers): the program ends here, without running the destructors
    // of the libraries and statics beside that thread.
    if (EngineLeftWorkRunning()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
