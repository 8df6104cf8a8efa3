// ProcessTree.h: the processes a host left behind as /proc shows them, and a subreaper that brings
// a killed host's orphans to the test, so that nothing they leave goes unseen or unreaped.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

struct ProcessFacts {
    pid_t parent = 0;
    char state = '?';
    long residentKb = 0;
    std::string name;  // the command's name as the kernel keeps it (at most 15 characters)
};

// False when the process is gone (reaped, or never was).
inline bool ReadProcessFacts(pid_t pid, ProcessFacts& out)
{
    // Read with the C library: a stream throws when the process ends while it is read (ESRCH).
    char buffer[1024] = {};
    if (std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        (void)!std::fread(buffer, 1, sizeof buffer - 1, file);
        std::fclose(file);
    }
    const std::string text(buffer);
    const std::size_t open = text.find('('), close = text.rfind(')');  // the name may hold either
    int parent = 0;
    long pages = 0;
    // After the name: state, parent, then 19 fields up to the resident pages.
    if (open == std::string::npos || close == std::string::npos ||
        std::sscanf(text.c_str() + close + 1, " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %*u %*u %ld",
                    &out.state, &parent, &pages) != 3)
        return false;
    out.name = text.substr(open + 1, close - open - 1);
    out.parent = parent;
    out.residentKb = pages * (::sysconf(_SC_PAGESIZE) / 1024);
    return true;
}

inline std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    ProcessFacts facts;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        if (ReadProcessFacts(pid, facts) && facts.parent == parent)
            children.push_back(pid);
    }
    return children;
}

// A descendant of `root` named `name`, or 0.
inline pid_t FindDescendant(pid_t root, const std::string& name)
{
    std::vector<pid_t> next = ChildrenOf(root);
    for (std::size_t k = 0; k < next.size(); ++k) {
        ProcessFacts facts;
        if (ReadProcessFacts(next[k], facts) && facts.name == name)
            return next[k];
        for (pid_t child : ChildrenOf(next[k]))
            next.push_back(child);
    }
    return 0;
}

// Gone: reaped, or ended and waiting only to be reaped (its memory, windows and files are freed).
inline bool ProcessGone(pid_t pid)
{
    ProcessFacts facts;
    return !ReadProcessFacts(pid, facts) || facts.state == 'Z' || facts.state == 'X';
}

// This process as the subreaper of what it starts for the object's life: a killed child's orphans
// become its children instead of init's, and whatever of them is left is killed and reaped at the end.
class ScopedSubreaper {
public:
    ScopedSubreaper() : m_bSet(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0) {}
    ~ScopedSubreaper()
    {
        // Each killed one's orphans come here in turn.
        for (int round = 0; round < 50 && !ChildrenOf(::getpid()).empty(); ++round) {
            for (pid_t pid : ChildrenOf(::getpid())) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
    }
    ScopedSubreaper(const ScopedSubreaper&) = delete;
    ScopedSubreaper& operator=(const ScopedSubreaper&) = delete;

    bool IsSet() const { return m_bSet; }

private:
    const bool m_bSet;
};
