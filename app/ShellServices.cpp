// ShellServices.cpp: the services that start-up and the frame function reach: resource manager,
// first-run conversion, mouse and cursor, loading screen, and the exit question (through the
// screen factory, where the screens put it).
#include "app/ShellServices.h"

#include "app/CEffectsUnpacker.h"
#include "app/CLoadingScreen.h"
#include "app/CScreenFactory.h"
#include "app/CSoundManager.h"
#include "app/GameMain.h"
#include "app/Globals.h"
#include "app/J2kTextureLoader.h"
#include "framework/CFFont.h"
#include "framework/CFMouse.h"
#include "framework/CFResource.h"
#include "platform/EngineRef.h"
#include "progress/CProfileStore.h"

namespace {

// Starts at zero, so callers get 0, 0 when there is no engine.
void GetEngineMouse(float& x, float& y)
{
    x = 0;
    y = 0;
    CEngineRef engine;
    if (engine != nullptr)
        engine->GetMousePos(x, y);
}

}  // namespace

// ---- Mouse and cursor: the CFMouse singleton ---------------------------------------------------

bool ShellCreateMouse()
{
    if (CFMouse::GetInstance() == nullptr)
        new CFMouse();  // registers itself as the singleton; ShellDeleteMouse deletes it
    return true;
}

void ShellDeleteMouse()
{
    // When there is no instance, this deletes a null pointer and does nothing.
    delete CFMouse::GetInstance();
}

void ShellResetCursorShape()
{
    if (CFMouse* mouse = CFMouse::GetInstance())
        mouse->SetShape(CFMouse::kShapeNormal);
}

// Applied to both the mouse object and the engine, so neither passes on this frame's input while
// held.
void ShellHoldInput(bool held)
{
    if (CFMouse* mouse = CFMouse::GetInstance())
        mouse->HoldInput(held);
    CEngineRef engine;
    if (engine != nullptr)
        engine->HoldInput(held);
}

void ShellKeepInput(bool kept)
{
    CEngineRef engine;
    if (engine != nullptr)
        engine->KeepInput(kept);
}

void ShellUpdateMouse(float dt)
{
    if (CFMouse* mouse = CFMouse::GetInstance())
        mouse->Update(dt);
}

void ShellRenderMouse()
{
    if (CFMouse* mouse = CFMouse::GetInstance())
        mouse->Render();
}

void ShellUpdateMouseScreenSize()
{
    if (CFMouse* mouse = CFMouse::GetInstance())
        mouse->UpdateScreenSize();
}

// Without a mouse object, the position comes straight from the engine.
void ShellGetCursorPos(float& x, float& y)
{
    if (CFMouse* mouse = CFMouse::GetInstance()) {
        mouse->GetPosition(x, y);
        return;
    }
    GetEngineMouse(x, y);
}

void ShellSetupCursor(bool softwareCursor)
{
    CFMouse* mouse = CFMouse::GetInstance();
    if (mouse == nullptr)
        return;
    mouse->SetResource(g_pResource);
    mouse->SetShapeInfo(CFMouse::kShapeNormal, "cursor", "cursor_normal");
    mouse->SetShapeInfo(CFMouse::kShapeDrag, "cursor", "cursor_drag");
    mouse->SetShapeInfo(CFMouse::kShapeFinger, "cursor", "cursor_finger");
    mouse->SetShape(CFMouse::kShapeNormal);
    mouse->SetSoftwareCursor(softwareCursor);
    mouse->SetVisible(true);
}

// ---- Resource manager ----------------------------------------------------------------------------

bool ShellCreateResources(bool highDetail)
{
    // The loader is set before the manager is constructed, so the manager can use it from the
    // start.
    CFResource::SetJp2TextureLoader(LoadJ2kTexture);  // textures in modes 1 and 2
    g_pResource = new CFResource("effects/effects.as");
    g_pResource->SetHighDetail(highDetail);
    return true;
}

Refusal ShellResourceFailure()
{
    // With no manager there is nothing to report, so an empty Refusal comes back.
    return g_pResource != nullptr ? g_pResource->GetLoadFailure() : Refusal();
}

void ShellDeleteResources()
{
    if (g_pResource != nullptr)
        g_pResource->Release();  // the manager counts references and deletes itself at 0
    // Cleared even though the manager may still live on through other references, so shell calls
    // from now on see no manager.
    g_pResource = nullptr;
}

bool ShellLoadModule(const char* name)
{
    return g_pResource != nullptr && g_pResource->LoadModule(name, -1);
}

void ShellSetSoundVolume(int percent)
{
    if (g_pResource != nullptr)
        g_pResource->SetSoundVolume(percent);
}

void ShellApplyVolumes()
{
    CSoundManager::GetInstance()->SetMusicMode(CSoundManager::kKeepMode, 0.5f);
    if (g_pProfileStore != nullptr)
        ShellSetSoundVolume(g_pProfileStore->m_current.m_nEffectVolume);
}

void ShellDrawCheatMessage(const std::string& text, std::uint32_t colour)
{
    // The font is looked up on each call; with no manager or no such font, nothing is drawn.
    CFFont* font = g_pResource != nullptr ? g_pResource->GetFont("DATA/FONTS/font1.fgchst11") : nullptr;
    if (font == nullptr)
        return;
    font->SetColor(colour);
    font->DrawText(400.0f, 85.0f, text.c_str(), 0);
}

CScreenBase* ShellCreateLoadingScreen()
{
    return CLoadingScreen::Create(g_pResource);
}

CScreenBase* ShellCreateExitDialog()
{
    return CScreenFactory::Create(EScreenKind::ExitQuestion);
}

CScreenBase* ShellCreateSaveProblemWindow(const store_notices::Notice& notice)
{
    // Notices of kind kNotTaken or kUnreadable get the unread text key and window; every other
    // kind gets the save-problem ones.
    const bool notRead = notice.kind == ERefusal::kNotTaken || notice.kind == ERefusal::kUnreadable;
    if (g_pResource != nullptr)
        g_pResource->SetText(notRead ? "informative_unread_text" : "informative_save_text", notice.WindowText().c_str());
    return CScreenFactory::Create(EScreenKind::SaveProblem, notRead ? kUnreadFileWindow : kSaveProblemWindow);
}

int ShellGetDialogAnswer()
{
    // RunExitFlow reads this shared answer every frame while the exit question is shown.
    return g_nConfirmationAnswer;
}

ConversionResult ShellRunFirstRunConversion()
{
    CEffectsUnpacker unpacker(kGameTitle);
    // Maps the unpacker's result to Done or Aborted; Unavailable is never returned here.
    return unpacker.Run() ? ConversionResult::Done : ConversionResult::Aborted;
}
