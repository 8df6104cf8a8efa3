// OwnXvfb.h: an X screen of the test's own (Xvfb on the first free display), for dialogs a test
// opens and kills without touching the screen other tests share. The shell tells its pid, which
// Xvfb keeps, and Xvfb its display once it takes connections.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>

#include <unistd.h>

class OwnXvfb {
public:
    OwnXvfb() : m_pipe(::popen("echo $$; exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2> /dev/null", "re"))
    {
        int number = -1;
        if (m_pipe != nullptr && std::fscanf(m_pipe, "%d %d", &m_pid, &number) == 2)
            m_display = ":" + std::to_string(number);
    }
    ~OwnXvfb()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
        if (m_pipe != nullptr)
            ::pclose(m_pipe);
    }
    OwnXvfb(const OwnXvfb&) = delete;
    OwnXvfb& operator=(const OwnXvfb&) = delete;

    const std::string& Display() const { return m_display; }  // empty when it did not start

private:
    std::FILE* m_pipe;
    pid_t m_pid = -1;
    std::string m_display;
};
