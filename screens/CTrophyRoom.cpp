// CTrophyRoom.cpp: the trophies, the rank emblems, the medal counts and the award pass.
#include "screens/CTrophyRoom.h"

#include "app/CScreenFactory.h"
#include "app/CScreenManager.h"
#include "app/Globals.h"
#include "framework/CFAnimatedObject.h"
#include "framework/CFButton.h"
#include "framework/CFFrameImage.h"
#include "framework/CFMouse.h"
#include "framework/CFObjectController.h"
#include "framework/CFResource.h"
#include "framework/TraceEvent.h"
#include "progress/CProfileStore.h"
#include "progress/ProgressRules.h"

#include <new>
#include <string>

namespace {

// The resource module every trophy room effect is loaded from. Buttons and trophies also take
// "snd_button" from "interface".
const char* const kModule = "Trophy";

// Where each trophy stands in the view (x, y, width, height); its hint area covers the same place.
struct Place {
    float x, y, w, h;
};
constexpr Place kPlaces[PlayerRecord::kTrophies] = {
    {79, 65, 137, 144},  {225, 83, 104, 129},  {352, 75, 97, 87},  {464, 89, 113, 118}, {584, 66, 135, 135},
    {227, 241, 104, 105}, {85, 240, 118, 110}, {469, 245, 106, 100}, {609, 250, 82, 86}, {341, 191, 123, 123},
};

// Converts an index for the std::array members and does no range check. GetTrophy and GetHintArea
// check the range first, while the loops stay within 0..kTrophies-1.
std::size_t At(int index)
{
    return static_cast<std::size_t>(index);
}

// The effect names are one-based: index 0 gives "hint_trophy_1".
std::string HintEffect(int index)
{
    return "hint_trophy_" + std::to_string(index + 1);
}

}  // namespace

// With std::nothrow, a failed allocation gives null instead of an exception.
CTrophyRoom* CTrophyRoom::Create(int returnTarget, int awardFlag)
{
    return new (std::nothrow) CTrophyRoom(returnTarget, awardFlag);
}

// UpdateUnlocks returning -1 stops the room from opening. When a room was made but no screen
// manager exists, it is released so it does not leak. True only after the switch.
bool CTrophyRoom::OpenAfterUnlocks(int returnTarget)
{
    if (g_pProfileStore == nullptr || g_pProfileStore->UpdateUnlocks() == -1)
        return false;
    CTrophyRoom* room = Create(returnTarget, 0);
    if (room == nullptr || g_pScreenManager == nullptr) {
        if (room != nullptr)
            room->Release();
        return false;
    }
    g_pScreenManager->SwitchTo(room, true, true);
    return true;
}

CTrophyRoom::CTrophyRoom(int returnTarget, int awardFlag) : m_nReturnTarget(returnTarget)
{
    m_sName = "screenTrophyRoom";
    TraceEvent(GetGameTime(), L"screenTrophyRoom");
    m_engine.DiscardManagedResources();
    PlayerRecord& record = g_pProfileStore->m_current;
    m_pController = std::make_unique<CFObjectController>(CFMouse::GetInstance());
    m_pWindow = std::make_unique<CFFrameImage>();
    m_pWindow->SetResource(g_pResource);
    m_pWindow->AddAnimation(kModule, "Window");
    m_pOk = MakeButton("bt_ok");
    m_pOk->OnClick += MakeDelegate(this, &CTrophyRoom::OnBack);
    // The emblem starts at the player's own rank, so only the left arrow can be useful at first:
    // it shows when the rank is above 0.
    m_nShownRank = record.m_nRank;
    m_pLeft = MakeButton("bt_left");
    m_pLeft->OnClick += MakeDelegate(this, &CTrophyRoom::OnLeft);
    m_pLeft->SetVisible(m_nShownRank > 0);
    m_pRight = MakeButton("bt_right");
    m_pRight->OnClick += MakeDelegate(this, &CTrophyRoom::OnRight);
    m_pRight->SetVisible(false);
    m_pRankEmblem = std::make_unique<CFFrameImage>();
    m_pRankEmblem->SetResource(g_pResource);
    m_pRankEmblem->AddAnimation(kModule, "Ranks");
    m_pRankEmblem->SetFrame(m_nShownRank);
    m_pMedals = std::make_unique<CFFrameImage>();
    m_pMedals->SetResource(g_pResource);
    m_pMedals->AddAnimation(kModule, "medals");
    // These are added before the hint areas and trophies that CreateTrophies adds. The controller
    // therefore receives them first.
    for (CFObject* object : std::initializer_list<CFObject*>{m_pWindow.get(), m_pLeft.get(), m_pRight.get(), m_pOk.get(),
                                                             m_pRankEmblem.get(), m_pMedals.get()})
        m_pController->Add(object);
    WriteMedalCounts(record);
    CreateTrophies();
    // The award pass runs before ShowEarnedTrophies, which skips m_nLastAwarded. Every other
    // earned trophy, including other newly awarded ones, then plays "normal".
    if (awardFlag == 1)
        AwardTrophies(record);
    ShowEarnedTrophies(record);
}

CTrophyRoom::~CTrophyRoom()
{
    // The controller goes first, while every object it was given still exists. The child screen is
    // released last.
    m_pController.reset();
    m_pOk.reset();
    m_pLeft.reset();
    m_pRight.reset();
    m_pWindow.reset();
    m_pRankEmblem.reset();
    m_pMedals.reset();
    for (auto& trophy : m_trophies)
        trophy.reset();
    for (auto& area : m_hintAreas)
        area.reset();
    if (m_pChild != nullptr) {
        m_pChild->Release();
        m_pChild = nullptr;
    }
}

// The room deletes itself, so it must come from Create.
void CTrophyRoom::Release()
{
    delete this;
}

CFAnimatedObject* CTrophyRoom::GetTrophy(int index) const
{
    // Null for an index outside 0..kTrophies-1.
    return index >= 0 && index < PlayerRecord::kTrophies ? m_trophies[At(index)].get() : nullptr;
}

CFObject* CTrophyRoom::GetHintArea(int index) const
{
    return index >= 0 && index < PlayerRecord::kTrophies ? m_hintAreas[At(index)].get() : nullptr;
}

std::unique_ptr<CFButton> CTrophyRoom::MakeButton(const char* effect)
{
    auto button = std::make_unique<CFButton>();
    button->SetResource(g_pResource);
    button->AddAnimation(kModule, effect);
    button->AddAnimation("interface", "snd_button");
    return button;
}

// Nothing is written without a resource. Completion is shown with a percent sign, for example 42
// gives "42%".
void CTrophyRoom::WriteMedalCounts(const PlayerRecord& record)
{
    if (g_pResource == nullptr)
        return;
    const progress::MedalCounts counts = progress::CountMedals(record);
    g_pResource->SetText("golds_medals_count", std::to_string(counts.gold).c_str());
    g_pResource->SetText("silver_medals_count", std::to_string(counts.silver).c_str());
    g_pResource->SetText("bronze_medals_count", std::to_string(counts.bronze).c_str());
    g_pResource->SetText("game_complite_count", (std::to_string(progress::CompletionPercent(counts)) + "%").c_str());
}

// Each trophy gets both a hint area and a trophy object at the same place from kPlaces, with the
// same hover effect. A trophy not yet earned stays hidden, while its area still shows the hint.
void CTrophyRoom::CreateTrophies()
{
    for (int i = 0; i < PlayerRecord::kTrophies; ++i) {
        auto area = std::make_unique<CFObject>();
        area->SetResource(g_pResource);
        area->SetHoverEffect(kModule, HintEffect(i).c_str(), 0.0f);
        m_pController->Add(area.get());
        m_hintAreas[At(i)] = std::move(area);
    }
    for (int i = 0; i < PlayerRecord::kTrophies; ++i)
        m_hintAreas[At(i)]->SetRect(kPlaces[i].x, kPlaces[i].y, kPlaces[i].w, kPlaces[i].h);
    // Added after the hint areas, a shown trophy takes the mouse before its area.
    for (int i = 0; i < PlayerRecord::kTrophies; ++i) {
        auto trophy = std::make_unique<CFAnimatedObject>();
        trophy->SetResource(g_pResource);
        trophy->AddAnimation(kModule, ("Trophy_" + std::to_string(i + 1)).c_str());
        trophy->AddAnimation("interface", "snd_button");
        // The tag is the trophy's index, which OnSelectTrophy uses to find it.
        trophy->SetTag(i);
        trophy->SetVisible(false);
        trophy->PlayCommandSection("normal", false);
        trophy->OnClick += MakeDelegate(this, &CTrophyRoom::OnSelectTrophy);
        trophy->SetHoverEffect(kModule, HintEffect(i).c_str(), 0.0f);
        m_pController->Add(trophy.get());
        m_trophies[At(i)] = std::move(trophy);
    }
    for (int i = 0; i < PlayerRecord::kTrophies; ++i)
        m_trophies[At(i)]->SetRect(kPlaces[i].x, kPlaces[i].y, kPlaces[i].w, kPlaces[i].h);
}

void CTrophyRoom::AwardTrophies(PlayerRecord& record)
{
    // Both arrays are copied before progress::AwardTrophies changes the record, so the changes can
    // be found.
    const std::array<std::uint8_t, PlayerRecord::kTrophies> before = record.m_trophyEarned;
    const std::array<std::uint8_t, PlayerRecord::kTrophies> awaiting = record.m_trophyAwaitingRoom;
    m_nLastAwarded = progress::AwardTrophies(record);
    for (int i = 0; i < PlayerRecord::kTrophies; ++i) {
        // A trophy is shown arriving with "down" when it went from not earned to earned in this
        // pass, or when it was waiting for the room.
        const bool earnedNow = before[At(i)] == 0 && record.m_trophyEarned[At(i)] != 0;
        if (!earnedNow && awaiting[At(i)] == 0)
            continue;
        m_trophies[At(i)]->PlayCommandSection("down", false);
        m_trophies[At(i)]->SetVisible(true);
    }
    // Earned trophies are saved at once: leaving the game from here must not lose them.
    if (m_nLastAwarded != -1)
        g_pProfileStore->Save();
}

void CTrophyRoom::ShowEarnedTrophies(const PlayerRecord& record)
{
    for (int i = 0; i < PlayerRecord::kTrophies; ++i) {
        if (record.m_trophyEarned[At(i)] == 0 || i == m_nLastAwarded)
            continue;
        m_trophies[At(i)]->PlayCommandSection("normal", false);
        m_trophies[At(i)]->SetVisible(true);
    }
}

void CTrophyRoom::Update(float dt)
{
    // Input and widget updates run only while the room is active; the base update always runs.
    if (m_bActive)
        m_pController->Update(dt);
    CScreenBase::Update(dt);
}

void CTrophyRoom::Render()
{
    // The room clears to 0 and draws its widgets only while visible. The base class draws after
    // it.
    if (m_bVisible) {
        m_engine.Clear(0);
        m_pController->Render();
    }
    CScreenBase::Render();
}

// ---- Handlers ---------------------------------------------------------------------------------------

void CTrophyRoom::OnBack(CFObject*, int)
{
    TraceEvent(GetGameTime(), L"back");
    // A return target other than the two known ones switches nothing.
    if (m_nReturnTarget == kToStoryMap)
        CScreenFactory::SwitchTo(EScreenKind::StoryMap);
    else if (m_nReturnTarget == kToClassicSelection)
        CScreenFactory::SwitchTo(EScreenKind::ClassicSelection);
}

void CTrophyRoom::OnLeft(CFObject*, int state)
{
    // Only the left mouse button counts, and the shown rank never goes below 0. After a step down
    // the right arrow always shows, because the shown rank is now below the player's.
    if (state != CFMouse::kButtonLeft || m_nShownRank <= 0)
        return;
    TraceEvent(GetGameTime(), L"left");
    --m_nShownRank;
    m_pRankEmblem->SetFrame(m_nShownRank);
    m_pLeft->SetVisible(m_nShownRank > 0);
    m_pRight->SetVisible(true);
}

void CTrophyRoom::OnRight(CFObject*, int state)
{
    // The upper bound is the player's current rank. For example, with rank 3 and shown rank 2, a
    // click shows 3, hides the right arrow and shows the left one.
    const int rank = g_pProfileStore->m_current.m_nRank;
    if (state != CFMouse::kButtonLeft || m_nShownRank >= rank)
        return;
    TraceEvent(GetGameTime(), L"right");
    ++m_nShownRank;
    m_pRankEmblem->SetFrame(m_nShownRank);
    m_pRight->SetVisible(m_nShownRank < rank);
    m_pLeft->SetVisible(true);
}

// Clicking toggles selection. Example: with 2 selected, a click on 5 plays "down" on 2 and "up" on
// 5, and selects 5. A second click on 5 plays "down" on it and leaves nothing selected (-1).
void CTrophyRoom::OnSelectTrophy(CFObject* sender, int state)
{
    if (sender == nullptr || state != CFMouse::kButtonLeft)
        return;
    const int tag = sender->GetTag();
    TraceEvent(GetGameTime(), L"selectTrophy", std::to_wstring(tag));
    if (m_nSelectedTrophy >= 0 && m_nSelectedTrophy < PlayerRecord::kTrophies)
        m_trophies[At(m_nSelectedTrophy)]->PlayCommandSection("down", false);
    if (tag == m_nSelectedTrophy) {
        m_nSelectedTrophy = -1;
        return;
    }
    m_nSelectedTrophy = tag;
    m_trophies[At(tag)]->PlayCommandSection("up", false);
}
