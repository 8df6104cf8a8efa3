// CClassicScreen2.cpp: the classic selection's pages, location pictures, preview and game start.
#include "screens/CClassicScreen2.h"

#include "app/CIniFile.h"
#include "app/CScreenFactory.h"
#include "app/CScreenManager.h"
#include "app/CSoundManager.h"
#include "app/Globals.h"
#include "framework/CFAnimationGroup.h"
#include "framework/CFAnimationInstance.h"
#include "framework/CFButton.h"
#include "framework/CFFrameImage.h"
#include "framework/CFMouse.h"
#include "framework/CFObjectController.h"
#include "framework/CFResource.h"
#include "framework/TraceEvent.h"
#include "progress/CProfileStore.h"
#include "table/CGameProcess.h"

#include <new>

namespace {

// Resource module of the screen's background, buttons, frames and preview position.
const char* const kModule = "classic";

// Only casts the index to size_t for the member arrays; the caller must have range-checked it.
std::size_t At(int index)
{
    return static_cast<std::size_t>(index);
}

// Guards each use of the selected location as an index, since it comes from the stored record.
bool ValidLocation(int location)
{
    return location >= 0 && location < PlayerRecord::kLocations;
}

}  // namespace

CClassicScreen2* CClassicScreen2::Create()
{
    // Null when allocation fails; the caller must check.
    return new (std::nothrow) CClassicScreen2();
}

CClassicScreen2::CClassicScreen2()
{
    m_sName = "screenClassic";
    TraceEvent(GetGameTime(), L"screenClassic");
    // Each module is loaded only when g_pResource exists and lacks it; a null g_pResource skips
    // loading entirely.
    for (const char* module : {"#previews", "interface"}) {
        if (g_pResource != nullptr && !g_pResource->FindModule(module))
            g_pResource->LoadModule(module, -1);
    }
    // The profile is saved before its classic location is read below.
    g_pProfileStore->Save();
    // A damaged record could hold any number here; a game start checks it again.
    m_nSelectedLocation = g_pProfileStore->m_current.m_nClassicLocation;
    // Names must be read before any entry can show its preview name.
    ReadLevelNames();
    if (g_pResource != nullptr)
        g_pResource->SetText("preview_name", "");
    // Both groups must exist before CreatePreview, which makes instances in them. Render draws the
    // back group before the controller and the front group after it.
    m_pBackGroup = std::make_unique<CFAnimationGroup>();
    m_pFrontGroup = std::make_unique<CFAnimationGroup>();
    CreatePreview();
    m_pBackground = std::make_unique<CFAnimationInstance>(m_pBackGroup.get(), CFAnimationInstance::kUnsetPosition, 0.0f);
    (void)m_pBackground->LoadEffect(g_pResource, kModule, "classic");  // a missing effect is logged there
    m_pBackground->SetVisible(true);
    m_pBackground->Play(true);
    // Order matters: CreateWidgets makes m_pController, which the location buttons and the entries
    // are then added to.
    CreateWidgets();
    CreateLocationButtons();
    CreateEntries();
    m_pController->Add(m_pPageUp.get());
    m_pController->Add(m_pPageDown.get());
    // The music mode is set only when a sound manager exists.
    if (CSoundManager* sound = CSoundManager::GetInstance())
        sound->SetMusicMode(CSoundManager::kMenu, 1.0f);
}

CClassicScreen2::~CClassicScreen2()
{
    // The controller is freed before the buttons and frames it holds raw pointers to. The
    // instances are freed before the groups they were made in.
    m_pPreview.reset();
    m_pClickSound.reset();
    m_pController.reset();
    for (auto& entry : m_entries)
        entry.reset();
    for (auto& button : m_locationButtons)
        button.reset();
    m_pMenuFrame.reset();
    m_pPreviewFrame.reset();
    m_pMainMenu.reset();
    m_pPageUp.reset();
    m_pPageDown.reset();
    m_pBackground.reset();
    m_pBackGroup.reset();
    m_pFrontGroup.reset();
    // The child is freed through its own Release, not deleted here.
    if (m_pChild != nullptr) {
        m_pChild->Release();
        m_pChild = nullptr;
    }
}

void CClassicScreen2::Release()
{
    delete this;
}

CFButton* CClassicScreen2::GetEntry(int tag) const
{
    // Null for a tag outside 0 to kClassicEntries − 1.
    return tag >= 0 && tag < progress::kClassicEntries ? m_entries[At(tag)].get() : nullptr;
}

CFButton* CClassicScreen2::GetLocationButton(int location) const
{
    return ValidLocation(location) ? m_locationButtons[At(location)].get() : nullptr;
}

void CClassicScreen2::ReadLevelNames()
{
    // For number 3, this reads level_name from section "Solitaire3". The vector's index therefore
    // equals the level number, provided it is filled only once.
    CIniFile levels("sol_max.ini");
    for (int number = 0; number < PlayerRecord::kLevelNumbers; ++number) {
        levels.SetSection(("Solitaire" + std::to_string(number)).c_str());
        m_levelNames.push_back(levels.GetString("level_name"));
    }
}

void CClassicScreen2::CreatePreview()
{
    float x = 0, y = 0;
    {
        // This instance lives only in this block. It is loaded and played only to read where its
        // first part sits, and the preview is then made at that point.
        CFAnimationInstance corner(m_pFrontGroup.get(), CFAnimationInstance::kUnsetPosition,
                                   CFAnimationInstance::kUnsetPosition);
        (void)corner.LoadEffect(g_pResource, kModule, "preview_pos");
        corner.SetVisible(true);
        corner.Play(false);
        corner.GetPartPosition(&x, &y, 0, 0);
    }
    m_pClickSound = std::make_unique<CFAnimationInstance>(m_pBackGroup.get(), CFAnimationInstance::kUnsetPosition,
                                                          CFAnimationInstance::kUnsetPosition);
    (void)m_pClickSound->LoadEffect(g_pResource, "interface", "snd_button");
    m_pClickSound->SetVisible(true);
    m_pClickSound->Play(false);
    // Played, then stopped at once: the click sound is loaded but stays silent until
    // OnLevelMouseDown plays its "down" section.
    m_pClickSound->Stop(false);
    m_pPreview = std::make_unique<CFAnimationInstance>(m_pFrontGroup.get(), x, y);
}

std::unique_ptr<CFButton> CClassicScreen2::MakeButton(const char* effect, int tag)
{
    // Each button gets its own effect plus the shared button sound. The tag tells the shared
    // handlers which button fired.
    auto button = std::make_unique<CFButton>();
    button->SetResource(g_pResource);
    button->AddAnimation(kModule, effect);
    button->AddAnimation("interface", "snd_button");
    button->SetTag(tag);
    return button;
}

void CClassicScreen2::CreateWidgets()
{
    m_pController = std::make_unique<CFObjectController>(CFMouse::GetInstance());
    m_pMainMenu = MakeButton("bt_mainmenu", 0);
    m_pMainMenu->OnClick += MakeDelegate(this, &CClassicScreen2::OnMainMenu);
    m_pMenuFrame = std::make_unique<CFFrameImage>();
    m_pMenuFrame->SetResource(g_pResource);
    m_pMenuFrame->AddAnimation(kModule, "menu");
    m_pPreviewFrame = std::make_unique<CFFrameImage>();
    m_pPreviewFrame->SetResource(g_pResource);
    m_pPreviewFrame->AddAnimation(kModule, "window_preview");
    m_pPageUp = MakeButton("bt_arrow_up", 0);
    m_pPageUp->OnClick += MakeDelegate(this, &CClassicScreen2::OnPageUp);
    // Hidden because the first page shows first.
    m_pPageUp->SetVisible(false);
    m_pPageDown = MakeButton("bt_arrow_down", 0);
    m_pPageDown->OnClick += MakeDelegate(this, &CClassicScreen2::OnPageDown);
    m_pController->Add(m_pMenuFrame.get());
    m_pController->Add(m_pPreviewFrame.get());
    m_pController->Add(m_pMainMenu.get());
}

void CClassicScreen2::CreateLocationButtons()
{
    const PlayerRecord& record = g_pProfileStore->m_current;
    for (int location = 0; location < PlayerRecord::kLocations; ++location) {
        auto button = MakeButton(("foto_" + std::to_string(location + 1)).c_str(), location);
        button->OnClick += MakeDelegate(this, &CClassicScreen2::OnLocationClick);
        // A location not opened in the record is shown closed and disabled, so OnLocationClick
        // ignores it.
        if (record.m_locationOpened[At(location)] == 0) {
            button->PlayState("closed", true, true);
            button->SetEnabled(false);
        }
        // Marks the stored choice, even a closed one.
        if (location == m_nSelectedLocation)
            button->PlayState("select", false, true);
        m_pController->Add(button.get());
        m_locationButtons[At(location)] = std::move(button);
    }
}

void CClassicScreen2::CreateEntries()
{
    for (int tag = 0; tag < progress::kClassicEntries; ++tag) {
        auto entry = MakeButton(("l_" + std::to_string(tag + 1)).c_str(), tag);
        entry->OnClick += MakeDelegate(this, &CClassicScreen2::OnLevelClick);
        entry->OnMouseDown += MakeDelegate(this, &CClassicScreen2::OnLevelMouseDown);
        entry->OnMouseEnter += MakeDelegate(this, &CClassicScreen2::OnLevelMouseEnter);
        // Entries from kEntriesPerPage onward belong to the second page and start hidden.
        if (tag >= kEntriesPerPage)
            entry->SetVisible(false);
        m_pController->Add(entry.get());
        m_entries[At(tag)] = std::move(entry);
    }
}

void CClassicScreen2::Update(float dt)
{
    // The screen's own parts update only while active and draw only while visible; the base runs
    // either way.
    if (m_bActive) {
        m_pBackGroup->Update(dt);
        m_pController->Update(dt);
        m_pFrontGroup->Update(dt);
    }
    CScreenBase::Update(dt);
}

void CClassicScreen2::Render()
{
    if (m_bVisible) {
        m_pBackGroup->Render();
        m_pController->Render();
        m_pFrontGroup->Render();
    }
    CScreenBase::Render();
}

// ---- Handlers ---------------------------------------------------------------------------------------

void CClassicScreen2::ShowPage(bool second)
{
    // An entry shows exactly when its page is the one asked for. ShowPage(true) hides every tag
    // below kEntriesPerPage.
    for (int tag = 0; tag < progress::kClassicEntries; ++tag)
        m_entries[At(tag)]->SetVisible((tag >= kEntriesPerPage) == second);
    m_pPageDown->SetVisible(!second);
    m_pPageUp->SetVisible(second);
}

void CClassicScreen2::OnPageUp(CFObject*, int state)
{
    // Only the left button turns the page.
    if (state != CFMouse::kButtonLeft)
        return;
    TraceEvent(GetGameTime(), L"up");
    ShowPage(false);
}

void CClassicScreen2::OnPageDown(CFObject*, int state)
{
    if (state != CFMouse::kButtonLeft)
        return;
    TraceEvent(GetGameTime(), L"down");
    ShowPage(true);
    // The hardcore tables open with their locations' hardcore levels, looked up anew each time.
    const PlayerRecord& record = g_pProfileStore->m_current;
    // Hardcore entries map in order onto locations. Tag kClassicHardcoreFirst + 2 checks location
    // 2, and it is enabled only when that level is above kLevelClosed.
    for (int tag = progress::kClassicHardcoreFirst; tag < progress::kClassicEntries; ++tag) {
        const int location = tag - progress::kClassicHardcoreFirst;
        m_entries[At(tag)]->SetEnabled(record.m_hardcoreLevels[At(location)] > kLevelClosed);
    }
}

void CClassicScreen2::OnLocationClick(CFObject* sender, int state)
{
    auto* button = static_cast<CFButton*>(sender);
    if (button == nullptr)
        return;
    const int tag = button->GetTag();
    // The same-location and disabled checks come before the button check, so they are traced for
    // any mouse state.
    if (tag == m_nSelectedLocation) {
        TraceEvent(GetGameTime(), L"selectWorld", L"sameWorld");
        return;
    }
    if (!button->IsEnabled()) {
        TraceEvent(GetGameTime(), L"selectWorld", L"disabled");
        return;
    }
    if (state != CFMouse::kButtonLeft)
        return;
    TraceEvent(GetGameTime(), L"selectWorld", std::to_wstring(tag));
    // The old choice plays "leave" only when it is a valid index.
    if (ValidLocation(m_nSelectedLocation))
        m_locationButtons[At(m_nSelectedLocation)]->PlayState("leave", false, false);
    m_nSelectedLocation = tag;
    // The record keeps the choice, and the constructor reads it back on a later visit.
    g_pProfileStore->m_current.m_nClassicLocation = tag;
    button->PlayState("select", false, true);
}

void CClassicScreen2::OnLevelMouseEnter(CFObject* sender, int)
{
    auto* entry = static_cast<CFButton*>(sender);
    if (entry == nullptr || !entry->IsEnabled())
        return;
    const int number = progress::ClassicEntryNumber(entry->GetTag());
    // A tag with no level number changes nothing.
    if (number < 0)
        return;
    if (g_pResource != nullptr)
        g_pResource->SetText("preview_name", progress::EntryName(m_levelNames, number).c_str());
    (void)m_pPreview->LoadEffect(g_pResource, "#previews", ("level_" + std::to_string(number)).c_str());
    m_pPreview->SetVisible(true);
    // The entry under the pointer as the list comes in: its preview stands in the picture the
    // list's fade-in uncovers, rather than starting its own fade from nothing after it.
    const bool standing = g_pScreenManager != nullptr && g_pScreenManager->IsMakingFirstPicture();
    m_pPreview->PlayCommandSection(standing ? "idle" : "show", false);
    // Every entry is reset first, so only the one under the pointer is left in "enter".
    for (auto& other : m_entries)
        other->ResetState();
    // Locked on "enter", the entry's own sounds stay silent: the mouse press makes the click.
    entry->PlayState("enter", false, true);
}

void CClassicScreen2::OnLevelMouseDown(CFObject*, int state)
{
    // Only a left press plays the click.
    if (state == CFMouse::kButtonLeft)
        m_pClickSound->PlayCommandSection("down", false);
}

void CClassicScreen2::OnLevelClick(CFObject* sender, int state)
{
    auto* entry = static_cast<CFButton*>(sender);
    if (entry == nullptr || !entry->IsEnabled() || state != CFMouse::kButtonLeft)
        return;
    TraceEvent(GetGameTime(), L"selectWorld");
    const int tag = entry->GetTag();
    progress::GameStart start;
    // Nothing starts when ClassicGameStart rejects the tag or the selected location; the stored
    // location is checked again here.
    if (!progress::ClassicGameStart(tag, m_nSelectedLocation, start))
        return;
    // Hardcore tags fold onto the normal ones: tag kClassicHardcoreFirst + 1 is kept as 1.
    m_nChosenEntry = tag < progress::kClassicHardcoreFirst ? tag : tag - progress::kClassicHardcoreFirst;
    // When Create returns null, the screen stays as it is.
    if (CGameProcess* game = CGameProcess::Create(start.level, start.mode, start.extra))
        g_pScreenManager->SwitchTo(game, true, true);
}

void CClassicScreen2::OnMainMenu(CFObject*, int state)
{
    if (state != CFMouse::kButtonLeft)
        return;
    TraceEvent(GetGameTime(), L"mainMenu");
    // The classic score is traced with the reason the player left.
    TraceEvent(GetGameTime(), L"Classic", static_cast<double>(g_pProfileStore->m_current.m_nClassicScore),
               L"User request");
    CScreenFactory::SwitchTo(EScreenKind::MainMenu);
}
