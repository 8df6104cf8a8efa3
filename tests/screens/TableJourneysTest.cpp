// test-cost: 30
// TableJourneysTest.cpp: a player's hands at the table, headless: dead ends told once the rules
// window or a slow drag is out of the way, a press that only ends the pause, drags under and
// across the first rules windows, and Escape with a card in the hand, held down, and over the
// tutorial's lesson.
#include "PlayerJourneyTestRoot.h"

namespace {

class TableJourneysTest : public PlayerJourneyTestRoot {};

}  // namespace

TEST_F(TableJourneysTest, ADeadEndUnderTheRulesWindowIsToldOnceTheWindowHasClosed)
{
    // A new player's first classic game, Golf: its first rules window stands while the stock is
    // played out to a dead end. The no-moves window waits until the Rules button closes the
    // rules; then the same after an undo, with the rules opened again by their button.
    SavePlayer("ANNA");
    std::string script = Click(5, kClassicSign) + Click(90, kGolfEntry) + Click(470, kNo);
    for (int deal = 0; deal < 17; ++deal)
        script += Click(700 + 40 * deal, kGolfStock);
    script += Shot(1400, "dead_end_rules") + Click(1410, kRulesClose) + Shot(1500, "dead_end_told");
    script += Click(1510, kLampOk) + Click(1560, kUndo) + Click(1620, kRulesOpen) + Click(1700, kGolfStock);
    script += Shot(1800, "dead_end_rules_again") + Click(1810, kRulesClose) + Shot(1900, "dead_end_told_again");
    script += Click(1910, kLampOk) + Shot(1990, "dead_end_played_on");
    ASSERT_EQ(Run(2000, script), 0);
    ASSERT_EQ(g_opened.size(), 2u);
    for (const OpenedWindow& window : g_opened) {
        EXPECT_EQ(window.move, "no_moves");
        EXPECT_FALSE(window.moveLeft);
    }
    ExpectAloneOnTheTable(g_opened);
    for (const char* rules : {"dead_end_rules", "dead_end_rules_again"}) {
        EXPECT_TRUE(Shows(rules, kRulesWindow, kParchment)) << "the stock is played out under the rules";
        EXPECT_FALSE(Shows(rules, kMiddle, kWindow)) << "the dead end waits for them";
    }
    for (const char* told : {"dead_end_told", "dead_end_told_again"}) {
        EXPECT_TRUE(Shows(told, kMiddle, kWindow)) << "the dead end is told";
        EXPECT_FALSE(Shows(told, kRulesWindow, kParchment));
    }
    EXPECT_FALSE(Shows("dead_end_played_on", kMiddle, kWindow)) << "OK closed it";
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(TableJourneysTest, AtGolfsDeadEndTheNoMovesWindowWaitsForASlowDragAndTheCardsDoNotStickToThePointer)
{
    // Right after Golf's last deal the six of hearts is carried slowly through the moment the dead
    // end is found, and let go where the window's OK comes or on the sky. The window waits for the
    // release; after its OK no card rides with the pointer, and an undo and a drag play on.
    constexpr Point kSixOfHearts{80, 215}, kQueenOfSpades{400, 215}, kSkyLeft{140, 300};
    for (const Point release : {kLampOk, kSkyLeft}) {
        SCOPED_TRACE("let go at " + std::to_string(release.x) + ", " + std::to_string(release.y));
        SavePlayer("ANNA", [](PlayerRecord& record) {
            Returning(record);
            record.m_bUseBonusAdvice = 0;  // asked long ago
        });
        g_opened.clear();
        std::string script = Click(5, kClassicSign) + Click(90, kGolfEntry);
        for (int deal = 0; deal < 17; ++deal)
            script += Click(500 + 40 * deal, kGolfStock);  // the last at 1140: the stock is out
        std::vector<Point> slow;  // seven legs of ten frames each
        for (int leg = 0; leg <= 7; ++leg)
            slow.push_back({kSixOfHearts.x + (release.x - kSixOfHearts.x) * leg / 7,
                            kSixOfHearts.y + (release.y - kSixOfHearts.y) * leg / 7});
        script += Drag(1150, slow) + Shot(1202, "golf_carried");
        script += Shot(1300, "golf_dead_end") + Click(1310, kLampOk) + MoveTo(1350, kSand) + Shot(1360, "golf_after_ok");
        script += Click(1370, kUndo) + MoveTo(1412, kSand) + Shot(1415, "golf_undone");
        script += Drag(1420, {kQueenOfSpades, kGolfWaste}) + MoveTo(1450, kSand) + Shot(1470, "golf_played");
        ASSERT_EQ(Run(1475, script), 0);
        ASSERT_FALSE(g_opened.empty());
        EXPECT_EQ(g_opened[0].move, "no_moves");
        EXPECT_FALSE(g_opened[0].moveLeft);
        ExpectAloneOnTheTable(g_opened);
        EXPECT_TRUE(CardAt("golf_carried", slow[5])) << "the six rides with the pointer";
        EXPECT_FALSE(Shows("golf_carried", kMiddle, kWindow)) << "no window over the drag";
        EXPECT_TRUE(Shows("golf_dead_end", kMiddle, kWindow)) << "the dead end is told after the release";
        EXPECT_FALSE(Shows("golf_after_ok", kMiddle, kWindow)) << "OK closed it";
        EXPECT_FALSE(CardAt("golf_after_ok", kSand)) << "no card follows the pointer";
        EXPECT_TRUE(CardAt("golf_after_ok", {80, 245})) << "the six lies on its column";
        EXPECT_FALSE(CardAt("golf_undone", kSand)) << "nor after the undo";
        // The queen left her column and lies on the waste.
        EXPECT_NE(ShotRow(370, kQueenOfSpades.y, 60, "golf_undone"), ShotRow(370, kQueenOfSpades.y, 60, "golf_played"));
        EXPECT_NE(ShotRow(370, kGolfWaste.y, 60, "golf_undone"), ShotRow(370, kGolfWaste.y, 60, "golf_played"));
        EXPECT_FALSE(CardAt("golf_played", kSand));
        EXPECT_EQ(ProblemLines(), std::vector<std::string>());
    }
}

TEST_F(TableJourneysTest, APressThatEndsThePauseOnlyEndsIt)
{
    // The first level paused; the table is not shown. A press where a card lies, with a quick drag
    // onto another column, or a click on the stock, ends the pause and does nothing else: no card
    // moves and none is dealt, as the press came before the table could be seen.
    constexpr Point kEightOfDiamondsTop{620, 251}, kOnNineOfSpades{510, 277};
    const struct {
        const char* name;
        std::string press;
    } presses[] = {
        {"a drag", MoveTo(1000, kEightOfDiamondsTop) + "1001 down 1\n" + MoveTo(1003, {570, 262}) +
                       MoveTo(1005, kOnNineOfSpades) + "1007 up 1\n"},
        {"a click on the stock", Click(1000, kStock)},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        SavePlayer("ANNA", Returning);
        std::string script = Click(5, kStorySign) + Click(480, kPlay) + MoveTo(780, kSand) + Shot(790, "pause_before");
        script += Click(800, kRelax) + Shot(990, "pause_paused") + press.press + MoveTo(1040, kSand) + Shot(1100, "pause_after");
        ASSERT_EQ(Run(1105, script), 0);
        EXPECT_TRUE(Shows("pause_paused", kRestMessage, kWhite)) << "the pause stood";
        EXPECT_FALSE(CardAt("pause_paused", {kEightsPlace.x, kEightsPlace.y})) << "nothing of the table shows";
        EXPECT_EQ(ShotRow(470, 300, 190, "pause_before"), ShotRow(470, 300, 190, "pause_after")) << "a card moved";
        EXPECT_FALSE(CardAt("pause_after", kWaste)) << "a card was dealt";
        EXPECT_TRUE(CardAt("pause_after", kEightsPlace)) << "the table shows again";
        EXPECT_EQ(ProblemLines(), std::vector<std::string>());
    }
}

TEST_F(TableJourneysTest, UnderTheFirstRulesWindowEveryReleaseEndsADragAndAComboLeavesTheText)
{
    // The nine laid on the ten, the eight on the nine: a combo. The waste's card let go on the
    // window flies home, the next drag plays it, a press on the window lifts nothing.
    SavePlayer("ANNA", [](PlayerRecord& record) {
        Returning(record);
        record.m_introShown.fill(0);
    });
    std::string script = Click(5, kStorySign) + Click(480, kPlay);
    script += Drag(830, {kNineOfSpades, kOnTen}) + Drag(860, {kEightOfDiamonds, kOnNine});
    script += Shot(885, "rules_combo_10") + Shot(1075, "rules_combo_200");
    script += Click(1080, kStock) + Drag(1110, {kWaste, kOnRulesWindow}) + MoveTo(1130, kSkySpot);
    script += Shot(1150, "rules_released_on_it") + Drag(1160, {kWaste, kOnEight});
    script += Drag(1210, {kRulesUnderCard, kDune}, false) + Shot(1225, "rules_pressed_on_it") + "1230 up 1\n";
    ASSERT_EQ(Run(1260, script, 1260, "rules_last"), 0);
    for (const char* shot : {"rules_combo_10", "rules_combo_200", "rules_last"})
        EXPECT_GT(TextStrokes(shot), 20) << shot << ": the window shows the rules";
    EXPECT_TRUE(Shows("rules_released_on_it", kWaste, kClubs)) << "the seven of clubs flew home";
    EXPECT_FALSE(CardAt("rules_released_on_it", kSkySpot)) << "no card follows the mouse";
    EXPECT_FALSE(CardAt("rules_pressed_on_it", kWaste)) << "the next drag played it";
    EXPECT_FALSE(CardAt("rules_pressed_on_it", kDune)) << "a press on the window lifts nothing";
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(TableJourneysTest, ACardCarriedAcrossGolfsFirstRulesWindowIsPlayedWhereItIsLetGo)
{
    // A newcomer's first classic table: two turns of the stock bring the nine of diamonds; the
    // eight of clubs goes onto it through the rules window, the seven straight after it. Over the
    // window the player sees the card she carries: it is drawn above the window.
    SavePlayer("ANNA");
    std::string script = Click(5, kClassicSign) + Click(90, kGolfEntry) + Click(470, kNo);
    script += Click(600, kGolfStock) + Click(630, kGolfStock) + Drag(660, {kEightOfClubs, {600, 400}, kGolfWaste});
    script += Shot(671, "golf_over_rules");  // the pointer stands at (600, 400), on the window
    script += MoveTo(690, kSkySpot) + Shot(710, "golf_through") + Drag(720, {kSevenOfClubs, kGolfWaste});
    ASSERT_EQ(Run(760, script + MoveTo(740, kSkySpot), 760, "golf_next_drag"), 0);
    for (const char* shot : {"golf_through", "golf_next_drag"}) {
        EXPECT_TRUE(Shows(shot, kGolfWaste, kClubs)) << "a club lies on the waste";
        EXPECT_FALSE(CardAt(shot, kSkySpot)) << shot << ": no card follows the mouse";
    }
    EXPECT_FALSE(CardAt("golf_next_drag", kUnderSeven)) << "the seven left its column";
    EXPECT_TRUE(Shows("golf_over_rules", kRulesWindow, kParchment)) << "the window stands";
    EXPECT_TRUE(CardAt("golf_over_rules", {520, 375})) << "the carried eight shows over the window";
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(TableJourneysTest, EscapeSendsAHeldCardHomeBeforeTheMenuAndStopsATutorialUnderItsLessonWindow)
{
    // A returning player lifts the eight of diamonds and presses Escape with it in the hand: the
    // card flies home, then the menu opens; the button comes up in the menu and the game goes on
    // with no card at the cursor. Escape held down opens the menu once. Then the tutorial: Escape
    // with the mouse resting on the lesson window's OK stops it, as its banner says, and the
    // player's own deal comes back.
    SavePlayer("ANNA", Returning);
    std::string script = Click(5, kStorySign) + Click(480, kPlay);
    script += "800 move 620 251\n801 down 1\n";
    for (int step = 1; step <= 5; ++step)
        script += std::to_string(802 + step) + " move " + std::to_string(620 - 20 * step) + " " +
                  std::to_string(251 + 20 * step) + "\n";
    script += Shot(810, "escape_held") + Key(812, 27) + Shot(875, "escape_menu") + "880 up 1\n";
    script += Click(890, kMenuBack) + "950 move 300 450\n" + Shot(960, "escape_back");
    script += "970 keydown 27\n";  // held for two seconds: the keyboard repeats it from half a second on
    for (int frame = 1000; frame < 1090; frame += 2)
        script += std::to_string(frame) + " keyrepeat 27\n";
    script += "1091 keyup 27\n" + Click(1110, kMenuLearn) + Shot(1240, "escape_lesson");
    for (int frame = 1020; frame <= 1100; frame += 10)
        script += Shot(frame, "escape_held_" + std::to_string(frame));
    script += MoveTo(1245, kLessonOk);
    script += Key(1255, 27) + Shot(1270, "escape_lesson_gone") + Shot(1545, "escape_own_deal");
    ASSERT_EQ(Run(1555, script), 0);
    EXPECT_TRUE(Shows("escape_held", kHeldCard, kCardFace)) << "the eight rides with the cursor";
    EXPECT_TRUE(Shows("escape_menu", kMenuSpot, kMenuButton));
    EXPECT_TRUE(Shows("escape_menu", kEightsPlace, kFaceUnderMenu)) << "the eight is home before the menu stands";
    EXPECT_FALSE(Shows("escape_menu", kHeldCard, kFaceUnderMenu));
    EXPECT_TRUE(Shows("escape_back", kEightsPlace, kCardFace));
    EXPECT_FALSE(Shows("escape_back", kBelowCursor, kCardFace)) << "no card stuck to the cursor";
    for (int frame = 1020; frame <= 1100; frame += 10)
        EXPECT_TRUE(Shows("escape_held_" + std::to_string(frame), kMenuSpot, kMenuButton)) << "a held Escape opened the menu once";
    EXPECT_TRUE(Shows("escape_lesson", kLessonText, kLesson));
    EXPECT_FALSE(Shows("escape_lesson_gone", kLessonText, kLesson)) << "Escape over OK stopped the tutorial";
    EXPECT_TRUE(Shows("escape_own_deal", kEightsPlace, kCardFace));
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}
