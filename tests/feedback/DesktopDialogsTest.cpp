// The desktop dialogs against a stand-in "zenity" script that logs its arguments and answers as told.
#include "feedback/DesktopDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "FeedbackTestFolder.h"
#include "feedback/DialogTexts.h"
#include "feedback/WideText.h"
#include "support/HostChildSignal.h"

namespace {

// Puts a fake zenity first in PATH and a display in the environment for the test's lifetime.
class FakeDesktop {
public:
    // answer: what the script prints; code: its exit code; a "--progress" window reads its input to a file
    // and ends with exit code 1 (the Cancel button) once a line holds "stop".
    FakeDesktop(const std::string& answer, int code)
    {
        const std::string script = "#!/bin/sh\n"
                                   "printf '%s\\n' \"$@\" >> '" + m_folder.File("args") + "'\n"
                                   "case \"$1\" in --progress)\n"
                                   "  while read -r line; do\n"
                                   "    printf '%s\\n' \"$line\" >> '" + m_folder.File("input") + "';\n"
                                   "    case \"$line\" in *stop*) exit 1;; esac; done; exit 0;;\n"
                                   "esac\n"
                                   "printf '%s\\n' '" + answer + "'\n"
                                   "exit " + std::to_string(code) + "\n";
        const std::string path = m_folder.Write("zenity", script);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        m_oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (m_folder.File("") + ":" + m_oldPath).c_str(), 1);
        setenv("DISPLAY", ":99", 1);
    }
    ~FakeDesktop() { setenv("PATH", m_oldPath.c_str(), 1); }
    std::string Args() const { return Read("args"); }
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
std::string Shown(const char16_t* row)
{
    return WideText::ToUtf8(DesktopDialogs::Wrap(row));
}

// The longest line given to zenity, which widens its window to it: in characters as shown, that is one for
// each UTF-8 sequence, the option's name and markup aside.
std::ptrdiff_t LongestLine(const std::string& args)
{
    std::istringstream lines(std::regex_replace(args, std::regex("--text=|</?b>|amp;"), ""));
    std::ptrdiff_t longest = 0;
    for (std::string line; std::getline(lines, line);)
        longest = std::max(longest, std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    return longest;
}
constexpr auto kColumns = static_cast<std::ptrdiff_t>(DesktopDialogs::kTextColumns);  // an 800-pixel window

// Each test under each way a host may set SIGCHLD.
class DesktopDialogsUnderHost : public ::testing::TestWithParam<EHostChildSignal> {
    const CHostChildSignal m_host{GetParam()};
};
INSTANTIATE_TEST_SUITE_P(Hosts, DesktopDialogsUnderHost,
                         ::testing::Values(EHostChildSignal::kDefault, EHostChildSignal::kIgnored, EHostChildSignal::kReaped));

}  // namespace

TEST_P(DesktopDialogsUnderHost, ConsentAnswersFollowTheChosenRowAndAClosedWindowIsNoAnswer)
{
    struct Case {
        std::string printed;
        int code;
        std::int32_t answer;
    };
    const Case cases[] = {
        {Shown(DialogTexts::kConsentYes), 0, 206},
        {Shown(DialogTexts::kConsentNo), 0, 207},
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        FakeDesktop desktop(c.printed, c.code);
        ASSERT_TRUE(DesktopDialogs::Available());
        DesktopDialogs dialogs;
        // A game name of one long word too is wrapped.
        EXPECT_EQ(dialogs.AskConsent(u"Help Improve A & B " + std::u16string(100, u'W'), 206), c.answer);
        const std::string args = desktop.Args();
        EXPECT_NE(args.find("--radiolist"), std::string::npos);
        EXPECT_NE(args.find("<b>Help Improve A &amp; B\nWWW"), std::string::npos);  // markup made plain
        EXPECT_NE(args.find("TRUE\n" + Shown(DialogTexts::kConsentYes)), std::string::npos);
        EXPECT_LE(LongestLine(args), kColumns);
    }
}

TEST_P(DesktopDialogsUnderHost, CancelQuestionGoesOnUnlessAYesIsChosen)
{
    struct Case {
        std::string printed;
        int code;
        std::int32_t answer;
    };
    const Case cases[] = {
        {Shown(DialogTexts::kCancelSession), 0, 206},
        {Shown(DialogTexts::kCancelOptOut), 0, 208},
        {Shown(DialogTexts::kCancelContinue), 0, 207},
        {"", 1, 207},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        FakeDesktop desktop(c.printed, c.code);
        DesktopDialogs dialogs;
        EXPECT_EQ(dialogs.ConfirmCancel(), c.answer);
        EXPECT_LE(LongestLine(desktop.Args()), kColumns);
    }
}

TEST_P(DesktopDialogsUnderHost, ProgressWindowGetsItsLinesAndReportsItsCancelButton)
{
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
    EXPECT_NE(input.find("50\n# Quenlo Games Feedback Services\\ncommunicating with the server, please wait..."
                         "\\nConnecting... ...\n"),
              std::string::npos)
        << input;
}
