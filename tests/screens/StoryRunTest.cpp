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

#include <array>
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

class StoryRunTest : public GameRunRoot {
protected:
    void SetUp() override
    {
        GameRunRoot::SetUp();
        RegisterGameScreens();  // as the program does before it starts
    }
};

// The moments after which a won level's record is at stake, in the order the game reaches them.
enum class EMoment {
    kPointsScored,  // the level's points are in, its last card is still to go
    kWon,           // the first frame of the cards' cascade
    kCascade,       // half a second into it (10 frames of 0.05 s)
    kCounting,      // the result counts the level's points up
    kMedalShown,    // the medal is stored, the rank step is still to come
    kNewTrophy,     // through the result's and the new rank's OK to "New trophy!"
};
enum class EEnd { kSigterm, kSigint, kSighup, kCloseBoxYes };

// The stop signals at their defaults while it lives, as a player's shell starts the game: the
// test's own launcher may have left SIGINT or SIGHUP ignored.
class DefaultStopSignals {
public:
    DefaultStopSignals()
    {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            m_previous[i] = std::signal(kSignals[i], SIG_DFL);
    }
    ~DefaultStopSignals()
    {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            std::signal(kSignals[i], m_previous[i]);
    }
    DefaultStopSignals(const DefaultStopSignals&) = delete;
    DefaultStopSignals& operator=(const DefaultStopSignals&) = delete;

private:
    static constexpr std::array<int, 2> kSignals{SIGINT, SIGHUP};
    std::array<void (*)(int), 2> m_previous{};
};

// The player's hand during one run, and the end of the game at the moment asked for. It sees
// the run from inside, at the start of every frame, and acts through queued mouse and keys: the
// map's Play, 500 points and the win by the cheat keys at the table, OK in the result's chain.
class Hand {
public:
    Hand(EMoment moment, EEnd end) : m_moment(moment), m_end(end) {}
    static void OnFrame(int frame, void* hand) { static_cast<Hand*>(hand)->Frame(frame); }

    int stopFrame = 0;  // the frame the game was told to end in, 0 while not
    int lastFrame = 0;

private:
    static constexpr int kPoints = 500, kCascadeFrames = 10;

    void Frame(int frame)
    {
        lastFrame = frame;
        CScreenBase* screen = g_pScreenManager != nullptr ? g_pScreenManager->GetCurrent() : nullptr;
        if (screen == nullptr || g_pScreenManager->GetPhase() != CScreenManager::kIdle)
            return;
        if (stopFrame != 0) {
            AnswerTheQuestion(*screen);
            return;
        }
        if (dynamic_cast<CMenuScreen*>(screen) != nullptr && !m_bLeftMenu)
            m_bLeftMenu = EngineQueueInput(CheatCode() + "30 move 190 240\n31 down 1\n32 up 1\n");  // Story
        else if (auto* map = dynamic_cast<CStoryScreen2*>(screen))
            PlayFromTheMap(*map);
        else if (auto* game = dynamic_cast<CGameProcess*>(screen))
            PlayTheLevel(*game, frame);
    }

    void PlayFromTheMap(const CStoryScreen2& map)
    {
        if (!map.IsBuilt() || m_bPlayed)
            return;
        if (!m_bHurried && EngineQueueInput("1 move 300 30\n2 down 1\n3 up 1\n"))  // the sea: the journey hurries
            m_bHurried = true;
        if (!map.IsTransitionRunning() && map.GetIntroTimer() <= 0.0f &&
            EngineQueueInput("1 move 676 460\n3 down 1\n4 up 1\n"))
            m_bPlayed = true;
    }

    void PlayTheLevel(CGameProcess& game, int frame)
    {
        CInterface& ui = *game.GetInterface();
        CCardTable& table = *ui.GetTable();
        if (table.IsWon() && m_nWonFrame == 0)
            m_nWonFrame = frame;
        if (Reached(game, frame)) {
            Stop(frame);
            return;
        }
        const bool dealt = table.CountCards() > 0 && !ui.IsDealing() && !table.IsFlying() && ui.GetPanelState() == 0;
        if (dealt && m_nStep == 0 && EngineQueueInput(PointKeys()))
            m_nStep = 1;
        if (m_nStep == 1 && table.GetScoreKeeper()->GetLevelPoints() >= kPoints &&
            EngineQueueInput("1 keydown 35\n2 keyup 35\n"))  // End wins
            m_nStep = 2;
        PressOkThroughTheResults(game);
    }

    static std::string CheatCode()
    {
        std::string keys;
        int frame = 1;
        for (char c : std::string("BRISKORN")) {
            keys += std::to_string(frame) + " keydown " + std::to_string(c) + "\n" + std::to_string(frame + 1) +
                    " keyup " + std::to_string(c) + "\n";
            frame += 3;
        }
        return keys;
    }

    static std::string PointKeys()  // numpad +: 100 points each
    {
        std::string keys;
        for (int i = 0; i < kPoints / 100; ++i)
            keys += std::to_string(1 + 3 * i) + " keydown 107\n" + std::to_string(2 + 3 * i) + " keyup 107\n";
        return keys;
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
        if (waits && EngineQueueInput("1 keydown 13\n2 keyup 13\n"))
            m_nOkFrame = lastFrame;
    }

    void Stop(int frame)
    {
        stopFrame = frame;
        switch (m_end) {
        case EEnd::kSigterm:
            std::raise(SIGTERM);
            break;
        case EEnd::kSigint:
            std::raise(SIGINT);
            break;
        case EEnd::kSighup:
            std::raise(SIGHUP);
            break;
        case EEnd::kCloseBoxYes:
            (void)ExitFunc();  // the window's close box: the exit question comes
            break;
        }
    }

    // Yes to the exit question, once it stands.
    void AnswerTheQuestion(CScreenBase& screen)
    {
        for (CScreenBase* s = &screen; s != nullptr && !m_bAnswered; s = s->GetChild()) {
            auto* question = dynamic_cast<CDialogConfirmation*>(s);
            if (question != nullptr && !question->IsSliding() && EngineQueueInput("1 keydown 13\n2 keyup 13\n"))
                m_bAnswered = true;
        }
    }

    EMoment m_moment;
    EEnd m_end;
    bool m_bLeftMenu = false, m_bHurried = false, m_bPlayed = false, m_bAnswered = false;
    int m_nStep = 0;  // 1 once the points are asked for, 2 once the win is
    int m_nWonFrame = 0;
    int m_nOkFrame = 0;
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
// would have left it (medal, golds in a row, rank, total, one high-score row, the trophy it
// made due), and an end before the win finds the state before the level (the points played
// stay in the total, as when she leaves the table). A story level that raises the rank and
// makes three golds in a row, and a hardcore level that moves the rank bar.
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
        EEnd end;
        const char* what;
    } stops[] = {
        {false, EMoment::kPointsScored, EEnd::kSigterm, "story, SIGTERM before the last card"},
        {false, EMoment::kWon, EEnd::kSigint, "story, SIGINT as the cards fly"},
        {false, EMoment::kCascade, EEnd::kCloseBoxYes, "story, the close box's yes as the cards fly"},
        {false, EMoment::kCounting, EEnd::kSigterm, "story, SIGTERM in the count"},
        {false, EMoment::kMedalShown, EEnd::kCloseBoxYes, "story, the close box's yes before the rank step"},
        {false, EMoment::kNewTrophy, EEnd::kSighup, "story, SIGHUP on \"New trophy!\""},
        {true, EMoment::kCascade, EEnd::kSigterm, "hardcore, SIGTERM as the cards fly"},
        {true, EMoment::kCounting, EEnd::kCloseBoxYes, "hardcore, the close box's yes in the count"},
        {true, EMoment::kMedalShown, EEnd::kSigint, "hardcore, SIGINT before the rank step"},
    };
    m_frameTime = "0.05";  // what follows a win takes seconds: fewer frames make the same run
    const DefaultStopSignals signals;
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
        EXPECT_LT(hand.lastFrame - hand.stopFrame, stop.end == EEnd::kCloseBoxYes ? 120 : 1) << "the stop ended it";

        fs_layer::SetRootFolder(m_root);
        const PlayerRecord saved = CProfileStore().m_current;
        const CHiScoreTable scores;
        int rows = 0;
        for (int row = 0; row < 10; ++row)
            rows += std::string(scores.GetName(0, row)) == "ANNA" ? 1 : 0;
        EXPECT_EQ(saved.m_nStoryScore, 1500);
        const int level = stop.hardcore ? saved.m_hardcoreLevels[0] : saved.m_storyLevels[0];
        if (stop.moment == EMoment::kPointsScored) {
            EXPECT_EQ(level, kLevelOpen);
            EXPECT_EQ(saved.m_nRank, before.m_nRank);
            EXPECT_EQ(saved.m_nRankProgress, before.m_nRankProgress);
            EXPECT_EQ(saved.m_nConsecutiveGolds, before.m_nConsecutiveGolds);
            EXPECT_EQ(rows, 0);
            continue;
        }
        EXPECT_EQ(level, kLevelGold);
        EXPECT_EQ(saved.m_nConsecutiveGolds, before.m_nConsecutiveGolds + 1);
        EXPECT_EQ(saved.m_nRank, 1);
        EXPECT_EQ(saved.m_nRankProgress, stop.hardcore ? 80 : 0) << "the rank step";
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(scores.GetScore(0, 0), 1500);
        EXPECT_EQ(scores.GetRank(0, 0), 1) << "the row has the rank the step gave";
        EXPECT_EQ(saved.m_trophyEarned[4], stop.hardcore ? 0 : 1) << "three golds in a row";
    }
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}
