// test-labels: untrusted
// A host program that loads the client library with dlopen, binds its ordinals and plays whole sessions
// against the local service.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "ForkAtLock.h"
#include "LocalSoapServer.h"
#include "NimbraClientHost.h"
#include "SoapRequestText.h"
#include "platform/SharedPages.h"
#include "support/BoundedRun.h"
#include "support/HostChildSignal.h"
#include "support/LoadAllowance.h"
#include "support/OwnXvfb.h"
#include "support/ProcessTree.h"
#include "support/ReadmeBlock.h"

namespace {

constexpr Guid kGame = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

// The host's dialog answers and what the library asked of them.
struct HostDialogState {
    std::int32_t consent = 206;
    std::int32_t cancelAnswer = 206;
    std::atomic<int> consentAsked{0}, opened{0}, closed{0}, cancelPolls{0}, cancelAt{-1};
    static std::int32_t AskConsent(void* c, const char16_t*, std::int32_t)
    {
        auto& s = *static_cast<HostDialogState*>(c);
        ++s.consentAsked;
        return s.consent;
    }
    static std::int32_t ConfirmCancel(void* c) { return static_cast<HostDialogState*>(c)->cancelAnswer; }
    static void ProgressOpen(void* c, const char16_t*, const char16_t*) { ++static_cast<HostDialogState*>(c)->opened; }
    static void ProgressUpdate(void*, const char16_t*, const char16_t*, double, std::int32_t, std::int32_t) {}
    static void ProgressClose(void* c) { ++static_cast<HostDialogState*>(c)->closed; }
    static std::int32_t CancelRequested(void* c)
    {
        auto& s = *static_cast<HostDialogState*>(c);
        return ++s.cancelPolls == s.cancelAt.load() ? 1 : 0;
    }
    NimbraDialogHandlers Handlers()
    {
        NimbraDialogHandlers h{};
        h.Size = sizeof h;
        h.Context = this;
        h.AskConsent = &AskConsent;
        h.ConfirmCancel = &ConfirmCancel;
        h.ProgressOpen = &ProgressOpen;
        // Left null, the window's lines would go to the library's own: a zenity on the X display
        // that the suite shares, over the windows of the tests that hold it.
        h.ProgressUpdate = &ProgressUpdate;
        h.ProgressClose = &ProgressClose;
        h.ProgressCancelRequested = &CancelRequested;
        return h;
    }
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Beside the library by default: the README's least configuration, as it stands there.
class HostSession {
public:
    explicit HostSession(std::vector<std::string> serverArgs = {},
                         std::string ini = ReadmeBlock("## The feedback client", "```ini"))
    {
        m_bReady = m_server.Start(serverArgs) && m_host.Load(m_folder, ini);
        m_url = WideText16(m_server.Url());
    }
    bool Ready() const { return m_bReady; }
    NimbraClientHost& operator*() { return m_host; }
    NimbraClientHost* operator->() { return &m_host; }
    std::vector<LocalSoapServer::Request> Requests() const { return m_server.Requests(); }
    std::string Registry() const { return FileText(m_host.RegistryPath()); }
    std::string File(const std::string& name) const { return m_folder.File(name); }

    std::uint8_t Create(std::uint32_t flags, std::uint32_t version = 0x10006)
    {
        SessionInit init{};
        init.Flags = flags;
        init.ServiceUrl = m_url.c_str();
        init.Version = version;
        init.GameName = u"Palmora";
        init.GameID = kGame;
        init.GameVersion = 3;
        init.BuildConfig = u"retail";
        return m_host.CreateSession(&init);
    }

private:
    static std::u16string WideText16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    FeedbackTestFolder m_folder;
    LocalSoapServer m_server;
    NimbraClientHost m_host;
    std::u16string m_url;
    bool m_bReady = false;
};

// Runs a shell line in the config folder, made first; what it makes is hers alone unless it says otherwise.
int InConfig(const std::string& config, const std::string& line)
{
    return std::system(("umask 077 && mkdir -p '" + config + "' && cd '" + config + "' && " + line).c_str());
}
// Every entry under the config folder as lstat sees it (a file replaced by a rename has a new inode).
std::string Listing(const std::string& config)
{
    EXPECT_EQ(InConfig(config, "find . -printf '%p %M %u %i %s\\n' | sort > ../listing"), 0);
    return FileText(config + "/../listing");
}

const char* const kGameKeyLine =
    "[Software\\Quenlo Games\\Feedback Services\\1.0\\Games\\0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9]";

}  // namespace

TEST(NimbraClientHost, OrdinalsOneToTwentyOneAndTheDialogOrdinalBindAndOthersAreNull)
{
    FeedbackTestFolder folder;
    NimbraClientHost host;
    ASSERT_TRUE(host.Load(folder, ""));
    for (std::uint32_t ordinal : {0u, 22u, 99u, 101u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(ordinal);
        EXPECT_EQ(host.Lookup(ordinal), nullptr);
    }
    SessionInit init{};
    init.Flags = SessionFlags::UNATTENDED_MODE;
    init.Version = 0x10006;
    EXPECT_EQ(host.CreateSession(&init), 0);  // nothing stands beside the library
}

TEST(NimbraClientHost, AWholeSessionArrivesInChunksWithRollupsEscapingAndTheRegistryUpdated)
{
    HostSession s;
    ASSERT_TRUE(s.Ready());
    HostDialogState dialogs;
    const NimbraDialogHandlers handlers = dialogs.Handlers();
    s->SetDialogHandlers(&handlers);
    ASSERT_EQ(InConfig(s.File("config"), "chmod 1777 ."), 0);  // a config folder others share
    ASSERT_EQ(s.Create(0), 1);
    ASSERT_EQ(s->IsSessionEnabled(), 1);
    EXPECT_EQ(s->CreateSession(nullptr), 1);  // a second call keeps the first session

    s->RecordStartGame(0.5, u"story");
    const char16_t* names[] = {u"text"};
    const char16_t* values[] = {u"a b;c"};
    s->RecordCustomEvent(u"Escaped", 1.0, names, values, 1, 0);
    for (int k = 1; k < 2496; ++k)
        s->RecordCustomEvent(u"Move", 1.0 + k, nullptr, nullptr, 0, 0);
    for (double value : {1.0, 2.0, 3.0})
        s->RecordStatChangedInterval(3000.0, 60.0, u"p1", u"score", value, 0);  // first sent, last held
    s->RecordEndGame(3001.0, u"story", 120.0, u"won");
    s->EndSessionAndSend(u"quit");
    EXPECT_EQ(s->IsSessionEnabled(), 0);

    const auto requests = s.Requests();
    ASSERT_EQ(Methods(requests),
              (std::vector<std::string>{"BeginSession", "RecordSessionEventsChunkNow", "RecordSessionEventsChunkNow",
                                        "RecordSessionEventsChunkNow", "RecordSystemInfoNow", "EndSessionNow"}));
    const int sizes[] = {1000, 1000, 500};
    const char* inside[] = {"false", "true", "true"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(CountOf(requests[1 + k].xml, "<SessionEvent>"), sizes[k]);
        EXPECT_EQ(Field(requests[1 + k].xml, "ChunkSerial"), std::to_string(k));
        EXPECT_EQ(Field(requests[1 + k].xml, "GameSerial"), "0");
        EXPECT_EQ(Field(requests[1 + k].xml, "InsideGame"), inside[k]);
    }
    EXPECT_NE(requests[1].xml.find("<Params>text=a%20b%3bc</Params>"), std::string::npos);
    const std::string& last = requests[3].xml;
    EXPECT_NE(last.find("type=score;value=1.000000"), std::string::npos);
    EXPECT_EQ(last.find("type=score;value=2.000000"), std::string::npos);
    EXPECT_NE(last.find("type=score;value=3.000000"), std::string::npos);
    EXPECT_NE(requests[4].xml.find("Machine name:"), std::string::npos);
    EXPECT_EQ(Field(requests[5].xml, "FinishReason"), "quit");
    EXPECT_EQ(Field(requests[0].xml, "GameId"), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");

    EXPECT_EQ(dialogs.consentAsked.load(), 1);
    EXPECT_EQ(dialogs.opened.load(), 1);
    EXPECT_EQ(dialogs.closed.load(), 1);
    const std::string registry = s.Registry();
    EXPECT_NE(registry.find(kGameKeyLine), std::string::npos);
    EXPECT_NE(registry.find("\"Enabled\"=dword:00000001"), std::string::npos);
    EXPECT_NE(registry.find("\"First Run\"=qword:"), std::string::npos);
    // The server's "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0" in the GUID's memory form.
    EXPECT_NE(registry.find("\"User\"=hex:3C,2D,1E,0F,5A,4B,78,69,87,96,A5,B4,C3,D2,E1,F0"), std::string::npos);

    // Her own folder, made hers alone, keeps her answer: the next session uploads without asking.
    ASSERT_EQ(s.Create(SessionFlags::NO_DXDIAG), 1);
    s->EndSessionAndSend(u"quit");
    EXPECT_EQ(dialogs.consentAsked.load(), 1);
    EXPECT_GT(s.Requests().size(), requests.size());
}

TEST(NimbraClientHost, UnattendedAndUncompressedSessionsAskNothingAndSendPlainXml)
{
    HostSession s;
    ASSERT_TRUE(s.Ready());
    HostDialogState dialogs;
    const NimbraDialogHandlers handlers = dialogs.Handlers();
    s->SetDialogHandlers(&handlers);
    ASSERT_EQ(s.Create(SessionFlags::UNATTENDED_MODE | SessionFlags::NO_COMPRESSION), 1);
    s->RecordUIScreenChange(1.0, u"menu");
    s->EndSessionAndSend(nullptr);
    const auto requests = s.Requests();
    ASSERT_EQ(Methods(requests),
              (std::vector<std::string>{"BeginSession", "RecordSessionEventsChunkNow", "EndSessionNow"}));
    for (const auto& r : requests)
        EXPECT_EQ(r.meta.at("compressed"), "0");
    EXPECT_EQ(dialogs.consentAsked.load(), 0);
    EXPECT_EQ(dialogs.opened.load(), 0);
    EXPECT_EQ(s.Registry().find("\"Enabled\""), std::string::npos);  // nobody was asked
}

TEST(NimbraClientHost, ACancelFromTheProgressWindowSkipsEndSessionAndANewSessionCanStart)
{
    HostSession s({"--scenario", "default=success,RecordSessionEventsChunkNow=slow", "--slow-seconds", "1"});
    ASSERT_TRUE(s.Ready());
    HostDialogState dialogs;
    dialogs.cancelAt = 3;
    const NimbraDialogHandlers handlers = dialogs.Handlers();
    s->SetDialogHandlers(&handlers);
    ASSERT_EQ(s.Create(SessionFlags::NO_DXDIAG), 1);
    for (int k = 0; k < 1500; ++k)
        s->RecordKeyChange(k, u"p1", 65, 1, 0);
    s->EndSessionAndSend(u"quit");
    // The cancel is polled on the progress window's clock, so under load it can come before the
    // slow chunk reaches the server: what matters is that nothing after the cancel is sent.
    auto methods = Methods(s.Requests());
    ASSERT_FALSE(methods.empty());
    EXPECT_EQ(methods.front(), "BeginSession");
    methods.erase(methods.begin());
    EXPECT_LE(methods.size(), 1u);
    for (const std::string& m : methods)
        EXPECT_EQ(m, "RecordSessionEventsChunkNow");
    EXPECT_EQ(s.Create(SessionFlags::NO_DXDIAG), 1);  // still in service
    EXPECT_EQ(s->IsSessionEnabled(), 1);
}

TEST(NimbraClientHost, AServerThatDoesNotWantTheUserTurnsTheGameOff)
{
    HostSession s({"--server-flags", "4"});
    ASSERT_TRUE(s.Ready());
    ASSERT_EQ(s.Create(SessionFlags::UNATTENDED_MODE), 1);
    s->EndSessionAndSend(u"");
    EXPECT_EQ(Methods(s.Requests()), (std::vector<std::string>{"BeginSession"}));
    EXPECT_NE(s.Registry().find("\"Enabled\"=dword:00000000"), std::string::npos);
    EXPECT_EQ(s.Create(0), 0);  // the stored "no" refuses the next session
}

TEST(NimbraClientHost, OnlyTheTwoKnownVersionWordsAreAccepted)
{
    HostSession s;
    ASSERT_TRUE(s.Ready());
    for (std::uint32_t version : {0x10007u, 0x10105u, 0x20005u, 0x10004u, 0u}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(s.Create(SessionFlags::UNATTENDED_MODE, version), 0);
    }
    EXPECT_EQ(s.Create(SessionFlags::UNATTENDED_MODE, 0x10005), 1);
}

TEST(NimbraClientHost, NullEmptyAndVeryLongArgumentsNeverCrashAndKeepTheLibraryInService)
{
    const std::string longName(400, 'n');
    HostSession s({}, "[Options]\n[LogOptions]\nLogFileName=" + longName + "\n");
    ASSERT_TRUE(s.Ready());
    EXPECT_EQ(s->IsSessionEnabled(), 0);
    s->RecordStartGame(0.0, u"before any session");  // does nothing
    LogSettings before{};
    s->GetLogSettings(&before);
    EXPECT_EQ(s->CreateSession(nullptr), 0);
    ASSERT_EQ(s.Create(SessionFlags::UNATTENDED_MODE | SessionFlags::MASK_PLAYERIDS), 1);

    const std::u16string huge((1u << 20) + 10, u'\u00E9');
    for (const char16_t* text : {static_cast<const char16_t*>(nullptr), u"", huge.c_str()}) {
        s->SetClientTimeOffset(1e300);
        s->RecordStartGame(-1.0, text);
        s->RecordEndGame(1e308, text, std::nan(""), text);
        s->RecordEnterLevel(0.0, text, text);
        s->RecordExitLevel(0.0, text, text, -1e308, text);
        s->RecordUIScreenChange(0.0, text);
        s->RecordUIControlChange(0.0, text, text, -5);
        s->RecordMouseButtonChange(0.0, text, 1, 0, -1, 99999, 0);
        s->RecordKeyChange(0.0, text, 0xFFFFFFFFu, 1, 0);
        s->RecordGoodAction(0.0, text, text, text, 0);
        s->RecordNotGoodAction(0.0, text, text, text, 0);
        s->RecordPowerUpCollected(0.0, text, text, text, 0);
        s->RecordPowerUpUsed(0.0, text, text, text, 0);
        s->RecordStatChanged(0.0, text, text, 1.0, 0);
        s->RecordStatChangedInterval(0.0, -1.0, text, text, 1.0, 0);
        const char16_t* list[] = {text, nullptr};
        s->RecordCustomEvent(text, 0.0, list, list, 2, 0);
        s->RecordCustomEvent(u"x", 0.0, nullptr, nullptr, 3, 0);
        s->SetLogSettings(nullptr);
        s->GetLogSettings(nullptr);
    }
    s->SetClientTimeOffset(0.0);
    s->RecordCustomEvent(u"many", 0.0, nullptr, nullptr, 0xFFFFFFFFu, 0);  // cut to the documented count
    s->SetDialogHandlers(nullptr);
    LogSettings flagsOnly{0x10, nullptr, 7};
    s->SetLogSettings(&flagsOnly);
    s->GetLogSettings(&flagsOnly);
    EXPECT_EQ(flagsOnly.Flags, 0x10u);
    EXPECT_EQ(flagsOnly.Reserved, 0u);

    // The name is cut to the documented buffer size; the byte after it stays the host's.
    std::vector<char16_t> buffer(kNimbraLogFileNameChars + 1, u'#');
    LogSettings out{0, buffer.data(), 9};
    s->GetLogSettings(&out);
    EXPECT_EQ(std::u16string(buffer.data()), std::u16string(kNimbraLogFileNameChars - 1, u'n'));
    EXPECT_EQ(buffer[kNimbraLogFileNameChars], u'#');
    EXPECT_EQ(s->IsSessionEnabled(), 1);

    s->EndSessionAndSend(huge.c_str());
    const auto requests = s.Requests();
    ASSERT_EQ(Methods(requests),
              (std::vector<std::string>{"BeginSession", "RecordSessionEventsChunkNow", "EndSessionNow"}));
    EXPECT_EQ(CountOf(requests[1].xml, "<Params>player=***"), 8 * 3);  // ordinals 11-18 put the player first
    EXPECT_EQ(CountOf(requests[1].xml, "<Params>" + std::string(kNimbraMaxCustomParams - 1, ';') + "</Params>"), 1);
}

// A copy of the host forked (no exec) while the library holds the lock on her settings, at each
// moment of her first session that it holds one, lives on past the calls' bound: neither the host's
// calls nor those of another process of hers wait for it.
TEST(NimbraClientHost, ACopyForkedWhileTheLibraryHoldsItsLockHoldsNoCallOfHers)
{
    const double bound = std::chrono::duration<double>(ClockAllowance(std::chrono::milliseconds(3000))).count();
    const auto took = [](const std::function<void()>& call) {
        const auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int moments = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE("a copy forked at lock " + std::to_string(at));
        HostSession s;
        ASSERT_TRUE(s.Ready());
        HostDialogState dialogs;
        const NimbraDialogHandlers handlers = dialogs.Handlers();
        s->SetDialogHandlers(&handlers);
        const auto session = [&s] { return s.Create(SessionFlags::NO_DXDIAG) == 1 && (s->EndSessionAndSend(u"quit"), true); };
        fork_at_lock::Arm(at, static_cast<unsigned>(bound) + 5);
        EXPECT_LT(took([&] { EXPECT_EQ(s.Create(SessionFlags::NO_DXDIAG), 1); }), bound) << "CreateSession";
        EXPECT_LT(took([&] { s->EndSessionAndSend(u"quit"); }), bound) << "EndSessionAndSend";
        fork_at_lock::Disarm();
        const pid_t copy = fork_at_lock::g_copy;
        if (copy == 0)
            break;  // the session took fewer locks
        ++moments;
        EXPECT_LT(took([&] { EXPECT_TRUE(RunBounded([&] { return session() ? 0 : 1; }).status == 0); }), bound)
            << "another process of hers";
        EXPECT_LT(took([&] { EXPECT_TRUE(session()); }), bound) << "the host's next session";
        ::kill(copy, SIGKILL);
        ::waitpid(copy, nullptr, 0);
        EXPECT_EQ(dialogs.consentAsked.load(), 1);  // her answer was kept
    }
    EXPECT_GE(moments, 6);
}

// Settings that are not hers alone, or not a file, are not her answer: the session is refused at once (the
// settings can't be used), nothing is sent and nothing in the config folder changes or is made.
TEST(NimbraClientHost, SettingsNotHersOrNotAFileRefuseTheSessionPromptlyAndChangeNothing)
{
    // His folder holding his yes in her shared config folder; her link and his at the settings folder; a dangling
    // link at the lock; a FIFO and a link to /dev/zero at the settings file (the lock as a session left it).
    const std::string his = " && chown -hR 65534:65534 ";  // another user's: needs root
    const std::string hisYes = "printf '%s\\n' '[Software\\Quenlo Games\\Feedback Services\\1.0]' '" +
                               std::string(kGameKeyLine) + "' '\"Enabled\"=dword:00000001' > NimbraClient/registry.txt";
    const std::string cases[] = {
        "chmod 1777 . && mkdir -m 777 NimbraClient && " + hisYes + his + "NimbraClient",
        "mkdir elsewhere && echo '; hers' > elsewhere/registry.txt && ln -s elsewhere NimbraClient",
        "chmod 1777 . && mkdir -m 755 his && ln -s his NimbraClient" + his + "his NimbraClient",
        "mkdir NimbraClient && ln -s ../made-by-lock NimbraClient/registry.txt.lock",
        "mkdir NimbraClient && touch NimbraClient/registry.txt.lock && mkfifo NimbraClient/registry.txt",
        "mkdir NimbraClient && touch NimbraClient/registry.txt.lock && ln -s /dev/zero NimbraClient/registry.txt",
    };
    for (const std::string& make : cases) {
        SCOPED_TRACE(make);
        if (::geteuid() != 0 && make.find(his) != std::string::npos)
            continue;  // only root makes another user's files
        HostSession s;
        ASSERT_TRUE(s.Ready());
        HostDialogState dialogs;
        dialogs.consent = 207;  // she would say no
        const NimbraDialogHandlers handlers = dialogs.Handlers();
        s->SetDialogHandlers(&handlers);
        ASSERT_EQ(InConfig(s.File("config"), make), 0);
        const std::string before = Listing(s.File("config"));
        // In a child held to a minute and 2 GB: a FIFO would hold the start for good, /dev/zero grow it.
        const RunCost run = RunBounded([&s] { return s.Create(0) == 1 ? (s->EndSessionAndSend(u"quit"), 1) : 0; });
        EXPECT_TRUE(run.exited && run.status == 0 && run.peakMb < 64) << run.status << ", " << run.peakMb << " MB";
        EXPECT_TRUE(s.Requests().empty());
        EXPECT_EQ(Listing(s.File("config")), before);
    }
}

// A host killed outright (SIGKILL) while the library's own consent dialog is on the screen leaves
// nothing behind: within 2 s neither the keeper of the dialog nor the dialog is left, whatever the
// host did with SIGCHLD, whether the keeper is the program beside the library or (without it, or
// where it is another user's, which is not run and is said so) a copy of the host, and whether a
// worker the host forked while the dialog was open (a copy that holds the host's end of the keeper's
// channel) lives on. The test is the subreaper of what the host starts,
// so what it leaves comes here to be seen, and is killed and reaped at the end.
TEST(NimbraClientHost, AHostKilledWhileItsConsentDialogIsOpenLeavesNeitherKeeperNorDialog)
{
    for (const std::string program : {"zenity", "Xvfb"}) {
        if (std::system(("command -v " + program + " > /dev/null").c_str()) != 0)
            GTEST_SKIP() << "needs " << program;
    }
    const ScopedSubreaper subreaper;
    ASSERT_TRUE(subreaper.IsSet());
    const OwnXvfb screen;
    ASSERT_FALSE(screen.Display().empty());
    SharedPages shared(sizeof(pid_t));
    auto* workerPid = reinterpret_cast<volatile pid_t*>(shared.Data());
    for (const std::string beside : {"hers", "none", "his"})  // the NimbraKeeper beside the library
    for (const bool withWorker : {false, true})  // the host forks a worker that outlives it
    for (EHostChildSignal host : {EHostChildSignal::kDefault, EHostChildSignal::kIgnored, EHostChildSignal::kReaped}) {
        SCOPED_TRACE(std::string(HostChildSignalName(host)) + ", keeper beside the library: " + beside +
                     (withWorker ? ", a forked worker alive" : ""));
        if (beside == "his" && (withWorker || ::geteuid() != 0))
            continue;  // only root makes another user's files
        const bool helper = beside == "hers";
        FeedbackTestFolder folder;
        const std::string output = folder.File("host-output");
        *workerPid = 0;
        const pid_t hostPid = ::fork();
        ASSERT_GE(hostPid, 0);
        if (hostPid == 0) {
            // The host: flags 0 and no handlers, so the library asks on the screen, and waits there.
            const int quiet = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const CHostChildSignal hostSignal(host);
            ::setenv("DISPLAY", screen.Display().c_str(), 1);
            // A host of some size, all of it its own: a keeper that is a copy of it holds as much.
            static std::vector<char> memory(std::size_t{256} << 20, 1);
            NimbraClientHost library;
            SessionInit init{};
            init.Version = 0x10006;
            init.ServiceUrl = u"http://127.0.0.1:9/data/dataservice.asmx";
            init.GameName = u"Palmora";
            init.GameID = kGame;
            if (!library.Load(folder, "[Options]\n", beside != "none") ||
                (beside == "his" && ::chown(folder.File("NimbraKeeper").c_str(), 65534, 65534) != 0) || library.CreateSession(&init) != 1)
                ::_exit(2);
            if (withWorker) {
                std::thread([workerPid] {
                    while (FindDescendant(::getpid(), "zenity") == 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    const pid_t worker = ::fork();
                    if (worker == 0) {
                        ::sleep(60);
                        ::_exit(0);
                    }
                    *workerPid = worker;
                }).detach();
            }
            library.EndSessionAndSend(u"quit");
            ::_exit(4);
        }
        pid_t dialog = 0;
        const auto giveUp = std::chrono::steady_clock::now() + ClockAllowance(std::chrono::seconds(30));
        while (((dialog = FindDescendant(hostPid, "zenity")) == 0 || (withWorker && *workerPid == 0)) &&
               ::waitpid(hostPid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ProcessFacts facts, keeperFacts;
        const pid_t keeper = ReadProcessFacts(dialog, facts) ? facts.parent : 0;
        const bool keeperSeen = ReadProcessFacts(keeper, keeperFacts);
        ::kill(hostPid, SIGKILL);
        ::waitpid(hostPid, nullptr, 0);
        const pid_t worker = *workerPid;
        ASSERT_NE(dialog, 0) << "no dialog came up; the host said: " << FileText(output);
        ASSERT_EQ(worker != 0, withWorker) << "the host forked no worker";
        ASSERT_TRUE(keeperSeen && keeper != hostPid) << "the dialog was not started through a keeper";
        // The keeper program beside the library is found there, and holds nothing of the host's;
        // without it, a copy of the host keeps the dialog.
        EXPECT_EQ(keeperFacts.name == "NimbraKeeper", helper) << keeperFacts.name;
        EXPECT_EQ(FileText(output).find("[W] NimbraClient: File " + folder.File("NimbraKeeper") + ": it belongs to ") != std::string::npos,
                  beside == "his") << FileText(output);
        EXPECT_TRUE(!helper || keeperFacts.residentKb < 32 * 1024) << "the keeper holds the host's memory";
        const auto killed = std::chrono::steady_clock::now();
        const auto limit = ClockAllowance(std::chrono::milliseconds(2000));
        while (!(ProcessGone(keeper) && ProcessGone(dialog)) && std::chrono::steady_clock::now() - killed < limit + std::chrono::seconds(8))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
        std::printf("[ figure   ] %s, keeper %s of %ld kB: keeper and dialog %s %.2f s after the host was killed\n", HostChildSignalName(host),
                    keeperFacts.name.c_str(), keeperFacts.residentKb, ProcessGone(keeper) && ProcessGone(dialog) ? "gone" : "still there", took);
        EXPECT_LT(took, std::chrono::duration<double>(limit).count())
            << (ProcessGone(keeper) ? "" : "the keeper outlived its host. ") << (ProcessGone(dialog) ? "" : "the dialog outlived its host");
        for (pid_t left : {dialog, keeper, worker}) {
            if (left > 0 && ::kill(left, SIGKILL) == 0)
                ::waitpid(left, nullptr, 0);
        }
    }
}
