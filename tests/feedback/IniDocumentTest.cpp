// test-labels: untrusted
#include "feedback/IniDocument.h"

#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>

#include "FeedbackTestFolder.h"
#include "feedback/WideText.h"

// Parses the string's bytes into a new document, so each case starts with no sections.
static IniDocument Parsed(const std::string& text)
{
    IniDocument document;
    document.Parse(text.data(), text.size());
    return document;
}

TEST(IniDocument, LinesFollowTheSectionEntryAndCommentRules)
{
    // Mixes CRLF and LF endings, padding around a header, comment lines, a line with no '=', an
    // unclosed header, quoted and '='-bearing values, a section reopened in other case, and a last
    // line with no newline.
    const IniDocument document = Parsed(
        "top=before any section\r\n"
        "  [Flags]  \r\n"
        "; UNATTENDED_MODE=1\n"
        "// DEBUG_MODE=1\n"
        "\tUnattended_Mode = true \n"
        "NoEquals\n"
        "[Broken\n"
        "[Options]\n"
        "GameName = \"Palmora \"\"Gold\"\"\"\n"
        "Url = a=b=c\n"
        "Empty =\n"
        "[flags]\n"
        "debug_mode=0\n"
        "last=no newline at end");
    struct Case {
        const char16_t* section;
        const char16_t* key;
        // nullopt means Find must report the key as absent; an empty string means the key exists
        // with an empty value.
        std::optional<std::u16string> expected;
    };
    const Case cases[] = {
        {u"", u"top", u"before any section"},
        {u"FLAGS", u"unattended_mode", u"true"},
        {u"Flags", u"NoEquals", u""},
        {u"Flags", u"[Broken", std::nullopt},  // ignored, not a key
        {u"Flags", u"; UNATTENDED_MODE", std::nullopt},
        {u"Flags", u"// DEBUG_MODE", std::nullopt},
        {u"Options", u"GameName", u"Palmora \"\"Gold"},
        {u"Options", u"Url", u"a=b=c"},
        {u"Options", u"Empty", u""},
        {u"Flags", u"DEBUG_MODE", u"0"},  // a section opened twice adds to the first
        {u"flags", u"LAST", u"no newline at end"},
        {u"Options", u"last", std::nullopt},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the section and key, so a failing expectation shows which case it
        // was.
        SCOPED_TRACE(WideText::ToUtf8(c.section) + "/" + WideText::ToUtf8(c.key));
        EXPECT_EQ(document.Find(c.section, c.key), c.expected);
    }
    // Names keep the case and order of their first header, and the reopened "[flags]" adds no
    // second name.
    EXPECT_EQ(document.SectionNames(), (std::vector<std::u16string>{u"Flags", u"Options"}));
}

TEST(IniDocument, LaterDuplicateKeyReplacesTheEarlier)
{
    const IniDocument document = Parsed("[A]\nkey=1\nKEY=2\n");
    // Lookup ignores the case of section and key, so "KEY" overwrites "key".
    EXPECT_EQ(document.Find(u"a", u"key"), u"2");
}

TEST(IniDocument, Utf8AndLatin1TextBothRead)
{
    // The same é, as two UTF-8 bytes and as one Latin-1 byte, must read back alike.
    const IniDocument document = Parsed("[Options]\nGameName=Caf\xC3\xA9\nBuildConfig=Caf\xE9\n");
    EXPECT_EQ(document.Find(u"Options", u"GameName"), u"Caf\u00E9");
    EXPECT_EQ(document.Find(u"Options", u"BuildConfig"), u"Caf\u00E9");
}

TEST(IniDocument, MissingFileLeavesAnEmptyDocumentAndEmptyPathFails)
{
    FeedbackTestFolder folder;
    IniDocument document;
    // An empty path fails, while a missing file counts as success and leaves no sections.
    EXPECT_FALSE(document.LoadFile(""));
    EXPECT_TRUE(document.LoadFile(folder.File("missing.ini")));
    EXPECT_TRUE(document.SectionNames().empty());
    // Opening a FIFO with no writer can block; the test expects LoadFile to return anyway.
    ASSERT_EQ(::mkfifo(folder.File("pipe.ini").c_str(), 0600), 0);
    EXPECT_TRUE(document.LoadFile(folder.File("pipe.ini")));  // not waited on
    EXPECT_TRUE(document.SectionNames().empty());
    // Loading still works after the earlier calls.
    EXPECT_TRUE(document.LoadFile(folder.Write("x.ini", std::string("[S]\nk=v\n"))));
    EXPECT_EQ(document.Find(u"S", u"k"), u"v");
}

TEST(IniDocument, RandomBytesNeverCrashTheParser)
{
    // A fixed seed feeds the same bytes on every run, so a failure repeats.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 512, '\0');
        for (char& b : bytes) {
            // Picks 0 to 3, half the draws, place a newline, a bracket or '=' so headers and
            // entries form often; the rest are any byte.
            const unsigned pick = random() % 8;
            b = pick == 0 ? '\n' : pick == 1 ? '[' : pick == 2 ? ']' : pick == 3 ? '=' : static_cast<char>(random());
        }
        IniDocument document;
        document.Parse(bytes.data(), bytes.size());
        // Finding a key in each parsed section also exercises lookup on whatever names the noise
        // produced.
        for (const std::u16string& section : document.SectionNames())
            (void)document.Find(section, u"key");
    }
}
