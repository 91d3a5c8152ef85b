/*
** Overspeed alarm and brake. The train's speed is watched as a whole number:
** at or above "SpeedCtrlAlrm=" the lamp lights and the alarm sounds, at or
** above "SpeedCtrlTrip=" the full service brake is applied as well, and only
** once the speed is down to "SpeedCtrlSafe=" or below do lamp and alarm go
** off and the brake come off. The speed is evaluated only in frames where its
** whole-number value differs from the magnitude last evaluated, which while
** running backwards at 1 or more is every frame.
**
** Invariant: brakingSequence is true exactly while the module holds its one
** full-service request (brake N of the counters in force); it is requested
** only when brakingSequence is false and withdrawn only when it is true.
*/
#include "speedcontrol.h"

#include "confload.h"
#include "probe.h"
#include "tools.h"
#include "traincontrol.h"

static int32_t scSpeed = 0;             /* km/h, whole-number speed magnitude at the last evaluation */
static bool    brakingSequence = false; /* the overspeed brake request is in force */

static void ShowOverspeed(bool on)
{
    SetPanelOpt(OPT_SpeedCtrlAlrm_bmp, on ? 1 : 0);
    SetSoundOpt(OPT_SpeedCtrlAlrm_wav, on ? ATS_SOUND_PLAYLOOP : ATS_SOUND_STOP);
}

void InitSpeedControl()
{
    /* Arbitration has already cleared every request, the overspeed brake's included. */
    scSpeed = 0;
    brakingSequence = false;
}

void DestroySpeedControl()
{
}

void CheckSpeed(float speed)
{
    if (Opt(OPT_SpeedCtrl) == 0)
        return;
    /* The signed whole speed against the last magnitude: running backwards
       they never agree, so every frame is evaluated there. */
    int32_t whole = ToInt(speed);
    if (whole == scSpeed)
        return;
    scSpeed = speed >= 0.0f ? whole : ToInt(-static_cast<double>(speed));

    if (scSpeed >= Opt(OPT_SpeedCtrlAlrm))
        ShowOverspeed(true);
    if (scSpeed >= Opt(OPT_SpeedCtrlTrip) && !brakingSequence) {
        ShowOverspeed(true);
        OperateBrake(BrakeNotches(), true);
        brakingSequence = true;
        return;
    }
    if (scSpeed <= Opt(OPT_SpeedCtrlSafe)) {
        ShowOverspeed(false);
        if (brakingSequence) {
            OperateBrake(BrakeNotches(), false);
            brakingSequence = false;
        }
    }
}

#ifdef FOOTPLATE_PROBE
bool ProbeOverspeedHolds() { return brakingSequence; }
#endif
