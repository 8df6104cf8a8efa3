// CNewTrophy.cpp: presenting the due trophies, then the trophy room.
#include "screens/CNewTrophy.h"

#include "app/Globals.h"
#include "framework/CFAnimationInstance.h"
#include "framework/TraceEvent.h"
#include "progress/CProfileStore.h"
#include "app/CScreenFactory.h"
#include "progress/ProgressRules.h"

#include <new>
#include <string>

namespace {

// The resource module for the popup and its trophy effects.
const char* const kModule = "new_trophy";
// The mode the trophy room opens in on leaving.
constexpr int kAwardMode = 1;

PlayerRecord* Player()
{
    // Null without a profile store, in which case no trophy is presented and OK leaves at once.
    return g_pProfileStore != nullptr ? &g_pProfileStore->m_current : nullptr;
}

}  // namespace

CNewTrophy* CNewTrophy::Create()
{
    return new (std::nothrow) CNewTrophy();
}

CNewTrophy::CNewTrophy() : CSlideInPopup(kModule, "move_new_trophy")
{
    m_sName = "screenNewTrophy";
    TraceEvent(GetGameTime(), L"screenNewTrophy");
    m_pOk = AddPartButton("bt_ok", MakeDelegate(this, &CNewTrophy::OnOk), true);
    m_pTrophy = std::make_unique<CFAnimationInstance>(&m_group, CFAnimationInstance::kUnsetPosition, 0.0f);
    // The first due trophy is loaded now; OnSlideEnded shows it.
    ShowNextTrophy();
}

CNewTrophy::~CNewTrophy()
{
    m_pTrophy.reset();
}

void CNewTrophy::Release()
{
    delete this;
}

void CNewTrophy::ShowNextTrophy()
{
    m_pTrophy->Stop(false);
    m_pTrophy->SetVisible(false);
    for (CFAnimationInstance* slide : {GetWindow(), GetShadow()}) {
        slide->SetVisible(true);
        slide->Play(false);
    }
    PlayerRecord* player = Player();
    const int trophy = player != nullptr ? progress::FirstDueTrophy(*player) : -1;
    // With nothing due, m_nPresented keeps its earlier value.
    if (trophy < 0)
        return;
    m_nPresented = trophy;
    (void)m_pTrophy->LoadEffect(g_pResource, kModule, ("trophy_" + std::to_string(trophy + 1)).c_str());
    TraceEvent(GetGameTime(), g_pProfileStore->m_nCurrentIndex, L"trophyCollected", std::to_wstring(trophy));
    // Marking the trophy as shown is what moves FirstDueTrophy and IsTrophyDue on to the next one.
    player->m_trophyShown[static_cast<std::size_t>(trophy)] = 1;
}

void CNewTrophy::OnSlideEnded()
{
    CSlideInPopup::OnSlideEnded();
    if (m_nPresented < 0)
        return;
    m_pTrophy->SetVisible(true);
    m_pTrophy->Play(false);
}

void CNewTrophy::OnOk(CFObject*, int)
{
    // Once leaving, further OK presses do nothing, so the screen switch happens only once.
    if (m_bLeaving)
        return;
    TraceEvent(GetGameTime(), L"ok");
    PlayerRecord* player = Player();
    if (player != nullptr && progress::IsTrophyDue(*player)) {
        ShowNextTrophy();
        return;
    }
    m_bLeaving = true;
    CScreenFactory::SwitchTo(EScreenKind::TrophyRoom, kAwardMode);
}
