/*
** Train protection: the AWS, the TPWS with train stops and override, and the
** start-up test.
**
** At each AWS beacon the driver gets a clear indication (the bell) or a
** warning (the horn, until acknowledged); a warning left unacknowledged for
** "AWSAcknDela=" trips the emergency brake. The TPWS trips the emergency brake
** at a train stop passed at danger or at an overspeed sensor, and releases
** after a cancel and, depending on the mode, a stand time. The override lets
** the next train stop be passed. The start-up test sounds the horn (and lights
** the lamps) when the reverser is first moved off neutral, until acknowledged.
**
** Invariant: the module holds at most two emergency-brake requests, one for
** the AWS (held exactly while awsStop is true) and one for the TPWS (held
** exactly while tpwsTrainstop is true); each is added when its flag is set and
** withdrawn when it is cleared, and nowhere else. awsTimer is -2 exactly while
** awsStop is true; awsRelease and tpwsRelease are only true while their trip
** is held. A timer that holds a start time never holds its "not running"
** sentinel.
*/
#include "br_safety.h"

#include "beacons.h"
#include "confload.h"
#include "probe.h"
#include "tools.h"
#include "traincontrol.h"

/* awsTimer when no warning runs. */
static const int32_t AWS_IDLE = -1;
/* awsTimer while the AWS is tripped. */
static const int32_t AWS_TRIPPED = -2;
/* stopTimer and overrideTimer when not running. */
static const int32_t TIMER_OFF = -1;
/* The TPWS delays are configured in seconds. */
static const int32_t MS_PER_SECOND = 1000;

/* "SafetySystem=" values. */
static const int32_t SYSTEM_OFF = 0;
static const int32_t SYSTEM_AWS = 1;
static const int32_t SYSTEM_AWS_TPWS = 2;
static const int32_t SYSTEM_TRAIN_STOP = 3;

/* The lowest aspect that gives a clear indication. */
static const int32_t AWS_CLEAR_ASPECT = 4;

/* "AWSTripCnclMode=": a trip is cancelled only at a standstill (0), or while
   moving with the release waiting for a standstill (1); other values cancel
   and release at once. */
static const int32_t AWS_CANCEL_AT_STAND = 0;
static const int32_t AWS_CANCEL_RELEASE_AT_STAND = 1;

/* "TPWSLUTSRelsMode=": the cancel releases after the stand time (0), or the
   release follows by itself after the stand time (1); other values release
   at once. */
static const int32_t TPWS_RELEASE_AFTER_STAND = 0;
static const int32_t TPWS_RELEASE_BY_ITSELF = 1;

/* tpwsStartupTest states. */
static const int8_t TEST_NONE = 0;      /* no test, or finished */
static const int8_t TEST_ARMED = 1;     /* waiting for the reverser to move off neutral */
static const int8_t TEST_RUNNING = 2;   /* horn (and lamps) on until acknowledged */

/* "SafetyTest=" value of the full test (horn, lamps, test lamp, bell). */
static const int32_t FULL_TEST = 2;

/* AWS. */
static int32_t awsTimer = AWS_IDLE;     /* ms: start of the running warning, or AWS_IDLE, AWS_TRIPPED */
static bool    awsStop = false;         /* the AWS holds its emergency-brake request */
static bool    awsRelease = false;      /* a cancelled AWS trip waits for a standstill */

/* TPWS. */
static bool      tpwsTrainstop = false;        /* the TPWS holds its emergency-brake request */
static bool      tpwsRelease = false;          /* a cancelled TPWS trip waits for the stand time */
static int32_t   stopTimer = TIMER_OFF;        /* ms: the first standstill since the trip, advanced by tOn */
static int32_t   overrideTimer = TIMER_OFF;    /* ms: start of the running override */
static Indicator brakeDemand;                  /* the brake-demand lamp */
static Indicator stopOverride;                 /* the override lamp */
static int8_t    tpwsStartupTest = TEST_NONE;  /* TEST_NONE, TEST_ARMED or TEST_RUNNING */

static int32_t EmergencyNotch()
{
    return BrakeNotches() + 1;
}

static bool Standing()
{
    return gState.trainSpeed == 0.0f;
}

/* A clock reading as a timer's value. A reading equal to a "not running"
   sentinel would lose the warning or override it times, so it is taken a few
   milliseconds early instead. */
static int32_t AsTimer(int32_t ms)
{
    return ms == AWS_IDLE || ms == AWS_TRIPPED ? AWS_TRIPPED - 1 : ms;
}

/* now as a timer's start. */
static int32_t StartTime()
{
    return AsTimer(gState.clockMs);
}

/* tOn on one of the module's timers. A timer started at clock 0 is armed by
   tOn at the next reading, which must not leave it on a sentinel either. */
static bool TimerDue(int32_t& timer, int32_t period)
{
    bool due = tOn(timer, gState.clockMs, period);
    timer = AsTimer(timer);
    return due;
}

/* The panel element lit while the AWS acknowledge key is down, or -1. */
static int32_t AckKeyElement()
{
    return OptHas(OPT_AWSAckn_key, 2) ? OptEntry(OPT_AWSAckn_key, 1) : -1;
}

static int32_t StandTime()
{
    return SatMul(Opt(OPT_TPWSLUTSRelsDela), MS_PER_SECOND);
}

/* The stand time has passed since the first standstill after the trip. A
   stand timer not yet started (no frame at a standstill) has not passed. */
static bool StandTimePassed()
{
    return stopTimer != TIMER_OFF && TimerDue(stopTimer, StandTime());
}

static void TripAws()
{
    awsTimer = AWS_TRIPPED;
    if (!awsStop) {
        awsStop = true;
        OperateBrake(EmergencyNotch(), true);
    }
    awsRelease = false;
}

/* Ends an AWS trip and withdraws its brake request. */
static void ReleaseAws()
{
    if (awsStop) {
        awsStop = false;
        OperateBrake(EmergencyNotch(), false);
    }
    SetPanelOpt(OPT_AWSAlrm_bmp, 0);
    SetSoundOpt(OPT_AWSAlrm_wav, ATS_SOUND_STOP);
    awsTimer = AWS_IDLE;
    awsRelease = false;
}

static void TripTpws()
{
    SetIndicatorFlashing(brakeDemand);
    SetSoundOpt(OPT_TPWSLUTSAlrm_wav, ATS_SOUND_PLAYLOOP);
    if (!tpwsTrainstop) {
        tpwsTrainstop = true;
        OperateBrake(EmergencyNotch(), true);
    }
    stopTimer = TIMER_OFF;
    tpwsRelease = false;
}

/* Ends a TPWS trip and withdraws its brake request. */
static void ReleaseTpws()
{
    if (tpwsTrainstop) {
        tpwsTrainstop = false;
        OperateBrake(EmergencyNotch(), false);
    }
    SetIndicatorDark(brakeDemand);
    tpwsRelease = false;
}

static void EndOverride()
{
    overrideTimer = TIMER_OFF;
    SetIndicatorDark(stopOverride);
}

/* A clear indication ends a running warning. A trip stays in force: it is
   cancelled with the acknowledge key as usual, so its brake request is
   withdrawn by the one path that withdraws it. */
static void AwsClear()
{
    SetPanelOpt(OPT_AWSAlrm_bmp, 0);
    SetSoundOpt(OPT_AWSAlrm_wav, ATS_SOUND_STOP);
    SetSoundOpt(OPT_AWSClear_wav, ATS_SOUND_PLAY);
    if (awsTimer != AWS_TRIPPED)
        awsTimer = AWS_IDLE;
}

/* A warning keeps the deadline of one already running, and a trip stays. */
static void AwsWarning()
{
    SetPanelOpt(OPT_AWSAlrm_bmp, Opt(OPT_AWSAlrmMode) == 1 ? 1 : 0);
    SetSoundOpt(OPT_AWSAlrm_wav, ATS_SOUND_PLAYLOOP);
    SetSoundOpt(OPT_AWSClear_wav, ATS_SOUND_STOP);
    if (awsTimer == AWS_IDLE)
        awsTimer = StartTime();
}

static void AwsBeacon(const ATS_BEACONDATA& beacon)
{
    double speed = gState.trainSpeed;
    bool clear = beacon.beaconType == BEACON_AWS
        && beacon.beaconSignal >= AWS_CLEAR_ASPECT
        && speed > static_cast<double>(Opt(OPT_AWSSpeedMin));
    if (clear)
        AwsClear();
    else
        AwsWarning();
}

static bool TpwsConsiders(int32_t system, int32_t type)
{
    if (system == SYSTEM_AWS_TPWS)
        return type == BEACON_TPWS_OSS || type == BEACON_TRAIN_STOP || type == BEACON_TPWS_SPEED;
    if (system == SYSTEM_TRAIN_STOP)
        return type == BEACON_TRAIN_STOP;
    return false;
}

static void TpwsBeacon(const ATS_BEACONDATA& beacon)
{
    if (tpwsTrainstop)
        return;
    if (overrideTimer != TIMER_OFF) {
        /* The override lets one train stop be passed, whatever its aspect;
           the overspeed sensors are out of action meanwhile. */
        if (beacon.beaconType == BEACON_TRAIN_STOP)
            EndOverride();
        return;
    }
    double speed = gState.trainSpeed;
    double limit = static_cast<double>(beacon.beaconData);
    bool atDanger = beacon.beaconSignal <= 0;
    bool trip = false;
    switch (beacon.beaconType) {
    case BEACON_TPWS_OSS:   trip = atDanger && speed > limit; break;
    case BEACON_TRAIN_STOP: trip = atDanger; break;
    case BEACON_TPWS_SPEED: trip = speed > limit; break;
    default: break;
    }
    if (trip)
        TripTpws();
}

/* The AWS acknowledge key: it completes a running start-up test, or
   acknowledges a warning, or cancels a trip under "AWSTripCnclMode=". */
static void AwsAcknowledge()
{
    SetPanel(AckKeyElement(), 1);
    if (tpwsStartupTest == TEST_RUNNING) {
        SetPanelOpt(OPT_AWSAlrm_bmp, 1);
        SetSoundOpt(OPT_AWSAlrm_wav, ATS_SOUND_STOP);
        if (Opt(OPT_SafetyTest) == FULL_TEST) {
            SetSoundOpt(OPT_AWSClear_wav, ATS_SOUND_PLAY);
            SetIndicatorDark(brakeDemand);
            SetIndicatorDark(stopOverride);
            SetPanelOpt(OPT_TPWSLUTSAlrm_bmp, 0);
        }
        tpwsStartupTest = TEST_NONE;
        return;
    }
    if (awsTimer != AWS_IDLE && awsTimer != AWS_TRIPPED) {
        SetPanelOpt(OPT_AWSAlrm_bmp, 1);
        SetSoundOpt(OPT_AWSAlrm_wav, ATS_SOUND_STOP);
        awsTimer = AWS_IDLE;
        return;
    }
    if (awsTimer == AWS_TRIPPED && awsStop) {
        int32_t mode = Opt(OPT_AWSTripCnclMode);
        if (!Standing() && mode == AWS_CANCEL_AT_STAND)
            return;
        if (mode == AWS_CANCEL_RELEASE_AT_STAND)
            awsRelease = true;
        else
            ReleaseAws();
    }
}

static void TpwsCancel()
{
    SetIndicatorSteady(brakeDemand);
    int32_t mode = Opt(OPT_TPWSLUTSRelsMode);
    if (mode == TPWS_RELEASE_AFTER_STAND) {
        if (!(Standing() && StandTimePassed()))
            return;
    } else if (mode == TPWS_RELEASE_BY_ITSELF) {
        tpwsRelease = true;
        SetSoundOpt(OPT_TPWSLUTSAlrm_wav, ATS_SOUND_STOP);
        return;
    }
    ReleaseTpws();
    SetSoundOpt(OPT_TPWSLUTSAlrm_wav, ATS_SOUND_STOP);
}

static void OverrideKey()
{
    if (overrideTimer != TIMER_OFF) {
        EndOverride();
    } else {
        overrideTimer = StartTime();
        SetIndicatorFlashing(stopOverride);
    }
}

void InitBRSafety()
{
    /* Every request was cleared by the arbitration's reset just before, so
       the flags are only cleared here, nothing is withdrawn. */
    awsTimer = AWS_IDLE;
    awsStop = false;
    awsRelease = false;
    SetSoundOpt(OPT_AWSAlrm_wav, ATS_SOUND_STOP);
    SetSoundOpt(OPT_AWSClear_wav, ATS_SOUND_STOP);

    tpwsTrainstop = false;
    tpwsRelease = false;
    int32_t test = Opt(OPT_SafetyTest);
    tpwsStartupTest = test <= 0 ? TEST_NONE : TEST_ARMED;
    brakeDemand = NewIndicator(OPT_TPWSLUTSTrip_bmp, 0);
    stopTimer = TIMER_OFF;
    overrideTimer = TIMER_OFF;
    stopOverride = NewIndicator(OPT_TPWSLUTSOvrRid_bmp, 0);
}

/* The module holds nothing beyond its flags, timers and lamps. */
void DestroyBRSafety()
{
}

void BRSafety()
{
    if (Opt(OPT_SafetySystem) == SYSTEM_OFF)
        return;

    if (awsTimer != AWS_IDLE && awsTimer != AWS_TRIPPED
        && TimerDue(awsTimer, Opt(OPT_AWSAcknDela)) && !awsStop) {
        /* The horn goes on sounding until the trip is cancelled. */
        TripAws();
    }

    ShowIndicator(brakeDemand);
    ShowIndicator(stopOverride);

    if (Standing()) {
        if (stopTimer == TIMER_OFF)
            stopTimer = StartTime();
        if (awsRelease)
            ReleaseAws();
        if (tpwsRelease && StandTimePassed())
            ReleaseTpws();
    }

    if (overrideTimer != TIMER_OFF
        && TimerDue(overrideTimer, SatMul(Opt(OPT_TPWSLUTSOvrRidDela), MS_PER_SECOND)))
        EndOverride();
}

void SetBRSafetyStatus(ATS_BEACONDATA beacon)
{
    if (beacon.beaconType < BEACON_AWS || beacon.beaconType > BEACON_TPWS_SPEED)
        return;
    int32_t system = Opt(OPT_SafetySystem);
    /* Running backwards the magnets and loops are passed the wrong way. */
    if (system == SYSTEM_OFF || gState.trainSpeed < 0.0f)
        return;
    if ((system == SYSTEM_AWS || system == SYSTEM_AWS_TPWS)
        && (beacon.beaconType == BEACON_AWS || beacon.beaconType == BEACON_AWS_WARNING))
        AwsBeacon(beacon);
    if (TpwsConsiders(system, beacon.beaconType))
        TpwsBeacon(beacon);
}

/* One key may serve several functions; each section acts in this order, on
   the state the one before left. */
void BRSafetyKeyPressed(int32_t key)
{
    if (KeyMatches(OPT_AWSAckn_key, key))
        AwsAcknowledge();
    if (KeyMatches(OPT_TPWSLUTSTripCncl_key, key) && tpwsTrainstop)
        TpwsCancel();
    if (KeyMatches(OPT_TPWSLUTSOvrRid_key, key) && !tpwsTrainstop && tpwsStartupTest == TEST_NONE)
        OverrideKey();
}

void BRSafetyKeyReleased(int32_t key)
{
    if (KeyMatches(OPT_AWSAckn_key, key))
        SetPanel(AckKeyElement(), 0);
}

void BRSafetyReverserMovedOff()
{
    if (tpwsStartupTest != TEST_ARMED)
        return;
    SetSoundOpt(OPT_AWSAlrm_wav, ATS_SOUND_PLAYLOOP);
    if (Opt(OPT_SafetyTest) == FULL_TEST) {
        SetIndicatorSteady(brakeDemand);
        SetIndicatorSteady(stopOverride);
        SetPanelOpt(OPT_TPWSLUTSAlrm_bmp, 1);
    }
    tpwsStartupTest = TEST_RUNNING;
}

#ifdef FOOTPLATE_PROBE
bool ProbeAwsHolds() { return awsStop; }
bool ProbeTpwsHolds() { return tpwsTrainstop; }
#endif
