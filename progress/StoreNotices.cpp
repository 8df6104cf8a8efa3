// StoreNotices.cpp: the notice queue, the failing files and the held log lines.
#include "progress/StoreNotices.h"

#include "platform/EngineRef.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <vector>

namespace store_notices {
namespace {

constexpr std::size_t kMaxHeldLines = 200;  // a start-up logs a handful; more is a runaway loop
constexpr std::size_t kMaxNotices = 20;

struct State {
    bool holding = false;
    std::vector<std::string> heldLines;
    std::vector<std::string> failing;  // game paths whose last save failed
    std::vector<std::string> leftAlone;  // game paths not read in this run, so not written either
    std::deque<Notice> notices;
};

State& Get()
{
    static State state;
    return state;
}

void WriteLine(const std::string& line)
{
    State& state = Get();
    if (!state.holding) {
        CEngineRef().Log("%s", line.c_str());
        return;
    }
    if (state.heldLines.size() < kMaxHeldLines)
        state.heldLines.push_back(line);
}

bool IsInside(const std::string& gamePath, const std::string& folder)
{
    return gamePath.size() > folder.size() && gamePath.compare(0, folder.size(), folder) == 0 &&
           (gamePath[folder.size()] == '\\' || gamePath[folder.size()] == '/');
}

// Known to fail: the file itself, or its folder, which the player was told of at start.
bool IsKnownFailing(const std::string& gamePath)
{
    const std::vector<std::string>& failing = Get().failing;
    return std::any_of(failing.begin(), failing.end(), [&gamePath](const std::string& known) {
        return known == gamePath || IsInside(gamePath, known);
    });
}

void Push(Notice notice)
{
    std::deque<Notice>& notices = Get().notices;
    if (notices.size() < kMaxNotices)
        notices.push_back(std::move(notice));
}

}  // namespace

void HoldLog()
{
    Get().holding = true;
}

void ReleaseLog()
{
    State& state = Get();
    state.holding = false;
    if (state.heldLines.empty())
        return;  // no engine reference: after teardown one would start an engine of its own
    std::vector<std::string> lines;
    lines.swap(state.heldLines);
    CEngineRef engine;
    for (const std::string& line : lines)
        engine.Log("%s", line.c_str());
}

void Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WriteLine(line);
}

namespace {

// Logged, said on stderr where the refusal is said there, and queued for the window.
void Tell(const Refusal& refusal)
{
    WriteLine(refusal.LogLine());
    const std::string said = refusal.StderrLine();
    if (!said.empty())
        std::fprintf(stderr, "%s\n", said.c_str());
    Push(refusal);
}

}  // namespace

void SaveFailed(const std::string& gamePath, const std::string& reason)
{
    const Refusal refusal = Refusal::Of(ERefusal::kSaveFailed, gamePath, host_files::FileReason::Words(reason));
    if (IsKnownFailing(gamePath)) {
        WriteLine(refusal.LogLine());
        return;  // the player knows already; the game keeps trying at every save
    }
    Get().failing.push_back(gamePath);
    Tell(refusal);
}

void SaveSucceeded(const std::string& gamePath)
{
    if (!IsKnownFailing(gamePath))
        return;
    std::vector<std::string>& failing = Get().failing;
    failing.erase(std::remove_if(failing.begin(), failing.end(),
                                 [&gamePath](const std::string& known) {
                                     return known == gamePath || IsInside(gamePath, known);
                                 }),
                  failing.end());
    WriteLine("[I] File " + gamePath + " saved again");
}

void FolderUnwritable(const std::string& gamePath, const std::string& reason)
{
    Get().failing.push_back(gamePath);
    Tell(Refusal::Of(ERefusal::kFolderUnwritable, gamePath, host_files::FileReason::Words(reason)));
}

void NotRead(ERefusal kind, const std::string& gamePath, const host_files::FileReason& why)
{
    if (IsLeftAlone(gamePath))
        return;
    Get().leftAlone.push_back(gamePath);
    Tell(Refusal::Of(kind, gamePath, why));
}

bool IsLeftAlone(const std::string& gamePath)
{
    const std::vector<std::string>& leftAlone = Get().leftAlone;
    return std::find(leftAlone.begin(), leftAlone.end(), gamePath) != leftAlone.end();
}

bool TakeNotice(Notice& out)
{
    std::deque<Notice>& notices = Get().notices;
    if (notices.empty())
        return false;
    out = std::move(notices.front());
    notices.pop_front();
    return true;
}

void Clear()
{
    State& state = Get();
    state = State();
}

}  // namespace store_notices
