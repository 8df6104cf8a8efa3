// CBonusStatistic2.cpp: the bonus level's result: goals or time, the graded medal, what follows.
#include "screens/CBonusStatistic2.h"

#include "app/Globals.h"
#include "framework/CFAnimationInstance.h"
#include "framework/StringUtils.h"
#include "framework/TraceEvent.h"
#include "screens/CNewTrophy.h"
#include "app/CScreenFactory.h"
#include "progress/ProgressRules.h"
#include "table/GameMode.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Resource module of the popup's window and of the award effect loaded at construction; AwardMedal
// later loads the medal's own effect from "interface" instead.
const char* const kModule = "bonus_statistic";

// Every text slot the popup fills. ClearTexts empties each of them at construction, so a slot
// stays blank until the phase that writes it has run.
const char* const kTexts[] = {
    "bonus_statistic_name",    "bonus_statistic_scores",   "bonus_statistic_a1",       "bonus_statistic_a1score",
    "bonus_statistic_a2",      "bonus_statistic_a2score",  "bonus_statistic_a3",       "bonus_statistic_a3score",
    "bonus_statistic_youaward", "bonus_statistic2_time",   "bonus_statistic2_time_score",
};

// Gives the suffix of the "interface" effect "award_<key>". Any other grade, including no medal,
// gives an empty key, and AwardMedal then plays no animation and no medal sound.
const char* MedalKey(int grade)
{
    switch (grade) {
    case kLevelBronze:
        return "bronze";
    case kLevelSilver:
        return "silver";
    case kLevelGold:
        return "gold";
    default:
        return "";
    }
}

// Names goal n's slot. GoalText(2, "score") is "bonus_statistic_a2score", and GoalText(2, "") is
// the slot for WIN! or LOSE. The goal must be 1 to 3 to match a slot in kTexts.
std::string GoalText(int goal, const char* suffix)
{
    return "bonus_statistic_a" + std::to_string(goal) + suffix;
}

}  // namespace

// Null when allocation fails, since nothrow new is used; the caller must check.
CBonusStatistic2* CBonusStatistic2::Create(int gameKind)
{
    return new (std::nothrow) CBonusStatistic2(gameKind);
}

// The goals layout is chosen when any goal has a result of zero or more, because a result below
// zero means the level has no such goal. Figures of {-1, -1, -1} give the time layout.
CBonusStatistic2::ELayout CBonusStatistic2::LayoutOf(const ResultFigures& figures)
{
    return std::any_of(figures.goals.begin(), figures.goals.end(), [](int goal) { return goal >= 0; }) ? kGoals
                                                                                                       : kTime;
}

// The layout decides which window slides in, so it is read before the popup is built.
CBonusStatistic2::ELayout CBonusStatistic2::CurrentLayout()
{
    // With no current game, the time layout is taken.
    const CInterface* game = ResultFigures::CurrentGame();
    return game != nullptr ? LayoutOf(ResultFigures::Read(*game)) : kTime;
}

// Delegates so that the layout is known before the CResultPopup base is built, since the base's
// window name and flag depend on it.
CBonusStatistic2::CBonusStatistic2(int gameKind) : CBonusStatistic2(gameKind, CurrentLayout()) {}

// The goal window's parts wait: its part "main_1" plays the medal's command instead.
CBonusStatistic2::CBonusStatistic2(int gameKind, ELayout layout)
    : CResultPopup({kModule, layout == kGoals ? "move_bonus_statistics" : "move_bonus_statistics2", layout == kTime,
                    "bt_ok", "bonus_statistic_scores", ETotal::kStory, IsClassicMode(gameKind) ? 1 : 0, true}),
      m_nLayout(layout)
{
    m_sName = "statisticBonus";
    TraceEvent(GetGameTime(), L"statisticBonus");
    // Worked out once here; AwardMedal uses the key to pick the medal's effect.
    m_sMedalKey = MedalKey(m_figures.grade);
    ClearTexts();
    // Here any grade above zero counts as an award, while MedalKey knows only the three named
    // grades.
    if (m_nLayout == kGoals)
        GetShadow()->PlayCommand(0, m_figures.grade > 0 ? "main_1.award" : "main_1.no_award", true);
    // The award effect stays hidden until AwardMedal. Its first part's position is read now, so
    // the medal effect loaded later can be put at the same spot.
    m_pAward = std::make_unique<CFAnimationInstance>(&m_group, CFAnimationInstance::kUnsetPosition, 0.0f);
    (void)m_pAward->LoadEffect(g_pResource, kModule, "award");  // a missing one is logged there
    m_pAward->SetVisible(false);
    m_pAward->GetPartPosition(&m_fAwardX, &m_fAwardY, 0, 0);
}

CBonusStatistic2::~CBonusStatistic2()
{
    // The award instance is freed first, ahead of the remaining members and the base, including
    // m_group, which it was made with.
    m_pAward.reset();
}

void CBonusStatistic2::Release()
{
    // The popup deletes itself, so it must have come from new, as Create does, and must not be
    // touched afterwards.
    delete this;
}

int CBonusStatistic2::TimeBonus(int grade)
{
    // Only CountTimeBonus uses this, so the goals layout never adds these points.
    switch (grade) {
    case kLevelGold:
        return 1000;
    case kLevelSilver:
        return 700;
    case kLevelBronze:
        return 400;
    default:
        return 0;  // a time level without a medal earns nothing
    }
}

// Replaces only the first "%d" or "%s" with value. "Time: %d s" with "42" gives "Time: 42 s". Any
// later sequences stay literal, and text with no such sequence comes back unchanged.
std::wstring CBonusStatistic2::FillTemplate(const std::wstring& text, const std::wstring& value)
{
    std::size_t at = std::wstring::npos;
    // Stopping one short keeps text[i + 1] in range; an empty or one-character text skips the
    // loop.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == L'%' && (text[i + 1] == L'd' || text[i + 1] == L's')) {
            at = i;
            break;
        }
    }
    if (at == std::wstring::npos)
        return text;
    // The 2 skips both characters of the sequence.
    return text.substr(0, at) + value + text.substr(at + 2);
}

void CBonusStatistic2::ClearTexts()
{
    for (const char* name : kTexts)
        SetText(name, "");
}

void CBonusStatistic2::RunPhase(int phase)
{
    using P = CBonusStatistic2;
    static constexpr PhaseStep<P> kSteps[] = {
        /* kPhaseWait */ &WaitStep<P>,
        /* kPhaseName */
        [](P& p) {
            p.SetText("bonus_statistic_name", p.m_figures.levelName);
            return Then(0.3f);
        },
        /* kPhaseLevelPoints */
        [](P& p) {
            p.CountWithSound(p.m_figures.LevelPoints(), 1.5f);
            p.SetText("bonus_statistic_scores", FormatNumber(Record().m_nStoryScore, -1));
            return Then(0.3f);
        },
        /* kPhaseGoal1 */ [](P& p) { return p.ShowGoal(1); },
        /* kPhaseGoal1Points */ [](P& p) { return p.CountGoal(1); },
        /* kPhaseGoal2 */ [](P& p) { return p.ShowGoal(2); },
        /* kPhaseGoal2Points */ [](P& p) { return p.CountGoal(2); },
        /* kPhaseGoal3 */ [](P& p) { return p.ShowGoal(3); },
        /* kPhaseGoal3Points */ [](P& p) { return p.CountGoal(3); },
        /* kPhaseTime */ [](P& p) { return p.ShowTime(); },
        /* kPhaseTimeBonus */ [](P& p) { return p.CountTimeBonus(); },
        /* kPhaseMedal */
        [](P& p) {
            p.AwardMedal();
            p.CommitResult();
            return Then(0.3f);
        },
    };
    // A phase added before the wait for OK without a matching step here fails to compile, instead
    // of running the wrong step.
    static_assert(std::size(kSteps) == kPhaseWaitForOk, "one step for each phase before the wait for OK");
    // End is called from here only when RunPhaseTable returns false while the count is being
    // fast-forwarded.
    if (!RunPhaseTable(*this, kSteps, phase) && m_count.IsFastForward())
        End();
}

CResultPopup::PhaseTurn CBonusStatistic2::ShowGoal(int goal)
{
    // Goals are 1-based here but 0-based in the array. A result of 0 shows LOSE, and anything
    // above 0 shows WIN!.
    const int result = m_figures.goals[static_cast<std::size_t>(goal - 1)];
    if (result < 0)
        return Then(0.0f);  // the level has no such goal: no time spent on it
    SetText(GoalText(goal, ""), result == 0 ? "LOSE" : "WIN!");
    PlayCountSoundOnce();
    return Then(0.15f);
}

// A met goal is worth 300, 500 or 700 points, a missed one nothing.
CResultPopup::PhaseTurn CBonusStatistic2::CountGoal(int goal)
{
    const int result = m_figures.goals[static_cast<std::size_t>(goal - 1)];
    if (result < 0)
        return Then(0.0f);
    // The base is 300, 500 or 700 for goals 1 to 3 and is multiplied by the result. Goal 2 with
    // result 1 gives 500; any goal with result 0 gives 0 and still takes 0.3 seconds.
    const int points = (300 + 200 * (goal - 1)) * result;
    CountWithSound(points, 0.8f);
    SetText(GoalText(goal, "score"), Plus(points));
    return Then(0.3f);
}

// Data texts fill only through FillTemplate: a stray format sequence in them stays plain text.
CResultPopup::PhaseTurn CBonusStatistic2::ShowTime()
{
    // In the goals layout, both time steps pass at once.
    if (m_nLayout != kTime)
        return Then(0.0f);
    // A negative time is shown as 0.
    const std::wstring time = std::to_wstring(std::max(m_figures.time, 0));
    SetTextW("bonus_statistic2_time", FillTemplate(LookUpText("bonus_statistic2_time_template"), time));
    PlayCountSoundOnce();
    return Then(0.15f);
}

CResultPopup::PhaseTurn CBonusStatistic2::CountTimeBonus()
{
    if (m_nLayout != kTime)
        return Then(0.0f);
    const int points = TimeBonus(m_figures.grade);
    CountWithSound(points, 1.5f);
    SetTextW("bonus_statistic2_time_score",
             FillTemplate(LookUpText("bonus_statistic2_time_score_template"), FormatNumberW(points, -1)));
    return Then(0.3f);
}

void CBonusStatistic2::AwardMedal()
{
    const int grade = m_figures.grade;
    SetText("bonus_statistic_youaward",
            grade == kLevelGold ? "GOLD" : grade == kLevelSilver ? "SILVER" : grade == kLevelBronze ? "BRONZE" : "");
    PlayerRecord& r = Record();
    progress::StoreMedal(r, progress::StoryEntry::Bonus(m_figures.level), grade);
    // The streak grows only on gold; silver, bronze or no medal resets it to 0.
    r.m_nConsecutiveGolds = grade == kLevelGold ? r.m_nConsecutiveGolds + 1 : 0;
    // The medal has already been stored above, even when no award animation follows.
    if (m_sMedalKey.empty())
        return;
    (void)m_pAward->LoadEffect(g_pResource, "interface", ("award_" + m_sMedalKey).c_str());
    m_pAward->SetPosition(m_fAwardX, m_fAwardY, true);
    m_pAward->SetVisible(true);
    m_pAward->Play(true);
    PlayMedalSound();
}

void CBonusStatistic2::End()
{
    // Nothing below runs when BeginEnd returns false.
    if (!BeginEnd())
        return;
    const PlayerRecord& r = Record();
    // Traced as S<level>B, so level 4 gives "S4B", together with the medal's name and the story
    // score.
    TraceEvent(GetGameTime(), L"S" + std::to_wstring(m_figures.level) + L"B", progress::MedalName(m_figures.grade),
               static_cast<double>(r.m_nStoryScore), L"win");
    // When a trophy is due, its popup is attached to the parent in place of the switch to the
    // story map.
    if (progress::IsTrophyDue(r)) {
        CSlideInPopup::Attach(m_pParent, CNewTrophy::Create());
        return;
    }
    CScreenFactory::SwitchTo(EScreenKind::StoryMap);
}
