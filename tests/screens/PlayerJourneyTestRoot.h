// PlayerJourneyTestRoot.h: the whole program played as a player plays it, headless, with scripted
// mouse and keys only, over the bundled data: the places and colours of the bundled screens, a
// recorded winning game of the first level, the table's windows observed as they open (they come
// one at a time, none over the rules window, the pause or a drag), players saved as earlier
// journeys leave them, and checks of the pictures a journey keeps.
#pragma once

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

inline std::string MoveTo(int frame, Point at)
{
    return std::to_string(frame) + " move " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}

// Pressed at the path's first point, carried through the others in ten frames each after the
// pick, let go three frames after the last unless held on.
inline std::string Drag(int frame, const std::vector<Point>& path, bool letGo = true)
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
inline std::string RecordedGame(int start)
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
inline std::vector<OpenedWindow> g_opened;
inline game_dialogs::Makers g_realMakers;

inline OpenedWindow Observe(const char* move)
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
inline void ExpectAloneOnTheTable(const std::vector<OpenedWindow>& opened)
{
    for (const OpenedWindow& window : opened) {
        EXPECT_FALSE(window.overRules) << window.move << " opened over the rules window";
        EXPECT_FALSE(window.overPause) << window.move << " opened over the pause";
        EXPECT_FALSE(window.overDrag) << window.move << " opened over held cards";
    }
}

// The game's windows, observed on their way to the screen.
inline CScreenBase* ObservedInformation(const char* module, const char* move, const char* ok)
{
    g_opened.push_back(Observe(move));
    return g_realMakers.information(module, move, ok);
}

inline CScreenBase* ObservedNoMoves(int kind)
{
    g_opened.push_back(Observe("no_moves"));
    return g_realMakers.noMoves(kind);
}

class PlayerJourneyTestRoot : public GameRunRoot {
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
