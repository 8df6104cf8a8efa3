// ProgressRules.cpp: medals, ranks, trophies, story map slots and game starts over a player record.
#include "progress/ProgressRules.h"

#include <algorithm>
#include <cstddef>

namespace progress {

namespace {

constexpr int kStoryEntries = PlayerRecord::kStoryLevels;
constexpr int kLocations = PlayerRecord::kLocations;
// Entry numbers: story levels keep 0..24, the bonus level of location L takes 25 + L and the
// hardcore level 30 + L, so the hardcore level of location 2 is entry 32.
constexpr int kBonusFirst = 25;
constexpr int kHardcoreFirst = 30;

// Mode words of a game start: the kind in the low three bits, 8 marks a hardcore table.
constexpr int kModeStory = 0;
constexpr int kModeClassic = 1;
constexpr int kModeBonus = 2;
// The kind and the hardcore mark are combined with OR: a classic hardcore table starts with 1 | 8
// = 9, while a story hardcore start uses 8 alone.
constexpr int kModeHardcore = 8;

// Trophy 0 needs at least 50000 story points and trophy 2 covers 20000..49999, so the two never
// hold at the same time.
constexpr int kTrophyScoreHigh = 50000;
constexpr int kTrophyScoreLow = 20000;

bool ValidLocation(int location)
{
    return location >= 0 && location < kLocations;
}

bool ValidStoryLevel(int level)
{
    return level >= 0 && level < kStoryEntries;
}

// Callers check the range first; a negative index converted here would wrap to a huge size_t.
std::size_t At(int index)
{
    return static_cast<std::size_t>(index);
}

template <std::size_t N>
bool AllGold(const std::array<std::int32_t, N>& states)
{
    return std::all_of(states.begin(), states.end(), [](std::int32_t state) { return state == kLevelGold; });
}

template <std::size_t N>
void AddPoints(const std::array<std::int32_t, N>& states, int& points)
{
    // Bronze counts 1, silver 2 and gold 3; closed and open count nothing. States {4, 3, 1, 0} add
    // 5, and 35 golds give 105.
    for (std::int32_t state : states)
        points += state > kLevelOpen ? state - 1 : 0;
}

template <std::size_t N>
void AddMedals(const std::array<std::int32_t, N>& states, MedalCounts& counts)
{
    for (std::int32_t state : states) {
        counts.gold += state == kLevelGold ? 1 : 0;
        counts.silver += state == kLevelSilver ? 1 : 0;
        counts.bronze += state == kLevelBronze ? 1 : 0;
    }
}

// The state field an entry lives in, or null for none or out of range.
template <typename Record>
auto StateField(Record& record, const StoryEntry& entry) -> decltype(&record.m_storyLevels[0])
{
    // The first field that is not -1 decides, as in Number and SlotOfEntry: a story index out of
    // range gives null even when bonus holds a valid location. For a const record the return type
    // is a const pointer.
    if (entry.story >= 0)
        return ValidStoryLevel(entry.story) ? &record.m_storyLevels[At(entry.story)] : nullptr;
    if (entry.bonus >= 0)
        return ValidLocation(entry.bonus) ? &record.m_bonusLevels[At(entry.bonus)] : nullptr;
    if (entry.hardcore >= 0)
        return ValidLocation(entry.hardcore) ? &record.m_hardcoreLevels[At(entry.hardcore)] : nullptr;
    return nullptr;
}

void RaiseClosed(std::int32_t& state)
{
    if (state == kLevelClosed)
        state = kLevelOpen;
}

}  // namespace

// ---- Story entries ------------------------------------------------------------------------------

int StoryEntry::Number() const
{
    // Same precedence as StateField, so an entry's number always names the field that holds its
    // state.
    if (story >= 0)
        return ValidStoryLevel(story) ? story : -1;
    if (bonus >= 0)
        return ValidLocation(bonus) ? SectionNumber(bonus, true, false) : -1;
    if (hardcore >= 0)
        return ValidLocation(hardcore) ? SectionNumber(hardcore, false, true) : -1;
    return -1;
}

int SectionNumber(int level, bool bonusLevel, bool hardcoreLevel)
{
    // bonusLevel is tested first, so passing both flags gives the bonus section.
    if (bonusLevel)
        return kBonusFirst + level;
    if (hardcoreLevel)
        return kHardcoreFirst + level;
    return level;
}

StoryEntry GetSelection(const PlayerRecord& record)
{
    return {record.m_nSelectedStory, record.m_nSelectedBonus, record.m_nSelectedHardcore};
}

void SetSelection(PlayerRecord& record, const StoryEntry& entry)
{
    record.m_nSelectedStory = entry.story;
    record.m_nSelectedBonus = entry.bonus;
    record.m_nSelectedHardcore = entry.hardcore;
}

int GetEntryState(const PlayerRecord& record, const StoryEntry& entry)
{
    const std::int32_t* state = StateField(record, entry);
    // A none or out-of-range entry reads as closed rather than failing.
    return state != nullptr ? *state : kLevelClosed;
}

bool StoreMedal(PlayerRecord& record, const StoryEntry& entry, int medal)
{
    std::int32_t* state = StateField(record, entry);
    // The state only rises: with silver (3) stored, a gold (4) is kept, while a bronze (2),
    // another silver or anything above gold returns false.
    if (state == nullptr || medal > kLevelGold || medal <= *state)
        return false;
    *state = medal;
    return true;
}

const std::string& EntryName(const std::vector<std::string>& names, int number)
{
    // The empty string is static so the returned reference stays valid after the call.
    static const std::string kNone;
    return number >= 0 && At(number) < names.size() ? names[At(number)] : kNone;
}

// ---- The story map's slots ----------------------------------------------------------------------

int SlotTag(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return -1;
    // The story slots run in reverse: slot 0 carries tag 4 and slot 4 carries tag 0. Slots 5 and 6
    // keep their own number as the tag.
    return slot < kLevelsPerLocation ? kLevelsPerLocation - 1 - slot : slot;
}

int SlotOfEntry(const StoryEntry& entry)
{
    // Story level 17 lies in location 3 with tag 17 % 5 = 2, which sits in slot 4 - 2 = 2.
    if (entry.story >= 0)
        return ValidStoryLevel(entry.story) ? kLevelsPerLocation - 1 - entry.story % kLevelsPerLocation : -1;
    if (entry.bonus >= 0)
        return ValidLocation(entry.bonus) ? kBonusSlot : -1;
    if (entry.hardcore >= 0)
        return ValidLocation(entry.hardcore) ? kHardcoreSlot : -1;
    return -1;
}

StoryEntry EntryOfTag(int location, int tag)
{
    if (!ValidLocation(location) || tag < 0 || tag >= kSlots)
        return {};
    if (tag < kLevelsPerLocation)
        return StoryEntry::Story(location * kLevelsPerLocation + tag);
    return tag == kBonusSlot ? StoryEntry::Bonus(location) : StoryEntry::Hardcore(location);
}

int GetSlotState(const PlayerRecord& record, int location, int tag)
{
    const StoryEntry entry = EntryOfTag(location, tag);
    if (entry.IsNone())
        return -1;
    const bool started = record.m_bStoryLevelPlayed != 0;
    // Until a story level has been played, every entry except story level 0 shows closed,
    // including bonus and hardcore. Story level 0 is open by default.
    if (!started && (entry.story < 0 || entry.story > 0))
        return kLevelClosed;
    return GetEntryState(record, entry);
}

StoryEntry SelectDefaultLevel(const PlayerRecord& record, int location)
{
    if (!ValidLocation(location) || record.m_locationOpened[At(location)] == 0)
        return {};
    const int first = location * kLevelsPerLocation;
    int lowest = first;
    // The comparison is strict, so ties keep the earliest level. For states {4, 2, 2, 3, 4} the
    // result is level 1.
    for (int level = first + 1; level < first + kLevelsPerLocation; ++level) {
        if (record.m_storyLevels[At(level)] < record.m_storyLevels[At(lowest)])
            lowest = level;
    }
    const std::int32_t lowestState = record.m_storyLevels[At(lowest)];
    const std::int32_t bonus = record.m_bonusLevels[At(location)];
    const std::int32_t hardcore = record.m_hardcoreLevels[At(location)];
    // The hardcore level is tested before the bonus level, so it wins when both are open and lower
    // than the lowest story state.
    if (hardcore > kLevelClosed && hardcore < lowestState)
        return StoryEntry::Hardcore(location);
    if (bonus > kLevelClosed && bonus < lowestState)
        return StoryEntry::Bonus(location);
    return StoryEntry::Story(lowest);
}

void OpenLocationCompletely(PlayerRecord& record, int location)
{
    if (!ValidLocation(location))
        return;
    // Only closed levels open: a cheat that takes medals away would lose real progress.
    RaiseClosed(record.m_bonusLevels[At(location)]);
    RaiseClosed(record.m_hardcoreLevels[At(location)]);
    for (int i = 0; i < kLevelsPerLocation; ++i)
        RaiseClosed(record.m_storyLevels[At(location * kLevelsPerLocation + i)]);
    record.m_locationOpened[At(location)] = 1;
    // Location 2, for example, ends with story level 10 selected.
    SetSelection(record, StoryEntry::Story(location * kLevelsPerLocation));
}

// ---- Map animation names and part paths ---------------------------------------------------------

const char* LocationKey(int location)
{
    static const char* const kKeys[kLocations] = {"bora-bora", "barbados", "fregate", "dubai", "monaco"};
    // The table is indexed only after the range check.
    return ValidLocation(location) ? kKeys[location] : nullptr;
}

const char* LevelStateSection(int state)
{
    static const char* const kSections[] = {"closed", "opened", "bronze", "silver", "gold"};
    return state >= kLevelClosed && state <= kLevelGold ? kSections[state] : kSections[0];
}

const char* HelmSection(int from, int to)
{
    // The helm turns the way the ship sails on the map; the locations do not lie in index order.
    switch (from) {
    // Every `from` not listed, location 2 included, turns left. From 1, the helm turns left only
    // towards 0. From 4, it turns right towards 2 or 3.
    case 0:
        return "right";
    case 1:
        return to == 0 ? "left" : "right";
    case 3:
        return to == 2 ? "right" : "left";
    case 4:
        return to == 2 || to == 3 ? "right" : "left";
    default:
        return "left";
    }
}

std::string MapEffect(int previousLocation, int location)
{
    // Animation names count locations from 1: arriving at location 2 with no journey plays "0-3",
    // and sailing from 0 to 2 plays "1-3z".
    if (previousLocation < 0)
        return "0-" + std::to_string(location + 1);
    return std::to_string(previousLocation + 1) + "-" + std::to_string(location + 1) + "z";
}

SlotPaths MapSlotPaths(int slot, int keyLocation, int previousLocation, int location)
{
    // The key comes from keyLocation, while the journey prefix is built from previousLocation and
    // location.
    const char* key = LocationKey(keyLocation);
    if (key == nullptr || slot < 0 || slot >= kSlots)
        return {};
    const char* kind = slot < kLevelsPerLocation ? "level" : slot == kBonusSlot ? "bonus" : "hardcore";
    std::string prefix;
    if (previousLocation >= 0)
        prefix = std::to_string(previousLocation + 1) + "-" + std::to_string(location + 1) + ".#0.";
    // Slot 2 at location 0 with no journey gives "bora-bora_b.#0.bora-bora.#4.enter_level": the
    // part number is slot + 2. A journey from 0 to 1 adds the prefix "1-2.#0.".
    const std::string enter = prefix + key + "_b.#0." + key + ".#" + std::to_string(slot + 2) + ".enter_" + kind;
    return {enter + ".all", enter + ".#0." + kind + ".all"};
}

// ---- Starting games -------------------------------------------------------------------------------

bool StoryGameStart(const StoryEntry& selection, GameStart& start)
{
    if (selection.story >= 0) {
        // start is written before the index is checked, so only the return value tells whether it
        // is usable.
        start = {selection.story, kModeStory, -1};
        return ValidStoryLevel(selection.story);
    }
    if (selection.bonus >= 0) {
        // A bonus start at location 2 is {2, 2, 3}, with the location plus one as the extra value.
        // A hardcore start at location 2 is {2, 8, 2}.
        start = {selection.bonus, kModeBonus, selection.bonus + 1};
        return ValidLocation(selection.bonus);
    }
    if (selection.hardcore >= 0) {
        start = {selection.hardcore, kModeHardcore, selection.hardcore};
        return ValidLocation(selection.hardcore);
    }
    return false;
}

bool ClassicGameStart(int tag, int location, GameStart& start)
{
    if (tag < 0 || tag >= kClassicEntries)
        return false;
    const int look = ValidLocation(location) ? location : 0;
    if (tag < kClassicHardcoreFirst)
        start = {tag, kModeClassic, look};
    else
        start = {tag - kClassicHardcoreFirst, kModeClassic | kModeHardcore, look};
    return true;
}

int ClassicEntryNumber(int tag)
{
    if (tag < 0 || tag >= kClassicEntries)
        return -1;
    // Tags 0..24 share numbers with the story levels. Tags 25..29 are shifted by 5 to the hardcore
    // entries, so tag 27 shows entry 32.
    return tag < kClassicHardcoreFirst ? tag : tag + (kHardcoreFirst - kClassicHardcoreFirst);
}

// ---- Medals and ranks -------------------------------------------------------------------------------

int MedalFromHints(int hints)
{
    // No hints gives gold, 1..3 hints give silver and 4 or more give bronze.
    if (hints <= 0)
        return kLevelGold;
    return hints <= 3 ? kLevelSilver : kLevelBronze;
}

const wchar_t* MedalName(int medal)
{
    switch (medal) {
    case kLevelBronze:
        return L"Bronze";
    case kLevelSilver:
        return L"Silver";
    case kLevelGold:
        return L"Gold";
    default:
        return L"None";
    }
}

void AwardLevelMedal(PlayerRecord& record, int level, bool hardcore, int medal)
{
    StoreMedal(record, hardcore ? StoryEntry::Hardcore(level) : StoryEntry::Story(level), medal);
    // The run of golds is counted whether or not StoreMedal changed anything: replaying a gold
    // level with another gold still extends it, and any lesser medal resets it to 0.
    record.m_nConsecutiveGolds = medal == kLevelGold ? record.m_nConsecutiveGolds + 1 : 0;
}

int MedalPoints(const PlayerRecord& record)
{
    int points = 0;
    AddPoints(record.m_storyLevels, points);
    AddPoints(record.m_hardcoreLevels, points);
    AddPoints(record.m_bonusLevels, points);
    return points;
}

// Threshold i is the number of medal points that reaches rank index i + 1. The top rank, 12, needs
// 105 points, which is everything gold.
const std::array<int, PlayerRecord::kRanks> RankThresholds = {4, 9, 16, 25, 34, 43, 52, 61, 70, 79, 90, 105, -1};

RankStep ComputeRankStep(int medalPoints, int rankIndex)
{
    RankStep step;
    int low = 0;
    int high = RankThresholds[0];
    // The loop skips rather than stops, but since the thresholds ascend, the reached ones form a
    // prefix. low ends at the last reached threshold and high at the next one, or at the same
    // value past the end. With none reached, low stays 0 and high 4.
    for (std::size_t i = 0; RankThresholds[i] != -1; ++i) {
        const int threshold = RankThresholds[i];
        if (threshold > medalPoints)
            continue;
        ++step.reached;
        low = threshold;
        high = RankThresholds[i + 1] != -1 ? RankThresholds[i + 1] : threshold;
    }
    // With 20 points, thresholds 4, 9 and 16 are reached, so reached is 3 and fraction is (20 -
    // 16) / (25 - 16) ≈ 0.44. At 105 points low equals high, which gives 1.
    step.fraction = high == low ? 1.0f : static_cast<float>(medalPoints - low) / static_cast<float>(high - low);
    if (step.reached > rankIndex)
        step.fraction = 1.0f;
    step.targetFrame = static_cast<int>(step.fraction * 101.0f);
    step.previousRank = rankIndex;
    step.rank = rankIndex;
    step.progress = static_cast<int>(step.fraction * 100.0f);
    // From rank 2 with 20 points the rank jumps to 3, with fraction 1, frame 101 and progress 0.
    // From rank 3 it stays 3 with frame 44 and progress 44. The rank is never lowered when fewer
    // thresholds are reached.
    if (step.reached > rankIndex) {
        step.progress = 0;
        step.rank = step.reached;
    }
    return step;
}

RankStep ApplyRankStep(PlayerRecord& record)
{
    RankStep step = ComputeRankStep(MedalPoints(record), record.m_nRank);
    // The test reads the rank stored before this step is applied, as does moveBar below. The
    // record is updated only after both tests.
    if (record.m_nRank == kTopRank && record.m_bTopRankReached == 0) {
        record.m_bTopRankReached = 1;
        step.topRankNow = true;
    }
    step.moveBar = record.m_nRank < kTopRank && record.m_bMasterMode == 0;
    record.m_nRankProgress = step.progress;
    record.m_nRank = step.rank;
    return step;
}

int RankBarFrame(const PlayerRecord& record, int frameCount)
{
    if (frameCount < 1)
        return 0;
    if (record.m_bTopRankReached != 0 || record.m_bMasterMode != 0)
        return frameCount - 1;
    // For example, 51 frames at 44 percent give 50 * 44 / 100 = frame 22.
    return (frameCount - 1) * std::clamp(record.m_nRankProgress, 0, 100) / 100;
}

// ---- Trophies --------------------------------------------------------------------------------------

bool TrophyConditionHolds(const PlayerRecord& r, int trophy)
{
    switch (trophy) {
    case 0:
        return r.m_nStoryScore >= kTrophyScoreHigh;
    case 1:
        return r.m_nLastMaxCombo >= 4;
    case 2:
        return r.m_nStoryScore >= kTrophyScoreLow && r.m_nStoryScore < kTrophyScoreHigh;
    case 3:
        return r.m_nBonusesUsed >= 6;
    case 4:
        // This holds only while the run is exactly 3; a fourth gold or a lesser medal ends it.
        return r.m_nConsecutiveGolds == 3;
    case 5:
        return r.m_nConsecutiveGolds >= 5;
    case 6:
        return AllGold(r.m_storyLevels);
    case 7:
        return r.m_bGoldenCard != 0;
    case 8:
        return AllGold(r.m_hardcoreLevels) && AllGold(r.m_bonusLevels);
    case 9:
        return AllGold(r.m_storyLevels) && AllGold(r.m_hardcoreLevels) && AllGold(r.m_bonusLevels);
    default:
        return false;
    }
}

bool IsTrophyDue(const PlayerRecord& record, int trophy)
{
    if (trophy < 0 || trophy >= PlayerRecord::kTrophies)
        return false;
    const std::size_t at = At(trophy);
    if (record.m_trophyShown[at] != 0)
        return false;
    // A shown trophy is never due. An unearned trophy is due while its condition holds; an earned
    // one is due while it awaits the room.
    return record.m_trophyEarned[at] == 0 ? TrophyConditionHolds(record, trophy) : record.m_trophyAwaitingRoom[at] != 0;
}

int FirstDueTrophy(const PlayerRecord& record)
{
    for (int trophy = 0; trophy < PlayerRecord::kTrophies; ++trophy) {
        if (IsTrophyDue(record, trophy))
            return trophy;
    }
    return -1;
}

bool IsTrophyDue(const PlayerRecord& record)
{
    return FirstDueTrophy(record) >= 0;
}

void EarnDueTrophies(PlayerRecord& record)
{
    for (int trophy = 0; trophy < PlayerRecord::kTrophies; ++trophy) {
        // Setting the awaiting flag keeps the trophy due after its condition lapses, until
        // AwardTrophies takes it in.
        if (record.m_trophyEarned[At(trophy)] == 0 && IsTrophyDue(record, trophy)) {
            record.m_trophyEarned[At(trophy)] = 1;
            record.m_trophyAwaitingRoom[At(trophy)] = 1;
        }
    }
}

int AwardTrophies(PlayerRecord& record)
{
    int last = -1;
    for (int trophy = 0; trophy < PlayerRecord::kTrophies; ++trophy) {
        const std::size_t at = At(trophy);
        const bool holds = record.m_trophyEarned[at] == 0 && TrophyConditionHolds(record, trophy);
        // Shown trophies are not excluded here. Each pass clears the awaiting flags it meets, and
        // the highest index taken is returned.
        if (holds || record.m_trophyAwaitingRoom[at] != 0) {
            record.m_trophyEarned[at] = 1;
            record.m_trophyAwaitingRoom[at] = 0;
            last = trophy;
        }
    }
    return last;
}

MedalCounts CountMedals(const PlayerRecord& record)
{
    MedalCounts counts;
    AddMedals(record.m_storyLevels, counts);
    AddMedals(record.m_bonusLevels, counts);
    AddMedals(record.m_hardcoreLevels, counts);
    return counts;
}

int CompletionPercent(const MedalCounts& counts)
{
    // In whole numbers, so 35 golds give exactly 100 and nothing rounds up past a truncation.
    const int points = 3 * counts.gold + 2 * counts.silver + counts.bronze;
    // For example, 20 golds, 5 silvers and 3 bronzes give 73 points, and 7300 / 105 = 69 percent.
    return std::clamp(points * 100 / kMaxMedalPoints, 0, 100);
}

}  // namespace progress
