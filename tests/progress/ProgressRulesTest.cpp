// ProgressRulesTest.cpp: the progress rules on player record fixtures: slots and default choices
// on the story map, game starts, medals and ranks, trophies and the trophy room's counts. Tags,
// locations and selections out of range (as a damaged "save.dat" could hold) answer "none".
// test-labels: untrusted
#include "progress/ProgressRules.h"

#include "progress/CProfileStore.h"
#include "StoreTestRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using progress::StoryEntry;

// Gives a default record with m_bStoryLevelPlayed set. GetSlotState reports slots beyond the very
// first level only once this flag is on, so tests that read map states start from here.
PlayerRecord StartedPlayer()
{
    PlayerRecord r;
    r.m_bStoryLevelPlayed = 1;
    return r;
}

// Opens one location and writes its states. The five story states go to indices location*5 to
// location*5+4 (location 2 fills 10 to 14), while bonus and hardcore keep one state per location
// at index location. Nothing is checked, so callers pass 0 to 4.
void SetLocation(PlayerRecord& r, int location, std::array<int, 5> story, int bonus, int hardcore)
{
    r.m_locationOpened[static_cast<std::size_t>(location)] = 1;
    for (int i = 0; i < 5; ++i)
        r.m_storyLevels[static_cast<std::size_t>(location * 5 + i)] = story[static_cast<std::size_t>(i)];
    r.m_bonusLevels[static_cast<std::size_t>(location)] = bonus;
    r.m_hardcoreLevels[static_cast<std::size_t>(location)] = hardcore;
}

// Sets every story, bonus and hardcore state to one value but leaves m_locationOpened as it is, so
// it suits tests of medals, points and trophies rather than map opening.
void SetAll(PlayerRecord& r, int state)
{
    r.m_storyLevels.fill(state);
    r.m_bonusLevels.fill(state);
    r.m_hardcoreLevels.fill(state);
}

// Lets the store test at the end run under StoreTestRoot through TEST_F.
class StoreProgressTest : public StoreTestRoot {};

}  // namespace

TEST(ProgressRules, EntriesNumberTheirLevelsAndRejectEverythingOutOfRange)
{
    struct Case {
        StoryEntry entry;
        int number;
        int slot;
    };
    // The table fixes the numbering: story n is number n, bonus n is 25+n and hardcore n is 30+n.
    // A story level's slot is 4 minus its place in the location, so Story(7), the third of
    // location 1, sits in slot 2, while bonus and hardcore take slots 5 and 6. Anything out of
    // range numbers and slots as -1.
    const Case cases[] = {
        {StoryEntry::Story(0), 0, 4},       {StoryEntry::Story(7), 7, 2},      {StoryEntry::Story(24), 24, 0},
        {StoryEntry::Bonus(0), 25, 5},      {StoryEntry::Bonus(4), 29, 5},     {StoryEntry::Hardcore(0), 30, 6},
        {StoryEntry::Hardcore(4), 34, 6},   {StoryEntry{}, -1, -1},            {StoryEntry::Story(25), -1, -1},
        {StoryEntry::Bonus(5), -1, -1},     {StoryEntry::Hardcore(-7), -1, -1}, {StoryEntry::Hardcore(9), -1, -1},
    };
    // Only index 0 of this two-name list names a level in the table, so number 0 reads "first".
    // Every other number, 7 to 34 or -1, lies outside the list and must read empty.
    const std::vector<std::string> names = {"first", "second"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(c.entry.story));
        EXPECT_EQ(c.entry.Number(), c.number);
        EXPECT_EQ(progress::SlotOfEntry(c.entry), c.slot);
        // A number that is -1 after a journey to a closed location reads an empty name.
        EXPECT_EQ(progress::EntryName(names, c.entry.Number()), c.number == 0 ? "first" : "");
    }
    // SlotTag and EntryOfTag round-trip: for location 3, the tag of each of the seven slots leads
    // back to an entry in that same slot.
    for (int slot = 0; slot < 7; ++slot)
        EXPECT_EQ(progress::SlotOfEntry(progress::EntryOfTag(3, progress::SlotTag(slot))), slot) << slot;
    // Locations outside 0 to 4 and tags from 7 on give the none entry rather than an index past
    // the arrays.
    EXPECT_TRUE(progress::EntryOfTag(5, 0).IsNone());
    EXPECT_TRUE(progress::EntryOfTag(-1, 0).IsNone());
    EXPECT_TRUE(progress::EntryOfTag(0, 7).IsNone());
    EXPECT_EQ(progress::SlotTag(7), -1);
}

TEST(ProgressRules, SlotStatesFollowEveryLevelStateAndHideEverythingBeforeTheFirstPlay)
{
    PlayerRecord r;
    SetLocation(r, 1, {0, 1, 2, 3, 4}, 2, 3);
    // The game's first story state is opened and location 1 is filled, yet the played flag is
    // still 0.
    r.m_storyLevels[0] = 1;
    // Before the first Play only the game's very first level shows its state.
    EXPECT_EQ(progress::GetSlotState(r, 0, 0), 1);
    for (int tag = 1; tag < 7; ++tag)
        EXPECT_EQ(progress::GetSlotState(r, 0, tag), 0) << tag;
    for (int tag = 0; tag < 7; ++tag)
        EXPECT_EQ(progress::GetSlotState(r, 1, tag), 0) << tag;

    // With the flag on, tags 0 to 4 read story states 5 to 9 of location 1 in order, and tags 5
    // and 6 read its bonus (2) and hardcore (3) states.
    r.m_bStoryLevelPlayed = 1;
    const int expected[7] = {0, 1, 2, 3, 4, 2, 3};
    for (int tag = 0; tag < 7; ++tag)
        EXPECT_EQ(progress::GetSlotState(r, 1, tag), expected[tag]) << tag;
    // A location or tag out of range answers -1 rather than the closed state 0.
    EXPECT_EQ(progress::GetSlotState(r, 5, 0), -1);
    EXPECT_EQ(progress::GetSlotState(r, 1, 7), -1);
    EXPECT_EQ(progress::GetSlotState(r, -1, 2), -1);

    const char* sections[] = {"closed", "opened", "bronze", "silver", "gold"};
    for (int state = 0; state < 5; ++state)
        EXPECT_STREQ(progress::LevelStateSection(state), sections[state]);
    // Any state outside 0 to 4 falls back to the closed section.
    EXPECT_STREQ(progress::LevelStateSection(-1), "closed");
}

TEST(ProgressRules, DefaultLevelIsTheLowestStoryLevelUnlessTheHardcoreOrBonusLevelIsLower)
{
    struct Case {
        const char* name;
        std::array<int, 5> story;
        int bonus;
        int hardcore;
        StoryEntry want;
    };
    // Every case uses location 2, whose story levels are 10 to 14 and whose extras are Bonus(2)
    // and Hardcore(2). An extra counts only when open (state above 0) and strictly below the
    // lowest story state. With {4, 2, 3, 2, 4} the lowest, 2, is first met at index 11, so
    // Story(11) is chosen.
    const Case cases[] = {
        {"new location", {1, 1, 1, 1, 1}, 0, 0, StoryEntry::Story(10)},
        {"first of the lowest", {4, 2, 3, 2, 4}, 0, 0, StoryEntry::Story(11)},
        {"bonus lower", {3, 3, 4, 3, 3}, 1, 0, StoryEntry::Bonus(2)},
        {"hardcore wins over bonus", {4, 4, 4, 4, 4}, 2, 1, StoryEntry::Hardcore(2)},
        {"closed extras do not count", {2, 2, 2, 2, 2}, 0, 0, StoryEntry::Story(10)},
        {"equal is not lower", {3, 3, 3, 3, 3}, 3, 3, StoryEntry::Story(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRecord r = StartedPlayer();
        SetLocation(r, 2, c.story, c.bonus, c.hardcore);
        EXPECT_EQ(progress::SelectDefaultLevel(r, 2), c.want);
    }
    PlayerRecord r = StartedPlayer();
    EXPECT_TRUE(progress::SelectDefaultLevel(r, 3).IsNone());  // not open: nothing is chosen
    EXPECT_TRUE(progress::SelectDefaultLevel(r, 5).IsNone());
    // Location 0, with every state left at its default, still yields its first story level.
    EXPECT_EQ(progress::SelectDefaultLevel(r, 0), StoryEntry::Story(0));
}

TEST(ProgressRules, OpeningALocationByCheatOpensOnlyClosedLevelsAndSelectsItsFirst)
{
    PlayerRecord r = StartedPlayer();
    // Before the cheat, story 16 is gold, bonus 3 is silver and a bonus entry is selected.
    r.m_storyLevels[16] = 4;
    r.m_bonusLevels[3] = 3;
    r.m_nSelectedBonus = 1;
    // Location 3 covers story 15 to 19, bonus 3 and hardcore 3. Closed ones (0) become opened (1),
    // higher states are kept, and the selection moves to the location's first story level,
    // replacing the bonus selection.
    progress::OpenLocationCompletely(r, 3);
    EXPECT_EQ(r.m_locationOpened[3], 1);
    EXPECT_EQ(r.m_storyLevels[15], 1);
    EXPECT_EQ(r.m_storyLevels[16], 4);
    EXPECT_EQ(r.m_bonusLevels[3], 3);
    EXPECT_EQ(r.m_hardcoreLevels[3], 1);
    EXPECT_EQ(progress::GetSelection(r), StoryEntry::Story(15));
    progress::OpenLocationCompletely(r, 5);  // out of range: nothing
    EXPECT_EQ(progress::GetSelection(r), StoryEntry::Story(15));
}

TEST(ProgressRules, MapNamesAndPartPathsOfEverySlot)
{
    // MapEffect gives "0-(n+1)" when the first argument is -1. Otherwise it gives
    // "(first+1)-(second+1)" with a trailing z, so (2, 0) reads "3-1z".
    EXPECT_EQ(progress::MapEffect(-1, 0), "0-1");
    EXPECT_EQ(progress::MapEffect(-1, 4), "0-5");
    EXPECT_EQ(progress::MapEffect(2, 0), "3-1z");
    EXPECT_EQ(progress::MapEffect(0, 1), "1-2z");
    // LocationKey covers indices 0 to 4 and returns nullptr past them, compared here as a null
    // pointer.
    EXPECT_EQ(progress::LocationKey(0), std::string("bora-bora"));
    EXPECT_EQ(progress::LocationKey(4), std::string("monaco"));
    EXPECT_EQ(progress::LocationKey(5), nullptr);

    // The first argument is the slot: slot s becomes child "#(s+2)", with enter_level for slots 0
    // to 4, enter_bonus for 5 and enter_hardcore for 6. The second argument picks the location
    // name: 0 bora-bora, 1 barbados, 3 dubai.
    progress::SlotPaths p = progress::MapSlotPaths(0, 0, -1, 0);
    EXPECT_EQ(p.button, "bora-bora_b.#0.bora-bora.#2.enter_level.all");
    EXPECT_EQ(p.level, "bora-bora_b.#0.bora-bora.#2.enter_level.#0.level.all");
    // When the third argument is not -1, the path gains a prefix built like MapEffect from the
    // third and fourth arguments but without the z: (2, 0) gives "3-1." and (1, 3) gives "2-4.".
    p = progress::MapSlotPaths(4, 0, 2, 0);
    EXPECT_EQ(p.button, "3-1.#0.bora-bora_b.#0.bora-bora.#6.enter_level.all");
    p = progress::MapSlotPaths(5, 1, 1, 3);
    EXPECT_EQ(p.button, "2-4.#0.barbados_b.#0.barbados.#7.enter_bonus.all");
    // The level path inserts ".#0." and level, bonus or hardcore before ".all".
    EXPECT_EQ(p.level, "2-4.#0.barbados_b.#0.barbados.#7.enter_bonus.#0.bonus.all");
    p = progress::MapSlotPaths(6, 3, -1, 3);
    EXPECT_EQ(p.level, "dubai_b.#0.dubai.#8.enter_hardcore.#0.hardcore.all");
    // Slot 7 or location -1 leaves the paths empty instead of naming a node.
    EXPECT_TRUE(progress::MapSlotPaths(7, 0, -1, 0).button.empty());
    EXPECT_TRUE(progress::MapSlotPaths(0, -1, -1, 0).level.empty());
}

TEST(ProgressRules, HelmTurnsAsTheShipSails)
{
    const char* want[5][5] = {
        {"right", "right", "right", "right", "right"},
        {"left", "right", "right", "right", "right"},
        {"left", "left", "left", "left", "left"},
        {"left", "left", "right", "left", "left"},
        {"left", "left", "right", "right", "left"},
    };
    for (int from = 0; from < 5; ++from) {
        for (int to = 0; to < 5; ++to) {
            // HelmSection is checked only between two different locations; the table's diagonal is
            // never read.
            if (from != to) {
                EXPECT_STREQ(progress::HelmSection(from, to), want[from][to]) << from << "->" << to;
            }
        }
    }
}

TEST(ProgressRules, GameStartsOfEverySlotAndClassicEntry)
{
    struct Case {
        StoryEntry selection;
        bool ok;
        progress::GameStart want;
    };
    // Story(n) starts level n in mode 0 with extra -1. Bonus(n) starts level n in mode 2 with
    // extra n+1. Hardcore(n) starts level n in mode 8 with extra n, so Hardcore(3) gives {3, 8,
    // 3}. Entries out of range return false, and start is not read.
    const Case story[] = {
        {StoryEntry::Story(0), true, {0, 0, -1}},      {StoryEntry::Story(24), true, {24, 0, -1}},
        {StoryEntry::Bonus(0), true, {0, 2, 1}},       {StoryEntry::Bonus(4), true, {4, 2, 5}},
        {StoryEntry::Hardcore(3), true, {3, 8, 3}},    {StoryEntry{}, false, {}},
        {StoryEntry::Story(25), false, {}},            {StoryEntry::Bonus(5), false, {}},
        {StoryEntry::Hardcore(-2), false, {}},
    };
    for (const Case& c : story) {
        // Folds the entry's three fields into one number so failing cases can be told apart.
        SCOPED_TRACE(c.selection.story * 100 + c.selection.bonus * 10 + c.selection.hardcore);
        progress::GameStart start;
        ASSERT_EQ(progress::StoryGameStart(c.selection, start), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(start.level, c.want.level);
        EXPECT_EQ(start.mode, c.want.mode);
        EXPECT_EQ(start.extra, c.want.extra);
    }

    struct ClassicCase {
        int tag;
        int location;
        int number;
        progress::GameStart want;
    };
    // Classic tags 0 to 24 are story levels: the number equals the tag, with mode 1 and the
    // location as extra. Tags 25 to 29 are hardcore: the number is tag+5 (25 gives 30), the level
    // is tag-25, and the mode is 9. Locations 9 and -3, outside 0 to 4, give extra 0.
    const ClassicCase classic[] = {
        {0, 2, 0, {0, 1, 2}},   {24, 4, 24, {24, 1, 4}}, {25, 1, 30, {0, 9, 1}},
        {29, 0, 34, {4, 9, 0}}, {3, 9, 3, {3, 1, 0}},    {27, -3, 32, {2, 9, 0}},
    };
    for (const ClassicCase& c : classic) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(progress::ClassicEntryNumber(c.tag), c.number);
        progress::GameStart start;
        ASSERT_TRUE(progress::ClassicGameStart(c.tag, c.location, start));
        EXPECT_EQ(start.level, c.want.level);
        EXPECT_EQ(start.mode, c.want.mode);
        EXPECT_EQ(start.extra, c.want.extra);
    }
    progress::GameStart start;
    // Tags 30 and -1 lie outside 0 to 29, so both fail and number as -1.
    EXPECT_FALSE(progress::ClassicGameStart(30, 0, start));
    EXPECT_FALSE(progress::ClassicGameStart(-1, 0, start));
    EXPECT_EQ(progress::ClassicEntryNumber(30), -1);
}

TEST(ProgressRules, MedalsFromHintsAreStoredOnlyWhenHigherAndCountTheRunOfGolds)
{
    // Zero or fewer hints, -1 included, give gold 4; 1 to 3 give silver 3; 4 and more give bronze
    // 2.
    const int hints[] = {-1, 0, 1, 3, 4, 20};
    const int medals[] = {4, 4, 3, 3, 2, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(progress::MedalFromHints(hints[i]), medals[i]) << hints[i];

    PlayerRecord r = StartedPlayer();
    // The second argument picks the level, and the third chooses the hardcore array over story. A
    // silver leaves the gold run at 0.
    progress::AwardLevelMedal(r, 3, false, 3);
    EXPECT_EQ(r.m_storyLevels[3], 3);
    EXPECT_EQ(r.m_nConsecutiveGolds, 0);
    progress::AwardLevelMedal(r, 3, false, 2);  // lower: kept silver
    EXPECT_EQ(r.m_storyLevels[3], 3);
    // Gold on story 3 and then on hardcore 2 makes the run 2, so the count runs across story and
    // hardcore levels alike.
    progress::AwardLevelMedal(r, 3, false, 4);
    progress::AwardLevelMedal(r, 2, true, 4);
    EXPECT_EQ(r.m_storyLevels[3], 4);
    EXPECT_EQ(r.m_hardcoreLevels[2], 4);
    EXPECT_EQ(r.m_nConsecutiveGolds, 2);
    progress::AwardLevelMedal(r, 3, false, 4);  // gold again on a gold level still counts
    EXPECT_EQ(r.m_nConsecutiveGolds, 3);
    progress::AwardLevelMedal(r, 40, false, 3);  // out of range: stored nowhere, the run ends
    EXPECT_EQ(r.m_nConsecutiveGolds, 0);
    // StoreMedal reports whether the state rose. Raising Bonus(1) from 0 to 2 is true and 2 again
    // is false; 7 lies above gold 4 and is rejected, leaving 2.
    EXPECT_TRUE(progress::StoreMedal(r, StoryEntry::Bonus(1), 2));
    EXPECT_FALSE(progress::StoreMedal(r, StoryEntry::Bonus(1), 2));
    EXPECT_FALSE(progress::StoreMedal(r, StoryEntry::Bonus(1), 7));
    EXPECT_EQ(progress::GetEntryState(r, StoryEntry::Bonus(1)), 2);
}

TEST(ProgressRules, RankStepsAtEveryThreshold)
{
    struct Case {
        int points;
        int rankBefore;
        int rank;
        int progress;
        int targetFrame;
    };
    // The cases fix the thresholds 4, 9, 16, 25, 34, 43, 52, 61, 70, 79, 90 and 105 for ranks 1 to
    // 12. Progress is the share of the band reached, rounded down: 8 points between 4 and 9 gives
    // 400/5 = 80, and 104 between 90 and 105 gives 1400/15 = 93. The target frame is the same
    // share of 101, 1414/15 = 94. A rise shows progress 0 and frame 101. Rank 12 never falls; at 2
    // points it reports the first band's 50.
    const Case cases[] = {
        {0, 0, 0, 0, 0},       {3, 0, 0, 75, 75},      {4, 0, 1, 0, 101},     {8, 1, 1, 80, 80},
        {9, 0, 2, 0, 101},     {10, 1, 2, 0, 101},     {10, 2, 2, 14, 14},    {16, 2, 3, 0, 101},
        {25, 3, 4, 0, 101},    {34, 4, 5, 0, 101},     {43, 5, 6, 0, 101},    {52, 6, 7, 0, 101},
        {61, 7, 8, 0, 101},    {70, 8, 9, 0, 101},     {79, 9, 10, 0, 101},   {90, 10, 11, 0, 101},
        {104, 11, 11, 93, 94}, {105, 11, 12, 0, 101},  {105, 12, 12, 100, 101}, {2, 12, 12, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points at rank " + std::to_string(c.rankBefore));
        const progress::RankStep step = progress::ComputeRankStep(c.points, c.rankBefore);
        EXPECT_EQ(step.rank, c.rank);
        EXPECT_EQ(step.progress, c.progress);
        EXPECT_EQ(step.targetFrame, c.targetFrame);
        EXPECT_EQ(step.previousRank, c.rankBefore);
    }
    // The threshold table ends in -1 after its last real threshold.
    EXPECT_EQ(progress::RankThresholds.back(), -1);
}

TEST(ProgressRules, RankStepOnARecordRaisesNeverLowersAndMarksTheTopOnce)
{
    PlayerRecord r = StartedPlayer();
    // Bronze is worth 1 point, so three bronzes make 3 points, 75 percent of the way to rank 1 at
    // 4.
    r.m_storyLevels[0] = r.m_storyLevels[1] = r.m_storyLevels[2] = 2;
    EXPECT_EQ(progress::MedalPoints(r), 3);
    progress::RankStep step = progress::ApplyRankStep(r);
    EXPECT_EQ(r.m_nRank, 0);
    EXPECT_EQ(r.m_nRankProgress, 75);
    EXPECT_TRUE(step.moveBar);

    // Bronze to gold from 8 points reaches 10: rank 1 becomes 2 with progress 0.
    SetAll(r, 0);
    // Silver is worth 2 and gold 3. Three silvers and two bronzes make 8, and raising the last
    // bronze to gold adds 2, reaching 10.
    r.m_storyLevels[0] = r.m_storyLevels[1] = r.m_storyLevels[2] = 3;  // 6
    r.m_storyLevels[3] = r.m_storyLevels[4] = 2;                      // 8
    r.m_nRank = 1;
    r.m_storyLevels[4] = 4;
    step = progress::ApplyRankStep(r);
    EXPECT_EQ(progress::MedalPoints(r), 10);
    EXPECT_EQ(r.m_nRank, 2);
    EXPECT_EQ(r.m_nRankProgress, 0);
    EXPECT_EQ(step.previousRank, 1);

    // All 35 levels at gold make 105 points, exactly the top threshold.
    SetAll(r, 4);
    EXPECT_EQ(progress::MedalPoints(r), 105);
    step = progress::ApplyRankStep(r);
    EXPECT_EQ(r.m_nRank, 12);
    EXPECT_FALSE(step.topRankNow);  // the step that raises to 12 does not find it at 12 yet
    // The second step finds rank 12 already held, reports it once, sets m_bTopRankReached and
    // stops moving the bar.
    step = progress::ApplyRankStep(r);
    EXPECT_TRUE(step.topRankNow);
    EXPECT_FALSE(step.moveBar);
    EXPECT_EQ(r.m_bTopRankReached, 1);
    EXPECT_FALSE(progress::ApplyRankStep(r).topRankNow);

    // In master mode, 25 silver story levels make 50 points, between 43 and 52, so the rank is 6;
    // the bar is not moved in this mode.
    PlayerRecord master = StartedPlayer();
    master.m_bMasterMode = 1;
    master.m_storyLevels.fill(3);
    step = progress::ApplyRankStep(master);
    EXPECT_FALSE(step.moveBar);
    EXPECT_EQ(master.m_nRank, 6);  // 50 points: the rank still rises

    PlayerRecord bar;
    bar.m_nRankProgress = 50;
    // RankBarFrame scales the stored progress to a frame count, rounded down: 50 percent of 101 is
    // 50 and of 11 is 5. Once the top rank is reached it shows the last frame, 100 of 101, and a
    // count of 0 stays 0.
    EXPECT_EQ(progress::RankBarFrame(bar, 101), 50);
    EXPECT_EQ(progress::RankBarFrame(bar, 11), 5);
    bar.m_bTopRankReached = 1;
    EXPECT_EQ(progress::RankBarFrame(bar, 101), 100);
    EXPECT_EQ(progress::RankBarFrame(bar, 0), 0);
}

TEST(ProgressRules, EveryTrophyConditionTrueAndFalse)
{
    struct Case {
        const char* name;
        int trophy;
        void (*make)(PlayerRecord&);
        bool holds;
    };
    // Each trophy is tried at its boundary. Index 0 needs 50000 points; 2 needs a score from 20000
    // to 49999, so 51000 fails. 1 needs a max combo of 4 and 3 needs six bonuses. For 4, three
    // golds hold and four do not; 5 needs five golds. 6, 8 and 9 need gold on all story levels,
    // all extras or all levels, and 7 needs the golden card.
    const Case cases[] = {
        {"50000 points", 0, [](PlayerRecord& r) { r.m_nStoryScore = 50000; }, true},
        {"49999 points", 0, [](PlayerRecord& r) { r.m_nStoryScore = 49999; }, false},
        {"max combo 4", 1, [](PlayerRecord& r) { r.m_nLastMaxCombo = 4; }, true},
        {"max combo 3", 1, [](PlayerRecord& r) { r.m_nLastMaxCombo = 3; }, false},
        {"20000 points", 2, [](PlayerRecord& r) { r.m_nStoryScore = 20000; }, true},
        {"49999 points", 2, [](PlayerRecord& r) { r.m_nStoryScore = 49999; }, true},
        {"19999 points", 2, [](PlayerRecord& r) { r.m_nStoryScore = 19999; }, false},
        {"51000 points", 2, [](PlayerRecord& r) { r.m_nStoryScore = 51000; }, false},
        {"six bonuses", 3, [](PlayerRecord& r) { r.m_nBonusesUsed = 6; }, true},
        {"five bonuses", 3, [](PlayerRecord& r) { r.m_nBonusesUsed = 5; }, false},
        {"three golds", 4, [](PlayerRecord& r) { r.m_nConsecutiveGolds = 3; }, true},
        {"four golds", 4, [](PlayerRecord& r) { r.m_nConsecutiveGolds = 4; }, false},
        {"four golds", 5, [](PlayerRecord& r) { r.m_nConsecutiveGolds = 4; }, false},
        {"five golds", 5, [](PlayerRecord& r) { r.m_nConsecutiveGolds = 5; }, true},
        {"story gold", 6, [](PlayerRecord& r) { r.m_storyLevels.fill(4); }, true},
        {"story gold but one", 6, [](PlayerRecord& r) { r.m_storyLevels.fill(4); r.m_storyLevels[24] = 3; }, false},
        {"golden card", 7, [](PlayerRecord& r) { r.m_bGoldenCard = 1; }, true},
        {"no golden card", 7, [](PlayerRecord& r) { r.m_bGoldenCard = 0; }, false},
        {"extras gold", 8, [](PlayerRecord& r) { r.m_bonusLevels.fill(4); r.m_hardcoreLevels.fill(4); }, true},
        {"bonus only", 8, [](PlayerRecord& r) { r.m_bonusLevels.fill(4); }, false},
        {"everything gold", 9, [](PlayerRecord& r) { SetAll(r, 4); }, true},
        {"one hardcore silver", 9, [](PlayerRecord& r) { SetAll(r, 4); r.m_hardcoreLevels[4] = 3; }, false},
    };
    for (const Case& c : cases) {
        // The trace numbers trophies from 1, as the comments below do.
        SCOPED_TRACE(std::string(c.name) + " trophy " + std::to_string(c.trophy + 1));
        PlayerRecord r = StartedPlayer();
        c.make(r);
        EXPECT_EQ(progress::TrophyConditionHolds(r, c.trophy), c.holds);
        EXPECT_EQ(progress::IsTrophyDue(r, c.trophy), c.holds);
        r.m_trophyShown[static_cast<std::size_t>(c.trophy)] = 1;  // presented once: never due again
        EXPECT_FALSE(progress::IsTrophyDue(r, c.trophy));
        r.m_trophyShown[static_cast<std::size_t>(c.trophy)] = 0;
        // An earned trophy is not due even while its condition still holds.
        r.m_trophyEarned[static_cast<std::size_t>(c.trophy)] = 1;
        EXPECT_FALSE(progress::IsTrophyDue(r, c.trophy));
    }
    PlayerRecord r = StartedPlayer();
    // Index 10 and -1 lie outside the ten trophies and answer false.
    EXPECT_FALSE(progress::TrophyConditionHolds(r, 10));
    EXPECT_FALSE(progress::IsTrophyDue(r, -1));
}

TEST(ProgressRules, DueTrophiesComeInOrderAndTheAwardPassEarnsAllThatHold)
{
    // 20000 points and a third gold in a row: trophies 3 and 5, in that order.
    PlayerRecord r = StartedPlayer();
    r.m_nStoryScore = 21000;
    r.m_nConsecutiveGolds = 3;
    // FirstDueTrophy returns the lowest due index, so 2 comes before 4. Marking each as shown
    // moves on, and -1 means none is left.
    EXPECT_EQ(progress::FirstDueTrophy(r), 2);
    r.m_trophyShown[2] = 1;
    EXPECT_EQ(progress::FirstDueTrophy(r), 4);
    r.m_trophyShown[4] = 1;
    EXPECT_EQ(progress::FirstDueTrophy(r), -1);

    // The award pass does not look at the shown bytes and leaves them as they are.
    r.m_bGoldenCard = 1;
    // AwardTrophies earns every trophy whose condition holds and returns the highest index it
    // takes in, here 7 of 2, 4 and 7.
    EXPECT_EQ(progress::AwardTrophies(r), 7);
    EXPECT_EQ(r.m_trophyEarned, (std::array<std::uint8_t, 10>{0, 0, 1, 0, 1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(r.m_trophyShown, (std::array<std::uint8_t, 10>{0, 0, 1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(progress::AwardTrophies(r), -1);  // nothing new

    // A result earns what it made due at once; the trophies are still presented in order, and the
    // award pass takes them in even where the condition holds no more (a fourth gold came since).
    PlayerRecord won = StartedPlayer();
    won.m_nStoryScore = 21000;
    won.m_nConsecutiveGolds = 3;
    // EarnDueTrophies marks 2 and 4 as earned at once without marking them shown, and
    // FirstDueTrophy still offers them in order.
    progress::EarnDueTrophies(won);
    EXPECT_EQ(won.m_trophyEarned, (std::array<std::uint8_t, 10>{0, 0, 1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(progress::FirstDueTrophy(won), 2);
    won.m_trophyShown[2] = 1;
    EXPECT_EQ(progress::FirstDueTrophy(won), 4);
    won.m_trophyShown[4] = 1;
    won.m_nConsecutiveGolds = 4;
    // The pass takes in 4 although four golds no longer meet its condition, returns 4 and empties
    // m_trophyAwaitingRoom, so a second pass finds nothing.
    EXPECT_EQ(progress::AwardTrophies(won), 4);
    EXPECT_EQ(won.m_trophyAwaitingRoom, (std::array<std::uint8_t, 10>{}));
    EXPECT_EQ(progress::AwardTrophies(won), -1);

    // From below 20000 straight to 51000: trophy 1 holds, trophy 3 does not.
    PlayerRecord jump = StartedPlayer();
    // 51000 meets index 0 and is past index 2's limit of 49999, so only index 0 is due and
    // awarded.
    jump.m_nStoryScore = 51000;
    EXPECT_EQ(progress::FirstDueTrophy(jump), 0);
    EXPECT_EQ(progress::AwardTrophies(jump), 0);
    EXPECT_EQ(jump.m_trophyEarned[2], 0);
}

TEST(ProgressRules, MedalCountsAndCompletion)
{
    struct Case {
        const char* name;
        void (*make)(PlayerRecord&);
        int gold, silver, bronze, percent;
    };
    // The 35 levels are 25 story, 5 bonus and 5 hardcore. The percents match medal points (gold 3,
    // silver 2, bronze 1) out of 105, rounded down: 104/105 gives 99, 35/105 gives 33 and 6/105
    // gives 5. The opened state 1 counts as no medal.
    const Case cases[] = {
        {"nothing", [](PlayerRecord&) {}, 0, 0, 0, 0},
        {"all gold", [](PlayerRecord& r) { SetAll(r, 4); }, 35, 0, 0, 100},
        {"34 golds and a silver", [](PlayerRecord& r) { SetAll(r, 4); r.m_bonusLevels[2] = 3; }, 34, 1, 0, 99},
        {"all bronze", [](PlayerRecord& r) { SetAll(r, 2); }, 0, 0, 35, 33},
        {"one of each", [](PlayerRecord& r) {
             r.m_storyLevels[0] = 4; r.m_hardcoreLevels[0] = 3; r.m_bonusLevels[0] = 2; }, 1, 1, 1, 5},
        {"open levels count nothing", [](PlayerRecord& r) { SetAll(r, 1); }, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRecord r;
        c.make(r);
        const progress::MedalCounts counts = progress::CountMedals(r);
        EXPECT_EQ(counts.gold, c.gold);
        EXPECT_EQ(counts.silver, c.silver);
        EXPECT_EQ(counts.bronze, c.bronze);
        EXPECT_EQ(progress::CompletionPercent(counts), c.percent);
    }
}

// The store's unlocking walked through all five locations, with the map's choices on the way.
TEST_F(StoreProgressTest, UnlockingAcrossEveryLocation)
{
    CProfileStore store;
    // r refers to the store's own m_current, so each edit through it is what UpdateUnlocks reads.
    PlayerRecord& r = store.m_current;
    r.m_bStoryLevelPlayed = 1;
    // needed[i] is how many story levels of location i must hold a medal (bronze 2 here) before
    // location i+1 opens: 3, 4, 5 and 5.
    const int needed[4] = {3, 4, 5, 5};
    for (int location = 0; location < 4; ++location) {
        SCOPED_TRACE(location);
        for (int i = 0; i < needed[location] - 1; ++i)
            r.m_storyLevels[static_cast<std::size_t>(location * 5 + i)] = 2;
        // One level short of the count, UpdateUnlocks returns -1 and the next location's first
        // slot stays closed.
        EXPECT_EQ(store.UpdateUnlocks(), -1);
        EXPECT_EQ(progress::GetSlotState(r, location + 1, 0), 0);
        r.m_storyLevels[static_cast<std::size_t>(location * 5 + needed[location] - 1)] = 2;
        // The level that completes the count opens location+1, and UpdateUnlocks returns that
        // index.
        EXPECT_EQ(store.UpdateUnlocks(), location + 1);
        // The walk runs downwards, so the selection stands after the lowest location that qualifies.
        EXPECT_EQ(progress::GetSelection(r), StoryEntry::Story(5));
        EXPECT_EQ(progress::GetSlotState(r, location + 1, 0), 1);
        // Arriving on a newly opened location picks its first story level, five times its index,
        // and a game can start there.
        const StoryEntry arrival = progress::SelectDefaultLevel(r, location + 1);
        EXPECT_EQ(arrival, StoryEntry::Story((location + 1) * 5));
        progress::GameStart start;
        ASSERT_TRUE(progress::StoryGameStart(arrival, start));
        EXPECT_EQ(start.level, (location + 1) * 5);
    }
    // After four unlocks every location reads open, location 0 included.
    EXPECT_EQ(r.m_locationOpened, (std::array<std::uint8_t, 5>{1, 1, 1, 1, 1}));
}
