#include "platform/ChildProcess.h"

#include "platform/ChildKeeper.h"
#include "platform/TellOnce.h"
#include "platform/files/HostFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kPidfdIdType = 3;   // waitid's P_PIDFD, which the C library's headers may not name
// The child hands its pidfd over first thing; a machine that stalls it longer than this is
// answered as a kernel without pidfds would be.
constexpr int kHandOverMs = 10000;
// A keeper that is let go ends at once; one not ended by then is left to whoever reaps this
// process's children, rather than hold the caller.
constexpr int kKeeperEndMs = 2000;
constexpr const char* kWithoutKeeper = "a copy of the host keeps each program the library starts";

void SignalThrough(int pidfd, int sig)
{
#ifdef SYS_pidfd_send_signal
    syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0);   // ESRCH: it has ended, which is as well
#endif
}

// Waits for input on `fd` for up to `ms` (-1: for ever); true when there is some (or an end).
bool PollIn(int fd, int ms)
{
    pollfd entry{fd, POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const int n = poll(&entry, 1, ms);
        if (n >= 0)
            return n > 0;
        if (errno != EINTR)
            return false;
        if (ms >= 0)
            ms = static_cast<int>(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                             end - std::chrono::steady_clock::now()).count()));
    }
}

// One message from the child into `data`, with the descriptor it carried in `fd` (-1: none).
// The message's length; 0 once the child's end is closed, -1 on an error.
ssize_t ReceiveMessage(int socket, void* data, std::size_t size, int& fd)
{
    iovec part{data, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t n = 0;
    while ((n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    fd = -1;
    for (cmsghdr* header = n > 0 ? CMSG_FIRSTHDR(&message) : nullptr; header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS && header->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(&fd, CMSG_DATA(header), sizeof(fd));
    }
    return n;
}

// The descriptor the child sent within `ms`, or -1 (it sent none, or ended first).
int ReceiveDescriptor(int socket, int ms)
{
    if (!PollIn(socket, ms))
        return -1;
    char byte = 0;
    int fd = -1;
    ReceiveMessage(socket, &byte, 1, fd);
    return fd;
}

// SIGCHLD as a process starts with it: no handler, and ended children kept until waited for.
bool DefaultChildSignal()
{
    struct sigaction current {};
    return sigaction(SIGCHLD, nullptr, &current) == 0 && (current.sa_flags & (SA_SIGINFO | SA_NOCLDWAIT)) == 0 &&
           current.sa_handler == SIG_DFL;
}

std::chrono::microseconds ProcessorTime(const rusage& usage)
{
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

using child_keeper::Report;

// One report: 1 when one came within `ms` (-1: for ever), 0 when none did, -1 once the keeper
// has gone. A descriptor that comes with it goes to `fd` where it is asked for, else is closed
// (a pidfd handed over after its wait gave up, say).
int ReadReport(int channel, Report& report, int ms, int* fd = nullptr)
{
    for (;;) {
        if (!PollIn(channel, ms))
            return 0;
        int passenger = -1;
        const ssize_t n = ReceiveMessage(channel, &report, sizeof(report), passenger);
        const bool whole = n == static_cast<ssize_t>(sizeof(report));
        if (fd != nullptr && whole && passenger >= 0 && *fd < 0)
            *fd = passenger;
        else if (passenger >= 0)
            close(passenger);
        if (n <= 0)
            return -1;
        if (whole)
            return 1;
    }
}

// The keeper program beside the file that holds this code: the shared library it was linked into,
// or the program. Empty when that file is not known.
std::string KeeperBesideThisCode()
{
    Dl_info info{};
    std::string file;
    if (dladdr(reinterpret_cast<const void*>(&KeeperBesideThisCode), &info) != 0 && info.dli_fname != nullptr &&
        std::strchr(info.dli_fname, '/') != nullptr)
        file = info.dli_fname;
    else
        file = "/proc/self/exe";  // the main program's name is given as ""
    char resolved[PATH_MAX];
    if (realpath(file.c_str(), resolved) == nullptr)
        return {};
    file = resolved;
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1) + child_keeper::kProgramName;
}

struct KeeperChoice {
    bool chosen = false;
    std::string path;
    std::chrono::milliseconds reportWait = CChildProcess::kKeeperReportWait;
    std::chrono::milliseconds confirmWait = CChildProcess::kKeeperConfirmWait;
};

std::mutex g_keeperLock;
KeeperChoice g_keeper;
std::set<std::string> g_lostKeepers;  // refused, ended or silent at a start: missing from then on

// The keeper to use now: empty when there is none, or it was lost.
KeeperChoice ChosenKeeper()
{
    static const std::string beside = KeeperBesideThisCode();
    const std::lock_guard<std::mutex> hold(g_keeperLock);
    KeeperChoice keeper = g_keeper;
    if (!keeper.chosen)
        keeper.path = beside;
    if (g_lostKeepers.count(keeper.path) != 0)
        keeper.path.clear();
    return keeper;
}

void LoseKeeper(const std::string& keeper, const std::string& what)
{
    {
        const std::lock_guard<std::mutex> hold(g_keeperLock);
        g_lostKeepers.insert(keeper);
    }
    TellOnce("[W] NimbraClient: Keeper " + keeper + " " + what + "; " + kWithoutKeeper);
}

int MsUntil(std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// A pidfd of the keeper just started, for one that sends none (a program that is no keeper, say). It
// is kept only where it names a child of this process: the keeper, unless in this instant it ended,
// the host's handler reaped it and another child of ours took its pid.
int PidfdOfChild(pid_t pid)
{
    const int fd = child_keeper::OpenPidfd(pid);
    siginfo_t info{};
    if (fd >= 0 && syscall(SYS_waitid, kPidfdIdType, fd, &info, WEXITED | WNOHANG | WNOWAIT, nullptr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

}  // namespace

CChildProcess::~CChildProcess()
{
    CloseIfOpen(m_nPipe);
    if (m_bInChild || m_pid <= 0)
        return;
    if (Copied()) {   // the program and its keeper are the other process's
        CloseIfOpen(m_nChannel);
        CloseIfOpen(m_pidfd);
        CloseIfOpen(m_nProgramFd);
        return;
    }
    if (!m_bReaped)
        Kill();
    std::chrono::microseconds unusedCpu{0};
    int unusedSignal = 0;
    Reap(unusedCpu, unusedSignal);
    CloseIfOpen(m_pidfd);
    CloseIfOpen(m_nProgramFd);
}

void CChildProcess::UseKeeper(const std::string& path, std::chrono::milliseconds reportWait,
                              std::chrono::milliseconds confirmWait)
{
    const std::lock_guard<std::mutex> hold(g_keeperLock);
    g_keeper = KeeperChoice{true, path, reportWait, confirmWait};
    g_lostKeepers.clear();
}

bool CChildProcess::MayRun(const std::string& path, const char* otherwise)
{
    host_files::FileReason why;
    const host_files::ETrust trust = host_files::CheckTrustedProgram(path, &why);
    if (trust == host_files::ETrust::kTrusted || trust == host_files::ETrust::kMissing)
        return true;
    TellOnce("[W] NimbraClient: File " + path + ": " + why.Text() + "; it is not run, and " + otherwise);
    return false;
}

bool CChildProcess::Copied() const
{
    return m_pid > 0 && !m_bInChild && getpid() != m_owner;
}

bool CChildProcess::ForkChild(int& channel)
{
    channel = -1;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    m_bPinned = DefaultChildSignal();
    m_bReaped = false;
    m_owner = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        m_bInChild = true;
        close(sockets[0]);
        const int self = child_keeper::OpenPidfd(getpid());
        child_keeper::SendDescriptor(sockets[1], self);
        if (self >= 0)
            close(self);
        channel = sockets[1];
        return true;
    }
    const int forkError = errno;
    close(sockets[1]);   // before the wait: the child's end of the pair is then the only one
    if (m_pid > 0) {
        m_pidfd = ReceiveDescriptor(sockets[0], kHandOverMs);
        channel = sockets[0];
    } else {
        close(sockets[0]);
    }
    errno = forkError;   // for the caller, to tell a limit on processes (EAGAIN) from memory
    return m_pid > 0;
}

bool CChildProcess::Fork()
{
    int channel = -1;
    const bool made = ForkChild(channel);
    const int error = errno;
    CloseIfOpen(channel);
    errno = error;
    return made;
}

bool CChildProcess::Start(const std::string& program, const std::vector<std::string>& args, EPipe pipe)
{
    if (m_pid > 0 || m_bInChild || program.empty()) {
        m_nStartError = EINVAL;
        return false;
    }
    m_nStatus = -1;
    m_nStartError = 0;
    const KeeperChoice keeper = ChosenKeeper();
    m_nConfirmMs = static_cast<int>(keeper.confirmWait.count());
    m_unconfirmed = {};
    const EStart started = keeper.path.empty() || !MayRun(keeper.path, kWithoutKeeper)
                               ? EStart::kNoKeeper
                               : StartThroughKeeper(keeper.path, keeper.reportWait, program, args, pipe);
    if (started != EStart::kNoKeeper)
        return started == EStart::kStarted;
    m_nStartError = 0;
    return StartInCopy(keeper.reportWait, program, args, pipe);
}

// The keeper program is started with posix_spawn, which copies nothing of this process: it gets its
// end of the channel, this process's standard descriptors and nothing else, and makes the pipe
// itself. kNoKeeper when it could not be started (missing, say) or did not start the program as a
// keeper does: a copy of this process keeps then.
CChildProcess::EStart CChildProcess::StartThroughKeeper(const std::string& keeper, std::chrono::milliseconds reportWait,
                                                        const std::string& program, const std::vector<std::string>& args,
                                                        EPipe pipe)
{
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        m_nStartError = errno;
        return EStart::kNotStarted;
    }
    // The keeper's end above the standard descriptors, so that putting it at its number moves none.
    int theirs = fcntl(sockets[1], F_DUPFD_CLOEXEC, 10);
    close(sockets[1]);
    std::vector<std::string> argv = {keeper, child_keeper::kProtocol, std::to_string(getpid()),
                                     program.find('/') == std::string::npos ? "p" : "f",
                                     pipe == EPipe::kToInput ? "i" : pipe == EPipe::kFromOutput ? "o" : "n", program};
    argv.insert(argv.end(), args.begin(), args.end());
    m_owner = getpid();
    m_bPinned = DefaultChildSignal();
    m_bReaped = false;
    pid_t pid = -1;
    // The keeper is started as the programs it keeps are (a group of its own, signals at their
    // defaults), with its end of the channel at its number.
    child_keeper::CSpawnPlan plan(keeper, std::vector<std::string>(argv.begin() + 1, argv.end()), false);
    plan.UseEnvironment(m_environment);  // the keeper's is the program's
    const int error = theirs < 0                                  ? errno
                      : !plan.Connect(theirs, child_keeper::kChannel) ? ENOMEM
                                                                  : plan.Spawn(pid);
    CloseIfOpen(theirs);
    if (error != 0) {
        close(sockets[0]);
        return EStart::kNoKeeper;
    }
    m_pid = pid;
    m_nChannel = sockets[0];
    int ownPidfd = PidfdOfChild(pid);
    const auto by = std::chrono::steady_clock::now() + reportWait;
    m_pidfd = ReceiveDescriptor(m_nChannel, MsUntil(by));
    if (m_pidfd < 0)
        std::swap(m_pidfd, ownPidfd);
    CloseIfOpen(ownPidfd);
    Report report{};
    int handedOver = -1;
    const int told = ReadReport(m_nChannel, report, MsUntil(by), &handedOver);
    if (told == 1 && report.what == child_keeper::kStarted && (pipe == EPipe::kNone || handedOver >= 0)) {
        m_nPipe = handedOver;
        TakeProgram(report);
        return EStart::kStarted;
    }
    CloseIfOpen(handedOver);
    const bool refused = told == 1 && report.what == child_keeper::kNotStarted && report.value == child_keeper::kRefused;
    if (told == 1 && !refused && (report.what == child_keeper::kStarted || report.what == child_keeper::kNotStarted)) {
        m_nStartError = report.what == child_keeper::kNotStarted ? report.value : ECHILD;
        Release();
        return EStart::kNotStarted;
    }
    // A keeper of another version refuses; a program that is no keeper ends or says nothing. It goes
    // with whatever it started, and the programs are kept as where it is missing.
    char silent[64];
    std::snprintf(silent, sizeof silent, "gave no report within %g s and was ended", static_cast<double>(reportWait.count()) / 1000);
    LoseKeeper(keeper, told == 0 ? silent : refused ? "refused to keep a program (another version?)" : "ended without a report");
    EndKeeper();
    Release();
    return EStart::kNoKeeper;
}

// Without the keeper program: a copy of this process keeps the program, and this process makes the
// pipe. Everything the copy needs is made before the fork.
bool CChildProcess::StartInCopy(std::chrono::milliseconds reportWait, const std::string& program,
                                const std::vector<std::string>& args, EPipe pipe)
{
    child_keeper::CSpawnPlan plan(program, args, program.find('/') == std::string::npos);
    plan.UseEnvironment(m_environment);
    int ends[2] = {-1, -1};
    const int theirs = pipe == EPipe::kToInput ? 0 : 1;   // which end the program gets, at which number
    if (pipe != EPipe::kNone && pipe2(ends, O_CLOEXEC) != 0)
        m_nStartError = errno;
    else if (!plan.Ready() || !plan.Connect(pipe == EPipe::kNone ? -1 : ends[theirs], theirs))
        m_nStartError = ENOMEM;
    if (m_nStartError != 0) {
        CloseIfOpen(ends[0]);
        CloseIfOpen(ends[1]);
        return false;
    }
    int channel = -1;
    const bool made = ForkChild(channel);
    const int forkError = errno;
    if (made && m_bInChild) {
        if (setpgid(0, 0) != 0) {   // out of the host's group: a terminal's Ctrl-C to it leaves the keeper
            child_keeper::Tell(channel, Report{child_keeper::kNotStarted, errno});
            _exit(127);
        }
        child_keeper::Keep(channel, m_owner, plan, -1);
    }
    CloseIfOpen(ends[theirs]);
    m_nPipe = ends[1 - theirs];
    m_nChannel = channel;
    Report report{};
    const int told = made ? ReadReport(m_nChannel, report, static_cast<int>(reportWait.count())) : 0;
    if (told == 1 && report.what == child_keeper::kStarted) {
        TakeProgram(report);
        return true;
    }
    if (made && told == 0)
        EndKeeper();   // stopped, say: it goes rather than hold the caller
    m_nStartError = !made ? forkError : told == 1 && report.what == child_keeper::kNotStarted ? report.value : ECHILD;
    ClosePipe();
    Release();
    return false;
}

// The keeper sends the program's pidfd after it tells of the start: kept in case the keeper goes
// without telling of the program's end.
void CChildProcess::TakeProgram(const Report& started)
{
    m_programPid = started.value;
    m_nProgramFd = ReceiveDescriptor(m_nChannel, kHandOverMs);
}

// The keeper went without telling of the program's end (killed, say): the program and its group
// are ended here, as the keeper would have, so that no dialog stays up for a caller that no longer
// waits for it. Only while the pidfd shows the program alive is its pid, the group's id, still its.
void CChildProcess::EndProgramLeftByKeeper()
{
    if (m_nProgramFd < 0 || PollIn(m_nProgramFd, 0))
        return;
    kill(-m_programPid, SIGKILL);
    SignalThrough(m_nProgramFd, SIGKILL);
}

// Ends the keeper and its group (whatever it started there), where its pid is known to be its own:
// its pidfd shows it alive, or SIGCHLD at its default keeps it until it is reaped here.
void CChildProcess::EndKeeper()
{
    if (m_pidfd >= 0 && !PollIn(m_pidfd, 0)) {
        kill(-m_pid, SIGKILL);
        SignalThrough(m_pidfd, SIGKILL);
    } else if (m_pidfd < 0 && m_bPinned && !m_bReaped) {
        kill(-m_pid, SIGKILL);
        kill(m_pid, SIGKILL);
    }
}

// The program has ended, as its pidfd shows, and its keeper has not told so within its bound
// (stopped, say): the keeper is ended, and how the program ended is not known.
bool CChildProcess::EndUnconfirmed()
{
    if (m_nProgramFd < 0 || !PollIn(m_nProgramFd, 0))
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (m_unconfirmed == std::chrono::steady_clock::time_point{})
        m_unconfirmed = now;
    if (now - m_unconfirmed < std::chrono::milliseconds(m_nConfirmMs))
        return false;
    EndKeeper();
    m_nStatus = -1;
    Release();
    return true;
}

void CChildProcess::ClosePipe()
{
    CloseIfOpen(m_nPipe);
}

// Waits up to `ms` for the child's end without reaping it; false when it has not ended by then, or
// when its end can't be told safely (no pidfd, and the host may reap it): the host reaps it then.
bool CChildProcess::AwaitKeeper(int ms)
{
    if (m_pidfd >= 0)
        return PollIn(m_pidfd, ms);
    if (!m_bPinned)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == m_pid)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Lets go of a program's keeper, which then ends, and reaps it. The channel is shut down, not only
// closed, so that the keeper hears it whatever copies of this process hold its end.
void CChildProcess::Release()
{
    if (m_pid <= 0)
        return;
    if (m_nChannel >= 0)
        shutdown(m_nChannel, SHUT_RDWR);
    CloseIfOpen(m_nChannel);
    if (!AwaitKeeper(kKeeperEndMs))
        m_bReaped = true;   // left to whoever reaps this process's children
    std::chrono::microseconds unusedCpu{0};
    int unusedSignal = 0;
    Reap(unusedCpu, unusedSignal);
    CloseIfOpen(m_pidfd);
    CloseIfOpen(m_nProgramFd);
    m_pid = -1;
}

// Without waiting. A program has ended once its keeper says so (or has gone), and the keeper is
// then let go. A copy whose pid no longer names a child of ours has ended as far as we can tell.
bool CChildProcess::Ended()
{
    if (m_nChannel >= 0) {
        Report report{};
        int told = 0;
        while ((told = ReadReport(m_nChannel, report, 0)) > 0 && report.what != child_keeper::kProgramEnded) {
        }
        if (told == 0)
            return EndUnconfirmed();
        if (told < 0)
            EndProgramLeftByKeeper();
        m_nStatus = told > 0 ? report.value : -1;
        Release();
        return true;
    }
    if (m_pidfd >= 0)
        return PollIn(m_pidfd, 0);
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == m_pid;
}

ssize_t CChildProcess::ReadPipe(void* buffer, std::size_t size)
{
    while (m_nPipe >= 0) {
        pollfd ends[] = {{m_nPipe, POLLIN, 0}, {m_nChannel, POLLIN, 0}};
        const nfds_t watched = m_nChannel >= 0 && !Copied() ? 2 : 1;
        if (poll(ends, watched, -1) < 0 && errno != EINTR)
            return -1;
        if (ends[0].revents != 0) {
            ssize_t n = 0;
            while ((n = read(m_nPipe, buffer, size)) < 0 && errno == EINTR) {
            }
            return n;
        }
        if (watched == 2 && ends[1].revents != 0)
            (void)Ended();   // the keeper's word, or its going: then the program goes and the pipe ends
    }
    return -1;
}

bool CChildProcess::Running()
{
    return m_pid > 0 && !Copied() && !Ended();
}

// A pidfd or the keeper's channel wakes the wait when the child ends; the slices are for the
// caller's cancel (and, without either, for looking again: the first looks come quickly, as most
// children are short).
CChildProcess::EWait CChildProcess::WaitForEnd(std::chrono::steady_clock::time_point deadline,
                                              const std::function<bool()>& cancelled)
{
    if (Copied())
        return EWait::kEnded;   // nothing of this process's to wait for
    const int wakes = m_nChannel >= 0 ? m_nChannel : m_pidfd;
    auto pause = std::chrono::microseconds(wakes >= 0 ? 10000 : 100);
    for (;;) {
        if (m_pid <= 0 || Ended())
            return EWait::kEnded;
        if (cancelled && cancelled())
            return EWait::kCancelled;
        if (std::chrono::steady_clock::now() >= deadline)
            return EWait::kTimedOut;
        if (wakes >= 0)
            PollIn(wakes, static_cast<int>(pause.count() / 1000));
        else
            std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

// A copy: through the pidfd; else by pid, which is the child's while it is pinned.
bool CChildProcess::Signal(int sig)
{
    if (m_pidfd >= 0) {
        SignalThrough(m_pidfd, sig);
        return true;
    }
    if (!m_bPinned)
        return false;
    kill(m_pid, sig);
    return true;
}

// A program's keeper, asked through the channel, kills the program's group and reaps the program
// before it tells of its end.
bool CChildProcess::Kill()
{
    if (m_pid <= 0)
        return true;
    if (Copied())
        return false;
    if (Ended())
        return true;
    if (m_nChannel >= 0) {
        const char request = child_keeper::kKill;
        while (send(m_nChannel, &request, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
        // Without the program's pidfd only its keeper may end it: it is waited for as long as it takes.
        const auto confirmed = m_nProgramFd < 0 ? std::chrono::steady_clock::time_point::max()
                                                : std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nConfirmMs);
        if (WaitForEnd(confirmed) != EWait::kEnded)
            EndUnconfirmedKill();
        return true;
    }
    if (!Signal(SIGKILL)) {
        m_bReaped = true;   // the host's to reap
        return false;
    }
    (void)WaitForEnd(std::chrono::steady_clock::time_point::max());
    return true;
}

// The keeper did not confirm the kill in time (stopped, say): the program and its group are ended
// through the program's pidfd, and are gone before the keeper is ended and let go.
void CChildProcess::EndUnconfirmedKill()
{
    EndProgramLeftByKeeper();
    (void)PollIn(m_nProgramFd, m_nConfirmMs);
    EndKeeper();
    m_nStatus = -1;
    Release();
}

bool CChildProcess::Reap(std::chrono::microseconds& cpu, int& signal)
{
    if (m_bReaped || Copied())
        return false;
    m_bReaped = true;
    rusage usage{};
    long done = -1;
    if (m_pidfd >= 0) {
        siginfo_t info{};
        while ((done = syscall(SYS_waitid, kPidfdIdType, m_pidfd, &info, WEXITED, &usage)) != 0 && errno == EINTR) {
        }
        if (done != 0 && errno != EINVAL)
            return false;   // ECHILD: the host reaped it
        signal = done == 0 && (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) ? info.si_status : 0;
    }
    if (done != 0) {
        // No pidfd, or a kernel (5.3) whose waitid does not take one: by pid, where it is ours.
        if (!m_bPinned)
            return false;
        int status = 0;
        while ((done = wait4(m_pid, &status, 0, &usage)) < 0 && errno == EINTR) {
        }
        if (done != m_pid)
            return false;
        signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    cpu = ProcessorTime(usage);
    return true;
}

int CChildProcess::ExitCode() const
{
    return m_nStatus >= 0 && WIFEXITED(m_nStatus) ? WEXITSTATUS(m_nStatus) : -1;
}

// The keeper, asked to let go, ends at once and leaves the program to whoever takes its orphans; it
// is reaped here, so that no zombie of it is left to a host that reaps nothing.
void CChildProcess::Detach()
{
    if (m_pid <= 0)
        return;
    CloseIfOpen(m_nPipe);
    if (m_nChannel >= 0 && !Copied()) {
        const char request = child_keeper::kLetGo;
        while (send(m_nChannel, &request, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
        shutdown(m_nChannel, SHUT_RDWR);
        if (AwaitKeeper(kKeeperEndMs)) {
            std::chrono::microseconds unusedCpu{0};
            int unusedSignal = 0;
            Reap(unusedCpu, unusedSignal);
        }
    }
    CloseIfOpen(m_nChannel);
    CloseIfOpen(m_pidfd);
    CloseIfOpen(m_nProgramFd);
    m_bReaped = true;
    m_pid = -1;
}
