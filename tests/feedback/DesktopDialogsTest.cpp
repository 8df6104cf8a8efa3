// The desktop dialogs against a stand-in "zenity" script that logs its arguments and answers as told,
// whatever the host program does with SIGCHLD.
#include "feedback/DesktopDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FeedbackTestFolder.h"
#include "feedback/DialogTexts.h"
#include "feedback/WideText.h"
#include "platform/dialogs/ZenityProcess.h"
#include "support/HostChildSignal.h"
#include "support/OwnXvfb.h"
#include "support/ScopedEnv.h"

using dialogs_layer::ZenityProcess;

namespace {

constexpr EHostChildSignal kHosts[] = {EHostChildSignal::kDefault, EHostChildSignal::kIgnored, EHostChildSignal::kReaped};

// Puts a fake zenity first in PATH and a display in the environment for the test's lifetime.
class FakeDesktop {
public:
    // answer: what the script prints; then: a shell line it runs next; code: its exit code; a "--progress"
    // window reads its input to a file and ends with exit code 1 (the Cancel button) once a line holds "stop".
    FakeDesktop(const std::string& answer, int code, const std::string& then = "true")
    {
        const std::string script = "#!/bin/sh\n"
                                   "printf '%s\\n' \"$@\" >> '" + m_folder.File("args") + "'\n"
                                   "printf 'LC_ALL=%s LANG=%s\\n' \"${LC_ALL-unset}\" \"${LANG-unset}\" >> '" + m_folder.File("locale") + "'\n"
                                   "case \"$1\" in --progress)\n"
                                   "  while read -r line; do\n"
                                   "    printf '%s\\n' \"$line\" >> '" + m_folder.File("input") + "';\n"
                                   "    case \"$line\" in *stop*) exit 1;; esac; done; exit 0;;\n"
                                   "esac\n"
                                   "printf '%s\\n' '" + answer + "'\n" + then + "\n"
                                   "exit " + std::to_string(code) + "\n";
        const std::string path = m_folder.Write("zenity", script);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (m_folder.File("") + ":" + m_oldPath).c_str(), 1);
        setenv("DISPLAY", ":99", 1);
    }
    ~FakeDesktop() { setenv("PATH", m_oldPath.c_str(), 1); }
    std::string Args() const { return Read("args"); }
    std::string Locale() const { return Read("locale"); }
    std::string Input() const { return Read("input"); }

private:
    std::string Read(const std::string& name) const
    {
        std::ifstream in(m_folder.File(name));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    FeedbackTestFolder m_folder;
    std::string m_oldPath;
};

// A row as the list shows it, and so as zenity prints it when it is chosen.
std::string Utf8(const char16_t* text)
{
    return WideText::ToUtf8(DesktopDialogs::Wrap(text));
}

// zenity widens its window to the longest line it is given: in characters, one per UTF-8 sequence.
std::ptrdiff_t LongestLine(const std::string& args)
{
    std::istringstream lines(args);
    std::ptrdiff_t longest = 0;
    for (std::string line; std::getline(lines, line);)
        longest = std::max(longest, std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    return longest;
}

// Each case under each way a host may set SIGCHLD.
template <typename Case, std::size_t N>
std::vector<std::pair<EHostChildSignal, Case>> Pairs(const Case (&cases)[N])
{
    std::vector<std::pair<EHostChildSignal, Case>> pairs;
    for (EHostChildSignal host : kHosts)
        for (const Case& c : cases)
            pairs.emplace_back(host, c);
    return pairs;
}

}  // namespace

TEST(DesktopDialogs, ConsentAnswersFollowTheChosenRowAndAClosedWindowIsNoAnswer)
{
    struct Case {
        std::string printed;
        int code;
        std::int32_t answer;
    };
    const Case cases[] = {
        {Utf8(DialogTexts::kConsentYes), 0, 206},
        {Utf8(DialogTexts::kConsentNo), 0, 207},
        {"", 1, 0},
        {"This option is not available.", 255, 0},  // it refused its arguments: said on standard error
    };
    for (const auto& [host, c] : Pairs(cases)) {
        SCOPED_TRACE(std::string(HostChildSignalName(host)) + ": " + c.printed);
        const CHostChildSignal hostSignal(host);
        FakeDesktop desktop(c.printed, c.code);
        ASSERT_TRUE(DesktopDialogs::Available());
        DesktopDialogs dialogs;
        testing::internal::CaptureStderr();
        EXPECT_EQ(dialogs.AskConsent(u"Help Improve A & B " + std::u16string(100, u'W'), 206), c.answer);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.code > 1 ? "[W] NimbraClient: The dialog \"" + Utf8(DialogTexts::kConsentTitle) +
                                         "\" could not be shown (zenity ended with code 255)\n"
                                   : "");
        const std::string args = desktop.Args();
        EXPECT_NE(args.find("--radiolist"), std::string::npos);
        EXPECT_NE(args.find("<b>Help Improve A &amp; B\nWWW"), std::string::npos);  // markup made plain, wrapped
        EXPECT_NE(args.find("TRUE\n" + Utf8(DialogTexts::kConsentYes)), std::string::npos);
        EXPECT_LE(LongestLine(args), 80);  // an 800-pixel window
    }
}

// An answer read whole is kept, also where the dialog's keeper is then killed with the window still
// up (which goes, rather than hold the call for its minute) or stopped (whose word is waited for no
// longer than its bound).
TEST(DesktopDialogs, CancelQuestionGoesOnUnlessAYesIsChosen)
{
    struct Case {
        std::string printed;
        int code;
        std::int32_t answer;
        std::string then = "true";
    };
    const Case cases[] = {
        {Utf8(DialogTexts::kCancelSession), 0, 206},
        {Utf8(DialogTexts::kCancelOptOut), 0, 208},
        {Utf8(DialogTexts::kCancelContinue), 0, 207},
        {"", 1, 207},
        {Utf8(DialogTexts::kCancelOptOut), 0, 208, "sleep 0.3; kill -9 $PPID; exec sleep 60"},  // the keeper set up by then
        {Utf8(DialogTexts::kCancelSession), 0, 206, "sleep 0.3; kill -STOP $PPID"},
    };
    for (const auto& [host, c] : Pairs(cases)) {
        SCOPED_TRACE(std::string(HostChildSignalName(host)) + ": " + c.printed + "; " + c.then);
        if (c.then.find("STOP") != std::string::npos && host != EHostChildSignal::kDefault)
            continue;  // its 2 s once: the end is seen through a pidfd whatever the host does
        const CHostChildSignal hostSignal(host);
        FakeDesktop desktop(c.printed, c.code, c.then);
        DesktopDialogs dialogs;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(dialogs.ConfirmCancel(), c.answer);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_LE(LongestLine(desktop.Args()), 80);
    }
}

TEST(DesktopDialogs, ProgressWindowGetsItsLinesAndReportsItsCancelButton)
{
    for (EHostChildSignal host : kHosts) {
        SCOPED_TRACE(HostChildSignalName(host));
        const CHostChildSignal hostSignal(host);
        FakeDesktop desktop("", 0);
        DesktopDialogs dialogs;
        std::unique_ptr<ProgressView> view = dialogs.NewProgressView();
        ASSERT_TRUE(view->Open(DialogTexts::kProgressTitle, DialogTexts::kProgressNotice));
        ProgressState state;
        state.Status = u"Connecting...";
        state.Fraction = 0.5;
        state.Dots = 3;
        view->Update(state);
        EXPECT_FALSE(view->TakeCancelRequest());
        state.Status = u"stop";  // the stand-in ends as its Cancel button would
        state.Dots = 0;
        view->Update(state);
        bool cancelled = false;
        for (int k = 0; k < 200 && !cancelled; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            cancelled = view->TakeCancelRequest();
        }
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(view->TakeCancelRequest());  // once per press
        view->Close();
        const std::string input = desktop.Input();
        // A "#" line replaces the window's text: the notice stays above the status.
        EXPECT_NE(input.find("50\n# Quenlo Games Feedback Services\\ncommunicating with the server, please wait...\\n"
                             "Connecting... ...\n"), std::string::npos) << input;
    }
}

// zenity refuses text beyond ASCII outside a UTF-8 locale (a host started with no locale, or "C"):
// the dialogs run in C.UTF-8 then, and in the host's own locale where that is a UTF-8 one. The
// real zenity, on a screen of the test's own, shows the consent text with no locale set.
TEST(DesktopDialogs, DialogsRunInAUtf8LocaleWhateverTheHostHas)
{
    const struct {
        const char *lcAll, *lcCtype, *lang;  // nullptr: unset
        std::string seen;                    // what the dialog gets
    } cases[] = {
        {nullptr, nullptr, nullptr, "LC_ALL=C.UTF-8 LANG=unset"},
        {nullptr, nullptr, "C", "LC_ALL=C.UTF-8 LANG=C"},
        {"POSIX", nullptr, "C.UTF-8", "LC_ALL=C.UTF-8 LANG=C.UTF-8"},
        {nullptr, nullptr, "xx_YY.UTF-8", "LC_ALL=C.UTF-8 LANG=xx_YY.UTF-8"},  // not on this system
        {nullptr, nullptr, "C.UTF-8", "LC_ALL=unset LANG=C.UTF-8"},
        {nullptr, "C.utf8", "C", "LC_ALL=unset LANG=C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seen);
        FakeDesktop desktop("", 1);
        const ScopedEnv all("LC_ALL", c.lcAll), ctype("LC_CTYPE", c.lcCtype), lang("LANG", c.lang);
        std::string output;
        EXPECT_EQ(ZenityProcess::RunModal({"--info"}, output), 1);
        ZenityProcess window;
        ASSERT_TRUE(window.Start({"--progress"}));
        EXPECT_TRUE(window.Send("stop"));  // it ends as its Cancel button would
        for (int k = 0; k < 500 && window.IsRunning(); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(desktop.Locale(), c.seen + "\n" + c.seen + "\n");
    }

    const OwnXvfb screen;
    if (std::system("command -v zenity > /dev/null") != 0 || screen.Display().empty())
        GTEST_SKIP() << "zenity on a screen of its own was not tried: needs zenity and Xvfb";
    const ScopedEnv display("DISPLAY", screen.Display().c_str()), all("LC_ALL", nullptr), ctype("LC_CTYPE", nullptr),
        lang("LANG", nullptr);
    std::string output;
    // Shown, it ends at its time-out (5); refused, at once (255).
    EXPECT_EQ(ZenityProcess::RunModal({"--info", "--timeout=1", "--text=" + Utf8(DialogTexts::kConsentBody)}, output), 5);
}
