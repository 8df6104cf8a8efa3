// RaiseAtLoad.cpp: preloaded into the program by GameWindowTest and GameProcessTest, it raises the
// signals listed in RAISE_AT_LOAD ("15", "1,2") as the system sets the libraries up: after the
// program's pre-initialisers and before main, where a stop handler made only in main comes too late.
#include <csignal>
#include <cstdlib>

namespace {

[[gnu::constructor]] void RaiseListedSignals()
{
    const char* at = std::getenv("RAISE_AT_LOAD");
    if (at == nullptr)
        return;
    for (;;) {
        char* end = nullptr;
        const long number = std::strtol(at, &end, 10);
        if (end == at)
            break;
        std::raise(static_cast<int>(number));
        if (*end != ',')
            break;
        at = end + 1;
    }
    ::unsetenv("RAISE_AT_LOAD");  // for the program's own children
}

}  // namespace
