// CProfileStore.cpp: loading and saving "save.dat", the player list and the unlocking rules.
#include "progress/CProfileStore.h"

#include "platform/bytes/CByteReader.h"
#include "platform/bytes/CByteWriter.h"
#include "progress/StoreFile.h"

#include <algorithm>

namespace {

// Resolved through BuildDataPath and store_file::DataPath, the same way as the high-score file.
const char* const kSaveFile = "save.dat";

// True when every level is at or above state, ignoring index skip. A skip of -1 matches no index,
// so then every level counts.
template <std::size_t N>
bool AllAtLeast(const std::array<std::int32_t, N>& levels, std::int32_t state, int skip)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<int>(i) != skip && levels[i] < state)
            return false;
    }
    return true;
}

// Unlike AllAtLeast, a level above state fails here, so the master-mode check in UpdateUnlocks
// needs every level exactly at kLevelGold.
template <std::size_t N>
bool AllExactly(const std::array<std::int32_t, N>& levels, std::int32_t state)
{
    return std::all_of(levels.begin(), levels.end(), [state](std::int32_t level) { return level == state; });
}

// Completed story levels of a location a location needs before the next one opens.
constexpr int kOpenThreshold[4] = {3, 4, 5, 5};
// Story levels are grouped by location: location L owns indices 5L to 5L+4, so level 12 is the
// third level of location 2.
constexpr int kLevelsPerLocation = 5;

}  // namespace

CProfileStore::CProfileStore()
{
    // Load leaves m_players empty for a missing or damaged file, and sets m_nVersion to the file's
    // own value for another version. Either way the defaults below take over, and they write
    // nothing until a player is saved.
    Load();
    if (m_nVersion != kVersion || m_players.empty())
        ResetToDefaults();
}

CProfileStore::~CProfileStore()
{
    Save();
}

void CProfileStore::ResetToDefaults()
{
    m_players.clear();
    m_nVersion = kVersion;
    m_bHighDetail = 1;
    m_bSoftwareCursor = 0;
    m_bFullScreen = 1;
    m_bFitToDesktop = 0;
    m_nPendingFullScreen = 0;
    m_nPendingFit = 0;
    m_nCurrentIndex = 0;
    // Without save, the default player exists only in m_current and m_players stays empty, so Save
    // skips the write.
    NewPlayer("PLAYER", false);
}

bool CProfileStore::Load()
{
    m_players.clear();
    const std::string path = BuildDataPath(kSaveFile);
    std::vector<std::uint8_t> bytes;
    const std::size_t maxSize = kHeaderSize + PlayerRecord::kSize * kMaxPlayers;
    const store_file::ReadResult result = store_file::Read(path, bytes, maxSize);
    if (result == store_file::ReadResult::Missing)
        return false;
    if (result == store_file::ReadResult::Damaged) {
        store_file::KeepAside(path);
        return false;
    }
    std::uint32_t version = 0;
    // The other version's file stays on disk. m_nVersionOnDisk makes the first Save move it aside
    // before writing, and the constructor resets to defaults because m_nVersion differs.
    if (IsOtherVersion(bytes, version)) {
        // Another version is not damage: keep it untouched until the first save would replace it.
        m_nVersion = version;
        m_nVersionOnDisk = version;
        return false;
    }
    // IsOtherVersion has already refused this file. Either it carries kVersion, or its count and
    // index fail the checks that ParseFile repeats, so only a current-version store parses.
    if (!ParseFile(bytes)) {
        m_players.clear();
        store_file::KeepAside(path);
        return false;
    }
    // ParseFile checked the index against the player count, so this copy is in range.
    m_current = m_players[static_cast<std::size_t>(m_nCurrentIndex)];
    // A trophy presented but not yet taken into the trophy room is presented again.
    m_current.m_trophyShown = m_current.m_trophyEarned;
    return true;
}

// Another version's store has this one's header: a player count in range and a current index
// within it (its records may differ). Random bytes, or zeros from a disk that lost the file's
// blocks, almost never hold both: they are damage, not a version.
bool CProfileStore::IsOtherVersion(const std::vector<std::uint8_t>& bytes, std::uint32_t& version)
{
    CByteReader in(bytes.data(), bytes.size());
    std::uint8_t flags[3] = {};
    std::int32_t count = 0, index = 0;
    // A file carrying kVersion returns false at the first test and is parsed as current. The three
    // flag bytes are skipped, not checked.
    return in.ReadU32(version) && version != kVersion && in.ReadBytes(flags, sizeof flags) && in.ReadI32(count) &&
           in.ReadI32(index) && count >= 1 && count <= kMaxPlayers && index >= 0 && index < count;
}

bool CProfileStore::ParseFile(const std::vector<std::uint8_t>& bytes)
{
    CByteReader in(bytes.data(), bytes.size());
    std::uint32_t version = 0;
    std::uint8_t fullScreen = 0, highDetail = 0, softwareCursor = 0, fit = 0;
    std::int32_t count = 0, index = 0, pendingFull = 0, pendingFit = 0;
    // A 24-byte header: a 4-byte version, three flag bytes, four 32-bit values and one more flag
    // byte, in the order Save writes them.
    in.ReadU32(version);
    in.ReadU8(fullScreen);
    in.ReadU8(highDetail);
    in.ReadU8(softwareCursor);
    in.ReadI32(count);
    in.ReadI32(index);
    in.ReadI32(pendingFull);
    in.ReadI32(pendingFit);
    in.ReadU8(fit);
    // count is range-checked before it multiplies the record size, so a negative count never
    // becomes a huge size_t.
    if (in.Failed() || count < 1 || count > kMaxPlayers)
        return false;
    // The bytes after the header must be exactly count records. A short or longer tail counts as
    // damage.
    if (in.Remaining() != PlayerRecord::kSize * static_cast<std::size_t>(count))
        return false;
    if (index < 0 || index >= count)
        return false;
    // Records are parsed into a local vector, and members change only after every record succeeds.
    // A failure part-way leaves the store's settings as they were.
    std::vector<PlayerRecord> players(static_cast<std::size_t>(count));
    for (PlayerRecord& player : players) {
        if (!player.Parse(in))
            return false;
        player.Sanitize();
    }
    m_nVersion = version;
    m_bFullScreen = fullScreen;
    m_bHighDetail = highDetail;
    m_bSoftwareCursor = softwareCursor;
    m_nCurrentIndex = index;
    // Only the pending values are clamped, to the -1, 0 and 1 that ApplyPendingDisplayChanges acts
    // on. The flag bytes are kept as read.
    m_nPendingFullScreen = std::clamp(pendingFull, -1, 1);
    m_nPendingFit = std::clamp(pendingFit, -1, 1);
    m_bFitToDesktop = fit;
    m_players = std::move(players);
    return true;
}

void CProfileStore::StoreCurrent()
{
    // With an empty list (the unsaved default player) or a bad index, m_current is stored nowhere.
    if (m_nCurrentIndex < 0 || m_nCurrentIndex >= GetPlayerCount())
        return;
    PlayerRecord& stored = m_players[static_cast<std::size_t>(m_nCurrentIndex)];
    stored = m_current;
    stored.m_trophyAwaitingRoom = {};  // what the room shows arriving is this session's, not the player's
}

bool CProfileStore::Save()
{
    if (m_players.empty())
        return true;  // the default player is never written
    // m_current holds this session's changes, so it goes back into the list before the list is
    // written.
    StoreCurrent();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kHeaderSize + PlayerRecord::kSize * m_players.size());
    CByteWriter out(bytes);
    out.WriteU32(m_nVersion);
    out.WriteU8(m_bFullScreen);
    out.WriteU8(m_bHighDetail);
    out.WriteU8(m_bSoftwareCursor);
    out.WriteI32(GetPlayerCount());
    out.WriteI32(m_nCurrentIndex);
    out.WriteI32(m_nPendingFullScreen);
    out.WriteI32(m_nPendingFit);
    out.WriteU8(m_bFitToDesktop);
    for (const PlayerRecord& player : m_players)
        player.Serialize(out);
    // Happens once: after the other-version file is moved aside, m_nVersionOnDisk equals kVersion
    // and later saves only write.
    if (m_nVersionOnDisk != kVersion) {
        store_file::KeepAsideOtherVersion(BuildDataPath(kSaveFile), m_nVersionOnDisk);
        m_nVersionOnDisk = kVersion;
    }
    return store_file::Write(BuildDataPath(kSaveFile), bytes);
}

void CProfileStore::NewPlayer(const std::string& name, bool save)
{
    if (!m_players.empty())
        StoreCurrent();
    m_current = PlayerRecord();
    m_current.SetName(name);
    // Without save, the new player is not added to m_players and m_nCurrentIndex keeps its value.
    // ResetToDefaults uses this for the default player.
    if (!save)
        return;
    m_players.push_back(m_current);
    m_nCurrentIndex = GetPlayerCount() - 1;
    Save();
}

bool CProfileStore::SelectPlayer(int index)
{
    if (index < 0 || index >= GetPlayerCount())
        return false;
    // The outgoing player's changes are stored before m_current is replaced. As in Load, a trophy
    // earned but not yet taken to the room is presented again.
    StoreCurrent();
    m_current = m_players[static_cast<std::size_t>(index)];
    m_nCurrentIndex = index;
    m_current.m_trophyShown = m_current.m_trophyEarned;
    Save();
    return true;
}

bool CProfileStore::DeletePlayer(int index)
{
    // With no player left the store would fall back to an unsaved default on the next start
    // and silently lose the file's settings; the selection screen never needs this.
    if (index < 0 || index >= GetPlayerCount() || GetPlayerCount() <= 1)
        return false;
    // The first remaining player becomes current, copied from the list, and the index is 0
    // whichever row was removed.
    m_players.erase(m_players.begin() + index);
    m_nCurrentIndex = 0;
    m_current = m_players.front();
    Save();
    return true;
}

void CProfileStore::GetPlayerNames(std::vector<std::string>& names) const
{
    names.clear();
    for (const PlayerRecord& player : m_players)
        names.push_back(player.GetName());
}

int CProfileStore::FindPlayer(const std::string& name) const
{
    for (std::size_t i = 0; i < m_players.size(); ++i) {
        // An exact, case-sensitive comparison; the first match wins.
        if (m_players[i].GetName() == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::string CProfileStore::BuildDataPath(const std::string& fileName)
{
    return store_file::DataPath(fileName);
}

bool CProfileStore::CheckAllGold(int skipStory, int skipBonus, int skipHardcore)
{
    PlayerRecord& r = m_current;
    // A latch: once m_bAllGoldButOne is set, the levels are not checked again, and m_nFinaleState
    // is reset only that first time. Each skip index leaves one level of its kind out of the
    // check; -1 leaves none out.
    if (r.m_bAllGoldButOne == 0 && AllAtLeast(r.m_storyLevels, kLevelGold, skipStory) &&
        AllAtLeast(r.m_bonusLevels, kLevelGold, skipBonus) &&
        AllAtLeast(r.m_hardcoreLevels, kLevelGold, skipHardcore)) {
        r.m_nFinaleState = 0;
        r.m_bAllGoldButOne = 1;
    }
    return r.m_bAllGoldButOne != 0;
}

int CProfileStore::UpdateUnlocks()
{
    PlayerRecord& r = m_current;
    const bool everythingGold = AllAtLeast(r.m_storyLevels, kLevelGold, -1) &&
                                AllAtLeast(r.m_bonusLevels, kLevelGold, -1) &&
                                AllAtLeast(r.m_hardcoreLevels, kLevelGold, -1);
    // Each achievement flag is set once, and its m_pendingCongrats slot is reset to 0 only at that
    // moment. Master mode also resets slot 2, which it shares with the everything-gold
    // congratulation.
    if (!r.m_bAllStoryCompleted && AllAtLeast(r.m_storyLevels, kLevelBronze, -1)) {
        r.m_pendingCongrats[0] = 0;
        r.m_bAllStoryCompleted = 1;
    }
    if (!r.m_bAllStoryGold && AllAtLeast(r.m_storyLevels, kLevelGold, -1)) {
        r.m_pendingCongrats[1] = 0;
        r.m_bAllStoryGold = 1;
    }
    if (!r.m_bEverythingGold && everythingGold) {
        r.m_pendingCongrats[2] = 0;
        r.m_bEverythingGold = 1;
        r.m_nFinaleState = 1;
    }
    if (!r.m_bMasterMode && AllExactly(r.m_storyLevels, kLevelGold) && AllExactly(r.m_bonusLevels, kLevelGold) &&
        AllExactly(r.m_hardcoreLevels, kLevelGold)) {
        r.m_pendingCongrats[2] = 0;
        r.m_pendingCongrats[3] = 0;
        r.m_bMasterMode = 1;
    }

    int opened = -1;
    // Locations are visited from the last down, so the lowest matching location writes last.
    // m_nSelectedStory ends at the first level after the lowest location past its threshold, and
    // opened names the lowest newly opened location. Example: location 0 has 3 completed and
    // location 1 has 4; selection ends at level 5.
    for (int location = PlayerRecord::kLocations - 1; location >= 0; --location) {
        int completed = 0, golds = 0;
        for (int i = 0; i < kLevelsPerLocation; ++i) {
            const std::int32_t state = r.m_storyLevels[static_cast<std::size_t>(location * kLevelsPerLocation + i)];
            completed += state >= kLevelBronze ? 1 : 0;
            golds += state >= kLevelGold ? 1 : 0;
        }
        const std::size_t at = static_cast<std::size_t>(location);
        // golds counts the five story levels at or above gold plus the bonus level at exactly
        // gold. It reaches 6, the hardcore threshold below, only when all six are gold.
        golds += r.m_bonusLevels[at] == kLevelGold ? 1 : 0;
        // For example, location 1 needs 4 of its 5 story levels completed (kOpenThreshold[1]) to
        // open location 2. The last location opens nothing.
        if (location < PlayerRecord::kLocations - 1 && completed >= kOpenThreshold[location]) {
            const int next = location + 1;
            for (int i = 0; i < kLevelsPerLocation; ++i) {
                std::int32_t& state = r.m_storyLevels[static_cast<std::size_t>(next * kLevelsPerLocation + i)];
                // Only closed levels become open, so levels already played keep their state.
                if (state == kLevelClosed)
                    state = kLevelOpen;
            }
            r.m_nSelectedStory = next * kLevelsPerLocation;
            r.m_nSelectedBonus = -1;
            r.m_nSelectedHardcore = -1;
            if (!r.m_locationOpened[static_cast<std::size_t>(next)]) {
                r.m_locationOpened[static_cast<std::size_t>(next)] = 1;
                opened = next;
            }
        }
        // The bonus level opens once all five story levels are at least bronze.
        if (completed == kLevelsPerLocation && r.m_bonusLevels[at] == kLevelClosed) {
            r.m_bonusLevels[at] = kLevelOpen;
            r.m_nPendingNewBonus = location;
        }
        if (golds >= 6 && r.m_hardcoreLevels[at] == kLevelClosed) {
            r.m_hardcoreLevels[at] = kLevelOpen;
            r.m_nPendingNewHardcore = location;
        }
    }
    return opened;
}

int CProfileStore::GetCurrentLocation() const
{
    const PlayerRecord& r = m_current;
    // Checked in this order: story selection, then bonus, then hardcore, then the highest opened
    // location. A story index is divided by 5 (level 12 gives location 2), while bonus and
    // hardcore selections are already location indices.
    if (r.m_nSelectedStory >= 0)
        return r.m_nSelectedStory / kLevelsPerLocation;
    if (r.m_nSelectedBonus >= 0)
        return r.m_nSelectedBonus;
    if (r.m_nSelectedHardcore >= 0)
        return r.m_nSelectedHardcore;
    for (int location = PlayerRecord::kLocations - 1; location > 0; --location) {
        if (r.m_locationOpened[static_cast<std::size_t>(location)])
            return location;
    }
    return 0;
}

void CProfileStore::ApplyPendingDisplayChanges()
{
    // A pending fit-to-desktop wins: it also turns full screen on and drops any pending
    // full-screen change.
    if (m_nPendingFit == 1) {
        m_bFitToDesktop = 1;
        m_bFullScreen = 1;
        m_nPendingFit = 0;
        m_nPendingFullScreen = 0;
        return;
    }
    // Turning fit off still lets a pending full-screen change apply below, and switching to
    // windowed (-1) clears fit as well.
    if (m_nPendingFit == -1) {
        m_bFitToDesktop = 0;
        m_nPendingFit = 0;
    }
    if (m_nPendingFullScreen == 1) {
        m_bFullScreen = 1;
    } else if (m_nPendingFullScreen == -1) {
        m_bFullScreen = 0;
        m_bFitToDesktop = 0;
    }
    // The pending full-screen change is cleared on every path. The pending fit is cleared whenever
    // it was 1 or -1.
    m_nPendingFullScreen = 0;
}

void CProfileStore::ForceFullScreenOnly()
{
    // Fit and both pending changes are dropped, so a later ApplyPendingDisplayChanges keeps plain
    // full screen.
    m_bFitToDesktop = 0;
    m_bFullScreen = 1;
    m_nPendingFit = 0;
    m_nPendingFullScreen = 0;
}
