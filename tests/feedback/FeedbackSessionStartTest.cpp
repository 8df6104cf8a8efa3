/*
 * Exercises FeedbackSession::Start and the calls around it through SessionHarness, which keeps one
 * settings store and fake dialogs per test and builds sessions with given flags and URLs. The fake
 * dialogs record each consent question, heading, opened page and message, and report whether Shift
 * is held. Most tests set stored Enabled or First Run values before Start and then read back what
 * the session wrote. Sessions made from one harness share its store, so a later session sees what
 * an earlier one stored. The last two tests race the settings file against a link, and clean up
 * report temporaries left by a process that ended without tidying.
 */
#include "feedback/FeedbackSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "SessionHarness.h"
#include "feedback/LanguageId.h"
#include "feedback/SystemReport.h"
#include "support/ScopedEnv.h"

namespace {

// The key shared by all games; its Enabled value of 0 refuses every game unless unattended, as the
// refusal cases show.
const std::u16string kBase = SessionRegistry::kBaseKey;

}  // namespace

TEST(FeedbackSessionStart, FirstSessionCreatesBothKeysWritesFirstRunAndAdmitsWithoutAsking)
{
    SessionHarness h;
    FeedbackSession& session = h.Make();
    // A first session is admitted with nothing asked, and First Run is written as a qword equal to
    // the session's own time, while no Enabled value is stored.
    ASSERT_TRUE(session.Start());
    EXPECT_TRUE(h.Registry().KeyExists(kBase));
    EXPECT_TRUE(h.Registry().KeyExists(h.GameKey()));
    const std::optional<std::uint64_t> firstRun = h.Registry().ReadQword(h.GameKey(), u"First Run");
    ASSERT_TRUE(firstRun.has_value());
    EXPECT_EQ(*firstRun, session.FirstRunTime());
    EXPECT_FALSE(h.GameEnabled().has_value());
    EXPECT_TRUE(h.Dialogs.ConsentAsked.empty());

    // A second session keeps the first run time.
    FeedbackSession& second = h.Make();
    // The second session reads the stored First Run instead of taking the current time.
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(second.FirstRunTime(), *firstRun);
}

TEST(FeedbackSessionStart, RefusalsFollowConfigurationFlagsAndStoredAnswers)
{
    struct Case {
        const char* name;
        bool withIni;
        std::uint32_t flags;
        std::optional<std::uint32_t> baseEnabled, gameEnabled;
        bool shift;
        bool admitted;
    };
    // Read across: an empty ini means no configuration source and refuses; UNATTENDED_MODE admits
    // over both a base "no" and a game "no"; Shift over a stored game "no" still refuses and asks
    // nothing, since only a stored "yes" is asked again.
    const Case cases[] = {
        {"no configuration source", false, 0, {}, {}, false, false},
        {"FORCE_DISABLE", true, SessionFlags::FORCE_DISABLE, {}, {}, false, false},
        {"game said no", true, 0, {}, 0u, false, false},
        {"game said no, SHIFT held", true, 0, {}, 0u, true, false},
        {"all games off", true, 0, 0u, 1u, false, false},
        {"all games off, unattended", true, SessionFlags::UNATTENDED_MODE, 0u, {}, false, true},
        {"game said no, unattended", true, SessionFlags::UNATTENDED_MODE, {}, 0u, false, true},
        {"game said yes", true, 0, 1u, 1u, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string gives the harness no ini, while "[Options]\n" is an ini that holds no
        // settings.
        SessionHarness h(c.withIni ? "[Options]\n" : "");
        if (c.baseEnabled) {
            ASSERT_TRUE(h.Registry().Write(kBase, u"Enabled", RegistryStore::Dword(*c.baseEnabled)));
        }
        if (c.gameEnabled) {
            ASSERT_TRUE(h.Registry().Write(h.GameKey(), u"Enabled", RegistryStore::Dword(*c.gameEnabled)));
        }
        h.Dialogs.ShiftDown = c.shift;
        EXPECT_EQ(h.Make(c.flags).Start(), c.admitted);
        // No refusal or admission in this table goes through the consent question.
        EXPECT_TRUE(h.Dialogs.ConsentAsked.empty());
    }
}

TEST(FeedbackSessionStart, ShiftAsksAgainWithYesPreselectedAndStoresTheAnswer)
{
    struct Case {
        std::int32_t answer;
        bool admitted;
        std::uint32_t stored;
    };
    // Answer 206 admits and stores 1, 207 refuses and stores 0, and 0 (a closed window) is taken
    // as the stored "yes" and admits.
    for (const Case& c : {Case{206, true, 1}, Case{207, false, 0}, Case{0, true, 1}}) {
        SCOPED_TRACE(c.answer);
        SessionHarness h;
        ASSERT_TRUE(h.Registry().Write(h.GameKey(), u"Enabled", RegistryStore::Dword(1)));
        h.Dialogs.ShiftDown = true;
        h.Dialogs.ConsentAnswer = c.answer;
        EXPECT_EQ(h.Make().Start(), c.admitted);
        ASSERT_EQ(h.Dialogs.ConsentAsked.size(), 1u);
        // The question is always asked with 206 as the preselected answer, and its heading names
        // the game from the harness's ini.
        EXPECT_EQ(h.Dialogs.ConsentAsked[0], 206);
        EXPECT_EQ(h.Dialogs.Headings[0], u"Help Improve Palmora");
        EXPECT_EQ(h.GameEnabled(), c.stored);
    }
}

TEST(FeedbackSessionStart, FirstRunOfTheWrongTypeOrOutOfRangeIsReplacedByNow)
{
    const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Binary and dword values have the wrong type; the qword has its top bit set, so it is out of
    // range; each must be replaced by the current time.
    const RegistryStore::Value values[] = {RegistryStore::Binary(bytes, 8), RegistryStore::Dword(5),
                                           RegistryStore::Qword(0x8000000000000001ull)};
    for (const RegistryStore::Value& value : values) {
        SCOPED_TRACE(value.Type);
        SessionHarness h;
        ASSERT_TRUE(h.Registry().Write(h.GameKey(), u"First Run", value));
        FeedbackSession& session = h.Make();
        const FileTime before = FeedbackSession::SystemFileTime();
        ASSERT_TRUE(session.Start());
        // The replacement is taken during Start, so it cannot be earlier than a time read just
        // before.
        EXPECT_GE(session.FirstRunTime(), before);
        EXPECT_EQ(h.Registry().ReadQword(h.GameKey(), u"First Run"), session.FirstRunTime());
    }
}

TEST(FeedbackSessionStart, LanguageRequirementRefusesWithTheExactMessageAndKeepsTheStoredAnswer)
{
    struct Case {
        const char* locale;
        const char* required;
        bool ok;
        const char* message;
    };
    // A LANGID holds the primary language in its low 10 bits and the sublanguage above: en_GB
    // (0x0809) fails 0x0409 on the sublanguage, de_DE (0x0407) fails on the primary, 0x0009
    // accepts any English, and 0 requires nothing.
    const Case cases[] = {
        {"en_GB.UTF-8", "0x0409", false, "User's current sublanguage is id 0x0809; id 0x0409 is required"},
        {"en_GB.UTF-8", "0x0009", true, ""},
        {"en_US.UTF-8", "0x0009", true, ""},
        {"de_DE.UTF-8", "0x0409", false, "User's current primary language is id 0x0407; id 0x0409 is required"},
        {"en_US.UTF-8", "0", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.required);
        ScopedEnv all("LC_ALL", c.locale);
        SessionHarness h(std::string("[Options]\nRequireLanguageId=") + c.required + "\n");
        ASSERT_TRUE(h.Registry().Write(h.GameKey(), u"Enabled", RegistryStore::Dword(1)));
        FeedbackSession& session = h.Make();
        bool hard = false;
        std::string message;
        EXPECT_EQ(session.CheckPrerequisites(hard, message), c.ok);
        // hard is set exactly when the check fails, so a failed language check is a hard refusal.
        EXPECT_EQ(hard, !c.ok);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(session.Start(), c.ok);
        EXPECT_EQ(h.GameEnabled(), 1u);  // a missing prerequisite is not the user's "no"
    }
}

TEST(FeedbackSessionStart, LocaleNamesMapToWindowsLanguageIds)
{
    // C, POSIX and the empty name all map to 0x0409, a codeset or @modifier is ignored, a bare
    // language such as "ja" maps, and an unknown name gives 0.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809}, {"de_AT.UTF-8@euro", 0x0C07}, {"fr_CA", 0x0C0C},
        {"C", 0x0409}, {"POSIX", 0x0409}, {"pt_BR.UTF-8", 0x0416}, {"xx_YY", 0}, {"", 0x0409}, {"ja", 0x0411},
    };
    for (const auto& [locale, id] : cases) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(LanguageId::FromLocaleName(locale), id);
    }
}

TEST(FeedbackSessionStart, OptOutStoresNoAndOpensThePageOrThanksTheUser)
{
    struct Case {
        const char16_t* optOutUrl;
        bool pageOpens;
        bool openPage;
        std::size_t pages, messages;
    };
    // A page is opened only when a web URL is set and openPage is true; a page that fails to open
    // still counts as opened, and the thank-you message then follows, as it does when no page is
    // tried but openPage is true.
    const Case cases[] = {
        {u"https://example.test/optout?", true, true, 1, 0},
        {u"https://example.test/optout?", false, true, 1, 1},
        {u"", true, true, 0, 1},
        {u"https://example.test/optout?", true, false, 0, 0},
        {u"file:///etc/passwd?", true, true, 0, 1},  // only web pages are opened
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + std::to_string(c.messages) + (c.openPage ? "open" : "quiet"));
        SessionHarness h;
        h.Dialogs.PageOpens = c.pageOpens;
        FeedbackSession& session = h.Make(0, u"", c.optOutUrl);
        ASSERT_TRUE(session.Start());
        session.OptOut(c.openPage);
        EXPECT_EQ(h.GameEnabled(), 0u);
        ASSERT_EQ(h.Dialogs.PagesOpened.size(), c.pages);
        if (c.pages > 0) {
            // The game id from the harness is appended to the configured URL after its "?".
            EXPECT_EQ(h.Dialogs.PagesOpened[0],
                      u"https://example.test/optout?gameid=0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
        }
        ASSERT_EQ(h.Dialogs.Messages.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(h.Dialogs.Messages[0], u"Thank you!: You have ended your participation in the feedback "
                                             u"program for this game. Thank you for your time.");
        }
    }
}

// A settings file refused as it is read is no answer: it refuses the session as a file refused at
// the first look does, and nobody is asked again. At the upload: she said "no" in another game's
// window after this session started, and a link now stands at the file's name; unread, her "no" is
// not known, but neither is it taken for "not asked yet": nothing is asked and nothing is sent.
// At the start: her own process puts a link to her file at its name and her file back, turn about,
// while sessions start over her stored "no": whichever read meets the link, no session is admitted.
TEST(FeedbackSessionStart, ASettingsFileRefusedAsItIsReadRefusesTheSessionAndAsksNothing)
{
    {
        SessionHarness u;
        FeedbackSession& session = u.Make(SessionFlags::NO_DXDIAG);
        ASSERT_TRUE(session.Start());
        // The "no" is stored after this session started, so Start saw no refusal.
        ASSERT_TRUE(u.Registry().Write(u.GameKey(), u"Enabled", RegistryStore::Dword(0)));
        const std::string path = u.Registry().Path();
        ASSERT_EQ(std::rename(path.c_str(), (path + ".kept").c_str()), 0);
        // The store file now sits behind a symbolic link at its own name, so reading it is
        // refused.
        ASSERT_EQ(::symlink((path + ".kept").c_str(), path.c_str()), 0);
        // Even if the question were shown its answer would be "no"; the test checks only that it
        // is never shown.
        u.Dialogs.ConsentAnswer = 207;
        session.Upload(u"quit");
        EXPECT_TRUE(u.Dialogs.ConsentAsked.empty()) << "she was asked again over her stored \"no\"";
        EXPECT_EQ(session.LastUploadResult(), FeedbackSession::kUploadNotAllowed);
    }

    SessionHarness h;
    ASSERT_TRUE(h.Registry().Write(h.GameKey(), u"Enabled", RegistryStore::Dword(0)));
    ASSERT_TRUE(h.Registry().Write(h.GameKey(), u"First Run", RegistryStore::Qword(0x01DA0B1C2D3E4F50ull)));
    const std::string path = h.Registry().Path(), folder = path.substr(0, path.rfind('/') + 1);
    ASSERT_TRUE(std::filesystem::copy_file(path, folder + "kept"));  // where the link leads
    std::atomic<bool> stop{false};
    // Each pass renames either a fresh copy or a link to "kept" over the store path, so a read
    // sees one or the other; rename replaces the path in one step, and copy or link errors are
    // ignored.
    std::thread swapper([&] {
        for (unsigned n = 0; !stop; ++n) {
            std::error_code error;
            if (n % 2 == 0)
                std::filesystem::copy_file(folder + "kept", folder + "next", std::filesystem::copy_options::overwrite_existing, error);
            else
                (void)::symlink("kept", (folder + "next").c_str());
            (void)std::rename((folder + "next").c_str(), path.c_str());
        }
    });
    h.Dialogs.ConsentAnswer = 207;
    int admitted = 0;
    // 200 starts race the swapper; whether a read meets the copy or the link, the stored "no" or a
    // refusal must keep every start out.
    for (int k = 0; k < 200; ++k)
        admitted += h.Make().Start() ? 1 : 0;
    stop = true;
    swapper.join();
    EXPECT_EQ(admitted, 0);
    EXPECT_TRUE(h.Dialogs.ConsentAsked.empty());
}

// A host killed while its machine report runs leaves the report's temporary file; the next session
// of hers removes it. What may be in use or is not such a file of hers stays: a temporary of a
// process that lives, an older one that tells no process, a link, a folder, another user's file.
TEST(FeedbackSessionStart, AReportTemporaryLeftByAKilledHostGoesWithTheNextSession)
{
    namespace fs = std::filesystem;
    SessionHarness h;
    const std::string temp = h.Folder().File("tmp");
    fs::create_directories(temp);
    const ScopedEnv tempFolder("TMPDIR", temp.c_str());
    const std::string helper = h.Folder().Write("slow-helper", "#!/bin/sh\nsleep 30\n");
    fs::permissions(helper, fs::perms::owner_all);
    // The child starts the slow report and leaves with _exit, so no destructor removes its
    // temporary, just as if it were killed.
    const pid_t host = ::fork();
    if (host == 0) {
        SystemReport report(helper);
        report.Start();
        ::_exit(0);  // as if killed: nothing is cleaned up
    }
    ::waitpid(host, nullptr, 0);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp))
        left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    // Exactly one report temporary, named with the "nimbra-report-" prefix, is left behind.
    ASSERT_EQ(left[0].rfind("nimbra-report-", 0), 0u);

    const std::string dead = "nimbra-report-" + std::to_string(host) + "-";
    // Kept entries: one named with this process's parent, which still lives; one with no process
    // id; a link and a folder named with the dead child's id.
    const std::string kept[] = {"nimbra-report-" + std::to_string(::getppid()) + "-Ab12Cd", "nimbra-report-Ab12Cd",
                                dead + "link", dead + "folder"};
    const std::string his = h.Folder().Write("tmp/" + dead + "his", "report");
    for (const std::string& name : {kept[0], kept[1]})
        h.Folder().Write("tmp/" + name, "report");
    fs::create_symlink(temp + "/" + kept[1], temp + "/" + kept[2]);
    fs::create_directory(temp + "/" + kept[3]);
    // chown to another user succeeds only as root; then the file belongs to someone else and must
    // stay, otherwise it is hers and must go.
    const bool root = ::chown(his.c_str(), 65534, 65534) == 0;  // only root gives a file to another user
    ASSERT_TRUE(h.Make().Start());
    EXPECT_FALSE(fs::exists(temp + "/" + left[0])) << left[0];
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::symlink_status(temp + "/" + name).type() != fs::file_type::not_found) << name;
    EXPECT_EQ(fs::exists(his), root);
}
