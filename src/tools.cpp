/*
** The timer test, the lamps, the guarded writes and the conversions.
*/
#include "tools.h"

#include "atsplugin.h"

#include <cmath>

/* The first frame's loops at full volume, held back until the next frame; a write by a module drops its hold. */
static bool loopHeld[ATS_ARRAY_SIZE];
static bool anyLoopHeld = false;

int32_t ClockDiff(int32_t now, int32_t then)
{
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(then));
}

/* A host's clock of the day starts again at 0 at midnight. */
static const int32_t DAY_MS = 86400000;

int32_t ClockElapsed(int32_t now, int32_t then)
{
    int32_t d = ClockDiff(now, then);
    return d < -DAY_MS / 2 ? d + DAY_MS : d;
}

int32_t ClockAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

bool tOn(int32_t& timer, int32_t now, int32_t period)
{
    if (timer == 0) {
        timer = now;
        return false;
    }
    if (ClockElapsed(now, timer) < period)
        return false;
    timer = ClockAdd(timer, period);
    return true;
}

/* The flash timer of a lamp that does not flash. */
static const int32_t NOT_FLASHING = -1;

/* A clock reading as a flash timer. A reading equal to NOT_FLASHING would stop
   the flashing, so it is taken a millisecond early instead. */
static int32_t AsFlashTimer(int32_t ms)
{
    return ms == NOT_FLASHING ? NOT_FLASHING - 1 : ms;
}

Indicator NewIndicator(OptionKey key, int32_t onValue)
{
    return Indicator{&gOpts[key], onValue, NOT_FLASHING, false};
}

void ShowIndicator(Indicator& indicator)
{
    int32_t element = indicator.option->value;
    if (!IsFitted(element))
        return;
    const OptionNode* period = indicator.option->next;
    if (indicator.flashTimer != NOT_FLASHING && period != nullptr) {
        if (indicator.flashTimer == 0) {
            indicator.flashTimer = AsFlashTimer(gState.clockMs);
        } else if (ClockElapsed(gState.clockMs, indicator.flashTimer) >= period->value) {
            indicator.flashTimer = AsFlashTimer(ClockAdd(indicator.flashTimer, period->value));
            indicator.lit = !indicator.lit;
        }
    }
    gPanel[element] = indicator.lit ? indicator.onValue : 0;
}

void SetIndicatorDark(Indicator& indicator)
{
    indicator.onValue = 0;
    indicator.flashTimer = NOT_FLASHING;
    indicator.lit = true;
}

void SetIndicatorSteady(Indicator& indicator)
{
    indicator.onValue = 1;
    indicator.flashTimer = NOT_FLASHING;
    indicator.lit = true;
}

void SetIndicatorFlashing(Indicator& indicator)
{
    indicator.onValue = 1;
    indicator.flashTimer = AsFlashTimer(gState.clockMs);
    indicator.lit = true;
}

void SetPanel(int32_t element, int32_t value)
{
    if (IsFitted(element))
        gPanel[element] = value;
}

void SetSound(int32_t sound, int32_t command)
{
    if (IsFitted(sound)) {
        gSound[sound] = command;
        loopHeld[sound] = false;
    }
}

void HoldFirstFrameLoops()
{
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i)
        if (gSound[i] == ATS_SOUND_PLAYLOOP) {
            gSound[i] = ATS_SOUND_STOP;
            loopHeld[i] = anyLoopHeld = true;
        }
}

void ResumeHeldLoops()
{
    if (!anyLoopHeld)
        return;
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i)
        if (loopHeld[i])
            gSound[i] = ATS_SOUND_PLAYLOOP;
    ForgetHeldLoops();
}

void ForgetHeldLoops()
{
    for (bool& held : loopHeld)
        held = false;
    anyLoopHeld = false;
}

int32_t ToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t Saturate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

int32_t SatAdd(int32_t a, int32_t b)
{
    return Saturate(int64_t(a) + b);
}

int32_t SatMul(int32_t a, int32_t b)
{
    return Saturate(int64_t(a) * b);
}
