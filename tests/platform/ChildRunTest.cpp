// ChildRunTest.cpp: work tried in a child process, and programs started, whatever way they end and
// whatever the host program does with SIGCHLD; only the library's own children are ever
// signalled, and nothing is left.
#include "platform/ChildProcess.h"
#include "platform/ChildRun.h"
#include "platform/SharedPages.h"
#include "platform/StopSignals.h"
#include "support/HostChildSignal.h"
#include "support/LoadAllowance.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using std::chrono::milliseconds;

namespace {

constexpr EHostChildSignal kHosts[] = {EHostChildSignal::kDefault, EHostChildSignal::kIgnored, EHostChildSignal::kReaped};

int OpenDescriptors()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++n;
        closedir(dir);
    }
    return n;
}

// What the program wrote to the pipe until it closed its end.
std::string ReadToEnd(int fd)
{
    std::string text;
    char block[256];
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) != 0;) {
        if (got > 0)
            text.append(block, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    return text;
}

// "SigBlk: 0" and the like from lines of /proc/PID/status: the standard signals (1 to 31) of each
// mask. The C library's own two above them stay ignored in every program it starts.
std::string StandardSignals(const std::string& status)
{
    std::istringstream lines(status);
    std::string text, name, mask;
    while (lines >> name >> mask)
        text += name + " " + std::to_string(std::stoull(mask, nullptr, 16) & 0x7FFFFFFFu) + "\n";
    return text;
}

// Gone, or a zombie that whoever adopted it has yet to reap.
bool Gone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    for (int i = 0; i < 3 && stat >> field; ++i) {
    }
    return !stat || field == "Z" || field == "X";
}

std::chrono::steady_clock::time_point In(milliseconds wait)
{
    return std::chrono::steady_clock::now() + wait;
}

}  // namespace

// Work that ends by itself has all the time it needs; the wait must still end when the child
// does, not at the limit. Where the host reaps every child, what it reaped shows that a signal
// went only to a child that had to be stopped. The bounds on the clock grow with the load.
TEST(ChildRunTest, EachWayTheWorkEndsComesBackWhateverTheHostDoesWithSigchld)
{
    SharedPages childPid(sizeof(pid_t));
    ASSERT_NE(childPid.Data(), nullptr);
    auto* pid = reinterpret_cast<volatile pid_t*>(childPid.Data());
    int touched = 0;
    const auto spin = [] {
        for (volatile unsigned long i = 0;; i = i + 1) {
        }
        return true;
    };
    const struct {
        const char* what;
        std::function<bool()> work;
        milliseconds wall, cpu;
        EChildRun expected;
        int signal;    // that ended the child, or 0
        int exitCode;  // otherwise
    } cases[] = {
        {"true", [&] { return ++touched > 0; }, milliseconds(60000), {}, EChildRun::kReturnedTrue, 0, 0},
        {"false", [&] { return ++touched < 0; }, milliseconds(60000), {}, EChildRun::kReturnedFalse, 0, 1},
        {"assertion", [] { std::abort(); return true; }, milliseconds(60000), {}, EChildRun::kStopped, SIGABRT, 0},
        {"exit", [] { std::_Exit(7); return true; }, milliseconds(60000), {}, EChildRun::kStopped, 0, 7},
        {"hang", [] { std::this_thread::sleep_for(std::chrono::seconds(60)); return true; }, milliseconds(300), {},
         EChildRun::kTimedOut, SIGKILL, 0},
        {"spin", spin, milliseconds(60000), milliseconds(150), EChildRun::kTimedOut, 0, 3},
    };
    for (EHostChildSignal host : kHosts) {
        const CHostChildSignal hostSignal(host);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(HostChildSignalName(host)) + ": " + c.what);
            ChildLimits limits;
            limits.wall = c.wall;
            limits.cpu = c.cpu;
            ChildEnding ending;
            *pid = 0;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(RunInChild([&] { *pid = getpid(); return c.work(); }, limits, &ending), c.expected);
            EXPECT_LT(std::chrono::steady_clock::now() - start, ClockAllowance(milliseconds(5000)));
            if (c.cpu.count() > 0) {
                // The work's own time, and the kernel's for it as much again at most; the child's
                // own account of it where the host took its status.
                EXPECT_GT(ending.cpu, c.cpu - milliseconds(50));
                EXPECT_LT(ending.cpu, 2 * c.cpu + milliseconds(100));
            }
            // The signal that ended it is known unless the host took the child's status.
            EXPECT_EQ(ending.signal, host == EHostChildSignal::kDefault ? c.signal : 0);
            EXPECT_EQ(ending.pastWallLimit, std::string(c.what) == "hang");
            EXPECT_FALSE(ending.outOfMemory);
            int status = 0;
            for (int i = 0; i < 200 && host == EHostChildSignal::kReaped && !CHostChildSignal::ReapedStatus(*pid, status); ++i)
                std::this_thread::sleep_for(milliseconds(10));
            if (host != EHostChildSignal::kReaped)
                continue;
            ASSERT_TRUE(CHostChildSignal::ReapedStatus(*pid, status));
            EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, c.signal);
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 0, c.exitCode);
        }
    }
    EXPECT_EQ(touched, 0);  // the child's changes stay in the child

    {
        // A stop signal ends the wait at once, long before the limit: the game ends when it is asked to.
        CStopSignals stopSignals;
        std::thread stop([] {
            std::this_thread::sleep_for(milliseconds(200));
            ::kill(::getpid(), SIGTERM);
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunInChild(cases[4].work, std::chrono::seconds(60)), EChildRun::kInterrupted);
        EXPECT_LT(std::chrono::steady_clock::now() - start, ClockAllowance(milliseconds(5000)));
        stop.join();
        {
            CStopSignals inner;  // handlers put in place again (a nested run) keep the stop that came
            EXPECT_TRUE(CStopSignals::Received());
        }
        EXPECT_TRUE(CStopSignals::Received());
    }
    // The stop was for those handlers: once they are gone, work in a child runs to its end again.
    EXPECT_FALSE(CStopSignals::Received());
    EXPECT_EQ(RunInChild(cases[0].work, cases[0].wall), EChildRun::kReturnedTrue);
    CStopSignals again;
    EXPECT_FALSE(CStopSignals::Received());
}

// Memory beyond the limit makes the work's allocations fail, and a failed operator new (or an
// allocator that asks) ends the child as out of memory; many runs, some killed, leave no
// descriptor, child or zombie behind.
TEST(ChildRunTest, MemoryIsBoundedAndManyRunsLeaveNothingBehind)
{
    ChildLimits limits;
    limits.wall = std::chrono::seconds(60);
    limits.memoryBytes = std::size_t{64} << 20;
    constexpr std::size_t kTooMuch = std::size_t{512} << 20;
    EXPECT_NE(RunInChild([] { return std::malloc(kTooMuch) != nullptr; }, limits), EChildRun::kReturnedTrue);
    EXPECT_EQ(RunInChild([] { return std::malloc(std::size_t{16} << 20) != nullptr; }, limits), EChildRun::kReturnedTrue);
#if !defined(__SANITIZE_ADDRESS__)  // whose runtime reports a failed allocation itself and ends the child
    const struct {
        const char* what;
        std::function<bool()> work;
    } allocations[] = {
        {"operator new", [] {
             static char* volatile kept;  // an allocation nothing uses could be left out
             kept = new char[kTooMuch];
             return kept != nullptr;
         }},
        {"an allocator that asks", [] {
             void* block = std::malloc(kTooMuch);
             if (block == nullptr)
                 EndChildOutOfMemory();
             return block != nullptr;
         }},
    };
    for (const auto& a : allocations) {
        SCOPED_TRACE(a.what);
        ChildEnding ending;
        EXPECT_EQ(RunInChild(a.work, limits, &ending), EChildRun::kStopped);
        EXPECT_TRUE(ending.outOfMemory);
    }
#endif
    EndChildOutOfMemory();  // outside a child it returns

    const int before = OpenDescriptors();
    for (int i = 0; i < 300; ++i) {
        const bool hang = i % 100 == 99;  // now and then one that must be killed
        const auto work = [hang] {
            if (hang)
                std::this_thread::sleep_for(std::chrono::seconds(60));
            return true;
        };
        ASSERT_EQ(RunInChild(work, milliseconds(hang ? 50 : 60000)), hang ? EChildRun::kTimedOut : EChildRun::kReturnedTrue) << i;
    }
    EXPECT_EQ(OpenDescriptors(), before);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left, running or ended
    EXPECT_EQ(errno, ECHILD);
}

// Programs get their arguments as given (no shell), every signal at its default and none blocked,
// and a pipe to their input or from their output; their exit code comes back whatever the host
// does with SIGCHLD. One that cannot start says why at once. The wait ends at its limit or when
// the caller gives up; a kill ends the program with everything it started; the keeper holds none
// of this process's descriptors; nothing is left behind.
TEST(ChildRunTest, ProgramsRunAndEndWithTheirCodeAndAreKilledWithTheirGroupWhateverTheHostDoes)
{
    const int before = OpenDescriptors();
    const struct {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        CChildProcess::EPipe pipe;
        std::string input, output;
        int exitCode;
    } cases[] = {
        {"no shell", "test", {"$HOME", "=", "$HOME"}, CChildProcess::EPipe::kNone, "", "", 0},
        {"false", "false", {}, CChildProcess::EPipe::kNone, "", "", 1},
        {"an exit code", "/bin/sh", {"-c", "exit 42"}, CChildProcess::EPipe::kNone, "", "", 42},
        {"killed by a signal", "sh", {"-c", "kill -9 $$"}, CChildProcess::EPipe::kNone, "", "", -1},
        {"input", "sh", {"-c", "read line; exit ${#line}"}, CChildProcess::EPipe::kToInput, "seven 7\n", "", 7},
        {"signals", "grep", {"-E", "^Sig(Blk|Ign):", "/proc/self/status"}, CChildProcess::EPipe::kFromOutput, "",
         "SigBlk: 0\nSigIgn: 0\n", 0},
    };
    for (EHostChildSignal host : kHosts) {
        const CHostChildSignal hostSignal(host);
        sigset_t blocked, previous;  // and a host thread that blocks signals of its own
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &blocked, &previous);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(HostChildSignalName(host)) + ": " + c.what);
            CChildProcess p;
            ASSERT_TRUE(p.Start(c.program, c.args, c.pipe)) << p.StartError();
            if (!c.input.empty()) {
                ASSERT_EQ(::write(p.Pipe(), c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
            }
            EXPECT_EQ(c.pipe == CChildProcess::EPipe::kFromOutput ? StandardSignals(ReadToEnd(p.Pipe())) : "", c.output);
            EXPECT_EQ(p.WaitForEnd(In(ClockAllowance(milliseconds(5000)))), CChildProcess::EWait::kEnded);
            EXPECT_EQ(p.ExitCode(), c.exitCode);
            EXPECT_FALSE(p.Running());
            EXPECT_EQ(p.WaitForEnd(In(milliseconds(0))), CChildProcess::EWait::kEnded);  // asking again is harmless
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);

        const std::string unrunnable = ::testing::TempDir() + "/not-a-program-" + std::to_string(::getpid());
        std::ofstream(unrunnable) << "text\n";
        const std::pair<std::string, int> unstarted[] = {
            {"/nonexistent/program", ENOENT}, {"no-such-program-here", ENOENT}, {unrunnable, EACCES}, {"", EINVAL}};
        for (const auto& [program, error] : unstarted) {
            SCOPED_TRACE(std::string(HostChildSignalName(host)) + ": " + program);
            CChildProcess p;
            EXPECT_FALSE(p.Start(program, {}));
            EXPECT_EQ(p.StartError(), error);
            EXPECT_FALSE(p.Running());
            EXPECT_EQ(p.ExitCode(), -1);
        }
        std::remove(unrunnable.c_str());

        for (bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(HostChildSignalName(host)) + (cancel ? ": cancelled" : ": timed out"));
            int held[2];
            ASSERT_EQ(::pipe2(held, 0), 0);
            const std::string started = ::testing::TempDir() + "/grandchild-" + std::to_string(::getpid());
            CChildProcess p;
            ASSERT_TRUE(p.Start("sh", {"-c", "sleep 60 & echo $$ $! > \"$0\"; wait", started}));
            ::close(held[1]);  // the end the keeper or the program would keep open if they held this process's descriptors
            pollfd end{held[0], POLLIN, 0};
            EXPECT_EQ(::poll(&end, 1, static_cast<int>(ClockAllowance(milliseconds(2000)).count())), 1);
            ::close(held[0]);
            const auto start = std::chrono::steady_clock::now();
            const auto cancelled = [&] { return cancel && std::chrono::steady_clock::now() - start > milliseconds(100); };
            EXPECT_EQ(p.WaitForEnd(cancel ? In(milliseconds(60000)) : In(milliseconds(200)), cancelled),
                      cancel ? CChildProcess::EWait::kCancelled : CChildProcess::EWait::kTimedOut);
            EXPECT_LT(std::chrono::steady_clock::now() - start, ClockAllowance(milliseconds(2000)));
            EXPECT_TRUE(p.Running());
            pid_t program = 0, grandchild = 0;
            for (int i = 0; i < 500 && !(std::ifstream(started) >> program >> grandchild); ++i)
                std::this_thread::sleep_for(milliseconds(10));
            ASSERT_GT(grandchild, 0);
            EXPECT_TRUE(p.Kill());
            // Gone when Kill returns, its sockets and files closed: a server's port is free again.
            EXPECT_TRUE(Gone(program)) << "Kill returned while the program was still ending";
            EXPECT_FALSE(p.Running());
            EXPECT_EQ(p.ExitCode(), -1);
            bool gone = false;
            for (int i = 0; i < 500 && !(gone = Gone(grandchild)); ++i)
                std::this_thread::sleep_for(milliseconds(10));
            EXPECT_TRUE(gone) << "what the program started outlived it";
            std::remove(started.c_str());
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left, running or ended
    EXPECT_EQ(errno, ECHILD);
}
