// test-cost: 60
// ClassicJourneysTest.cpp: the classic tables played as a player plays them, headless: the list
// reached through the menu's fade-in, a game's menu with its switches and the way back; and the
// same journey drawn twice, with only the changed pixels drawn and with every frame drawn whole,
// to the same pixels.
#include "PlayerJourneyTestRoot.h"

namespace {

class ClassicJourneysTest : public PlayerJourneyTestRoot {};

}  // namespace

TEST_F(ClassicJourneysTest, AClassicGamesMenuChangesCardsAndSwitchesAndLeavesWithItsQuestion)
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

TEST_F(ClassicJourneysTest, FramesDrawnOnlyWhereTheyChangedMatchFramesDrawnWhole)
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
