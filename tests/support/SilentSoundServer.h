// SilentSoundServer.h: a sound server that takes every connection and never answers (a hung
// daemon), on a socket of its own; PULSE_SERVER=<PulseServer()> sends PulseAudio's clients to it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class CSilentSoundServer {
public:
    CSilentSoundServer() = default;
    ~CSilentSoundServer()
    {
        for (const int fd : m_connections)
            ::close(fd);
        if (m_listener >= 0) {
            ::close(m_listener);
            ::unlink(m_path.c_str());
        }
    }
    CSilentSoundServer(const CSilentSoundServer&) = delete;
    CSilentSoundServer& operator=(const CSilentSoundServer&) = delete;

    // Listens at `path` (a socket name short enough for one); false when it can't.
    bool Listen(const std::string& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ::unlink(path.c_str());
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 64) != 0)
            return false;
        ::chmod(path.c_str(), 0777);  // a client of another user may connect too
        m_path = path;
        return true;
    }

    std::string PulseServer() const { return "unix:" + m_path; }

    // Takes the connections that came since; true once any has: a client now waits for an answer.
    bool Connected()
    {
        for (int fd; (fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            m_connections.push_back(fd);
        return !m_connections.empty();
    }

private:
    int m_listener = -1;
    std::string m_path;
    std::vector<int> m_connections;
};
