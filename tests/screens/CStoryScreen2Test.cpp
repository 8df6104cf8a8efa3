// CStoryScreen2Test.cpp: the story map over the bundled data: a new player's first visit,
// journeys and the helm, a click that hurries a journey, a closed location, the announcements
// in their order, master mode, the cheat key and the games it starts.
#include "screens/CStoryScreen2.h"

#include "MenuScreenTestRoot.h"
#include "framework/CFAnimationInstance.h"
#include "framework/CFButton.h"
#include "screens/CDialogInformation.h"
#include "screens/CDialogNewLocation.h"
#include "table/CGameProcess.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

// Escape's key code; the tests press it to close whichever window stands over the map.
constexpr int kKeyEscape = 27;

// Each test writes the player's record first and then calls Open, so the map is built from that
// record; it is then driven with taps, moves and frames from MenuScreenTestRoot.
class CStoryScreen2Test : public MenuScreenTestRoot {
protected:
    void SetUp() override
    {
        MenuScreenTestRoot::SetUp();
        // The new-location dialog's answer is shared between tests, so it is reset to -1 here;
        // otherwise an earlier test's answer could be read by the next map.
        CDialogNewLocation::Answer() = -1;
    }

    // A player who has played before: the map was visited and the story started.
    static void Started(int openLocations)
    {
        PlayerRecord& r = Record();
        r.m_bMapVisited = 1;
        r.m_bStoryLevelPlayed = 1;
        // Opens locations 0 to openLocations-1: Started(2) opens 0 and 1, so location 2 and any
        // later one stays closed.
        for (int location = 0; location < openLocations; ++location)
            r.m_locationOpened[static_cast<std::size_t>(location)] = 1;
    }

    CStoryScreen2* Open()
    {
        // Each call builds a fresh map and replaces m_pMap, so tests reopen after a game or
        // another screen by calling Open again.
        m_pMap = CStoryScreen2::Create();
        Enter(m_pMap);
        return m_pMap;
    }

    // Runs until the map has come to rest and the level panel takes input (bounded). A player's
    // click in an empty corner of the sea hurries the journey along, as it would in the game.
    void Rest(bool hurry = true)
    {
        if (hurry) {
            // The pointer moves to (300, 30) on frame 1, and button 1 is pressed on frame 3 and
            // released on frame 4; Rest(false) lets a journey run at its own speed instead.
            ASSERT_TRUE(EngineQueueInput("1 move 300 30\n3 down 1\n4 up 1\n"));
        }
        // Steps at most 1200 frames while either the transition or the intro timer runs; if the
        // bound is hit first, the asserts below fail the test.
        for (int i = 0; i < 1200 && (m_pMap->IsTransitionRunning() || m_pMap->GetIntroTimer() > 0.0f); ++i)
            Frames(1);
        ASSERT_FALSE(m_pMap->IsTransitionRunning());
        ASSERT_EQ(m_pMap->GetIntroTimer(), 0.0f);
        Frames(2);
    }

    // The first frame of the section the slot's state part shows.
    int StateFrame(int slot)
    {
        // Only the level path is read here; the current location is passed twice, with the
        // previous location between them.
        const progress::SlotPaths paths =
            progress::MapSlotPaths(slot, m_pMap->GetLocation(), m_pMap->GetPreviousLocation(), m_pMap->GetLocation());
        CFAnimationInstance* part = m_pMap->GetMap()->FindPart(0, paths.level.c_str());
        // A missing part gives -1, so the comparison fails instead of dereferencing null.
        return part != nullptr ? part->GetFirstFrame() : -1;
    }

    // Slots 4 down to 0 hold a location's five story levels in order (slot 4 the first, slot 3 the
    // second); slot 5 is its bonus level and slot 6 its hardcore level.
    CFButton& Slot(int slot) { return *m_pMap->GetSlotButton(slot); }

    template <typename Window>
    Window* OpenWindow() const
    {
        // Gives null both when no child window is open and when the child is of another type, so
        // the same call finds a window and checks that it has gone.
        return dynamic_cast<Window*>(m_pMap->GetChild());
    }

    // Reset by every Open; the cheat test compares it with the current screen to tell the rebuilt
    // map from the old one.
    CStoryScreen2* m_pMap = nullptr;
};

}  // namespace

TEST_F(CStoryScreen2Test, ANewPlayersFirstVisitSailsInAndOnlyTheFirstLevelCanBePlayed)
{
    Open();
    ASSERT_TRUE(m_pMap->IsBuilt());
    EXPECT_EQ(Record().m_bMapVisited, 1);
    // With no Started call the record is a new player's: the map is "3-1z" with previous location
    // 2, while a returning player at location 0 gets "0-1".
    EXPECT_EQ(m_pMap->GetMap()->GetName(), "3-1z");
    EXPECT_EQ(m_pMap->GetPreviousLocation(), 2);
    EXPECT_TRUE(m_pMap->IsTransitionRunning());
    Frames(60);
    Screenshot("story_first_visit_journey");
    Rest(false);
    EXPECT_EQ(StateFrame(4), 1);  // level 1: "opened"
    for (int slot : {0, 1, 2, 3, 5})
        EXPECT_EQ(StateFrame(slot), 0) << slot;  // everything else looks "closed"
    EXPECT_FALSE(Slot(6).IsVisible());  // a closed hardcore level is not shown
    // Starts at -1 so that location 0's button still passes the strictly-greater check even at x
    // 0.
    float lastX = -1.0f;
    for (int location = 0; location < 5; ++location) {  // the island bar reads in journey order
        float x = 0, y = 0, w = 0, h = 0;
        m_pMap->GetLocationButton(location)->GetRect(&x, &y, &w, &h);
        EXPECT_GT(x, lastX) << location;
        lastX = x;
    }
    EXPECT_EQ(m_pMap->GetSelectionShown(), progress::StoryEntry::Story(0));
    EXPECT_EQ(m_pMap->GetPreview()->GetName(), "level_0");

    // Both taps land on closed items, so the screen, the location and the lack of a journey must
    // stay unchanged.
    Tap(Slot(3));  // level 2: nothing
    Tap(*m_pMap->GetLocationButton(1));
    EXPECT_EQ(g_pScreenManager->GetCurrent(), m_pMap);
    EXPECT_EQ(m_pMap->GetLocation(), 0);
    EXPECT_FALSE(m_pMap->IsTransitionRunning());
    EXPECT_TRUE(m_pMap->GetSelectHint()->IsVisible());
    Frames(60);
    Screenshot("story_first_visit");

    // Play starts the shown selection, Story(0), as level 0 in mode 0, and marks the story as
    // played in the record.
    Tap(*m_pMap->GetPlayButton());
    EXPECT_EQ(Record().m_bStoryLevelPlayed, 1);
    CGameProcess* game = GameStarted();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetLevel(), 0);
    EXPECT_EQ(game->GetMode(), 0);
    // ProblemLines gathers problems logged during the test; every test that checks it expects
    // none.
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(CStoryScreen2Test, AJourneyTurnsTheHelmAClickHurriesItAndArrivalSelectsTheLowestLevel)
{
    // Location 0's levels and its bonus get state 2, and location 1's levels get state 1 except
    // index 7, which gets 3; outside master mode a slot's first frame equals that state.
    Started(2);
    for (int level = 0; level < 5; ++level)
        Record().m_storyLevels[static_cast<std::size_t>(level)] = 2;
    Record().m_bonusLevels[0] = 2;
    for (int level = 5; level < 10; ++level)
        Record().m_storyLevels[static_cast<std::size_t>(level)] = 1;
    Record().m_storyLevels[7] = 3;
    Open();
    EXPECT_EQ(m_pMap->GetMap()->GetName(), "0-1");
    Rest();
    EXPECT_EQ(m_pMap->GetSelectionShown(), progress::StoryEntry::Story(0));
    EXPECT_EQ(StateFrame(4), 2);  // bronze

    Tap(*m_pMap->GetLocationButton(1));
    EXPECT_TRUE(m_pMap->IsTransitionRunning());
    // The journey map is named by the two locations: "1-2z" for the sail from 0 to 1.
    EXPECT_EQ(m_pMap->GetMap()->GetName(), "1-2z");
    EXPECT_EQ(m_pMap->GetLocation(), 1);
    EXPECT_EQ(m_pMap->GetPreviousLocation(), 0);
    EXPECT_EQ(m_pMap->GetHelm()->GetFirstFrame(), 24);  // "right"
    // The selection is cleared while sailing; arrival then selects the new location's lowest
    // level, Story(5).
    EXPECT_TRUE(progress::GetSelection(Record()).IsNone());
    EXPECT_EQ(m_pMap->GetMap()->GetSpeed(), 1.0f);
    Frames(20);
    Screenshot("story_journey");
    // A click at (300, 300) during the journey switches the map to kClickSpeed and cuts the intro
    // timer below half; at rest the speed is back to 1.
    ASSERT_TRUE(EngineQueueInput("1 move 300 300\n2 down 1\n3 up 1\n"));
    Frames(3);
    EXPECT_EQ(m_pMap->GetMap()->GetSpeed(), CStoryScreen2::kClickSpeed);
    EXPECT_LT(m_pMap->GetIntroTimer(), CStoryScreen2::kIntroSeconds / 2);
    Rest();
    EXPECT_EQ(m_pMap->GetMap()->GetSpeed(), 1.0f);
    EXPECT_EQ(progress::GetSelection(Record()), progress::StoryEntry::Story(5));
    EXPECT_EQ(m_pMap->GetPreview()->GetName(), "level_5");
    EXPECT_EQ(Text("preview_name"), L"Klondike Draw Three");
    EXPECT_EQ(StateFrame(2), 3);  // level 8 ("Yukon") silver
    EXPECT_TRUE(m_pMap->GetSlotLight(4)->IsVisible());
    Screenshot("story_barbados");

    // Entering another open slot selects it, leaving shows the selection again.
    MoveOnto(Slot(3));
    // Hovering an open slot moves the record's selection at once; the move to (300, 560) leaves
    // every slot before the tap that starts level 6.
    EXPECT_EQ(progress::GetSelection(Record()), progress::StoryEntry::Story(6));
    EXPECT_EQ(m_pMap->GetPreview()->GetName(), "level_6");
    MoveTo(300, 560);
    Tap(Slot(3));
    CGameProcess* game = GameStarted();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetLevel(), 6);
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(CStoryScreen2Test, TheHelmTurnsLeftTowardsTheStart)
{
    Started(5);
    // At five story levels per location, index 20 lies in location 4, as 5 lies in 1 and 10 in 2.
    Record().m_nSelectedStory = 20;  // in view: location 4
    Open();
    Rest();
    Tap(*m_pMap->GetLocationButton(2));
    EXPECT_EQ(m_pMap->GetHelm()->GetFirstFrame(), 24);  // 4 -> 2: "right"
    Rest();
    Tap(*m_pMap->GetLocationButton(4));
    EXPECT_EQ(m_pMap->GetHelm()->GetFirstFrame(), 0);   // 2 -> 4: "left"
}

TEST_F(CStoryScreen2Test, AClosedLocationSelectsNothingShowsItsUnlockWindowAndItsClosedBonusWindow)
{
    Started(2);
    Record().m_nSelectedStory = 5;
    Open();
    Rest();
    // Location 3 is closed after Started(2), so arriving there selects nothing and opens its
    // unlock window.
    Tap(*m_pMap->GetLocationButton(3));
    Rest();
    EXPECT_EQ(m_pMap->GetLocation(), 3);
    EXPECT_TRUE(progress::GetSelection(Record()).IsNone());
    auto* unlock = OpenWindow<CDialogInformation>();
    ASSERT_NE(unlock, nullptr);
    Frames(30);
    Screenshot("story_closed_location");
    PressKey(kKeyEscape);
    Frames(2);
    EXPECT_EQ(m_pMap->GetChild(), nullptr);

    // With no selection, hovering and leaving the slots reads no level with -1.
    for (int slot = 0; slot < 6; ++slot)
        MoveOnto(Slot(slot));
    MoveTo(300, 560);
    // With the selection cleared, no slot under the pointer gives an empty name instead of a level
    // read at index -1.
    EXPECT_EQ(Text("preview_name"), L"");
    Tap(Slot(5));  // the closed bonus level explains itself
    ASSERT_NE(OpenWindow<CDialogInformation>(), nullptr);
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(CStoryScreen2Test, AnnouncementsOpenOneAtATimeAndCongratulationOneGivesWayToTwo)
{
    Started(1);
    Record().m_bAllStoryGold = 1;
    Record().m_bAllStoryCompleted = 1;
    // Entries 0 and 1 are pending and entries 2 and 3 are empty (-1); the test shows entry 1
    // opening while entry 0 stays queued.
    Record().m_pendingCongrats = {0, 0, -1, -1};
    Record().m_nPendingNewBonus = 0;
    Record().m_bonusLevels[0] = 1;
    Open();
    Rest();
    // The frame the intro ends: the new bonus level's window.
    ASSERT_NE(OpenWindow<CDialogInformation>(), nullptr);
    // The new-bonus window comes first and sets its pending value to -1 as it opens, while
    // congratulation entry 1 still waits.
    EXPECT_EQ(Record().m_nPendingNewBonus, -1);
    EXPECT_EQ(Record().m_pendingCongrats[1], 0);
    PressKey(kKeyEscape);
    Frames(3);
    // The next window opens only after Escape closes the first, a few frames later, so only one
    // window stands at a time.
    ASSERT_NE(OpenWindow<CDialogInformation>(), nullptr);  // congratulation 2
    EXPECT_EQ(Record().m_pendingCongrats[1], -1);
    Frames(30);
    Screenshot("story_congratulation");
    PressKey(kKeyEscape);
    Frames(10);
    EXPECT_EQ(m_pMap->GetChild(), nullptr);
    EXPECT_EQ(Record().m_pendingCongrats[0], 0);  // stays queued
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(CStoryScreen2Test, ANewLocationIsOfferedOnceNoStaysAndYesSailsThere)
{
    Started(2);
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        // Both passes share one record, so the pending offer and selection are written again
        // before each Open.
        Record().m_nPendingNewLocation = 1;
        Record().m_nSelectedStory = 0;
        Open();
        Rest();
        auto* offer = OpenWindow<CDialogNewLocation>();
        ASSERT_NE(offer, nullptr);
        Frames(60);
        Screenshot("story_new_location");
        EXPECT_EQ(Record().m_nPendingNewLocation, 1) << "asked only once answered: a game ended now asks again";
        Tap(yes ? *offer->GetYesButton() : *offer->GetNoButton());
        EXPECT_EQ(CDialogNewLocation::Answer(), -1);  // read and put back by the map
        EXPECT_EQ(Record().m_nPendingNewLocation, -1);
        // Yes sails to location 1 and No stays at 0; both set the pending value to -1.
        EXPECT_EQ(m_pMap->IsTransitionRunning(), yes);
        EXPECT_EQ(m_pMap->GetLocation(), yes ? 1 : 0);
        Rest();
        EXPECT_EQ(m_pMap->GetChild(), nullptr);  // offered once per map
    }
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(CStoryScreen2Test, MasterModeShowsMasterOnEverySlotAndTheHardcoreLevelWhenOpen)
{
    Started(5);
    // Every level is at state 4 and master mode is on, so all seven slots show frame 5 and the
    // hardcore slot is visible.
    Record().m_storyLevels.fill(4);
    Record().m_bonusLevels.fill(4);
    Record().m_hardcoreLevels.fill(4);
    Record().m_bMasterMode = 1;
    Record().m_bAllStoryCompleted = Record().m_bAllStoryGold = Record().m_bEverythingGold = 1;
    Open();
    Rest();
    for (int slot = 0; slot < 7; ++slot)
        EXPECT_EQ(StateFrame(slot), 5) << slot;
    EXPECT_TRUE(Slot(6).IsVisible());
    Frames(20);
    Screenshot("story_master");
    EXPECT_EQ(ProblemLines(), std::vector<std::string>());
}

TEST_F(CStoryScreen2Test, TheCheatKeyOpensTheLocationInViewAndBuildsANewMap)
{
    Started(2);
    Record().m_nSelectedStory = 5;
    Open();
    Rest();
    // Location 2 is closed, so arriving opens its unlock window; Escape closes it before the key
    // is pressed.
    Tap(*m_pMap->GetLocationButton(2));
    Rest();
    PressKey(kKeyEscape);  // the unlock window
    // 'O' acts only with g_bCheatMode set: it opens location 2, sets its first level (index 10) to
    // state 1 and selects it.
    g_bCheatMode = true;
    PressKey('O');
    EXPECT_EQ(Record().m_locationOpened[2], 1);
    EXPECT_EQ(Record().m_storyLevels[10], 1);
    EXPECT_EQ(progress::GetSelection(Record()), progress::StoryEntry::Story(10));
    // The replacement map takes these frames to become current, and it keeps location 2 in view.
    Frames(120);
    auto* fresh = dynamic_cast<CStoryScreen2*>(g_pScreenManager->GetCurrent());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, m_pMap);
    EXPECT_EQ(fresh->GetLocation(), 2);
}

TEST_F(CStoryScreen2Test, BonusAndHardcoreSlotsStartTheirLevelsAndTheButtonsLead)
{
    Started(1);
    Record().m_bonusLevels[0] = 1;
    Record().m_hardcoreLevels[0] = 2;
    Open();
    Rest();
    MoveOnto(Slot(6));
    // Hovering the hardcore slot selects Hardcore(0), which the trophy tap then leaves behind.
    EXPECT_EQ(progress::GetSelection(Record()), progress::StoryEntry::Hardcore(0));
    Tap(*m_pMap->GetTrophyButton());
    // The trophy button makes a trophy room with -1 as its argument.
    EXPECT_TRUE(Made(EScreenKind::TrophyRoom, -1));

    Open();
    Rest();
    MoveOnto(Slot(5));
    Tap(Slot(5));
    CGameProcess* game = GameStarted();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetLevel(), 0);
    // The bonus slot starts level 0 in mode 2, while Play on a story level starts mode 0.
    EXPECT_EQ(game->GetMode(), 2);

    Open();  // Play clicked while the map still comes in: it hurries the map, then plays
    ASSERT_TRUE(m_pMap->IsTransitionRunning());
    Tap(*m_pMap->GetPlayButton());
    Rest(false);
    game = GameStarted();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetMode(), 0);

    Open();
    Rest();
    Tap(*m_pMap->GetBackButton());
    // Back makes the main menu.
    EXPECT_TRUE(Made(EScreenKind::MainMenu));
}
