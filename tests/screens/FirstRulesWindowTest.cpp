// test-cost: 20
// FirstRulesWindowTest.cpp: the whole program, headless, played with scripted mouse and keys only
// at a table's first game, while the big rules window that opens by itself stands over the middle
// of the table: cards carried onto it or across it, and a combo played under it. Whatever the
// path, a release ends the drag; a press on the window lifts nothing; the window keeps its text.
#include "app/GameRunRoot.h"
#include "progress/CProfileStore.h"
#include "screens/GameScreens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Point = ScreenPoint;
constexpr Point kStorySign{190, 240}, kClassicSign{190, 350}, kGolfEntry{204, 141}, kPlay{676, 460}, kNo{490, 370};

// The first level's fixed deal (the run deals from a fixed seed): the stock and waste, the nine
// of spades on the fifth column, the eight of diamonds on the sixth, the third column's ten of
// hearts and the place where a card laid on it shows; the rules window over the middle, with its
// first line of text, and beside it a stretch of sky.
constexpr Point kStock{70, 110}, kWaste{175, 110}, kNineOfSpades{510, 260}, kEightOfDiamonds{620, 290};
constexpr Point kOnTen{290, 270}, kOnNine{290, 295}, kOnEight{290, 300};
constexpr Point kOnRulesWindow{400, 450}, kRulesUnderCard{300, 345}, kSand{150, 470}, kSky{235, 370};
constexpr int kRulesTextLeft = 296, kRulesTextWidth = 200, kRulesFirstLine = 384;

// Golf's fixed deal as a newcomer's first classic table: its stock, the eight and then the seven
// of clubs on the second column, a spot of the rules window on the right, the waste, and the sky
// where the column's top card lay and where the mouse rests.
constexpr Point kGolfStock{254, 452}, kEightOfClubs{188, 215}, kSevenOfClubs{188, 195}, kGolfRules{600, 400};
constexpr Point kGolfWaste{400, 450}, kUnderEight{188, 248}, kUnderSeven{188, 225}, kGolfSky{400, 300};

// A card's face, and the big club in its middle.
constexpr std::uint32_t kCardFace = 0xFAF8F0, kClubs = 0x141414;

// The button pressed at the first point, carried through the others in ten frames each, and
// let go at the last one unless told to hold on.
std::string Carry(int frame, const std::vector<Point>& path, bool letGo = true)
{
    std::string script = std::to_string(frame) + " move " + std::to_string(path[0].x) + " " +
                         std::to_string(path[0].y) + "\n" + std::to_string(frame + 1) + " down 1\n";
    int at = frame + 2;
    for (std::size_t leg = 1; leg < path.size(); ++leg) {
        const Point a = path[leg - 1], b = path[leg];
        for (int i = 1; i <= 10; ++i)
            script += std::to_string(++at) + " move " + std::to_string(a.x + (b.x - a.x) * i / 10) + " " +
                      std::to_string(a.y + (b.y - a.y) * i / 10) + "\n";
    }
    return letGo ? script + std::to_string(at + 2) + " up 1\n" : script;
}

std::string MoveTo(int frame, Point at)
{
    return std::to_string(frame) + " move " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}

class FirstRulesWindowTest : public GameRunRoot {
protected:
    void SetUp() override
    {
        GameRunRoot::SetUp();
        RegisterGameScreens();
    }

    // A player who has never been at the table about to be dealt: its first game opens the rules
    // window. The move lamp's windows were seen long ago.
    void SavePlayer(bool storyStarted)
    {
        fs_layer::SetRootFolder(m_root);
        CProfileStore store;
        store.NewPlayer("ANNA", true);
        store.m_current.m_bMapVisited = store.m_current.m_bStoryLevelPlayed = storyStarted ? 1 : 0;
        store.m_current.m_nTableValue1 = 5;
        store.m_current.m_nTableValue2 = 10;
        ASSERT_TRUE(store.Save());
    }

    static bool Near(std::uint32_t argb, std::uint32_t rgb)
    {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>(argb >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) > 24)
                return false;
        }
        return true;
    }

    bool Shows(const std::string& shot, Point at, std::uint32_t rgb) { return Near(ShotPixel(at.x, at.y, shot), rgb); }

    // Whether a card's face shows across the point: its big middle symbol leaves face on both sides.
    bool CardAt(const std::string& shot, Point at)
    {
        int face = 0;
        for (std::uint32_t argb : ShotRow(at.x - 20, at.y, 41, shot))
            face += Near(argb, kCardFace) ? 1 : 0;
        return face >= 8;
    }

    // Dark strokes of letters along the rules window's first line of text.
    int TextStrokes(const std::string& shot)
    {
        int strokes = 0;
        for (std::uint32_t argb : ShotRow(kRulesTextLeft, kRulesFirstLine, kRulesTextWidth, shot))
            strokes += (argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF) < 300 ? 1 : 0;
        return strokes;
    }
};

}  // namespace

TEST_F(FirstRulesWindowTest, UnderTheFirstLevelsRulesWindowACombosTextStaysAndACardReleasedOnItGoesHome)
{
    // Two cards laid on the ten of hearts one after the other make a combo; the player then only
    // moves the mouse. A card from the waste dropped on the window flies home; the next drag
    // plays it, and a press on the window where a card lies under it lifts nothing.
    SavePlayer(true);
    std::string script = Click(5, kStorySign) + Click(480, kPlay) + Shot(820, "rules_dealt");
    script += Carry(830, {kNineOfSpades, kOnTen}) + Carry(860, {kEightOfDiamonds, kOnNine});  // let go at 874
    script += Shot(884, "rules_combo_10");
    for (int i = 0; i < 6; ++i)
        script += MoveTo(890 + 30 * i, i % 2 == 0 ? kOnRulesWindow : kSky);
    script += Shot(1074, "rules_combo_200");
    script += Click(1080, kStock) + Carry(1110, {kWaste, kOnRulesWindow}) + MoveTo(1130, kSky);
    script += Shot(1150, "rules_card_released_on_it");
    script += Carry(1160, {kWaste, kOnEight}) + Shot(1200, "rules_next_drag");
    script += Carry(1210, {kRulesUnderCard, kSand}, false) + Shot(1225, "rules_press_on_it");
    script += "1230 up 1\n" + Shot(1260, "rules_last");
    ASSERT_EQ(Run(1260, script), 0);

    EXPECT_GT(TextStrokes("rules_dealt"), 20) << "the rules window stands with its text";
    EXPECT_GT(TextStrokes("rules_combo_10"), 20) << "the combo left the rules text";
    EXPECT_GT(TextStrokes("rules_combo_200"), 20) << "and the text stays while the mouse only moves";
    EXPECT_TRUE(Shows("rules_card_released_on_it", kWaste, kClubs)) << "the seven of clubs flew home";
    EXPECT_FALSE(CardAt("rules_card_released_on_it", kSky)) << "no card follows the mouse";
    EXPECT_FALSE(CardAt("rules_next_drag", kWaste)) << "the next drag played it";
    EXPECT_FALSE(CardAt("rules_press_on_it", kSand)) << "a press on the window lifts nothing";
    EXPECT_GT(TextStrokes("rules_last"), 20) << "the window still stands";
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(FirstRulesWindowTest, ACardCarriedAcrossGolfsRulesWindowIsPlayedWhereItIsReleased)
{
    // A newcomer's first classic table: two turns of the stock bring the nine of diamonds; the
    // eight of clubs is carried through the rules window and let go over the waste, the seven
    // straight there after it.
    SavePlayer(false);
    std::string script = Click(5, kClassicSign) + Click(90, kGolfEntry) + Click(470, kNo);
    script += Click(600, kGolfStock) + Click(630, kGolfStock);
    script += Carry(660, {kEightOfClubs, kGolfRules, kGolfWaste}) + MoveTo(690, kGolfSky);
    script += Shot(710, "golf_through_the_window");
    script += Carry(720, {kSevenOfClubs, kGolfWaste}) + MoveTo(740, kGolfSky) + Shot(760, "golf_next_drag");
    ASSERT_EQ(Run(760, script), 0);

    EXPECT_TRUE(Shows("golf_through_the_window", kGolfWaste, kClubs)) << "the eight lies on the nine of diamonds";
    EXPECT_FALSE(CardAt("golf_through_the_window", kUnderEight)) << "it left its column";
    EXPECT_FALSE(CardAt("golf_through_the_window", kGolfSky)) << "no card follows the mouse";
    EXPECT_FALSE(CardAt("golf_next_drag", kUnderSeven)) << "the seven was played";
    EXPECT_TRUE(Shows("golf_next_drag", kGolfWaste, kClubs));
    EXPECT_FALSE(CardAt("golf_next_drag", kGolfSky));
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}
