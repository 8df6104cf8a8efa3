// test-cost: 20
// StoryRunTest.cpp: the whole program, headless, played with scripted mouse and keys only: from
// the main menu onto the story map's first visit, into the first level and, through the game's
// menu and its question, back onto the map; and a level won (in cheat mode) whose new rank leads
// back onto the map, which shows the player's medals from its first frame.
#include "app/GameRunRoot.h"
#include "progress/CProfileStore.h"
#include "screens/GameScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Point = ScreenPoint;
constexpr Point kStorySign{190, 240}, kPlay{676, 460}, kPlayFace{605, 445};
constexpr Point kQuitToMap{398, 316}, kYes{310, 370};  // the game's menu and its question
constexpr Point kResultOk{400, 505}, kRankOk{400, 472};
// On the first island's map: the rims of the first and third levels' buttons (a medal's colour, or
// the grey of a padlock) and the middle of the fourth one's (blue when it is open).
constexpr Point kFirstLevelRim{84, 421}, kThirdLevelRim{315, 410}, kFourthLevel{430, 320};
constexpr int kVkEnd = 0x23;

int Red(std::uint32_t argb) { return static_cast<int>(argb >> 16 & 0xFF); }
int Green(std::uint32_t argb) { return static_cast<int>(argb >> 8 & 0xFF); }
int Blue(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }

bool IsGreen(std::uint32_t argb)
{
    return Green(argb) > 120 && Red(argb) < 110;
}

// The colours hold while the map fades in: a fade darkens every channel alike.
bool IsMedal(std::uint32_t argb)
{
    return Red(argb) * 2 > Blue(argb) * 3;  // bronze and gold are warm; a padlock's rim is grey
}

bool IsOpenLevel(std::uint32_t argb)
{
    return Blue(argb) * 2 > Red(argb) * 3;
}

class StoryRunTest : public GameRunRoot {
protected:
    void SetUp() override
    {
        GameRunRoot::SetUp();
        RegisterGameScreens();  // as the program does before it starts
    }
};

}  // namespace

TEST_F(StoryRunTest, MenuToTheMapsFirstVisitIntoTheFirstLevelAndBackToTheMap)
{
    fs_layer::SetRootFolder(m_root);
    {
        CProfileStore store;
        store.NewPlayer("ANNA", true);
    }
    // The map sails in (fade, journey, the wait for the level panel), Play, the level, Escape,
    // the menu's way back to the map and yes.
    std::string script = Click(5, kStorySign) + Click(480, kPlay);
    script += "800 keydown 27\n801 keyup 27\n" + Click(840, kQuitToMap) + Click(890, kYes);
    ASSERT_EQ(Run(1100, script, 1100, "run_story_back_on_the_map"), 0);
    EXPECT_TRUE(IsGreen(ShotPixel(kPlayFace.x, kPlayFace.y))) << "the map's Play button stands again";

    fs_layer::SetRootFolder(m_root);
    CProfileStore store;
    EXPECT_EQ(store.m_current.m_bMapVisited, 1);
    EXPECT_EQ(store.m_current.m_bStoryLevelPlayed, 1);
    EXPECT_EQ(store.m_current.m_nCardBack, 0) << "a game screen was built";
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(StoryRunTest, AfterANewRankTheMapShowsTheMedalsAndOpenLevelsFromItsFirstFrame)
{
    // Bronze and silver on the first two levels (3 medal points): any medal on the third one
    // reaches the next rank. The cheat mode's End wins the level; OK on the result, then on the
    // new rank, leads back to the map, looked at every other frame as it fades in.
    fs_layer::SetRootFolder(m_root);
    {
        CProfileStore store;
        store.NewPlayer("ANNA", true);
        PlayerRecord& record = store.m_current;
        record.m_bMapVisited = record.m_bStoryLevelPlayed = 1;
        record.m_introShown.fill(1);
        record.m_nTableValue1 = 5;  // the lamp's windows were seen long ago
        record.m_nTableValue2 = 10;
        record.m_storyLevels[0] = kLevelBronze;
        record.m_storyLevels[1] = kLevelSilver;
        record.m_storyLevels[2] = kLevelOpen;
        record.m_nSelectedStory = 2;
        ASSERT_TRUE(store.Save());
    }
    const int won = 830;
    std::string script = Click(5, kStorySign) + Click(480, kPlay) + Type(800, "BRISKORN") + Key(won, kVkEnd);
    script += Click(won + 900, kResultOk) + Click(won + 1000, kRankOk);
    const int first = won + 1003, last = won + 1200;
    std::vector<std::string> shots;
    for (int frame = first; frame <= last; frame += 2) {
        shots.push_back("rank_map_" + std::to_string(frame - first));
        script += Shot(frame, shots.back());
    }
    ASSERT_EQ(Run(last, script), 0);

    const std::vector<std::vector<std::uint32_t>> pixels =
        ShotPixels(shots, {kPlayFace, kFirstLevelRim, kThirdLevelRim, kFourthLevel});
    int shown = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const std::uint32_t play = pixels[i][0];
        if (Green(play) < 40 || Green(play) < 2 * Red(play) || Green(play) < 2 * Blue(play))
            continue;  // the map does not show yet
        ++shown;
        SCOPED_TRACE(shots[i]);
        EXPECT_TRUE(IsMedal(pixels[i][1])) << "the first level's bronze";
        EXPECT_TRUE(IsMedal(pixels[i][2])) << "the medal just won";
        EXPECT_TRUE(IsOpenLevel(pixels[i][3])) << "the level it opened";
    }
    EXPECT_GT(shown, 30) << "the map came back";

    fs_layer::SetRootFolder(m_root);
    CProfileStore store;
    EXPECT_EQ(store.m_current.m_nRank, 1);
    EXPECT_GE(store.m_current.m_storyLevels[2], kLevelBronze);
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}
