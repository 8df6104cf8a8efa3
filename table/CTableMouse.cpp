// CTableMouse.cpp: the mouse handling of the card table: pick, drag, drop, click, double click.
#include "table/CTableMouse.h"

#include "app/Globals.h"
#include "framework/CFMouse.h"
#include "framework/TraceEvent.h"
#include "table/CCard.h"
#include "table/CCardFlight.h"
#include "table/CCardTable.h"
#include "table/CCursorHand.h"
#include "table/CMoveFinder.h"
#include "table/CScoreKeeper.h"
#include "table/CSpecialActions.h"
#include "table/ITableHost.h"

#include <cassert>

namespace {
// Duration passed to GlowRulesButton on each refused pick or drop in this file; kGlowRules is the
// first argument of those same calls.
constexpr float kGlowSeconds = 2.0f;
constexpr int kGlowRules = 1;

// The places SendHome tries as targets for a double-clicked or right-clicked card.
bool TakesDoubleClick(const CPlace& place)
{
    return IsHouseType(place.type) || place.type == kPlaceDiscard;
}

// A hit on a lower card of a fanned pile does not count: only the top card, or the empty place.
int TouchedTop(const CPlace& place, int px, int py, int w, int h, int top, int& dx, int& dy)
{
    // The place's HitTest answers a card index, -2 for its empty rectangle, or -1 for a miss. The
    // grip point is tried first; if it lands on the top (or on the empty place when top is -2),
    // that answer stands.
    int answer = place.HitTest(px, py, dx, dy);
    if (answer == top)
        return answer;
    // Otherwise the four corners of the held card's rectangle are tried, with w and h as half the
    // card size, so a stack overlapping a top card by one corner still counts.
    const int corners[4][2] = {{px - w, py - h}, {px + w, py - h}, {px + w, py + h}, {px - w, py + h}};
    for (const auto& c : corners) {
        answer = place.HitTest(c[0], c[1], dx, dy);
        if (answer == top)
            return answer;
    }
    // No corner reached the top. Top is never -1, so callers comparing the answer against top
    // reject this.
    return -1;
}

// Does nothing when there is no mouse instance.
void SetMouseShape(int shape)
{
    if (CFMouse* mouse = CFMouse::GetInstance())
        mouse->SetShape(shape);
}
}  // namespace

// ---- The sample ------------------------------------------------------------------------------

void CTableMouse::SampleMouse()
{
    MouseSample& s = m_sample;
    // Cleared every frame so an event from an earlier frame cannot carry over when the mouse is
    // missing or another button is active.
    s.m_nButtonEvent = CFMouse::kEventNone;
    s.m_bRightRelease = false;
    int rightEvent = CFMouse::kEventNone;
    if (const CFMouse* mouse = CFMouse::GetInstance()) {
        // The position is read even when the events below get filtered out, so hit tests still
        // follow the pointer during a replay or help window.
        mouse->GetPosition(s.m_fMouseX, s.m_fMouseY);
        // Only the active button's event is read: the left button feeds the button events, the
        // right button only the release flag.
        const int active = mouse->GetActiveButton();
        if (active == CFMouse::kButtonLeft) {
            s.m_nRawButtonEvent = mouse->GetButtonEvent();
            s.m_nPrevButtonEvent = mouse->GetPreviousButtonEvent(CFMouse::kButtonLeft);
            s.m_nButtonEvent = s.m_nRawButtonEvent;
        } else if (active == CFMouse::kButtonRight) {
            rightEvent = mouse->GetButtonEvent();
            s.m_bRightRelease = rightEvent == CFMouse::kEventReleased;
        }
    }
    // Captured before the filter below clears the events, so the press-taken bookkeeping still
    // sees every real release.
    const bool leftReleased = s.m_nButtonEvent == CFMouse::kEventReleased;
    const bool rightReleased = s.m_bRightRelease;
    // A replay owns the mouse, and so does the big help window under it; while the pause's panel
    // is out or slides, the table is not even shown. But a release that ends a drag is the
    // table's wherever it falls: held cards always land or fly back.
    ITableHost* host = m_table.GetHost();
    const bool endsDrag = leftReleased && m_table.IsHolding();
    // A replay blocks even the release that ends a drag; help and a hidden table block everything
    // else.
    if (host->IsReplaying() || (!endsDrag && (host->IsHelpWindowShown() || !host->IsTableShown()))) {
        s.m_nButtonEvent = CFMouse::kEventNone;
        s.m_bRightRelease = false;
        rightEvent = CFMouse::kEventNone;
    }
    // A release clicks only when the table took its press: the press that ended the pause, or
    // one that a window or the sliding panel took, leaves nothing for the table to act on.
    auto isPress = [](int event) { return event == CFMouse::kEventPressed || event == CFMouse::kEventDoubleClick; };
    // Only a press that survived the filter marks the left press as taken.
    if (isPress(s.m_nButtonEvent))
        m_bLeftPressTaken = true;
    // Every real left release clears the flag. It is turned into no event unless the table took
    // the press or the release ends a drag.
    if (leftReleased) {
        if (!m_bLeftPressTaken && !endsDrag)
            s.m_nButtonEvent = CFMouse::kEventNone;
        m_bLeftPressTaken = false;
    }
    // rightEvent was cleared by the filter, so a right press during a replay or help window is
    // never recorded.
    if (isPress(rightEvent))
        m_bRightPressTaken = true;
    if (rightReleased) {
        if (!m_bRightPressTaken)
            s.m_bRightRelease = false;
        m_bRightPressTaken = false;
    }
    // HandleMouse reads this copy. SwallowClick later clears only m_nButtonEvent; SetEvent
    // replaces this one.
    s.m_nMouseEvent = s.m_nButtonEvent;
}

// Reads m_nMouseEvent, so it follows SetEvent but not SwallowClick.
bool CTableMouse::IsPressed() const
{
    return m_sample.m_nMouseEvent == CFMouse::kEventPressed;
}

bool CTableMouse::IsReleased() const
{
    return m_sample.m_nMouseEvent == CFMouse::kEventReleased;
}

void CTableMouse::SwallowClick()
{
    m_sample.m_nButtonEvent = CFMouse::kEventNone;
}

void CTableMouse::SwallowRawClick()
{
    m_sample.m_nButtonEvent = CFMouse::kEventNone;
    m_sample.m_nRawButtonEvent = CFMouse::kEventNone;
}

void CTableMouse::PointAt(float x, float y)
{
    m_sample.m_fMouseX = x;
    m_sample.m_fMouseY = y;
}

void CTableMouse::SetEvent(int event)
{
    m_sample.m_nMouseEvent = event;
}

// DoubleClickCard acts only when lastEvent is kEventReleased; any other value makes it treat the
// event as a leaked release.
void CTableMouse::SetPendingDoubleClick(int lastEvent)
{
    m_bDblPending = true;
    m_sample.m_nLastMouseEvent = lastEvent;
}

// ---- Hit tests -------------------------------------------------------------------------------

std::optional<PlaceHit> CTableMouse::HitTest(bool fromTop) const
{
    const int n = m_table.PlaceCount();
    // The float position is truncated toward zero for the integer hit tests.
    const int px = static_cast<int>(m_sample.m_fMouseX);
    const int py = static_cast<int>(m_sample.m_fMouseY);
    for (int k = 0; k < n; ++k) {
        // With fromTop and n = 3, the order is places 2, 1, 0; otherwise 0, 1, 2.
        const int i = fromTop ? n - 1 - k : k;
        const CPlace& place = *m_table.GetPlace(i);
        // An invisible place is still hit while it holds cards.
        if (!place.visible && place.pile.empty())
            continue;
        PlaceHit hit;
        const int answer = place.HitTest(px, py, hit.dx, hit.dy);
        if (answer == -1)
            continue;
        hit.place = i;
        // The place's -2 for its empty rectangle becomes card -1 in PlaceHit.
        hit.card = answer == -2 ? -1 : answer;
        return hit;
    }
    return std::nullopt;
}

std::optional<PlaceHit> CTableMouse::FindDropPlace(bool checkRules, bool nearest) const
{
    const CPlace* hand = m_table.HandPlace();
    if (hand == nullptr)
        return std::nullopt;
    // Half the card size, the offsets TouchedTop uses to reach the held card's corners.
    const int w = m_table.GetCardSize().m_nCardWidth / 2;
    const int h = m_table.GetCardSize().m_nCardHeight / 2;
    // The grip point: the hand place's position plus the offset inside the picked card that
    // PressCard stored.
    const int px = hand->x + hand->x_offset;
    const int py = hand->y + hand->y_offset;
    std::optional<PlaceHit> found;
    float best = 0;
    for (int i = 0; i < m_table.PlaceCount(); ++i) {
        const CPlace& place = *m_table.GetPlace(i);
        // -2 matches the code place.HitTest gives an empty rectangle, so TouchedTop can compare
        // its answers directly.
        const int top = place.pile.empty() ? -2 : place.TopIndex();
        // The drop test names an empty place's top as -1; the hit test as -2.
        if (checkRules && !m_table.GetMoveFinder()->CanDrop(i, place.TopIndex(), m_table.HandPlace(),
                                                             m_table.GetCursorHand()->srcPlace))
            continue;
        PlaceHit hit;
        // Only the top card or the empty rectangle counts as a target; a lower card of a fan does
        // not.
        if (TouchedTop(place, px, py, w, h, top, hit.dx, hit.dy) != top)
            continue;
        // The squared distance from the grip to the place's anchor; comparing squares picks the
        // same nearest place without a square root.
        const float d = static_cast<float>((px - place.x) * (px - place.x) + (py - place.y) * (py - place.y));
        // The strict comparison keeps the earlier place on a tie.
        if (found && d >= best)
            continue;
        best = d;
        hit.place = i;
        hit.card = top == -2 ? -1 : top;
        found = hit;
        // Without nearest, the first touched place in place order wins.
        if (!nearest)
            break;
    }
    return found;
}

// ---- One frame ---------------------------------------------------------------------------------

void CTableMouse::HandleMouse()
{
    CCursorHand& hand = *m_table.GetCursorHand();
    int event = m_sample.m_nMouseEvent;
    // A requested double click replaces this frame's event only while nothing is held. Setting the
    // last event to released lets DoubleClickCard pass its release check.
    if (!hand.IsHolding() && m_bDblRequest) {
        m_bDblRequest = false;
        event = CFMouse::kEventDoubleClick;
        m_sample.m_nLastMouseEvent = CFMouse::kEventReleased;
        m_bDblPending = true;
    }
    // A right click acts as a double click.
    if (!hand.IsHolding() && event == CFMouse::kEventNone && m_sample.m_bRightRelease) {
        event = CFMouse::kEventDoubleClick;
        m_sample.m_nLastMouseEvent = CFMouse::kEventReleased;
        m_bDblPending = true;
    }
    CCard* hovered = nullptr;
    if (event == CFMouse::kEventPressed) {
        PressCard();
    } else if (event == CFMouse::kEventDoubleClick) {
        // DoubleClickCard may rewrite event to released, and ReleaseMouse then runs below. Sending
        // a card home returns early, skipping the last-event and hover updates.
        if (DoubleClickCard(event))
            return;
    } else if (event != CFMouse::kEventReleased) {
        // Only frames without a press, double click or release look for a hover; the others leave
        // hovered null, which clears the hover below.
        hovered = HoverCard();
    }
    if (event == CFMouse::kEventReleased)
        ReleaseMouse();
    if (event != CFMouse::kEventNone)
        m_sample.m_nLastMouseEvent = event;
    // The hover timer restarts only when the hovered card changes.
    if (hovered != hand.hoverCard) {
        hand.hoverCard = hovered;
        hand.hoverTimer = hand.hoverPeriod;
    }
}

void CTableMouse::PressCard()
{
    CCursorHand& hand = *m_table.GetCursorHand();
    // While cards are held, a press picks nothing.
    const std::optional<PlaceHit> hit = hand.IsHolding() ? std::nullopt : HitTest(true);
    if (!hit)
        return;
    CPlace* place = m_table.GetPlace(hit->place);
    const int i = hit->card;
    // An empty place or a card the move finder refuses is not picked.
    if (i < 0 || !m_table.GetMoveFinder()->CanPick(hit->place, i)) {
        const CCard* card = i >= 0 ? place->GetCard(i) : nullptr;
        // Only a refused face-up card glows the rules button; a face-down card or an empty place
        // fails silently.
        if (card != nullptr && card->IsFaceUp()) {
            TraceEvent(GetGameTime(), L"incorrectPick", L"byRules");
            m_table.GetHost()->GlowRulesButton(kGlowRules, kGlowSeconds);
        }
        return;
    }
    SetMouseShape(CFMouse::kShapeDrag);
    m_table.PlayRandom(m_table.Sounds().m_hSndCardGet);
    place->StopGhosts();
    // Kept for returning refused cards, for scoring and for the same-place check in ReleaseMouse.
    hand.srcPlace = place;
    CPlace* held = hand.place.get();
    held->x_offset = hit->dx;
    held->y_offset = hit->dy;
    held->k_squeeze = place->k_squeeze;
    // Pile size 7 with i = 4 lifts 3 cards into slots 0, 1 and 2.
    const int lifted = place->Size() - i;
    // MoveCard removes the card at i, so i stays fixed while the pile shrinks to i.
    for (int slot = 0; place->Size() > i; ++slot) {
        place->pile[static_cast<std::size_t>(i)]->SetMoveTime(0.0f);
        CCardFlight* flight = place->MoveCard(i, held, CardMove::Up(0.1f).After(kAtOnce).Into(slot).JoiningAtOnce());
        // A failed move leaves the pile unchanged; breaking here keeps the loop from running
        // forever.
        if (flight == nullptr)
            break;
        flight->SpawnPickSparkles(slot, slot == lifted - 1, slot == lifted - 2);
    }
}

CCard* CTableMouse::HoverCard()
{
    // Without held cards, the top-most card under the mouse is the hover; an empty place gives
    // none.
    if (!m_table.IsHolding()) {
        const std::optional<PlaceHit> hit = HitTest(true);
        return hit && hit->card >= 0 ? m_table.GetPlace(hit->place)->GetCard(hit->card) : nullptr;
    }
    // The card that would receive the held stack lights up for this frame.
    const std::optional<PlaceHit> drop = FindDropPlace(true, true);
    if (drop && drop->card >= 0) {
        if (CCard* target = m_table.GetPlace(drop->place)->GetCard(drop->card))
            target->SetGhost(kAtOnce, kAtOnce);
    }
    return nullptr;
}

bool CTableMouse::DoubleClickCard(int& event)
{
    if (!m_bDblPending)
        return false;
    m_bDblPending = false;
    // If the last event was not a release, the event is turned into a release so HandleMouse still
    // runs ReleaseMouse.
    if (m_sample.m_nLastMouseEvent != CFMouse::kEventReleased) {
        event = CFMouse::kEventReleased;
        m_engine.Log("[E] MOUSE_UP event leak detected!");
        return false;
    }
    const std::optional<PlaceHit> hit = HitTest(true);
    if (!hit || hit->card == -1)
        return false;
    CPlace* place = m_table.GetPlace(hit->place);
    const int i = hit->card;
    const CCard* card = place->GetCard(i);
    // Deck cards, missing cards and face-down cards never go home by double click.
    if (place->type == kPlaceDeck || card == nullptr || !card->IsFaceUp())
        return false;
    // Flights of the clicked card and every card above it end before the pick check.
    m_table.CancelFlightsOf(std::vector<CCard*>(place->pile.begin() + i, place->pile.end()));
    if (!m_table.GetMoveFinder()->CanPick(hit->place, i)) {
        TraceEvent(GetGameTime(), L"doubleClick", L"cannotPick");
        return false;
    }
    place->StopGhosts();
    // A pickable card below the top only has its ghosts stopped; only the top card is sent.
    if (i != place->TopIndex())
        return false;
    return SendHome(place, hit->place, i);
}

// The first house or discard place, in the level's order, that accepts the card gets it.
bool CTableMouse::SendHome(CPlace* place, int placeIndex, int cardIndex)
{
    CCard* card = place->GetCard(cardIndex);
    CPlace* held = m_table.HandPlace();
    // A double click is only ever pending while the hand is empty: the trial drops borrow it.
    assert(held->pile.empty());
    // Places are tried in index order, and the first one that accepts gets the card.
    for (int q = 0; q < m_table.PlaceCount(); ++q) {
        CPlace* target = m_table.GetPlace(q);
        if (q == placeIndex || !TakesDoubleClick(*target))
            continue;
        // The card is pushed into the empty hand only to ask CanDrop, then popped before anything
        // else, so the hand stays empty.
        held->pile.push_back(card);
        const bool accepts = m_table.GetMoveFinder()->CanDrop(q, target->TopIndex(), held, place);
        held->pile.pop_back();
        if (!accepts)
            continue;
        TraceEvent(GetGameTime(), L"doubleClick", L"validMove");
        TraceEvent(GetGameTime(), L"successCardMove", L"doubleClick");
        // The snapshot is requested before the score changes and the card moves.
        m_table.GetHost()->RequestUndoSnapshot();
        CScoreKeeper& keeper = *m_table.GetScoreKeeper();
        const LandingScore landing = keeper.ScoreMove(place, target, card);
        // Column and pop sources add their own bonus on top of the move's score.
        if (place->type == kPlaceColumn)
            keeper.AddScore(m_table.Scores().m_nScorePlaceToHouse, card);
        if (place->type == kPlacePop)
            keeper.AddScore(m_table.Scores().m_nScorePopdeckToHouse, card);
        place->MoveCard(cardIndex, target, CardMove::Up(0.5f).After(kAtOnce).Scored(landing).JoiningAtOnce());
        m_table.RequestMoveSearch();
        m_table.PlayEffect(m_table.Sounds().m_hSndCardBack);
        return true;
    }
    return false;
}

void CTableMouse::ReleaseMouse()
{
    ITableHost* host = m_table.GetHost();
    // Hint effects stop on every release, whether or not anything is held.
    host->StopHintEffects();
    CCursorHand& hand = *m_table.GetCursorHand();
    if (!hand.IsHolding()) {
        // The click test searches from the first place, while a press searches from the last
        // drawn.
        const std::optional<PlaceHit> hit = HitTest(false);
        if (!hit)
            return;
        SetMouseShape(CFMouse::kShapeNormal);
        const CPlace* place = m_table.GetPlace(hit->place);
        // For an empty place the index is -1, and card may then be null.
        const CCard* card = place->GetCard(hit->card);
        // A face-down card cannot be clicked while cards fly.
        if (place->type != kPlaceDeck && card != nullptr && m_table.IsFlying() && !card->IsFaceUp())
            return;
        // A press on this spot may have been refused, yet the release still clicks the place.
        m_table.ClickPlace(hit->place, hit->card, false);
        return;
    }
    SetMouseShape(CFMouse::kShapeNormal);
    CPlace* held = hand.place.get();
    // Held cards still flying up into the hand land at once before the drop test.
    m_table.CancelFlightsOf(held->pile);
    const std::optional<PlaceHit> drop = FindDropPlace(true, true);
    if (!drop) {
        // With no accepting place, the rules button glows only if the cards touched some place
        // other than their own.
        const std::optional<PlaceHit> touched = FindDropPlace(false, true);
        if (touched && m_table.GetPlace(touched->place) != hand.srcPlace)
            host->GlowRulesButton(kGlowRules, kGlowSeconds);
        TraceEvent(GetGameTime(), L"returnCards", L"noPlace");
        hand.Release();
        return;
    }
    CPlace* target = m_table.GetPlace(drop->place);
    // Rechecked with the card index from FindDropPlace, -1 for an empty place.
    if (!m_table.GetMoveFinder()->CanDrop(drop->place, drop->card, held, hand.srcPlace)) {
        TraceEvent(GetGameTime(), L"returnCards", L"incorrectDrop");
        host->GlowRulesButton(kGlowRules, kGlowSeconds);
        hand.Release();
        return;
    }
    // Dropping back on the source returns the cards with no move, snapshot or score.
    if (target == hand.srcPlace) {
        TraceEvent(GetGameTime(), L"returnCards", L"samePlace");
        hand.Release();
        return;
    }
    DropHeldCards(target);
}

void CTableMouse::ReturnHeldCards()
{
    // Does nothing while the hand is empty.
    CCursorHand& hand = *m_table.GetCursorHand();
    if (!hand.IsHolding())
        return;
    SetMouseShape(CFMouse::kShapeNormal);
    m_table.CancelFlightsOf(hand.place->pile);
    hand.Release();
    m_bDblRequest = false;  // no release of the player's sent them: no double click follows
}

void CTableMouse::DropHeldCards(CPlace* target)
{
    CCursorHand& hand = *m_table.GetCursorHand();
    CPlace* held = hand.place.get();
    // The bottom held card stands for the whole stack in scoring.
    CCard* bottom = held->GetCard(0);
    TraceEvent(GetGameTime(), L"successCardMove", L"normal");
    m_table.GetHost()->RequestUndoSnapshot();
    CScoreKeeper& keeper = *m_table.GetScoreKeeper();
    const LandingScore landing = keeper.ScoreMove(hand.srcPlace, target, bottom);
    // The column-to-column bonus needs more than one card moved between columns.
    if (hand.srcPlace != nullptr && hand.srcPlace->type == kPlaceColumn && target->type == kPlaceColumn &&
        held->Size() > 1)
        keeper.AddScore(m_table.Scores().m_nScorePlaceToPlace, bottom);
    m_table.GetSpecialActions()->SpendTakenCards();
    m_table.PlayRandom(m_table.Sounds().m_hSndCardPut);
    target->StopGhosts();
    bool first = true;
    // MoveCard(0) takes the bottom card each time and Into(target->Size()) appends it, so the
    // stack keeps its order; a failed move stops the loop.
    while (held->Size() > 0) {
        const LandingScore scored = first ? landing : LandingScore{};  // the first card carries the score
        if (held->MoveCard(0, target,
                           CardMove::Up(0.2f).After(kAtOnce).Into(target->Size()).Scored(scored).JoiningAtOnce()) ==
            nullptr)
            break;
        first = false;
    }
}
