/*
** The electric supply: pick-up gaps, the line-voltage lamp and the engine-kill
** switch.
**
** A gap beacon (type 20, its data the gap's length in metres) is taken to
** start at the location of the last frame. Each pick-up, lying its configured
** distance behind the train's location, enters the gap when the train has run
** that distance past the gap's start and leaves it one gap length later: the
** beacon becomes one pair of events per pick-up, appended to a queue. While
** the train runs forward, every event the location has passed fires, in queue
** order, and the configured reaction caps the power through a held request.
**
** Invariant: gaplist holds, in creation order, the not yet fired events of
** every gap queued since InitPowerControl; each pick-up's entering event comes
** directly before its leaving event, at a smaller location. Requests held are
** exactly these: in the cutting mode one notch-0 request per fired entering
** event whose leaving event has not fired (gapCuts); in the all-gapped mode at
** most one notch-0 cut (cutHeld); in the proportional mode the caps for 1..g
** gapped pick-ups; and one notch-0 request while the engine is killed.
*/
#include "powercontrol.h"

#include "beacons.h"
#include "confload.h"
#include "probe.h"
#include "tools.h"
#include "traincontrol.h"

#include <cmath>
#include <new>

/* Reactions of "ElecGap/ThrtlEffect="; any value but these is the proportional reaction. */
static const int32_t GAPS_IGNORED = 0;
static const int32_t GAP_CUTS_EACH = 2;     /* every gapped pick-up cuts the power */
static const int32_t GAP_CUTS_ALL = 3;      /* the power is cut only while every pick-up is gapped */

/* The line-voltage lamp's two states. */
static const int32_t VOLTS_PRESENT = 1;
static const int32_t VOLTS_ABSENT = 0;

struct GapEvent {
    double    location;    /* m: route location at which the event fires */
    bool      entering;    /* true: a pick-up enters the gap; false: it leaves it */
    GapEvent* next;
};

static GapEvent* gaplist = nullptr;     /* the event queue, in creation order */
/* m: the smallest location of a queued event, HUGE_VAL with none, so that a
   frame in which no event fires need not walk the queue. */
static double    nextGapEvent = HUGE_VAL;
static int32_t   pickupPoints = 1;      /* pick-ups on the train (values of "ElecPickUpPositions="), at least 1 */
static int32_t   gappedPickups = 0;     /* g: pick-ups in a gap now (proportional and all-gapped modes) */
static int32_t   gapCuts = 0;           /* notch-0 requests held by gapped pick-ups (cutting mode) */
static bool      cutHeld = false;       /* the all-gapped mode's one notch-0 cut is held */
static bool      reminder = false;      /* the engine kill is engaged, holding a notch-0 request */
static bool      initialized = false;

static void FreeGaps()
{
    while (gaplist != nullptr) {
        GapEvent* next = gaplist->next;
        delete gaplist;
        gaplist = next;
    }
    nextGapEvent = HUGE_VAL;
}

static void ShowVolts(int32_t value)
{
    SetPanelOpt(OPT_Volt_bmp, value);
}

/* The notch that g gapped pick-ups leave available: P - k, where k is the
   share of gapped pick-ups of the power notches, rounded half up. */
static int32_t ProportionalCap(int32_t gapped)
{
    int32_t notches = PowerNotches();
    int32_t k = ToInt(static_cast<double>(gapped) / pickupPoints * notches + 0.5);
    return notches - k;
}

/* Queues the events of one gap of the given length, starting at the location
   of the last frame, pick-up by pick-up. */
static void CreateGap(int32_t length)
{
    GapEvent** tail = &gaplist;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    double start = gState.routeLocation;
    for (const OptionNode* p = &gOpts[OPT_ElecPickUpPositions]; p != nullptr; p = p->next) {
        GapEvent* leaving = new (std::nothrow) GapEvent{start + p->value + length, false, nullptr};
        GapEvent* entering = new (std::nothrow) GapEvent{start + p->value, true, leaving};
        if (leaving == nullptr || entering == nullptr) {
            /* Out of memory: the pick-ups queued so far keep their pairs. */
            delete leaving;
            delete entering;
            return;
        }
        *tail = entering;
        tail = &leaving->next;
        nextGapEvent = std::fmin(nextGapEvent, std::fmin(entering->location, leaving->location));
    }
}

static void CutEach(bool entering)
{
    if (entering) {
        ++gapCuts;
        OperatePower(0, true);
        ShowVolts(VOLTS_ABSENT);
    } else {
        if (gapCuts > 0) {
            --gapCuts;
            OperatePower(0, false);
        }
        ShowVolts(VOLTS_PRESENT);
    }
}

static void CutAll(bool entering)
{
    if (entering) {
        ++gappedPickups;
        if (gappedPickups == pickupPoints && !cutHeld) {
            cutHeld = true;
            OperatePower(0, true);
            ShowVolts(VOLTS_ABSENT);
        }
    } else if (gappedPickups > 0) {
        --gappedPickups;
        if (gappedPickups == 0 && cutHeld) {
            cutHeld = false;
            OperatePower(0, false);
            ShowVolts(VOLTS_PRESENT);
        }
    }
}

/* Caps beyond 0..P (g above the pick-up count, under overlapping gaps) are
   refused by the counters on adding and withdrawing alike, so pairs stay even. */
static void CapProportionally(bool entering)
{
    if (entering) {
        ++gappedPickups;
        OperatePower(ProportionalCap(gappedPickups), true);
    } else if (gappedPickups > 0) {
        OperatePower(ProportionalCap(gappedPickups), false);
        --gappedPickups;
    }
    ShowVolts(gappedPickups == pickupPoints ? VOLTS_ABSENT : VOLTS_PRESENT);
}

static void FireGapEvent(int32_t mode, bool entering)
{
    if (mode == GAP_CUTS_EACH)
        CutEach(entering);
    else if (mode == GAP_CUTS_ALL)
        CutAll(entering);
    else
        CapProportionally(entering);
}

void InitPowerControl()
{
    initialized = true;
    FreeGaps();
    gappedPickups = 0;
    gapCuts = 0;
    cutHeld = false;
    reminder = false;
    pickupPoints = OptCount(OPT_ElecPickUpPositions);
    ShowVolts(VOLTS_PRESENT);
}

void DestroyPowerControl()
{
    if (initialized)
        FreeGaps();
}

void PowerControl()
{
    int32_t mode = Opt(OPT_ElecGap_ThrtlEffect);
    if (mode == GAPS_IGNORED)
        return;
    /* Standing or running back, no pick-up moves on through a gap. */
    if (!(gState.trainSpeed > 0.0f))
        return;
    double location = gState.routeLocation;
    if (!(nextGapEvent < location))
        return;
    double next = HUGE_VAL;
    GapEvent** link = &gaplist;
    while (*link != nullptr) {
        GapEvent* event = *link;
        if (event->location < location) {
            *link = event->next;
            bool entering = event->entering;
            delete event;
            FireGapEvent(mode, entering);
        } else {
            next = std::fmin(next, event->location);
            link = &event->next;
        }
    }
    nextGapEvent = next;
}

void PowerBeacon(ATS_BEACONDATA beacon)
{
    if (beacon.beaconType != BEACON_GAP || Opt(OPT_ElecGap_ThrtlEffect) == GAPS_IGNORED)
        return;
    /* A negative length would put each leaving event before its entering one,
       withdrawing a cap before requesting it: such a beacon is no gap. */
    if (beacon.beaconData <= 0)
        return;
    CreateGap(beacon.beaconData);
}

void PowerControlKeyPressed(int32_t key)
{
    if (!KeyMatches(OPT_EnginKill_key, key))
        return;
    reminder = !reminder;
    OperatePower(0, reminder);
    SetPanelOpt(OPT_EnginKill_bmp, reminder ? 1 : 0);
}

#ifdef FOOTPLATE_PROBE
bool ProbeEngineKillHeld() { return reminder; }

int32_t ProbeGapPowerCount(int32_t notch)
{
    int32_t mode = Opt(OPT_ElecGap_ThrtlEffect);
    if (mode == GAPS_IGNORED || notch < 0 || notch > PowerNotches())
        return 0;
    if (mode == GAP_CUTS_EACH)
        return notch == 0 ? gapCuts : 0;
    if (mode == GAP_CUTS_ALL)
        return notch == 0 && cutHeld ? 1 : 0;
    int32_t count = 0;
    for (int32_t g = 1; g <= gappedPickups; ++g)
        count += ProportionalCap(g) == notch;
    return count;
}
#endif
