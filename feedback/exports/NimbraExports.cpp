// The library's exported calls, bound by ordinal through NimbraClient_GetProcByOrdinal. Each runs inside
// ExportGuard; each event call builds one record on the caller's thread and hands it to the session.
#include "feedback/exports/NimbraClient.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "feedback/ConfigSource.h"
#include "feedback/FeedbackDialogs.h"
#include "feedback/FeedbackSession.h"
#include "feedback/WideText.h"
#include "feedback/exports/ExportGuard.h"
#include "platform/feedback_sys/FeedbackSystem.h"

namespace {

// The process's one session; exports other than 1 and 100 do nothing without it.
std::unique_ptr<FeedbackSession> g_pSession;
// The process that made it. A copy made by fork has the session too, and would upload its events
// again: there a call finds the library out of service, as a call does in a copy made during an
// upload (it finds that call still running). The copy leaves the session as it is.
long g_nSessionProcess = 0;

// The session, where this process made it; none where there is none, and none (the library out of
// service) in a copy of the process that made it.
FeedbackSession* OwnSession()
{
    // Comparing the current process id with the one CreateSession stored tells a copied process
    // from the one that made the session; here the guard is put out of service and the caller gets
    // no session.
    if (g_pSession && g_nSessionProcess != FeedbackSystem::ProcessId()) {
        ExportGuard::PutOutOfService();
        return nullptr;
    }
    return g_pSession.get();
}

// Every export built on this gets the same shape: ExportGuard::Run runs the body, and work is
// reached only when OwnSession yields this process's session. So these exports do nothing before
// CreateSession succeeds, after EndSessionAndSend, and in a copied process.
template <typename Work>
void WithSession(Work&& work)
{
    ExportGuard::Run([&] {
        if (FeedbackSession* session = OwnSession())
            work(*session);
    });
}

// Keeps null apart from empty text. A null pointer becomes nullopt, which AddStringParam records
// as a missing value; any other pointer is converted by WideText::FromHost.
std::optional<std::u16string> HostText(const char16_t* text)
{
    if (text == nullptr)
        return std::nullopt;
    return WideText::FromHost(text);
}

// Gives a plain string with no missing case, for places that need a value: event names, sub-keys
// and custom parameter names.
std::u16string HostName(const char16_t* text)
{
    return WideText::FromHost(text);
}

// Only the exact versions 0x10005 and 0x10006: a record of another version has another size.
bool KnownVersion(std::uint32_t version)
{
    // The value must lie in 0x10000..0x1FFFF, bits 8 to 15 must be zero, and the low byte must be
    // 5 or 6. For example, 0x10006 passes, 0x10106 fails the 0xFF00 test, 0x20005 fails the range
    // and 0x10007 fails the low byte.
    return version >= 0x10000 && version <= 0x1FFFF && (version & 0xFF00) == 0 &&
           ((version & 0xFF) == 5 || (version & 0xFF) == 6);
}

// Returns null for an unknown version, and CreateSession then reports 0, just as when Start fails.
std::unique_ptr<FeedbackSession> CreateSessionFromInit(const SessionInit& init)
{
    if (!KnownVersion(init.Version))
        return nullptr;
    // A 0x10005 record ends before OptOutUrl: copy only what that version has.
    SessionInit copy{};
    // Reading init whole would read OptOutUrl beyond the end of a 0x10005 caller's record, so the
    // fields are listed one by one and the trailing nullptr fills that slot.
    if (init.Version == 0x10005)
        copy = SessionInit{init.Flags, init.ServiceUrl, init.Version, init.GameName, init.GameID, init.GameVersion,
                           init.BuildConfig, init.NetworkMaxBytesPerSecond, init.FeedbackLevel, init.EventFilters,
                           nullptr};
    else
        copy = init;
    return std::make_unique<FeedbackSession>(copy, ConfigSource::Process());
}

// Reorders the arguments for FeedbackSession::RecordEvent. The defaults mean no sub-key, no extra
// filter flags and no minimum interval, which is how most exports record.
void Record(FeedbackSession& session, EventRecord record, std::u16string_view subKey = {},
            std::uint32_t extraFlags = 0, std::optional<double> interval = std::nullopt)
{
    session.RecordEvent(std::move(record), extraFlags, subKey, interval);
}

// Shared start of every event that names a player. The record comes from NewEvent with the given
// class, level, time and name, and its first parameter is always player.
EventRecord PlayerEvent(FeedbackSession& session, std::int32_t eventClass, std::int32_t level, double gameTime,
                        const char16_t* name, const char16_t* player)
{
    EventRecord record = session.NewEvent(eventClass, level, gameTime, name);
    // Masking hides every player, a missing one included.
    if (player == nullptr && !session.Has(SessionFlags::MASK_PLAYERIDS))
        record.AddStringParam(u"player", std::nullopt);
    else
        record.AddStringParam(u"player", session.MaskPlayerId(HostName(player)));
    return record;
}

// Common body of ordinals 13 to 16; only the event name and the name of the third parameter
// differ, for example SYS_PowerUpUsed with how. The type text is used twice: as a parameter that
// may be missing, and through HostName as the sub-key passed to RecordEvent.
void RecordTypedAction(const char16_t* eventName, const char16_t* thirdName, double gameTime,
                       const char16_t* player, const char16_t* type, const char16_t* third, std::int32_t level)
{
    WithSession([&](FeedbackSession& session) {
        EventRecord record = PlayerEvent(session, EventRecord::kGameplay, level, gameTime, eventName, player);
        record.AddStringParam(u"type", HostText(type));
        record.AddStringParam(thirdName, HostText(third));
        Record(session, std::move(record), HostName(type));
    });
}

// Shared by ordinals 17 and 18, which differ only in interval: nullopt for 17, and the caller's
// minimum seconds for 18. Stat events always add FilterFlags::BUFFER and use the type as their
// sub-key.
void RecordStat(double gameTime, std::optional<double> interval, const char16_t* player, const char16_t* type,
                double value, std::int32_t level)
{
    WithSession([&](FeedbackSession& session) {
        EventRecord record = PlayerEvent(session, EventRecord::kGameplay, level, gameTime, u"SYS_StatChanged", player);
        record.AddStringParam(u"type", HostText(type));
        record.AddNumberParam(u"value", value);
        Record(session, std::move(record), HostName(type), FilterFlags::BUFFER, interval);
    });
}

}  // namespace

extern "C" {

// Returns 1 when this process has a session once the call ends, whether this call or an earlier
// one made it. A repeat call ignores its init.
static std::uint8_t CreateSession(const SessionInit* init)
{
    std::uint8_t result = 0;
    // Out of service the guard runs nothing, so no session is made or reported.
    ExportGuard::Run([&] {
        if (OwnSession() != nullptr) {
            result = 1;
            return;
        }
        // OwnSession returned null, so a set g_pSession here belongs to another process, and the
        // guard has just been put out of service; no second session is made over it.
        if (init == nullptr || g_pSession)
            return;
        std::unique_ptr<FeedbackSession> session = CreateSessionFromInit(*init);
        // A session whose Start fails is dropped here, so g_pSession only ever holds a started
        // session. The process id stored next is what OwnSession later checks against.
        if (session && session->Start()) {
            g_pSession = std::move(session);
            g_nSessionProcess = FeedbackSystem::ProcessId();
        }
        result = g_pSession ? 1 : 0;
    });
    return result;
}

// Returns 1 only when the guard runs the body and OwnSession finds this process's session. Before
// creation, after EndSessionAndSend, or out of service, it returns 0.
static std::uint8_t IsSessionEnabled()
{
    std::uint8_t result = 0;
    WithSession([&](FeedbackSession&) { result = 1; });
    return result;
}

static void SetClientTimeOffset(double seconds)
{
    WithSession([&](FeedbackSession& session) { session.SetClientTimeOffset(seconds); });
}

static void EndSessionAndSend(const char16_t* finishReason)
{
    ExportGuard::Run([&] {
        if (OwnSession() == nullptr)
            return;
        // Taken out first, so the session goes away whatever the upload does.
        const std::unique_ptr<FeedbackSession> session = std::move(g_pSession);
        // finishReason is passed to Upload as the raw host pointer, not through WideText like the
        // event texts. g_pSession is already empty, so a later CreateSession can make a fresh
        // session.
        session->Upload(finishReason);
    });
}

// Session-flow events always use level 0, whatever the caller wants. The start event is recorded
// before SetInsideGame(true), so the state changes only after the event that announces it.
static void RecordStartGame(double gameTime, const char16_t* mode)
{
    WithSession([&](FeedbackSession& session) {
        EventRecord record = session.NewEvent(EventRecord::kSessionFlow, 0, gameTime, u"SYS_StartGame");
        record.AddStringParam(u"mode", HostText(mode));
        Record(session, std::move(record));
        session.SetInsideGame(true);
    });
}

// Mirrors RecordStartGame: the end event is recorded first, and only then is the in-game state
// cleared.
static void RecordEndGame(double gameTime, const char16_t* mode, double score, const char16_t* reason)
{
    WithSession([&](FeedbackSession& session) {
        EventRecord record = session.NewEvent(EventRecord::kSessionFlow, 0, gameTime, u"SYS_EndGame");
        record.AddStringParam(u"mode", HostText(mode));
        record.AddNumberParam(u"score", score);
        record.AddStringParam(u"reason", HostText(reason));
        Record(session, std::move(record));
        session.SetInsideGame(false);
    });
}

// Same ordering as the game calls: the enter event is recorded before SetInsideLevel(true), and
// RecordExitLevel records its event before clearing the state.
static void RecordEnterLevel(double gameTime, const char16_t* num, const char16_t* type)
{
    WithSession([&](FeedbackSession& session) {
        EventRecord record = session.NewEvent(EventRecord::kSessionFlow, 0, gameTime, u"SYS_EnterLevel");
        record.AddStringParam(u"num", HostText(num));
        record.AddStringParam(u"type", HostText(type));
        Record(session, std::move(record));
        session.SetInsideLevel(true);
    });
}

static void RecordExitLevel(double gameTime, const char16_t* num, const char16_t* type, double score,
                            const char16_t* reason)
{
    WithSession([&](FeedbackSession& session) {
        EventRecord record = session.NewEvent(EventRecord::kSessionFlow, 0, gameTime, u"SYS_ExitLevel");
        record.AddStringParam(u"num", HostText(num));
        record.AddStringParam(u"type", HostText(type));
        record.AddNumberParam(u"score", score);
        record.AddStringParam(u"reason", HostText(reason));
        Record(session, std::move(record));
        session.SetInsideLevel(false);
    });
}

static void RecordUIScreenChange(double gameTime, const char16_t* name)
{
    WithSession([&](FeedbackSession& session) {
        EventRecord record = session.NewEvent(EventRecord::kSessionFlow, 0, gameTime, u"SYS_UIScreenChange");
        record.AddStringParam(u"name", HostText(name));
        Record(session, std::move(record));
    });
}

// Unlike RecordUIScreenChange, this is an input-class event with the caller's level, and the
// control name doubles as its sub-key.
static void RecordUIControlChange(double gameTime, const char16_t* name, const char16_t* value, std::int32_t level)
{
    WithSession([&](FeedbackSession& session) {
        EventRecord record = session.NewEvent(EventRecord::kInput, level, gameTime, u"SYS_UIControlChange");
        record.AddStringParam(u"name", HostText(name));
        record.AddStringParam(u"value", HostText(value));
        Record(session, std::move(record), HostName(name));
    });
}

// Button codes and coordinates are stored as given, with no range checks and no sub-key.
static void RecordMouseButtonChange(double gameTime, const char16_t* player, std::int32_t button,
                                    std::int32_t upDown, std::int32_t x, std::int32_t y, std::int32_t level)
{
    WithSession([&](FeedbackSession& session) {
        EventRecord record =
            PlayerEvent(session, EventRecord::kInput, level, gameTime, u"SYS_MouseButtonChange", player);
        record.AddIntParam(u"button", button);
        record.AddIntParam(u"upDown", upDown);
        record.AddIntParam(u"x", x);
        record.AddIntParam(u"y", y);
        Record(session, std::move(record));
    });
}

static void RecordKeyChange(double gameTime, const char16_t* player, std::uint32_t vkey, std::int32_t upDown,
                            std::int32_t level)
{
    WithSession([&](FeedbackSession& session) {
        EventRecord record = PlayerEvent(session, EventRecord::kInput, level, gameTime, u"SYS_KeyChange", player);
        record.AddUnsignedParam(u"vkey", vkey);
        record.AddIntParam(u"upDown", upDown);
        Record(session, std::move(record));
    });
}

static void RecordGoodAction(double gameTime, const char16_t* player, const char16_t* type, const char16_t* value,
                             std::int32_t level)
{
    RecordTypedAction(u"SYS_GoodAction", u"value", gameTime, player, type, value, level);
}

static void RecordNotGoodAction(double gameTime, const char16_t* player, const char16_t* type,
                                const char16_t* value, std::int32_t level)
{
    RecordTypedAction(u"SYS_NotGoodAction", u"value", gameTime, player, type, value, level);
}

static void RecordPowerUpCollected(double gameTime, const char16_t* player, const char16_t* type,
                                   const char16_t* how, std::int32_t level)
{
    RecordTypedAction(u"SYS_PowerUpCollected", u"how", gameTime, player, type, how, level);
}

static void RecordPowerUpUsed(double gameTime, const char16_t* player, const char16_t* type, const char16_t* how,
                              std::int32_t level)
{
    RecordTypedAction(u"SYS_PowerUpUsed", u"how", gameTime, player, type, how, level);
}

static void RecordStatChanged(double gameTime, const char16_t* player, const char16_t* type, double value,
                              std::int32_t level)
{
    RecordStat(gameTime, std::nullopt, player, type, value, level);
}

static void RecordStatChangedInterval(double gameTime, double minIntervalSeconds, const char16_t* player,
                                      const char16_t* type, double value, std::int32_t level)
{
    RecordStat(gameTime, minIntervalSeconds, player, type, value, level);
}

// When count exceeds kNimbraMaxCustomParams, only that many pairs are read and the rest are
// ignored. A null names array gives every pair an empty name, and a null values array gives every
// pair a missing value. Any array that is given must hold at least that many entries.
static void RecordCustomEvent(const char16_t* name, double gameTime, const char16_t* const* names,
                              const char16_t* const* values, std::uint32_t count, std::int32_t level)
{
    WithSession([&](FeedbackSession& session) {
        if (name == nullptr)
            return;  // an event without a name cannot be sent
        EventRecord record = session.NewEvent(EventRecord::kCustom, level, gameTime, HostName(name));
        const std::uint32_t pairs = std::min(count, kNimbraMaxCustomParams);
        // Reserving the capped count up front covers every parameter the loop below adds.
        record.ReserveParams(pairs);
        for (std::uint32_t k = 0; k < pairs; ++k) {
            record.AddStringParam(names == nullptr ? std::u16string() : HostName(names[k]),
                                  values == nullptr ? std::nullopt : HostText(values[k]));
        }
        Record(session, std::move(record));
    });
}

// A null pointer is ignored; otherwise the session reads the caller's settings itself through
// LoadLogSettings.
static void SetLogSettings(const LogSettings* settings)
{
    WithSession([&](FeedbackSession& session) {
        if (settings != nullptr)
            session.LoadLogSettings(settings);
    });
}

// Flags and Reserved are filled even when LogFileName is null; only the name copy is skipped. The
// caller owns the LogFileName buffer.
static void GetLogSettings(LogSettings* out)
{
    WithSession([&](FeedbackSession& session) {
        if (out == nullptr)
            return;
        out->Flags = session.LogFlags();
        out->Reserved = session.LogReserved();
        if (out->LogFileName == nullptr)
            return;
        const std::u16string& name = session.LogFileName();
        // At most kNimbraLogFileNameChars - 1 characters are copied, followed by a 0, so the
        // buffer must hold kNimbraLogFileNameChars characters. For example, with a limit of 8, a
        // 10-character name becomes its first 7 characters plus the terminator.
        const std::size_t length = std::min<std::size_t>(name.size(), kNimbraLogFileNameChars - 1);
        std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length), out->LogFileName);
        out->LogFileName[length] = 0;
    });
}

static void SetDialogHandlers(const NimbraDialogHandlers* handlers)
{
    // Needs no session. The host's table pointer, null included, goes to FeedbackDialogs under the
    // guard.
    ExportGuard::Run([&] { FeedbackDialogs::SetHostHandlers(handlers); });
}

// Ordinals 1 to 21 and 100 map to the static functions above, and any other number gives null. The
// caller must cast the pointer back to the export's exact signature, and the numbers form the
// binary interface, so existing cases must keep their numbers.
void* NimbraClient_GetProcByOrdinal(std::uint32_t ordinal)
{
    switch (ordinal) {
    case 1: return reinterpret_cast<void*>(&CreateSession);
    case 2: return reinterpret_cast<void*>(&IsSessionEnabled);
    case 3: return reinterpret_cast<void*>(&SetClientTimeOffset);
    case 4: return reinterpret_cast<void*>(&EndSessionAndSend);
    case 5: return reinterpret_cast<void*>(&RecordStartGame);
    case 6: return reinterpret_cast<void*>(&RecordEndGame);
    case 7: return reinterpret_cast<void*>(&RecordEnterLevel);
    case 8: return reinterpret_cast<void*>(&RecordExitLevel);
    case 9: return reinterpret_cast<void*>(&RecordUIScreenChange);
    case 10: return reinterpret_cast<void*>(&RecordUIControlChange);
    case 11: return reinterpret_cast<void*>(&RecordMouseButtonChange);
    case 12: return reinterpret_cast<void*>(&RecordKeyChange);
    case 13: return reinterpret_cast<void*>(&RecordGoodAction);
    case 14: return reinterpret_cast<void*>(&RecordNotGoodAction);
    case 15: return reinterpret_cast<void*>(&RecordPowerUpCollected);
    case 16: return reinterpret_cast<void*>(&RecordPowerUpUsed);
    case 17: return reinterpret_cast<void*>(&RecordStatChanged);
    case 18: return reinterpret_cast<void*>(&RecordStatChangedInterval);
    case 19: return reinterpret_cast<void*>(&RecordCustomEvent);
    case 20: return reinterpret_cast<void*>(&SetLogSettings);
    case 21: return reinterpret_cast<void*>(&GetLogSettings);
    case 100: return reinterpret_cast<void*>(&SetDialogHandlers);
    default: return nullptr;
    }
}

}  // extern "C"
