#include "platform/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kPidfdIdType = 3;   // waitid's P_PIDFD, which the C library's headers may not name
// The child hands its pidfd over first thing; a machine that stalls it longer than this is
// answered as a kernel without pidfds would be.
constexpr int kHandOverMs = 10000;

int OpenOwnPidfd()
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
#else
    return -1;
#endif
}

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

// One byte, with the descriptor as its passenger when there is one.
void SendDescriptor(int socket, int fd)
{
    char byte = fd >= 0 ? 1 : 0;
    iovec part{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof(fd));
    }
    while (sendmsg(socket, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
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

// The descriptor the child sent, or -1 (it sent none, or ended first).
int ReceiveDescriptor(int socket)
{
    if (!PollIn(socket, kHandOverMs))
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

// What a program's keeper tells this process, in one message each.
enum EReport : std::int32_t { kStarted = 1, kNotStarted, kProgramEnded };
struct KeeperReport {
    std::int32_t what;
    std::int32_t value;   // kNotStarted: the errno value; kProgramEnded: the wait status
};

// One report: 1 when one came within `ms` (-1: for ever), 0 when none did, -1 once the keeper
// has gone. A pidfd handed over after its wait gave up is closed on the way.
int ReadReport(int channel, KeeperReport& report, int ms)
{
    for (;;) {
        if (!PollIn(channel, ms))
            return 0;
        int fd = -1;
        const ssize_t n = ReceiveMessage(channel, &report, sizeof(report), fd);
        if (fd >= 0)
            close(fd);
        if (n <= 0)
            return -1;
        if (n == static_cast<ssize_t>(sizeof(report)))
            return 1;
    }
}

void Tell(int channel, EReport what, int value)
{
    const KeeperReport report{what, value};
    while (send(channel, &report, sizeof(report), MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

// Everything the keeper needs to start the program, made before the fork: in a copy of a
// process with other threads only calls that allocate nothing are safe.
class CSpawnPlan {
public:
    CSpawnPlan(const std::string& program, const std::vector<std::string>& args)
        : m_bSearch(program.find('/') == std::string::npos)
    {
        m_argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args)
            m_argv.push_back(const_cast<char*>(arg.c_str()));
        m_argv.push_back(nullptr);
        m_bReady = posix_spawnattr_init(&m_attributes) == 0;
        if (m_bReady && posix_spawn_file_actions_init(&m_actions) != 0) {
            posix_spawnattr_destroy(&m_attributes);
            m_bReady = false;
        }
        // Every signal at its default and none blocked, whatever the host had: a program that
        // inherits SIGCHLD ignored cannot wait for its own children.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        // A group of its own, which the keeper kills whole and outlives.
        m_bReady = m_bReady &&
                   posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP) == 0 &&
                   posix_spawnattr_setsigdefault(&m_attributes, &all) == 0 && posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
                   posix_spawnattr_setpgroup(&m_attributes, 0) == 0;
    }
    ~CSpawnPlan()
    {
        if (m_bReady) {
            posix_spawn_file_actions_destroy(&m_actions);
            posix_spawnattr_destroy(&m_attributes);
        }
    }
    CSpawnPlan(const CSpawnPlan&) = delete;
    CSpawnPlan& operator=(const CSpawnPlan&) = delete;

    bool Ready() const { return m_bReady; }
    // The program's descriptors: 0, 1 and 2, with `fd` as `to` (none when fd < 0), and no other of
    // this process's, whether it marked them close-on-exec or not.
    bool Connect(int fd, int to)
    {
        return (fd < 0 || posix_spawn_file_actions_adddup2(&m_actions, fd, to) == 0) &&
               posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0;
    }
    // In the keeper: 0, or the errno value of a program that could not start.
    int Spawn(pid_t& pid) const
    {
        return m_bSearch ? posix_spawnp(&pid, m_argv[0], &m_actions, &m_attributes, m_argv.data(), environ)
                         : posix_spawn(&pid, m_argv[0], &m_actions, &m_attributes, m_argv.data(), environ);
    }

private:
    std::vector<char*> m_argv;
    posix_spawnattr_t m_attributes{};
    posix_spawn_file_actions_t m_actions{};
    bool m_bSearch;
    bool m_bReady = false;
};

// In the keeper: the program's process group (its pid).
volatile sig_atomic_t g_programGroup = 0;

// In the keeper: a SIGTERM from this process kills the program's whole group. It is taken only
// while the program's pid, and so its group's number, is the program's: from its start until its
// end, before it is reaped. The keeper lives on to reap it, so that this process hears of its end
// only once it is gone, its sockets and files closed with it.
extern "C" void EndGroup(int)
{
    kill(-static_cast<pid_t>(g_programGroup), SIGKILL);
}

// In the keeper: every descriptor but the channel goes, so that the keeper holds none of the
// host's pipes, sockets or locks open for as long as the program runs.
void CloseAllBut(int keep)
{
#ifdef SYS_close_range
    if ((keep == 0 || syscall(SYS_close_range, 0u, static_cast<unsigned>(keep - 1), 0u) == 0) &&
        syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0u, 0u) == 0)
        return;
#endif
    rlimit files{};
    const long most = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY ? static_cast<long>(files.rlim_cur) : 65536;
    for (long fd = 0; fd < most; ++fd)
        if (fd != keep)
            close(static_cast<int>(fd));
}

[[noreturn]] void RunKeeper(int channel, const CSpawnPlan& plan)
{
    if (setpgid(0, 0) != 0) {   // out of the host's group: a terminal's Ctrl-C to it leaves the keeper
        Tell(channel, kNotStarted, errno);
        _exit(127);
    }
    struct sigaction action {};
    action.sa_handler = EndGroup;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &action, nullptr);
    sigset_t mask;
    sigfillset(&mask);   // a SIGTERM before the program runs waits until its group is known
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    pid_t program = -1;
    const int error = plan.Spawn(program);
    CloseAllBut(channel);
    Tell(channel, error == 0 ? kStarted : kNotStarted, error);
    if (error != 0)
        _exit(127);
    g_programGroup = program;
    sigdelset(&mask, SIGTERM);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(program), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    sigaddset(&mask, SIGTERM);
    sigprocmask(SIG_SETMASK, &mask, nullptr);   // reaped, its number may be another's
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    Tell(channel, kProgramEnded, status);
    char byte = 0;
    ssize_t got = 0;
    while ((got = recv(channel, &byte, 1, 0)) != 0 && (got > 0 || errno == EINTR)) {   // until this process lets go
    }
    _exit(0);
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
    if (!m_bReaped)
        Kill();
    std::chrono::microseconds unusedCpu{0};
    int unusedSignal = 0;
    Reap(unusedCpu, unusedSignal);
    CloseIfOpen(m_pidfd);
}

bool CChildProcess::ForkChild(int& channel)
{
    channel = -1;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    m_bPinned = DefaultChildSignal();
    m_bReaped = false;
    m_pid = fork();
    if (m_pid == 0) {
        m_bInChild = true;
        close(sockets[0]);
        const int self = OpenOwnPidfd();
        SendDescriptor(sockets[1], self);
        if (self >= 0)
            close(self);
        channel = sockets[1];
        return true;
    }
    const int forkError = errno;
    close(sockets[1]);   // before the wait: the child's end of the pair is then the only one
    if (m_pid > 0) {
        m_pidfd = ReceiveDescriptor(sockets[0]);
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
    CSpawnPlan plan(program, args);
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
    if (made && m_bInChild)
        RunKeeper(channel, plan);
    CloseIfOpen(ends[theirs]);
    m_nPipe = ends[1 - theirs];
    m_nChannel = channel;
    KeeperReport report{};
    const int told = made ? ReadReport(m_nChannel, report, -1) : 0;
    if (told == 1 && report.what == kStarted)
        return true;
    m_nStartError = !made ? forkError : told == 1 && report.what == kNotStarted ? report.value : ECHILD;
    ClosePipe();
    Release();
    return false;
}

void CChildProcess::ClosePipe()
{
    CloseIfOpen(m_nPipe);
}

// Lets go of a program's keeper, which then ends, and reaps it: the program has ended.
void CChildProcess::Release()
{
    if (m_pid <= 0)
        return;
    CloseIfOpen(m_nChannel);
    std::chrono::microseconds unusedCpu{0};
    int unusedSignal = 0;
    Reap(unusedCpu, unusedSignal);
    CloseIfOpen(m_pidfd);
    m_pid = -1;
}

// Without waiting. A program has ended once its keeper says so (or has gone), and the keeper is
// then let go. A copy whose pid no longer names a child of ours has ended as far as we can tell.
bool CChildProcess::Ended()
{
    if (m_nChannel >= 0) {
        KeeperReport report{};
        int told = 0;
        while ((told = ReadReport(m_nChannel, report, 0)) > 0 && report.what != kProgramEnded) {
        }
        if (told == 0)
            return false;
        m_nStatus = told > 0 ? report.value : -1;
        Release();
        return true;
    }
    if (m_pidfd >= 0)
        return PollIn(m_pidfd, 0);
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == m_pid;
}

bool CChildProcess::Running()
{
    return m_pid > 0 && !Ended();
}

// A pidfd or the keeper's channel wakes the wait when the child ends; the slices are for the
// caller's cancel (and, without either, for looking again: the first looks come quickly, as most
// children are short).
CChildProcess::EWait CChildProcess::WaitForEnd(std::chrono::steady_clock::time_point deadline,
                                              const std::function<bool()>& cancelled)
{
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

// Through the pidfd; else by pid, which is the child's while it is pinned or while a keeper
// waits to be let go.
bool CChildProcess::Signal(int sig)
{
    if (m_pidfd >= 0) {
        SignalThrough(m_pidfd, sig);
        return true;
    }
    if (!m_bPinned && m_nChannel < 0)
        return false;
    kill(m_pid, sig);
    return true;
}

// A program's keeper, asked by SIGTERM, kills the program's group and reaps the program before it
// tells of its end.
bool CChildProcess::Kill()
{
    if (m_pid <= 0 || Ended())
        return true;
    if (!Signal(m_nChannel >= 0 ? SIGTERM : SIGKILL)) {
        m_bReaped = true;   // the host's to reap
        return false;
    }
    (void)WaitForEnd(std::chrono::steady_clock::time_point::max());
    return true;
}

bool CChildProcess::Reap(std::chrono::microseconds& cpu, int& signal)
{
    if (m_bReaped)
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

void CChildProcess::Detach()
{
    if (m_pid <= 0)
        return;
    CloseIfOpen(m_nPipe);
    CloseIfOpen(m_nChannel);   // the keeper ends when the program does
    CloseIfOpen(m_pidfd);
    m_bReaped = true;
    m_pid = -1;
}
