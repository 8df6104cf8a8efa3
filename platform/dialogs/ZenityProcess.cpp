#include "platform/dialogs/ZenityProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace dialogs_layer {

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool FoundInPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    std::string list = path;
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string folder = list.substr(start, end - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        struct stat info{};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// zenity reads its arguments in its locale's character set: where that is not UTF-8 (no locale set,
// "C", or one this system lacks) it refuses any text beyond ASCII and shows nothing. It gets C.UTF-8
// then; a UTF-8 locale of the host's own stays. Empty: this process's environment as it is.
std::vector<std::string> DialogEnvironment()
{
    const locale_t own = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    const bool utf8 = own != static_cast<locale_t>(0) && std::strcmp(nl_langinfo_l(CODESET, own), "UTF-8") == 0;
    if (own != static_cast<locale_t>(0))
        freelocale(own);
    if (utf8)
        return {};
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0)
            entries.emplace_back(*entry);
    }
    entries.emplace_back("LC_ALL=C.UTF-8");
    return entries;
}

}  // namespace

ZenityProcess::~ZenityProcess()
{
    Stop();
}

bool ZenityProcess::Available()
{
    return (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) && FoundInPath("zenity");
}

std::string ZenityProcess::EscapeMarkup(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

int ZenityProcess::RunModal(const std::vector<std::string>& args, std::string& output)
{
    output.clear();
    CChildProcess dialog;
    dialog.SetEnvironment(DialogEnvironment());
    if (!dialog.Start("zenity", args, CChildProcess::EPipe::kFromOutput))
        return -1;
    char buffer[4096];
    bool cut = false;
    for (;;) {
        const ssize_t got = dialog.ReadPipe(buffer, sizeof buffer);
        if (got <= 0)
            break;
        const std::size_t room = kMaxOutputBytes - output.size();
        cut = cut || room < static_cast<std::size_t>(got);
        output.append(buffer, std::min(room, static_cast<std::size_t>(got)));  // the rest is drained unread
    }
    dialog.ClosePipe();
    const bool wholeLine = !cut && !output.empty() && output.back() == '\n';
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    (void)dialog.WaitForEnd(std::chrono::steady_clock::time_point::max());  // the user's answer takes its time
    // Where the keeper went before it told how the dialog ended, a whole line is still her answer:
    // zenity prints one only for OK.
    const int code = dialog.ExitCode();
    return code < 0 && wholeLine ? 0 : code;
}

bool ZenityProcess::Start(const std::vector<std::string>& args)
{
    Stop();
    m_window.SetEnvironment(DialogEnvironment());
    return m_window.Start("zenity", args, CChildProcess::EPipe::kToInput);
}

bool ZenityProcess::Send(const std::string& line)
{
    if (m_window.Pipe() < 0 || !IsRunning())
        return false;
    // A window closed between the check and the write would raise SIGPIPE in the host: block it on this
    // thread, and take a pending one off again, so the write just fails.
    sigset_t pipeOnly, previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    const std::string text = line + "\n";
    std::size_t sent = 0;
    bool ok = true;
    while (sent < text.size()) {
        const ssize_t put = write(m_window.Pipe(), text.data() + sent, text.size() - sent);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            ok = false;
            break;
        }
        sent += static_cast<std::size_t>(put);
    }
    if (!ok) {
        const timespec none{0, 0};
        sigtimedwait(&pipeOnly, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

bool ZenityProcess::IsRunning()
{
    return m_window.Running();
}

// Its input closed, the window may end by itself; one that does not is killed.
void ZenityProcess::Stop()
{
    m_window.ClosePipe();
    m_window.Kill();
}

}  // namespace dialogs_layer
