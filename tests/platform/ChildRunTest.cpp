// test-cost: 15
// ChildRunTest.cpp: work tried in a child process, and programs started, whatever way they end and
// whatever the host program does with SIGCHLD; only the library's own children are ever
// signalled, and nothing is left.
#include "platform/ChildProcess.h"
#include "platform/ChildRun.h"
#include "platform/SharedPages.h"
#include "platform/StopSignals.h"
#include "support/HostChildSignal.h"
#include "support/LoadAllowance.h"
#include "support/ProcessTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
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

std::chrono::steady_clock::time_point In(milliseconds wait)
{
    return std::chrono::steady_clock::now() + wait;
}

std::string KeeperBeside()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "NimbraKeeper").string();
}

// A line of a program's output, read through ReadPipe.
std::string ReadLine(CChildProcess& p)
{
    char line[64] = {};
    return p.ReadPipe(line, sizeof line - 1) > 0 ? line : "";
}

// Waits a moment for a process to be gone ('Z', reaped or not) or stopped ('T').
bool Reaches(pid_t pid, char state)
{
    const auto end = In(ClockAllowance(milliseconds(2000)));
    ProcessFacts facts;
    while (!(state == 'T' ? ReadProcessFacts(pid, facts) && facts.state == 'T' : ProcessGone(pid)) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(milliseconds(5));
    return state == 'T' ? facts.state == 'T' : ProcessGone(pid);
}

// A copy of this process made without exec, that lives 5 s unless killed first: a worker of the
// host's own, or work tried in a child on another thread. Either holds a copy of every descriptor
// this process had when it was made.
class CCopyOfThisProcess {
public:
    explicit CCopyOfThisProcess(bool worker) : m_shared(sizeof(pid_t)), m_pid(reinterpret_cast<volatile pid_t*>(m_shared.Data()))
    {
        *m_pid = 0;
        if (!worker) {
            m_thread = std::thread([pid = m_pid] { (void)RunInChild([pid] { *pid = ::getpid(); ::sleep(5); return true; }, std::chrono::seconds(60)); });
            for (int i = 0; i < 500 && *m_pid == 0; ++i)
                std::this_thread::sleep_for(milliseconds(2));
        } else if (const pid_t forked = ::fork(); forked == 0) {
            ::sleep(5);
            ::_exit(0);
        } else {
            *m_pid = forked;
        }
    }
    ~CCopyOfThisProcess()
    {
        const pid_t pid = *m_pid;
        if (pid > 0)
            ::kill(pid, SIGKILL);
        if (m_thread.joinable())
            m_thread.join();
        else if (pid > 0)
            ::waitpid(pid, nullptr, 0);  // ECHILD where the host's SIGCHLD took it
    }

private:
    SharedPages m_shared;
    volatile pid_t* m_pid;
    std::thread m_thread;
};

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
        std::sig_atomic_t reapedBefore = 0;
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
            EXPECT_EQ(ending.pastWallLimit, std::string(c.what) == "hang");
            EXPECT_FALSE(ending.outOfMemory);
            // The signal that ended it is known unless the host took the child's status. A host that
            // reaps every child may find this one already reaped by the library (its poll may wake
            // before the SIGCHLD is sent); what the host reaped shows that no other signal came.
            int signal = ending.signal;
            if (host == EHostChildSignal::kReaped && g_nReapedChildren > reapedBefore) {
                ASSERT_EQ(g_nReapedChildren, reapedBefore + 1);  // this child, the only one
                const ReapedChild reaped = g_reapedChildren[reapedBefore];
                reapedBefore = g_nReapedChildren;
                if (*pid != 0) {  // its work may not have begun before a loaded machine reached the limit
                    EXPECT_EQ(reaped.pid, *pid);
                }
                EXPECT_EQ(ending.signal, 0);
                signal = WIFSIGNALED(reaped.status) ? WTERMSIG(reaped.status) : 0;
                EXPECT_EQ(WIFEXITED(reaped.status) ? WEXITSTATUS(reaped.status) : 0, c.exitCode);
            }
            EXPECT_EQ(signal, host == EHostChildSignal::kIgnored ? 0 : c.signal);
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

// Programs get their arguments as given (no shell) and no signal blocked or ignored, and their exit
// code comes back whatever the host does with SIGCHLD and whatever keeps them (the keeper program or
// a copy of this process); one that can't start says why. A killed program is gone when Kill returns,
// and what it started goes with it. Neither the keeper nor the program holds this process's
// descriptors, and nothing is left behind.
TEST(ChildRunTest, ProgramsRunAndEndWithTheirCodeAndAreKilledWithTheirGroupWhateverTheHostDoes)
{
    const std::string text = ::testing::TempDir() + "/not-a-program-" + std::to_string(::getpid());
    std::ofstream(text) << "text\n";
    const struct {
        std::string program;
        std::vector<std::string> args;
        bool started;
        int code;  // its exit code (-1: a signal ended it), or the start's errno value
    } cases[] = {
        {"test", {"a b", "=", "a b"}, true, 0},
        {"/bin/sh", {"-c", "exit 42"}, true, 42},
        {"sh", {"-c", "kill -9 $$"}, true, -1},
        // No line of a standard signal (1 to 31) blocked or ignored.
        {"grep", {"-E", "^Sig(Blk|Ign):\\s[0-9a-f]{8}([^08]|.[0-9a-f]{0,6}[1-9a-f])", "/proc/self/status"}, true, 1},
        {"/nonexistent/program", {}, false, ENOENT},
        {"no-such-program-here", {}, false, ENOENT},
        {text, {}, false, EACCES},
    };
    const int before = OpenDescriptors();
    const std::string keeperBeside = KeeperBeside();
    for (const bool keeperProgram : {true, false})
    for (EHostChildSignal host : kHosts) {
        CChildProcess::UseKeeper(keeperProgram ? keeperBeside : std::string());  // else a copy of this process keeps them
        const CHostChildSignal hostSignal(host);
        const std::string setup = std::string(keeperProgram ? "NimbraKeeper, " : "a copy of this process as keeper, ") + HostChildSignalName(host);
        for (const auto& c : cases) {
            SCOPED_TRACE(setup + ": " + c.program);
            CChildProcess p;
            EXPECT_EQ(p.Start(c.program, c.args), c.started);
            EXPECT_EQ(p.WaitForEnd(In(ClockAllowance(milliseconds(5000)))), CChildProcess::EWait::kEnded);
            EXPECT_EQ(c.started ? p.ExitCode() : p.StartError(), c.code);
        }
        SCOPED_TRACE(setup + ": killed");
        int held[2];
        ASSERT_EQ(::pipe(held), 0);
        CChildProcess p;
        ASSERT_TRUE(p.Start("sh", {"-c", "sleep 60 & echo $$; wait"}, CChildProcess::EPipe::kFromOutput));
        ::close(held[1]);
        pollfd ends[] = {{held[0], POLLIN, 0}, {p.Pipe(), POLLIN, 0}};
        EXPECT_EQ(::poll(ends, 1, 0), 1) << "the keeper or the program holds a descriptor of this process's";
        ::close(held[0]);
        char line[32] = {};
        ASSERT_GT(::read(p.Pipe(), line, sizeof line - 1), 0);
        EXPECT_TRUE(p.Kill());
        EXPECT_EQ(::kill(std::atoi(line), 0), -1) << "Kill returned before the program was gone";
        EXPECT_TRUE(::poll(&ends[1], 1, static_cast<int>(ClockAllowance(milliseconds(2000)).count())) == 1 &&
                    ::read(p.Pipe(), line, 1) == 0)
            << "what the program started outlived it";

        // Its keeper killed (by hand, or by the system out of memory): the program goes too, and the
        // wait ends, rather than a dialog staying up for a caller that no longer waits for it.
        SCOPED_TRACE(setup + ": keeper killed");
        {
            CChildProcess orphaned;
            ASSERT_TRUE(orphaned.Start("sh", {"-c", "echo $$; exec sleep 60"}, CChildProcess::EPipe::kFromOutput));
            const pid_t program = std::atoi(ReadLine(orphaned).c_str());
            ProcessFacts facts;
            ASSERT_TRUE(ReadProcessFacts(program, facts));
            ::kill(facts.parent, SIGKILL);
            // A read of its output (a dialog's answer) comes to its end, not to the program's minute.
            const auto killed = std::chrono::steady_clock::now();
            EXPECT_EQ(ReadLine(orphaned), "");
            EXPECT_LT(std::chrono::steady_clock::now() - killed, ClockAllowance(milliseconds(2000)));
            EXPECT_EQ(orphaned.WaitForEnd(In(ClockAllowance(milliseconds(2000)))), CChildProcess::EWait::kEnded);
            EXPECT_TRUE(Reaches(program, 'Z')) << "the program outlived its keeper";
            ::kill(program, SIGKILL);
        }

        // A program left to run on its own (as the opener of a web page that takes its time): it
        // runs on, and its keeper is not left a zombie of this process.
        SCOPED_TRACE(setup + ": detached");
        CChildProcess detached;
        ASSERT_TRUE(detached.Start("sh", {"-c", "echo $$; exec sleep 60"}, CChildProcess::EPipe::kFromOutput));
        const pid_t left = std::atoi(ReadLine(detached).c_str());
        ASSERT_GT(left, 0);
        detached.Detach();
        EXPECT_EQ(::kill(left, 0), 0) << "the detached program was ended";
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the keeper of a detached program is left a child of this process";
        EXPECT_EQ(errno, ECHILD);
        ::kill(left, SIGKILL);

        // A copy of this process made after a program started holds none of its waits: the end of a
        // program of 0.3 s is told before a wait of 2 s runs out, and Kill and the destructor of a
        // program of a minute come back as soon (within 2.5 s on an idle machine).
        for (const bool worker : {true, false}) {
            SCOPED_TRACE(setup + (worker ? ": a forked worker" : ": work in a child on another thread"));
            const auto bound = ClockAllowance(milliseconds(2500));
            {
                CChildProcess ending;
                ASSERT_TRUE(ending.Start("sleep", {"0.3"}));
                const CCopyOfThisProcess copy(worker);
                const auto start = std::chrono::steady_clock::now();
                EXPECT_EQ(ending.WaitForEnd(In(milliseconds(2000))), CChildProcess::EWait::kEnded);
                EXPECT_LT(std::chrono::steady_clock::now() - start, bound);
                EXPECT_EQ(ending.ExitCode(), 0);
            }
            for (bool destroy : {false, true}) {
                auto running = std::make_unique<CChildProcess>();
                ASSERT_TRUE(running->Start("sleep", {"60"}));
                const CCopyOfThisProcess copy(worker);
                EXPECT_EQ(running->WaitForEnd(In(milliseconds(300))), CChildProcess::EWait::kTimedOut);
                const auto start = std::chrono::steady_clock::now();
                if (destroy)
                    running.reset();
                else
                    EXPECT_TRUE(running->Kill());
                EXPECT_LT(std::chrono::steady_clock::now() - start, bound) << (destroy ? "the destructor" : "Kill");
            }
        }
    }
    CChildProcess::UseKeeper(keeperBeside);
    std::remove(text.c_str());
    EXPECT_EQ(OpenDescriptors(), before);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left, running or ended
    EXPECT_EQ(errno, ECHILD);
}

// A keeper that may not run (another user's, one others could have changed, a link), refuses (of
// another version), ends at once or gives no report (hung, stopped) is counted as missing from then
// on, with one line on stderr: the program runs all the same, kept by a copy of this process, and a
// silent keeper goes once its bound is past. Her own keeper is used, and says nothing.
TEST(ChildRunTest, AKeeperThatMayNotRunRefusesEndsOrHangsIsCountedMissingAndTheProgramStillRuns)
{
    const std::string real = KeeperBeside();
    const struct {
        const char* what;
        std::string script;  // after a line that notes its pid in "$0.ran"
        std::string make;    // run in the keeper's folder, where it stands as "k"
        const char* said;    // in the line on stderr; nullptr: none, the keeper is used
        bool runs;
    } cases[] = {
        {"hers", "exec " + real + " \"$@\"", "true", nullptr, true},
        {"another user's", "exec " + real + " \"$@\"", "chown 65534 k", "k: it belongs to ", false},
        {"one its group may write", "exec " + real + " \"$@\"", "chmod 775 k", "k: its group may write it; it is not run", false},
        {"in a folder others may write", "exec " + real + " \"$@\"", "chmod 1777 .", "k: others may write folder ", false},
        {"a link to hers", "exec " + real + " \"$@\"", "mv k mine && ln -s mine k", "k: a link stands at its name", false},
        {"of another version", "shift; exec " + real + " nimbra-keeper-0 \"$@\"", "true", "k refused to keep a program", true},
        {"ending at once", "exit 0", "true", "k ended without a report", true},
        {"hung", "exec sleep 60", "true", "k gave no report within 0.3 s and was ended", true},
        {"stopped", "kill -STOP $$", "true", "k gave no report within 0.3 s and was ended", true},
    };
    for (EHostChildSignal host : kHosts)
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(HostChildSignalName(host)) + ": a keeper " + c.what);
        if (::geteuid() != 0 && c.make.find("chown") == 0)
            continue;  // only root makes another user's files
        char made[] = "/tmp/keeper-test-XXXXXX";  // its own, 0700
        ASSERT_NE(::mkdtemp(made), nullptr);
        const std::string folder = made, keeper = folder + "/k";
        std::ofstream(keeper) << "#!/bin/sh\necho $$ > \"$0.ran\"\n" << c.script << "\n";
        ASSERT_EQ(std::system(("cd " + folder + " && chmod 755 k && " + c.make).c_str()), 0);
        const CHostChildSignal hostSignal(host);
        const bool silent = std::string(c.said == nullptr ? "" : c.said).find("no report") != std::string::npos;
        CChildProcess::UseKeeper(keeper, silent ? milliseconds(300) : CChildProcess::kKeeperReportWait);
        ::testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        for (int time = 0; time < 2; ++time) {  // the second time, a keeper counted missing is not tried
            CChildProcess p;
            EXPECT_TRUE(p.Start("sh", {"-c", "exit 42"}));
            EXPECT_EQ(p.WaitForEnd(In(ClockAllowance(milliseconds(5000)))), CChildProcess::EWait::kEnded);
            EXPECT_EQ(p.ExitCode(), 42);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, ClockAllowance(milliseconds(2000)));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find(c.said == nullptr ? "[W]" : c.said) != std::string::npos, c.said != nullptr) << said;
        EXPECT_EQ(said.find("[W] NimbraClient: "), said.rfind("[W] NimbraClient: ")) << "more than one line: " << said;
        std::ifstream ran(keeper + ".ran");
        pid_t pid = 0;
        EXPECT_EQ(static_cast<bool>(ran >> pid), c.runs);
        EXPECT_TRUE(pid == 0 || Reaches(pid, 'Z')) << "the keeper was left running";
        std::filesystem::remove_all(folder);
    }

    // A keeper stopped while its program runs holds no wait past its bound: the program's end (or
    // kill) once the keeper is seen stopped goes through its pidfd; neither of them is left.
    for (const bool keeperProgram : {true, false})
    for (EHostChildSignal host : kHosts) {
        SCOPED_TRACE(std::string(keeperProgram ? "NimbraKeeper stopped, " : "a copy of this process stopped, ") +
                     HostChildSignalName(host));
        const CHostChildSignal hostSignal(host);
        CChildProcess::UseKeeper(keeperProgram ? real : std::string(), CChildProcess::kKeeperReportWait, milliseconds(100));
        for (const bool kill : {false, true}) {
            CChildProcess p;
            const std::string stopped = "until [ \"$(cut -d' ' -f3 /proc/$PPID/stat)\" = T ]; do sleep 0.01; done; exit 3";
            ASSERT_TRUE(p.Start("sh", {"-c", "echo $PPID; " + (kill ? std::string("exec sleep 60") : stopped)},
                                CChildProcess::EPipe::kFromOutput));
            const pid_t keeper = std::atoi(ReadLine(p).c_str());
            ::kill(keeper, SIGSTOP);
            ASSERT_TRUE(Reaches(keeper, 'T'));
            const auto start = std::chrono::steady_clock::now();
            if (kill)
                EXPECT_TRUE(p.Kill());
            else
                EXPECT_EQ(p.WaitForEnd(In(milliseconds(60000))), CChildProcess::EWait::kEnded);
            EXPECT_LT(std::chrono::steady_clock::now() - start, ClockAllowance(milliseconds(2000)));
            EXPECT_TRUE(Reaches(keeper, 'Z')) << "the stopped keeper was left";
        }
    }
    CChildProcess::UseKeeper(real);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left, running or ended
    EXPECT_EQ(errno, ECHILD);
}
