// CLevelStatistic2.cpp: the story level's result: its phases, the medal, the rank and what follows.
#include "screens/CLevelStatistic2.h"

#include "app/CFlyingEffects.h"
#include "app/Globals.h"
#include "framework/CFAnimationInstance.h"
#include "framework/CFResource.h"
#include "framework/StringUtils.h"
#include "framework/TraceEvent.h"
#include "screens/CNewRank.h"
#include "screens/CNewTrophy.h"
#include "app/CScreenFactory.h"
#include "progress/ProgressRules.h"
#include "table/CCardFlight.h"
#include "table/CInterface.h"
#include "table/GameMode.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

const char* const kModule = "interface";

// Each name is blanked by ClearTexts, so no figure from an earlier result shows before its phase
// writes it; SetUpEmblems then refills the two rank names.
const char* const kTexts[] = {
    "statistic_name", "statistic_score", "statistic_award", "statistic_nofc", "statistic_nofc_score", "statistic_mc",
    "statistic_mc_score", "statistic_cb", "statistic_cb_score", "statistic_rankname", "statistic_nextrankname",
};

// Any value other than gold or silver, bronze included, gives the bronze title, and MedalKey below
// follows the same rule.
const char* MedalTitle(int medal)
{
    return medal == kLevelGold ? "GOLD" : medal == kLevelSilver ? "SILVER" : "BRONZE";
}

const char* MedalKey(int medal)
{
    return medal == kLevelGold ? "gold" : medal == kLevelSilver ? "silver" : "bronze";
}

std::string RankName(int rankIndex)
{
    // Rank indices start at 0 and the text names at 1: rank 0 looks up "rankname1".
    return "rankname" + std::to_string(rankIndex + 1);
}

std::string RankEffect(int rankIndex)
{
    // Rank 2 loads the effect "rank_3".
    return "rank_" + std::to_string(rankIndex + 1);
}

}  // namespace

CLevelStatistic2* CLevelStatistic2::Create(int gameKind)
{
    // Null when out of memory, so the caller checks before attaching it.
    return new (std::nothrow) CLevelStatistic2(gameKind);
}

CLevelStatistic2::CLevelStatistic2(int gameKind)
    : CResultPopup({kModule, "move_in_statistic_story", true, "bt_ok", "statistic_score",
                    IsClassicMode(gameKind) ? ETotal::kClassic : ETotal::kStory, IsClassicMode(gameKind) ? 1 : 0,
                    true}),
      m_nGameKind(gameKind)
{
    m_sName = "statisticStory";
    TraceEvent(GetGameTime(), L"statisticStory");
    // Blanked before anything is counted.
    ClearTexts();
    // The sparks go into the base's particle manager, which CResultPopup::Render draws;
    // OnUpdateEnd advances them each frame.
    m_pSparks = std::make_unique<CFlyingEffects>(m_pParticles.get(), "gfx/PARTICLES/bonus_from_card.psi",
                                                 "gfx/PARTICLES/particles.png", 63.0f, 0.0f, 32.0f, 32.0f);
    m_pHints = MakeInstance("hints");
    m_pHintsLight = MakeInstance("hints_light");
    m_pAward = MakeInstance("award");
    // The spot is read once while the plain "award" effect is loaded; ShowMedal puts the medal
    // effect back here, and SpawnMedalSparks starts its sparks from it.
    m_pAward->GetPartPosition(&m_fAwardX, &m_fAwardY, 0, 0);
    // Both read the record as it stands before StepRank, so the bar and emblems show the rank held
    // when the level was won.
    SetUpRankBar();
    SetUpEmblems();
}

CLevelStatistic2::~CLevelStatistic2()
{
    // The instances are released explicitly, newest first, before the base destructor commits the
    // result and frees the count sound.
    m_pNextEmblem.reset();
    m_pEmblem.reset();
    m_pRankBar.reset();
    m_pAward.reset();
    m_pHintsLight.reset();
    m_pHints.reset();
    m_pSparks.reset();
}

void CLevelStatistic2::Release()
{
    // Valid only for an object made with new, as Create does.
    delete this;
}

std::unique_ptr<CFAnimationInstance> CLevelStatistic2::MakeInstance(const char* effect)
{
    // Each instance joins m_group, which the base's Render draws; it stays hidden until a phase or
    // OnSlideEnded shows it.
    auto instance = std::make_unique<CFAnimationInstance>(&m_group, CFAnimationInstance::kUnsetPosition, 0.0f);
    (void)instance->LoadEffect(g_pResource, kModule, effect);  // a missing one is logged there
    instance->SetVisible(false);
    return instance;
}

void CLevelStatistic2::ClearTexts()
{
    for (const char* name : kTexts)
        SetText(name, "");
    // The label shows only when a bonus line will be counted, matching the bonus phase's check.
    SetText("Statistics_cb", CountsBonuses() ? "Collected Bonuses:" : "");
}

// Only a classic count leaves the bonuses out, and only for a player who plays without them.
bool CLevelStatistic2::CountsBonuses() const
{
    return !IsClassicMode(m_nGameKind) || Record().m_bUseBonuses != 0;
}

void CLevelStatistic2::SetUpRankBar()
{
    m_pRankBar = MakeInstance("rank");
    // RankBarFrame maps the record onto the bar's frames; playing a range of one frame holds it
    // there, and StepRank later plays on from it.
    const int frame = progress::RankBarFrame(Record(), m_pRankBar->GetFrameCount());
    m_pRankBar->PlayRange(frame, frame, false);
}

void CLevelStatistic2::SetUpEmblems()
{
    const int rank = Record().m_nRank;
    m_pEmblem = MakeInstance(RankEffect(rank).c_str());
    SetTextW("statistic_rankname", LookUpText(RankName(rank)));
    // At the top rank there is no next emblem, so m_pNextEmblem stays null and OnSlideEnded checks
    // for that.
    if (rank >= progress::kTopRank) {
        SetText("statistic_nextrankname", "");
        return;
    }
    m_pNextEmblem = MakeInstance(RankEffect(rank + 1).c_str());
    SetTextW("statistic_nextrankname", LookUpText(RankName(rank + 1)));
}

void CLevelStatistic2::OnSlideEnded()
{
    CSlideInPopup::OnSlideEnded();
    m_pRankBar->SetVisible(true);
    // In master mode only the rank bar appears; both emblems stay hidden.
    if (Record().m_bMasterMode != 0)
        return;
    m_pEmblem->SetVisible(true);
    m_pEmblem->PlayCommandSection("visible", true);
    if (m_pNextEmblem != nullptr) {
        m_pNextEmblem->SetVisible(true);
        m_pNextEmblem->PlayCommandSection("next", true);
    }
}

void CLevelStatistic2::OnUpdateEnd(float dt)
{
    m_pSparks->Update(dt);
    // A cheat key changes the record before the base steps the count, within the same frame.
    if (g_bCheatMode)
        ApplyCheatKey(m_engine.LastKey());
    CResultPopup::OnUpdateEnd(dt);
}

// The cheat mode's shortcuts to the trophies' and ranks' conditions.
void CLevelStatistic2::ApplyCheatKey(int key)
{
    // The changes go straight into the live record, so the commit saves them with the result. Keys
    // not listed do nothing.
    PlayerRecord& r = Record();
    switch (key) {
    case 'T':
        r.m_trophyEarned.fill(1);
        break;
    case 'Y':
        r.m_nRank = progress::kTopRank;
        break;
    case '1':
        r.m_nStoryScore = 51000;
        break;
    case '2':
        r.m_nLastMaxCombo = 4;
        break;
    case '3':
        r.m_nStoryScore = 21000;
        break;
    case '4':
        r.m_nBonusesUsed = 6;
        break;
    case '5':
        r.m_nConsecutiveGolds = 3;
        break;
    case '6':
        r.m_nConsecutiveGolds = 5;
        break;
    case '7':
        r.m_bonusLevels.fill(kLevelGold);
        break;
    case '8':
        r.m_bGoldenCard = 1;
        break;
    case '9':
        r.m_hardcoreLevels.fill(kLevelGold);
        break;
    case '0':
        // Key 0 fills all three level tables with gold at once.
        r.m_storyLevels.fill(kLevelGold);
        r.m_hardcoreLevels.fill(kLevelGold);
        r.m_bonusLevels.fill(kLevelGold);
        break;
    default:
        break;
    }
}

void CLevelStatistic2::RunPhase(int phase)
{
    using P = CLevelStatistic2;
    // The steps are captureless lambdas, so they convert to PhaseStep function pointers; their
    // order must match the phase names.
    static constexpr PhaseStep<P> kSteps[] = {
        /* kPhaseWait */ &WaitStep<P>,
        /* kPhaseName */
        [](P& p) {
            p.SetText("statistic_name", p.m_figures.levelName);
            // Then moves to the next phase after the given pause in seconds.
            return Then(0.3f);
        },
        /* kPhaseLevelPoints */
        [](P& p) {
            // The level points climb over 1.5 s; until the count shows its first value, the score
            // text shows the record's own total, classic or story by game kind.
            p.CountWithSound(p.m_figures.LevelPoints(), 1.5f);
            const PlayerRecord& r = Record();
            p.SetText("statistic_score",
                      FormatNumber(IsClassicMode(p.m_nGameKind) ? r.m_nClassicScore : r.m_nStoryScore, -1));
            return Then(0.3f);
        },
        /* kPhaseHints */
        [](P& p) {
            p.m_pHints->SetVisible(true);
            p.m_pHints->Play(false);
            // A pause of zero passes on at once; the next phase then stays until the hints effect
            // ends.
            return Then(0.0f);
        },
        /* kPhaseHintsLight */
        [](P& p) {
            if (p.m_pHints->IsPlaying() && !p.m_count.IsFastForward())
                return Stay();  // the hint counter runs to its end first
            p.ShowHintsLight();
            return Then(0.15f);
        },
        /* kPhaseMedal */
        [](P& p) {
            // The same wait applies to the hints-light effect, which OK's fast-forward also skips.
            if (p.m_pHintsLight->IsPlaying() && !p.m_count.IsFastForward())
                return Stay();
            // The medal enters the record here, before ShowMedal displays it.
            p.AwardMedal();
            return Then(0.15f);
        },
        /* kPhaseMedalShown */
        [](P& p) {
            p.ShowMedal();
            // The 0.9 s pause lets the medal effect play before the combos count.
            return Then(0.9f);
        },
        /* kPhaseCombos */
        [](P& p) {
            p.CountCombos();
            return Then(0.3f);
        },
        /* kPhaseLongestChain */
        [](P& p) {
            p.CountLongestChain();
            return Then(0.3f);
        },
        /* kPhaseBonuses */
        [](P& p) {
            if (!p.CountsBonuses())
                return Then(0.0f);
            p.CountBonuses();
            return Then(0.3f);
        },
        /* kPhaseMedalSparks */
        [](P& p) {
            p.SpawnMedalSparks();
            // The 1.2 s pause gives the sparks time to reach the bar before the rank moves.
            return Then(1.2f);
        },
        /* kPhaseRankStep */
        [](P& p) {
            p.StepRank();
            return Then(0.3f);
        },
        /* kPhaseCommit */ &CommitStep<P>,
    };
    static_assert(std::size(kSteps) == kPhaseWaitForOk, "one step for each phase before the wait for OK");
    // Past the table, the popup waits. Only a fast-forward from OK, Enter or Escape calls End, so
    // an untouched popup stays on its last phase.
    if (!RunPhaseTable(*this, kSteps, phase) && m_count.IsFastForward())
        End();
}

// Frame 1 for no hint, h + 1 for up to 4 hints, 6 for more.
void CLevelStatistic2::ShowHintsLight()
{
    const int hints = m_figures.hintsUsed;
    // For example, 3 hints give frame 4 and 7 give 6. A negative count also comes out as frame 1:
    // -3 gives -2, which max raises to 1.
    const int frame = std::max(hints <= 4 ? hints + 1 : 6, 1);
    m_pHintsLight->SetVisible(true);
    m_pHintsLight->SetRepeatFrameEvents(false);
    m_pHintsLight->PlayRange(frame, frame, true);
}

void CLevelStatistic2::AwardMedal()
{
    PlayCountSoundOnce();
    // MedalFromHints picks the medal from the hints used; the key is kept so that ShowMedal can
    // load "award_gold", "award_silver" or "award_bronze".
    m_nMedal = progress::MedalFromHints(m_figures.hintsUsed);
    m_sMedalKey = MedalKey(m_nMedal);
    SetText("statistic_award", MedalTitle(m_nMedal));
    // The medal is written into the record's table for this level, story or hardcore.
    progress::AwardLevelMedal(Record(), m_figures.level, m_figures.IsHardcore(), m_nMedal);
}

void CLevelStatistic2::ShowMedal()
{
    PlayMedalSound();
    (void)m_pAward->LoadEffect(g_pResource, kModule, ("award_" + m_sMedalKey).c_str());
    // The position is set again to the spot read in the constructor after the effect is replaced.
    m_pAward->SetPosition(m_fAwardX, m_fAwardY, true);
    m_pAward->SetVisible(true);
    m_pAward->Play(true);
}

void CLevelStatistic2::CountCombos()
{
    // For example, 7 combos count 350 points and show "+350".
    const int points = m_figures.combos * 50;
    CountWithSound(points, 0.8f);
    SetText("statistic_nofc", std::to_string(m_figures.combos));
    SetText("statistic_nofc_score", Plus(points));
}

// A chain of m combos counts m + 1 cards in a row; no chain counts nothing.
void CLevelStatistic2::CountLongestChain()
{
    const int chain = m_figures.longestChain == 0 ? 0 : m_figures.longestChain + 1;
    // For example, a longest chain of 3 with a combo value of 40 makes a chain of 4 and 160
    // points; the record keeps 4.
    const int points = chain * m_figures.maxComboValue;
    CountWithSound(points, 0.8f);
    Record().m_nLastMaxCombo = chain;
    SetText("statistic_mc", std::to_string(chain));
    SetText("statistic_mc_score", Plus(points));
}

void CLevelStatistic2::CountBonuses()
{
    // Each collected bonus is worth 100: 3 bonuses give "+300".
    const int points = m_figures.bonusesCollected * 100;
    CountWithSound(points, 0.8f);
    SetText("statistic_cb", std::to_string(m_figures.bonusesCollected));
    SetText("statistic_cb_score", Plus(points));
}

// Sparks leave the medal for the rank bar: four for every medal step.
void CLevelStatistic2::SpawnMedalSparks()
{
    const PlayerRecord& r = Record();
    // No sparks once the top rank is reached, in master mode, or without a game screen to spawn
    // them.
    if (r.m_bTopRankReached != 0 || r.m_bMasterMode != 0 || m_pGame == nullptr)
        return;
    const int x = static_cast<int>(m_fAwardX), y = static_cast<int>(m_fAwardY);
    FrameEffects frame;
    frame.count = 16;
    // A medal value of 2 makes 8 of the 16 sparks special.
    frame.special = m_nMedal * 4;
    frame.scale = 0.0f;
    frame.life = {0.81f, 0.83f};
    frame.delay = {1.0f, 1.0f};
    frame.delaySpecial = {0.05f, 0.2f};
    frame.flight = frame.hold = {kAtOnce, kAtOnce};
    frame.flightSpecial = {0.7f, 0.7f};
    frame.holdSpecial = {kAtOnce, 0.0f};
    // A box 44 wide and 48 high around the award point, reaching lower than higher: award (100,
    // 100) spans (78, 80) to (122, 128).
    frame.x1 = x - 22;
    frame.y1 = y - 20;
    frame.x2 = x + 22;
    frame.y2 = y + 28;
    // The sparks fly to the rank bar and gather within radius 20.
    frame.cx = static_cast<int>(kRankBarX);
    frame.cy = static_cast<int>(kRankBarY);
    frame.radius = 20;
    (void)m_pGame->SpawnFrameEffects(m_pSparks.get(), frame);
}

void CLevelStatistic2::StepRank()
{
    PlayerRecord& r = Record();
    // ApplyRankStep changes the record; the previous rank is kept so that End can tell whether the
    // rank rose.
    const progress::RankStep step = progress::ApplyRankStep(r);
    m_nPreviousRank = step.previousRank;
    if (step.topRankNow && r.m_bMasterMode == 0)
        m_pRankBar->PlayCommandSection("win", false);
    if (!step.moveBar)
        return;
    // A full bar is 101 steps of the fraction; the bar's own last frame is as far as it goes.
    const int last = std::max(m_pRankBar->GetFrameCount() - 1, 0);
    // Plays on from the frame the bar shows; with no frames, last is 0.
    m_pRankBar->PlayRange(m_pRankBar->GetCurrentFrame(), std::min(step.targetFrame, last), false);
}

void CLevelStatistic2::End()
{
    // BeginEnd lets the follow-up run once and commits first, so the record read below is the
    // saved one.
    if (!BeginEnd())
        return;
    const PlayerRecord& r = Record();
    // Level 5 in hardcore traces as "S5H", otherwise as "S5".
    std::wstring key = L"S" + std::to_wstring(m_figures.level) + (m_figures.IsHardcore() ? L"H" : L"");
    TraceEvent(GetGameTime(), key, progress::MedalName(m_nMedal), static_cast<double>(r.m_nStoryScore), L"win");
    // A new rank takes precedence. Any due trophies wait for later, while this popup's commit has
    // already earned them.
    if (r.m_nRank > m_nPreviousRank) {
        CSlideInPopup::Attach(m_pParent, CNewRank::Create());
        return;
    }
    // Since the trophies were earned in the commit, the new-trophy popup only presents them.
    if (progress::IsTrophyDue(r)) {
        CSlideInPopup::Attach(m_pParent, CNewTrophy::Create());
        return;
    }
    // Without a new rank or trophy, the game returns to the story map.
    CScreenFactory::SwitchTo(EScreenKind::StoryMap);
}
