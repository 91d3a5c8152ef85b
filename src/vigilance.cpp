/*
** The driver's vigilance device. While the train is in service it counts an
** acknowledgement cycle whose length follows the power notch; when the cycle
** runs out the lamp lights (prompt), "ViglAlrmDela=" later the alarm sounds,
** and "ViglTripDela=" after that the emergency brake is applied. A driver's
** action (or only the acknowledgement key, by "ViglAcknMode=") restarts the
** cycle before the trip; after it only the acknowledgement key, or a stand
** with "ViglTripRels=" 1, releases the brake.
**
** Invariant: phase is 0 counting, 1 prompt, 2 alarm or 3 tripped, and the
** device holds its one emergency-brake request exactly while phase is 3; the
** request is added on the way into phase 3 and withdrawn on the only way out
** (a new Initialize has already cleared every request). vigilance is the tOn
** timer of the running stage: each stage is timed from the scheduled end of
** the one before, not from the frame that noticed it.
*/
#include "vigilance.h"

#include "confload.h"
#include "probe.h"
#include "tools.h"
#include "traincontrol.h"

#include <cmath>

/* "ViglSpeedMode=" that counts the cycle by the output reverser, not by speed. */
static const int32_t SPEED_MODE_REVERSER = -2;

/* The four phases of the device. */
static const int32_t PHASE_COUNTING = 0;
static const int32_t PHASE_PROMPT = 1;
static const int32_t PHASE_ALARM = 2;
static const int32_t PHASE_TRIPPED = 3;

static int32_t vigilance = 0;   /* ms, clock time from which the running stage is timed; 0 arms at the next check */
static int32_t phase = PHASE_COUNTING;

static bool IsStanding()
{
    return gState.trainSpeed == 0.0f;
}

/* The device is in service: the output reverser is set, or the train is
   faster than "ViglSpeedMode=" in either direction. */
static bool CycleCounts()
{
    int32_t mode = Opt(OPT_ViglSpeedMode);
    if (mode == SPEED_MODE_REVERSER)
        return gHandles.reverser != 0;
    return std::fabs(static_cast<double>(gState.trainSpeed)) > static_cast<double>(mode);
}

/* The cycle length for the notch the train is actually taking power in. */
static int32_t CycleLength()
{
    return OptEntry(OPT_ViglAcknCycl, gHandles.power);
}

/* The acknowledgement key, pressed as a key (handle moves and the horn carry other numbers). */
static bool IsAcknowledgeKey(int32_t number, bool isKey)
{
    return isKey && KeyMatches(OPT_ViglAckn_key, number);
}

/* Lamp and alarm off and a fresh cycle from now; a trip's brake goes with it. */
static void Restart()
{
    SetPanelOpt(OPT_Vigl_bmp, 0);
    SetSoundOpt(OPT_ViglAlrm_wav, ATS_SOUND_STOP);
    if (phase == PHASE_TRIPPED)
        OperateBrake(BrakeNotches() + 1, false);
    vigilance = gState.clockMs;
    phase = PHASE_COUNTING;
}

void InitVigilance()
{
    /* Arbitration has already cleared every request, a trip's included. */
    vigilance = 0;
    phase = PHASE_COUNTING;
    SetPanelOpt(OPT_Vigl_bmp, 0);
    SetSoundOpt(OPT_ViglAlrm_wav, ATS_SOUND_STOP);
}

void DestroyVigilance()
{
}

void CheckVigilance()
{
    if (Opt(OPT_Vigl) == 0)
        return;
    int32_t now = gState.clockMs;
    switch (phase) {
    case PHASE_COUNTING:
        if (!CycleCounts()) {
            vigilance = now;     /* held out of service: the cycle starts afresh */
            return;
        }
        if (tOn(vigilance, now, CycleLength())) {
            SetPanelOpt(OPT_Vigl_bmp, 1);
            phase = PHASE_PROMPT;
        }
        return;
    case PHASE_PROMPT:
        if (tOn(vigilance, now, Opt(OPT_ViglAlrmDela))) {
            SetSoundOpt(OPT_ViglAlrm_wav, ATS_SOUND_PLAYLOOP);
            phase = PHASE_ALARM;
        }
        return;
    case PHASE_ALARM:
        if (tOn(vigilance, now, Opt(OPT_ViglTripDela))) {
            OperateBrake(BrakeNotches() + 1, true);
            phase = PHASE_TRIPPED;
        }
        return;
    default:
        if (Opt(OPT_ViglTripRels) == 1 && IsStanding())
            Restart();
        return;
    }
}

void VigilanceKeyPressed(int32_t number, bool isKey)
{
    if (Opt(OPT_Vigl) == 0)
        return;
    if (phase == PHASE_TRIPPED) {
        /* A trip answers only to the acknowledgement key, and while moving
           only when "ViglTripCncl=" allows it. */
        if (IsAcknowledgeKey(number, isKey) && (IsStanding() || Opt(OPT_ViglTripCncl) == 1))
            Restart();
        return;
    }
    if (Opt(OPT_ViglAcknMode) == 0 || IsAcknowledgeKey(number, isKey))
        Restart();
}

#ifdef FOOTPLATE_PROBE
bool ProbeVigilanceHolds() { return phase == PHASE_TRIPPED; }
#endif
