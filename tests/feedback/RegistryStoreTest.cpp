// test-labels: untrusted
#include "feedback/RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FeedbackTestFolder.h"

namespace {

// The game key is the base key with "\Games\" and the game's GUID in text form, so a file holding
// both shows two bracket lines in that order.
const std::u16string kBase = u"Software\\Quenlo Games\\Feedback Services\\1.0";
const std::u16string kGame = kBase + u"\\Games\\0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

// Reads the file's bytes unchanged, so the comparisons see CRs, escapes and UTF-8 exactly as
// written.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(RegistryStore, TypedValuesRoundTripThroughTheDocumentedText)
{
    FeedbackTestFolder folder;
    RegistryStore store(folder.File("cfg/NimbraClient/registry.txt"));  // the folder is created
    const std::uint8_t user[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                   0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    // A key made with no values still gets its own bracket line, which the expected text shows
    // before the game key.
    ASSERT_TRUE(store.CreateKey(kBase));
    ASSERT_TRUE(store.Write(kGame, u"Enabled", RegistryStore::Dword(1)));
    ASSERT_TRUE(store.Write(kGame, u"First Run", RegistryStore::Qword(0x01DA0B1C2D3E4F50ull)));
    ASSERT_TRUE(store.Write(kGame, u"User", RegistryStore::Binary(user, 16)));
    ASSERT_TRUE(store.Write(kGame, u"Note", RegistryStore::String(u"say \"hi\" \\ caf\u00E9")));

    // Dwords are eight hex digits, qwords sixteen, binary is uppercase byte pairs split by commas,
    // and quoted text escapes quote and backslash with a backslash; é comes out as the UTF-8 bytes
    // C3 A9.
    EXPECT_EQ(FileText(store.Path()),
              "; NimbraClient per-user settings. Keys in brackets; values dword:, qword:, hex: or quoted text.\n"
              "[Software\\Quenlo Games\\Feedback Services\\1.0]\n"
              "[Software\\Quenlo Games\\Feedback Services\\1.0\\Games\\0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9]\n"
              "\"Enabled\"=dword:00000001\n"
              "\"First Run\"=qword:01DA0B1C2D3E4F50\n"
              "\"User\"=hex:00,11,22,33,44,55,66,77,88,99,AA,BB,CC,DD,EE,FF\n"
              "\"Note\"=\"say \\\"hi\\\" \\\\ caf\xC3\xA9\"\n");

    // A second store on the same path checks the values against what is in the file, not only what
    // the first store was given.
    RegistryStore again(store.Path());
    EXPECT_TRUE(again.KeyExists(kBase));
    EXPECT_EQ(again.ReadDword(kGame, u"enabled"), 1u);  // names compare without case
    EXPECT_EQ(again.ReadQword(kGame, u"FIRST RUN"), 0x01DA0B1C2D3E4F50ull);
    EXPECT_EQ(again.ReadBinary(kGame, u"User", 16), std::vector<std::uint8_t>(user, user + 16));
    const auto note = again.Read(kGame, u"Note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Data, RegistryStore::String(u"say \"hi\" \\ caf\u00E9").Data);
}

// A read names the type it wants: hex where a qword is asked for, a qword where a dword is asked
// for, or three bytes where sixteen are expected all read as nothing.
TEST(RegistryStore, ValueOfAnotherTypeOrSizeCountsAsAbsent)
{
    FeedbackTestFolder folder;
    const std::string path = folder.Write("registry.txt", std::string(
        "[" "Software\\Quenlo Games\\Feedback Services\\1.0\\Games\\G" "]\n"
        "\"First Run\"=hex:01,02,03,04,05,06,07,08\n"
        "\"Enabled\"=qword:0000000000000001\n"
        "\"User\"=hex:00,11,22\n"
        "\"Short\"=dword:0001\n"));
    RegistryStore store(path);
    const std::u16string key = kBase + u"\\Games\\G";
    EXPECT_FALSE(store.ReadQword(key, u"First Run"));
    EXPECT_FALSE(store.ReadDword(key, u"Enabled"));
    EXPECT_FALSE(store.ReadBinary(key, u"User", 16));
    EXPECT_FALSE(store.Read(key, u"Short"));  // malformed: skipped
    EXPECT_FALSE(store.ReadDword(u"Missing", u"Enabled"));
}

// Skipped here: text before any key, a value with no key above it, the bad digit G, one-digit hex
// bytes, an unclosed quote, a name with no "=", and an unclosed bracket. A CRLF ending is
// accepted.
TEST(RegistryStore, MalformedLinesAreSkippedAndGoodOnesKeptOnWrite)
{
    FeedbackTestFolder folder;
    const std::string path = folder.Write("registry.txt", std::string(
        "garbage before any key\n"
        "\"Orphan\"=dword:00000001\n"
        "[Keep]\r\n"
        "\"A\"=dword:0000000G\n"
        "\"B\"=dword:0000002a\r\n"
        "\"C\"=hex:1,2\n"
        "\"D\"=\"unterminated\n"
        "\"E\"\n"
        "[Broken\n"
        "\"F\"=dword:00000003\n"));
    RegistryStore store(path);
    // "keep" finds "[Keep]", and 0x2a is 42. F reads as absent, so a broken bracket line does not
    // open a key, and the lines after it do not fall back to the key above.
    EXPECT_EQ(store.ReadDword(u"keep", u"B"), 42u);
    for (const char16_t* name : {u"A", u"C", u"D", u"E", u"F"})
        EXPECT_FALSE(store.Read(u"Keep", name));
    // After writing a new key, B is read again to show that the good line stayed in the rewritten
    // file.
    ASSERT_TRUE(store.Write(u"Other", u"X", RegistryStore::Dword(7)));
    EXPECT_EQ(store.ReadDword(u"Keep", u"B"), 42u);
    EXPECT_EQ(store.ReadDword(u"Other", u"X"), 7u);
}

// Settings not read whole, or not hers alone, are never replaced: a write would drop what was never read, or
// put her answer where others may change it.
TEST(RegistryStore, AFileNotReadWholeOrNotHersAloneIsNeitherReadNorOverwritten)
{
    const uid_t me = ::geteuid();
    const struct {
        std::size_t padding;
        uid_t owner;
        mode_t fileMode, folderMode;
    } cases[] = {{RegistryStore::kMaxFileBytes, me, 0600, 0700}, {0, 65534, 0600, 0700}, {0, me, 0666, 0700},
                 {0, me, 0600, 0777}};  // too large; another user's; others may write it, or its folder
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        FeedbackTestFolder folder;
        const std::string text = "[Keep]\n\"B\"=dword:0000002a\n" + std::string(c.padding, ';');
        const std::string path = folder.Write("registry.txt", text);
        if (::chown(path.c_str(), c.owner, c.owner) != 0)
            continue;  // only root gives a file to another user
        // Each chmod returns 0 or -1, so the OR is 0 only when both succeed.
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode) | ::chmod(folder.File("").c_str(), c.folderMode), 0);
        RegistryStore store(path);
        EXPECT_FALSE(store.ReadDword(u"Keep", u"B"));
        EXPECT_FALSE(store.Write(u"Other", u"X", RegistryStore::Dword(7)));
        EXPECT_FALSE(store.CreateKey(u"Other"));
        EXPECT_FALSE(store.Delete(u"Keep", u"B"));
        // The bytes on disk are the same as before, so none of the four refused calls rewrote the
        // file.
        EXPECT_EQ(FileText(path), text);
    }
}

TEST(RegistryStore, RandomFilesNeverCrashTheReader)
{
    FeedbackTestFolder folder;
    // The fixed seed makes every run replay the same 200 files.
    std::mt19937 random(13);
    const char pieces[] = "[]\"=\\:,\n0123456789abcdefxhqwordsz";
    for (int round = 0; round < 200; ++round) {
        // Each file is 0 to 599 bytes long.
        std::string bytes(random() % 600, '\0');
        for (char& b : bytes)
            b = random() % 3 == 0 ? static_cast<char>(random()) : pieces[random() % (sizeof pieces - 1)];
        RegistryStore store(folder.Write("registry.txt", bytes));
        (void)store.Read(u"a", u"b");
        // Whatever the old content was, a write to a file of her own must succeed and read back.
        EXPECT_TRUE(store.Write(u"k", u"v", RegistryStore::Dword(1)));
        EXPECT_EQ(store.ReadDword(u"k", u"v"), 1u);
    }
}

// Two writers are threads of this process, each with its own store, and two are other processes.
TEST(RegistryStore, ConcurrentWritersLoseNoUpdate)
{
    FeedbackTestFolder folder;
    const std::string path = folder.File("registry.txt");
    // Writer t writes twenty names "v" + letter t + letter k, so no two writers share a name and
    // every one of the 80 values is expected at the end.
    const auto write = [&path](int t) {
        RegistryStore store(path);
        bool written = true;
        for (int k = 0; k < 20; ++k) {
            const std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'a' + t)) +
                                        std::u16string(1, static_cast<char16_t>(u'a' + k));
            // Write comes before "&&", so it is still called after an earlier failure.
            written = store.Write(u"Key", name, RegistryStore::Dword(static_cast<std::uint32_t>(k))) && written;
        }
        return written;
    };
    std::vector<pid_t> processes;
    for (int t = 2; t < 4; ++t) {
        processes.push_back(::fork());
        // _exit ends the forked copy without running the exit handlers it copied from the test
        // process.
        if (processes.back() == 0)
            ::_exit(write(t) ? 0 : 1);
    }
    std::vector<std::thread> writers;
    for (int t = 0; t < 2; ++t)
        writers.emplace_back([&write, t] { EXPECT_TRUE(write(t)); });
    for (std::thread& writer : writers)
        writer.join();
    for (pid_t process : processes) {
        int status = -1;
        ::waitpid(process, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 80 values must be there, so no writer's rewrite dropped another writer's update.
    RegistryStore store(path);
    for (int t = 0; t < 4; ++t) {
        for (int k = 0; k < 20; ++k) {
            const std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'a' + t)) +
                                        std::u16string(1, static_cast<char16_t>(u'a' + k));
            EXPECT_EQ(store.ReadDword(u"Key", name), static_cast<std::uint32_t>(k));
        }
    }
}

// A write that a crash cut short leaves its temporary; the next change removes it under the lock.
// What is not a file of hers (a link, another user's) and other names stay.
TEST(RegistryStore, TemporariesLeftByACutShortWriteGoWithTheNextChange)
{
    FeedbackTestFolder folder;
    RegistryStore store(folder.File("config/registry.txt"));
    ASSERT_TRUE(store.Write(kBase, u"Enabled", RegistryStore::Dword(1)));
    // Names under this prefix are temporaries of registry.txt. notes.tmp.1 has the same suffix
    // form but another base name.
    const std::string cut = folder.File("config/registry.txt.tmp.99999."), notes = folder.File("config/notes.tmp.1");
    for (const std::string& path : {cut + "0", cut + "1", notes})
        std::ofstream(path) << "[Cut\n";
    ASSERT_EQ(::symlink("notes.tmp.1", (cut + "2").c_str()), 0);
    // Without root the chown fails, so the file stays hers and the next write removes it; the
    // expectation below follows from that.
    const bool root = ::chown((cut + "1").c_str(), 65534, 65534) == 0;
    ASSERT_TRUE(store.Write(kGame, u"Enabled", RegistryStore::Dword(0)));
    namespace fs = std::filesystem;
    EXPECT_FALSE(fs::exists(cut + "0"));
    EXPECT_EQ(fs::exists(cut + "1"), root);
    EXPECT_TRUE(fs::is_symlink(cut + "2"));
    EXPECT_TRUE(fs::exists(notes));
    // The value written before the cut-short files appeared survives the cleanup.
    EXPECT_EQ(store.ReadDword(kBase, u"Enabled"), 1u);
    EXPECT_EQ(store.ReadDword(kGame, u"Enabled"), 0u);
}
