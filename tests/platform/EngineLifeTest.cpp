// The engine's life: references, start-up options, the headless loop, the log and randomness.
#include "platform/FileSystem.h"
#include "support/HeadlessEngine.h"
#include "support/ScopedEnv.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Reads a host file whole and in binary, so the log's bytes are compared exactly, escapes and line
// breaks included.
std::string ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Each test gets its own temporary root; TearDown puts back default options and the default root
// folder before removing that tree, so a test that changes either leaves nothing behind for the
// next.
class EngineLife : public ::testing::Test {
protected:
    void SetUp() override { m_root = MakeTempRoot(); }
    void TearDown() override
    {
        EngineSetOptions(EngineOptions());
        fs_layer::SetRootFolder(fs_layer::DefaultRootFolder());
        RemoveTree(m_root);
    }
    std::string m_root;
};

TEST_F(EngineLife, OnlyTheKnownVersionIsServed)
{
    // Only kEngineVersion is served: a wrong version and zero both give a null engine.
    EXPECT_EQ(engine2dCreate(0x152), nullptr);
    EXPECT_EQ(engine2dCreate(0), nullptr);
}

TEST_F(EngineLife, LastReleaseShutsDownAndANewEngineStartsCleanly)
{
    HTexture previous = 0;
    // Each round's engine drops its last reference at the end of the loop body, so the next
    // CreateHeadlessEngine must start again after a shutdown; previous carries the last handle
    // across, to show a new engine gives new handles.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        EnginePtr engine = CreateHeadlessEngine(m_root);
        ASSERT_NE(engine, nullptr);
        // A second create while one runs returns the same engine with one more reference, which
        // the Release below gives back.
        IEngine* second = engine2dCreate(kEngineVersion);
        EXPECT_EQ(second, engine.get());  // one engine per process
        second->Release();                // not the last reference: still running
        const HTexture tex = engine->TextureCreate(4, 4);
        EXPECT_NE(tex, 0u);
        EXPECT_NE(tex, previous);         // not even a new engine reuses a handle
        previous = tex;
        ASSERT_TRUE(engine->BeginScene());
        engine->Clear(0xFF00FF00);
        engine->EndScene();
    }
}

// Calls of CountingFrame; each case sets it to 0 before its run.
int g_nFrames = 0;
// Frame function that counts its calls and asks to stop at the hundredth, which is the only end of
// a run whose option asks for 0 frames.
bool CountingFrame()
{
    ++g_nFrames;
    IEngine* engine = engine2dCreate(kEngineVersion);
    // Each frame fills the screen with its own colour: frame n is red n * 10.
    engine->BeginScene();
    // Frame 3 gives red 30; frame 100 gives 1000 = 0x3E8, whose bits above the red byte fall into
    // the alpha byte already set, leaving red 0xE8 = 232, the 1000 % 256 the test expects.
    engine->Clear(0xFF000000u | static_cast<std::uint32_t>(g_nFrames * 10) << 16);
    engine->EndScene();
    const bool stop = g_nFrames == 100;
    // Gives back the reference engine2dCreate took above, so each frame leaves the engine's count
    // as it found it.
    engine->Release();
    return stop;
}

TEST_F(EngineLife, HeadlessRunStopsAfterTheFramesAndShootsTheChosenFrame)
{
    const struct {
        int frames, shotFrame, expectedFrames, expectedRed;
    } cases[] = {{5, 3, 5, 30}, {5, 0, 5, 50}, {0, 0, 100, 1000 % 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, shot " + std::to_string(c.shotFrame));
        EngineOptions options;
        options.frames = c.frames;
        options.screenshotFile = m_root + "/shot.png";
        options.screenshotFrame = c.shotFrame;
        EnginePtr engine = CreateHeadlessEngine(m_root, options);
        ASSERT_NE(engine, nullptr);
        g_nFrames = 0;
        engine->SetState(EState::FrameFunc, &CountingFrame);
        EXPECT_TRUE(engine->RunMainLoop());
        EXPECT_EQ(g_nFrames, c.expectedFrames);
        // With no dt chosen each frame is 1/60 s, so 5 frames end at about 0.0833 s.
        EXPECT_FLOAT_EQ(engine->GetDelta(), 1.0f / 60.0f);
        EXPECT_NEAR(engine->GetTime(), c.expectedFrames / 60.0f, 1e-3);
        const HTexture shot = engine->TextureLoad((m_root + "/shot.png").c_str());
        ASSERT_NE(shot, 0u);
        // Each frame clears the whole screen to one colour, so the single pixel at 10,10 shows
        // which frame was shot.
        const std::uint32_t* p = engine->TextureLock(shot, true, 10, 10, 1, 1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(*p, 0xFF000000u | static_cast<std::uint32_t>(c.expectedRed) << 16);
        engine->TextureUnlock(shot);
    }
}

TEST_F(EngineLife, CommandLineOptionsAreTakenOutOfArgv)
{
    char a0[] = "solitaire", a1[] = "--headless", a2[] = "--frames", a3[] = "12", a4[] = "--level",
         a5[] = "--dt", a6[] = "0.05", a7[] = "--input", a8[] = "in.txt", a9[] = "--screenshot", a10[] = "s.png",
         a11[] = "--screenshot-frame", a12[] = "7", a13[] = "--root", a14[] = "/tmp/x", a15[] = "last";
    char* argv[] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, nullptr};
    int argc = 16;
    ASSERT_TRUE(EngineParseCommandLine(argc, argv));
    // Seven options are taken, one flag and six with a value, 13 words in all: 16 less 13 leaves
    // argv[0], --level and last, in order, with argv[3] set to nullptr.
    ASSERT_EQ(argc, 3);
    EXPECT_STREQ(argv[1], "--level");
    EXPECT_STREQ(argv[2], "last");
    EXPECT_EQ(argv[3], nullptr);
    const EngineOptions& options = EngineGetOptions();
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 12);
    EXPECT_FLOAT_EQ(options.dt, 0.05f);
    EXPECT_EQ(options.inputFile, "in.txt");
    EXPECT_EQ(options.screenshotFile, "s.png");
    EXPECT_EQ(options.screenshotFrame, 7);
    // The root takes effect at once in the file layer; TearDown sets the default back.
    EXPECT_EQ(fs_layer::GetRootFolder(), "/tmp/x");

    // A value missing, not a number, negative frames, dt of zero and dt far too large: each makes
    // the parse fail.
    const std::vector<std::vector<const char*>> bad = {
        {"p", "--frames"}, {"p", "--frames", "x"}, {"p", "--frames", "-1"}, {"p", "--dt", "0"}, {"p", "--dt", "1e9"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(std::string(args[1]) + " " + (args.size() > 2 ? args[2] : ""));
        // argv needs writable char*, so the words are copied into store and v points at those
        // copies, which live past the call.
        std::vector<char*> v;
        std::vector<std::string> store(args.begin(), args.end());
        for (std::string& s : store)
            v.push_back(&s[0]);
        v.push_back(nullptr);
        int n = static_cast<int>(store.size());
        EXPECT_FALSE(EngineParseCommandLine(n, v.data()));
    }
}

TEST_F(EngineLife, LogFileIsTruncatedWhenChosenAndGetsOneLinePerCall)
{
    {
        // A line from an earlier run that choosing the log must truncate.
        std::ofstream(m_root + "/palmora.log") << "old run\n";
    }
    EnginePtr engine = CreateHeadlessEngine(m_root);
    ASSERT_NE(engine, nullptr);
    // Chosen as Palmora.log while the file read back is palmora.log: the test expects the line
    // written before to be gone from that lower-case file.
    engine->SetState(EState::LogFile, "Palmora.log");
    engine->Log("[I] Image {%s}, loaded with code {%d}", "a.png", 0);
    engine->Log("COMPILE DATE: %s", "Jun 20 2006");
    // What a line quotes from a file reaches a terminal that shows the log: its commands (ESC and
    // BEL, a C1 CSI, a stray byte) are written as their codes; UTF-8 text, tabs and breaks stay.
    engine->Log("[W] Level %s", "\x1b]0;title\x07\x1b[2J \xc2\x9b \x9b\xff\r \xc3\xa9\xe2\x82\xac\t\n");
    // The CR is written as \x0d while the tab and newline stay; the text's own newline is followed
    // by the one each call adds, hence two at the end.
    EXPECT_EQ(ReadHostFile(m_root + "/palmora.log"),
              "[I] Image {a.png}, loaded with code {0}\nCOMPILE DATE: Jun 20 2006\n"
              "[W] Level \\x1b]0;title\\x07\\x1b[2J \\xc2\\x9b \\x9b\\xff\\x0d \xc3\xa9\xe2\x82\xac\t\n\n");
}

TEST_F(EngineLife, AWindowWithNoDisplayToShowItOnIsAFailedStart)
{
    // No X display and no Wayland socket: SDL would settle for a driver that shows nothing.
    const ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    // The runtime folder is the empty temporary root, so no Wayland socket can be found there
    // either.
    const ScopedEnv runtime("XDG_RUNTIME_DIR", m_root.c_str());
    fs_layer::SetRootFolder(m_root);
    EngineSetOptions(EngineOptions());
    std::vector<std::string> lines;
    // The hook is cleared only after the engine is reset, so lines written at shutdown are counted
    // too: exactly one line is expected.
    EngineSetLogHook([](const char* line, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(line); },
                     &lines);
    EnginePtr engine(engine2dCreate(kEngineVersion));
    engine->SetState(EState::Windowed, true);
    EXPECT_FALSE(engine->Initiate());
    engine.reset();
    EngineSetLogHook(nullptr, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 returns 0 only when the line starts with this text.
    EXPECT_EQ(lines[0].rfind("[E] Engine: can't start video (", 0), 0u) << lines[0];
}

TEST_F(EngineLife, RandomNumbersStayInBoundsAndRepeatForASeed)
{
    EnginePtr engine = CreateHeadlessEngine(m_root);
    ASSERT_NE(engine, nullptr);
    engine->RandomSeed(1234);
    std::vector<int> first;
    bool seenMin = false, seenMax = false;
    for (int i = 0; i < 1000; ++i) {
        const int value = engine->RandomInt(-2, 3);
        ASSERT_GE(value, -2);
        ASSERT_LE(value, 3);
        seenMin = seenMin || value == -2;
        seenMax = seenMax || value == 3;
        first.push_back(value);
        const float f = engine->RandomFloat(0.5f, 1.5f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 1.5f);
    }
    EXPECT_TRUE(seenMin && seenMax);  // both bounds are included
    engine->RandomSeed(1234);
    // Each float is drawn again so the stream of draws matches the first loop; without it the ints
    // would be compared with a shifted sequence.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(engine->RandomInt(-2, 3), first[i]);
        engine->RandomFloat(0.5f, 1.5f);
    }
    EXPECT_EQ(engine->RandomInt(5, 5), 5);
    EXPECT_EQ(engine->RandomInt(9, 1), 9);  // an empty range gives its minimum, not a division by zero
    // The span of the full int range does not fit in an int; this call must only complete, its
    // value is not checked.
    const int wide = engine->RandomInt(INT32_MIN, INT32_MAX);
    (void)wide;
}

TEST_F(EngineLife, ResourceLoadReadsAWholeFileByGamePath)
{
    EnginePtr engine = CreateHeadlessEngine(m_root);
    ASSERT_NE(engine, nullptr);
    std::ofstream(m_root + "/effects.as") << "void LoadAnimations(CFResource@ r) {}";
    std::vector<std::uint8_t> bytes;
    // The game path is matched without regard to case, so EFFECTS.AS finds effects.as in the root.
    ASSERT_TRUE(engine->ResourceLoad("EFFECTS.AS", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "void LoadAnimations(CFResource@ r) {}");
    EXPECT_FALSE(engine->ResourceLoad("none.as", bytes));
}

}  // namespace
