// ChildKeeper.h: the keeper of a program that this process starts (ChildProcess.h), on both sides
// of the channel between them.
//
// The keeper is the program's parent: it starts the program in a process group of its own, waits
// for it, and tells the host (the process that asked for it) through a socket that the program
// started, or why not, and how it ended, so that the exit status reaches the host whatever the host
// does with SIGCHLD. It holds the program's group for the host: asked to, it kills that group. And
// it holds it for nobody else: once the host has gone (its process ended, the keeper is another's
// child, or its end of the channel is closed or shut down) while the program runs, the keeper
// kills the group and ends itself at once, so that no dialog waits on a screen for a host that is
// no more. It waits in poll on the channel, on a pidfd of the host and on one of the program; it
// looks at its parent every quarter second too, where pidfds are missing.
//
// The keeper is its own small program, NimbraKeeper, started beside the code that uses it (the
// feedback library's folder, or the program's): it holds none of the host's memory, descriptors or
// locks. Where it is missing, a copy of the host made by fork runs the same keeper (Keep below),
// which holds a copy of the host's memory for as long as the program runs.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include <spawn.h>

namespace child_keeper {

constexpr const char* kProgramName = "NimbraKeeper";
// The first argument the keeper program is given: a keeper of another protocol refuses to run.
constexpr const char* kProtocol = "nimbra-keeper-3";
// The keeper program's end of the channel, where the host puts it.
constexpr int kChannel = 3;

// What the keeper tells the host, one message each.
enum EReport : std::int32_t { kStarted = 1, kNotStarted, kProgramEnded };
// kNotStarted's value from a keeper that refuses the request (every keeper of another protocol has
// answered so): the host keeps the program as without a keeper. A program that can't start for
// EINVAL reads the same, and then fails as well in the copy of the host that keeps it.
constexpr std::int32_t kRefused = 22;  // EINVAL
struct Report {
    std::int32_t what;
    std::int32_t value;  // kStarted: the program's pid, its pidfd sent next; kNotStarted: the
                         // errno value; kProgramEnded: the wait status
};
// What the host asks of the keeper, one byte each.
enum ERequest : char {
    kKill = 'K',   // kill the program's group; its end is told as any end
    kLetGo = 'L',  // leave the program running on its own and end
};

// How the program gets a pipe to the host: none, its standard input, or its standard output.
enum class EPipe { kNone, kToInput, kFromOutput };

// Everything needed to start the program, made before a fork: in a copy of a process with other
// threads only calls that allocate nothing are safe.
class CSpawnPlan {
public:
    CSpawnPlan(const std::string& program, const std::vector<std::string>& args, bool search);
    ~CSpawnPlan();
    CSpawnPlan(const CSpawnPlan&) = delete;
    CSpawnPlan& operator=(const CSpawnPlan&) = delete;

    bool Ready() const { return m_bReady; }
    // The program's environment, whole ("NAME=value" each); empty: the starter's own.
    void UseEnvironment(const std::vector<std::string>& entries);
    // The program's descriptors: 0, 1 and 2, with `fd` as `to` (none when fd < 0; `to` may be the
    // next number up), and no other of the starter's, whether marked close-on-exec or not.
    bool Connect(int fd, int to);
    // 0, or the errno value of a program that could not start.
    int Spawn(pid_t& pid) const;

private:
    std::vector<char*> m_argv;
    std::vector<std::string> m_texts;
    std::vector<char*> m_envp;
    std::vector<std::string> m_environment;
    posix_spawnattr_t m_attributes{};
    posix_spawn_file_actions_t m_actions{};
    bool m_bSearch;
    bool m_bAttributes = false;
    bool m_bActions = false;
    bool m_bReady = false;
};

// The keeper's work, in the keeper program or in a copy of the host: starts the program, tells
// the host on `channel` (with `handOver`, the host's end of the program's pipe, when there is one),
// and keeps it for `host` as above. Never returns.
[[noreturn]] void Keep(int channel, pid_t host, const CSpawnPlan& plan, int handOver);

// The keeper program's main: argv is the protocol, the host's pid, "p" (looked up in PATH) or "f",
// "n", "i" or "o" (the pipe), the program and its arguments; the channel is descriptor kChannel.
int KeeperMain(int argc, char** argv);

// Shared with the host's side.
int OpenPidfd(pid_t pid);                        // -1 without pidfds
void SendDescriptor(int socket, int fd);         // one byte, with fd as its passenger (none when fd < 0)
void Tell(int channel, const Report& report, int fd = -1);

}  // namespace child_keeper
