// CFButton.cpp: the button's mouse looks, toggle latch and Enter key.
#include "framework/CFButton.h"

#include "framework/CFAnimationGroup.h"
#include "platform/Engine.h"

// Hooks its own handlers onto its events at construction, so the mouse looks and the Enter key
// work as soon as the button exists.
CFButton::CFButton()
{
    SetStateCode(kStateButton);
    OnUpdate += MakeDelegate(this, &CFButton::PollKey);
    OnMouseEnter += MakeDelegate(this, &CFButton::OnEnter);
    OnMouseLeave += MakeDelegate(this, &CFButton::OnLeave);
    OnMouseOver += MakeDelegate(this, &CFButton::OnOver);
    OnMouseDown += MakeDelegate(this, &CFButton::OnDown);
    OnMouseUp += MakeDelegate(this, &CFButton::OnUp);
}

CFButton::~CFButton() = default;

// Releasing a latched button while the pointer is elsewhere replays the leave look, because the
// pointer left while the button was latched. Setting the same value again plays nothing.
void CFButton::SetDown(bool down)
{
    const bool unlatched = m_bLatchedDown && !down;
    m_bLatchedDown = down;
    if (unlatched && !IsMouseOver())
        OnLeave(this, -1);
}

// A null section plays the empty section name. lock is stored in m_bStateLocked, which ResetState
// clears after going back to normal.
void CFButton::PlayState(const char* section, bool loop, bool lock)
{
    PlayCommandSection(section != nullptr ? section : "", loop);
    m_bStateLocked = lock;
}

void CFButton::ResetState()
{
    PlayCommandSection("normal", false);
    m_bStateLocked = false;
}

// A disabled button leaves its group's setting unchanged.
void CFButton::SetRepeatFrameEvents(bool repeat)
{
    if (IsEnabled())
        GetGroup()->SetRepeatFrameEvents(repeat);
}

void CFButton::PollKey(float)
{
    if (!IsEnabled() || !m_bEnterKey || m_pKeyEngine == nullptr)
        return;
    // Held down, Enter clicks once: its button mostly closes the window it stands on.
    if (m_pKeyEngine->GetKey() == kVkEnter && !m_pKeyEngine->KeyRepeated() && !OnClick.IsEmpty())
        OnClick.Fire(this, 1);
}

void CFButton::OnEnter(CFObject*, int)
{
    if (!Quiet())
        PlayCommandSection("enter", false);
}

void CFButton::OnLeave(CFObject*, int)
{
    if (!Quiet())
        PlayCommandSection("leave", false);
}

void CFButton::OnOver(CFObject*, int)
{
    if (!Quiet())
        PlayCommandSection("over", false);
}

void CFButton::OnDown(CFObject*, int)
{
    // In toggle mode each press flips the latch through SetDown, so a second press releases the
    // button.
    if (m_nMode == kModeToggle)
        SetDown(!m_bLatchedDown);
    if (!Quiet())
        PlayCommandSection("down", false);
}

void CFButton::OnUp(CFObject*, int)
{
    if (!Quiet())
        PlayCommandSection("up", false);
}
