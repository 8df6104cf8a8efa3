// CCardTableRender.cpp: the table's drawing order, which decides what covers what.
#include "table/CCardTable.h"

#include "framework/CFAnimationGroup.h"
#include "table/CCard.h"
#include "table/CCardFlight.h"
#include "table/CCursorHand.h"
#include "table/CRainEffect.h"
#include "table/ITableHost.h"

namespace {
// Layers are drawn in the order RenderUnderHand calls them, so each later layer covers the earlier
// ones and kOther flights lie over every deck and pop flight.
enum EFlightLayer { kDeckDown, kDeckUp, kPopUp, kPopDown, kOther };

// Flights into the deck and onto the deck's pop place lie below the other flights; within the
// deck's faces, the order of their arrival decides.
EFlightLayer LayerOf(const CCardFlight& flight)
{
    // A card counts as face up once GetFaceUp passes 0.5, so a card that turns in flight changes
    // layer halfway through its turn.
    const bool up = flight.card->GetFaceUp() > 0.5f;
    if (flight.target->type == kPlaceDeck)
        return up ? kDeckUp : kDeckDown;
    if (flight.target->type == kPlacePop)
        return up ? kPopUp : kPopDown;
    return kOther;
}
}  // namespace

void CCardTable::Render()
{
    // Everything on the table is drawn before the cursor hand, so the hand and the cards it holds
    // cover all of it.
    RenderUnderHand();
    RenderHand();
}

void CCardTable::RenderHand()
{
    m_pCursorHand->Render();
}

void CCardTable::RenderUnderHand()
{
    if (m_pBackGroup != nullptr)
        m_pBackGroup->Render();
    // While the rain runs, it draws the cards that FillCascade gave it, so the places, particles
    // and flights are left out to keep each card from being drawn twice.
    if (m_pRain == nullptr || !m_pRain->IsRunning()) {
        for (const auto& place : m_Places)
            place->RenderShadows();
        for (const auto& place : m_Places)
            place->RenderCards();
        m_pInterface->RenderParticles();
        // Each flight's card and shadow are placed before the hand's shadows and before any flight
        // card is drawn.
        for (const auto& flight : m_MoveCards)
            flight->PlaceCardAndShadow();
        HandPlace()->RenderShadows();
        RenderFlightLayer(kDeckDown, false);
        // With reverse set, the first flight in m_MoveCards is drawn last and so lies on top; for
        // example, of flights A, B, C into the face-up deck, A covers B and C.
        RenderFlightLayer(kDeckUp, true);
        RenderFlightLayer(kPopUp, false);
        RenderFlightLayer(kPopDown, true);
        RenderFlightLayer(kOther, false);
    }
    if (m_pRain != nullptr)
        m_pRain->Render();
    if (m_pFrontGroup != nullptr)
        m_pFrontGroup->Render();
}

void CCardTable::RenderFlightLayer(int layer, bool reverse)
{
    const std::size_t n = m_MoveCards.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Each layer walks the whole list and draws only its own flights, so the order within a
        // layer stays the list's order.
        CCardFlight& flight = *m_MoveCards[reverse ? n - 1 - k : k];
        if (LayerOf(flight) == layer)
            flight.DrawCard();
    }
}

// ---- Fire on the places the rules name -----------------------------------------------------------

void CCardTable::ShowPlaceFire(int type)
{
    // All fires stop first, so only the places named by this call burn, and a place with no fire
    // animation stays dark.
    for (const auto& place : m_Places)
        place->StopFire();
    for (const auto& place : m_Places) {
        const bool named = place->type == type || (type == kPlaceHouse && place->type == kPlaceSecondHouse);
        if (named && place->GetFireAnim() != nullptr)
            place->ShowFire(place->x, place->y);
    }
}

float CCardTable::GetPlaceEffectDuration() const
{
    for (const auto& place : m_Places) {
        const float seconds = place->GetFireDuration();
        // The first place with a non-negative duration decides; if none has one, the effect lasts
        // 2 seconds.
        if (seconds >= 0.0f)
            return seconds;
    }
    return 2.0f;
}

// ---- Win cascade ------------------------------------------------------------------------------

void CCardTable::StartCascade(int mode, int limit, int sparkles, float seconds)
{
    m_pRain->Clear();
    m_pRain->SetZoom(m_Level.fZoom);
    m_pRain->Setup(mode, limit, sparkles);
    // Cards are added after Setup and before Start, so the rain starts with every pile card in it.
    FillCascade();
    m_pRain->Start(seconds);
}

void CCardTable::StopCascade()
{
    if (m_pRain->IsRunning())
        m_pRain->Stop();
}

// Every card of every place, places in table order and cards from the bottom, at its pose now.
void CCardTable::FillCascade()
{
    for (const auto& place : m_Places) {
        for (CCard* card : place->pile)
            m_pRain->AddCard(card, static_cast<int>(card->RenderX_curr), static_cast<int>(card->RenderY_curr), 0);
    }
}

void CCardTable::StartWinCascade()
{
    int story = -1, bonus = -1, hardcore = -1;
    GoldIndexes(story, bonus, hardcore);
    const int choice = m_pInterface->ChooseCascade(story, bonus, hardcore);
    if (choice == ITableHost::kCascadeBursts) {
        // Bursts use a limit of 150, 10 sparkles and 0 seconds; the other choices use 100, no
        // sparkles and 7 seconds.
        StartCascade(CRainEffect::kBursts, 150, 10, 0.0f);
        return;
    }
    int mode = CRainEffect::kShower;
    // A celebration switches to bursts only when the roll is above 50.
    if (choice == ITableHost::kCascadeCelebration && RandomInt(0, 100) > 50)
        mode = CRainEffect::kBursts;
    StartCascade(mode, 100, 0, 7.0f);
}
