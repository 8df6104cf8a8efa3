/*
 * Tests a report that runs a helper program, lets it write into a file in the temporary folder,
 * and appends that file's text after a fixed header. Only a value that follows "Machine name:" at
 * the start of a line is hidden. The tests cover the shipped helper, fake shell-script helpers and
 * each way the host can treat its children's exit. They check that a missing helper, or one that
 * others could write, is neither run nor waited for. They also check that a slow helper is stopped
 * by the wait limit or by a cancel, with a banner recording which.
 */
#include "feedback/SystemReport.h"
#include "FeedbackTestFolder.h"
#include "support/HostChildSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Every report text begins with this header, whatever the helper did, so each test compares
// against it as a prefix or concatenates its expected tail onto it.
const std::u16string kHead =
    u"INSTALLED SOFTWARE\r\n" + std::u16string(80, u'-') + u"\r\n\r\n"
    u"------------------------\r\nMicrosoft .NET Framework\n------------------------\r\n\r\n"
    u"DXDIAG RUN\r\n" + std::u16string(80, u'-') + u"\r\n\r\n";

// Builds the 80-character rule of 40 "-=" pairs that follows the timeout or cancel banner.
std::u16string Line40()
{
    std::u16string line;
    for (int i = 0; i < 40; ++i) line += u"-=";
    return line;
}

// A throw-away helper program (a shell script) in a folder of its own.
class FakeHelper {
public:
    // Setting the permissions to exactly owner_all leaves the script writable by its owner alone,
    // which the report requires before it runs a helper.
    explicit FakeHelper(const std::string& body)
    {
        fs::permissions(m_folder.Write("helper", "#!/bin/sh\n" + body + "\n"), fs::perms::owner_all);
    }
    std::string Path() const { return m_folder.File("helper"); }

private:
    FeedbackTestFolder m_folder;
};

}  // namespace

TEST(SystemReport, TheShippedHelperReportsThisMachineWithItsNameMasked)
{
    SystemReport report;  // the helper beside this program, as beside the library
    report.Start();
    EXPECT_TRUE(report.Read({})) << std::string(report.Text().begin(), report.Text().end());
    const std::u16string& text = report.Text();
    ASSERT_EQ(text.compare(0, kHead.size(), kHead), 0);
    for (const char16_t* part : {u"System Information\r\n", u"Operating System: ", u"Kernel: Linux ", u"Processor: ",
                                 u"Memory: ", u"Display Devices\r\n", u"Sound Devices\r\n"}) {
        SCOPED_TRACE(std::string(part, part + std::char_traits<char16_t>::length(part)));
        EXPECT_NE(text.find(part), std::u16string::npos);
    }
    const std::size_t name = text.find(u"Machine name: ");
    ASSERT_NE(name, std::u16string::npos);
    const std::size_t end = text.find(u'\r', name);
    // The offset 14 is the length of "Machine name: ". Everything from there to the next carriage
    // return must be asterisks, and an empty value also passes.
    EXPECT_EQ(text.substr(name + 14, end - name - 14).find_first_not_of(u'*'), std::u16string::npos);
}

TEST(SystemReport, HelperOutputIsAppendedAndTheFileIsRemoved)
{
    // The script writes its lines to the path it is given as $1 and records that path beside
    // itself. The "X Machine name" line must stay unmasked because other text comes before it. The
    // two octal bytes must arrive as one UTF-16 character.
    FakeHelper helper("printf '  Machine name: abcdef\\r\\nX Machine name: keep\\r\\nCPU: \\303\\251\\r\\n' > \"$1\"; echo \"$1\" > \"$0.path\"");
    // Each of the three host settings must give the same text, so the wait for the helper does not
    // depend on how the host handles its children.
    for (EHostChildSignal host : {EHostChildSignal::kDefault, EHostChildSignal::kIgnored, EHostChildSignal::kReaped}) {
        SCOPED_TRACE(HostChildSignalName(host));
        const CHostChildSignal hostSignal(host);
        SystemReport report(helper.Path(), 5000);
        report.Start();
        EXPECT_TRUE(report.Read({}));
        EXPECT_EQ(report.Text(), kHead + u"  Machine name: ******\r\nX Machine name: keep\r\nCPU: \u00e9\r\n");
        std::ifstream pathFile(helper.Path() + ".path");
        std::string reportPath;
        ASSERT_TRUE(std::getline(pathFile, reportPath));
        // A prefix test: the report file lay under the temporary folder and was deleted
        // afterwards.
        EXPECT_EQ(reportPath.rfind(fs::temp_directory_path().string(), 0), 0u);
        EXPECT_FALSE(fs::exists(reportPath));
    }
}

// A helper that is missing, or that someone else could have written or put there, is not run nor
// waited for; the report says it could not start, and a line on stderr why, where one stands there.
TEST(SystemReport, AMissingHelperOrOneOthersCouldHaveWrittenIsNotRunNorWaitedFor)
{
    const struct {
        const char* make;       // in the helper's folder
        const char16_t* error;  // as the report gives it
        const char* said;       // in the line on stderr, or nullptr: none
    } cases[] = {
        {"rm helper", u"0x80070002", nullptr},
        {"chown 65534 helper", u"0x8007000D", "helper: it belongs to "},
        {"chmod 757 helper", u"0x8007000D", "helper: others may write it; it is not run, and no machine report is sent"},
        {"chmod 1777 .", u"0x8007000D", "others may write folder "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        // Only root can give a file to another user, so others skip the chown case.
        if (::geteuid() != 0 && std::string(c.make).find("chown") == 0)
            continue;  // only root makes another user's files
        FakeHelper helper("touch \"$0.ran\"");
        ASSERT_EQ(std::system(("cd " + fs::path(helper.Path()).parent_path().string() + " && " + c.make).c_str()), 0);
        SystemReport report(helper.Path(), 5000);
        ::testing::internal::CaptureStderr();
        report.Start();
        EXPECT_FALSE(report.IsRunning());
        const auto start = Clock::now();
        EXPECT_FALSE(report.Read({}));
        // Under 100 ms shows that Read did not wait on a helper that never started.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Where a case expects no line, stderr must hold no "[W]" at all.
        EXPECT_EQ(said.find(c.said == nullptr ? "[W]" : c.said) != std::string::npos, c.said != nullptr) << said;
        EXPECT_EQ(report.Text(), kHead + u"CreateProcess failure, hresult = " + c.error + u"\r\n");
        // No ".ran" file means the helper's body never executed.
        EXPECT_FALSE(fs::exists(helper.Path() + ".ran"));
    }
}

TEST(SystemReport, ASlowHelperIsCutOffAtTheWaitLimitOrByACancel)
{
    FakeHelper helper("printf 'partial\\r\\n' > \"$1\"; sleep 30");
    for (int round = 0; round < 6; ++round) {
        const bool cancel = round % 2 == 1;
        // Integer division gives each host setting twice, once cancelled and once timed out.
        const EHostChildSignal host = static_cast<EHostChildSignal>(round / 2);
        SCOPED_TRACE(std::string(HostChildSignalName(host)) + (cancel ? ": cancelled" : ": timed out"));
        const CHostChildSignal hostSignal(host);
        // Cancelled rounds get a 20 s limit so only the cancel can end them, while timed-out
        // rounds get 600 ms.
        SystemReport report(helper.Path(), cancel ? 20000 : 600);
        report.Start();
        EXPECT_TRUE(report.IsRunning());
        // A worker the host forks meanwhile, living 5 s, holds nothing of the wait.
        const pid_t worker = ::fork();
        if (worker == 0) {
            ::sleep(5);
            ::_exit(0);
        }
        const auto start = Clock::now();
        // Cancel becomes true 300 ms after Read starts, and only in cancel rounds.
        const auto cancelled = [&] { return cancel && Clock::now() - start > std::chrono::milliseconds(300); };
        EXPECT_FALSE(report.Read(cancelled));
        // The 3 s bound is below the forked worker's 5 s life, so Read cannot have waited for it.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
        const std::u16string banner = cancel ? u"USER CANCELLED - DATA IS LIKELY INCOMPLETE" : u"TIMEOUT OCCURRED - DATA IS LIKELY INCOMPLETE";
        const std::u16string tail = banner + u"\r\n\r\n" + Line40() + u"\r\n\r\n";
        // The helper may or may not have written its line before it was stopped.
        EXPECT_TRUE(report.Text() == kHead + tail || report.Text() == kHead + tail + u"partial\r\n");
        EXPECT_FALSE(report.IsRunning());
        ::kill(worker, SIGKILL);
        ::waitpid(worker, nullptr, 0);
    }
}

TEST(SystemReport, MachineNameIsMaskedOnlyWhereItStartsALine)
{
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"      Machine name: abcdef\r\n", u"      Machine name: ******\r\n"},
        {u"Machine name: my host\r\nnext", u"Machine name: ** ****\r\nnext"},
        {u"a\r\n\tMachine name:x", u"a\r\n\tMachine name:*"},
        {u"OS: x Machine name: abc\r\n", u"OS: x Machine name: abc\r\n"},
        {u"Machine name:\r\n", u"Machine name:\r\n"},
        {u"x\r\n Machine name: a\r\n Machine name: bb\r\n", u"x\r\n Machine name: *\r\n Machine name: **\r\n"},
    };
    // The cases show that leading spaces or a tab are allowed and spaces inside the value are
    // kept. The value ends at a carriage return or the end of text, an empty value is left alone,
    // and every matching line is masked.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
        std::u16string text = c.in;
        SystemReport::MaskMachineName(text);
        EXPECT_EQ(text, c.out);
    }
}
