// ChildProcess.h: the one way this program starts a child process, waits for it within a time
// limit or until its caller gives up, and kills it: a copy of this process that runs work of the
// caller's (ChildRun.h), or a program started with an argument list (never through a shell).
//
// A library cannot tell what the host program does with SIGCHLD: ignored, it lets children vanish
// as they end; a handler that reaps every child takes their exit status. A pid that has been
// reaped may be another process's by the time a signal is sent to it. So the child opens a pidfd
// on itself and hands it over: through it this process waits for the child's end, signals it
// and no other process, and reaps it when nobody else has. A copy's exit status may then be
// gone: what it has to say it writes where its parent can read it (SharedPages.h).
//
// Without pidfds (Linux before 5.3, or a filter that refuses them) the pid serves where it is
// safe: while SIGCHLD keeps its default disposition, a child that has ended stays a zombie until
// this process reaps it, so its pid stays its own. Otherwise a copy is not signalled: it is left
// to end within its own limits, and the host reaps it.
//
// A program is started by a keeper (ChildKeeper.h): its own small program, NimbraKeeper, found
// beside the code that holds this (the feedback library's file, or the program's), or, where none
// stands there, a copy of this process. The keeper starts the program in a process group of its own
// with the signals at their defaults, waits for it and tells this process through a socket that it
// started (or why not) and how it ended, so its exit status outlives a host that takes it. Killing
// the program asks the keeper to kill that group (the program and whatever it started) and to reap
// the program, so that a killed program is gone, its files and sockets closed, once Kill returns.
// No signal is sent to the keeper: requests go through the socket, so its pid is never signalled
// after it may be another's. A host that ends while the program runs (killed, say) takes the
// program with it: the keeper kills the program's group and ends itself within a second. A keeper
// killed itself leaves the program to this process, which ends it and its group when it hears.
//
// The keeper is trusted and bounded like code of this program's own: it is run only where no one but
// this user or root could have written it or put it there (host_files::CheckTrustedProgram), and one
// that refuses (another version of it), ends without a word or gives no first report in time is
// ended with its group and counted as missing from then on, each said in one line on stderr. Its
// word that a program ended, or was killed, has a bound too: a keeper that stops (SIGSTOP) past it
// is ended, and the program with it, through their pidfds.
//
// This process shuts the socket down when it lets go of a keeper, so that a copy of this process made
// by fork (a host's worker, or work tried in a child: ChildRun.h) holds no wait: a wait, Kill and the
// destructor come back by their deadline whatever copies live on. In such a copy the object is not
// the program's: it tells nothing, signals nothing and only closes its descriptors.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace child_keeper {
struct Report;
}

class CChildProcess {
public:
    enum class EWait { kEnded, kTimedOut, kCancelled };
    // A pipe between this process and the program: to its standard input, or from its output.
    enum class EPipe { kNone, kToInput, kFromOutput };

    CChildProcess() = default;
    ~CChildProcess();   // a child still running is killed, and reaped where that is this process's
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Makes a copy of this process (fork). True in both processes when there is one; InChild()
    // tells which. In the child the object has handed its pidfd over and does nothing more. False
    // with errno set: EAGAIN when a limit on processes stops the fork.
    [[nodiscard]] bool Fork();
    bool InChild() const { return m_bInChild; }

    // Starts `program` (looked up in PATH when it has no "/") with `args`. False when it could
    // not start, nothing left running, and StartError() the errno value: ENOENT for a missing
    // program, EACCES for one that may not run.
    bool Start(const std::string& program, const std::vector<std::string>& args, EPipe pipe = EPipe::kNone);
    int StartError() const { return m_nStartError; }
    // The environment the programs started from now on get, whole ("NAME=value" each); empty: this
    // process's own.
    void SetEnvironment(std::vector<std::string> entries) { m_environment = std::move(entries); }
    // This process's end of the pipe, or -1; ClosePipe() closes it (the program's input ends).
    int Pipe() const { return m_nPipe; }
    void ClosePipe();

    // Reads what the program writes to its pipe (EPipe::kFromOutput): the count, 0 at its end, -1
    // on an error. Its keeper is watched meanwhile: one that goes without telling of the program's
    // end has the program ended (as Running does), so the read comes to the end of the output.
    ssize_t ReadPipe(void* buffer, std::size_t size);

    // Started, and not known to have ended.
    bool Running();
    // Waits for the child's end until the deadline or until `cancelled` (asked every few
    // milliseconds; may be empty) says so. Nothing started has ended.
    EWait WaitForEnd(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& cancelled = {});
    // Kills the child (a program: with its group) and waits for its end; false when it cannot be
    // signalled safely (a copy without a pidfd, and the host may reap it): it is then left to its
    // own limits. A child known to have ended is not signalled.
    bool Kill();
    // A copy, after its end: reaps it and gives its processor time (user and system) and the
    // signal that ended it (0: it exited); false when the host reaped it first, and neither is known.
    bool Reap(std::chrono::microseconds& cpu, int& signal);
    // A program's exit code once it has ended; -1 while it runs, when a signal ended it, or when
    // it never started.
    int ExitCode() const;
    // Leaves a program running on its own; this object no longer waits for it or kills it. Its
    // keeper ends and is reaped here (within a moment), so no zombie of it is left to the host.
    void Detach();

    // How long a keeper has for its first report, and to confirm a program's end it sees.
    static constexpr std::chrono::milliseconds kKeeperReportWait{10000}, kKeeperConfirmWait{2000};
    // The keeper program used from now on, for tests and hosts that ship it elsewhere, with its
    // bounds; empty: a copy of this process keeps each program. Before this is called:
    // NimbraKeeper beside this code.
    static void UseKeeper(const std::string& path, std::chrono::milliseconds reportWait = kKeeperReportWait,
                          std::chrono::milliseconds confirmWait = kKeeperConfirmWait);
    // Whether the program at `path` (the keeper, the library's report helper) may be run: false,
    // with one "[W] NimbraClient:" line on stderr ending in `otherwise`, where something stands
    // there that someone else could have written or put there. Nothing there: true (the start says so).
    static bool MayRun(const std::string& path, const char* otherwise);

private:
    enum class EStart { kStarted, kNotStarted, kNoKeeper };
    EStart StartThroughKeeper(const std::string& keeper, std::chrono::milliseconds reportWait, const std::string& program,
                              const std::vector<std::string>& args, EPipe pipe);
    bool StartInCopy(std::chrono::milliseconds reportWait, const std::string& program, const std::vector<std::string>& args,
                     EPipe pipe);
    bool ForkChild(int& channel);
    bool Copied() const;   // this object was made in another process, of which this one is a copy
    bool Ended();
    void TakeProgram(const child_keeper::Report& started);
    void EndProgramLeftByKeeper();
    void EndKeeper();
    bool EndUnconfirmed();
    void EndUnconfirmedKill();
    bool Signal(int sig);
    bool AwaitKeeper(int ms);
    void Release();

    std::vector<std::string> m_environment;
    pid_t m_pid = -1;
    pid_t m_owner = -1;         // the process that started the child
    int m_pidfd = -1;
    pid_t m_programPid = -1;    // a program's, as its keeper told it
    int m_nProgramFd = -1;      // a program's pidfd, as its keeper sent it: -1 without pidfds
    int m_nChannel = -1;        // a program's keeper, its reports, until it is let go: -1 for a copy
    int m_nPipe = -1;
    int m_nStartError = 0;
    int m_nStatus = -1;         // a program's wait status, once the keeper has told it
    int m_nConfirmMs = 0;       // how long the keeper has to tell of an end that the program's pidfd shows
    std::chrono::steady_clock::time_point m_unconfirmed{};  // when that end was first seen
    bool m_bInChild = false;
    bool m_bPinned = false;     // SIGCHLD was in its default disposition: the pid stays ours until reaped
    bool m_bReaped = false;     // by this object, or known to be beyond its reach
};
