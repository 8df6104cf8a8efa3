// test-cost: 10
// JourneyTest.cpp: the program played as a player plays it, headless, with scripted mouse and
// keys only: the first start, every fade on a newcomer's way to her first table, the players and
// high scores, the options across a restart, and the exit question. Screenshots are checked where
// the script expects a window.
#include "app/GameRunRoot.h"
#include "progress/CHiScoreTable.h"
#include "progress/CProfileStore.h"
#include "screens/GameScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Places in the view, as the bundled data lays the menu and its popups out.
using Point = ScreenPoint;
constexpr Point kPlayerPlank{398, 559}, kOptionsPlank{575, 558}, kExitPlank{717, 558}, kScoresPlank{209, 558};
constexpr Point kYes{310, 370}, kNo{490, 370};                              // the yes/no windows
constexpr Point kListOk{240, 540}, kListNew{400, 540}, kListDelete{560, 540};  // the player list
constexpr Point kRow1{400, 100};
constexpr Point kScoresClassic{490, 112}, kScoresOk{400, 540};
constexpr Point kMusicThumb{510, 230}, kCursorBox{216, 400}, kOptionsOk{400, 472};
constexpr Point kWindowTop{400, 182};  // the gold frame of a small window standing in the middle
constexpr Point kStorySign{190, 240}, kPlay{676, 456};                      // the menu's Story, the map's Play
constexpr int kFadeFrames = 31;  // a fade through black, either way, at 500 alpha a second

// A drag along a line, frames counted from the menu.
std::string Drag(int frame, Point from, int dx)
{
    std::string script = std::to_string(frame) + " move " + std::to_string(from.x) + " " + std::to_string(from.y) +
                         "\n" + std::to_string(frame + 1) + " down 1\n";
    for (int i = 1; i <= 5; ++i)
        script += std::to_string(frame + 1 + i) + " move " + std::to_string(from.x + dx * i / 5) + " " +
                  std::to_string(from.y) + "\n";
    return script + std::to_string(frame + 8) + " up 1\n";
}

bool IsGold(std::uint32_t argb)
{
    return (argb >> 16 & 0xFF) > 180 && (argb & 0xFF) < 130;
}

class JourneyTest : public GameRunRoot {
protected:
    void SetUp() override
    {
        GameRunRoot::SetUp();
        RegisterGameScreens();
    }

    void SavePlayers(const std::vector<std::string>& names)
    {
        fs_layer::SetRootFolder(m_root);
        CProfileStore store;
        for (const std::string& name : names)
            store.NewPlayer(name, true);
    }

    std::vector<std::string> SavedPlayers()
    {
        fs_layer::SetRootFolder(m_root);
        CProfileStore store;
        std::vector<std::string> names;
        store.GetPlayerNames(names);
        return names;
    }
};

TEST_F(JourneyTest, AnEmptyDataFolderStartsIntoTheMenuWithTheNewPlayerAndANameIsSaved)
{
    ASSERT_EQ(Run(60, "", 40, "journey_first_start"), 0);
    EXPECT_TRUE(IsGold(ShotPixel(kWindowTop.x, kWindowTop.y))) << "the new-player window stands";
    EXPECT_TRUE(SavedPlayers().empty());

    ASSERT_EQ(Run(90, Type(10, "ANNA") + Key(40, 13), 70, "journey_named"), 0);
    EXPECT_EQ(SavedPlayers(), std::vector<std::string>{"ANNA"});
    EXPECT_FALSE(IsGold(ShotPixel(kWindowTop.x, kWindowTop.y))) << "the window has gone";
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

// A newcomer's way to her first table, with a picture of every frame of each fade: the start, the
// menu, the story map and the table each fade in over their own picture, brighter frame by frame.
// The only wholly black frame of a switch is the one its fade-out ends in; the menu stands the
// frame its fade-in ends.
TEST_F(JourneyTest, EveryFadeInOnANewcomersWayToHerFirstTableUncoversItsScreen)
{
    const int menu = MenuFrame();
    // The frames the fade-outs end in, counted from the menu: the loading screen's, and those a
    // click's release starts (two frames after its move) to the map and to the table.
    const std::vector<int> swaps = {-kFadeFrames, 90 + 2 + kFadeFrames, 570 + 2 + kFadeFrames};
    std::string script = Type(10, "ANNA") + Key(40, 13) + Click(90, kStorySign) + Click(570, kPlay);
    auto name = [](int frame) { return "fade" + std::to_string(frame); };
    for (int frame = 1; frame <= kFadeFrames; ++frame)
        script += Shot(frame - menu, name(frame - menu));  // the very first frames
    for (int swap : swaps)
        for (int frame = swap; frame <= swap + kFadeFrames; ++frame)
            script += Shot(frame, name(frame));
    ASSERT_EQ(Run(swaps.back() + kFadeFrames, script), 0);
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());

    auto fadesIn = [&](int from, int last) {
        for (int frame = from; frame < last; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame + menu));
            const double now = ShotBrightness(name(frame)), next = ShotBrightness(name(frame + 1));
            EXPECT_GT(now, 0.0) << "wholly black";
            EXPECT_GE(next, now) << "the picture behind the fade changed";
        }
    };
    fadesIn(1 - menu, kFadeFrames - 1 - menu);
    for (int swap : swaps) {
        EXPECT_EQ(ShotBrightness(name(swap)), 0.0) << "the fade-out ends in black in frame " << swap + menu;
        fadesIn(swap + 1, swap + kFadeFrames - 1);
    }
    EXPECT_EQ(swaps.front() + kFadeFrames, 0) << "the menu stands once its fade-in is over";
    EXPECT_GT(ShotBrightness(name(swaps.back() + kFadeFrames)), 100.0) << "the table, in daylight";
}

TEST_F(JourneyTest, PlayersAreAddedSelectedAndDeletedAndTheHighScoresShowBothTables)
{
    SavePlayers({"ANNA"});
    {
        CHiScoreTable scores;
        scores.AddScore(1, "BOB", 1, 4200);
    }
    std::string script = Click(5, kPlayerPlank);                     // the list
    script += Click(50, kListNew) + Type(95, "BOB") + Key(110, 13);  // a new player, now current
    script += Click(150, kRow1);                                     // ANNA again
    script += Click(170, kListDelete) + Click(215, kYes);            // and she goes
    script += Click(250, kListOk);
    script += Click(290, kScoresPlank) + Click(335, kScoresClassic);  // the classic table
    ASSERT_EQ(Run(360, script, 345, "journey_scores"), 0);
    EXPECT_EQ(SavedPlayers(), std::vector<std::string>{"BOB"});
    EXPECT_TRUE(IsGold(ShotPixel(310, 112))) << "the high scores stand with their buttons";

    fs_layer::SetRootFolder(m_root);
    CHiScoreTable scores;
    EXPECT_STREQ(scores.GetName(1, 0), "BOB");
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(JourneyTest, OptionsChangeTheVolumeAndACursorThatSurviveARestart)
{
    SavePlayers({"ANNA"});
    std::string script = Click(5, kOptionsPlank);
    script += Drag(50, kMusicThumb, -200) + Click(70, kCursorBox);
    script += Click(90, kOptionsOk);
    ASSERT_EQ(Run(120, script, 80, "journey_options"), 0);
    EXPECT_TRUE(IsGold(ShotPixel(kCursorBox.x - 14, kCursorBox.y))) << "the options stand";
    ASSERT_EQ(Run(5), 0);  // a restart that changes nothing

    fs_layer::SetRootFolder(m_root);
    CProfileStore store;
    EXPECT_LT(store.m_current.m_nMusicVolume, 20);
    EXPECT_EQ(store.m_current.m_nEffectVolume, 100);
    EXPECT_EQ(store.m_bSoftwareCursor, 1);
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(JourneyTest, ExitAsksAndNoStaysWhileYesEndsTheProgramWithEverythingSaved)
{
    SavePlayers({"ANNA"});
    ASSERT_EQ(Run(100, Click(5, kExitPlank) + Click(50, kNo), 45, "journey_exit_question"), 0);
    EXPECT_TRUE(IsGold(ShotPixel(kWindowTop.x, kWindowTop.y))) << "the question stands";
    ASSERT_EQ(Run(100, Click(5, kExitPlank) + Click(50, kNo), 90), 0);
    EXPECT_TRUE(ScreenshotTaken()) << "no goes on playing";
    EXPECT_FALSE(IsGold(ShotPixel(kWindowTop.x, kWindowTop.y)));

    // Yes ends the loop at once: the frame the screenshot waits for never comes.
    ASSERT_EQ(Run(200, Click(5, kExitPlank) + Click(50, kYes), 150), 0);
    EXPECT_FALSE(ScreenshotTaken());
    EXPECT_EQ(SavedPlayers(), std::vector<std::string>{"ANNA"});
    EXPECT_TRUE(std::filesystem::exists(m_root + "/data/hiscores.dat"));
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

}  // namespace
