// Refusal.cpp: the log's, stderr's and the window's words of each refusal.
#include "platform/Refusal.h"

#include "platform/PrintableText.h"

#include <algorithm>

namespace {

using host_files::EReader;

// Line width that Wrapped keeps to; the window's fixed sentences below are broken by hand to about
// this length.
constexpr std::size_t kWindowLineLength = 40;

// Broken at spaces into lines that fit the message window.
std::string Wrapped(const std::string& words)
{
    std::string text;
    std::size_t lineStart = 0;
    std::size_t from = 0;
    while (from < words.size()) {
        std::size_t end = words.find(' ', from);
        if (end == std::string::npos)
            end = words.size();
        // A word that would take the current line past 40 characters starts a new one: 35
        // characters, a space and a 5-letter word make 41, so it moves down, while 34 make 40 and
        // it stays. The first word of a line is never moved, so a word longer than 40 stands alone
        // on an over-long line.
        if (text.size() > lineStart && text.size() - lineStart + 1 + (end - from) > kWindowLineLength) {
            text += '\n';
            lineStart = text.size();
        } else if (text.size() > lineStart) {
            text += ' ';
        }
        text += words.substr(from, end - from);
        // Past the last word `end` is `words.size()`, so `from` passes the end and the loop stops.
        from = end + 1;
    }
    return text;
}

// The player sees paths with forward slashes, as she types them.
std::string PlayersPath(std::string gamePath)
{
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    return gamePath;
}

// Shared tail of the kNotTaken and kUnreadable windows.
constexpr const char* kLeftAlone = "It stays as it is: until the game starts\nagain, nothing is written over it.";

}  // namespace

Refusal Refusal::Start(std::string area, std::string what, host_files::FileReason why)
{
    Refusal refusal;
    refusal.kind = ERefusal::kStart;
    refusal.area = std::move(area);
    refusal.subject = std::move(what);
    refusal.why = std::move(why);
    return refusal;
}

Refusal Refusal::Of(ERefusal kind, std::string gamePath, host_files::FileReason why)
{
    // `area` stays empty: only kStart's log line names a part of the game.
    Refusal refusal;
    refusal.kind = kind;
    refusal.subject = std::move(gamePath);
    refusal.why = std::move(why);
    return refusal;
}

std::string Refusal::LogLine() const
{
    const std::string reason = why.Text(EReader::kLog);
    switch (kind) {
    case ERefusal::kStart:
        // A start refusal's log line is its stderr line with the area in front, so it passes
        // through PrintableText too.
        return "[E] " + (area.empty() ? std::string() : area + ": ") + StderrLine();
    case ERefusal::kNotTaken:
        return "[W] File " + subject + ": " + reason + "; it is not read, and this run writes nothing over it";
    case ERefusal::kUnreadable:
        return "[W] File " + subject + " can't be read (" + reason + "); this run writes nothing over it";
    case ERefusal::kSaveFailed:
        return "[E] Can't save file " + subject + " (" + reason + ")";
    case ERefusal::kFolderUnwritable:
        return "[E] Folder " + subject + " can't be written (" + reason + "); progress will not be kept";
    }
    // Reached only by a value outside the listed kinds.
    return std::string();
}

// A terminal shows it: what it quotes (a refused script's line, a path) may hold its commands.
std::string Refusal::StderrLine() const
{
    switch (kind) {
    case ERefusal::kStart:
        return PrintableText(subject + (why.IsSet() ? ": " + why.Text(EReader::kLog) : std::string()));
    case ERefusal::kSaveFailed:
    case ERefusal::kFolderUnwritable:
        // Both lines are the same text here. LogLine calls back into StderrLine only for kStart,
        // so neither call loops.
        return PrintableText(LogLine());
    case ERefusal::kNotTaken:
    case ERefusal::kUnreadable:
        break;  // the window tells her
    }
    return std::string();
}

std::string Refusal::WindowText() const
{
    const std::string path = PlayersPath(subject);
    // Only the reason is wrapped. The path stays on one line whatever its length.
    const std::string reason = Wrapped(why.Text(EReader::kPlayer));
    switch (kind) {
    case ERefusal::kStart:
        // Start refusals show no window: WindowText gives "".
        break;
    case ERefusal::kNotTaken:
        return "The file " + path + " was not read:\n" + reason + ".\n" + kLeftAlone;
    case ERefusal::kUnreadable:
        return "The file " + path + " can't be read:\n" + reason + ".\n" + kLeftAlone;
    case ERefusal::kSaveFailed:
        return "The file " + path + " can't be written:\n" + reason +
               ".\nYou can play on: the game keeps your\nprogress and tries again at the next save.";
    case ERefusal::kFolderUnwritable:
        return "The folder " + path + " can't be written:\n" + reason +
               ".\nYou can play on, but your progress\nis lost when the game ends.";
    }
    return std::string();
}
