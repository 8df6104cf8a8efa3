// test-lock: x-display
// test-cost: 80
// The game program itself on the X display (CI runs the tests under Xvfb at 1024x768, with no
// window manager and no sound device): full screen as a player starts it (as `make play` does),
// up to the main menu with the first start's new-player window, a second start, and the stop
// signals that end it on the menu, in a level, in its first milliseconds and while a sound server
// never answers.
#include "app/GameMain.h"
#include "platform/FileSystem.h"
#include "platform/SingleInstance.h"
#include "progress/CProfileStore.h"
#include "support/GameProcess.h"
#include "support/HeadlessEngine.h"
#include "support/LoadAllowance.h"
#include "support/SilentSoundServer.h"
#include "support/TempPath.h"
#include "support/XDisplayHold.h"
#include "support/XPointer.h"
#include "support/XScreenShot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts the game with its stderr going to a file.
bool StartGame(GameProcess& game, const fs::path& root, const fs::path& errors)
{
    return game.Start({"--root", root.string()}, (root.parent_path() / "run").string(), "/dev/null", errors.string());
}

// SIGTERM, SIGINT or SIGHUP ends the game promptly with 0, its data folder unlocked.
void ExpectStoppedBy(GameProcess& game, int signal, const fs::path& root)
{
    const GameProcess::StopCost stop = game.StopWith(signal, std::chrono::seconds(30));
    EXPECT_EQ(stop.code, 0);
    EXPECT_LT(stop.cpu.count(), StopCpuLimit(stop).count()) << "ms of processor time from the signal to the end";
    EXPECT_LT(stop.wall.count(), StopWallLimit().count()) << "ms from the signal to the end";
    CSingleInstance lock(kGameTitle, root.string());
    EXPECT_TRUE(lock.Acquire()) << "the data folder's lock is released";
}

struct ViewPoint {
    int x, y;
};

// A place of the 800 x 600 view on the full-screen X screen (scaled evenly and centred).
ViewPoint OnScreen(const XScreenShot& shot, int x, int y)
{
    const double scale = std::min(shot.width / 800.0, shot.height / 600.0);
    return {static_cast<int>((shot.width - 800 * scale) / 2 + x * scale),
            static_cast<int>((shot.height - 600 * scale) / 2 + y * scale)};
}

std::uint32_t ViewPixel(const XScreenShot& shot, int x, int y)
{
    const ViewPoint at = OnScreen(shot, x, y);
    return shot.At(at.x, at.y);
}

// Clicks the view's place and then watches the screen until `done` holds, clicking again every
// 10 s: a click during a fade-out is not taken (one during a fade-in waits for its end), and one
// during the map's opening only hurries it along. False after four minutes.
template <typename Done>
bool ClickUntil(XPointer& pointer, XScreenShot& shot, ViewPoint place, Done done)
{
    for (int attempt = 0; attempt < 480; ++attempt) {
        if (attempt % 20 == 0) {
            const ViewPoint at = OnScreen(shot, place.x, place.y);
            pointer.Click(at.x, at.y);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (GrabXScreen(shot) && done())
            return true;
    }
    return false;
}

// Watches the screen every half second until `shown` holds, while the game runs; false after
// that many looks.
template <typename Shown>
bool WatchUntil(GameProcess& game, int looks, Shown shown)
{
    for (int look = 0; look < looks && game.Wait(std::chrono::milliseconds(0)) == -1; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (shown())
            return true;
    }
    return false;
}

// The X screen once the game's view covers it: the centre and all four corners show the view
// (the menu's sky and sea, lit), not the black root window around a window that stayed small.
bool ViewCoversTheScreen(XScreenShot& shot)
{
    if (!GrabXScreen(shot))
        return false;
    return shot.At(shot.width / 2, shot.height / 2) != 0 && shot.At(0, 0) != 0 && shot.At(shot.width - 1, 0) != 0 &&
           shot.At(0, shot.height - 1) != 0 && shot.At(shot.width - 1, shot.height - 1) != 0;
}

// The main menu stands with the first start's new-player window over it: the window's gold frame
// at its top and left edges, where the full-screen view (800 x 600 scaled evenly onto the screen
// and centred) puts them, and the menu's dark bar of planks below.
bool MainMenuShown(XScreenShot& shot)
{
    if (!GrabXScreen(shot))
        return false;
    const double scale = std::min(shot.width / 800.0, shot.height / 600.0);
    const int left = static_cast<int>((shot.width - 800 * scale) / 2), top = static_cast<int>((shot.height - 600 * scale) / 2);
    auto gold = [&](int x, int y) {
        const std::uint32_t rgb = shot.At(left + static_cast<int>(x * scale), top + static_cast<int>(y * scale));
        return (rgb >> 16 & 0xFF) > 180 && (rgb & 0xFF) < 130;
    };
    const std::uint32_t bar = shot.At(left + static_cast<int>(400 * scale), top + static_cast<int>(590 * scale));
    return gold(400, 182) && gold(192, 312) && (bar >> 16 & 0xFF) < 60 && (bar & 0xFF) < 90;
}

// Whether the process has a handler of its own for the signal yet (SigCgt in /proc/PID/status).
bool Catches(pid_t pid, int signal)
{
    std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return false;
}

// A fresh copy of the bundled data set in a folder of the test's, with a runtime folder beside it.
fs::path GameRoot(const char* name)
{
    const fs::path root = fs::path(UniqueTempPath(name));
    fs::remove_all(root);
    fs::create_directories(root / "run");
    fs::copy(BundledDataFolder(), root / "game", fs::copy_options::recursive);
    return root;
}

}  // namespace

TEST(GameWindow, FullScreenCoversTheDisplayAndASecondStartSaysWhereTheLockIs)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        GTEST_SKIP() << "no X display";
    XDisplayHold hold;  // the server does not start over between the two games, nor under them
    ASSERT_TRUE(hold.Open()) << "the X display takes no connection";
    const fs::path root = GameRoot("palmora-game-window");
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);

    GameProcess first;
    ASSERT_TRUE(StartGame(first, root / "game", root / "first.err"));
    XScreenShot shot;
    const bool covered = WatchUntil(first, 120, [&] { return ViewCoversTheScreen(shot); });
    EXPECT_TRUE(covered);
    if (!covered && !shot.rgb.empty()) {
        ADD_FAILURE() << "corners " << std::hex << shot.At(0, 0) << " " << shot.At(shot.width - 1, shot.height - 1)
                      << ", centre " << shot.At(shot.width / 2, shot.height / 2);
    }
    // Loading takes some 3 s; a busy machine is slower.
    const bool menu = WatchUntil(first, 480, [&] { return MainMenuShown(shot); });
    KeepXShot(shot, "game_window_main_menu");
    EXPECT_TRUE(menu) << "the main menu with the new-player window";

    GameProcess second;
    ASSERT_TRUE(StartGame(second, root / "game", root / "second.err"));
    EXPECT_EQ(second.Wait(std::chrono::seconds(120)), 1);
    EXPECT_EQ(ReadText(root / "second.err"),
              "Palmora is already running (its lock is " + (root / "run" / "Palmora.lock").string() + ")\n");

    EXPECT_EQ(first.Wait(std::chrono::milliseconds(0)), -1) << "the first one runs on";
    ExpectStoppedBy(first, SIGTERM, root / "game");
    EXPECT_TRUE(fs::exists(root / "game" / "data" / "hiscores.dat")) << "saved as the exit saves";
    // No sound device here, yet the game's stderr stayed empty: its one log line says so.
    EXPECT_EQ(ReadText(root / "first.err"), "");
    EXPECT_NE(ReadText(root / "game" / "Palmora.log").find("[W] Engine: no audio device"), std::string::npos);
    std::error_code error;
    fs::remove_all(root, error);
}

// A level in play in the real window: SIGINT ends it without the exit question, with the exit's
// saves. The clicks come through the X server, as a player's would.
TEST(GameWindow, SigintEndsALevelInPlayWithoutAQuestion)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        GTEST_SKIP() << "no X display";
    XDisplayHold hold;  // waits out a start-over of the server left by the previous test
    ASSERT_TRUE(hold.Open()) << "the X display takes no connection";
    XPointer pointer(hold);
    if (!pointer.Open())
        GTEST_SKIP() << "no X test extension to click with";
    const fs::path root = GameRoot("palmora-game-window-level");
    fs_layer::SetRootFolder((root / "game").string());
    {
        CProfileStore store;
        store.NewPlayer("ANNA", true);  // the menu opens without the new-player window
    }

    GameProcess game;
    ASSERT_TRUE(StartGame(game, root / "game", root / "game.err"));
    XScreenShot shot;
    ASSERT_TRUE(WatchUntil(game, 480, [&] {
        const std::uint32_t bar = GrabXScreen(shot) ? shot.At(shot.width / 2, shot.height - 8) : 0xFFFFFF;
        return (bar >> 16 & 0xFF) < 60 && (bar & 0xFF) < 90 && shot.At(shot.width / 2, shot.height / 4) != 0;
    })) << "the main menu";
    // Clicks wait for what they lead to, since a busy machine slows the game down: the story sign
    // to the map with its green Play button, Play to the table with its top bar of planks.
    auto playShown = [&] {
        const std::uint32_t rgb = ViewPixel(shot, 605, 445);
        return (rgb >> 8 & 0xFF) > 120 && (rgb >> 16 & 0xFF) < 110;
    };
    auto tableShown = [&] {
        const std::uint32_t rgb = ViewPixel(shot, 400, 30);
        return (rgb >> 16 & 0xFF) > 60 && (rgb >> 16 & 0xFF) < 160 && (rgb & 0xFF) < 90;
    };
    EXPECT_TRUE(ClickUntil(pointer, shot, {190, 240}, playShown)) << "the story map";
    EXPECT_TRUE(ClickUntil(pointer, shot, {676, 460}, tableShown)) << "a level";
    KeepXShot(shot, "game_window_level");
    ExpectStoppedBy(game, SIGINT, root / "game");

    fs_layer::SetRootFolder((root / "game").string());
    {
        CProfileStore store;  // it saves when it goes: before the root folder is given back
        EXPECT_EQ(store.m_current.m_bStoryLevelPlayed, 1) << "a level was started";
        EXPECT_EQ(store.m_current.m_nCardBack, 0) << "a game screen was built";
    }
    EXPECT_EQ(ReadText(root / "game.err"), "");
    fs_layer::SetRootFolder(fs_layer::DefaultRootFolder());
    std::error_code error;
    fs::remove_all(root, error);
}

// SIGTERM in the game's first milliseconds, in a window and headless, ends it with 0 and nothing
// on stderr, wherever its start stands: the program takes the signals first. A busy machine may
// stretch the system's loading of the program past the moment, so the signal waits for the
// program's handler; at 0 ms it goes to a program started with it blocked, as a launcher may.
// First of all (-1) a preloaded library raises it while the system sets the libraries up, after
// the program's pre-initialisers: a handler made later (in main) would let it end the program.
TEST(GameWindow, AStopInTheFirstMillisecondsEndsTheGameWithZero)
{
    const char* display = std::getenv("DISPLAY");
    const bool windows = display != nullptr && display[0] != '\0';
    XDisplayHold hold;
    if (windows) {
        ASSERT_TRUE(hold.Open()) << "the X display takes no connection";
    }
    const fs::path root = GameRoot("palmora-game-window-early");
    for (const bool window : {false, true}) {
        for (const int ms : {-1, 0, 10, 20, 30, 40, 50}) {
            if (window && !windows)
                continue;
            SCOPED_TRACE(std::string(window ? "in a window" : "headless") + ", SIGTERM at " + std::to_string(ms) + " ms");
            std::vector<std::string> args = {"--root", (root / "game").string()};
            if (!window)
                args.insert(args.begin(), "--headless");
            GameProcess game;
            if (ms == 0)
                game.blocked = {SIGTERM};
            if (ms < 0)
                game.runner = PreloadRunner((root / "bin").string(), "raise_at_load", {"RAISE_AT_LOAD=15"});
            const auto start = std::chrono::steady_clock::now();
            ASSERT_TRUE(game.Start(args, (root / "run").string(), "/dev/null", (root / "early.err").string()));
            const auto since = [&] {
                return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            };
            std::chrono::microseconds caught{-1};
            while (ms > 0 && (since() < std::chrono::milliseconds(ms) || caught.count() < 0) && since() < std::chrono::minutes(1)) {
                if (caught.count() < 0 && Catches(game.Pid(), SIGTERM))
                    caught = since();
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            EXPECT_TRUE(ms <= 0 || caught.count() >= 0) << "no handler of its own within a minute";
            const auto sent = since();
            ASSERT_TRUE(ms < 0 || game.Signal(SIGTERM));
            EXPECT_EQ(game.Wait(std::chrono::seconds(120)), 0)
                << "the handler was in place at " << caught.count() / 1000.0 << " ms, the signal went at "
                << sent.count() / 1000.0 << " ms";
            EXPECT_EQ(ReadText(root / "early.err"), "");
            CSingleInstance lock(kGameTitle, (root / "game").string());
            EXPECT_TRUE(lock.Acquire()) << "the data folder's lock is released";
        }
    }
    if (!windows)
        GTEST_SKIP() << "no X display: the stops in a window did not run";
    std::error_code error;
    fs::remove_all(root, error);
}

// A sound server that takes the connection and never answers (a hung daemon) holds the window's
// search for a sound device in its connect for some 25 s. The game plays on meanwhile, muted, and
// SIGTERM ends it as promptly as ever, with 0 and the exit's saves: its end does not wait for a
// device still opening.
TEST(GameWindow, ASoundServerThatNeverAnswersKeepsNeitherTheGameNorItsEndWaiting)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        GTEST_SKIP() << "no X display";
    XDisplayHold hold;
    ASSERT_TRUE(hold.Open()) << "the X display takes no connection";
    const fs::path root = GameRoot("palmora-game-window-sound");
    CSilentSoundServer server;
    ASSERT_TRUE(server.Listen((root / "pulse.sock").string()));

    GameProcess game;
    game.runner = {"env", "PULSE_SERVER=" + server.PulseServer()};
    ASSERT_TRUE(StartGame(game, root / "game", root / "game.err"));
    if (!game.WaitUntil([&] { return server.Connected(); }, std::chrono::seconds(600))) {
        const std::string log = ReadText(root / "game" / "Palmora.log");
        ASSERT_NE(log.find("Engine: "), std::string::npos) << log;
        GTEST_SKIP() << "the search for a sound device did not try the PulseAudio server";
    }
    XScreenShot shot;
    EXPECT_TRUE(WatchUntil(game, 480, [&] { return MainMenuShown(shot); }))
        << "the main menu with the new-player window, while the search still waits";
    const std::string before = ReadText(root / "game" / "Palmora.log");
    EXPECT_TRUE(before.find("[W] Engine: no audio device") == std::string::npos &&
                before.find("[I] Engine: audio device open") == std::string::npos)
        << "the search is still waiting:\n" << before;

    const GameProcess::StopCost stop = game.StopWith(SIGTERM, std::chrono::seconds(60));
    EXPECT_EQ(stop.code, 0);
    EXPECT_LT(stop.wall.count(), ClockAllowance(std::chrono::milliseconds(3000)).count()) << "ms from the signal to the end";
    EXPECT_TRUE(fs::exists(root / "game" / "data" / "hiscores.dat")) << "saved as the exit saves";
    const std::string log = ReadText(root / "game" / "Palmora.log");
    EXPECT_NE(log.find("[I] Engine: the search for an audio device had not ended; it is not waited for"), std::string::npos)
        << log;
    EXPECT_EQ(ReadText(root / "game.err"), "");
    CSingleInstance lock(kGameTitle, (root / "game").string());
    EXPECT_TRUE(lock.Acquire()) << "the data folder's lock is released";
    std::error_code error;
    fs::remove_all(root, error);
}
