// CProfileStoreTest.cpp: "save.dat" byte for byte, damaged files, the player list and the rules.
// test-labels: untrusted
#include "progress/CProfileStore.h"

#include "StoreTestRoot.h"
#include "progress/StoreFile.h"
#include "support/FileFaults.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The store is given paths with forward slashes, while the log lines checked below name the same
// file with backslashes, as data\save.dat.
const char* const kSavePath = "data/save.dat";

// The 348-byte image of a new player, written offset by offset from the record's layout.
std::vector<std::uint8_t> NewPlayerImage(const std::string& name)
{
    // Offsets here and in later tests tie the fields together: story levels start at 56, four
    // bytes each, hardcore level 1 sits at 160, the name field is 16 bytes at 252, and the story
    // score is read at 244, so a layout change must move all of them.
    std::vector<std::uint8_t> r(348, 0);
    r[0] = 1;   // reserved flag
    r[1] = 1;   // use-bonuses advice pending
    r[48] = 1;  // location 0 opened
    // The first five story levels, which form location 0 in the unlock tests, start open with
    // state 1.
    for (std::size_t level = 0; level < 5; ++level)
        PutU32(r, 56 + 4 * level, 1);
    PutU32(r, 196, 0);  // selected story level
    // Ten four-byte fields, 200, 204 and so on up to 236, all start at -1.
    for (std::size_t at = 200; at <= 236; at += 4)
        PutU32(r, at, 0xFFFFFFFFu);  // selections, pending windows, congratulations, finale
    // Only name.size() bytes are copied over the zeros, so a name of up to 15 characters keeps a
    // terminating NUL, and an empty name leaves the field all zero.
    std::memcpy(&r[252], name.data(), name.size());
    r[273] = 1;  // hints on
    PutU32(r, 276, 100);
    PutU32(r, 280, 60);
    PutU32(r, 284, 40);
    PutU32(r, 336, 0xFFFFFFFFu);  // card back not chosen yet
    r[340] = 1;                   // card back rotation
    return r;
}

// A file of n records is the 24-byte header followed by each record in order, 24 + 348 * n bytes.
std::vector<std::uint8_t> FileImage(const std::vector<std::vector<std::uint8_t>>& records, std::int32_t index)
{
    std::vector<std::uint8_t> bytes(24, 0);
    // The version the store accepts; a later test writes 284 and 286 here to see both neighbours
    // refused.
    PutU32(bytes, 0, 285);
    bytes[4] = 1;  // full-screen
    bytes[5] = 1;  // high detail
    // Count and index sit at offsets 7 and 11, not four-byte aligned, and tests patch them there;
    // bytes 6 and 15 to 23 stay zero.
    PutU32(bytes, 7, static_cast<std::uint32_t>(records.size()));
    PutU32(bytes, 11, static_cast<std::uint32_t>(index));
    for (const auto& record : records)
        bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

class CProfileStoreTest : public StoreTestRoot {};

}  // namespace

TEST_F(CProfileStoreTest, FirstStartHasOneUnsavedDefaultPlayer)
{
    {
        // Scoped so the store is destroyed before the file check: destruction writes nothing while
        // the list is empty.
        CProfileStore store;
        EXPECT_EQ(store.m_current.GetName(), "PLAYER");
        // The default player is not in the list: the count is 0 although m_current holds a record.
        EXPECT_EQ(store.GetPlayerCount(), 0);
        EXPECT_EQ(store.m_bFullScreen, 1);
        EXPECT_EQ(store.m_bHighDetail, 1);
        EXPECT_EQ(store.m_bSoftwareCursor, 0);
        EXPECT_EQ(store.m_bFitToDesktop, 0);
    }
    EXPECT_FALSE(Exists(kSavePath));  // the default player is never written
}

TEST_F(CProfileStoreTest, NewNamedPlayerWritesTheGoldenImageAndDropsTheDefault)
{
    CProfileStore store;
    store.m_current.m_nStoryScore = 999;  // progress of "PLAYER", dropped
    // Passing true writes the file at once, and its match with a fresh record proves the 999 is
    // not carried into Bob.
    store.NewPlayer("Bob", true);
    EXPECT_EQ(ReadBytes(kSavePath), FileImage({NewPlayerImage("Bob")}, 0));
    // The save goes through a temporary file that must be gone afterwards.
    EXPECT_FALSE(Exists("data/save.dat.tmp"));
}

TEST_F(CProfileStoreTest, RoundTripKeepsEveryFieldAndEveryByte)
{
    {
        // The changes below come after Bob's NewPlayer saved, so they reach the file only when
        // this store is destroyed at the closing brace, which the reload checks.
        CProfileStore store;
        store.NewPlayer("Ann", true);
        store.NewPlayer("Bob", true);
        PlayerRecord& r = store.m_current;
        // Fields spread over the record, including a negative score and the last story level 24,
        // so a wrong offset or sign shows in the round trip.
        r.m_introShown[34] = 1;
        r.m_nRank = 7;
        r.m_storyLevels[24] = 4;
        r.m_hardcoreLevels[4] = 3;
        r.m_bonusLevels[2] = 2;
        r.m_nStoryScore = 123456;
        r.m_nClassicScore = -5;
        r.m_trophyEarned[9] = 1;
        r.m_nCardBack = 2;
        r.m_bMasterMode = 1;
        store.m_bSoftwareCursor = 1;
        store.m_nPendingFit = -1;
    }
    const std::vector<std::uint8_t> saved = ReadBytes(kSavePath);
    // A leftover with the temporary name is written between the save and the load.
    WriteBytes("data/save.dat.tmp.4242.7", {1, 2});  // what a run killed in the middle of a save leaves
    // Two players give 24 + 2 * 348 = 720 bytes.
    ASSERT_EQ(saved.size(), 24u + 2 * 348u);
    // Index 1 is Bob, the player created last.
    EXPECT_EQ(GetI32(saved, 11), 1);
    CProfileStore store;
    EXPECT_EQ(store.GetPlayerCount(), 2);
    EXPECT_EQ(store.m_nCurrentIndex, 1);
    EXPECT_EQ(store.m_current.GetName(), "Bob");
    EXPECT_EQ(store.m_current.m_nRank, 7);
    EXPECT_EQ(store.m_current.m_storyLevels[24], 4);
    EXPECT_EQ(store.m_current.m_nClassicScore, -5);
    EXPECT_EQ(store.m_current.m_nCardBack, 2);
    // Nothing set m_trophyShown before the save, yet loading sets it to 1 from m_trophyEarned[9].
    EXPECT_EQ(store.m_current.m_trophyShown[9], 1);  // shown follows earned after a load
    EXPECT_EQ(store.m_bSoftwareCursor, 1);
    EXPECT_EQ(store.m_nPendingFit, -1);
    EXPECT_FALSE(Exists("data/save.dat.tmp.4242.7")) << "loading removes the leftover";
    // Without this the re-save would write the 1 that loading derived, and the bytes would differ
    // from saved.
    store.m_current.m_trophyShown[9] = 0;  // the saved image had it 0
    ASSERT_TRUE(store.Save());
    // Byte equality after a load and a save means the load loses and rewrites no field.
    EXPECT_EQ(ReadBytes(kSavePath), saved);
}

TEST_F(CProfileStoreTest, DamagedFilesAreKeptAsideAndDefaultsUsed)
{
    // Two valid players with index 1; each case below damages one part of this image.
    const std::vector<std::uint8_t> good = FileImage({NewPlayerImage("Ann"), NewPlayerImage("Bob")}, 1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"shorter than the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
        {"one record short", std::vector<std::uint8_t>(good.begin(), good.end() - 348)},
        {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"one byte long", good},
        {"negative count", good},
        {"zero count", good},
        {"index past the list", good},
        {"negative index", good},
        // Whatever their first four bytes say, these are no store of another version.
        {"random bytes", {}},
        {"zeros, as a disk that lost the file's blocks leaves it", std::vector<std::uint8_t>(good.size(), 0)},
    };
    // Xorshift with a fixed seed gives the random case the same bytes on every run, as many as
    // good has, so a failure reproduces.
    std::uint32_t noise = 2463534242u;
    for (std::size_t i = 0; i < good.size(); ++i) {
        noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
        cases[8].bytes.push_back(static_cast<std::uint8_t>(noise));
    }
    // Cases 3 to 7 start as copies of good and are patched here: one extra byte, count -2, count
    // 0, index 2 with only two records, and index -1.
    cases[3].bytes.push_back(0);
    PutU32(cases[4].bytes, 7, 0xFFFFFFFEu);
    PutU32(cases[5].bytes, 7, 0);
    PutU32(cases[6].bytes, 11, 2);
    PutU32(cases[7].bytes, 11, 0xFFFFFFFFu);
    // Each one is kept under a number of its own, and only the newest ten stay.
    for (int round = 0; round < 2; ++round) {
        // Numbers run on across rounds, 1 to 10 then 11 to 20, so twenty loads each keep a file
        // aside.
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            const std::string number = std::to_string(round * cases.size() + i + 1);
            SCOPED_TRACE(std::string(c.name) + ", kept as " + number);
            WriteBytes(kSavePath, c.bytes);
            // Cleared so the log check below sees only this load's warning.
            m_fake->logLines.clear();
            CProfileStore store;
            EXPECT_EQ(store.GetPlayerCount(), 0);
            EXPECT_EQ(store.m_current.GetName(), "PLAYER");
            // The damaged file is moved away, so the next start finds no file at all.
            EXPECT_FALSE(Exists(kSavePath));
            EXPECT_EQ(ReadBytes("data/save.dat.bad." + number), c.bytes);
            EXPECT_TRUE(m_fake->HasLogLine("[W] File data\\save.dat is damaged, kept as data\\save.dat.bad." + number +
                                           "; defaults used"));
        }
    }
    for (std::size_t number = 1; number <= 2 * cases.size(); ++number) {
        SCOPED_TRACE(number);
        const std::string kept = "data/save.dat.bad." + std::to_string(number);
        // With ten kept, as the comment above the loop says, only numbers 11 to 20 remain and the
        // first round's ten are gone.
        EXPECT_EQ(Exists(kept), number > 2 * cases.size() - store_file::kKeptAsideFiles);
        if (Exists(kept)) {
            // (number - 1) % cases.size() maps a number back to its case: 13 gives index 2, "one
            // byte short".
            EXPECT_EQ(ReadBytes(kept), cases[(number - 1) % cases.size()].bytes);
        }
    }
}

TEST_F(CProfileStoreTest, OtherVersionsAreTreatedAsMissingAndKeptAsideByTheFirstSave)
{
    int kept = 0;
    for (std::uint32_t version : {284u, 286u}) {
        SCOPED_TRACE(version);
        // kept runs on across versions, so 286 is kept as .bad.2 while .bad.1 from 284 is still
        // there.
        const std::string keptAs = "data/save.dat.bad." + std::to_string(++kept);
        std::vector<std::uint8_t> bytes = FileImage({NewPlayerImage("Ann")}, 0);
        PutU32(bytes, 0, version);
        WriteBytes(kSavePath, bytes);
        {
            CProfileStore store;
            EXPECT_EQ(store.m_current.GetName(), "PLAYER");
            // The store reports its own version, not the file's.
            EXPECT_EQ(store.m_nVersion, 285u);
        }
        EXPECT_EQ(ReadBytes(kSavePath), bytes);  // nothing was saved: the file stays as it was
        // Loading alone keeps nothing aside, unlike the damaged files above.
        EXPECT_FALSE(Exists(keptAs));

        CProfileStore store;
        // The first save moves the old-version file aside before writing Bob.
        store.NewPlayer("Bob", true);
        EXPECT_EQ(ReadBytes(keptAs), bytes);
        EXPECT_EQ(ReadBytes(kSavePath), FileImage({NewPlayerImage("Bob")}, 0));
        EXPECT_TRUE(m_fake->HasLogLine("[W] File data\\save.dat has version " + std::to_string(version) +
                                       ", kept as data\\save.dat.bad." + std::to_string(kept)));
        store.Save();
        EXPECT_EQ(ReadBytes(keptAs), bytes) << "only the first save keeps it aside";
        EXPECT_FALSE(Exists("data/save.dat.bad." + std::to_string(kept + 1)));
    }
}

TEST_F(CProfileStoreTest, LoadRepairsNamesLevelStatesAndSelections)
{
    // A valid record with an empty name, so each patch below is the only fault in it.
    std::vector<std::uint8_t> record = NewPlayerImage("");
    std::memset(&record[252], 'A', 16);      // no terminating NUL
    PutU32(record, 56, 9);                   // story level 0 above gold
    PutU32(record, 160, 0xFFFFFFF0u);        // hardcore level 1 negative
    PutU32(record, 196, 25);                 // selected story level past the last
    PutU32(record, 200, 0x80000000u);        // selected bonus far below -1
    PutU32(record, 268, 7);                  // classic location past the last
    PutU32(record, 336, 3);                  // card back past the last
    PutU32(record, 40, 13);                  // rank past the top
    WriteBytes(kSavePath, FileImage({record}, 0));
    CProfileStore store;
    ASSERT_EQ(store.GetPlayerCount(), 1);
    const PlayerRecord& r = store.m_current;
    // The 16-byte name without a NUL is cut to its first 15 characters.
    EXPECT_EQ(r.GetName(), std::string(15, 'A'));
    // Each value out of range is clamped to the nearest valid one: 9 to 4, negative to 0, 25 to
    // 24, the bonus selection to -1, location 7 to 4, card back 3 to 2, rank 13 to 12.
    EXPECT_EQ(r.m_storyLevels[0], 4);
    EXPECT_EQ(r.m_hardcoreLevels[1], 0);
    EXPECT_EQ(r.m_nSelectedStory, 24);
    EXPECT_EQ(r.m_nSelectedBonus, -1);
    EXPECT_EQ(r.m_nClassicLocation, 4);
    EXPECT_EQ(r.m_nCardBack, 2);
    EXPECT_EQ(r.m_nRank, 12);
    // Repaired values do not count as damage: the file is not kept aside.
    EXPECT_FALSE(Exists("data/save.dat.bad.1"));
}

// A full disk, a read-only folder or a write the system refuses: the player is told once (a notice
// for the shell's window and a line on stderr), the log gets every failure, the old file stays,
// the store keeps its data and the next save after the fault is gone writes it.
TEST_F(CProfileStoreTest, FailedSavesReachThePlayerOnceKeepThePreviousFileAndSucceedLater)
{
    // A small file system mounted over data makes the full disk and read-only cases real; where it
    // cannot be mounted those cases are skipped below.
    ScopedTmpfs disk(HostPath("data").string(), 64);
    struct Fault {
        const char* name;
        const char* reason;
        std::function<std::function<void()>()> make;  // starts the fault, gives back its end
    };
    const std::string filler = HostPath("data/filler").string();
    const Fault faults[] = {
        {"full disk", "No space left on device",
         [&] {
             // Writing 64 * 1024 bytes fills it, so a new save finds no room.
             std::ofstream(filler, std::ios::binary) << std::string(64 * 1024, 'x');
             return [&] { std::filesystem::remove(filler); };
         }},
        {"read-only folder", "Read-only file system",
         [&] {
             EXPECT_TRUE(disk.SetReadOnly(true));
             return [&] { EXPECT_TRUE(disk.SetReadOnly(false)); };
         }},
        {"write refused", "File too large",
         [] {
             // std::function needs a copyable callable, so the limit is held by a shared_ptr, and
             // the end lambda keeps it in force until its reset.
             auto limit = std::make_shared<ScopedFileSizeLimit>(100);
             return [limit]() mutable { limit.reset(); };
         }},
    };
    CProfileStore store;
    // Ann is saved before any fault, so every fault has a good previous file to keep.
    store.NewPlayer("Ann", true);
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        if (std::string(fault.reason) != "File too large" && !disk.IsMounted())
            continue;  // no right to mount here: the refused write stands in for the disk
        // Read before the fault starts, while the folder can still be read.
        const std::vector<std::uint8_t> before = ReadBytes(kSavePath);
        std::function<void()> end = fault.make();
        const std::string line = std::string("[E] Can't save file data\\save.dat (") + fault.reason + ")";
        m_fake->logLines.clear();
        ::testing::internal::CaptureStderr();
        store.m_current.m_nStoryScore += 500;  // a win
        // Two failing saves: stderr gets the line once, the log twice, and one notice is queued.
        EXPECT_FALSE(store.Save());
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), line + "\n");
        EXPECT_EQ(std::count(m_fake->logLines.begin(), m_fake->logLines.end(), line), 2);
        store_notices::Notice notice;
        ASSERT_TRUE(store_notices::TakeNotice(notice));
        EXPECT_EQ(notice.LogLine(), line) << "the window's notice is what was logged";
        EXPECT_FALSE(store_notices::TakeNotice(notice)) << "once until a save succeeds";
        EXPECT_EQ(ReadBytes(kSavePath), before);
        // Whatever the fault, a failed save removes its temporary file.
        for (const std::string& file : host_files::ListFiles(HostPath("data").string()))
            EXPECT_EQ(file.find(".tmp."), std::string::npos) << "a temporary file was left: " << file;

        // With the fault ended the next save succeeds and logs once that the file is saved again.
        end();
        EXPECT_TRUE(store.Save());
        EXPECT_TRUE(m_fake->HasLogLine("[I] File data\\save.dat saved again"));
        // 24 + 244 is the header and then offset 244 of record 0, the story score including each
        // 500 added under the faults.
        EXPECT_EQ(GetI32(ReadBytes(kSavePath), 24 + 244), store.m_current.m_nStoryScore) << "the win is kept";
    }
}

TEST_F(CProfileStoreTest, PlayerListOperations)
{
    CProfileStore store;
    store.NewPlayer("Ann", true);
    store.m_current.m_trophyEarned[0] = 1;
    store.m_current.m_trophyShown[1] = 1;
    store.NewPlayer("Bob", true);
    EXPECT_EQ(store.FindPlayer("Ann"), 0);
    EXPECT_EQ(store.FindPlayer("ann"), -1);  // exact, case-sensitive
    // The "stale" entry checks that GetPlayerNames replaces the vector's contents instead of
    // appending.
    std::vector<std::string> names{"stale"};
    store.GetPlayerNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob"}));

    // Selecting a player sets each m_trophyShown from m_trophyEarned, the rule loading follows
    // too.
    ASSERT_TRUE(store.SelectPlayer(0));
    EXPECT_EQ(store.m_current.GetName(), "Ann");
    EXPECT_EQ(store.m_current.m_trophyShown[0], 1);  // earned 1, shown 0 -> shown 1
    EXPECT_EQ(store.m_current.m_trophyShown[1], 0);  // earned 0, shown 1 -> shown 0
    EXPECT_FALSE(store.SelectPlayer(2));
    EXPECT_FALSE(store.SelectPlayer(-1));

    // Deleting the current player selects the one that remains.
    ASSERT_TRUE(store.DeletePlayer(0));
    EXPECT_EQ(store.GetPlayerCount(), 1);
    EXPECT_EQ(store.m_current.GetName(), "Bob");
    EXPECT_FALSE(store.DeletePlayer(0));  // the last player stays
    // The count at header offset 7 shows that the delete was saved.
    EXPECT_EQ(GetI32(ReadBytes(kSavePath), 7), 1);
}

TEST_F(CProfileStoreTest, PendingDisplayChangesAreFoldedIn)
{
    struct Case {
        int pendingFit, pendingFull, fit, full;
        int wantFit, wantFull;
    };
    // Columns: pending fit and full-screen changes (1 on, -1 off, 0 none), current settings, then
    // expected ones; a pending fit of 1 sets both fit and full screen whatever the full-screen
    // change says.
    const Case cases[] = {
        {1, -1, 0, 0, 1, 1},   // fitting wins and clears the full-screen change
        {-1, 0, 1, 1, 0, 1},
        {-1, -1, 1, 1, 0, 0},
        {0, 1, 0, 0, 0, 1},
        {0, -1, 1, 1, 0, 0},   // windowed turns fitting off
        {0, 0, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pendingFit) + " " + std::to_string(c.pendingFull));
        CProfileStore store;
        store.m_nPendingFit = c.pendingFit;
        store.m_nPendingFullScreen = c.pendingFull;
        store.m_bFitToDesktop = static_cast<std::uint8_t>(c.fit);
        store.m_bFullScreen = static_cast<std::uint8_t>(c.full);
        store.ApplyPendingDisplayChanges();
        EXPECT_EQ(store.m_bFitToDesktop, c.wantFit);
        EXPECT_EQ(store.m_bFullScreen, c.wantFull);
        // Both pending changes are cleared in every case.
        EXPECT_EQ(store.m_nPendingFit, 0);
        EXPECT_EQ(store.m_nPendingFullScreen, 0);
    }
}

TEST_F(CProfileStoreTest, ThreeBronzeLevelsOpenTheNextLocation)
{
    CProfileStore store;
    PlayerRecord& r = store.m_current;
    // State 2 is what these tests call bronze; three bronzes in location 0 are enough.
    r.m_storyLevels[0] = r.m_storyLevels[1] = r.m_storyLevels[2] = 2;
    // The 1 returned matches the location opened: levels 5 to 9 open, level 10 stays shut, and a
    // call that opens nothing returns -1.
    EXPECT_EQ(store.UpdateUnlocks(), 1);
    for (int level = 5; level < 10; ++level)
        EXPECT_EQ(r.m_storyLevels[static_cast<std::size_t>(level)], 1) << level;
    EXPECT_EQ(r.m_storyLevels[10], 0);
    EXPECT_EQ(r.m_nSelectedStory, 5);
    EXPECT_EQ(r.m_locationOpened[1], 1);
    // Even when nothing opens, the selection is moved from 2 to level 5, the first level of
    // location 1, and the current location follows it.
    r.m_nSelectedStory = 2;
    EXPECT_EQ(store.UpdateUnlocks(), -1);
    EXPECT_EQ(r.m_nSelectedStory, 5);
    EXPECT_EQ(store.GetCurrentLocation(), 1);
}

TEST_F(CProfileStoreTest, CompletedAndGoldLocationsOpenBonusAndHardcoreLevels)
{
    CProfileStore store;
    PlayerRecord& r = store.m_current;
    for (int level = 0; level < 5; ++level)
        r.m_storyLevels[static_cast<std::size_t>(level)] = 4;
    // Five golds complete location 0 and open its bonus level; the pending new bonus records
    // location 0.
    store.UpdateUnlocks();
    EXPECT_EQ(r.m_bonusLevels[0], 1);
    EXPECT_EQ(r.m_nPendingNewBonus, 0);
    EXPECT_EQ(r.m_hardcoreLevels[0], 0);  // five golds are not enough without the bonus level
    r.m_bonusLevels[0] = 4;
    store.UpdateUnlocks();
    // Bonus level 0 at gold as well opens hardcore level 0.
    EXPECT_EQ(r.m_hardcoreLevels[0], 1);
    EXPECT_EQ(r.m_nPendingNewHardcore, 0);
}

TEST_F(CProfileStoreTest, AllGoldMilestones)
{
    CProfileStore store;
    PlayerRecord& r = store.m_current;
    // Everything gold except story level 24, which is only open at 1.
    r.m_storyLevels.fill(4);
    r.m_bonusLevels.fill(4);
    r.m_hardcoreLevels.fill(4);
    r.m_storyLevels[24] = 1;
    EXPECT_FALSE(store.CheckAllGold(-1, -1, -1));
    // Passing 24 counts that level as gold without changing it, and the check alone sets no finale
    // state.
    EXPECT_TRUE(store.CheckAllGold(24, -1, -1));  // the level just won counts as gold
    EXPECT_EQ(r.m_nFinaleState, 0);
    r.m_nFinaleState = 5;
    EXPECT_TRUE(store.CheckAllGold(-1, -1, -1));  // once set it stays, without looking again
    EXPECT_EQ(r.m_nFinaleState, 5);

    r.m_storyLevels[24] = 4;
    // With level 24 gold, UpdateUnlocks sets every milestone flag, writes finale state 1 over the
    // 5 set above, and leaves all four pending congratulations at 0.
    store.UpdateUnlocks();
    EXPECT_EQ(r.m_bAllStoryCompleted, 1);
    EXPECT_EQ(r.m_bAllStoryGold, 1);
    EXPECT_EQ(r.m_bEverythingGold, 1);
    EXPECT_EQ(r.m_bMasterMode, 1);
    EXPECT_EQ(r.m_nFinaleState, 1);
    EXPECT_EQ(r.m_pendingCongrats, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
}
