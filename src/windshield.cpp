/*
** The windscreen: the wiper, its modes and blade, and the raindrops it clears.
**
** The blade is a panel element showing a position 0 to 100, stepped one
** position per period ("WiprCycl=" / 100 ms), at most MAX_STEPS_PER_FRAME
** steps a frame. Only at the park position does the blade consult the mode:
** there it rests (off), sets off at once (continuous) or after a pause
** (intermittent). Rain (beacon type 21, 0 to 100) makes drops appear on a row
** of panel elements, one drop event at a time at random intervals, and every
** blade step clears the drop under the blade.
**
** Invariant of the drop pool: dropList[0 .. unusedDrops-1] are the elements of
** the hidden drops and dropList[unusedDrops .. dropCount-1] those of the
** showing ones; dropListPos[d] is the slot holding drop d; a drop is showing
** exactly when its element holds 1. The drops first .. first + dropCount - 1
** all lie inside the host's panel array.
**
** The random draws come from one generator of our own, the same on every
** build, seeded at load and never again, so that every run, on every
** platform, shows the same raindrops.
*/
#include "windshield.h"

#include "beacons.h"
#include "confload.h"
#include "tools.h"

/* Rain intensities a beacon may give; 0 is dry. */
static const int32_t RAIN_MAX = 100;

/* The blade's travel, from one end stop to the other. */
static const int32_t BLADE_MIN = 0;
static const int32_t BLADE_MAX = 100;
/* A blade that has fallen behind catches up at this rate, however long the frame. */
static const int MAX_STEPS_PER_FRAME = 20;

/* Wiper modes, stepped by the two keys. */
static const int32_t WIPER_OFF = 0;
static const int32_t WIPER_INTERMITTENT = 1;
static const int32_t WIPER_CONTINUOUS = 2;

/* The panel holds this many elements, so at most this many drops. */
static const int32_t DROP_SLOTS = ATS_ARRAY_SIZE;

/* The generator: the classic linear congruential one, seed 1 at load. */
static const uint32_t RANDOM_MULTIPLIER = 214013u;
static const uint32_t RANDOM_INCREMENT = 2531011u;

static int32_t wiper = 0;              /* ms: tOn timer of the blade steps */
static int32_t holdWiper = -1;         /* ms: tOn timer of the intermittent pause; -1 no pause running */
static int32_t wiperPosition = 0;      /* blade position, 0..100 */
static int32_t wiperDirection = 0;     /* positions per step: -1, 0 or +1 */
static int32_t wiperMode = WIPER_OFF;  /* 0 off, 1 intermittent, 2 continuous */
static int32_t parkPosition = 0;       /* where the blade rests, 0..100 */
static int32_t rain = 0;               /* rain intensity 0..100; 0 dry */
static int32_t dropTimer = 0;          /* ms: tOn timer of the drop events */
static int32_t dropInterval = 0;       /* ms from one drop event to the next */
static int32_t dropCount = 0;          /* N: drop elements fitted, 0..256 */
static double  dropWidth = 0.0;        /* blade positions per drop, 100.0 / N: worked out once, not at every step */
static int32_t dropList[DROP_SLOTS];   /* panel elements: the hidden part, then the showing part */
static int32_t dropListPos[DROP_SLOTS];/* for each drop number, its slot in dropList */
static int32_t unusedDrops = 0;        /* u: drops in the hidden part */
static uint32_t randomState = 1;       /* the generator's state: seeded at load, never again */

/* A non-negative draw, 0..32767. */
static int32_t DrawRandom()
{
    randomState = randomState * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

/* A timer mark for the instant t that no sentinel mistakes: 0 reads as not
   armed and -1 as no pause running, so those two instants are marked at -2. */
static int32_t Mark(int32_t t)
{
    return t == 0 || t == -1 ? -2 : t;
}

static int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

/* The first drop's element, which the drop numbers count from. */
static int32_t FirstDrop()
{
    return Opt(OPT_RainDrop1_bmp);
}

static void PlayWiper()
{
    SetSoundOpt(OPT_Wipr_wav, ATS_SOUND_PLAY);
}

/* Lists the fitted drops only: past them a slot would name an element beyond
   the panel, or no number at all. */
static void ResetDropPool()
{
    int32_t first = FirstDrop();
    for (int32_t i = 0; i < dropCount; ++i) {
        dropList[i] = first + i;
        dropListPos[i] = i;
    }
    unusedDrops = dropCount;
}

/* Moves the hidden drop in slot i to the front of the showing part. */
static void ShowDrop(int32_t i)
{
    int32_t last = unusedDrops - 1;
    int32_t element = dropList[i];
    dropList[i] = dropList[last];
    dropList[last] = element;
    dropListPos[dropList[i] - FirstDrop()] = i;
    dropListPos[element - FirstDrop()] = last;
    unusedDrops = last;
}

/* Returns showing drop d to the end of the hidden part. */
static void HideDrop(int32_t d)
{
    int32_t p = dropListPos[d];
    if (p < unusedDrops)
        return;     /* already hidden: its element was set by someone else */
    int32_t u = unusedDrops;
    int32_t element = dropList[p];
    dropList[p] = dropList[u];
    dropList[u] = element;
    dropListPos[dropList[p] - FirstDrop()] = p;
    dropListPos[d] = u;
    unusedDrops = u + 1;
}

/* Clears the drop under the blade, wherever the blade is. */
static void ClearDropUnderBlade()
{
    if (dropCount <= 0)
        return;
    int32_t d = ToInt(wiperPosition / dropWidth);
    if (d > dropCount - 1)
        d = dropCount - 1;
    int32_t element = FirstDrop() + d;
    if (gPanel[element] > 0)
        HideDrop(d);
    SetPanel(element, 0);
}

/* The direction that sets the blade off from the park position; at the lower
   end stop it points down so that the reversal there turns it up. */
static int32_t SetOffDirection()
{
    return wiperPosition != BLADE_MIN ? 1 : -1;
}

/* At the park position the blade rests, sets off, or waits out its pause. */
static void ParkDecision(int32_t now)
{
    if (wiperMode == WIPER_OFF) {
        wiperDirection = 0;
    } else if (wiperMode == WIPER_CONTINUOUS) {
        wiperDirection = SetOffDirection();
    } else if (holdWiper == -1) {
        holdWiper = Mark(now);
        wiperDirection = 0;
    } else if (tOn(holdWiper, now, Opt(OPT_WiprDela))) {
        holdWiper = -1;
        wiperDirection = SetOffDirection();
    }
    if (wiperDirection != 0)
        PlayWiper();
}

static void StepBlade(int32_t now)
{
    if (wiperPosition == parkPosition)
        ParkDecision(now);
    if (wiperPosition == BLADE_MIN || wiperPosition == BLADE_MAX) {
        wiperDirection = -wiperDirection;
        if (wiperDirection != 0 && OptHas(OPT_Wipr_wav, 2))
            PlayWiper();
    }
    wiperPosition = Clamp(wiperPosition + wiperDirection, BLADE_MIN, BLADE_MAX);
    SetPanelOpt(OPT_Wipr_bmp, wiperPosition);
    ClearDropUnderBlade();
}

static void MoveBlade(int32_t now)
{
    int32_t period = Opt(OPT_WiprCycl) / 100;
    for (int firings = 1; tOn(wiper, now, period); ++firings) {
        if (firings > MAX_STEPS_PER_FRAME)
            return;     /* that period is spent without a step */
        StepBlade(now);
    }
}

/* The sound of one drop: one of the consecutive variants when the key gives
   a count of them, reduced to those inside the host's sound array. */
static void PlayDrop()
{
    int32_t sound = Opt(OPT_RainDrop_wav);
    if (!IsFitted(sound))
        return;
    if (OptHas(OPT_RainDrop_wav, 2)) {
        int32_t variants = OptEntry(OPT_RainDrop_wav, 1);
        if (variants > ATS_ARRAY_SIZE - sound)
            variants = ATS_ARRAY_SIZE - sound;
        if (variants > 0)
            sound += DrawRandom() % variants;
    }
    SetSound(sound, ATS_SOUND_PLAY);
}

/* Shows a new drop in one of the first hidden slots: the window leaves out
   the drops just wiped, which join the end of the hidden part. */
static void NewDrop()
{
    if (unusedDrops <= 0)
        return;
    int32_t r = DrawRandom();
    int32_t window = ToInt(unusedDrops * 0.8 + 1.0);
    int32_t i = r % window;
    int32_t element = dropList[i];
    if (gPanel[element] != 0)
        return;
    SetPanel(element, 1);
    ShowDrop(i);
}

static void MakeDrops(int32_t now)
{
    if (dropCount <= 0)
        return;
    if (rain <= 0) {
        dropTimer = Mark(now);
        return;
    }
    if (!tOn(dropTimer, now, dropInterval))
        return;
    PlayDrop();
    NewDrop();
    int32_t mean = 20000 / rain;
    int32_t spread = ToInt(8000.0 / rain);
    dropInterval = mean + DrawRandom() % (2 * spread) - spread;
}

void InitWindshield()
{
    parkPosition = Clamp(Opt(OPT_WiprOffPosition), BLADE_MIN, BLADE_MAX);
    wiperPosition = parkPosition;
    wiper = 0;
    holdWiper = -1;
    wiperDirection = 0;
    wiperMode = WIPER_OFF;
    rain = 0;
    dropTimer = 0;
    dropInterval = 0;
    /* Drops that would lie past the panel's last element are not fitted. */
    int32_t first = FirstDrop();
    dropCount = IsFitted(first) ? Clamp(Opt(OPT_RainDropCount), 0, DROP_SLOTS - first) : 0;
    dropWidth = dropCount > 0 ? 100.0 / dropCount : 0.0;
    ResetDropPool();
}

void DestroyWindshield()
{
}

void AnimateWindshield()
{
    int32_t now = gState.clockMs;
    if (IsFitted(Opt(OPT_Wipr_bmp)))
        MoveBlade(now);
    MakeDrops(now);
}

void WindshieldKeyPressed(int32_t key)
{
    int32_t delay = Opt(OPT_WiprDela);
    if (KeyMatches(OPT_WiprOn_key, key)) {
        if (wiperMode == WIPER_OFF && delay != 0) {
            wiperMode = WIPER_INTERMITTENT;
            /* A pause already over, so that the first wipe starts at the next step. */
            holdWiper = Mark(ClockDiff(ClockDiff(gState.clockMs, delay), 1));
        } else {
            wiperMode = WIPER_CONTINUOUS;
        }
    } else if (KeyMatches(OPT_WiprOff_key, key)) {
        if (wiperMode == WIPER_CONTINUOUS && delay != 0) {
            wiperMode = WIPER_INTERMITTENT;
            holdWiper = -1;     /* the next stop at the park position pauses for the whole delay */
        } else {
            wiperMode = WIPER_OFF;
        }
    }
}

void WindshieldBeacon(ATS_BEACONDATA beacon)
{
    if (beacon.beaconType != BEACON_RAIN || beacon.beaconData < 0 || beacon.beaconData > RAIN_MAX)
        return;
    rain = beacon.beaconData;
    /* New rain shows its first drop at the next frame. */
    dropInterval = 0;
    dropTimer = Mark(gState.clockMs);
}
