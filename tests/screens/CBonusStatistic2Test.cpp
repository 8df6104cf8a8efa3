// CBonusStatistic2Test.cpp: the bonus level's result over the bundled data, on the test's clock:
// the goal layout with won, lost and missing goals, the time layout in every grade, the medal it
// stores, what follows, and the time templates filled without reading them as formats.
#include "screens/CBonusStatistic2.h"

#include "ResultTestRoot.h"
#include "framework/CFAnimationInstance.h"
#include "framework/CFButton.h"
#include "framework/StringUtils.h"
#include "screens/CNewTrophy.h"
#include "table/CBonusClock.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the bonus level's result screen: one helper puts a finished bonus run on the table
// and another opens the result over it.
class CBonusStatistic2Test : public ResultTestRoot {
protected:
    // The bonus level of location 1, won with the script's results.
    void WinBonusLevel(std::array<int, 3> goals, int time, int grade)
    {
        // The game starts only on the first call, so a test that loops over cases reuses one game
        // and only the clock is set again each time.
        if (m_pGame == nullptr)
            StartGame(1, 2, 2);
        SetPlay(200, 0, 0, 0);
        CBonusClock& clock = *Table().GetBonusClock();
        // The goals are cleared first so that attempts from an earlier case in the same game do
        // not carry into this one.
        clock.ResetGoals();
        for (std::size_t i = 0; i < goals.size(); ++i) {
            // Each goal is numbered i + 1. A negative entry records no attempt, so that goal shows
            // empty text and points. Zero records a lost attempt and a positive entry a won one.
            // For example, {1, -1, 0} gives goal 1 won, goal 2 untouched and goal 3 lost.
            if (goals[i] >= 0)
                clock.RecordAttempt(static_cast<int>(i) + 1, goals[i] > 0);
        }
        // A negative time records no goal time. The goal-layout cases pass -1, and the time-layout
        // cases pass 95 with every goal at -1.
        if (time >= 0)
            clock.RecordGoal(time);
        // The grade is set even when it is 0, so an ungraded run still replaces the previous
        // case's grade.
        clock.SetGrade(grade);
    }

    CBonusStatistic2* OpenResult() { return Open(CBonusStatistic2::Create(0)); }
};

}  // namespace

TEST_F(CBonusStatistic2Test, GoalsShowWonLostOrNothingAndPayTheirPoints)
{
    // The goals use WinBonusLevel's encoding. texts and points are the expected rows for goals 1
    // to 3, and bonus is their sum added to the story score.
    struct Case {
        std::array<int, 3> goals;
        int grade;
        const wchar_t* texts[3];
        const wchar_t* points[3];
        int bonus;
    };
    // The won goals pay 300, 500 and 700 for goals 1 to 3. Silver wins goals 1 and 3 for 300 + 700
    // = 1000, and bronze wins only goal 1 for 300.
    const Case cases[] = {
        {{1, 0, 1}, kLevelSilver, {L"WIN!", L"LOSE", L"WIN!"}, {L"+300", L"+0", L"+700"}, 1000},
        {{1, -1, 0}, kLevelBronze, {L"WIN!", L"", L"LOSE"}, {L"+300", L"", L"+0"}, 300},
        {{0, 0, 0}, 0, {L"LOSE", L"LOSE", L"LOSE"}, {L"+0", L"+0", L"+0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("grade " + std::to_string(c.grade));
        // Every case starts from a stored bronze and one gold in a row, so the checks on the
        // stored medal and the streak compare against the same state.
        Record().m_bonusLevels[1] = kLevelBronze;
        Record().m_nConsecutiveGolds = 1;
        WinBonusLevel(c.goals, -1, c.grade);
        // The score is read before the result opens, because the result adds the goals' points on
        // top of it.
        const int before = Table().GetScoreKeeper()->GetScore();
        CBonusStatistic2* result = OpenResult();
        EXPECT_EQ(result->GetLayout(), CBonusStatistic2::kGoals);
        ASSERT_TRUE(RunToPhase(*result, 12));
        for (int g = 0; g < 3; ++g) {
            const std::string name = "bonus_statistic_a" + std::to_string(g + 1);
            EXPECT_EQ(Text(name.c_str()), c.texts[g]) << name;
            EXPECT_EQ(Text((name + "score").c_str()), c.points[g]) << name;
        }
        EXPECT_EQ(Record().m_nStoryScore, before + c.bonus);
        EXPECT_EQ(Text("bonus_statistic_scores"), FormatNumberW(before + c.bonus, -1));
        // The stored medal never drops. Grade 0 keeps the stored bronze, while silver replaces it.
        EXPECT_EQ(Record().m_bonusLevels[1], std::max(c.grade, static_cast<int>(kLevelBronze)));
        // None of these grades is gold, so each case resets the streak to 0.
        EXPECT_EQ(Record().m_nConsecutiveGolds, 0);
        EXPECT_EQ(result->GetAward()->IsVisible(), c.grade > 0);
        if (c.grade == kLevelSilver) {
            Step(1, true);
            Screenshot("bonus_result_goals");
        }
        Dismiss();
    }
    ExpectNoProblems();
}

TEST_F(CBonusStatistic2Test, TheTimeLayoutPaysTheGradesBonusAndStoresTheMedal)
{
    struct Case {
        int grade;
        const wchar_t* award;
        const wchar_t* bonus;
        int points;
    };
    // The time bonus pays 0, 400, 700 or 1000 by grade, and the text groups thousands as "+1,000".
    const Case cases[] = {
        {0, L"", L"Time bonus: +0", 0},
        {kLevelBronze, L"BRONZE", L"Time bonus: +400", 400},
        {kLevelSilver, L"SILVER", L"Time bonus: +700", 700},
        {kLevelGold, L"GOLD", L"Time bonus: +1,000", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("grade " + std::to_string(c.grade));
        // The level starts open with four golds in a row, so the gold case can show the streak
        // growing to 5.
        Record().m_bonusLevels[1] = kLevelOpen;
        Record().m_nConsecutiveGolds = 4;
        WinBonusLevel({-1, -1, -1}, 95, c.grade);
        const int before = Table().GetScoreKeeper()->GetScore();
        CBonusStatistic2* result = OpenResult();
        EXPECT_EQ(result->GetLayout(), CBonusStatistic2::kTime);
        ASSERT_TRUE(RunToPhase(*result, 12));
        EXPECT_EQ(Text("bonus_statistic2_time"), L"Your time: 95 seconds");
        EXPECT_EQ(Text("bonus_statistic2_time_score"), c.bonus);
        EXPECT_EQ(Text("bonus_statistic_youaward"), c.award);
        EXPECT_EQ(Text("bonus_statistic_a1"), L"");
        EXPECT_EQ(Record().m_nStoryScore, before + c.points);
        // A nonzero grade becomes the level's stored state, and grade 0 leaves it open.
        EXPECT_EQ(Record().m_bonusLevels[1], c.grade > 0 ? c.grade : static_cast<int>(kLevelOpen));
        EXPECT_EQ(Record().m_nConsecutiveGolds, c.grade == kLevelGold ? 5 : 0);
        if (c.grade == kLevelGold) {
            Step(30, true);
            Screenshot("bonus_result_time");
        }
        Dismiss();
    }
    ExpectNoProblems();
}

TEST_F(CBonusStatistic2Test, OkLeadsToTheDueTrophyOrTheStoryMapWithTheResultSaved)
{
    // The 200 points of play take 49,900 to 50,100, and all three goals won add 300 + 500 + 700 =
    // 1,500.
    Record().m_nStoryScore = 49900;
    WinBonusLevel({1, 1, 1}, -1, kLevelGold);  // 50,100 points and 1,500 for the goals
    CBonusStatistic2* result = OpenResult();
    ASSERT_TRUE(RunToPhase(*result, 12));
    EXPECT_EQ(Record().m_nRank, 0) << "a bonus level leaves the rank to the next story level";
    EXPECT_EQ(SavedHighScore(0, "TESTER"), 50100 + 1500);
    EXPECT_EQ(SavedRecord().m_bonusLevels[1], kLevelGold);
    Step(40);
    Tap(*result->GetOkButton());
    CNewTrophy* trophy = Shown<CNewTrophy>();
    ASSERT_NE(trophy, nullptr);
    EXPECT_EQ(trophy->GetPresented(), 0);

    // A game that ends while the goals count: the rest at once, the medal and the total saved.
    Dismiss();
    // The level is reopened before the second run so that its silver is stored in place of the
    // first run's gold.
    Record().m_bonusLevels[1] = kLevelOpen;
    WinBonusLevel({1, 1, 0}, -1, kLevelSilver);
    // Goal 3 is lost, so only goals 1 and 2 remain to be counted (300 + 500).
    const int total = Record().m_nStoryScore + 300 + 500;  // the level's points are in already
    result = OpenResult();
    // Phase 5 is taken while the count is still running, so EndGame interrupts a count in
    // progress.
    ASSERT_TRUE(RunToPhase(*result, 5));
    ASSERT_TRUE(result->GetCount().IsCounting());
    g_pScreenManager->EndGame();
    EXPECT_EQ(SavedRecord().m_bonusLevels[1], kLevelSilver);
    EXPECT_EQ(SavedRecord().m_nStoryScore, total);
    EXPECT_EQ(SavedHighScore(0, "TESTER"), total);

    Dismiss();
    // Every trophy is marked as shown, so none is due and OK goes to the story map.
    Record().m_trophyShown.fill(1);
    WinBonusLevel({1, 0, 0}, -1, kLevelBronze);
    result = OpenResult();
    ASSERT_TRUE(RunToPhase(*result, 12));
    Step(40);
    Tap(*result->GetOkButton());
    EXPECT_TRUE(Made(EScreenKind::StoryMap));
    ExpectNoProblems();
}

TEST(BonusTimeTemplate, TheNumberTakesThePlaceOfTheFirstPlaceholderAndNothingElseIsRead)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* filled;
    };
    // Only the first "%d" or "%s" takes the number. "%n" is never taken as a placeholder, later
    // placeholders stay as text, and a lone "%" or empty text passes through unchanged.
    const Case cases[] = {
        {L"Your time: %d seconds", L"Your time: 42 seconds"},
        {L"+%s", L"+42"},
        {L"%n%n %s %x", L"%n%n 42 %x"},   // a stray %n stays text: nothing is written through it
        {L"%s and %s", L"42 and %s"},
        {L"no number", L"no number"},
        {L"%", L"%"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBonusStatistic2::FillTemplate(c.text, L"42"), c.filled) << std::wstring(c.text).size();
    EXPECT_EQ(CBonusStatistic2::TimeBonus(0), 0);
    EXPECT_EQ(CBonusStatistic2::TimeBonus(kLevelGold), 1000);
}
