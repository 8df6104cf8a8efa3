// CHelpDeskTest.cpp: the rules panel's views, texts, links, glow and learn button, driven by a
// scripted mouse over a small panel.
#include "table/CHelpDesk.h"

#include "framework/CFButton.h"
#include "framework/CFObjectController.h"
#include "PanelTestRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class CHelpDeskTest : public PanelTestRoot {
protected:
    // Fixture for the rules panel (CHelpDesk); the controller, panel, scripted mouse and log come
    // from PanelTestRoot. Each test must call Make before it touches m_pDesk.
    void TearDown() override
    {
        // The desk was built on the root's controller and panel, so it is destroyed first, while
        // both still exist.
        m_pDesk.reset();
        PanelTestRoot::TearDown();
    }

    // Level, learn button and rules button go straight to the constructor; calling it again
    // replaces the desk held in m_pDesk.
    void Make(int level = 0, bool learn = true, bool rulesButton = true)
    {
        m_pDesk = std::make_unique<CHelpDesk>(&m_controller, m_pPanel.get(), level, learn, rulesButton);
    }

    // One frame as the controller runs it: the mouse, the panel, then the desk.
    void Frame(float x = 5, float y = 5, ScriptedMouse::EAction action = ScriptedMouse::kMove, float dt = 0.05f)
    {
        // The mouse always acts with button 1; at the default 0.05 s a frame, 20 frames make one
        // second.
        m_pScript->Frame(x, y, action, 1, dt);
        m_pPanelGroup->Update(dt);
        m_pDesk->Update(dt);
        m_pPanelGroup->Render();
        m_pDesk->Render();
    }

    // Move, press and release at one point over three frames (0.15 s at the default step).
    void Click(float x, float y)
    {
        Frame(x, y);
        Frame(x, y, ScriptedMouse::kPress);
        Frame(x, y, ScriptedMouse::kRelease);
    }

    // Frames until the slide has finished opening (at most two seconds).
    void Settle()
    {
        // Views ordered after kBig count as still opening; 40 frames of 0.05 s give the two-second
        // cap. The last frame runs even if nothing was opening.
        for (int i = 0; i < 40 && m_pDesk->GetView() > CHelpDesk::kBig; ++i)
            Frame();
        Frame();
    }

    void OpenSmall()
    {
        // Rules index 0 is what makes the effects read "rules_1_short" and "rules_1_long" below.
        m_pDesk->SetRulesIndex(0);
        m_pDesk->SetView(CHelpDesk::kSmall, 0);
        Settle();
        // An ASSERT in a helper returns only from the helper, so the calling test goes on after a
        // failure here.
        ASSERT_EQ(m_pDesk->GetView(), CHelpDesk::kSmall);
    }

    // GetRect yields the top-left corner and size; e.g. x 286, width 228 gives a centre x of 400.
    static void Centre(const CFObject* object, float& x, float& y)
    {
        float w = 0, h = 0;
        object->GetRect(&x, &y, &w, &h);
        x += w / 2;
        y += h / 2;
    }

    void ClickRulesButton()
    {
        float x = 0, y = 0;
        // Aims at the button's current rectangle, so it works in either view.
        Centre(m_pDesk->GetRulesButton(), x, y);
        Click(x, y);
    }

    // Owned by the fixture; null until Make.
    std::unique_ptr<CHelpDesk> m_pDesk;
};

}  // namespace

TEST_F(CHelpDeskTest, EffectNamesFollowTheLevelTheRulesAndTheCombo)
{
    const struct {
        int level;
        const char* slide;
    } slides[] = {{0, "move_rules_window_1"}, {24, "move_rules_window_25"}, {25, "move_rules_window_1"},
                  {27, "move_rules_window_1"}, {29, "move_rules_window_1"}, {30, "move_rules_window_31"}};
    // The slide suffix is the level plus one (0 to 1, 24 to 25, 30 to 31), except that levels 25,
    // 27 and 29 fall back to window 1.
    for (const auto& c : slides) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(CHelpDesk::SlideEffectName(c.level), c.slide);
    }
    // The rules index is zero-based as well (34 gives rules_35), and the flag chooses long over
    // short.
    EXPECT_EQ(CHelpDesk::RulesEffectName(0, false), "rules_1_short");
    EXPECT_EQ(CHelpDesk::RulesEffectName(34, true), "rules_35_long");
    const struct {
        int category, chain;
        const char* name;
    } combos[] = {{0, 1, "text_mess_1"}, {0, 6, "text_mess_6"}, {1, 9, "text_mess_12"},
                  {3, 6, "text_mess_24"}, {2, 0, "text_mess_13"}, {7, 2, "text_mess_20"}};
    // Pins each category and chain pair to its effect name, e.g. category 1, chain 9 gives
    // text_mess_12.
    for (const auto& c : combos) {
        SCOPED_TRACE(std::to_string(c.category) + "/" + std::to_string(c.chain));
        EXPECT_EQ(CHelpDesk::ComboEffectName(c.category, c.chain), c.name);
    }
}

TEST_F(CHelpDeskTest, TheBonusLevelsSlideIsTheFirstAndTheRulesButtonSitsOnItsPart)
{
    // With learn off there is no learn button at all; with the rules button off the button still
    // exists but stays hidden.
    Make(27, false, false);
    ASSERT_NE(m_pDesk->GetSlide(), nullptr);
    EXPECT_EQ(m_pDesk->GetSlide()->GetName(), "move_rules_window_1");
    ASSERT_EQ(m_pDesk->GetRulesButton()->GetAttachedCount(), 1);
    EXPECT_EQ(m_pDesk->GetRulesButton()->GetAttachedAnimation(0)->GetName(), "bt_rules");
    EXPECT_FALSE(m_pDesk->GetRulesButton()->IsVisible());
    EXPECT_EQ(m_pDesk->GetLearnButton(), nullptr);
    // The old desk is destroyed before the next one is built, so two desks never share the panel.
    m_pDesk.reset();
    Make(30);
    EXPECT_EQ(m_pDesk->GetSlide()->GetName(), "move_rules_window_31");
    // Neither level may log an error or a warning while it is built.
    EXPECT_EQ(CountLogLinesStartingWith("[E]"), 0);
    EXPECT_EQ(CountLogLinesStartingWith("[W]"), 0);
}

TEST_F(CHelpDeskTest, TheSmallViewOpensAfterTheSlideWithTheShortRules)
{
    Make();
    m_pDesk->SetRulesIndex(0);
    m_pDesk->SetView(CHelpDesk::kSmall, 0);
    // SetView only starts the slide: the text appears once Settle has run the opening to its end.
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kOpeningSmall);
    EXPECT_TRUE(m_pDesk->GetSlide()->IsVisible());
    EXPECT_FALSE(m_pDesk->GetText()->IsVisible());
    Settle();
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kSmall);
    EXPECT_EQ(m_pDesk->GetTextEffect(), "rules_1_short");

    EXPECT_TRUE(m_pDesk->GetText()->IsVisible());
    // In the small view the input areas are the rules button's own rectangle.
    float bx = 0, by = 0, bw = 0, bh = 0, ax = 0, ay = 0, aw = 0, ah = 0;
    m_pDesk->GetRulesButton()->GetRect(&bx, &by, &bw, &bh);
    m_pDesk->GetArea()->GetRect(&ax, &ay, &aw, &ah);
    EXPECT_FLOAT_EQ(aw, 40);
    EXPECT_FLOAT_EQ(ah, 20);
    EXPECT_FLOAT_EQ(ax, bx);
    EXPECT_FLOAT_EQ(ay, by);
    EXPECT_EQ(CountLogLinesStartingWith("[E]"), 0);
}

// Covers both directions of the toggle and the pointer tracking of the big window.
TEST_F(CHelpDeskTest, TheRulesButtonTogglesSmallAndBigAndTheBigViewCatchesTheWholeScreen)
{
    Make();
    OpenSmall();
    ClickRulesButton();
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kOpeningBig);
    Settle();
    ASSERT_EQ(m_pDesk->GetView(), CHelpDesk::kBig);
    EXPECT_EQ(m_pDesk->GetTextEffect(), "rules_1_long");
    EXPECT_TRUE(m_pDesk->GetLearnButton()->IsVisible());
    float x = 0, y = 0, w = 0, h = 0;
    m_pDesk->GetCatcher()->GetRect(&x, &y, &w, &h);
    // The catcher spans the whole 800 x 600 screen, so any pointer position reaches it.
    EXPECT_FLOAT_EQ(w, 800);
    EXPECT_FLOAT_EQ(h, 600);
    m_pDesk->GetArea()->GetRect(&x, &y, &w, &h);
    // 286 + 228 / 2 = 400, so the area sits centred on the 800-pixel width, with its bottom edge
    // at 800.
    EXPECT_FLOAT_EQ(x, 286);
    EXPECT_FLOAT_EQ(w, 228);
    EXPECT_FLOAT_EQ(y + h, 800);

    Frame(10, 10);  // the catcher only
    EXPECT_FALSE(m_pDesk->IsOverBigWindow());
    // y is the area's top from the GetRect just above, so (400, y + 10) lies inside the window
    // area (x 286 to 514).
    Frame(400, y + 10);
    EXPECT_TRUE(m_pDesk->IsOverBigWindow());
    Frame(10, 10);  // back on the table: the catcher is not entered again, the window is left
    EXPECT_FALSE(m_pDesk->IsOverBigWindow());

    ClickRulesButton();
    Settle();
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kSmall);
    EXPECT_FALSE(m_pDesk->GetLearnButton()->IsVisible());
    EXPECT_FALSE(m_pDesk->IsOverBigWindow());
}

TEST_F(CHelpDeskTest, TheRulesButtonDoesNothingWhileTheControllerIsModal)
{
    Make();
    OpenSmall();
    // The modal controller swallows the click: the view stays small.
    m_controller.modal = true;
    ClickRulesButton();
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kSmall);
}

TEST_F(CHelpDeskTest, ClosingTheFirstRulesWindowGivesTheDeferredHintAtOnce)
{
    Make();
    OpenSmall();
    m_controller.hintDeferred = true;
    // The first click clears the deferred flag, gives one hint and queues timers at 0 and 7.5 s.
    ClickRulesButton();
    EXPECT_FALSE(m_controller.hintDeferred);
    EXPECT_EQ(m_controller.hints, 1);
    ASSERT_EQ(m_controller.autoHintTimers.size(), 2u);
    EXPECT_FLOAT_EQ(m_controller.autoHintTimers[0], 0.0f);
    EXPECT_FLOAT_EQ(m_controller.autoHintTimers[1], 7.5f);
    // A second click gives no further hint.
    ClickRulesButton();
    EXPECT_EQ(m_controller.hints, 1);
}

TEST_F(CHelpDeskTest, ABonusLevelHasNoBigView)
{
    m_controller.mode = kModeBonusLevel;
    Make(25, false, false);
    OpenSmall();
    // The request for the big view is refused, yet the 2 s timer is still stored.
    m_pDesk->SetView(CHelpDesk::kBig, 2.0f);
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kSmall);
    EXPECT_EQ(m_pDesk->GetPreviousView(), CHelpDesk::kSmall);
    EXPECT_FLOAT_EQ(m_pDesk->GetViewTimer(), 2.0f);
}

TEST_F(CHelpDeskTest, ATimedViewReturnsToTheViewBeforeIt)
{
    Make();
    OpenSmall();
    // 0.3 s at 0.05 s a frame: the view is still hidden after 5 frames (0.25 s) and has been left
    // after 7 (0.35 s).
    m_pDesk->SetView(CHelpDesk::kHidden, 0.3f);
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kHidden);
    EXPECT_FALSE(m_pDesk->GetSlide()->IsVisible());
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kHidden);
    // When the timer runs out the desk goes back to the small view through its opening, hence the
    // Settle.
    Frame();
    Frame();
    EXPECT_NE(m_pDesk->GetView(), CHelpDesk::kHidden);
    Settle();
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kSmall);
}

TEST_F(CHelpDeskTest, ComboMessagesReplaceTheRulesUntilTheRulesAreAskedBack)
{
    Make();
    OpenSmall();
    // Category 1, chain 9 shows text_mess_12 in place of the rules until ShowRulesText is called.
    m_pDesk->ShowComboMessage(1, 9);
    EXPECT_EQ(m_pDesk->GetTextMode(), CHelpDesk::kComboMessage);
    EXPECT_EQ(m_pDesk->GetTextEffect(), "text_mess_12");
    m_pDesk->ShowRulesText();
    EXPECT_EQ(m_pDesk->GetTextMode(), CHelpDesk::kRulesText);
    EXPECT_EQ(m_pDesk->GetTextEffect(), "rules_1_short");
    // In the big view a combo message is not shown at all: the rules stay.
    ClickRulesButton();
    Settle();
    m_pDesk->ShowComboMessage(0, 1);
    EXPECT_TRUE(m_pDesk->GetText()->IsVisible());
    EXPECT_EQ(m_pDesk->GetTextMode(), CHelpDesk::kRulesText);
    EXPECT_EQ(m_pDesk->GetTextEffect(), "rules_1_long");
}

TEST_F(CHelpDeskTest, TextLinksBecomeClickAreasThatLightTheirPlaces)
{
    Make();
    OpenSmall();
    // The short rules text holds one link and no marks.
    ASSERT_EQ(m_pDesk->GetLinkAreaCount(), 1);
    EXPECT_EQ(m_pDesk->GetMarkButtonCount(), 0);
    CFObject* link = m_pDesk->GetLinkArea(0);
    EXPECT_EQ(link->GetTag(), 4);
    float x = 0, y = 0, w = 0, h = 0;
    link->GetRect(&x, &y, &w, &h);
    EXPECT_EQ(static_cast<int>(w), 16);  // "AB": 9 + 7
    EXPECT_GT(h, 0.0f);

    float cx = 0, cy = 0;
    Centre(link, cx, cy);
    Frame(cx, cy);
    EXPECT_EQ(m_pMouse->GetShape(), 1);
    // An unknown link number only logs a warning and fires nothing.
    link->SetTag(12);  // a link number that names no place type
    Frame(cx, cy, ScriptedMouse::kPress);
    Frame(cx, cy, ScriptedMouse::kRelease);
    EXPECT_TRUE(m_controller.fireTypes.empty());
    EXPECT_TRUE(m_fake->HasLogLine("[W] Rules link 12 names no place type: skipped"));
    link->SetTag(4);
    Frame(cx, cy, ScriptedMouse::kPress);
    Frame(cx, cy, ScriptedMouse::kRelease);
    ASSERT_EQ(m_controller.fireTypes.size(), 1u);
    // Link tag 4 fires place type 3, one less than the tag; mark tag 5 below fires type 4.
    EXPECT_EQ(m_controller.fireTypes[0], 3);
    EXPECT_FLOAT_EQ(m_pDesk->GetViewTimer(), 2.0f);  // a fire of 3 s, less one second
    Frame(600, 500);
    EXPECT_EQ(m_pMouse->GetShape(), 0);
}

TEST_F(CHelpDeskTest, TheBigTextsMarkPartsGetButtonsAndEveryRebuildReplacesThem)
{
    Make();
    OpenSmall();
    ClickRulesButton();
    Settle();
    ASSERT_EQ(m_pDesk->GetView(), CHelpDesk::kBig);
    // The long text adds one mark button (tag 5) to the one link area.
    ASSERT_EQ(m_pDesk->GetMarkButtonCount(), 1);
    EXPECT_EQ(m_pDesk->GetMarkButton(0)->GetTag(), 5);
    EXPECT_EQ(m_pDesk->GetMarkButton(0)->GetAttachedAnimation(0)->GetName(), "question_mark");
    EXPECT_EQ(m_pDesk->GetLinkAreaCount(), 1);
    const int roots = m_pDesk->GetInput()->GetRootCount();
    EXPECT_EQ(roots, 3);  // the catcher, the mark button, the link area

    // A combo leaves the big text and its buttons as they are.
    m_pDesk->ShowComboMessage(2, 3);
    EXPECT_TRUE(m_pDesk->GetText()->IsVisible());
    ASSERT_EQ(m_pDesk->GetMarkButtonCount(), 1);
    EXPECT_EQ(m_pDesk->GetInput()->GetRootCount(), 3);
    Frame();

    // A link click in the big view shows the small view for the fire's time, then the big one.
    m_controller.fireSeconds = 3.0f;
    float cx = 0, cy = 0;
    Centre(m_pDesk->GetMarkButton(0), cx, cy);
    Click(cx, cy);
    ASSERT_EQ(m_controller.fireTypes.size(), 1u);
    EXPECT_EQ(m_controller.fireTypes[0], 4);
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kOpeningSmall);
    Settle();
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kSmall);
    // Back in the small view the mark button is dropped, so input has one root fewer.
    EXPECT_EQ(m_pDesk->GetMarkButtonCount(), 0);
    EXPECT_EQ(m_pDesk->GetInput()->GetRootCount(), 2);
    m_pDesk->ShowComboMessage(1, 9);  // told in the small view meanwhile
    // At most 60 frames (3 s): the small view must give way to the big one.
    for (int i = 0; i < 60 && m_pDesk->GetView() == CHelpDesk::kSmall; ++i)
        Frame();
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kOpeningBig);
    Settle();
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kBig);
    // The big window comes back with the rules, and the buttons follow the reloaded text's parts.
    EXPECT_TRUE(m_pDesk->GetText()->IsVisible());
    EXPECT_EQ(m_pDesk->GetTextEffect(), "rules_1_long");
    ASSERT_EQ(m_pDesk->GetMarkButtonCount(), 1);
    const CFAnimationInstance* mark = m_pDesk->GetMarkButton(0)->GetAttachedAnimation(0);
    ASSERT_NE(mark->GetParent(), nullptr);
    // The mark's animation hangs two levels under the text, so it follows the reloaded text.
    EXPECT_EQ(mark->GetParent()->GetParent(), m_pDesk->GetText());
}

TEST_F(CHelpDeskTest, TheRulesButtonGlowsAtMostThreeTimesAKindAndThenReturnsToNormal)
{
    Make();
    OpenSmall();
    CFButton* button = m_pDesk->GetRulesButton();
    CFAnimationInstance* look = button->GetAttachedAnimation(0);
    // 0.2 s is 4 frames; after 5 frames the lock is released and the look is back on frame 0.
    m_pDesk->GlowRulesButton(0, 0.2f);
    EXPECT_TRUE(button->IsStateLocked());
    EXPECT_EQ(look->GetFirstFrame(), 1);  // "animation"
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(button->IsStateLocked());
    EXPECT_EQ(look->GetFirstFrame(), 0);  // "normal"

    m_pDesk->GlowRulesButton(0, 0.2f);
    m_pDesk->GlowRulesButton(0, 0.2f);
    for (int i = 0; i < 5; ++i)
        Frame();
    // Kind 0 has already glowed three times, so the fourth request is ignored.
    m_pDesk->GlowRulesButton(0, 0.2f);  // the fourth of kind 0
    EXPECT_FALSE(button->IsStateLocked());
    // The limit counts per kind: kind 255 still glows.
    m_pDesk->GlowRulesButton(255, 0.2f);  // another kind, the last one there is
    EXPECT_TRUE(button->IsStateLocked());
}

TEST_F(CHelpDeskTest, TheLearnButtonStartsTheTutorialOnlyWhenTheTableIsIdle)
{
    Make();
    OpenSmall();
    ClickRulesButton();
    Settle();
    ASSERT_EQ(m_pDesk->GetView(), CHelpDesk::kBig);
    CFButton* learn = m_pDesk->GetLearnButton();
    float cx = 0, cy = 0;
    Centre(learn, cx, cy);
    ASSERT_GT(cx, 0.0f);

    // While the table replays, a click on learn neither starts the tutorial nor changes the view.
    m_controller.replaying = true;
    Click(cx, cy);
    EXPECT_EQ(m_controller.learnStarts, 0);
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kBig);

    m_controller.replaying = false;
    Click(cx, cy);
    EXPECT_EQ(m_controller.learnStarts, 1);
    // A start shrinks the desk to the small view and hides the learn button at once.
    EXPECT_EQ(m_pDesk->GetView(), CHelpDesk::kOpeningSmall);
    EXPECT_FALSE(learn->IsVisible());
}

TEST_F(CHelpDeskTest, HidingTheDeskHidesSlideTextAndLearnButton)
{
    Make();
    OpenSmall();
    // The text's show animation keeps the desk busy; 20 frames (1 s) see it finish.
    EXPECT_TRUE(m_pDesk->IsBusy());  // the text's "show"
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_FALSE(m_pDesk->IsBusy());
    // With no delay, hiding takes effect at once; no frame is needed.
    m_pDesk->SetView(CHelpDesk::kHidden, 0);
    EXPECT_FALSE(m_pDesk->GetSlide()->IsVisible());
    EXPECT_FALSE(m_pDesk->GetText()->IsVisible());
    EXPECT_FALSE(m_pDesk->GetLearnButton()->IsVisible());
}
