// OwnXvfb.h: an X screen of the test's own (Xvfb on the first free display), for dialogs a test
// opens and kills without touching the screen other tests share. Xvfb tells its display through
// -displayfd once it takes connections.
#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class OwnXvfb {
public:
    explicit OwnXvfb(std::chrono::milliseconds patience = std::chrono::seconds(20))
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        // Everything the child needs is made before the fork: it only duplicates and runs.
        const std::string fd = std::to_string(ends[1]);
        std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp", nullptr};
        m_pid = ::fork();
        if (m_pid == 0) {
            ::fcntl(ends[1], F_SETFD, 0);
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                ::dup2(quiet, 1);
                ::dup2(quiet, 2);
            }
            ::execvp(argv[0], const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(ends[1]);
        std::string number;
        pollfd entry{ends[0], POLLIN, 0};
        char c = 0;
        while (m_pid > 0 && ::poll(&entry, 1, static_cast<int>(patience.count())) == 1 && ::read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ends[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~OwnXvfb()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    OwnXvfb(const OwnXvfb&) = delete;
    OwnXvfb& operator=(const OwnXvfb&) = delete;

    const std::string& Display() const { return m_display; }  // empty when it did not start

private:
    pid_t m_pid = -1;
    std::string m_display;
};
