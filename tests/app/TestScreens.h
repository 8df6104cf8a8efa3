// TestScreens.h: screens for tests that count their updates, draws and releases.
#pragma once

#include "app/CPopupBase.h"
#include "app/CScreenBase.h"

#include <string>
#include <vector>

struct ScreenLog {
    std::vector<std::string> events;  // "update A", "render A", "release A"
    // Constructors of TestScreen and TestPopup raise this and their destructors lower it, so it
    // counts the test objects still alive.
    int live = 0;

    // Counts the entries that equal `event` exactly; for events {"update A", "render A", "update
    // A"}, Count("update A") gives 2.
    int Count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e == event ? 1 : 0;
        return n;
    }
};

class TestScreen : public CScreenBase {
public:
    TestScreen(ScreenLog& log, std::string name) : m_log(log) { m_sName = std::move(name); ++m_log.live; }
    ~TestScreen() override { --m_log.live; }

    // An update that moves no time makes the screen's first picture.
    void Update(float dt) override
    {
        // Only an active screen logs, and a dt of exactly 0 logs "first picture A" where any other
        // logs "update A".
        if (m_bActive)
            m_log.events.push_back((dt == 0.0f ? "first picture " : "update ") + m_sName);
        CScreenBase::Update(dt);
    }
    void Render() override
    {
        if (m_bVisible)
            m_log.events.push_back("render " + m_sName);
        CScreenBase::Render();
    }
    void Release() override
    {
        m_log.events.push_back("release " + m_sName);
        // The entry is pushed before the delete, while m_log can still be reached; the destructor
        // then lowers live.
        delete this;
    }

private:
    ScreenLog& m_log;
};

class TestPopup : public CPopupBase {
public:
    TestPopup(ScreenLog& log, std::string name) : m_log(log) { m_sName = std::move(name); ++m_log.live; }
    ~TestPopup() override { --m_log.live; }

    void Update(float dt) override
    {
        if (m_bActive)
            m_log.events.push_back("update " + m_sName);
        CPopupBase::Update(dt);
    }
    void Render() override
    {
        // The backdrop is drawn even when the popup is hidden; only the log entry waits on
        // m_bVisible.
        RenderBackdrop();
        if (m_bVisible)
            m_log.events.push_back("render " + m_sName);
        CPopupBase::Render();
    }
    void Release() override
    {
        m_log.events.push_back("release " + m_sName);
        CPopupBase::Release();
    }
    // Dereferences m_pParent, so the popup must already have a parent.
    void Close() { m_pParent->SetChild(nullptr, true, true); }

private:
    ScreenLog& m_log;
};
