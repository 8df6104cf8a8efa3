// Shell.cpp: what runs every frame, on window events and when the display is set up.
#include "app/Shell.h"

#include "app/CRenderStates.h"
#include "app/CScreenBase.h"
#include "app/CScreenManager.h"
#include "app/CSoundManager.h"
#include "app/Globals.h"
#include "app/ShellServices.h"
#include "framework/CSprite.h"
#include "framework/TraceEvent.h"
#include "platform/StopSignals.h"
#include "progress/CProfileStore.h"
#include "progress/StoreNotices.h"

#include <cassert>

namespace {

// The offscreen target is always this 800 x 600 view, and fit-to-desktop scales it by desktop size
// over these numbers; for example, a 1600 x 1200 desktop gives scaleX and scaleY of 2.0.
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
// CheckCheatCode keeps at most this many typed characters and drops the oldest first, so the
// comparison only ever sees the latest eight keys.
constexpr std::size_t kTypedKeysKept = 8;

// All shell state lives in this one value; GetShell hands it out and ResetShell replaces it with a
// default one.
ShellState g_shell;

bool IsMouseButton(int key)
{
    return key == kVkLButton || key == kVkRButton || key == kVkMButton;
}

int CurrentPlayerIndex()
{
    return g_pProfileStore != nullptr ? g_pProfileStore->m_nCurrentIndex : 0;
}

// Mouse buttons are always traced, with the cursor position cut to whole pixels. Other keys are
// traced only when every key is reported, or when the key is Escape or Enter. TrackKeys passes 1
// on a press and 0 on a release.
void ReportKey(int key, int pressed)
{
    if (IsMouseButton(key)) {
        float x = 0, y = 0;
        ShellGetCursorPos(x, y);
        TraceEvent(GetGameTime(), CurrentPlayerIndex(), key, pressed, static_cast<int>(x), static_cast<int>(y));
        return;
    }
    if (g_bReportAllKeys || key == kVkEscape || key == kVkEnter)
        TraceEvent(GetGameTime(), CurrentPlayerIndex(), key, pressed);
}

// The ini value 1 forces 32 bits, and 2 follows the desktop only when the desktop is 32 bits;
// anything else gives 16. For example, choice 2 on a 24-bit desktop gives 16, and choice 0 on a
// 32-bit desktop also gives 16.
int ColourDepth(int choice, int desktopBpp)
{
    if (choice == 1)
        return 32;
    if (choice == 2 && desktopBpp == 32)
        return 32;
    return 16;
}

// Walks the chain from the current screen through each child, so a popup shown over any screen in
// the chain counts as open.
bool IsOpen(const CScreenBase* window)
{
    for (CScreenBase* screen = g_pScreenManager->GetCurrent(); screen != nullptr; screen = screen->GetChild()) {
        if (screen == window)
            return true;
    }
    return false;
}

// FrameFunc returns the g_bExitRequested this leaves. Once the question is up, the answer is read
// every frame, starting in the same call that shows it. A pending -1 clears the request, so the
// question is neither repeated nor answered early. An answer of 0 keeps the request and ends the
// loop, and 1 clears it.
void RunExitFlow()
{
    if (CStopSignals::Received()) {
        g_bExitRequested = true;  // as the question's yes, without asking: nobody may be there
        return;
    }
    if (!g_bMenuReached)
        return;  // before the menu, a close request ends the loop at once
    if (g_bExitRequested && !g_shell.bExitDialogShown) {
        CScreenBase* dialog = ShellCreateExitDialog();
        // g_bExitRequested stays true here, so FrameFunc ends the loop this frame.
        if (dialog == nullptr || g_pScreenManager == nullptr)
            return;  // nobody can ask: leave at once
        g_shell.bExitDialogShown = true;
        g_pScreenManager->ShowPopup(dialog, false, true);
    }
    if (g_shell.bExitDialogShown) {
        const int answer = ShellGetDialogAnswer();
        if (answer != -1)
            g_shell.bExitDialogShown = false;
        g_bExitRequested = answer == 0;
    }
}

}  // namespace

ShellState& GetShell()
{
    return g_shell;
}

void ResetShell()
{
    // What draws with the engine goes before the engine reference does.
    g_shell.pTargetSprite.reset();
    g_shell.target.Reset();
    g_shell.pRenderStates.reset();
    // The fresh value drops the remaining members, the engine reference among them, only after the
    // sprite, target and render states above are already gone.
    g_shell = ShellState();
}

// Draws in two passes: first the game into the 800 x 600 target, then that target's sprite onto
// the screen, scaled by scaleX and scaleY. A true return ends the loop.
bool FrameFunc()
{
    assert(g_shell.pEngine != nullptr);  // the engine runs the loop that calls this
    IEngine* engine = g_shell.pEngine.get();
    const float dt = engine->GetDelta();
    UpdateGameClock(dt);

    // CheckCheatCode, HandleAltEnter and TrackKeys all read this frame's GetKey, so one key press
    // can feed all three.
    CheckCheatCode();
    HandleAltEnter();
    ShellUpdateMouse(dt);
    TrackKeys();
    if (g_pScreenManager != nullptr)
        g_pScreenManager->Update(dt);
    // Runs after the screen manager's update, so it sees this frame's current screen and phase.
    ShowSaveProblem(dt);
    if (CSoundManager::Exists())
        CSoundManager::GetInstance()->UpdateFade(dt);

    engine->BeginScene(g_shell.target.Get());
    // At scale 1 nothing is transformed. Otherwise the transform is set with its default
    // arguments, so the scene is drawn in view coordinates inside the target.
    if (g_shell.scaleX == 1.0f)
        engine->SetState(EState::Unscaled, true);
    else
        engine->SetTransform();
    if (g_pScreenManager != nullptr)
        g_pScreenManager->Render();
    ShellRenderMouse();
    UpdateCheatMessage(dt);
    engine->EndScene();

    // Target 0 is the screen itself; here the whole 800 x 600 picture is stretched by the scale
    // set up in SetupDisplay.
    engine->BeginScene(0);
    if (g_shell.scaleX == 1.0f)
        engine->SetState(EState::Unscaled, false);
    else
        engine->SetTransform(0, 0, 0, 0, 0, g_shell.scaleX, g_shell.scaleY);
    if (g_shell.pTargetSprite != nullptr)
        g_shell.pTargetSprite->Render(0, 0);
    engine->EndScene();

    // Runs after both passes, so a question shown now first appears in the next frame's picture.
    RunExitFlow();
    return g_bExitRequested;
}

// One window at a time, over whatever is on top, once the menu has stood and the top-level screen
// has stood for a moment (a window over a screen that has not built itself yet would stop it
// before its first picture); a notice waits in its queue until then.
void ShowSaveProblem(float dt)
{
    constexpr float kSettleSeconds = 0.5f;
    if (g_pScreenManager == nullptr)
        return;
    const CScreenBase* current = g_pScreenManager->GetCurrent();
    // Any change of top screen, or a manager that is not idle, restarts the wait. For example, at
    // 60 frames a second it takes 30 still frames to reach the half second.
    if (current != g_shell.pSettledScreen || g_pScreenManager->GetPhase() != CScreenManager::kIdle) {
        g_shell.pSettledScreen = current;
        g_shell.settledTime = 0.0f;
        return;
    }
    g_shell.settledTime += dt;
    if (!g_bMenuReached || current == nullptr || g_shell.bExitDialogShown || g_shell.settledTime < kSettleSeconds)
        return;
    // Only one save-problem window is open at a time; further notices stay queued until it closes.
    if (g_shell.pSaveProblemWindow != nullptr && IsOpen(g_shell.pSaveProblemWindow))
        return;
    // The stored window has closed, so the pointer is forgotten before the next notice is taken.
    g_shell.pSaveProblemWindow = nullptr;
    store_notices::Notice notice;
    if (!store_notices::TakeNotice(notice))
        return;
    CScreenBase* window = ShellCreateSaveProblemWindow(notice);
    if (window == nullptr)
        return;  // the log, stderr and the next save's retry remain
    g_shell.pSaveProblemWindow = window;
    g_pScreenManager->ShowPopup(window, false, true);
}

// CheckCheatCode sets the timer to 5 s. The message fades in over the first second, stays opaque
// until 1 s is left, then fades out. For example, a timer of 4.5 gives alpha 127 and 0.25 gives
// 63. The alpha goes into the top byte over white.
void UpdateCheatMessage(float dt)
{
    if (g_shell.cheatTimer == 0.0f)
        return;
    g_shell.cheatTimer -= dt;
    const float timer = g_shell.cheatTimer;
    int alpha = 0;
    if (timer < 0.0f) {
        // Stopping at exactly 0 makes the next call return at once; this last call still draws the
        // text at alpha 0.
        g_shell.cheatTimer = 0.0f;
        alpha = 0;
    } else if (timer >= 4.0f) {
        alpha = static_cast<int>((5.0f - timer) * 255.0f);
    } else if (timer >= 1.0f) {
        alpha = 255;
    } else {
        alpha = static_cast<int>(timer * 255.0f);
    }
    g_shell.cheatColour = (static_cast<std::uint32_t>(alpha) << 24) + 0xFFFFFFu;
    ShellDrawCheatMessage(g_shell.cheatMessage, g_shell.cheatColour);
}

// Sets the same request the exit question handles: before the menu the loop ends at the next
// frame, and after it the question is asked.
bool ExitFunc()
{
    if (g_shell.pEngine != nullptr)
        g_shell.pEngine->RestoreWindow();
    g_bExitRequested = true;
    return false;
}

// Sound is left alone while ApplyWindowMode switches modes, since a switch can lose and restore
// focus, and also before initialisation.
bool FocusLostFunc()
{
    if (!g_shell.bModeSwitchGuard && g_shell.bInitialised && CSoundManager::Exists())
        CSoundManager::GetInstance()->PauseAll();
    return false;
}

// Replaces the render target with a new one and points the sprite at the new texture, since the
// sprite still holds the old target's texture.
bool RestoreFunc()
{
    if (g_shell.pRenderStates != nullptr)
        g_shell.pRenderStates->SetClampAddressing();
    IEngine* engine = g_shell.pEngine.get();
    if (engine != nullptr) {
        g_shell.target.Reset();
        g_shell.target = CTargetOwner(engine, engine->TargetCreate(kViewWidth, kViewHeight, false));
        if (g_shell.pTargetSprite != nullptr)
            g_shell.pTargetSprite->SetTexture(engine->TargetGetTexture(g_shell.target.Get()));
    }
    if (!g_shell.bModeSwitchGuard && g_shell.bInitialised && CSoundManager::Exists())
        CSoundManager::GetInstance()->ResumeAll();
    return false;
}

// With fit-to-desktop the display is always full screen at desktop size, so the saved windowed
// flag does not apply. The guard marks the switch for the focus and restore handlers.
void ApplyWindowMode()
{
    if (g_pProfileStore == nullptr || g_shell.pEngine == nullptr || g_pProfileStore->m_bFitToDesktop)
        return;
    g_shell.bModeSwitchGuard = true;
    g_shell.pEngine->SetState(EState::Windowed, g_pProfileStore->m_bFullScreen == 0);
    g_shell.bModeSwitchGuard = false;
}

bool SetupDisplay()
{
    assert(g_shell.pEngine != nullptr);  // start-up sets the display up on its own reference
    IEngine* engine = g_shell.pEngine.get();
    const bool fit = g_pProfileStore != nullptr && g_pProfileStore->m_bFitToDesktop;
    if (fit) {
        // For example, a 1920 x 1080 desktop gives scaleX 2.4 and scaleY 1.8; the view is
        // stretched, not letterboxed.
        g_shell.scaleX = static_cast<float>(g_shell.desktopWidth) / kViewWidth;
        g_shell.scaleY = static_cast<float>(g_shell.desktopHeight) / kViewHeight;
        engine->SetState(EState::ScreenWidth, g_shell.desktopWidth);
        engine->SetState(EState::ScreenHeight, g_shell.desktopHeight);
        engine->SetState(EState::Windowed, false);
    } else {
        g_shell.scaleX = 1.0f;
        g_shell.scaleY = 1.0f;
        engine->SetState(EState::ScreenWidth, kViewWidth);
        engine->SetState(EState::ScreenHeight, kViewHeight);
        engine->SetState(EState::Windowed, g_pProfileStore == nullptr || g_pProfileStore->m_bFullScreen == 0);
    }
    const int depth = ColourDepth(engine->IniGetInt("System", "32bits", 0), g_shell.desktopBpp);

    ApplyWindowMode();
    engine->SetState(EState::ScreenBpp, depth);
    engine->SetState(EState::HideMouse, false);
    engine->SetState(EState::Magic, 0xFACE0FF);
    engine->SetState(EState::ShowSplash, true);
    // On failure nothing is created, and the caller gets false with the error already logged.
    if (!engine->Initiate()) {
        engine->Log("[Fatal Error] Can't initiate the engine");
        return false;
    }
    if (g_shell.scaleX != 1.0f)
        engine->SetTransform(0, 0, 0, 0, 0, g_shell.scaleX, g_shell.scaleY);
    // The target and its sprite can only be made once the engine is initiated; RestoreFunc later
    // replaces the target.
    g_shell.target = CTargetOwner(engine, engine->TargetCreate(kViewWidth, kViewHeight, false));
    g_shell.pTargetSprite = std::make_unique<CSprite>(engine->TargetGetTexture(g_shell.target.Get()), 0.0f, 0.0f,
                                                      static_cast<float>(kViewWidth), static_cast<float>(kViewHeight));
    g_shell.pRenderStates = std::make_unique<CRenderStates>();
    g_shell.pRenderStates->SetClampAddressing();
    return true;
}

// Releases in the same order as ResetShell: everything that draws with the engine goes first, then
// the engine is shut down and released.
void ShutdownDisplay()
{
    g_shell.pTargetSprite.reset();
    g_shell.target.Reset();
    g_shell.pRenderStates.reset();
    if (g_shell.pEngine != nullptr)
        g_shell.pEngine->Shutdown();
    g_shell.pEngine.reset();
}

void HandleAltEnter()
{
    IEngine* engine = g_shell.pEngine.get();
    if (engine == nullptr || g_pProfileStore == nullptr)
        return;
    if (!engine->KeyState(kVkAlt) || engine->GetKey() != kVkEnter || engine->KeyRepeated())
        return;  // held down, it switches once
    if (g_pProfileStore->m_bFitToDesktop || !g_bModeSwitchAllowed)
        return;
    // Flips between 0 and 1, so the saved setting is what ApplyWindowMode then applies.
    g_pProfileStore->m_bFullScreen = g_pProfileStore->m_bFullScreen ? 0 : 1;
    ApplyWindowMode();
}

void CheckCheatCode()
{
    const int key = g_shell.pEngine != nullptr ? g_shell.pEngine->GetKey() : 0;
    if (key == 0)
        return;
    // For example, with eight characters kept, the ninth key drops the first one, so the code
    // matches whenever its last character completes it.
    if (g_shell.typedKeys.size() >= kTypedKeysKept)
        g_shell.typedKeys.erase(0, 1);
    g_shell.typedKeys.push_back(static_cast<char>(key));
    if (g_shell.typedKeys != kCheatCode)
        return;
    g_shell.cheatTimer = 5.0f;
    // Typing the code again switches cheat mode back off and restarts the five-second message.
    g_bCheatMode = !g_bCheatMode;
    g_shell.cheatMessage = g_bCheatMode ? "Cheat Mode Enabled" : "Cheat Mode Disabled";
}

// heldKeys lists the keys reported as pressed. Each frame, the ones no longer down are reported
// released and removed. This frame's key is reported pressed only if it was not already held, so
// repeats while held report nothing.
void TrackKeys()
{
    IEngine* engine = g_shell.pEngine.get();
    if (engine == nullptr)
        return;
    const int key = engine->GetKey();
    bool isNew = true;
    std::vector<int>& held = g_shell.heldKeys;
    for (auto it = held.begin(); it != held.end();) {
        if (*it == key)
            isNew = false;
        if (engine->KeyState(*it)) {
            ++it;
            continue;
        }
        ReportKey(*it, 0);
        it = held.erase(it);
    }
    if (key == 0 || !isNew)
        return;
    ReportKey(key, 1);
    held.push_back(key);
}
