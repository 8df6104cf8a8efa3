// RaiseAtLoad.cpp: preloaded into the program by GameWindowTest and GameProcessTest, it raises the
// signals listed in RAISE_AT_LOAD ("15", "1,2") as the system sets the libraries up: after the
// program's pre-initialisers and before main, where a stop handler made only in main comes too late.
#include <csignal>
#include <cstdlib>

namespace {

[[gnu::constructor]] void RaiseListedSignals()
{
    char* end = nullptr;
    for (const char* at = std::getenv("RAISE_AT_LOAD"); at != nullptr; at = *end == ',' ? end + 1 : nullptr)
        std::raise(static_cast<int>(std::strtol(at, &end, 10)));
    ::unsetenv("RAISE_AT_LOAD");  // for the program's own children
}

}  // namespace
