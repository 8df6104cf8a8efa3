// InputState.cpp: per-frame delivery of queued input.
#include "platform/InputState.h"

#include <cmath>

namespace {
constexpr double kDoubleClickSeconds = 0.5;  // the Windows default
constexpr float kDoubleClickSlop = 4.0f;     // pixels the second press may be off the first

bool IsPress(int type)
{
    return type == kInputKeyDown || type == kInputMouseDown;
}
}  // namespace

void InputState::PushKey(int vk, bool down, bool repeat)
{
    // Codes outside 1 to 255 are dropped because they index m_held and m_pressedThisFrame.
    if (vk <= 0 || vk >= kKeyCount)
        return;
    Raw raw;
    raw.type = down ? kInputKeyDown : kInputKeyUp;
    raw.key = vk;
    raw.repeat = repeat;
    // Nothing changes in the visible state until BeginFrame delivers it.
    m_pending.push_back(raw);
}

void InputState::PushButton(int vk, bool down)
{
    if (vk <= 0 || vk >= kKeyCount)
        return;
    Raw raw;
    raw.type = down ? kInputMouseDown : kInputMouseUp;
    raw.key = vk;
    m_pending.push_back(raw);
}

void InputState::PushMove(float x, float y)
{
    Raw raw;
    raw.type = kInputMouseMove;
    raw.x = x;
    raw.y = y;
    m_pending.push_back(raw);
}

void InputState::PushChar(int chr)
{
    Raw raw;
    raw.type = kTypeChar;
    raw.chr = chr;
    m_pending.push_back(raw);
}

void InputState::PushWheel(int notches)
{
    Raw raw;
    raw.type = kInputMouseWheel;
    raw.wheel = notches;
    m_pending.push_back(raw);
}

// Only presses, releases and characters can wait; moves and the wheel never do. The caller stops
// at the first waiting event, so everything behind it waits as well.
bool InputState::WaitsForNextFrame(const Raw& raw, bool havePress, bool haveChar) const
{
    if (IsPress(raw.type))
        return havePress;
    if (raw.type == kInputKeyUp || raw.type == kInputMouseUp)
        return raw.key > 0 && raw.key < kKeyCount && m_pressedThisFrame[raw.key];
    if (raw.type == kTypeChar)
        return haveChar;
    return false;
}

void InputState::BeginFrame(double now, bool kept)
{
    if (kept) {
        // In a kept frame only the pointer moves at the head of the queue go through. Everything
        // queued after them is counted as kept.
        while (!m_pending.empty() && m_pending.front().type == kInputMouseMove) {
            Deliver(m_pending.front(), now);
            m_pending.pop_front();
        }
        m_nKeptLeft = m_pending.size();
        return;
    }
    // A frame after kept ones replays only kept input. Newer events wait until all kept input is
    // gone.
    if (m_nKeptLeft > 0) {
        DeliverKept(now);
        return;
    }
    bool havePress = false;
    bool haveChar = false;
    // For a queue of key down A, char 'a', key down B: A and its character are delivered, and B
    // waits for the next frame as a second press.
    while (!m_pending.empty()) {
        const Raw raw = m_pending.front();
        if (WaitsForNextFrame(raw, havePress, haveChar))
            break;
        m_pending.pop_front();
        havePress = havePress || IsPress(raw.type);
        haveChar = haveChar || raw.type == kTypeChar;
        Deliver(raw, now);
    }
}

// A click is judged where the pointer is when its frame reads it: the moves made after a kept
// press or release wait for the next frame, and so does a key press after a character.
void InputState::DeliverKept(double now)
{
    int last = 0;  // the type of the event that ended the frame, 0 while none has
    while (!m_pending.empty() && m_nKeptLeft > 0) {
        const Raw& raw = m_pending.front();
        const bool typedByKey = raw.type == kTypeChar && last == kInputKeyDown;  // comes with its key
        // A mouse release, a press or a character ends the frame. A key release and the moves
        // before it do not. For kept input of move, down, move, up, the first frame gets the move
        // and the down, and the next frame gets the move and the up.
        if (last != 0 && !typedByKey)
            break;
        if (IsPress(raw.type) || raw.type == kInputMouseUp || raw.type == kTypeChar)
            last = raw.type;
        Deliver(raw, now);
        m_pending.pop_front();
        --m_nKeptLeft;
    }
}

bool InputState::IsDoubleClick(int vk, double now) const
{
    // Example: a press at 1.0 s at (100,100) and a second press at 1.3 s at (102,99) make a double
    // click. A third press at 1.5 s does not, because the last press was itself a double.
    // m_lastDownTime below zero means no press yet.
    return vk == m_nLastDownKey && !m_bLastDownWasDouble && m_lastDownTime >= 0.0 &&
           now - m_lastDownTime <= kDoubleClickSeconds && std::fabs(m_fMouseX - m_fLastDownX) <= kDoubleClickSlop &&
           std::fabs(m_fMouseY - m_fLastDownY) <= kDoubleClickSlop;
}

void InputState::Deliver(const Raw& raw, double now)
{
    if (raw.type == kTypeChar) {
        m_nChar = raw.chr;
        // The character goes with the key press that typed it, so one event tells both.
        if (!m_events.empty() && m_events.back().type == kInputKeyDown && m_events.back().chr == 0)
            m_events.back().chr = raw.chr;
        return;
    }
    if (raw.type == kInputMouseMove) {
        m_fMouseX = raw.x;
        m_fMouseY = raw.y;
    }
    // Every event carries the pointer position after this delivery, not the raw coordinates.
    EngineInputEvent event;
    event.type = raw.type;
    event.key = raw.key;
    event.wheel = raw.wheel;
    event.x = m_fMouseX;
    event.y = m_fMouseY;
    if (raw.type == kInputKeyDown || raw.type == kInputMouseDown) {
        m_held[raw.key] = true;
        m_pressedThisFrame[raw.key] = true;
        m_nKey = raw.key;
        m_bKeyRepeat = raw.repeat;
        // Only key presses carry a raw repeat. A mouse press gets the same flag when it is a
        // double click.
        if (raw.repeat)
            event.flags |= kInputFlagRepeat;
    }
    if (raw.type == kInputKeyUp || raw.type == kInputMouseUp)
        m_held[raw.key] = false;
    if (raw.type == kInputMouseDown) {
        const bool isDouble = IsDoubleClick(raw.key, now);
        if (isDouble)
            event.flags |= kInputFlagRepeat;
        m_nLastDownKey = raw.key;
        m_lastDownTime = now;
        m_fLastDownX = m_fMouseX;
        m_fLastDownY = m_fMouseY;
        m_bLastDownWasDouble = isDouble;  // a third press starts a new pair
    }
    m_events.push_back(event);
}

void InputState::EndFrame()
{
    // Held keys stay as they were; the unread events are discarded.
    m_nKey = 0;
    m_bKeyRepeat = false;
    m_nChar = 0;
    m_events.clear();
    for (bool& pressed : m_pressedThisFrame)
        pressed = false;
}

void InputState::Clear()
{
    EndFrame();
    // The pointer position and the double-click memory are kept.
    m_pending.clear();
    m_nKeptLeft = 0;
    for (bool& held : m_held)
        held = false;
}

bool InputState::KeyState(int vk) const
{
    return vk > 0 && vk < kKeyCount && m_held[vk];
}

bool InputState::GetInputEvent(EngineInputEvent& event)
{
    // Events come out in the order they were delivered.
    if (m_events.empty())
        return false;
    event = m_events.front();
    m_events.pop_front();
    return true;
}
