// ForkAtLock: a copy of this process (fork, no exec) made at the very moment the client library
// has just taken the lock on its settings (a record lock through fcntl), the n-th time it takes
// one. The copy sleeps for its life and ends, as a host's watchdog or worker would. The test
// program exports this fcntl (see CMakeLists.txt), so the library's calls come here first and go
// on to the C library's. Include it in one test program only.
#pragma once
#include <atomic>
#include <cstdarg>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace fork_at_lock {

inline std::atomic<int> g_nForkAt{0};   // the lock to fork at (1: the first); 0: none
inline std::atomic<int> g_nTaken{0};    // settings locks taken since Arm
inline std::atomic<pid_t> g_copy{0};
inline unsigned g_nCopyLifeSeconds = 0;

inline void Arm(int at, unsigned copyLifeSeconds)
{
    g_nCopyLifeSeconds = copyLifeSeconds;
    g_copy = 0;
    g_nTaken = 0;
    g_nForkAt = at;
}
inline void Disarm() { g_nForkAt = 0; }

inline bool IsSettingsLock(int fd)
{
    char path[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    const std::string name = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
    const std::string end = "/registry.txt.lock";
    return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

inline void Taken(int fd)
{
    if (g_nForkAt.load() == 0 || !IsSettingsLock(fd) || ++g_nTaken != g_nForkAt.load())
        return;
    const pid_t copy = ::fork();
    if (copy == 0) {
        ::sleep(g_nCopyLifeSeconds);
        ::_exit(0);
    }
    g_copy = copy;
}

inline bool Exclusive(int cmd, void* arg)
{
    const bool setsLock = cmd == F_SETLK || cmd == F_SETLKW
#ifdef F_OFD_SETLK
                          || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW
#endif
        ;
    return setsLock && arg != nullptr && static_cast<struct flock*>(arg)->l_type == F_WRLCK;
}

}  // namespace fork_at_lock

// The third argument is a number or a pointer; passed on as a pointer, as the C library reads it.
extern "C" int fcntl(int fd, int cmd, ...)
{
    va_list rest;
    va_start(rest, cmd);
    void* arg = va_arg(rest, void*);
    va_end(rest);
    const auto real = reinterpret_cast<int (*)(int, int, ...)>(::dlsym(RTLD_NEXT, "fcntl"));
    const int result = real(fd, cmd, arg);
    if (result == 0 && fork_at_lock::Exclusive(cmd, arg))
        fork_at_lock::Taken(fd);
    return result;
}
