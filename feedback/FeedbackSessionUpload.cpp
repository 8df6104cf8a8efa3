// FeedbackSession: the upload when the host ends the session: consent, BeginSession, the events in chunks of
// at most 1000, the system report, EndSession, under the progress window and its cancel.
#include "feedback/FeedbackSession.h"

#include <algorithm>

#include "feedback/CNimbraServiceT.h"
#include "feedback/ConfigSource.h"
#include "feedback/ConfigText.h"
#include "feedback/DialogTexts.h"
#include "feedback/GetPermissionDialog.h"
#include "feedback/JoinBetaDialog.h"
#include "feedback/ProgressDialog.h"
#include "feedback/RegistryStore.h"
#include "feedback/SessionRegistry.h"
#include "feedback/SystemReport.h"
#include "feedback/UploadText.h"
#include "feedback/WideText.h"
#include "platform/feedback_sys/FeedbackSystem.h"
#include "platform/http/WebAddress.h"

namespace {

// Caps the events in one chunk request. SendEvents uses the smaller of this and the filtered
// count, so 2500 events go as chunks of 1000, 1000 and 500.
constexpr std::size_t kChunkEvents = 1000;
// Send block size handed to the proxy. Under THROTTLE_NETWORK it drops to NetworkMaxBytesPerSecond
// when that is smaller, so one block never holds more than one second's worth of the allowed rate.
constexpr std::size_t kThrottlePiece = 4096;
// Per-request timeouts. SetUpProxy takes the long one under DEBUG_MODE or WAIT_FOR_SERVER.
constexpr unsigned kShortTimeoutMs = 30000;
constexpr unsigned kLongTimeoutMs = 600000;
// The whole upload may wait this long for the server, however steadily it trickles its bytes.
constexpr unsigned kShortDeadlineMs = 120000;
// Long-wait counterpart of kShortDeadlineMs. Either one yields to a nonzero m_nUploadDeadlineMs.
constexpr unsigned kLongDeadlineMs = 1200000;
// Sent as BeginSessionParams.ClientApiVersion.
constexpr std::uint32_t kClientApiVersion = 0x10006;

namespace ServerFlags {
// Bits of BeginSessionResult.ServerFlags. kSendNothing and kUserNotWanted end the upload right
// after BeginSession, and kUserNotWanted also stores a refusal. kNoSystemReport skips only the
// report.
constexpr std::uint32_t kSendNothing = 0x1;
constexpr std::uint32_t kNoSystemReport = 0x2;
constexpr std::uint32_t kUserNotWanted = 0x4;
// Each bit drops every event of class 1, 2 or 3 in PassesServerFilter.
constexpr std::uint32_t kNoClass1 = 0x100000;
constexpr std::uint32_t kNoClass2 = 0x200000;
constexpr std::uint32_t kNoClass3 = 0x400000;
}  // namespace ServerFlags

}  // namespace

// An event passes only when its level is at most the server's FeedbackLevel and the bit for its
// class is clear. Classes other than 1 to 3 pass on level alone. For example, with ServerFlags
// 0x200000 a class 2 event is dropped while a class 1 event of the same level is kept.
bool FeedbackSession::PassesServerFilter(const BeginSessionResult& answer, const EventRecord& record)
{
    if (record.Level() > answer.FeedbackLevel)
        return false;
    switch (record.Class()) {
    case 1: return (answer.ServerFlags & ServerFlags::kNoClass1) == 0;
    case 2: return (answer.ServerFlags & ServerFlags::kNoClass2) == 0;
    case 3: return (answer.ServerFlags & ServerFlags::kNoClass3) == 0;
    default: return true;
    }
}

void FeedbackSession::Upload(const char16_t* finishReason)
{
    // Starts as failed, so a path that sets nothing else reports failure. A refused consent gives
    // kUploadNotAllowed before any window opens.
    m_nUploadResult = kUploadFailed;
    bool consentNow = false;
    if (!ObtainUploadConsent(consentNow)) {
        m_nUploadResult = kUploadNotAllowed;
        return;
    }
    // Unattended mode has no progress window. Every later use checks m_upload.Progress for null.
    std::unique_ptr<ProgressDialog> progress;
    if (!Has(SessionFlags::UNATTENDED_MODE))
        progress = std::make_unique<ProgressDialog>(Dialogs(), *this);
    {
        CNimbraServiceT proxy;  // released before the window closes
        // m_upload is reset before and after the run, so OnBytesSent and the status calls see only
        // this upload's proxy and window. No pointer to the proxy outlives the block.
        m_upload = UploadState();
        m_upload.Proxy = &proxy;
        m_upload.Progress = progress.get();
        const bool done = RunUpload(proxy, WideText::FromHost(finishReason), consentNow);
        // CallSucceeded also turns a cancel into false, so a failed run counts as cancelled
        // whenever the cancel was set.
        m_nUploadResult = done ? kUploadDone : IsCancelled() ? kUploadCancelled : kUploadFailed;
        m_upload = UploadState();
    }
    progress.reset();
}

bool FeedbackSession::ObtainUploadConsent(bool& givenNow)
{
    // In unattended mode givenNow stays false, which keeps OfferBeta from showing anything.
    givenNow = false;
    if (Has(SessionFlags::UNATTENDED_MODE))
        return true;
    // A file refused as it is read holds an answer that is not known: she is not asked over it, and
    // nothing is sent.
    const std::uint64_t refusedBefore = Registry().RefusedReads();
    bool present = false;
    // The default here is false, unlike the true used at start. An absent answer therefore reads
    // as no consent, and the dialog is shown now. A stored "no" brings the dialog back as well.
    const bool stored = SessionRegistry::RegReadEnabled(Registry(), GameKey(), false, present);
    if (Registry().RefusedReads() != refusedBefore)
        return false;
    if (stored)
        return true;
    const std::int32_t answer = GetPermissionDialog(m_options.GameName, 0).ShowModal(Dialogs());
    // With no one to answer, nothing is stored: the question comes again when it can be seen.
    if (answer == DialogTexts::kNoAnswer)
        return false;
    // givenNow is true only for a "yes" given in this dialog; a stored "yes" returns above with it
    // false. Either answer is stored for the game key.
    givenNow = answer == DialogTexts::kYes;
    (void)SessionRegistry::RegWriteEnabled(Registry(), GameKey(), givenNow);
    return givenNow;
}

bool FeedbackSession::SetUpProxy(CNimbraServiceT& proxy)
{
    // DEBUG_MODE and WAIT_FOR_SERVER each select the long timeout and the long deadline.
    const bool longWait = Has(SessionFlags::DEBUG_MODE) || Has(SessionFlags::WAIT_FOR_SERVER);
    proxy.SetTimeout(longWait ? kLongTimeoutMs : kShortTimeoutMs);
    // One deadline for the whole upload: a server that answers each request just in time would
    // otherwise hold the host's end call for that long once per request.
    const unsigned deadline = m_nUploadDeadlineMs != 0 ? m_nUploadDeadlineMs : longWait ? kLongDeadlineMs : kShortDeadlineMs;
    proxy.SetDeadline(deadline);
    proxy.SetTotalDeadline(deadline);
    proxy.SetCompression(!Has(SessionFlags::NO_COMPRESSION));
    std::size_t piece = kThrottlePiece;
    if (Has(SessionFlags::THROTTLE_NETWORK))
        piece = std::min<std::size_t>(piece, m_options.NetworkMaxBytesPerSecond);
    proxy.SetSendBlockSize(piece);
    // The callback's return value lets OnBytesSent stop a send in progress: it returns false on
    // cancel.
    proxy.SetSendCallback([this](std::size_t bytes) { return OnBytesSent(bytes); });
    return proxy.SetUrl(m_options.ServiceUrl);
}

bool FeedbackSession::RunUpload(CNimbraServiceT& proxy, std::u16string_view finishReason, bool consentNow)
{
    if (!SetUpProxy(proxy))
        return false;
    UploadText::DescriptionFacts facts;
    facts.ConfigType = m_pConfig->Type();
    facts.DebugMode = Has(SessionFlags::DEBUG_MODE);
    facts.TwoWay = Has(SessionFlags::WAIT_FOR_SERVER);
    facts.HostPath = FeedbackSystem::HostProgramPath();
    facts.LibraryPath = FeedbackSystem::OwnModulePath();
    // The user's name goes into the description only in debug mode.
    if (facts.DebugMode)
        facts.UserName = FeedbackSystem::UserName();
    // An absent stored id reads as an empty Guid, which is still formatted and sent as UserId.
    const Guid storedUser = SessionRegistry::RegReadUserId(Registry(), GameKey(), Guid{});

    SetUploadStatus(DialogTexts::kConnecting);
    BeginSessionParams params;
    params.ClientApiVersion = kClientApiVersion;
    params.ClientApiBuildConfig = UploadText::ClientDescription(facts);
    params.GameId = ConfigText::FormatGuid(m_options.GameID, true);
    params.GameVersion = m_options.GameVersion;
    params.GameBuildConfig = m_options.BuildConfig;
    // This is the first-run time that start-up loaded or wrote for this game key.
    params.GameFirstRunTime = static_cast<std::int64_t>(m_firstRunTime);
    params.UserId = ConfigText::FormatGuid(storedUser, true);
    // BeginSession is a single request, so its bytes span the whole progress bar.
    BeginRequest(0, 1);
    BeginSessionResult answer;
    if (!CallSucceeded(proxy.BeginSession(params, static_cast<std::int64_t>(m_startTime), answer)))
        return false;
    Guid user{};
    if (!AfterBeginSession(answer, storedUser, user))
        return true;  // the server wants nothing more: that is a finished upload

    // A helper path set on the session overrides the default.
    SystemReport report(m_systemReportHelper.empty() ? SystemReport::DefaultHelperPath() : m_systemReportHelper);
    const bool withReport = !Has(SessionFlags::UNATTENDED_MODE) && !Has(SessionFlags::NO_DXDIAG) &&
                            (answer.ServerFlags & ServerFlags::kNoSystemReport) == 0;
    // The report is started before the beta offer and the events are sent, so it gathers while
    // they go. SendSystemReport reads it afterwards.
    if (withReport)
        report.Start();
    OfferBeta(answer, consentNow);
    // The rollups are flushed before SendEvents walks m_events.
    FlushStatRollups();
    FlushCountRollups();
    if (!SendEvents(proxy, answer, answer.SessionId))
        return false;
    if (withReport && !SendSystemReport(proxy, report, user))
        return false;
    return EndUpload(proxy, answer.SessionId, finishReason);
}

// False when the server asked for nothing more.
bool FeedbackSession::AfterBeginSession(const BeginSessionResult& answer, const Guid& storedUser, Guid& user)
{
    // kSendNothing is tested first, so it ends the upload even when other bits are set.
    if ((answer.ServerFlags & ServerFlags::kSendNothing) != 0)
        return false;
    if ((answer.ServerFlags & ServerFlags::kUserNotWanted) != 0) {
        (void)SessionRegistry::RegWriteEnabled(Registry(), GameKey(), false);
        return false;
    }
    // An id the server garbled must not replace the one this user already has.
    user = storedUser;
    // When the server's id does not parse, the stored id is kept and nothing is rewritten.
    if (std::optional<Guid> parsed = ConfigText::ParseGuid(answer.UserId)) {
        user = *parsed;
        (void)SessionRegistry::RegWriteUserId(Registry(), GameKey(), user);
    }
    return true;
}

void FeedbackSession::OfferBeta(const BeginSessionResult& answer, bool consentNow)
{
    // Only a consent given in this upload's own dialog leads to the beta offer.
    if (Has(SessionFlags::UNATTENDED_MODE) || !consentNow || answer.BetaUrl.empty())
        return;
    // The server's address is offered as a link only when it is a web page that can be opened safely.
    if (!http_layer::IsWebAddress(WideText::ToUtf8(answer.BetaUrl)))
        return;
    ProgressDialog* progress = m_upload.Progress;
    // The progress window is hidden during the modal dialog, and shown again only if it was
    // visible before.
    const bool wasVisible = progress != nullptr && progress->IsVisible();
    if (wasVisible)
        progress->SetVisible(false);
    (void)JoinBetaDialog(answer.BetaUrl).ShowModal(Dialogs());
    if (wasVisible)
        progress->SetVisible(true);
}

bool FeedbackSession::SendEvents(CNimbraServiceT& proxy, const BeginSessionResult& answer,
                                 const std::u16string& sessionId)
{
    // The counting pass uses the same filter as the sending loop, so chunkCount matches the number
    // of chunks actually sent.
    const std::size_t count = static_cast<std::size_t>(std::count_if(
        m_events.begin(), m_events.end(), [&answer](const EventRecord& r) { return PassesServerFilter(answer, r); }));
    if (count == 0)
        return true;
    SetUploadStatus(DialogTexts::kSendingSession);
    // For example, 2500 events give chunkSize 1000 and chunkCount 3, while 7 events give one chunk
    // of 7.
    const std::size_t chunkSize = std::min(kChunkEvents, count);
    const std::size_t chunkCount = (count + chunkSize - 1) / chunkSize;

    std::vector<SessionEvent> chunk;
    chunk.reserve(chunkSize);
    std::int32_t gameCount = 0, chunkGameSerial = 0;
    bool insideGame = false, chunkInsideGame = false;
    std::size_t chunkIndex = 0;
    for (const EventRecord& record : m_events) {
        if (!PassesServerFilter(answer, record))
            continue;
        // The game serial and the in-game state are taken at a chunk's first event, before that
        // event updates them. A chunk that starts with sys_startgame therefore reports insideGame
        // false.
        if (chunk.empty()) {
            chunkGameSerial = gameCount;
            chunkInsideGame = insideGame;
        }
        SessionEvent event;
        event.Type = record.Name();
        event.ClientTime = static_cast<std::int64_t>(record.ClientTime());
        event.GameTime = UploadText::GameTime(record.GameTime());
        event.Params = UploadText::Params(record);
        chunk.push_back(std::move(event));

        // Names are compared in lower case, so "SYS_EndGame" also counts as the end of a game.
        const std::u16string lower = WideText::Lower(record.Name());
        if (lower == u"sys_startgame") {
            insideGame = true;
        } else if (lower == u"sys_endgame") {
            // gameCount counts games that have ended; it is the serial of the game in progress.
            ++gameCount;
            insideGame = false;
        }
        if (chunk.size() < chunkSize)
            continue;
        BeginRequest(chunkIndex, chunkCount);
        if (!SendChunk(proxy, sessionId, chunk, static_cast<std::int32_t>(chunkIndex), chunkGameSerial,
                       chunkInsideGame))
            return false;
        chunk.clear();
        ++chunkIndex;
    }
    // The chunk is empty here when the count is an exact multiple of chunkSize.
    if (chunk.empty())
        return true;
    BeginRequest(chunkIndex, chunkCount);
    return SendChunk(proxy, sessionId, chunk, static_cast<std::int32_t>(chunkIndex), chunkGameSerial,
                     chunkInsideGame);
}

bool FeedbackSession::SendChunk(CNimbraServiceT& proxy, const std::u16string& sessionId,
                                const std::vector<SessionEvent>& chunk, std::int32_t chunkSerial,
                                std::int32_t gameSerial, bool insideGame)
{
    // WAIT_FOR_SERVER selects the calls without "Now". The same choice is made for the system
    // report and EndSession.
    if (Has(SessionFlags::WAIT_FOR_SERVER))
        return CallSucceeded(proxy.RecordSessionEventsChunk(sessionId, chunk, chunkSerial, gameSerial, insideGame));
    return CallSucceeded(proxy.RecordSessionEventsChunkNow(sessionId, chunk, chunkSerial, gameSerial, insideGame));
}

bool FeedbackSession::SendSystemReport(CNimbraServiceT& proxy, SystemReport& report, const Guid& user)
{
    if (m_upload.Progress != nullptr)
        m_upload.Progress->SetProgress(0.0);
    if (report.IsRunning() && !IsCancelled())
        SetUploadStatus(DialogTexts::kGatheringSystem);
    // A report that timed out or was cancelled is not sent; the upload goes on with EndSession.
    if (!report.Read([this] { return IsCancelled(); }))
        return !IsCancelled();
    SetUploadStatus(DialogTexts::kSendingSystem);
    BeginRequest(0, 1);
    // This is the id settled by AfterBeginSession: the server's id when it parsed, otherwise the
    // stored one.
    const std::u16string userText = ConfigText::FormatGuid(user, true);
    if (Has(SessionFlags::WAIT_FOR_SERVER))
        return CallSucceeded(proxy.RecordSystemInfo(userText, report.Text()));
    return CallSucceeded(proxy.RecordSystemInfoNow(userText, report.Text()));
}

bool FeedbackSession::EndUpload(CNimbraServiceT& proxy, const std::u16string& sessionId,
                                std::u16string_view finishReason)
{
    SetUploadStatus(DialogTexts::kDisconnecting);
    BeginRequest(0, 1);
    // The client time now is sent as the session's end time.
    const auto now = static_cast<std::int64_t>(GetClientTime());
    const bool ok = Has(SessionFlags::WAIT_FOR_SERVER) ? proxy.EndSession(sessionId, finishReason, now)
                                                       : proxy.EndSessionNow(sessionId, finishReason, now);
    if (!CallSucceeded(ok))
        return false;
    // kDone is shown only after EndSession succeeded.
    SetUploadStatus(DialogTexts::kDone);
    return true;
}

bool FeedbackSession::CallSucceeded(bool ok)
{
    // A call that succeeded but finished after a cancel counts as failed, so Upload reports the
    // result as cancelled.
    return ok && !IsCancelled();
}

void FeedbackSession::SetUploadStatus(int stringId)
{
    if (m_upload.Progress != nullptr)
        m_upload.Progress->SetStatus(stringId);
}

void FeedbackSession::BeginRequest(std::size_t chunkIndex, std::size_t chunkCount)
{
    m_upload.ChunkIndex = chunkIndex;
    // A count of 0 becomes 1 so that OnBytesSent never divides by zero.
    m_upload.ChunkCount = chunkCount == 0 ? 1 : chunkCount;
    m_upload.Sent = 0;
}

bool FeedbackSession::OnBytesSent(std::size_t bytes)
{
    // The proxy keeps the document it is sending; its size bounds the body (deflating only shrinks it).
    const std::size_t total = m_upload.Proxy != nullptr ? m_upload.Proxy->LastRequestXml().size() : 0;
    // Sent is clamped to the request size, so progress within one request never passes 1.
    m_upload.Sent = std::min(total, m_upload.Sent + bytes);
    if (m_upload.Progress != nullptr && total > 0) {
        const double part = static_cast<double>(m_upload.Sent) / static_cast<double>(total);
        // Overall progress is (chunk index + part) / chunk count. For example, chunk 1 of 3 half
        // sent gives (1 + 0.5) / 3 = 0.5.
        m_upload.Progress->SetProgress((static_cast<double>(m_upload.ChunkIndex) + part) /
                                       static_cast<double>(m_upload.ChunkCount));
    }
    if (IsCancelled())
        return false;
    if (Has(SessionFlags::THROTTLE_NETWORK)) {
        // The pause is bytes × 1000 / rate, capped at 600000 ms. For example, 4096 bytes at 2048
        // bytes per second waits 2000 ms. WaitFor returning true means the cancel was set.
        const std::uint64_t ms = static_cast<std::uint64_t>(bytes) * 1000u / m_options.NetworkMaxBytesPerSecond;
        // The cancel event cuts the pause short, so a cancel never waits for a slow throttle.
        if (ms > 0 && m_cancelEvent.WaitFor(static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, 600000))))
            return false;
    }
    return true;
}
