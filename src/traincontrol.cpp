/*
** Handle arbitration.
**
** Invariant: each counter holds the number of requests in force for its
** position, and each party withdraws only what it holds. The output brake is
** the highest requested position, the output power the lowest (0 while the
** brake-to-power interlock cuts it), the output reverser neutral before
** forward before backward. With no request for a handle its output keeps its
** last value. Counters never go below 0, as a last guard against a stray
** withdrawal cancelling another party's request.
*/
#include "traincontrol.h"

#include "atsplugin.h"
#include "confload.h"
#include "probe.h"
#include "tools.h"

#include <new>

/* Notch counts beyond this are no train; they are held here so that N+2 and
   P+1 counters always fit. */
static const int32_t NOTCH_COUNT_LIMIT = 65535;

DriverHandles gDriver;

static int32_t  reverserLock[3];            /* requests for backward, neutral, forward */
static int32_t* powerLock = nullptr;        /* requests per power notch 0..powerNotches */
static int32_t* brakeLock = nullptr;        /* requests per brake position 0..brakeNotches+1 */
static int32_t  powerNotches = 0;           /* P of the counters in force */
static int32_t  brakeNotches = 0;           /* N of the counters in force */
static bool     tractionInterlock = false;  /* a brake has been applied since the power handle last passed off */
static bool     initialized = false;
static bool     neutralBrakeHeld = false;   /* the "Rvrsr@Spd/BrakeEffect=" request of the neutral position */

static int32_t ClampNotchCount(int32_t n)
{
    return n < 0 ? 0 : n > NOTCH_COUNT_LIMIT ? NOTCH_COUNT_LIMIT : n;
}

static void Count(int32_t& counter, bool add)
{
    if (add)
        ++counter;
    else if (counter > 0)
        --counter;
}

/* Shows a reverser position on an element: 0 neutral, 1 forward, 2 backward. */
static void ShowReverser(OptionKey key, int32_t position)
{
    SetPanelOpt(key, position == -1 ? 2 : position);
}

/* The brake position that "Rvrsr@Spd/BrakeEffect=" holds in neutral, or -1 for none. */
static int32_t NeutralBrake()
{
    int32_t effect = Opt(OPT_RvrsrAtSpd_BrakeEffect);
    if (effect == 0)
        return -1;
    return effect == 1 ? brakeNotches : brakeNotches + 1;
}

static void HoldNeutralBrake(bool hold)
{
    int32_t notch = NeutralBrake();
    if (notch < 0 || hold == neutralBrakeHeld)
        return;
    neutralBrakeHeld = hold;
    OperateBrake(notch, hold);
}

void OperateReverser(int32_t position, bool add)
{
    if (position < -1 || position > 1)
        return;
    Count(reverserLock[position + 1], add);
    if (reverserLock[1] > 0)
        gHandles.reverser = 0;
    else if (reverserLock[2] > 0)
        gHandles.reverser = 1;
    else if (reverserLock[0] > 0)
        gHandles.reverser = -1;
    ShowReverser(OPT_Direction_bmp, gHandles.reverser);
}

void OperatePower(int32_t notch, bool add)
{
    if (powerLock == nullptr || notch < 0 || notch > powerNotches)
        return;
    Count(powerLock[notch], add);
    if (tractionInterlock && Opt(OPT_BrakeEmrg_ThrtlEffect) == 1) {
        gHandles.power = 0;
        return;
    }
    for (int32_t n = 0; n <= powerNotches; ++n) {
        if (powerLock[n] > 0) {
            gHandles.power = n;
            return;
        }
    }
}

void OperateBrake(int32_t notch, bool add)
{
    if (brakeLock == nullptr || notch < 0 || notch > brakeNotches + 1)
        return;
    Count(brakeLock[notch], add);
    for (int32_t n = brakeNotches + 1; n >= 0; --n) {
        if (brakeLock[n] > 0) {
            gHandles.brake = n;
            if (n > 0) {
                tractionInterlock = true;
                if (Opt(OPT_BrakeEmrg_ThrtlEffect) == 1)
                    gHandles.power = 0;
            }
            return;
        }
    }
}

void InitTrainControl(int32_t brakeMode)
{
    gDriver = DriverHandles{0, 0, 0};
    tractionInterlock = false;
    neutralBrakeHeld = false;

    brakeNotches = ClampNotchCount(gTrainspecs.brakeNotchCount);
    powerNotches = ClampNotchCount(gTrainspecs.powerNotchCount);
    gDriver.brake = brakeMode == 1 ? brakeNotches + 1 : brakeMode == 0 ? brakeNotches : 0;

    powerLock = new (std::nothrow) int32_t[powerNotches + 1]();
    brakeLock = new (std::nothrow) int32_t[brakeNotches + 2]();
    reverserLock[0] = reverserLock[1] = reverserLock[2] = 0;

    OperateReverser(gDriver.reverser, true);
    OperatePower(gDriver.power, true);
    OperateBrake(gDriver.brake, true);
    /* The driver starts in neutral, so the neutral position's brake is in force from the start. */
    HoldNeutralBrake(true);
    initialized = true;
}

void DestroyTrainControl()
{
    if (!initialized)
        return;
    delete[] powerLock;
    delete[] brakeLock;
    powerLock = nullptr;
    brakeLock = nullptr;
}

/* A handle position the host should never give is ignored whole: the driver's
   request stays where it was, so a bad value cannot lose a brake demand. */
void SetPowerHandle(int32_t notch)
{
    if (notch < 0 || notch > powerNotches)
        return;
    if (notch == 0 || gDriver.power == 0)
        tractionInterlock = false;
    OperatePower(gDriver.power, false);
    OperatePower(notch, true);
    gDriver.power = notch;
}

void SetBrakeHandle(int32_t notch)
{
    if (notch < 0 || notch > brakeNotches + 1)
        return;
    OperateBrake(gDriver.brake, false);
    OperateBrake(notch, true);
    gDriver.brake = notch;
}

void ShowReverserHandle(int32_t position)
{
    ShowReverser(OPT_Rvrsr_bmp, position);
}

void SetReverserHandle(int32_t position)
{
    if (position < -1 || position > 1)
        return;
    /* A speed that compares with nothing (NaN) counts as moving. */
    bool moving = !(gState.trainSpeed == 0.0f);
    int32_t transEffect = Opt(OPT_RvrsrAtSpd_TransEffect);
    if (transEffect == 1 && moving && position != 0)
        return;
    OperateReverser(gDriver.reverser, false);
    OperateReverser(position, true);
    gDriver.reverser = position;
    HoldNeutralBrake(position == 0);
    if (transEffect == 2 && moving)
        OperateReverser(0, true);
}

int32_t BrakeNotches()
{
    return brakeNotches;
}

int32_t PowerNotches()
{
    return powerNotches;
}

#ifdef FOOTPLATE_PROBE
static int32_t ProbeCount(const int32_t* counters, int32_t size, int32_t index)
{
    return counters == nullptr || index < 0 || index >= size ? -1 : counters[index];
}

int32_t ProbeBrakeCount(int32_t notch) { return ProbeCount(brakeLock, brakeNotches + 2, notch); }
int32_t ProbePowerCount(int32_t notch) { return ProbeCount(powerLock, powerNotches + 1, notch); }
int32_t ProbeReverserCount(int32_t position) { return ProbeCount(reverserLock, 3, position + 1); }
int32_t ProbeNeutralBrakeHeld() { return neutralBrakeHeld ? NeutralBrake() : -1; }
bool ProbeInterlockCutsPower() { return tractionInterlock && Opt(OPT_BrakeEmrg_ThrtlEffect) == 1; }
#endif
