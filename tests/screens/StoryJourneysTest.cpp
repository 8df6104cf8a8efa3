// test-cost: 90
// StoryJourneysTest.cpp: the story played as a player plays it, headless: the map and its bonus
// and hardcore levels, broken levels, a newcomer's first level with its tutorial, the recorded win
// and what it brings, the move lamp's windows over three starts, and every way to the map watched
// frame by frame. The first level's journey runs in three parts, each from a folder saved as the
// part before leaves her.
#include "PlayerJourneyTestRoot.h"

namespace {

class StoryJourneysTest : public PlayerJourneyTestRoot {};

}  // namespace

TEST_F(StoryJourneysTest, TheIslandsBonusAndHardcoreLevelsStartFromTheMapAndLeaveThroughTheMenu)
{
    // The player's first start showed the lamp, the second one was left before its window came:
    // the window waits through the bonus level, where the lamp stays dark, for the hardcore one.
    SaveIslandPlayer(1);
    std::string script = Click(5, kStorySign) + Shot(150, "island_map");
    script += Click(160, kBonusSlot) + Shot(200, "island_bonus_panel") + Click(210, kPlay);
    script += Shot(500, "island_bonus_level") + Key(505, 27) + Shot(547, "island_bonus_menu");
    script += Click(550, kMenuQuit) + Click(600, kYes) + Shot(750, "island_map_again");
    script += Click(760, kHardcoreSlot) + Shot(800, "island_hardcore_panel") + Click(810, kPlay);
    script += Shot(1400, "island_hardcore_lamp") + Click(1410, kLampOk);
    script += Shot(1500, "island_hardcore_level") + Key(1505, 27) + Shot(1547, "island_hardcore_menu");
    script += Click(1550, kMenuQuit) + Click(1600, kYes) + Shot(1750, "island_map_last");
    ASSERT_EQ(Run(1755, script), 0);
    for (const char* map : {"island_map", "island_map_again", "island_map_last"})
        EXPECT_TRUE(Shows(map, kPlayFace, kPlayGreen));
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0].move, "move_move_indicator_wind2");
    EXPECT_FALSE(g_opened[0].bonusLevel) << "the window explains the lamp at a table where it shines";
    EXPECT_TRUE(g_opened[0].lampLit);
    ExpectAloneOnTheTable(g_opened);
    EXPECT_TRUE(Shows("island_hardcore_lamp", kMiddle, kWindow));
    EXPECT_FALSE(Shows("island_hardcore_level", kMiddle, kWindow)) << "OK closed it";
    EXPECT_TRUE(Shows("island_bonus_level", kSkySpot, kSky));
    EXPECT_TRUE(Shows("island_bonus_level", kBonusStock, kBonusBack)) << "a bonus level's stock";
    EXPECT_TRUE(Shows("island_bonus_menu", kMenuSpot, kMenuButton));
    EXPECT_TRUE(Shows("island_bonus_menu", kLearnButton, kGreyButton)) << "a bonus level has no tutorial";
    EXPECT_TRUE(Shows("island_hardcore_level", kStockBack, kRedStock)) << "a hardcore level's cards";
    EXPECT_TRUE(Shows("island_hardcore_menu", kMenuSpot, kMenuButton));
    EXPECT_TRUE(Shows("island_hardcore_menu", kLearnButton, kGoldButton)) << "the hardcore level's tutorial";
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(StoryJourneysTest, ABrokenLevelSaysSoAndGoesBackToTheMapOrTheTablesWithNothingRecorded)
{
    SaveIslandPlayer();
    {
        // What the map itself commits on this journey is there already: the next island's levels
        // open, and the hardcore slot chosen last.
        CProfileStore store;
        for (int level = 5; level < 10; ++level)
            store.m_current.m_storyLevels[static_cast<std::size_t>(level)] = kLevelOpen;
        store.m_current.m_nSelectedStory = store.m_current.m_nSelectedBonus = -1;
        store.m_current.m_nSelectedHardcore = 0;
        ASSERT_TRUE(store.Save());
        CHiScoreTable scores;
        scores.AddScore(0, "ANNA", 1, 4200);
    }
    BreakFirstIslandLevels();
    const std::string save = FileBytes("data/save.dat"), hiscores = FileBytes("data/hiscores.dat");
    ASSERT_FALSE(save.empty());
    ASSERT_FALSE(hiscores.empty());
    struct Case { Point slot; const char* name; const char* line; };
    const Case cases[] = {
        {kSecondSlot, "broken_empty", "[E] Level Solitaire1: no places, the level cannot be played"},
        {kThirdSlot, "broken_no_win", "[E] Level Solitaire2: no place has a win condition, the level cannot be played"},
        {kBonusSlot, "broken_missing", "[E] Level Solitaire25: no such section in sol_max.ini"},
        {kHardcoreSlot, "broken_refused", "[E] Level Solitaire30: 5 decks of 4 suits, at most 208 cards fit on the table"},
    };
    std::string script = Click(5, kStorySign);
    int frame = 150;
    for (const Case& c : cases) {
        script += Click(frame, c.slot) + Click(frame + 50, kPlay) + Shot(frame + 350, c.name);
        script += Click(frame + 360, kLampOk) + Shot(frame + 560, std::string(c.name) + "_map");
        frame += 600;
    }
    // The same level chosen among the classic tables goes back there.
    script += Click(frame, kMapBack) + Click(frame + 150, kClassicSign) + Click(frame + 240, kGolfEntry);
    script += Shot(frame + 540, "broken_classic") + Click(frame + 550, kLampOk) + Shot(frame + 750, "broken_classic_tables");
    frame += 760;
    ASSERT_EQ(Run(frame, script), 0);
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Shows(c.name, kMiddle, kWindow)) << "the window says the level could not be loaded";
        EXPECT_TRUE(Shows(std::string(c.name) + "_map", kPlayFace, kPlayGreen)) << "and OK goes back to the map";
        lines.push_back(c.line);
    }
    EXPECT_TRUE(Shows("broken_classic", kMiddle, kWindow));
    EXPECT_TRUE(Shows("broken_classic_tables", kBoardSpot, kBoard));
    lines.push_back("[E] Level Solitaire1: no places, the level cannot be played");
    EXPECT_EQ(ProblemLines(), lines);
    EXPECT_TRUE(FileBytes("data/save.dat") == save) << "no medal, score or trophy";
    EXPECT_TRUE(FileBytes("data/hiscores.dat") == hiscores) << "no high score";
}

TEST_F(StoryJourneysTest, FromAnEmptyFolderANewPlayerLearnsTheFirstLevelAndPlaysOnHerOwnCards)
{
    // The new player, the map's first visit, the first level, its tutorial from the game's menu,
    // and the first moves of the recorded win on the cards the tutorial gave back: they are the
    // level's deal, which the next journey wins.
    std::string script = Shot(12, "story_new_player") + Type(10, "TEST") + Key(40, 13);
    script += Click(90, kStorySign) + Shot(500, "story_first_visit") + Click(570, kPlay);
    script += Shot(900, "story_level") + Key(920, 27) + Shot(962, "story_menu") + Click(965, kMenuLearn);
    script += Shot(1090, "story_tutorial") + Click(1100, kLessonOk) + Shot(1290, "story_tutorial_playing");
    script += Click(1300, kSand) + Shot(kGameStart - 10, "story_after_tutorial");  // a click ends the tutorial
    script += RecordedGame(kGameStart) + Shot(kGameStart + 140, "story_own_cards_played");
    ASSERT_EQ(Run(kGameStart + 140, script), 0);

    EXPECT_TRUE(Shows("story_new_player", kMiddle, kWindow));
    EXPECT_TRUE(Shows("story_first_visit", kPlayFace, kPlayGreen));
    EXPECT_TRUE(Shows("story_level", kSkySpot, kSky));
    EXPECT_TRUE(Shows("story_level", kFirstColumn, kCardFace));
    EXPECT_TRUE(Shows("story_menu", kMenuSpot, kMenuButton));
    EXPECT_TRUE(Shows("story_tutorial", kFirstColumn, kClubs)) << "the tutorial deals its own cards";
    EXPECT_TRUE(Shows("story_tutorial", kLessonText, kLesson)) << "and tells what the game is about";
    // OK let the tutorial move the ace away: the column shows its empty frame, no card.
    EXPECT_FALSE(Shows("story_tutorial_playing", kFirstColumn, kClubs));
    EXPECT_FALSE(Shows("story_tutorial_playing", kFirstColumn, kCardFace));
    EXPECT_TRUE(Shows("story_tutorial_playing", kBanner, kBannerBlue)) << "the banner, above the bottom bar";
    EXPECT_TRUE(Shows("story_after_tutorial", kFirstColumn, kCardFace)) << "the player's cards are back";
    EXPECT_FALSE(Shows("story_after_tutorial", kFoundation, kCardFace));
    EXPECT_TRUE(Shows("story_own_cards_played", kFoundation, kCardFace)) << "the recorded game's ace went home";

    fs_layer::SetRootFolder(m_root);
    CProfileStore store;
    ASSERT_EQ(std::string(store.m_current.m_szName.data()), "TEST");
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(StoryJourneysTest, TheFirstLevelWonBringsItsResultAndTrophyThenTheTrophyRoomAndTheMap)
{
    // Play clicked while the map's intro still keeps the panel from input: the click hurries the
    // intro and then plays. The recorded win from the level's start (the cards lie still from
    // frame 500), the result and the trophy it brings, the trophy room and the map.
    SavePlayer("TEST", Returning);
    std::string script = Click(5, kStorySign) + Click(130, kPlay) + Shot(140, "story_play_kept") + RecordedGame(500);
    const int end = 500 + 5000;  // the result has counted up
    script += Shot(end - 50, "story_result") + Click(end, kResultOk);
    script += Shot(end + 190, "story_trophy") + Click(end + 200, kTrophyOk);
    script += Shot(end + 340, "story_trophy_room") + Click(end + 350, kRoomOk) + Shot(end + 590, "story_map_after");
    ASSERT_EQ(Run(end + 590, script), 0);
    EXPECT_TRUE(Shows("story_play_kept", kPlayFace, kPlayGreen)) << "Play stands lit until the level comes";
    EXPECT_TRUE(Shows("story_result", kResultOk, kGoldButton));
    EXPECT_TRUE(Shows("story_trophy", kTrophyOk, kGoldButton));
    EXPECT_TRUE(Shows("story_trophy_room", kRoomWall, kRoomPurple));
    EXPECT_TRUE(Shows("story_map_after", kPlayFace, kPlayGreen));

    fs_layer::SetRootFolder(m_root);
    CProfileStore store;
    EXPECT_EQ(store.m_current.m_storyLevels[0], kLevelGold) << "no hint was asked for";
    EXPECT_GT(store.m_current.m_nStoryScore, 0);
    CHiScoreTable scores;
    EXPECT_STREQ(scores.GetName(0, 0), "TEST");
    EXPECT_EQ(scores.GetScore(0, 0), store.m_current.m_nStoryScore);
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(StoryJourneysTest, AfterHerFirstWinThePlayerLeavesTheGameFromTheMapThroughTheMainMenu)
{
    SavePlayer("TEST", [](PlayerRecord& record) {  // the first level won: gold, and its trophy seen
        Returning(record);
        record.m_storyLevels[0] = kLevelGold;
        record.m_nSelectedStory = 1;
        record.m_nStoryScore = 7515;
        record.m_trophyEarned[1] = record.m_trophyShown[1] = 1;
    });
    std::string script = Click(5, kStorySign) + Click(150, kMapBack) + Click(300, kExitPlank);
    script += Shot(345, "story_exit_question") + Click(350, kYes);
    ASSERT_EQ(Run(550, script, 550), 0);
    EXPECT_FALSE(ScreenshotTaken()) << "yes ends the program before the frame of the screenshot";
    EXPECT_TRUE(Shows("story_exit_question", kMiddle, kWindow));
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(StoryJourneysTest, ANewPlayersFirstThreeLevelStartsExplainTheMoveLampOnceWhileItShines)
{
    // Three runs of the program, one level start each: the name typed as keyboard text (small
    // letters become capitals), the rules at the first start, the lamp's window at the second,
    // closed with OK and none other coming for a while. The lamp shines through every deal, so
    // the window that it is lit again never comes: the player never saw it dark. The second
    // start is the second level's first game: its rules window comes first, and the player
    // pauses while it stands. The pause closes it; the lamp's window waits until play goes on.
    const std::string firstStart = Chars(10, "Anna") + Key(40, 13) + Click(90, kStorySign) + Click(570, kPlay);
    const std::string secondLevel = Click(5, kStorySign) + Click(150, kSecondSlot) + Click(200, kPlay);
    const std::string pause = Shot(690, "lamp_rules_2") + Click(700, kRelax) + Shot(850, "lamp_pause_2") +
                              Click(900, kSand);
    const std::string laterStart = Click(5, kStorySign) + Click(480, kPlay);
    auto lampWindow = [](const std::string& start) {
        return Shot(1000, "lamp_window_" + start) + Click(1010, kLampOk) + Shot(1100, "lamp_closed_" + start);
    };
    const struct {
        std::string script;
        const char* window;  // the one window expected, or null
    } starts[] = {
        {firstStart + Shot(1000, "lamp_start_1"), nullptr},
        {secondLevel + pause + lampWindow("2"), "move_move_indicator_wind2"},
        {laterStart + Shot(1000, "lamp_start_3"), nullptr},
    };
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("level start " + std::to_string(start + 1));
        g_opened.clear();
        ASSERT_EQ(Run(1500, starts[start].script), 0);
        std::vector<std::string> moves;
        for (const OpenedWindow& window : g_opened) {
            moves.push_back(window.move);
            EXPECT_FALSE(window.dealing) << window.move << " opened during the deal";
            EXPECT_TRUE(window.lampLit) << window.move << " opened while the lamp was dark";
            EXPECT_TRUE(window.moveLeft) << window.move << " speaks of moves: the move finder has one";
        }
        ExpectAloneOnTheTable(g_opened);
        const std::string number = std::to_string(start + 1);
        if (starts[start].window == nullptr) {
            EXPECT_TRUE(moves.empty());
            EXPECT_TRUE(Shows("lamp_start_" + number, kFirstColumn, kCardFace)) << "the start shows its cards";
            continue;
        }
        EXPECT_EQ(moves, std::vector<std::string>{starts[start].window});
        EXPECT_TRUE(Shows("lamp_rules_" + number, kRulesWindow, kParchment));
        EXPECT_FALSE(Shows("lamp_pause_" + number, kMiddle, kWindow)) << "nothing stands over the pause";
        EXPECT_FALSE(Shows("lamp_pause_" + number, kRulesWindow, kParchment));
        EXPECT_TRUE(Shows("lamp_pause_" + number, kRestMessage, kWhite)) << "its message shows";
        EXPECT_TRUE(Shows("lamp_window_" + number, kMiddle, kWindow));
        EXPECT_FALSE(Shows("lamp_closed_" + number, kMiddle, kWindow)) << "OK closed it";
    }
    fs_layer::SetRootFolder(m_root);
    CProfileStore store;
    EXPECT_EQ(std::string(store.m_current.m_szName.data()), "ANNA");
    EXPECT_EQ(store.m_current.m_nTableValue2, 0) << "times the lamp came on: none the player saw";
    EXPECT_EQ(store.m_current.m_introShown[1], 1) << "the second level's rules count as seen";
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(StoryJourneysTest, EveryWayToTheMapShowsItDimmingUpRightAfterOneBlackFrame)
{
    // Every way to the map without a journey fades out to one wholly black frame, and from the next
    // on the map dims up over its own picture: no black curtain holds it black through the fade.
    // After a new rank (bronze and silver, and a medal on the third level won with cheat mode's End)
    // the medals and the level the rank opened show in every frame the map shows at all.
    static const auto kNoTrophyLeft = [](PlayerRecord& record) {  // the first win's trophy was seen
        Returning(record);
        record.m_trophyEarned.fill(1);
        record.m_trophyShown.fill(1);
    };
    static const auto kRankAhead = [](PlayerRecord& record) {
        Returning(record);
        record.m_storyLevels[0] = kLevelBronze;
        record.m_storyLevels[1] = kLevelSilver;
        record.m_storyLevels[2] = kLevelOpen;
        record.m_nSelectedStory = 2;
    };
    const std::string won = Click(5, kStorySign) + Click(480, kPlay) + Type(800, "BRISKORN") + Key(830, 0x23);  // End
    const struct Way {
        const char* name;
        void (*prepare)(PlayerRecord&);
        std::string script;
        std::vector<int> switches;  // the frames the clicks or keys that switch to the map start in
        bool newRank;
    } ways[] = {
        {"menu_and_trophy_room", Returning, Click(5, kStorySign) + Click(150, kMapTrophies) + Click(300, kRoomOk), {5, 300}, false},
        {"result", kNoTrophyLeft, won + Click(1730, kResultOk), {1730}, false},
        {"rank_ok", kRankAhead, won + Click(1730, kResultOk) + Click(1830, kRankOk), {1830}, true},
        {"rank_escape", kRankAhead, won + Click(1730, kResultOk) + Key(1830, 27), {1830}, true},
    };
    // Frames watched after a switch's click: its release starts the fade-out, which ends in black
    // 31 frames later, and the fade-in as long again.
    constexpr int kFrom = 20, kTo = 72, kFadeFrames = 31;
    // One channel (shift 16 red, 8 green, 0 blue) over another by a ratio, whatever a fade darkens.
    auto over = [](std::uint32_t argb, int high, int low, double ratio) {
        return (argb >> high & 0xFF) > ratio * (argb >> low & 0xFF);
    };
    auto green = [&](std::uint32_t argb, unsigned least) {  // the map's Play button, lit at least so
        return (argb >> 8 & 0xFF) >= least && over(argb, 8, 16, 2.0) && over(argb, 8, 0, 2.0);
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        SavePlayer("ANNA", way.prepare);
        std::string script = way.script;
        for (int start : way.switches)
            script += ShotsEachFrame(way.name, start + kFrom, start + kTo);
        ASSERT_EQ(Run(way.switches.back() + kTo, script), 0);
        for (int start : way.switches) {
            SCOPED_TRACE("the switch from frame " + std::to_string(start));
            const std::vector<FrameLook> looks =
                LookAtFrames(way.name, start + kFrom, start + kTo, {kPlayFace, kFirstLevel, kThirdLevel, kFourthLevel});
            const int black = LastBlack(looks);
            ASSERT_GE(black, 0) << "the switch goes through black";
            EXPECT_EQ(std::count_if(looks.begin(), looks.end(), [](const FrameLook& l) { return l.level == 0.0; }), 1)
                << "wholly black frames";
            auto look = [&](int i) -> const FrameLook& { return looks.at(static_cast<std::size_t>(i)); };
            // From the first frame of its fade-in on: the map, brighter frame by frame.
            for (int i = black + 1; i < black + 11; ++i)
                EXPECT_GT(look(i + 1).level, look(i).level) << "frame " << start + kFrom + i + 1;
            EXPECT_TRUE(green(look(black + 4).at[0], 10)) << "dimmed, in frame " << start + kFrom + black + 4;
            if (!way.newRank)
                continue;
            int shown = 0;  // in the frames of the fade-in, while the map stands still under it
            for (int i = black + 1; i < std::min(static_cast<int>(looks.size()), black + 1 + kFadeFrames); ++i) {
                const std::vector<std::uint32_t>& at = look(i).at;
                if (!green(at[0], 40))
                    continue;  // too dark yet to tell the medals' colours
                ++shown;
                const std::string frame = "frame " + std::to_string(start + kFrom + i);
                EXPECT_TRUE(over(at[1], 16, 0, 1.5)) << frame << ": bronze";
                EXPECT_TRUE(over(at[2], 16, 0, 1.5)) << frame << ": the new medal";
                EXPECT_TRUE(over(at[3], 0, 16, 1.5)) << frame << ": the level it opened";
            }
            EXPECT_GE(shown, 10) << "the map came back";
        }
        fs_layer::SetRootFolder(m_root);
        EXPECT_EQ(CProfileStore().m_current.m_nRank, way.newRank ? 1 : 0);
        EXPECT_EQ(ProblemLines(), std::vector<std::string>());
    }
}
