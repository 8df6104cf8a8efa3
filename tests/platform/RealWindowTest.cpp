// test-lock: x-display
// The engine with a real window on an X display (CI runs the tests under Xvfb at 1024x768, with
// no window manager and no sound device).
#include "platform/FileSystem.h"
#include "platform/ViewFit.h"
#include "support/HeadlessEngine.h"
#include "support/XDisplayHold.h"
#include "support/XScreenShot.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace {

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
constexpr int kMark = 40;  // corner squares of the view, in view pixels
constexpr std::uint32_t kGrey = 0x808080, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

int g_nFrames = 0;
int g_nRestores = 0;
int g_nFramesInSecond = 0;

bool CountRestore()
{
    ++g_nRestores;
    return false;
}

void DrawSquare(IEngine& engine, float x, float y, float size, std::uint32_t rgb)
{
    EngineQuad quad;
    const float xs[4] = {x, x + size, x + size, x}, ys[4] = {y, y, y + size, y + size};
    for (int i = 0; i < 4; ++i) {
        quad.v[i].x = xs[i];
        quad.v[i].y = ys[i];
        quad.v[i].col = 0xFF000000u | rgb;
    }
    engine.RenderQuad(quad);
}

bool DrawThreeFrames()
{
    IEngine* engine = engine2dCreate(kEngineVersion);
    engine->BeginScene();
    engine->Clear(0xFF102030);
    DrawSquare(*engine, 0, 0, 100, kYellow);
    engine->EndScene();
    engine->Release();
    return ++g_nFrames == 3;
}

// The view with a square of its own colour in each corner, and, while g_nWalk is above 0, two
// small squares far apart that walk off the pixel grid up to step g_nWalk (from step g_nStep on),
// then stand. Ends with three frames of the last picture.
int g_nWalk = 0, g_nStep = 0;
bool DrawMarkedCorners()
{
    IEngine* engine = engine2dCreate(kEngineVersion);
    engine->BeginScene();
    engine->Clear(0xFF000000u | kGrey);
    DrawSquare(*engine, 0, 0, kMark, kRed);
    DrawSquare(*engine, kViewWidth - kMark, 0, kMark, kGreen);
    DrawSquare(*engine, 0, kViewHeight - kMark, kMark, kBlue);
    DrawSquare(*engine, kViewWidth - kMark, kViewHeight - kMark, kMark, kYellow);
    const float step = static_cast<float>(std::min(g_nStep + ++g_nFrames, g_nWalk));
    if (g_nWalk > 0) {
        DrawSquare(*engine, 200 + 13.3f * step, 150 + 5.7f * step, 25, kBlue);
        DrawSquare(*engine, 560 - 9.1f * step, 520 - 3.3f * step, 16, kRed);
    }
    engine->EndScene();
    engine->Release();
    return g_nFrames >= std::max(g_nWalk - g_nStep, 0) + 3;
}

bool CountFramesOfTheSecondSecond()
{
    IEngine* engine = engine2dCreate(kEngineVersion);
    const float time = engine->GetTime();
    engine->BeginScene();
    engine->Clear(0xFF000000u | kGrey);
    engine->EndScene();
    engine->Release();
    if (time >= 0.5f && time < 1.5f)
        ++g_nFramesInSecond;
    return time >= 1.5f;
}

// The picture shows the marked view, scaled evenly and centred, grey where only grey was drawn;
// bars, if any, stay black: nothing of a picture drawn earlier at another size.
void ExpectWholeView(const XScreenShot& shot)
{
    const ViewRect view = FitView(kViewWidth, kViewHeight, shot.width, shot.height);
    const int left = view.x + 3, top = view.y + 3;
    const int right = view.x + view.width - 4, bottom = view.y + view.height - 4;
    EXPECT_EQ(shot.At(left, top), kRed);
    EXPECT_EQ(shot.At(right, top), kGreen);
    EXPECT_EQ(shot.At(left, bottom), kBlue);
    EXPECT_EQ(shot.At(right, bottom), kYellow);
    EXPECT_EQ(shot.At(shot.width / 2, shot.height / 2), kGrey);
    const int side = kMark * view.width / kViewWidth;  // a corner square keeps its shape
    EXPECT_EQ(shot.At(left + side - 6, top + side - 6), kRed);
    EXPECT_EQ(shot.At(left + side + 3, top + side + 3), kGrey);
    std::size_t stray = 0;
    for (int py = 0; py < shot.height; ++py)
        for (int px = 0; px < shot.width; ++px)
            stray += (px < view.x || px >= view.x + view.width || py < view.y || py >= view.y + view.height) && shot.At(px, py) != 0;
    for (const auto& at : {std::pair<int, int>{400, 30}, {400, 570}, {30, 300}, {770, 300}, {100, 560}, {700, 40}})
        stray += shot.At(view.x + at.first * view.width / kViewWidth, view.y + at.second * view.height / kViewHeight) != kGrey;
    EXPECT_EQ(stray, 0u) << "pixels of an earlier picture";
}

void ExpectWholeViewOnTheScreen()
{
    XScreenShot shot;
    ASSERT_TRUE(GrabXScreen(shot));
    ExpectWholeView(shot);
}

// The window of that title as another X client (a window manager) finds it; 0 when none is.
unsigned long WindowNamed(const XDisplayHold& display, const char* title)
{
    using Window = unsigned long;
    auto root = display.Function<Window (*)(void*)>("XDefaultRootWindow");
    auto tree = display.Function<int (*)(void*, Window, Window*, Window*, Window**, unsigned*)>("XQueryTree");
    auto fetch = display.Function<int (*)(void*, Window, char**)>("XFetchName");
    auto release = display.Function<int (*)(void*)>("XFree");
    Window rootWindow = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (root == nullptr || tree == nullptr || fetch == nullptr || release == nullptr ||
        tree(display.Display(), root(display.Display()), &rootWindow, &parent, &children, &count) == 0)
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (fetch(display.Display(), children[i], &name) != 0 && name != nullptr) {
            if (std::string(name) == title)
                found = children[i];
            release(name);
        }
    }
    if (children != nullptr)
        release(children);
    return found;
}

// One engine per test over a root folder of its own; skipped without an X display.
class RealWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no X display";
        // Shutdown closes the engine's connections: without this one the server would start over
        // then, and refuse the window of the next Initiate.
        ASSERT_TRUE(m_display.Open()) << "the X display takes no connection";
        m_root = MakeTempRoot();
        fs_layer::SetRootFolder(m_root);
        EngineSetOptions(EngineOptions());
        m_pEngine.reset(engine2dCreate(kEngineVersion));
        ASSERT_NE(m_pEngine, nullptr);
        g_nFrames = 0;
        g_nWalk = g_nStep = 0;
    }

    void TearDown() override
    {
        if (m_pEngine != nullptr)
            m_pEngine->Shutdown();
        m_pEngine.reset();
        if (m_root.empty())
            return;
        fs_layer::SetRootFolder(fs_layer::DefaultRootFolder());
        RemoveTree(m_root);
    }

    void RunAgain()
    {
        g_nFrames = 0;
        EXPECT_TRUE(m_pEngine->RunMainLoop());
    }

    XDisplayHold m_display;  // first: outlives the engine's windows
    std::string m_root;
    EnginePtr m_pEngine;
};

}  // namespace

TEST_F(RealWindow, OpensDrawsPresentsAndClosesOnTheDisplay)
{
    IEngine* engine = m_pEngine.get();
    engine->SetState(EState::Title, "Palmora test");
    engine->SetState(EState::Windowed, true);
    engine->SetState(EState::FrameFunc, &DrawThreeFrames);
    ASSERT_TRUE(engine->Initiate());
    EXPECT_FALSE(engine->IsHeadless());
    int width = 0, height = 0, bpp = 0;
    engine->GetDesktopSize(width, height, bpp);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_TRUE(engine->RunMainLoop());
    EXPECT_EQ(g_nFrames, 3);
    ASSERT_TRUE(engine->SaveScreenshot((m_root + "/shot.png").c_str()));
    const HTexture shot = engine->TextureLoad("shot.png");
    ASSERT_NE(shot, 0u);
    const std::uint32_t* p = engine->TextureLock(shot, true, 50, 50, 60, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0xFFFFFF00u);
    EXPECT_EQ(p[59], 0xFF102030u);
    engine->TextureUnlock(shot);

    // Switching to full screen and back rebuilds like a display reset: the game is told.
    engine->SetState(EState::RestoreFunc, &CountRestore);
    engine->SetState(EState::Windowed, false);
    EXPECT_EQ(engine->GetState(EState::Windowed), 0);
    engine->SetState(EState::Windowed, true);
    EXPECT_EQ(g_nRestores, 2);
    RunAgain();
}

TEST_F(RealWindow, FullScreenShowsTheWholeViewScaledEvenlyAndCentred)
{
    // Without a window manager nobody resizes a window that asks for full screen: the engine must
    // cover the display itself, whether it starts so or switches later (Alt+Enter).
    IEngine* engine = m_pEngine.get();
    engine->SetState(EState::ScreenWidth, kViewWidth);
    engine->SetState(EState::ScreenHeight, kViewHeight);
    engine->SetState(EState::Windowed, false);
    engine->SetState(EState::FrameFunc, &DrawMarkedCorners);
    ::testing::internal::CaptureStderr();
    const bool initiated = engine->Initiate();
    // No sound device here: the audio libraries' complaints stay off stderr.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(initiated);
    RunAgain();
    {
        SCOPED_TRACE("started full screen");
        ExpectWholeViewOnTheScreen();
    }
    // Frames that change small boxes show them alone where GLX can copy part of the back buffer:
    // the pixels must come out as a whole present gives them (a switch of the window's mode
    // makes the next present whole), nothing left of the squares' walk and nothing missing.
    XScreenShot walked, whole;
    g_nWalk = 20;
    RunAgain();
    ASSERT_TRUE(GrabXScreen(walked));
    engine->SetState(EState::Windowed, true);
    engine->SetState(EState::Windowed, false);
    g_nStep = g_nWalk;
    RunAgain();
    ASSERT_TRUE(GrabXScreen(whole));
    ASSERT_EQ(whole.rgb.size(), walked.rgb.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < whole.rgb.size(); ++i)
        differ += whole.rgb[i] != walked.rgb[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << "screen pixels that differ from the whole present";
    g_nWalk = g_nStep = 0;
    engine->SetState(EState::Windowed, true);
    RunAgain();
    engine->SetState(EState::Windowed, false);
    RunAgain();
    {
        SCOPED_TRACE("switched back to full screen");
        ExpectWholeViewOnTheScreen();
    }
}

TEST_F(RealWindow, FramesAreHeldToSixtyASecondWithoutVerticalSync)
{
    // Xvfb has no vertical sync; an unheld loop would draw hundreds of frames a second there.
    m_pEngine->SetState(EState::Windowed, true);
    m_pEngine->SetState(EState::FrameFunc, &CountFramesOfTheSecondSecond);
    ASSERT_TRUE(m_pEngine->Initiate());
    EXPECT_TRUE(m_pEngine->RunMainLoop());
    EXPECT_LE(g_nFramesInSecond, 63);
    EXPECT_GE(g_nFramesInSecond, 10);  // it does run (a busy machine may not reach 60)
}

TEST_F(RealWindow, AWindowResizedFromOutsideShowsItsWholeViewAtTheNewSize)
{
    // Frames that change small boxes are shown box by box; after a window manager (here another
    // client) resizes the window, the whole view must show at the new size, not boxes over the
    // earlier picture.
    IEngine* engine = m_pEngine.get();
    engine->SetState(EState::Title, "Palmora resize test");
    engine->SetState(EState::Windowed, true);
    engine->SetState(EState::FrameFunc, &DrawMarkedCorners);
    ASSERT_TRUE(engine->Initiate());
    g_nWalk = 30;
    RunAgain();
    const unsigned long window = WindowNamed(m_display, "Palmora resize test");
    ASSERT_NE(window, 0u);
    auto resize = m_display.Function<int (*)(void*, unsigned long, unsigned, unsigned)>("XResizeWindow");
    auto sync = m_display.Function<int (*)(void*, int)>("XSync");
    for (const auto& size : {std::pair<unsigned, unsigned>{900, 680}, {640, 560}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        resize(m_display.Display(), window, size.first, size.second);
        sync(m_display.Display(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        g_nStep = 0;
        g_nWalk = 60;  // two seconds of small boxes after the resize
        RunAgain();
        XScreenShot shot;
        ASSERT_TRUE(GrabXScreen(shot, window));
        ASSERT_EQ(shot.width, static_cast<int>(size.first));
        ASSERT_EQ(shot.height, static_cast<int>(size.second));
        KeepXShot(shot, "window_resized_" + std::to_string(shot.width) + "x" + std::to_string(shot.height));
        ExpectWholeView(shot);
    }
}

// The screen as the checks above read it. xwd dumps this screen at 32 bits a pixel, but once a
// window of another visual is on it (a GTK dialog), it packs 24-bit pixels in rows as long as
// 32-bit ones: read at the rows' length, the picture came out squeezed to three quarters.
TEST(XScreenDump, PixelsAreReadAtTheirOwnSizeWhateverTheRowLength)
{
    constexpr std::uint32_t kWidth = 5, kHeight = 2;
    const std::vector<std::uint32_t> pixels = {kRed, kGreen, kBlue, kYellow, kGrey, 0x123456, 0, 0xFFFFFF, kRed, kBlue};
    for (const auto& [bits, rowBytes] : {std::pair<std::uint32_t, std::uint32_t>{32, 20}, {24, 16}, {24, 20}}) {
        SCOPED_TRACE(std::to_string(bits) + " bits a pixel, " + std::to_string(rowBytes) + " bytes a row");
        std::vector<std::uint8_t> dump;
        // The header, no window name: a true-colour ZPixmap of depth 24, lowest byte first, no colours.
        for (std::uint32_t field : {100u, 7u, 2u, 24u, kWidth, kHeight, 0u, 0u, 32u, 0u, 32u, bits, rowBytes, 4u,
                                    0xFF0000u, 0xFF00u, 0xFFu, 8u, 256u, 0u, kWidth, kHeight, 0u, 0u, 0u})
            for (int shift = 24; shift >= 0; shift -= 8)
                dump.push_back(static_cast<std::uint8_t>(field >> shift));
        const std::uint32_t size = bits / 8;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            std::vector<std::uint8_t> row(rowBytes, 0);
            for (std::uint32_t i = 0; i < kWidth * size; ++i)  // each pixel's bytes, lowest first
                row[i] = static_cast<std::uint8_t>(pixels[y * kWidth + i / size] >> (8 * (i % size)));
            dump.insert(dump.end(), row.begin(), row.end());
        }
        XScreenShot shot;
        ASSERT_TRUE(ParseXwd(dump, shot));
        EXPECT_EQ(shot.rgb, pixels);
    }
}
