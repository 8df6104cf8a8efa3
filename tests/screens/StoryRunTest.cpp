// test-cost: 60
// StoryRunTest.cpp: the whole program, headless, played with scripted mouse and keys only: from
// the main menu onto the story map's first visit, into the first level and, through the game's
// menu and its question, back onto the map; and a level won, the game ended at every moment of
// what follows the win, and started again.
#include "app/CScreenManager.h"
#include "app/GameRunRoot.h"
#include "app/Shell.h"
#include "progress/CHiScoreTable.h"
#include "progress/CProfileStore.h"
#include "screens/CDialogConfirmation.h"
#include "screens/CLevelStatistic2.h"
#include "screens/CMenuScreen.h"
#include "screens/CNewRank.h"
#include "screens/CNewTrophy.h"
#include "screens/CStoryScreen2.h"
#include "screens/GameScreens.h"
#include "table/CCardTable.h"
#include "table/CGameProcess.h"
#include "table/CInterface.h"
#include "table/CScoreKeeper.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using Point = ScreenPoint;
constexpr Point kStorySign{190, 240}, kPlay{676, 460}, kPlayFace{605, 445};
constexpr Point kQuitToMap{398, 316}, kYes{310, 370};  // the game's menu and its question

bool IsGreen(std::uint32_t argb)
{
    return (argb >> 8 & 0xFF) > 120 && (argb >> 16 & 0xFF) < 110;
}

// The moments after which a won level's record is at stake, in the order the game reaches them.
enum class EMoment {
    kPointsScored,  // the level's points are in, its last card is still to go
    kWon,           // the first frame of the cards' cascade
    kCascade,       // half a second into it (10 frames of 0.05 s)
    kCounting,      // the result counts the level's points up
    kMedalShown,    // the medal is stored, the rank step is still to come
    kNewTrophy,     // through the result's and the new rank's OK to "New trophy!"
};
constexpr int kCloseBoxYes = 0;  // an end by the window's close box and yes, not by a signal

class StoryRunTest : public GameRunRoot {
protected:
    void SetUp() override
    {
        GameRunRoot::SetUp();
        RegisterGameScreens();  // as the program does before it starts
    }

    // The player's hand during one run, and the end of the game at the moment asked for. It sees
    // the run at the start of every frame and acts through queued mouse and keys: the map's Play,
    // 500 points and the win by the cheat keys at the table, OK in the result's chain.
    class Hand {
    public:
        Hand(EMoment moment, int end) : m_moment(moment), m_end(end) {}
        static void OnFrame(int frame, void* hand) { static_cast<Hand*>(hand)->Frame(frame); }

        int stopFrame = 0;  // the frame the game was told to end in, 0 while not
        int lastFrame = 0;

    private:
        static constexpr int kPoints = 500, kCascadeFrames = 10, kEnter = 13, kEnd = 35, kNumpadPlus = 107;

        void Frame(int frame)
        {
            lastFrame = frame;
            CScreenBase* screen = g_pScreenManager != nullptr ? g_pScreenManager->GetCurrent() : nullptr;
            if (screen == nullptr || g_pScreenManager->GetPhase() != CScreenManager::kIdle)
                return;
            if (stopFrame != 0)
                AnswerTheQuestion(*screen);
            else if (dynamic_cast<CMenuScreen*>(screen) != nullptr && !m_bLeftMenu)
                m_bLeftMenu = EngineQueueInput(Type(1, "BRISKORN") + Click(30, kStorySign));  // the cheat keys
            else if (auto* map = dynamic_cast<CStoryScreen2*>(screen))
                PlayFromTheMap(*map);
            else if (auto* game = dynamic_cast<CGameProcess*>(screen))
                PlayTheLevel(*game, frame);
        }

        void PlayFromTheMap(const CStoryScreen2& map)
        {
            if (!map.IsBuilt() || m_bPlayed)
                return;
            if (!m_bHurried && EngineQueueInput(Click(1, {300, 30})))  // the sea: the journey hurries
                m_bHurried = true;
            if (!map.IsTransitionRunning() && map.GetIntroTimer() <= 0.0f && EngineQueueInput(Click(1, kPlay)))
                m_bPlayed = true;
        }

        void PlayTheLevel(CGameProcess& game, int frame)
        {
            CInterface& ui = *game.GetInterface();
            CCardTable& table = *ui.GetTable();
            if (table.IsWon() && m_nWonFrame == 0)
                m_nWonFrame = frame;
            if (Reached(game, frame)) {
                stopFrame = frame;
                if (m_end == kCloseBoxYes)
                    (void)ExitFunc();  // the exit question comes
                else
                    std::raise(m_end);
                return;
            }
            std::string points;  // 100 each
            for (int i = 0; i < kPoints / 100; ++i)
                points += Key(1 + 3 * i, kNumpadPlus);
            const bool dealt = table.CountCards() > 0 && !ui.IsDealing() && !table.IsFlying() && ui.GetPanelState() == 0;
            if (dealt && m_nStep == 0 && EngineQueueInput(points))
                m_nStep = 1;
            if (m_nStep == 1 && table.GetScoreKeeper()->GetLevelPoints() >= kPoints && EngineQueueInput(Key(1, kEnd)))
                m_nStep = 2;  // End wins
            PressOkThroughTheResults(game);
        }

        bool Reached(CGameProcess& game, int frame) const
        {
            const CCardTable& table = *game.GetInterface()->GetTable();
            const auto* result = dynamic_cast<const CLevelStatistic2*>(game.GetChild());
            const int phase = result != nullptr ? result->GetCount().GetPhase() : -1;
            switch (m_moment) {
            case EMoment::kPointsScored:
                return m_nStep == 1 && table.GetScoreKeeper()->GetLevelPoints() >= kPoints;
            case EMoment::kWon:
                return m_nWonFrame != 0;
            case EMoment::kCascade:
                return m_nWonFrame != 0 && frame - m_nWonFrame >= kCascadeFrames && result == nullptr;
            case EMoment::kCounting:
                return phase == 3 && result->GetCount().IsCounting();
            case EMoment::kMedalShown:
                return phase == 11;  // before the rank step
            case EMoment::kNewTrophy:
                return dynamic_cast<const CNewTrophy*>(game.GetChild()) != nullptr;
            }
            return false;
        }

        void PressOkThroughTheResults(CGameProcess& game)
        {
            if (m_moment != EMoment::kNewTrophy || m_nOkFrame + 20 > lastFrame)
                return;
            const auto* result = dynamic_cast<const CLevelStatistic2*>(game.GetChild());
            const auto* rank = dynamic_cast<const CNewRank*>(game.GetChild());
            const bool waits =
                (result != nullptr && result->GetCount().GetPhase() == 13) || (rank != nullptr && !rank->IsSliding());
            if (waits && EngineQueueInput(Key(1, kEnter)))
                m_nOkFrame = lastFrame;
        }

        // Yes to the exit question, once it stands.
        void AnswerTheQuestion(CScreenBase& screen)
        {
            for (CScreenBase* s = &screen; s != nullptr && !m_bAnswered; s = s->GetChild()) {
                auto* question = dynamic_cast<CDialogConfirmation*>(s);
                if (question != nullptr && !question->IsSliding() && EngineQueueInput(Key(1, kEnter)))
                    m_bAnswered = true;
            }
        }

        EMoment m_moment;
        int m_end;  // the signal, or kCloseBoxYes
        bool m_bLeftMenu = false, m_bHurried = false, m_bPlayed = false, m_bAnswered = false;
        int m_nStep = 0;  // 1 once the points are asked for, 2 once the win is
        int m_nWonFrame = 0, m_nOkFrame = 0;
    };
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

// A level won and the game ended at every moment of what follows, by a stop signal or by the
// window's close box and yes: the next start finds the won level whole, as the result's own OK
// would have left it (medal, golds in a row, rank, total, one high-score row, the trophy it made
// due); an end before the win finds the state before the level, the points played in the total.
// A story level that raises the rank and makes three golds in a row, a hardcore one that moves it.
TEST_F(StoryRunTest, AWonLevelIsKeptWholeWhateverMomentTheGameEnds)
{
    PlayerRecord story;
    story.SetName("ANNA");
    story.m_bMapVisited = story.m_bStoryLevelPlayed = 1;
    story.m_introShown.fill(1);
    story.m_nTableValue1 = 5;   // the move light's two news windows were seen long ago
    story.m_nTableValue2 = 10;
    story.m_nStoryScore = 1000;
    for (int location = 1; location <= 3; ++location)
        story.m_hardcoreLevels[static_cast<std::size_t>(location)] = kLevelBronze;  // 3 medal points
    story.m_nRankProgress = 75;
    story.m_nConsecutiveGolds = 2;
    PlayerRecord hardcore = story;  // every level of the first island bronze, its hardcore level open
    hardcore.m_hardcoreLevels = {kLevelOpen, 0, 0, 0, 0};
    for (int level = 0; level < 5; ++level)
        hardcore.m_storyLevels[static_cast<std::size_t>(level)] = kLevelBronze;
    hardcore.m_bonusLevels[0] = kLevelOpen;
    hardcore.m_locationOpened[1] = 1;
    hardcore.m_nRank = 1;
    hardcore.m_nRankProgress = 20;
    hardcore.m_nConsecutiveGolds = 0;

    const struct {
        bool hardcore;
        EMoment moment;
        int end;
        const char* what;
    } stops[] = {
        {false, EMoment::kPointsScored, SIGTERM, "story, SIGTERM before the last card"},
        {false, EMoment::kWon, SIGINT, "story, SIGINT as the cards fly"},
        {false, EMoment::kCascade, kCloseBoxYes, "story, the close box's yes as the cards fly"},
        {false, EMoment::kCounting, SIGTERM, "story, SIGTERM in the count"},
        {false, EMoment::kMedalShown, kCloseBoxYes, "story, the close box's yes before the rank step"},
        {false, EMoment::kNewTrophy, SIGHUP, "story, SIGHUP on \"New trophy!\""},
        {true, EMoment::kCascade, SIGTERM, "hardcore, SIGTERM as the cards fly"},
        {true, EMoment::kCounting, kCloseBoxYes, "hardcore, the close box's yes in the count"},
        {true, EMoment::kMedalShown, SIGINT, "hardcore, SIGINT before the rank step"},
    };
    m_frameTime = "0.05";  // what follows a win takes seconds: fewer frames make the same run
    std::signal(SIGINT, SIG_DFL);  // as a player's shell starts the game: the test's launcher may ignore them
    std::signal(SIGHUP, SIG_DFL);
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.what);
        const PlayerRecord& before = stop.hardcore ? hardcore : story;
        fs_layer::SetRootFolder(m_root);
        std::filesystem::remove(m_root + "/data/hiscores.dat");
        {
            CProfileStore store;
            store.NewPlayer("ANNA", true);
            store.m_current = before;
            ASSERT_TRUE(store.Save());
        }
        Hand hand(stop.moment, stop.end);
        EngineSetFrameHook(&Hand::OnFrame, &hand);
        const int code = Run(4000);
        EngineSetFrameHook(nullptr, nullptr);
        ASSERT_EQ(code, 0);
        ASSERT_NE(hand.stopFrame, 0) << "the moment came";
        EXPECT_LT(hand.lastFrame - hand.stopFrame, stop.end == kCloseBoxYes ? 120 : 1) << "the stop ended it";

        fs_layer::SetRootFolder(m_root);
        const PlayerRecord saved = CProfileStore().m_current;
        const CHiScoreTable scores;
        int rows = 0;
        for (int row = 0; row < 10; ++row)
            rows += std::string(scores.GetName(0, row)) == "ANNA" ? 1 : 0;
        const bool won = stop.moment != EMoment::kPointsScored;
        EXPECT_EQ(saved.m_nStoryScore, 1500);
        EXPECT_EQ(stop.hardcore ? saved.m_hardcoreLevels[0] : saved.m_storyLevels[0], won ? kLevelGold : kLevelOpen);
        EXPECT_EQ(saved.m_nConsecutiveGolds, before.m_nConsecutiveGolds + (won ? 1 : 0));
        EXPECT_EQ(saved.m_nRank, won ? 1 : before.m_nRank);
        EXPECT_EQ(saved.m_nRankProgress, !won ? before.m_nRankProgress : stop.hardcore ? 80 : 0) << "the rank step";
        EXPECT_EQ(saved.m_trophyEarned[4], won && !stop.hardcore ? 1 : 0) << "three golds in a row";
        EXPECT_EQ(rows, won ? 1 : 0);
        if (won) {
            EXPECT_EQ(scores.GetScore(0, 0), 1500);
            EXPECT_EQ(scores.GetRank(0, 0), 1) << "the row has the rank the step gave";
        }
    }
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}
