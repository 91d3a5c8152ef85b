/*
** Behaviour tests of the train protection: the AWS warning, trip and cancel,
** the TPWS trips, releases and override, the two lamps, the start-up test,
** and one key serving several of them. Each scenario runs in a cab with every
** lamp, sound and key fitted, its clock well away from 0 (a timer started at
** 0 would only be armed at the next frame).
*/
#include "fixture.h"

#include <string>
#include <vector>

using namespace footplate;

namespace {

/* What the cab has fitted. */
constexpr int AWS_LAMP = 10;       /* the AWS indicator */
constexpr int ACK_LAMP = 11;       /* lit while the acknowledge key is down */
constexpr int DEMAND_LAMP = 12;    /* TPWS brake demand, flashing every 500 ms */
constexpr int OVERRIDE_LAMP = 13;  /* TPWS override, flashing every 400 ms */
constexpr int TEST_LAMP = 14;      /* lit during the full start-up test */
constexpr int HORN = 20;
constexpr int BELL = 21;
constexpr int ALARM = 22;          /* the TPWS alarm */
constexpr int ACK_KEY = 1;
constexpr int CANCEL_KEY = 7;
constexpr int OVERRIDE_KEY = 8;

// What the sound slots hold for silent, looping and played once. Looping is 0, so a slot that
// reads 0 is sounding; silence is the large negative value, which the tests also expect of a sound
// that was not started.
constexpr int32_t STOP = -10000;
constexpr int32_t LOOP = 0;
constexpr int32_t ONCE = 1;

constexpr int32_t T0 = 100000;     /* ms: the clock when a scenario begins */
constexpr int32_t STAND_MS = 5000; /* "TPWSLUTSRelsDela=" below */
constexpr int32_t OVERRIDE_MS = 7000; /* "TPWSLUTSOvrRidDela=" below, unlike the stand time */

// The modes, the acknowledge time, the minimum AWS speed and the start-up test are left out here,
// so a scenario that doesn't set them runs on the defaults. The tests rely on those being AWS
// cancel mode 0, TPWS release mode 0 and an acknowledge time of 3000 ms.
const std::string kCab =
    "SafetySystem=2\n"
    "AWSAlrm.bmp=10\n"
    "AWSAlrm.wav=20\n"
    "AWSClear.wav=21\n"
    "AWSAckn.key=1,11\n"
    "TPWSLUTSTrip.bmp=12,500\n"
    "TPWSLUTSOvrRid.bmp=13,400\n"
    "TPWSLUTSAlrm.bmp=14\n"
    "TPWSLUTSAlrm.wav=22\n"
    "TPWSLUTSTripCncl.key=7\n"
    "TPWSLUTSOvrRid.key=8\n"
    "TPWSLUTSRelsDela=5\n"
    "TPWSLUTSOvrRidDela=7\n";

/* The fitted cab, with extra lines that replace or add keys, at T0 after one
   frame at the given speed, with the log cleared. */
std::unique_ptr<PluginHost> Cab(const std::string& extra = "", float speed = 0)
{
    // The extra lines must come last, since a repeated key such as "SafetySystem=" is meant to
    // replace the value given in kCab.
    auto host = StartTrain(kCab + extra);
    host->SetTime(T0);
    // The speed is set before the frame because keys and beacons are judged by the speed of the
    // last frame. Without the frame below, a scenario at 80 would begin as if the train had not
    // yet been seen moving.
    host->SetSpeed(speed);
    host->Elapse();
    // Tests that expect no writes at all to a lamp or sound look at the log, so whatever start-up
    // wrote has to be gone.
    host->ClearLog();
    return host;
}

// Returns the brake output of the frame just run. A trip or release caused by a beacon or key
// shows in the output at the next frame, so the tests call this after the event and before they
// look at the brake.
int32_t Frame(PluginHost& host, int32_t ms = 10)
{
    return host.Step(ms).brake;
}

// The beacons act at the clock and speed of the last frame. Clear gives a clear indication only
// above the minimum AWS speed: with the default minimum, the same call at a standstill is a
// warning.
void Warning(PluginHost& host) { host.SetBeaconData(44001, 0, 0); }
void Clear(PluginHost& host) { host.SetBeaconData(44000, 4, 0); }
void TrainStopAtDanger(PluginHost& host) { host.SetBeaconData(44003, 0, 0); }

/* An AWS warning left unacknowledged until the trip. */
void AwsTrip(PluginHost& host)
{
    Warning(host);
    // The default acknowledge time counts from the last frame before the magnet, so a run of 3000
    // ms ends exactly on the deadline, and that frame trips.
    host.Run(3000);
    // ASSERT_EQ needs a function returning void, and when it fails it leaves this helper but not
    // the test that called it. The failure is still recorded, and the test goes on with its later
    // checks.
    ASSERT_EQ(host.Output().brake, EMERGENCY);
}

// The alarm starts with the beacon itself, but the brake follows in the frame, so one frame is run
// here. The clock is therefore 10 ms further on when this returns.
void TpwsTrip(PluginHost& host)
{
    TrainStopAtDanger(host);
    ASSERT_EQ(Frame(host), EMERGENCY);
}

} // namespace

/* ---- AWS ---------------------------------------------------------------- */

TEST(Aws, IndicationByBeaconAspectAndSpeed)
{
    enum Result { WARNING, CLEAR, NOTHING };
    // Each row replaces settings of the fitted cab and passes one beacon. The speeds just off a
    // limit, such as 30.5 and -0.5, are exact in binary floating point, so rounding can't move
    // them across it.
    struct Case {
        const char* config;
        int32_t type, signal;
        float speed;
        Result result;
        const char* why;
    } cases[] = {
        {"", 44001, 5, 100, WARNING, "a warning magnet warns at every aspect"},
        {"", 44000, 4, 50, CLEAR, "a proceed aspect above the minimum speed is clear"},
        {"", 44000, 9, 50, CLEAR, "any aspect from 4 up is a proceed aspect"},
        {"", 44000, 3, 50, WARNING, "a restrictive aspect warns"},
        {"", 44000, -1, 50, WARNING, "negative aspects are restrictive"},
        {"AWSSpeedMin=30\n", 44000, 4, 30, WARNING, "at the minimum speed a proceed aspect still warns"},
        {"AWSSpeedMin=30\n", 44000, 4, 30.5f, CLEAR, "just above the minimum speed it is clear"},
        {"", 44000, 4, 0, WARNING, "with the default minimum a standstill warns"},
        {"", 44001, 0, -0.5f, NOTHING, "running backwards every magnet is ignored"},
        {"", 44001, 0, 0, WARNING, "a standstill is not running backwards"},
        {"", 44005, 0, 50, NOTHING, "not a beacon of the train protection"},
        {"SafetySystem=1\n", 44000, 2, 50, WARNING, "the AWS alone"},
        {"SafetySystem=3\n", 44001, 0, 50, NOTHING, "train stops only: no AWS"},
        {"SafetySystem=0\n", 44001, 0, 50, NOTHING, "nothing fitted"},
        {"SafetySystem=5\n", 44001, 0, 50, NOTHING, "an unknown system acts on no beacon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(c.config, c.speed);
        host->SetBeaconData(c.type, c.signal, 0);
        // Horn and bell are checked before any frame has run: the indication comes from the beacon
        // call and doesn't wait for the frame step.
        EXPECT_EQ(host->Sound(HORN), c.result == WARNING ? LOOP : STOP);
        EXPECT_EQ(host->Sound(BELL), c.result == CLEAR ? ONCE : STOP);
        // The run ends at the deadline of a warning. For the clear and ignored beacons it shows
        // that no deadline was started, which the silent horn alone would not prove.
        host->Run(3000);
        EXPECT_EQ(host->Output().brake, c.result == WARNING ? EMERGENCY : 0);
    }
}

TEST(Aws, TripsAtTheFirstFrameAtTheDeadline)
{
    auto host = Cab("", 80);
    Warning(*host);
    // The last frame falls at T0 + 2999, 1 ms short of the 3000 ms allowed. The one-millisecond
    // frame that follows lands on T0 + 3000, so the deadline itself already counts as too late.
    host->RunUntil(T0 + 2999);
    EXPECT_EQ(host->Output().brake, 0);
    EXPECT_EQ(Frame(*host, 1), EMERGENCY);
    EXPECT_EQ(host->Sound(HORN), LOOP) << "the horn goes on sounding after the trip";
    EXPECT_EQ(Frame(*host, 10000), EMERGENCY);

    auto now = Cab("AWSAcknDela=0\n", 80);
    Warning(*now);
    EXPECT_EQ(Frame(*now, 1), EMERGENCY) << "no time allowed: the next frame trips";
}

TEST(Aws, AcknowledgementBeforeTheDeadlineFrameSucceeds)
{
    auto host = Cab("", 80);
    Warning(*host);
    host->RunUntil(T0 + 2999);
    // The time line is that of the trip test above up to this press. The frame at T0 + 3000 would
    // trip if the key had only silenced the horn and left the timer running.
    host->KeyPress(ACK_KEY);
    EXPECT_EQ(host->Sound(HORN), STOP);
    EXPECT_EQ(host->Panel(AWS_LAMP), 1);
    EXPECT_EQ(Frame(*host, 1), 0);
    EXPECT_EQ(Frame(*host, 10000), 0);
}

TEST(Aws, SecondWarningKeepsTheFirstDeadline)
{
    auto host = Cab("", 80);
    Warning(*host);
    host->RunUntil(T0 + 2000);
    // Were the timer restarted here, the trip would move from T0 + 3000 to T0 + 5000. A second
    // magnet must not give the driver more time for the first warning.
    Warning(*host);
    host->RunUntil(T0 + 2999);
    EXPECT_EQ(host->Output().brake, 0);
    EXPECT_EQ(Frame(*host, 1), EMERGENCY);
}

TEST(Aws, ClearIndicationEndsARunningWarning)
{
    // Mode 1 lights the indicator during the warning, so the clear indication can be seen to
    // darken it. In mode 0 it would be dark already.
    auto host = Cab("AWSAlrmMode=1\n", 80);
    Warning(*host);
    host->Run(1000);
    EXPECT_EQ(host->Panel(AWS_LAMP), 1);
    Clear(*host);
    EXPECT_EQ(host->Sound(HORN), STOP);
    EXPECT_EQ(host->Sound(BELL), ONCE);
    EXPECT_EQ(host->Panel(AWS_LAMP), 0);
    host->Run(10000);
    EXPECT_EQ(host->Output().brake, 0) << "no trip follows a warning ended by a clear indication";
    // The bell's slot still holds "played once" from the clear indication, so the warning has to
    // write the stop value for this to pass.
    Warning(*host);
    EXPECT_EQ(host->Sound(BELL), STOP) << "a warning stops the bell";
}

TEST(Aws, IndicatorDuringAndAfterAWarningByAlarmMode)
{
    struct Case {
        const char* config;
        int32_t during, after;
        const char* why;
    } cases[] = {
        {"", 0, 1, "mode 0: dark during the warning, lit once acknowledged"},
        {"AWSAlrmMode=1\n", 1, 1, "mode 1: lit in both"},
        {"AWSAlrmMode=7\n", 0, 1, "other values act as 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(c.config, 80);
        Warning(*host);
        // Acknowledging the first warning leaves the indicator lit in each mode tested. Only from
        // that state does the second warning show whether it darkens the lamp or leaves it alone.
        host->KeyPress(ACK_KEY);
        Warning(*host);     /* the second warning starts from a lit indicator */
        EXPECT_EQ(host->Panel(AWS_LAMP), c.during);
        host->KeyPress(ACK_KEY);
        EXPECT_EQ(host->Panel(AWS_LAMP), c.after);
        // 5000 ms is past the 3000 ms deadline, so the lamp is also seen to stay as it was where
        // an unacknowledged warning would have tripped.
        host->Run(5000);
        EXPECT_EQ(host->Panel(AWS_LAMP), c.after) << "until the next magnet";
    }
}

TEST(Aws, TripCancelByModeAndSpeed)
{
    /* After a trip at speed: the key at keySpeed, a frame; then a frame at a
       standstill; then the key again at the standstill, a frame. */
    struct Case {
        // In mode 0 a press at 80 is ignored and not remembered, so the standstill frame keeps the
        // brake and a second press is needed. In mode 1 the press is remembered: brake and horn
        // stay on while moving, and the first standstill frame releases both. In mode 2 the press
        // releases at 80 already.
        const char* config;
        float keySpeed;
        int32_t afterKey, hornAfterKey, atStand, afterSecondKey;
        const char* why;
    } cases[] = {
        {"", 80, EMERGENCY, LOOP, EMERGENCY, 0, "mode 0: nothing while moving; the key at a standstill releases"},
        {"", 0, 0, STOP, 0, 0, "mode 0: the key at a standstill releases at once"},
        {"AWSTripCnclMode=1\n", 80, EMERGENCY, LOOP, 0, 0, "mode 1: cancelled while moving, released at the standstill"},
        {"AWSTripCnclMode=1\n", 0, 0, STOP, 0, 0, "mode 1 at a standstill: released at the next frame"},
        {"AWSTripCnclMode=2\n", 80, 0, STOP, 0, 0, "mode 2: released at once at any speed"},
        {"AWSTripCnclMode=-3\n", 80, 0, STOP, 0, 0, "other values act as 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        /* The indicator shows 1 through the trip, so the release is seen to darken it. */
        auto host = Cab(std::string("AWSAlrmMode=1\n") + c.config, 80);
        AwsTrip(*host);
        host->SetSpeed(c.keySpeed);
        Frame(*host);       /* a key sees the speed of the last frame */
        host->KeyPress(ACK_KEY);
        EXPECT_EQ(Frame(*host), c.afterKey);
        EXPECT_EQ(host->Sound(HORN), c.hornAfterKey);
        host->SetSpeed(0);
        EXPECT_EQ(Frame(*host), c.atStand);
        // Rows already released get this press too. It then finds no trip and must leave the brake
        // at 0.
        host->KeyPress(ACK_KEY);
        EXPECT_EQ(Frame(*host), c.afterSecondKey);
        EXPECT_EQ(host->Sound(HORN), STOP);
        EXPECT_EQ(host->Panel(AWS_LAMP), 0);
        // Longer than the acknowledge time, so a warning timer left running behind the released
        // trip would show up as a new brake request.
        host->Run(10000);
        EXPECT_EQ(host->Output().brake, 0) << "a released trip stays released";
    }
}

TEST(Aws, TripHeldAcrossFramesAtSpeedIsReleasedAtTheFirstStandstill)
{
    auto host = Cab("AWSTripCnclMode=1\n", 80);
    AwsTrip(*host);
    host->KeyPress(ACK_KEY);
    // The release waits for a speed of exactly 0. Creeping at 0.5 and rolling back at -0.5 both
    // hold the brake, so the test for a standstill can't be written as "not above 0" or with a
    // tolerance of half a unit.
    for (float speed : {60.0f, 20.0f, 0.5f, -0.5f}) {
        host->SetSpeed(speed);
        EXPECT_EQ(Frame(*host, 1000), EMERGENCY) << "at speed " << speed;
    }
    host->SetSpeed(0);
    EXPECT_EQ(Frame(*host), 0);
}

TEST(Aws, ClearIndicationLeavesATripInForce)
{
    struct Case {
        // The clear indication changes what the driver sees and hears but not the trip, so each
        // cancel mode must afterwards behave as it does without one. The columns are the brake
        // after a press at 80 and after the first frame at a standstill.
        const char* config;
        int32_t afterKeyMoving, atStand;
        const char* why;
    } cases[] = {
        {"", EMERGENCY, EMERGENCY, "mode 0: still only cancelled by the key at a standstill"},
        {"AWSTripCnclMode=1\n", EMERGENCY, 0, "mode 1: the key while moving, the release at the standstill"},
        {"AWSTripCnclMode=2\n", 0, 0, "mode 2: the key releases at once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(c.config, 80);
        AwsTrip(*host);
        Clear(*host);
        EXPECT_EQ(host->Sound(HORN), STOP);
        EXPECT_EQ(host->Sound(BELL), ONCE);
        EXPECT_EQ(host->Panel(AWS_LAMP), 0);
        // No key has been pressed yet, so the brake still being on shows that silence and a dark
        // indicator do not mean the trip has gone.
        host->Run(10000);
        EXPECT_EQ(host->Output().brake, EMERGENCY) << "the clear indication does not end the trip";
        host->KeyPress(ACK_KEY);
        EXPECT_EQ(Frame(*host), c.afterKeyMoving);
        host->SetSpeed(0);
        EXPECT_EQ(Frame(*host), c.atStand);
        // In mode 0 this is the press that releases, because the one at 80 was ignored. In the
        // other rows the brake is already off and the press changes nothing.
        host->KeyPress(ACK_KEY);
        EXPECT_EQ(Frame(*host), 0) << "the key at a standstill ends it in every mode";
    }
}

TEST(Aws, ClearIndicationWithAReleasePendingReleasesAtTheStandstill)
{
    auto host = Cab("AWSTripCnclMode=1\n", 80);
    AwsTrip(*host);
    host->KeyPress(ACK_KEY);
    // The clear magnet comes between the press and the standstill. If it reset the AWS to idle,
    // the remembered release would be lost and the brake request would have nobody left to
    // withdraw it.
    Clear(*host);
    EXPECT_EQ(Frame(*host, 1000), EMERGENCY);
    host->SetSpeed(0);
    EXPECT_EQ(Frame(*host), 0);
}

TEST(Aws, WarningDuringATripSoundsTheHornButRequestsNoSecondBrake)
{
    auto host = Cab("AWSTripCnclMode=2\n", 80);
    AwsTrip(*host);
    // Clear silences the horn but leaves the trip, so the loop heard after the next magnet must
    // come from the new warning and not from the trip.
    Clear(*host);
    Warning(*host);
    EXPECT_EQ(host->Sound(HORN), LOOP);
    // This outlasts the 3000 ms a warning allows. A second brake request would be made here if the
    // magnet had started a deadline, and the single press below would then leave one of the two in
    // force.
    host->Run(5000);
    host->KeyPress(ACK_KEY);
    EXPECT_EQ(Frame(*host), 0) << "one cancel ends the one request";
    EXPECT_EQ(host->Sound(HORN), STOP);
    EXPECT_EQ(Frame(*host, 10000), 0) << "the warning during the trip started no deadline";
}

TEST(Aws, AcknowledgeAndCancelKeysHaveNoEffectWithoutAWarningOrTrip)
{
    auto host = Cab("", 80);
    host->KeyPress(ACK_KEY);
    host->KeyPress(CANCEL_KEY);
    Frame(*host);
    // The log is checked and not the present state: writing "stop" to a silent horn would leave
    // its state unchanged but still be an effect of the key.
    EXPECT_TRUE(host->SoundWrites(HORN).empty());
    EXPECT_TRUE(host->PanelWrites(AWS_LAMP).empty());
    EXPECT_TRUE(host->SoundWrites(ALARM).empty());
    EXPECT_EQ(host->Panel(DEMAND_LAMP), 0) << "no TPWS trip to cancel";

    auto pending = Cab("AWSTripCnclMode=1\n", 80);
    AwsTrip(*pending);
    pending->KeyPress(ACK_KEY);
    // In mode 1 the first press marks the trip for release at a standstill. The second must
    // neither release it at speed nor take the mark back.
    pending->KeyPress(ACK_KEY);
    EXPECT_EQ(Frame(*pending, 1000), EMERGENCY) << "a second press while the release is pending changes nothing";
    EXPECT_EQ(pending->Sound(HORN), LOOP);
}

TEST(Aws, AcknowledgeKeyLampFollowsTheKey)
{
    // The lamp belongs to the key and not to the AWS: it follows the key in a tripped cab and with
    // no system fitted. The key's second value names the lamp, so leaving it out or giving -1
    // means there is none.
    struct Case {
        const char* config;
        bool tripped;
        int32_t down;
        const char* why;
    } cases[] = {
        {"", false, 1, "idle"},
        {"", true, 1, "tripped"},
        {"SafetySystem=0\n", false, 1, "also with no system fitted"},
        {"AWSAckn.key=1\n", false, 0, "no second value: no lamp"},
        {"AWSAckn.key=1,-1\n", false, 0, "second value -1: no lamp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(c.config, 80);
        if (c.tripped)
            AwsTrip(*host);
        // The trip has written lamps and sounds of its own; clearing the log leaves just the
        // writes of the key itself for the check at the end of the loop.
        host->ClearLog();
        // Down and up are sent apart here, since the lamp has to be looked at while the key is
        // held.
        host->KeyDown(ACK_KEY);
        EXPECT_EQ(host->Panel(ACK_LAMP), c.down);
        host->KeyUp(CANCEL_KEY);
        EXPECT_EQ(host->Panel(ACK_LAMP), c.down) << "another key's release leaves it";
        host->KeyUp(ACK_KEY);
        EXPECT_EQ(host->Panel(ACK_LAMP), 0);
        if (c.down == 0) {
            EXPECT_TRUE(host->PanelWrites(ACK_LAMP).empty());
        }
    }
}

TEST(Aws, NothingFittedStillTripsAndReleases)
{
    // This skips the fitted cab on purpose: no lamp, sound or key is configured. Protection must
    // not depend on what the cab can show.
    auto host = StartTrain("SafetySystem=2\n");
    host->SetTime(T0);
    host->SetSpeed(80);
    host->Elapse();
    Warning(*host);
    host->Run(3000);
    EXPECT_EQ(host->Output().brake, EMERGENCY);
    host->SetSpeed(0);
    // Cancel mode 0 needs a standstill, and the key sees the speed of the last frame, so the train
    // has to be seen standing before the press.
    Frame(*host);
    // The acknowledge key is 0 when none is configured.
    host->KeyPress(0);
    EXPECT_EQ(Frame(*host), 0);
    // An element or sound that isn't configured must be skipped. If it fell back on some index,
    // for instance 0, the trip would have lit or sounded that one.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(host->Panel(i), 0) << "element " << i;
        EXPECT_EQ(host->Sound(i), STOP) << "sound " << i;
    }
}

/* ---- TPWS --------------------------------------------------------------- */

TEST(Tpws, TripsByBeaconTypeAspectAndSpeed)
{
    // For the types 44002 and 44004 the beacon's data is the speed limit, and the trip needs a
    // speed strictly above it: with a limit of 50, a speed of 50 passes and 50.5 trips. The train
    // stop, 44003, looks at the aspect and takes no notice of its data.
    struct Case {
        const char* config;
        int32_t type, signal, data;
        float speed;
        bool trips;
        const char* why;
    } cases[] = {
        {"", 44003, 1, 0, 50, false, "a train stop at a proceed aspect"},
        {"", 44003, 0, 0, 50, true, "a train stop at danger"},
        {"", 44003, -3, 0, 50, true, "negative aspects are danger"},
        {"", 44003, 0, 0, 0, true, "at danger even at a standstill"},
        {"", 44002, 0, 50, 50, false, "overspeed sensor at danger, at its speed exactly"},
        {"", 44002, 0, 50, 50.5f, true, "overspeed sensor at danger, above its speed"},
        {"", 44002, 1, 50, 90, false, "overspeed sensor at a proceed aspect"},
        {"", 44004, 6, 40, 40.25f, true, "speed sensor trips on speed alone"},
        {"", 44004, 0, 40, 40, false, "speed sensor at its speed exactly"},
        {"", 44003, 0, 0, -1, false, "running backwards"},
        {"SafetySystem=3\n", 44003, 0, 0, 50, true, "train stops only: the train stop acts"},
        {"SafetySystem=3\n", 44002, 0, 10, 50, false, "train stops only: no overspeed sensor"},
        {"SafetySystem=3\n", 44004, 0, 10, 50, false, "train stops only: no speed sensor"},
        {"SafetySystem=1\n", 44003, 0, 0, 50, false, "the AWS alone has no TPWS"},
        {"SafetySystem=0\n", 44003, 0, 0, 50, false, "nothing fitted"},
        {"SafetySystem=5\n", 44003, 0, 0, 50, false, "an unknown system acts on no beacon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(c.config, c.speed);
        host->SetBeaconData(c.type, c.signal, c.data);
        // The alarm sounds from the beacon call, while the brake and the demand lamp wait for the
        // frame. That frame comes 10 ms after the flashing began, inside its first 500 ms, so a
        // flashing lamp is still lit.
        EXPECT_EQ(host->Sound(ALARM), c.trips ? LOOP : STOP);
        EXPECT_EQ(Frame(*host), c.trips ? EMERGENCY : 0);
        EXPECT_EQ(host->Panel(DEMAND_LAMP), c.trips ? 1 : 0);
    }
}

TEST(Tpws, BrakeDemandLampFlashesUntilCancelled)
{
    auto host = Cab("", 80);
    TrainStopAtDanger(*host);   /* the lamp's flashing starts at T0, the last frame */
    // Even periods are lit and odd ones dark: 499 / 500 gives period 0, 500 and 999 give 1, 1000
    // gives 2 and 1500 gives 3. The lamp changes on the exact millisecond.
    std::vector<std::pair<int32_t, int32_t>> shown = {
        {T0 + 499, 1}, {T0 + 500, 0}, {T0 + 999, 0}, {T0 + 1000, 1}, {T0 + 1500, 0}};
    for (auto [at, lit] : shown) {
        // One-millisecond steps are used so that each change of the lamp has a frame of its own.
        host->RunUntil(at, 1);
        EXPECT_EQ(host->Panel(DEMAND_LAMP), lit) << "at T0 + " << at - T0;
    }
    host->KeyPress(CANCEL_KEY);     /* mode 0 while moving: the lamp only turns steady */
    // These frames fall at T0 + 1800, 2100, 2400 and 2700. Still flashing, the lamp would be dark
    // in the first (period 3) and the last (period 5), so four lit readings prove it steady.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Frame(*host, 300), EMERGENCY);
        EXPECT_EQ(host->Panel(DEMAND_LAMP), 1);
    }

    auto steady = Cab("TPWSLUTSTrip.bmp=12\n", 80);
    TrainStopAtDanger(*steady);
    // Frames at T0 + 300, 600, 900 and 1200: with the fitted 500 ms period the second and third
    // would be dark.
    for (int i = 0; i < 4; ++i) {
        Frame(*steady, 300);
        EXPECT_EQ(steady->Panel(DEMAND_LAMP), 1) << "no flash period: lit steadily";
    }
}

TEST(Tpws, CancelAfterTheStandTime)
{
    /* Mode 0: the stand time counts from the first frame at a standstill. */
    auto host = Cab("", 80);
    TpwsTrip(*host);
    // In mode 0 a press while moving has no lasting effect on the brake: the trip isn't marked for
    // a later release, so the driver must press again once the stand time is over.
    host->KeyPress(CANCEL_KEY);
    host->Run(20000);
    EXPECT_EQ(host->Output().brake, EMERGENCY) << "the key while moving does not release";
    host->SetSpeed(0);
    Frame(*host);
    // The clock of the first standstill frame is where the stand time starts, not the moment the
    // speed was set. With a stand time of 5000 ms, a press releases from a frame at stood + 5000
    // on.
    int32_t stood = host->state.clockMs;
    host->RunUntil(stood + STAND_MS - 1, 1);
    // The press is judged by the clock of the last frame, stood + 4999, and refused. It isn't
    // remembered either: the next frame lies at stood + 5000, yet the brake and the alarm stay on
    // until the key is pressed again.
    host->KeyPress(CANCEL_KEY);
    EXPECT_EQ(Frame(*host, 1), EMERGENCY) << "1 ms before the stand time has passed";
    EXPECT_EQ(host->Sound(ALARM), LOOP);
    host->KeyPress(CANCEL_KEY);
    EXPECT_EQ(host->Sound(ALARM), STOP);
    EXPECT_EQ(Frame(*host), 0) << "at the stand time";
    // The release came with the key, before this frame, so the frame already draws the lamp dark.
    // A release found by the frame step itself shows on the lamp one frame later.
    EXPECT_EQ(host->Panel(DEMAND_LAMP), 0);
}

TEST(Tpws, StandTimeCountsFromTheFirstStandstillAfterTheTrip)
{
    struct Case {
        const char* config;
        int32_t atSecondStand;
        const char* why;
    } cases[] = {
        {"", EMERGENCY, "mode 0: the press after stopping again releases"},
        {"TPWSLUTSRelsMode=1\n", 0, "mode 1: stopping again releases by itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(c.config, 80);
        TpwsTrip(*host);
        host->SetSpeed(0);
        Frame(*host);
        // Too early to release in either mode. In mode 1, though, this press is what marks the
        // trip for release, and the mark has to survive moving off again.
        host->KeyPress(CANCEL_KEY);
        EXPECT_EQ(Frame(*host, 1000), EMERGENCY);
        host->SetSpeed(5);
        // Moving off doesn't reset the stand time. By the end of this run about 6000 ms have
        // passed since the first standstill, more than the 5000 needed, so what holds the brake
        // now is the speed alone.
        host->Run(STAND_MS);
        host->KeyPress(CANCEL_KEY);
        EXPECT_EQ(Frame(*host), EMERGENCY) << "not while moving, though the stand time has passed";
        host->SetSpeed(0);
        // If the stand time began anew at each stop, mode 1 would hold the brake for 5000 ms more
        // here. It releases in this first frame.
        EXPECT_EQ(Frame(*host), c.atSecondStand);
        host->KeyPress(CANCEL_KEY);
        EXPECT_EQ(Frame(*host), 0);
    }
}

TEST(Tpws, CancelBeforeAnyFrameAtAStandstillDoesNotRelease)
{
    // The cab has already run a frame at a standstill, but that was before the trip. The stand
    // time starts in a frame after the trip, so even a stand time of 0 does not let the first
    // press through.
    auto host = Cab("TPWSLUTSRelsDela=0\n", 0);
    TrainStopAtDanger(*host);
    host->KeyPress(CANCEL_KEY);
    EXPECT_EQ(Frame(*host), EMERGENCY) << "the train has not yet been seen standing since the trip";
    host->KeyPress(CANCEL_KEY);
    EXPECT_EQ(Frame(*host), 0) << "with no stand time, once it has";
}

TEST(Tpws, ReleaseByItselfAfterTheStandTime)
{
    auto host = Cab("TPWSLUTSRelsMode=1\n", 80);
    TpwsTrip(*host);
    // In mode 1 the press silences the alarm and makes the lamp steady at once, while the brake
    // waits for the standstill and the stand time.
    host->KeyPress(CANCEL_KEY);
    EXPECT_EQ(host->Sound(ALARM), STOP);
    host->Run(20000);
    EXPECT_EQ(host->Output().brake, EMERGENCY) << "held across frames at speed";
    EXPECT_EQ(host->Panel(DEMAND_LAMP), 1) << "steady";
    host->SetSpeed(0);
    Frame(*host);
    int32_t stood = host->state.clockMs;
    // The second press must not restart the stand time; if it did, the release expected at stood +
    // 5000 would come late.
    host->KeyPress(CANCEL_KEY);     /* a second press while pending changes nothing */
    host->RunUntil(stood + STAND_MS - 1, 1);
    EXPECT_EQ(host->Output().brake, EMERGENCY);
    EXPECT_EQ(Frame(*host, 1), 0);
    EXPECT_EQ(host->Panel(DEMAND_LAMP), 1) << "the lamps are drawn before the release";
    // One more frame is needed to darken the lamp, because the frame that released the brake had
    // drawn it while the trip was still in force.
    EXPECT_EQ(Frame(*host), 0);
    EXPECT_EQ(host->Panel(DEMAND_LAMP), 0);

    /* The first frame at a standstill starts the stand time before it looks
       for the release, so with none the release comes in that frame. */
    auto none = Cab("TPWSLUTSRelsMode=1\nTPWSLUTSRelsDela=0\n", 80);
    TpwsTrip(*none);
    none->KeyPress(CANCEL_KEY);
    none->SetSpeed(0);
    EXPECT_EQ(Frame(*none), 0);
}

TEST(Tpws, CancelReleasesAtOnceInOtherModes)
{
    for (const char* config : {"TPWSLUTSRelsMode=2\n", "TPWSLUTSRelsMode=-1\n"}) {
        SCOPED_TRACE(config);
        auto host = Cab(config, 80);
        TpwsTrip(*host);
        host->KeyPress(CANCEL_KEY);
        EXPECT_EQ(host->Sound(ALARM), STOP);
        EXPECT_EQ(Frame(*host), 0);
        EXPECT_EQ(host->Panel(DEMAND_LAMP), 0);
        // The train is still at 80, so this also shows that the release left no override or
        // pending state behind that would let a train stop pass.
        TpwsTrip(*host);    /* ready again for the next train stop */
    }
}

TEST(Tpws, TrippedIgnoresBeaconsAndTheOverrideKey)
{
    auto host = Cab("TPWSLUTSRelsMode=2\n", 80);
    TpwsTrip(*host);
    host->KeyPress(OVERRIDE_KEY);
    // At 80 against a limit of 10 this sensor would trip an idle TPWS, so it is a real candidate
    // for a second brake request.
    host->SetBeaconData(44004, 0, 10);
    host->Run(2000);
    EXPECT_EQ(host->Panel(OVERRIDE_LAMP), 0) << "no override begins during a trip";
    host->KeyPress(CANCEL_KEY);
    EXPECT_EQ(Frame(*host), 0) << "one cancel ends the trip: the beacon during it made no second request";
    // The override key was pressed about 2 s ago. Had that press started an override, its 7 s
    // would still be running and this train stop would be passed without a trip.
    TpwsTrip(*host);
}

TEST(Tpws, OverridePassesOneTrainStop)
{
    auto host = Cab("", 80);
    host->KeyPress(OVERRIDE_KEY);
    // With a period of 400 ms the lamp is lit up to T0 + 399 and dark from T0 + 400, which is the
    // one-millisecond frame that follows.
    host->RunUntil(T0 + 399, 1);
    EXPECT_EQ(host->Panel(OVERRIDE_LAMP), 1);
    Frame(*host, 1);
    EXPECT_EQ(host->Panel(OVERRIDE_LAMP), 0) << "flashing";
    // Both sensors have a limit of 10 against a speed of 80, so either would trip without the
    // override. Neither uses it up: it is still there for the train stop.
    host->SetBeaconData(44002, 0, 10);
    host->SetBeaconData(44004, 0, 10);
    EXPECT_EQ(Frame(*host), 0) << "the overspeed sensors are out of action";
    // Aspect 5 would not trip anyway, yet passing the train stop ends the override. It is the
    // beacon that uses it up, not a trip that was prevented.
    host->SetBeaconData(44003, 5, 0);
    EXPECT_EQ(Frame(*host), 0) << "the train stop is passed, whatever its aspect";
    host->Run(1000);
    EXPECT_EQ(host->Panel(OVERRIDE_LAMP), 0) << "and the override has ended";
    // The clock is near T0 + 1420, far from the 7000 ms at which the override would end by itself,
    // so a trip here means that the first train stop ended it.
    TpwsTrip(*host);
}

TEST(Tpws, OverrideKeyEndsTheOverride)
{
    auto host = Cab("", 80);
    host->KeyPress(OVERRIDE_KEY);
    Frame(*host);
    host->KeyPress(OVERRIDE_KEY);
    host->Run(1000);
    // A running override would be lit now: at T0 + 1010 its lamp is in period 2, from 800 to 1199
    // ms. The trip below confirms that the key switched the function off and not just the lamp.
    EXPECT_EQ(host->Panel(OVERRIDE_LAMP), 0);
    TpwsTrip(*host);
}

TEST(Tpws, OverrideEndsByItselfAtItsTime)
{
    struct Case {
        float speed;
        int32_t lastFrame;  /* ms after the key */
        bool trainStopTrips;
        const char* why;
    } cases[] = {
        {80, OVERRIDE_MS - 1, false, "moving, 1 ms before its time: still overriding"},
        {80, OVERRIDE_MS, true, "moving, at its time: ended"},
        {0, OVERRIDE_MS - 1, false, "standing, 1 ms before"},
        {0, OVERRIDE_MS, true, "standing too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab("", c.speed);
        host->KeyPress(OVERRIDE_KEY);
        // The key counts from the last frame, at T0, so the last frame before the train stop lies
        // 6999 or 7000 ms after it. At 7000 the override has ended.
        host->RunUntil(T0 + c.lastFrame, 100);
        TrainStopAtDanger(*host);
        // In the rows 1 ms before the time, this frame already lies at T0 + 7009. It still shows
        // no trip, since the train stop was judged when its beacon was passed and not in the
        // frame.
        EXPECT_EQ(Frame(*host), c.trainStopTrips ? EMERGENCY : 0);
    }
}

TEST(ProtectionTimers, StartedAtAClockReadingEqualToTheirNotRunningValue)
{
    /* A warning and an override begun at one clock reading and timed from the
       next frame's: a timer begun at 0 is only armed then. */
    struct Case {
        // The AWS keeps its state in the same value as its start time, with -1 and -2 standing for
        // no warning and for a trip. A clock that really reads -1 or -2 must not be mistaken for
        // either.
        int32_t begun, armed;
        const char* why;
    } cases[] = {
        {-1, -1, "begun at the reading of no warning"},
        {-2, -2, "begun at the reading of a trip"},
        {0, -1, "begun at 0, armed at the reading of no warning"},
        {0, -2, "begun at 0, armed at the reading of a trip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab("AWSTripCnclMode=2\n", 80);
        host->SetTime(c.begun);
        // A frame of 0 ms lets the train see the new clock reading without moving past it, so the
        // warning and the override begin at exactly this value.
        Frame(*host, 0);
        Warning(*host);
        host->KeyPress(OVERRIDE_KEY);
        // In the rows begun at 0 the clock goes back to -1 or -2 here, so that the timers are
        // armed with a reserved value. In the others it stays where it was.
        host->SetTime(c.armed);
        Frame(*host, 0);
        // Armed at -1, the warning runs out at 2999; armed at -2, at 2998. The override has 7000
        // ms and is still running when the train stop is passed below.
        host->RunUntil(c.armed + 3000);
        EXPECT_EQ(host->Output().brake, EMERGENCY) << "the warning was running";
        host->KeyPress(ACK_KEY);
        EXPECT_EQ(Frame(*host), 0) << "and its trip is cancelled as usual";
        TrainStopAtDanger(*host);
        EXPECT_EQ(Frame(*host), 0) << "the override is running";
    }
}

/* ---- The start-up test -------------------------------------------------- */

TEST(StartUpTest, ByTestOption)
{
    struct Case {
        // The test starts with the first move of the reverser off neutral and ends with the
        // acknowledge key. In the rows without a test the same moves and the same key must do
        // nothing at all.
        const char* config;
        bool horn, lamps, bell;
        const char* why;
    } cases[] = {
        {"SafetyTest=0\n", false, false, false, "no test"},
        {"SafetyTest=1\n", true, false, false, "the horn test"},
        {"SafetyTest=2\n", true, true, true, "the full test: horn, lamps, test lamp, bell"},
        {"SafetyTest=3\n", true, false, false, "values above 2 act as 1"},
        {"SafetyTest=-1\n", false, false, false, "negative values act as 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(c.config);
        host->SetReverser(1);
        EXPECT_EQ(host->Sound(HORN), c.horn ? LOOP : STOP);
        EXPECT_EQ(host->Panel(TEST_LAMP), c.lamps ? 1 : 0);
        // Back to neutral and off again, now the other way, while the test is running: neither
        // move may restart it or end it.
        host->SetReverser(0);
        host->SetReverser(-1);
        // A flashing override lamp with its 400 ms period would be dark 2000 ms after it started,
        // in period 5. Being lit shows that the test holds it steady.
        host->Run(2000);    /* steady, not flashing */
        EXPECT_EQ(host->Panel(DEMAND_LAMP), c.lamps ? 1 : 0);
        EXPECT_EQ(host->Panel(OVERRIDE_LAMP), c.lamps ? 1 : 0);
        EXPECT_EQ(host->Sound(HORN), c.horn ? LOOP : STOP) << "further moves change nothing";

        host->KeyPress(ACK_KEY);
        EXPECT_EQ(host->Sound(HORN), STOP);
        EXPECT_EQ(host->Sound(BELL), c.bell ? ONCE : STOP);
        EXPECT_EQ(host->Panel(AWS_LAMP), c.horn ? 1 : 0);
        EXPECT_EQ(host->Panel(TEST_LAMP), 0);
        // The test lamp goes out with the key, but the demand and override lamps are drawn by the
        // frame step and need this frame to go dark.
        Frame(*host);
        EXPECT_EQ(host->Panel(DEMAND_LAMP), 0);
        EXPECT_EQ(host->Panel(OVERRIDE_LAMP), 0);

        host->SetReverser(0);
        host->SetReverser(1);
        EXPECT_EQ(host->Sound(HORN), STOP) << "only the first move off neutral starts the test";
    }
}

TEST(StartUpTest, RunsWithAnySystemButTheLampsNeedTheFrameStep)
{
    struct Case {
        // The horn, the test lamp and the acknowledgement work from the reverser and the key, so
        // they run even with nothing fitted. The demand and override lamps stay dark there because
        // no frame step draws them.
        const char* config;
        int32_t lamps;
        const char* why;
    } cases[] = {
        {"SafetySystem=0\n", 0, "nothing fitted: the frame step does not run"},
        {"SafetySystem=5\n", 1, "an unknown system acts on no beacon, but its frame step runs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(std::string(c.config) + "SafetyTest=2\n");
        host->SetReverser(1);
        host->Run(1000);
        EXPECT_EQ(host->Sound(HORN), LOOP);
        EXPECT_EQ(host->Panel(TEST_LAMP), 1);
        EXPECT_EQ(host->Panel(DEMAND_LAMP), c.lamps);
        EXPECT_EQ(host->Panel(OVERRIDE_LAMP), c.lamps);
        host->KeyPress(ACK_KEY);
        EXPECT_EQ(host->Sound(HORN), STOP);
        EXPECT_EQ(host->Panel(AWS_LAMP), 1);
        EXPECT_EQ(host->Panel(TEST_LAMP), 0);
    }
}

TEST(StartUpTest, OverrideKeyWaitsForTheTest)
{
    struct Case {
        const char* config;
        // The override key is ignored from the start until the test is acknowledged, not just
        // while the horn sounds. The beacons are not held back: in the armed and running rows the
        // train stop trips as usual.
        bool moveOff, acknowledge, overrides;
        const char* why;
    } cases[] = {
        {"SafetyTest=1\n", false, false, false, "armed"},
        {"SafetyTest=1\n", true, false, false, "running"},
        {"SafetyTest=1\n", true, true, true, "finished"},
        {"SafetyTest=-1\n", false, false, true, "no test to wait for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(c.config, 80);
        if (c.moveOff)
            host->SetReverser(1);
        if (c.acknowledge)
            host->KeyPress(ACK_KEY);
        host->KeyPress(OVERRIDE_KEY);
        TrainStopAtDanger(*host);
        EXPECT_EQ(Frame(*host), c.overrides ? 0 : EMERGENCY);
    }
}

TEST(StartUpTest, AcknowledgementCompletesTheTestInPlaceOfAWarning)
{
    auto host = Cab("SafetyTest=1\n", 80);
    host->SetReverser(1);
    Warning(*host);
    // One press does one of the two jobs, and the test comes first. The driver needs a second
    // press for the warning, which otherwise trips at T0 + 3000 with the horn already silent.
    host->KeyPress(ACK_KEY);    /* completes the test; the warning still runs */
    host->Run(3000);
    EXPECT_EQ(host->Output().brake, EMERGENCY);
    EXPECT_EQ(host->Sound(HORN), STOP) << "the test's end silenced the horn";
}

/* ---- One key for several functions -------------------------------------- */

TEST(ProtectionSharedKey, AcknowledgeCancelAndOverrideInThatOrder)
{
    // All three functions move to key 0, so one press goes through the acknowledgement, the TPWS
    // cancel and the override in turn. The order matters: the override is refused during a trip,
    // so it can begin on this press just when the cancel has released the trip first.
    const std::string oneKey = "AWSAckn.key=0\nTPWSLUTSTripCncl.key=0\nTPWSLUTSOvrRid.key=0\n";
    struct Case {
        const char* config;
        bool awsTrip;
        int32_t brake;
        bool overrides;
        const char* why;
    } cases[] = {
        {"TPWSLUTSRelsMode=2\n", false, 0, true,
         "the warning is acknowledged, the trip released, and then the override begins"},
        {"", false, EMERGENCY, false,
         "mode 0 while moving: the trip stays, so no override begins"},
        {"TPWSLUTSRelsMode=2\nAWSTripCnclMode=2\n", true, 0, true,
         "both trips released by the one press"},
        {"TPWSLUTSRelsMode=2\n", true, EMERGENCY, true,
         "the AWS trip stays (mode 0 while moving); the TPWS one is released"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(oneKey + c.config, 80);
        // The AWS is either tripped or, further down, given a fresh warning, so the press meets it
        // in one state or the other. The TPWS is tripped in each row.
        if (c.awsTrip)
            AwsTrip(*host);
        TpwsTrip(*host);
        if (!c.awsTrip)
            Warning(*host);
        host->KeyPress(0);
        if (!c.awsTrip) {
            EXPECT_EQ(host->Sound(HORN), STOP);
            EXPECT_EQ(host->Panel(AWS_LAMP), 1);
        }
        EXPECT_EQ(Frame(*host), c.brake);
        EXPECT_EQ(host->Panel(OVERRIDE_LAMP), c.overrides ? 1 : 0);
        // The warning was given at T0 + 10 and this run ends at T0 + 3020, beyond its deadline, so
        // an acknowledgement that had merely stopped the horn would be found out.
        host->Run(3000);
        EXPECT_EQ(host->Output().brake, c.brake) << "no warning was left to trip";
        TrainStopAtDanger(*host);
        // The override began at T0 + 10 and runs to T0 + 7010, so it passes this train stop and
        // the brake stays as it was. In the last row that is still the emergency brake of the AWS
        // trip.
        EXPECT_EQ(Frame(*host), c.overrides ? c.brake : EMERGENCY);
    }
}

TEST(ProtectionSharedKey, DefaultKeysAcknowledgeAndCancelTogether)
{
    // No keys are configured here, and key 0 serves for both. Release mode 2 lets the TPWS cancel
    // work at 80.
    auto host = StartTrain("SafetySystem=2\nAWSAlrm.wav=20\nTPWSLUTSRelsMode=2\n");
    host->SetTime(T0);
    host->SetSpeed(80);
    host->Elapse();
    TpwsTrip(*host);
    Warning(*host);
    host->KeyPress(0);
    EXPECT_EQ(host->Sound(HORN), STOP);
    EXPECT_EQ(Frame(*host), 0);
    host->Run(5000);
    EXPECT_EQ(host->Output().brake, 0);
}

TEST(ProtectionSharedKey, TestCompletionAlsoBeginsAnOverride)
{
    // The override shares the acknowledge key. The press completes the test first, so by the time
    // the override is considered there is no test left to wait for.
    auto host = Cab("SafetyTest=2\nTPWSLUTSOvrRid.key=1\n", 80);
    host->SetReverser(1);
    host->KeyPress(ACK_KEY);
    Frame(*host);
    EXPECT_EQ(host->Panel(OVERRIDE_LAMP), 1);
    TrainStopAtDanger(*host);
    EXPECT_EQ(Frame(*host), 0) << "the override passes the train stop";
}

TEST(ProtectionSharedKey, KeysNotFittedMatchNoKey)
{
    auto host = Cab("AWSAckn.key=-1\nTPWSLUTSTripCncl.key=-1\nTPWSLUTSOvrRid.key=-1\n"
                    "TPWSLUTSRelsMode=2\n", 80);
    // A plain comparison would match -1 with the configured -1. A key that isn't fitted has to be
    // ruled out before the comparison.
    host->KeyPress(-1);
    EXPECT_EQ(Frame(*host), 0);
    EXPECT_EQ(host->Panel(OVERRIDE_LAMP), 0) << "no override begins";
    TpwsTrip(*host);
    Warning(*host);
    // Release mode 2 would release the trip at once even at 80, so the alarm still looping means
    // that the key was not matched, and not that the mode refused it.
    host->KeyPress(-1);
    EXPECT_EQ(host->Sound(HORN), LOOP) << "the warning is not acknowledged";
    EXPECT_EQ(host->Sound(ALARM), LOOP) << "the trip is not cancelled";
    EXPECT_EQ(Frame(*host), EMERGENCY);
}

/* ---- Requests held ------------------------------------------------------ */

TEST(ProtectionHeldRequests, AReleaseNeverTakesAnotherPartysEmergencyBrake)
{
    /* A TPWS trip, then an AWS trip ended each way it can be, with the key
       pressed and a clear magnet passed again afterwards: the TPWS request
       stays until the TPWS releases it. */
    struct Case {
        const char* config;
        bool clearFirst;
        const char* why;
    } cases[] = {
        {"AWSTripCnclMode=2\n", false, "AWS released at once"},
        {"AWSTripCnclMode=2\n", true, "AWS released at once after a clear indication"},
        {"AWSTripCnclMode=1\n", true, "AWS released at the standstill after a clear indication"},
        {"", true, "AWS cancelled at a standstill after a clear indication"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = Cab(std::string(c.config) + "TPWSLUTSRelsMode=2\n", 80);
        TpwsTrip(*host);
        Warning(*host);
        // The brake is already on from the TPWS. The AWS trips as well at the end of this run and
        // adds a request of its own to the same emergency brake.
        host->Run(3000);
        if (c.clearFirst)
            Clear(*host);
        // Pressed at 80: mode 2 releases the AWS trip, mode 1 marks it for the standstill, and
        // mode 0 ignores the key and relies on the press after the next frame.
        host->KeyPress(ACK_KEY);
        host->SetSpeed(0);
        Frame(*host);
        host->KeyPress(ACK_KEY);
        // The train is standing, so with the default minimum speed this magnet counts as a
        // warning. The press that follows acknowledges it, which keeps it from tripping during the
        // 5000 ms run.
        Clear(*host);
        host->KeyPress(ACK_KEY);
        host->Run(5000);
        EXPECT_EQ(host->Output().brake, EMERGENCY);
        EXPECT_EQ(host->Sound(HORN), STOP) << "the AWS trip has ended";
        // The TPWS trip has been untouched throughout, and with release mode 2 this single press
        // must be enough to free the brake.
        host->KeyPress(CANCEL_KEY);
        EXPECT_EQ(Frame(*host), 0);
    }
}

TEST(ProtectionHeldRequests, TpwsReleaseLeavesTheAwsTrip)
{
    auto host = Cab("TPWSLUTSRelsMode=1\n", 80);
    AwsTrip(*host);
    TpwsTrip(*host);
    host->KeyPress(CANCEL_KEY);
    host->SetSpeed(0);
    // The TPWS releases by itself 5000 ms after the first standstill frame, so this run leaves it
    // idle for about a second while the AWS still holds the brake.
    host->Run(STAND_MS + 1000);
    // The press finds no TPWS trip. It must not withdraw a request again, as the one still in
    // force belongs to the AWS.
    host->KeyPress(CANCEL_KEY);
    EXPECT_EQ(Frame(*host), EMERGENCY) << "the TPWS has released; the AWS trip holds";
    host->KeyPress(ACK_KEY);
    EXPECT_EQ(Frame(*host), 0);
}

TEST(ProtectionHeldRequests, InitializeForgetsEveryTrip)
{
    auto host = Cab("TPWSLUTSRelsMode=2\nAWSTripCnclMode=2\n", 80);
    AwsTrip(*host);
    TpwsTrip(*host);
    host->Initialize(2);
    EXPECT_EQ(Frame(*host), 0);
    // Both keys are pressed with nothing tripped, to show that the old trips left nothing to
    // release. A request withdrawn twice could otherwise unsettle the trips of the new run.
    host->KeyPress(ACK_KEY);
    host->KeyPress(CANCEL_KEY);
    EXPECT_EQ(Frame(*host), 0);
    AwsTrip(*host);
    TrainStopAtDanger(*host);
    // Cancel mode 2 ends the AWS trip here, so the brake in the next frame is held by the TPWS
    // alone, and that shows the two requests are again kept apart.
    host->KeyPress(ACK_KEY);
    EXPECT_EQ(Frame(*host), EMERGENCY);
    host->KeyPress(CANCEL_KEY);
    EXPECT_EQ(Frame(*host), 0) << "both trips of the new run hold and release as usual";
}
