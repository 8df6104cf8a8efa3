// ProcessTree.h: what a test sees of the processes a host left behind, through /proc: who is whose
// child, which are gone, and a subreaper that brings a killed host's orphans to the test, so that
// nothing they leave goes unseen or unreaped.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

struct ProcessFacts {
    pid_t parent = 0;
    char state = '?';
    std::string name;  // the command's name as the kernel keeps it (at most 15 characters)
};

// False when the process is gone (reaped, or never was).
inline bool ReadProcessFacts(pid_t pid, ProcessFacts& out)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const std::string text = line;
    const std::size_t open = text.find('('), close = text.rfind(')');
    if (!read || open == std::string::npos || close == std::string::npos || close + 4 > text.size())
        return false;
    out.name = text.substr(open + 1, close - open - 1);
    out.state = text[close + 2];
    out.parent = static_cast<pid_t>(std::atoi(text.c_str() + close + 4));
    return true;
}

// Every process whose parent is `parent`.
inline std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    if (DIR* dir = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(dir)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            ProcessFacts facts;
            if (pid > 0 && ReadProcessFacts(pid, facts) && facts.parent == parent)
                children.push_back(pid);
        }
        ::closedir(dir);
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
// A zombie of this process's is reaped on the way.
inline bool ProcessGone(pid_t pid)
{
    if (pid <= 0)
        return true;
    ProcessFacts facts;
    if (!ReadProcessFacts(pid, facts))
        return true;
    if (facts.state != 'Z' && facts.state != 'X')
        return false;
    if (facts.parent == ::getpid())
        ::waitpid(pid, nullptr, WNOHANG);
    return true;
}

// This process as the subreaper of what it starts for the object's life: a killed child's orphans
// become this process's children instead of init's, and whatever of them is left is killed and
// reaped when the object goes.
class ScopedSubreaper {
public:
    ScopedSubreaper() { m_bSet = ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0; }
    ~ScopedSubreaper()
    {
        for (int round = 0; round < 50; ++round) {
            const std::vector<pid_t> left = ChildrenOf(::getpid());
            if (left.empty())
                break;
            for (pid_t pid : left) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, WNOHANG);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (m_bSet)
            ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
    }
    ScopedSubreaper(const ScopedSubreaper&) = delete;
    ScopedSubreaper& operator=(const ScopedSubreaper&) = delete;

    bool IsSet() const { return m_bSet; }

private:
    bool m_bSet = false;
};
