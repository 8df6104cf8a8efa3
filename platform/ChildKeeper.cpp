#include "platform/ChildKeeper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace child_keeper {

static_assert(kRefused == EINVAL, "what keepers of every protocol answer to a request they do not know");

namespace {

// Where the host's pidfd is missing, or its kernel tells the end of the host's first thread for the
// host's end, the keeper looks at its parent this often; with both pidfds it still looks now and
// then.
constexpr int kLookMs = 250;
constexpr int kLookWithPidfdsMs = 1000;

void EndGroup(pid_t program)
{
    kill(-program, SIGKILL);  // the program's group: the program and whatever it started there
    kill(program, SIGKILL);   // and the program, had it left its group
}

// The program has ended or is being killed: reaps it, tells the host how it ended where the host
// is there to hear, and ends the keeper.
[[noreturn]] void EndAfter(pid_t program, int channel, bool tell)
{
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    if (tell)
        Tell(channel, Report{kProgramEnded, status});
    _exit(0);
}

// Closes every descriptor from `first` up but the two kept (-1: none).
void CloseFromBut(int first, int keepA, int keepB)
{
    if (keepA > keepB)
        std::swap(keepA, keepB);
    int from = first;
    for (int keep : {keepA, keepB}) {
        if (keep < from)
            continue;
#ifdef SYS_close_range
        if (keep > from && syscall(SYS_close_range, static_cast<unsigned>(from), static_cast<unsigned>(keep - 1), 0u) != 0)
            for (int fd = from; fd < keep; ++fd)
                close(fd);
#else
        for (int fd = from; fd < keep; ++fd)
            close(fd);
#endif
        from = keep + 1;
    }
#ifdef SYS_close_range
    if (syscall(SYS_close_range, static_cast<unsigned>(from), ~0u, 0u) == 0)
        return;
#endif
    rlimit files{};
    const long most = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY ? static_cast<long>(files.rlim_cur) : 65536;
    for (long fd = from; fd < most; ++fd)
        close(static_cast<int>(fd));
}

// Once the program runs the keeper holds no descriptor but its channel (and, until it is handed
// over, the host's end of the program's pipe): its standard ones lead nowhere (the program's pipe
// and the host's terminal are not held open by it), and a copy of the host lets go of all the
// host's pipes, sockets and locks before the host hears that the program started.
void TidyDescriptors(int channel, int handOver)
{
    const int none = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3; ++fd) {
        if (fd == handOver)
            continue;
        if (none >= 0 && none != fd)
            dup2(none, fd);
        else if (none < 0)
            close(fd);
    }
    CloseFromBut(3, channel, handOver);
}

// Takes what came through the signal descriptor: true when a stop signal was among it.
bool StopSignalCame(int signalFd)
{
    bool stop = false;
    signalfd_siginfo info{};
    while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        stop = stop || info.ssi_signo != SIGCHLD;
    return stop;
}

bool ProgramEnded(pid_t program, int programFd, short revents)
{
    if (programFd >= 0)
        return (revents & POLLIN) != 0;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == program;
}

}  // namespace

int OpenPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

namespace {

void SendWith(int socket, const void* data, std::size_t size, int fd)
{
    iovec part{const_cast<void*>(data), size};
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

}  // namespace

void SendDescriptor(int socket, int fd)
{
    const char byte = fd >= 0 ? 1 : 0;
    SendWith(socket, &byte, 1, fd);
}

void Tell(int channel, const Report& report, int fd)
{
    SendWith(channel, &report, sizeof(report), fd);
}

CSpawnPlan::CSpawnPlan(const std::string& program, const std::vector<std::string>& args, bool search)
    : m_texts(1, program), m_bSearch(search)
{
    m_texts.insert(m_texts.end(), args.begin(), args.end());
    for (std::string& text : m_texts)
        m_argv.push_back(text.data());
    m_argv.push_back(nullptr);
    m_bAttributes = posix_spawnattr_init(&m_attributes) == 0;
    m_bActions = posix_spawn_file_actions_init(&m_actions) == 0;
    // Every signal at its default and none blocked, whatever the host had: a program that
    // inherits SIGCHLD ignored cannot wait for its own children.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // A group of its own, which the keeper kills whole and outlives.
    m_bReady = m_bAttributes && m_bActions &&
               posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP) == 0 &&
               posix_spawnattr_setsigdefault(&m_attributes, &all) == 0 && posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
               posix_spawnattr_setpgroup(&m_attributes, 0) == 0;
}

CSpawnPlan::~CSpawnPlan()
{
    if (m_bActions)
        posix_spawn_file_actions_destroy(&m_actions);
    if (m_bAttributes)
        posix_spawnattr_destroy(&m_attributes);
}

void CSpawnPlan::UseEnvironment(const std::vector<std::string>& entries)
{
    m_environment = entries;
    m_envp.clear();
    for (std::string& entry : m_environment)
        m_envp.push_back(entry.data());
    if (!m_envp.empty())
        m_envp.push_back(nullptr);
}

bool CSpawnPlan::Connect(int fd, int to)
{
    return m_bReady && (fd < 0 || posix_spawn_file_actions_adddup2(&m_actions, fd, to) == 0) &&
           posix_spawn_file_actions_addclosefrom_np(&m_actions, std::max(3, to + 1)) == 0;
}

int CSpawnPlan::Spawn(pid_t& pid) const
{
    char* const* environment = m_envp.empty() ? environ : m_envp.data();
    return m_bSearch ? posix_spawnp(&pid, m_argv[0], &m_actions, &m_attributes, m_argv.data(), environment)
                     : posix_spawn(&pid, m_argv[0], &m_actions, &m_attributes, m_argv.data(), environment);
}

[[noreturn]] void Keep(int channel, pid_t host, const CSpawnPlan& plan, int handOver)
{
    if (channel < 3) {  // where the standard descriptors go below
        const int moved = fcntl(channel, F_DUPFD_CLOEXEC, 3);
        close(channel);
        channel = moved;
    }
    // No handler of the host's runs here, and an ignored SIGCHLD would take the program's status:
    // SIGCHLD at its default, and every signal blocked. Stop signals come through a descriptor, so
    // that the program's group ends before the keeper does.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGCHLD, &byDefault, nullptr);
    sigset_t mask;
    sigfillset(&mask);
    sigprocmask(SIG_SETMASK, &mask, nullptr);

    pid_t program = -1;
    const int error = plan.Spawn(program);
    if (error != 0) {
        Tell(channel, Report{kNotStarted, error});
        _exit(127);
    }
    TidyDescriptors(channel, handOver);
    Tell(channel, Report{kStarted, program}, handOver);
    if (handOver >= 0)
        close(handOver);
    int hostFd = OpenPidfd(host);
    const int programFd = OpenPidfd(program);
    // The host keeps the program's pidfd, to end the program should the keeper be killed.
    SendDescriptor(channel, programFd);
    // Stop signals, and SIGCHLD, which wakes the wait for the program's end where no pidfd does.
    sigset_t heard;
    sigemptyset(&heard);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&heard, sig);
    const int signalFd = signalfd(-1, &heard, SFD_CLOEXEC | SFD_NONBLOCK);
    bool killed = false;
    for (;;) {
        // The host has gone when the keeper is no longer its child (reparented, so another's).
        if (getppid() != host) {
            EndGroup(program);
            EndAfter(program, channel, false);
        }
        pollfd watched[] = {{channel, POLLIN, 0}, {hostFd, POLLIN, 0}, {programFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
        const int ready = poll(watched, 4, hostFd >= 0 && programFd >= 0 ? kLookWithPidfdsMs : kLookMs);
        if (ready < 0)
            continue;  // EINTR; or no memory for the wait, and the next look is as good
        if (watched[1].revents != 0 && getppid() == host) {
            // Ended as its kernel tells it, yet still the keeper's parent: the first thread ended,
            // not the host. From now on the keeper looks at its parent.
            close(hostFd);
            hostFd = -1;
        }
        if (watched[3].revents != 0 && StopSignalCame(signalFd)) {
            EndGroup(program);
            EndAfter(program, channel, true);
        }
        if (watched[0].revents != 0) {
            char request = 0;
            const ssize_t got = recv(channel, &request, 1, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                // The host let go, or every copy of its end is closed: nobody waits for the program.
                EndGroup(program);
                EndAfter(program, channel, false);
            }
            if (got == 1 && request == kLetGo)
                _exit(0);  // the program runs on, a child of whoever takes the keeper's orphans
            if (got == 1 && request == kKill && !killed) {
                EndGroup(program);
                killed = true;
            }
        }
        if (ProgramEnded(program, programFd, watched[2].revents))
            EndAfter(program, channel, true);
    }
}

int KeeperMain(int argc, char** argv)
{
    // First the keeper's pidfd, through which the host waits for it and reaps it, and no other.
    const int self = OpenPidfd(getpid());
    SendDescriptor(kChannel, self);
    if (self >= 0)
        close(self);
    const bool known = argc >= 6 && std::strcmp(argv[1], kProtocol) == 0 && (argv[3][0] == 'p' || argv[3][0] == 'f') &&
                       (argv[4][0] == 'n' || argv[4][0] == 'i' || argv[4][0] == 'o');
    if (!known) {
        Tell(kChannel, Report{kNotStarted, kRefused});
        return 127;
    }
    const pid_t host = static_cast<pid_t>(std::atol(argv[2]));
    CSpawnPlan plan(argv[5], std::vector<std::string>(argv + 6, argv + argc), argv[3][0] == 'p');
    // The pipe is made here, so that the program's end is never the host's: a copy the host makes
    // meanwhile holds no end that would keep the program's input or output open.
    int ends[2] = {-1, -1};
    const bool piped = argv[4][0] != 'n';
    const int theirs = argv[4][0] == 'i' ? 0 : 1;  // which end the program gets, at which number
    int error = piped && pipe2(ends, O_CLOEXEC) != 0 ? errno : 0;
    if (error == 0 && (!plan.Ready() || !plan.Connect(piped ? ends[theirs] : -1, theirs)))
        error = ENOMEM;
    if (error != 0) {
        Tell(kChannel, Report{kNotStarted, error});
        return 127;
    }
    Keep(kChannel, host, plan, piped ? ends[1 - theirs] : -1);
}

}  // namespace child_keeper
