// test-cost: 90
// PlayerJourneysTest.cpp: the whole program played as a player plays it, headless, with scripted
// mouse and keys only, over the bundled data. Each journey keeps pictures along the way and checks
// in them that the screen it expects stands, and that the table's windows came one at a time, none
// over the rules window, the pause or a drag; first rules windows and every way to the map are
// watched frame by frame. The classic journey is also drawn twice, with only the changed pixels
// drawn and with every frame drawn whole, to the same pixels. The first level's journey runs in
// three parts, each from a folder saved as the part before leaves her.
#include "app/GameRunRoot.h"
#include "app/CScreenManager.h"
#include "progress/CHiScoreTable.h"
#include "progress/CProfileStore.h"
#include "screens/GameScreens.h"
#include "table/CCardTable.h"
#include "table/CGameProcess.h"
#include "table/CHelpDesk.h"
#include "table/CInterface.h"
#include "table/CMoveFinder.h"
#include "table/CMoveIndicator.h"
#include "table/GameDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Places in the view, as the bundled data lays the screens out.
using Point = ScreenPoint;
constexpr Point kStorySign{190, 240}, kClassicSign{190, 350}, kGolfEntry{204, 141};
constexpr Point kYes{310, 370}, kNo{490, 370};
// The game's menu: the way out (to the map or the classic tables), the second card set, the
// hints, table-view and bonus switches.
constexpr Point kMenuQuit{398, 316}, kCardSet2{446, 410}, kHintBox{290, 468}, kDeskBox{406, 468},
    kBonusBox{290, 502};
constexpr Point kMenuLearn{398, 240}, kFirstColumn{70, 237}, kLessonOk{397, 461}, kLessonText{400, 440}, kSand{600, 430};
constexpr Point kResultOk{400, 505}, kTrophyOk{400, 470}, kRoomOk{712, 551}, kRoomWall{30, 300}, kMapBack{52, 558}, kExitPlank{717, 558};
constexpr Point kMapTrophies{720, 557};  // the map's way to the trophy room
constexpr int kGameStart = 1900;  // the tutorial has been left and the cards lie still again
constexpr Point kFoundation{400, 130}, kRankOk{400, 472};
// On the first island's map as its fade-in shows it (its short zoom's first frame), the middles of
// the first, third and fourth levels' buttons: a medal or a padlock's grey; blue when open.
constexpr Point kFirstLevel{67, 432}, kThirdLevel{322, 422}, kFourthLevel{433, 322};
// The first level's deal under its first rules window: stock, waste, two cards, where a card laid
// on the ten of hearts and then on each of them lands, the window, a card's foot under it, the
// dunes, the window's first line. Golf's eight and seven of clubs, the seven's place, the waste.
constexpr Point kStock{70, 110}, kWaste{175, 110}, kNineOfSpades{510, 260}, kEightOfDiamonds{620, 290};
constexpr Point kOnTen{290, 270}, kOnNine{290, 295}, kOnEight{290, 300}, kOnRulesWindow{400, 450};
constexpr Point kRulesUnderCard{300, 345}, kDune{150, 470}, kRulesFirstLine{296, 384};
constexpr Point kEightOfClubs{188, 215}, kSevenOfClubs{188, 195}, kUnderSeven{188, 225}, kGolfWaste{400, 450};
constexpr Point kBonusSlot{210, 180}, kHardcoreSlot{470, 120}, kPlay{676, 456};
constexpr Point kSecondSlot{210, 350}, kThirdSlot{330, 410};
constexpr Point kLampOk{400, 375};  // the OK of a small window standing in the middle
// The pause and undo buttons; a blank spot of Golf's rules window, its button and the one that
// opens it again; Golf's stock; a stroke of the pause's message.
constexpr Point kRelax{228, 32}, kUndo{116, 32}, kRulesWindow{700, 530}, kRulesClose{686, 350}, kRulesOpen{60, 580};
constexpr Point kGolfStock{254, 452}, kRestMessage{320, 285};
// The game's menu's first button; the first level's eight of diamonds on its column, the same
// card held by the mouse, and a spot just below the resting cursor.
constexpr std::uint32_t kFaceUnderMenu = 0x999792;  // a card face behind the menu's backdrop
constexpr Point kMenuBack{398, 164}, kEightsPlace{598, 300}, kHeldCard{497, 400}, kBelowCursor{305, 470};

// A winning game of the first level's deal (the run deals from a fixed seed), recorded once as a
// player's mouse: "<frame> d X1 Y1 X2 Y2" drags a card, "<frame> c X Y" clicks, frames counted
// from the moment the cards lie still after the tutorial. The table finishes the last cards
// itself.
constexpr const char* kKlondikeWin = R"(
13 d 620 251 510 277  61 d 510 243 290 261  109 d 510 235 400 110  157 d 400 235 510 261
205 c 70 110  231 d 175 72 290 305  265 c 70 110  291 c 70 110  317 c 70 110  343 c 70 110
369 d 175 72 180 253  403 d 510 227 180 275  451 d 510 219 730 293  499 d 175 72 510 245
533 d 730 259 510 267  581 d 620 243 730 285  629 d 730 251 620 269  677 d 730 243 180 319
725 c 70 110  751 c 70 110  777 c 70 110  803 c 70 110  829 d 175 72 400 261
863 d 510 197 400 283  897 d 180 219 510 235  945 c 70 110  971 c 70 110  997 d 175 72 510 110
1031 d 400 337 510 120  1065 c 70 110  1091 d 175 72 70 245  1125 c 70 110  1151 c 70 110
1177 c 70 110  1203 d 175 72 510 333  1237 d 400 227 510 355  1285 d 400 219 620 110
1333 d 620 279 620 120  1367 c 70 110  1393 c 70 110  1419 d 175 72 620 120
1453 d 730 235 620 120  1501 d 730 227 290 327  1549 d 290 227 730 253  1597 d 290 219 620 291
1645 d 290 197 400 120  1679 c 70 110  1705 d 175 72 730 363  1739 d 620 235 730 385
1787 d 620 227 510 120  1835 c 70 110  1861 d 175 72 70 267  1895 c 70 110  1921 c 70 110
1947 c 70 110  1973 d 175 72 290 235  2007 d 175 72 290 245  2041 d 730 219 290 267
2089 d 730 197 70 289  2123 c 70 110  2149 d 175 72 730 110  2183 d 290 439 730 120
2217 d 510 417 730 120  2251 d 290 417 400 120  2285 d 510 395 400 120  2319 d 510 373 620 120
2353 d 290 395 730 120  2387 d 180 197 730 120  2421 d 175 72 730 120  2455 c 70 110
2481 d 175 72 510 120  2515 d 290 373 510 120  2549 d 510 351 510 120  2583 d 290 351 620 120
2617 d 510 329 620 120  2651 d 290 329 510 120  2685 d 510 307 510 120  2719 d 290 307 620 120
2753 d 510 285 620 120  2787 d 400 197 620 120  2821 d 290 285 510 120  2855 d 70 263 510 120
2889 c 70 110  2946 c 70 110  2972 c 70 110  2998 d 175 72 180 235  3032 c 70 110
3058 d 175 72 510 311  3092 d 620 219 510 333  3140 d 620 197 290 311  3174 c 70 110
3200 d 175 72 180 245  3234 d 175 72 180 267  3268 c 70 110  3294 d 175 72 290 333  3328 c 70 110
3354 c 70 110  3380 d 175 72 400 120  3414 d 175 72 400 120  3448 c 70 110  3474 d 175 72 730 120
3508 d 290 307 730 120  3542 c 70 110  3568 d 175 72 400 120)";

std::string MoveTo(int frame, Point at)
{
    return std::to_string(frame) + " move " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}

// Pressed at the path's first point, carried through the others in ten frames each after the
// pick, let go three frames after the last unless held on.
std::string Drag(int frame, const std::vector<Point>& path, bool letGo = true)
{
    std::string script = MoveTo(frame, path[0]) + std::to_string(frame + 1) + " down 1\n";
    int at = frame + 2;
    for (std::size_t leg = 1; leg < path.size(); ++leg) {
        const Point a = path[leg - 1], b = path[leg];
        for (int k = 1; k <= 10; ++k)
            script += MoveTo(++at, {a.x + (b.x - a.x) * k / 10, a.y + (b.y - a.y) * k / 10});
    }
    return letGo ? script + std::to_string(at + 3) + " up 1\n" : script;
}

// The recorded game as script lines, from that frame on: a drag presses, waits for the pick,
// moves in ten steps and lets go.
std::string RecordedGame(int start)
{
    std::istringstream in(kKlondikeWin);
    std::string script, kind;
    int frame = 0, x = 0, y = 0;
    auto line = [&](int at, const std::string& event) { script += std::to_string(start + at) + " " + event + "\n"; };
    while (in >> frame >> kind >> x >> y) {
        line(frame + 1, "move " + std::to_string(x) + " " + std::to_string(y));
        line(frame + 2, "down 1");
        if (kind == "c") {
            line(frame + 3, "up 1");
            continue;
        }
        int x2 = 0, y2 = 0;
        in >> x2 >> y2;
        for (int k = 1; k <= 10; ++k)
            line(frame + 3 + k, "move " + std::to_string(x + (x2 - x) * k / 10) + " " + std::to_string(y + (y2 - y) * k / 10));
        line(frame + 16, "up 1");
    }
    return script;
}

// A window the game opened, as the table stood at that moment.
struct OpenedWindow {
    std::string move;          // the window's effect
    bool dealing = false;      // the cards were still being dealt
    bool lampLit = false;      // the move lamp shone
    bool moveLeft = false;     // the move finder had a move
    bool overRules = false;    // the big rules window stood, opened or closed
    bool overPause = false;    // the panel was out for a pause, or sliding
    bool overDrag = false;     // the player held cards: the window would take the release
    bool bonusLevel = false;
};
std::vector<OpenedWindow> g_opened;
game_dialogs::Makers g_realMakers;

OpenedWindow Observe(const char* move)
{
    OpenedWindow window;
    window.move = move;
    auto* game = dynamic_cast<CGameProcess*>(g_pScreenManager != nullptr ? g_pScreenManager->GetCurrent() : nullptr);
    if (game == nullptr)
        return window;
    CInterface& controller = *game->GetInterface();
    window.dealing = controller.IsDealing();
    window.lampLit = controller.GetMoveIndicator()->IsLit(true);
    window.moveLeft = !controller.GetTable()->GetMoveFinder()->NoMoreMoves();
    window.overRules = controller.GetHelpDesk()->IsBigWindowShown();
    window.overPause = controller.GetPanelState() != CGamePanel::kSettled;
    window.overDrag = controller.GetTable()->IsHolding();
    window.bonusLevel = IsBonusLevelMode(controller.GetMode());
    return window;
}

// The table's windows come one at a time: none over the big rules window or the pause, and none
// over a drag (it would take the release that ends the drag).
void ExpectAloneOnTheTable(const std::vector<OpenedWindow>& opened)
{
    for (const OpenedWindow& window : opened) {
        EXPECT_FALSE(window.overRules) << window.move << " opened over the rules window";
        EXPECT_FALSE(window.overPause) << window.move << " opened over the pause";
        EXPECT_FALSE(window.overDrag) << window.move << " opened over held cards";
    }
}

// The game's windows, observed on their way to the screen.
CScreenBase* ObservedInformation(const char* module, const char* move, const char* ok)
{
    g_opened.push_back(Observe(move));
    return g_realMakers.information(module, move, ok);
}

CScreenBase* ObservedNoMoves(int kind)
{
    g_opened.push_back(Observe("no_moves"));
    return g_realMakers.noMoves(kind);
}

class PlayerJourneysTest : public GameRunRoot {
protected:
    void SetUp() override
    {
        GameRunRoot::SetUp();
        RegisterGameScreens();
        g_realMakers = game_dialogs::GetMakers();
        game_dialogs::Makers observed = g_realMakers;
        observed.information = ObservedInformation;
        observed.noMoves = ObservedNoMoves;
        game_dialogs::SetMakers(observed);
        g_opened.clear();
    }

    void TearDown() override
    {
        game_dialogs::SetMakers(g_realMakers);
        for (const char* copy : {"-start", "-whole"})
            RemoveTree(m_root + copy);  // the redraw journey's copies of the folder, failed or not
        GameRunRoot::TearDown();
    }

    // The folder as an earlier journey leaves it: that player, her record as `prepare` sets it.
    // Whatever an earlier run of the test left in the stores goes first.
    void SavePlayer(const char* name, void (*prepare)(PlayerRecord&) = nullptr)
    {
        std::filesystem::remove(m_root + "/data/save.dat");
        std::filesystem::remove(m_root + "/data/hiscores.dat");
        fs_layer::SetRootFolder(m_root);
        CProfileStore store;
        store.NewPlayer(name, true);
        if (prepare != nullptr)
            prepare(store.m_current);
        ASSERT_TRUE(store.Save());
    }

    // A saved player who has played the first island through: its bonus and hardcore levels open.
    // The lamp's windows were seen long ago, unless the player has made fewer level starts.
    void SaveIslandPlayer(int levelStarts = 5)
    {
        fs_layer::SetRootFolder(m_root);
        CProfileStore store;
        store.NewPlayer("ANNA", true);
        PlayerRecord& record = store.m_current;
        record.m_bMapVisited = record.m_bStoryLevelPlayed = 1;
        record.m_locationOpened[0] = record.m_locationOpened[1] = 1;  // the next island was shown
        for (int level = 0; level < 5; ++level)
            record.m_storyLevels[static_cast<std::size_t>(level)] = kLevelBronze;
        record.m_bonusLevels[0] = record.m_hardcoreLevels[0] = kLevelOpen;
        record.m_introShown.fill(1);
        record.m_nTableValue1 = levelStarts;
        record.m_nTableValue2 = 10;
        ASSERT_TRUE(store.Save());
    }

    // Back after her first start: the map, the first level and every level's rules seen long ago.
    static void Returning(PlayerRecord& record)
    {
        record.m_bMapVisited = record.m_bStoryLevelPlayed = 1;
        record.m_introShown.fill(1);
        record.m_nTableValue1 = 5;
        record.m_nTableValue2 = 10;
    }

    // The level file broken in four sections of the first island, one of each kind: the second
    // level has no places, the third no win condition, the bonus level's section is gone and the
    // hardcore level asks for five decks. The file's lines end in CR LF.
    void BreakFirstIslandLevels()
    {
        std::ifstream in(m_root + "/sol_max.ini");
        std::string text, line, section;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] == '[')
                section = line;
            const bool placeLine = line.rfind("place", 0) == 0;
            if (section == "[Solitaire25]" || (section == "[Solitaire1]" && placeLine) ||
                (section == "[Solitaire2]" && line.find("_win_cond=") != std::string::npos))
                continue;
            if (section == "[Solitaire1]" && line.rfind("level_place_count=", 0) == 0)
                line = "level_place_count=0";
            if (section == "[Solitaire30]" && line.rfind("level_decks_count=", 0) == 0)
                line = "level_decks_count=5";
            text += line + "\r\n";
        }
        in.close();
        std::ofstream(m_root + "/sol_max.ini", std::ios::trunc) << text;
    }

    std::string FileBytes(const std::string& name) const
    {
        std::ifstream in(m_root + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Whether the picture shows that colour (0xRRGGBB) there, give or take a little.
    ::testing::AssertionResult Shows(const std::string& shot, Point at, std::uint32_t rgb)
    {
        const std::uint32_t argb = ShotPixel(at.x, at.y, shot);
        for (int shift : {0, 8, 16}) {
            const int got = static_cast<int>(argb >> shift & 0xFF), want = static_cast<int>(rgb >> shift & 0xFF);
            if (std::abs(got - want) > kTolerance)
                return ::testing::AssertionFailure() << shot << " at (" << at.x << ", " << at.y << ") shows " << std::hex
                                                     << (argb & 0xFFFFFF) << ", not " << rgb;
        }
        return ::testing::AssertionSuccess();
    }

    // A card's face across the point (its middle symbol leaves face on both sides), and the dark
    // strokes of letters along the rules window's first line.
    bool CardAt(const std::string& shot, Point at)
    {
        const std::vector<std::uint32_t> row = ShotRow(at.x - 20, at.y, 41, shot);
        return std::count_if(row.begin(), row.end(), [](std::uint32_t argb) { return (argb & 0xE0E0E0) == 0xE0E0E0; }) >= 8;
    }
    long TextStrokes(const std::string& shot)
    {
        const std::vector<std::uint32_t> row = ShotRow(kRulesFirstLine.x, kRulesFirstLine.y, 200, shot);
        auto dark = [](std::uint32_t argb) { return (argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF) < 300; };
        return std::count_if(row.begin(), row.end(), dark);
    }

    // The last of the pictures that is wholly black, or -1.
    static int LastBlack(const std::vector<FrameLook>& looks)
    {
        for (std::size_t i = looks.size(); i-- > 0;)
            if (looks[i].level == 0.0)
                return static_cast<int>(i);
        return -1;
    }

    static constexpr int kTolerance = 24;
};

// Colours the bundled art shows at known places: the classic selection's green board, a dark
// window in the middle, the sky of a table, a gold menu button, a ticked and an empty box, the
// blue and the green card backs.
constexpr std::uint32_t kBoard = 0x195438, kWindow = 0x133448, kSky = 0x9CB8AC, kMenuButton = 0x785014,
                        kTicked = 0x1E7832, kEmptyBox = 0xF0ECDC, kBlueBack = 0x132C5B, kGreenBack = 0x134324;
constexpr std::uint32_t kPlayGreen = 0x32A247, kRedStock = 0x971F29, kGreyButton = 0x7E7E7E, kGoldButton = 0xE0B055;
constexpr std::uint32_t kCardFace = 0xFAF8F0, kClubs = 0x141414, kRoomPurple = 0x36203B, kLesson = 0x1E2838,
                        kBonusBack = 0x3A62B2, kBannerBlue = 0x232939, kParchment = 0xFAF0D6, kWhite = 0xFFFFFF;
constexpr Point kPlayFace{605, 445}, kStockBack{70, 75}, kBonusStock{404, 400}, kLearnButton{300, 240};
constexpr Point kBoardSpot{400, 110}, kMiddle{400, 330}, kMenuSpot{405, 300}, kStockEdge{240, 455};
// Sky beside the big rules window that a level's first game opens; the tutorial's banner on the
// bottom bar.
constexpr Point kSkySpot{235, 370}, kBanner{270, 580};
// The classic list's preview of the ninth entry, where the pointer rests after the menu's
// "Classic": its sand.
constexpr Point kPreviewSand{600, 200}, kSpiderRow{360, 338};  // and the entry's row, beside the menu's button
constexpr std::uint32_t kPreviewSandColour = 0xC3823C;

}  // namespace

TEST_F(PlayerJourneysTest, AClassicGamesMenuChangesCardsAndSwitchesAndLeavesWithItsQuestion)
{
    // "Classic" is clicked while the menu still fades in, at half its brightness, and the hand
    // moves on: the click waits for the fade's end and opens the list, whose preview shows the
    // entry under the pointer from the list's first picture on. A second click there while the
    // list is still nearly black chooses nothing, nor does a click off every entry once it shows.
    SavePlayer("ANNA");
    std::string script = Click(-14, kClassicSign) + MoveTo(-8, kSpiderRow) + Click(38, kSpiderRow);
    script += MoveTo(52, kMiddle) + "53 down 1\n54 up 1\n" + MoveTo(56, kSpiderRow) + ShotsEachFrame("classic_arrival", 20, 70);
    script += Shot(88, "classic_selection") + Click(90, kGolfEntry);
    script += Shot(465, "classic_bonus_question") + Click(470, kNo);   // the first classic game asks
    script += Shot(515, "classic_game") + Key(520, 27) + Shot(562, "classic_menu");
    script += Click(565, kCardSet2) + Click(615, kHintBox) + Click(655, kDeskBox) + Click(695, kBonusBox);
    script += Shot(740, "classic_menu_changed") + Click(745, kMenuQuit) + Shot(790, "classic_quit_question");
    script += Click(795, kYes) + Shot(900, "classic_selection_again");
    ASSERT_EQ(Run(905, script), 0);
    const std::vector<FrameLook> arrival = LookAtFrames("classic_arrival", 20, 70, {kPreviewSand});
    const int black = LastBlack(arrival);
    ASSERT_GE(black, 0) << "the click switched to the list";
    EXPECT_TRUE(20 + black < 39 && arrival.at(39 - 20).level < 40.0) << "the second click came on the list nearly black";
    // Half-way through the list's fade-in, the preview's sand, not its empty box (0x231A12).
    EXPECT_GT(arrival.at(static_cast<std::size_t>(black + 16)).at[0] >> 16 & 0xFF, 70u) << "frame " << 20 + black + 16;
    EXPECT_TRUE(Shows("classic_selection", kBoardSpot, kBoard));
    EXPECT_TRUE(Shows("classic_selection", kPreviewSand, kPreviewSandColour)) << "the preview of the entry under the pointer";
    EXPECT_TRUE(Shows("classic_bonus_question", kMiddle, kWindow));
    EXPECT_TRUE(Shows("classic_game", kSkySpot, kSky)) << "the question has gone";
    EXPECT_TRUE(Shows("classic_menu", kMenuSpot, kMenuButton));
    EXPECT_TRUE(Shows("classic_menu", kHintBox, kTicked));
    EXPECT_TRUE(Shows("classic_menu", kDeskBox, kEmptyBox));
    EXPECT_TRUE(Shows("classic_menu", kBonusBox, kEmptyBox));
    EXPECT_TRUE(Shows("classic_menu", kStockEdge, kBlueBack));
    EXPECT_TRUE(Shows("classic_menu_changed", kHintBox, kEmptyBox));
    EXPECT_TRUE(Shows("classic_menu_changed", kDeskBox, kTicked));
    EXPECT_TRUE(Shows("classic_menu_changed", kBonusBox, kTicked));
    EXPECT_TRUE(Shows("classic_menu_changed", kStockEdge, kGreenBack)) << "the second card set on the table";
    EXPECT_TRUE(Shows("classic_quit_question", kMenuSpot, kWindow));
    EXPECT_TRUE(Shows("classic_selection_again", kBoardSpot, kBoard));

    fs_layer::SetRootFolder(m_root);
    CProfileStore store;
    EXPECT_EQ(store.m_current.m_nCardBack, 2);  // the middle card is the third set
    EXPECT_EQ(store.m_current.m_bUseBonuses, 1);
    EXPECT_EQ(store.m_current.m_bHints, 0);
    EXPECT_EQ(store.m_current.m_nTableBackground, 1);
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(PlayerJourneysTest, ADeadEndUnderTheRulesWindowIsToldOnceTheWindowHasClosed)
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

TEST_F(PlayerJourneysTest, TheIslandsBonusAndHardcoreLevelsStartFromTheMapAndLeaveThroughTheMenu)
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

TEST_F(PlayerJourneysTest, ABrokenLevelSaysSoAndGoesBackToTheMapOrTheTablesWithNothingRecorded)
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

TEST_F(PlayerJourneysTest, FromAnEmptyFolderANewPlayerLearnsTheFirstLevelAndPlaysOnHerOwnCards)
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

TEST_F(PlayerJourneysTest, TheFirstLevelWonBringsItsResultAndTrophyThenTheTrophyRoomAndTheMap)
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

TEST_F(PlayerJourneysTest, AfterHerFirstWinThePlayerLeavesTheGameFromTheMapThroughTheMainMenu)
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

TEST_F(PlayerJourneysTest, ANewPlayersFirstThreeLevelStartsExplainTheMoveLampOnceWhileItShines)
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

TEST_F(PlayerJourneysTest, EveryWayToTheMapShowsItDimmingUpRightAfterOneBlackFrame)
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

TEST_F(PlayerJourneysTest, AtGolfsDeadEndTheNoMovesWindowWaitsForASlowDragAndTheCardsDoNotStickToThePointer)
{
    // Right after Golf's last deal the six of hearts is carried slowly through the moment the dead
    // end is found, and let go where the window's OK comes or on the sky. The window waits for the
    // release; after its OK no card rides with the pointer, and an undo and a drag play on.
    constexpr Point kSixOfHearts{80, 215}, kQueenOfSpades{400, 215}, kSky{140, 300};
    for (const Point release : {kLampOk, kSky}) {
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

TEST_F(PlayerJourneysTest, APressThatEndsThePauseOnlyEndsIt)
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

TEST_F(PlayerJourneysTest, UnderTheFirstRulesWindowEveryReleaseEndsADragAndAComboLeavesTheText)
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

TEST_F(PlayerJourneysTest, ACardCarriedAcrossGolfsFirstRulesWindowIsPlayedWhereItIsLetGo)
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

TEST_F(PlayerJourneysTest, EscapeSendsAHeldCardHomeBeforeTheMenuAndStopsATutorialUnderItsLessonWindow)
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
    script += "1245 move " + std::to_string(kLessonOk.x) + " " + std::to_string(kLessonOk.y) + "\n";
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

TEST_F(PlayerJourneysTest, FramesDrawnOnlyWhereTheyChangedMatchFramesDrawnWhole)
{
    SavePlayer("ANNA");
    const int menu = MenuFrame();  // counted on the untouched data
    {
        // The idle hint wiggles the stock's card from frame 608 on, while the lamp sparkles.
        std::ifstream in(m_root + "/Logic.ini");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_NE(text.find("autohint=30"), std::string::npos);
        text.replace(text.find("autohint=30"), 11, "autohint=5");
        std::ofstream(m_root + "/Logic.ini", std::ios::trunc) << text;
    }
    const std::string start = m_root + "-start", whole = m_root + "-whole";
    std::filesystem::copy(m_root, start, std::filesystem::copy_options::recursive);
    // The still menu with its sparkles, the selection, the deal under the question, the table,
    // a drag and its flight back, the still table with its lit lamp (frame by frame: the lamp's
    // sparkles, then also the hint's wiggle far from them), the game's menu and its switches, the
    // way out.
    std::string script = Click(40, kClassicSign) + Click(125, kGolfEntry) + Click(505, kNo);
    script += "560 move 400 400\n561 down 1\n570 move 420 300\n580 up 1\n" + Key(620, 27);
    script += Click(665, kCardSet2) + Click(715, kHintBox) + Click(760, kMenuQuit) + Click(805, kYes);
    const int last = 880;
    auto next = [](int frame) { return frame + (frame >= 591 && frame < 618 ? 1 : 10); };  // still table: each
    for (int frame = 1; frame <= last; frame = next(frame))
        script += Shot(frame, "f" + std::to_string(frame));
    ASSERT_EQ(Run(last, script), 0);
    EXPECT_EQ(MenuFrame(), menu);
    std::filesystem::rename(m_root, whole);  // kept aside; the second run starts from the same data
    std::filesystem::rename(start, m_root);
    m_bFullRedraw = true;
    ASSERT_EQ(Run(last, script), 0);
    for (int frame = 1; frame <= last; frame = next(frame)) {
        const std::string name = "/f" + std::to_string(frame) + ".png";
        std::ifstream tracked(whole + name, std::ios::binary), drawnWhole(m_root + name, std::ios::binary);
        const std::string a((std::istreambuf_iterator<char>(tracked)), std::istreambuf_iterator<char>());
        const std::string b((std::istreambuf_iterator<char>(drawnWhole)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << "frame " << frame << " after the menu differs";  // the PNG writer is deterministic
    }
}
