/*
** The safety systems together: no request of one is lost to what the driver
** or the others do.
**
** A random but repeatable sequence drives a train fitted with the AWS, the
** TPWS, the vigilance device and overspeed control: frames at changing
** speeds, every kind of safety beacon, the driver's handles, the horn, the
** one key that acknowledges the AWS, cancels a TPWS trip and works the
** override, the vigilance key, and now and then a new Initialize. After
** every event (seen through a frame at the same moment) and every frame the
** test works out what each system holds and checks the output brake against
** it. What the AWS and the TPWS hold follows from the sequence the test drove;
** what the vigilance device and overspeed control hold, from what the cab
** shows: the vigilance alarm, and the overspeed lamp, which with the alarm
** and brake speeds equal is lit exactly while the overspeed brake is held.
*/
#include "fixture.h"

#include <algorithm>
#include <random>
#include <sstream>

using namespace footplate;

namespace {

constexpr int VIGL_ALARM = 21;
constexpr int OVERSPEED_LAMP = 30;

constexpr int32_t SAFETY_KEY = 0;      /* AWS acknowledge, TPWS cancel and override */
constexpr int32_t VIGL_KEY = 2;
constexpr int32_t OTHER_KEY = 7;

constexpr int32_t T0 = 1000;           /* ms; the clock never passes through 0 */
constexpr int32_t AWS_DELAY = 2000;    /* ms, "AWSAcknDela=" */
constexpr int32_t STAND_TIME = 3000;   /* ms, "TPWSLUTSRelsDela=" 3 */
constexpr int32_t OVERRIDE_TIME = 5000;/* ms, "TPWSLUTSOvrRidDela=" 5 */
constexpr int32_t VIGL_TRIP_DELAY = 1500;

const char* const FITTED =
    "SafetySystem=2\n"
    "AWSAlrm.bmp=1\n"
    "AWSAlrm.wav=2\n"
    "AWSClear.wav=3\n"
    "AWSAcknDela=2000\n"
    "TPWSLUTSTrip.bmp=9\n"
    "TPWSLUTSOvrRid.bmp=10,400\n"
    "TPWSLUTSAlrm.wav=12\n"
    "TPWSLUTSOvrRid.key=0\n"
    "TPWSLUTSRelsDela=3\n"
    "TPWSLUTSOvrRidDela=5\n"
    "Vigl=1\n"
    "Vigl.bmp=20\n"
    "ViglAlrm.wav=21\n"
    "ViglAcknCycl=6000,4000,2500\n"
    "ViglAlrmDela=1500\n"
    "ViglTripDela=1500\n"
    "SpeedCtrl=1\n"
    "SpeedCtrlAlrm=100\n"
    "SpeedCtrlTrip=100\n"
    "SpeedCtrlSafe=60\n"
    "SpeedCtrlAlrm.bmp=30\n"
    "SpeedCtrlAlrm.wav=31\n";

/* The clock and speed of the last frame: what the event handlers see. */
struct Moment {
    int32_t now;
    float speed;
};

/* What the AWS holds, followed from the beacons, keys and frames driven. */
struct AwsTrack {
    enum State { Idle, Warning, Tripped, ReleasePending };
    int32_t mode;                      /* "AWSTripCnclMode=" */
    State state = Idle;
    int32_t start = 0;                 /* ms, when the running warning began */

    bool Holds() const { return state == Tripped || state == ReleasePending; }

    void Beacon(int32_t type, int32_t signal, Moment m)
    {
        if (m.speed < 0.0f || (type != 44000 && type != 44001))
            return;
        bool clear = type == 44000 && signal >= 4 && m.speed > 0.0f;   /* "AWSSpeedMin=" 0 */
        if (clear) {
            if (state == Warning)
                state = Idle;          /* a trip stays in force */
        } else if (state == Idle) {
            state = Warning;
            start = m.now;
        }
    }

    void Key(Moment m)
    {
        if (state == Warning) {
            state = Idle;
        } else if (state == Tripped && !(m.speed != 0.0f && mode == 0)) {
            state = mode == 1 ? ReleasePending : Idle;
        }
    }

    void Frame(Moment m)
    {
        if (state == Warning && m.now - start >= AWS_DELAY)
            state = Tripped;
        if (state == ReleasePending && m.speed == 0.0f)
            state = Idle;
    }
};

/* What the TPWS holds, followed likewise; the override matters because it
   decides which beacons trip. */
struct TpwsTrack {
    int32_t mode;                      /* "TPWSLUTSRelsMode=" */
    bool tripped = false;
    bool pending = false;              /* cancelled, waiting for the stand time */
    int32_t stopTimer = -1;            /* ms, first standstill since the trip */
    int32_t overrideTimer = -1;        /* ms, start of the running override */

    bool Holds() const { return tripped; }

    bool StandTimePassed(Moment m)
    {
        if (stopTimer == -1 || m.now - stopTimer < STAND_TIME)
            return false;
        stopTimer += STAND_TIME;
        return true;
    }

    void Beacon(int32_t type, int32_t signal, int32_t data, Moment m)
    {
        if (m.speed < 0.0f || type < 44002 || type > 44004 || tripped)
            return;
        if (overrideTimer != -1) {
            if (type == 44003)
                overrideTimer = -1;
            return;
        }
        double speed = m.speed;
        bool danger = signal <= 0;
        bool trip = type == 44002 ? danger && speed > data
                  : type == 44003 ? danger
                  : speed > data;
        if (trip) {
            tripped = true;
            pending = false;
            stopTimer = -1;
        }
    }

    /* The cancel section, then the override section on what it left. */
    void Key(Moment m)
    {
        if (tripped) {
            if (mode == 0) {
                if (m.speed == 0.0f && StandTimePassed(m))
                    tripped = false;
            } else if (mode == 1) {
                pending = true;
            } else {
                tripped = false;
            }
            if (!tripped)
                pending = false;
        }
        if (!tripped)
            overrideTimer = overrideTimer != -1 ? -1 : m.now;
    }

    void Frame(Moment m)
    {
        if (m.speed == 0.0f) {
            if (stopTimer == -1)
                stopTimer = m.now;
            if (pending && StandTimePassed(m))
                tripped = pending = false;
        }
        if (overrideTimer != -1 && m.now - overrideTimer >= OVERRIDE_TIME)
            overrideTimer = -1;
    }
};

/* What the vigilance device holds, from its alarm: the alarm sounds from the
   alarm stage until a reset or release, and the trip comes at the latest at
   the first frame "ViglTripDela=" after the alarm was first heard. Between
   those two the test cannot tell, and asks only for a lower bound. */
struct VigilanceTrack {
    bool sounding = false;
    int32_t since = 0;                 /* ms, the frame the alarm was first heard */
    bool tripped = false;

    void Seen(const PluginHost& host)
    {
        if (host.Sound(VIGL_ALARM) != ATS_SOUND_PLAYLOOP) {
            sounding = tripped = false;
            return;
        }
        int32_t now = host.state.clockMs;
        if (!sounding) {
            sounding = true;
            since = now;
        }
        if (now - since >= VIGL_TRIP_DELAY)
            tripped = true;
    }

    bool Known() const { return !sounding || tripped; }
};

struct Sequence {
    uint32_t seed;
    int32_t awsMode;
    int32_t tpwsMode;
    const char* vigilance;             /* the device's modes */
    int32_t framePercent;              /* share of frames among the steps; the rest are events */
    const char* why;
};

/* How often each system held its request, and two or more at once. */
struct Seen {
    int aws = 0, tpws = 0, vigilance = 0, overspeed = 0, together = 0;
};

Seen Drive(const Sequence& run, int steps)
{
    std::ostringstream config;
    config << FITTED << "AWSTripCnclMode=" << run.awsMode << "\n"
           << "TPWSLUTSRelsMode=" << run.tpwsMode << "\n" << run.vigilance;
    PluginHost host(config.str());
    host.SetTime(T0);
    host.Start(N, P);

    std::mt19937 rng(run.seed);
    auto pick = [&rng](uint32_t n) { return static_cast<int32_t>(rng() % n); };
    const float speeds[] = {0.0f, 0.0f, 0.0f, 0.5f, 25.0f, 59.5f, 61.0f, 99.9f, 100.0f, 125.0f, -8.0f, -105.0f};
    const int32_t frameTimes[] = {10, 50, 200, 700, 1500, 2500};
    const int32_t signals[] = {-1, 0, 1, 3, 4, 5};
    const int32_t limits[] = {0, 40, 90, 120};

    AwsTrack aws{run.awsMode};
    TpwsTrack tpws{run.tpwsMode};
    VigilanceTrack vigilance;
    int32_t driverBrake = 0;
    Moment last{T0, 0.0f};
    Seen seen;

    for (int step = 0; step < steps; ++step) {
        std::ostringstream what;
        if (pick(100) < run.framePercent) {
            if (pick(2) == 0)
                host.SetSpeed(speeds[pick(std::size(speeds))]);
            int32_t dt = frameTimes[pick(std::size(frameTimes))];
            what << "frame of " << dt << " ms at " << host.state.trainSpeed << " km/h";
            host.Step(dt);
        } else {
            int32_t kind = pick(100);
            if (kind < 40) {
                int32_t type = 44000 + pick(5);
                int32_t signal = signals[pick(std::size(signals))];
                int32_t data = limits[pick(std::size(limits))];
                what << "beacon " << type << " signal " << signal << " data " << data;
                host.SetBeaconData(type, signal, data);
                aws.Beacon(type, signal, last);
                tpws.Beacon(type, signal, data, last);
            } else if (kind < 58) {
                driverBrake = pick(N + 2);
                what << "brake handle " << driverBrake;
                host.SetBrake(driverBrake);
            } else if (kind < 64) {
                int32_t notch = pick(P + 1);
                what << "power handle " << notch;
                host.SetPower(notch);
            } else if (kind < 70) {
                int32_t position = pick(3) - 1;
                what << "reverser " << position;
                host.SetReverser(position);
            } else if (kind < 75) {
                what << "horn";
                host.HornBlow(pick(2));
            } else if (kind < 88) {
                what << "safety key";
                host.KeyPress(SAFETY_KEY);
                aws.Key(last);
                tpws.Key(last);
            } else if (kind < 97) {
                what << "vigilance key";
                host.KeyPress(VIGL_KEY);
            } else if (kind < 98) {
                what << "other key";
                host.KeyPress(OTHER_KEY);
            } else {
                int32_t mode = pick(3);
                what << "Initialize(" << mode << ")";
                host.Initialize(mode);
                driverBrake = mode == 1 ? N + 1 : mode == 0 ? N : 0;
                aws = AwsTrack{run.awsMode};
                tpws = TpwsTrack{run.tpwsMode};
            }
            host.Elapse();            /* the event's effect on the output, at the same moment */
        }
        last = Moment{host.state.clockMs, host.state.trainSpeed};
        aws.Frame(last);
        tpws.Frame(last);
        vigilance.Seen(host);

        /* At least the position of every request held; and when every hold is
           known, exactly the highest of them and the driver's, so that a request
           left behind by a party that no longer holds it shows too. */
        bool overspeed = host.Panel(OVERSPEED_LAMP) == 1;
        bool emergency = aws.Holds() || tpws.Holds() || vigilance.tripped;
        int32_t floor = std::max(driverBrake, emergency ? N + 1 : overspeed ? N : 0);
        int32_t brake = host.Output().brake;
        if (brake < floor || (vigilance.Known() && brake != floor)) {
            ADD_FAILURE() << "step " << step << ", after " << what.str() << " at " << last.now
                          << " ms: output brake " << brake << ", held: AWS " << aws.Holds()
                          << ", TPWS " << tpws.Holds() << ", vigilance " << vigilance.tripped
                          << (vigilance.Known() ? "" : " (or about to trip)")
                          << ", overspeed " << overspeed << "; driver " << driverBrake;
            break;
        }

        seen.aws += aws.Holds();
        seen.tpws += tpws.Holds();
        seen.vigilance += vigilance.tripped;
        seen.overspeed += overspeed;
        seen.together += int(aws.Holds()) + int(tpws.Holds()) + int(vigilance.tripped) + int(overspeed) >= 2;
    }
    return seen;
}

} // namespace

TEST(SafetyInterplay, NoSafetyRequestIsEverLost)
{
    const Sequence runs[] = {
        {20261221u, 0, 0, "ViglAcknMode=0\nViglSpeedMode=0\n", 75,
         "cancels only at a standstill; every driver action answers the vigilance device"},
        {4404u,     1, 1, "ViglAcknMode=1\nViglSpeedMode=-1\nViglTripRels=1\n", 40,
         "releases wait for a standstill; the vigilance device counts always and releases itself"},
        {1991u,     2, 2, "ViglAcknMode=1\nViglSpeedMode=-2\nViglTripCncl=1\n", 50,
         "cancels release at once; the vigilance device counts by the reverser"},
    };
    for (const Sequence& run : runs) {
        SCOPED_TRACE(run.why);
        Seen seen = Drive(run, 2000);
        /* The sequence is only a test if it reached every system's request. */
        EXPECT_GT(seen.aws, 0);
        EXPECT_GT(seen.tpws, 0);
        EXPECT_GT(seen.vigilance, 0);
        EXPECT_GT(seen.overspeed, 0);
        EXPECT_GT(seen.together, 0);
    }
}

/* A host whose clock gives the time of day starts again at 0 at midnight;
   every delay that runs across it still runs out, by the time it was set for. */
TEST(Midnight, DelaysRunAcrossTheClockOfTheDayStartingAgain)
{
    constexpr int32_t DAY = 86400000;
    auto host = StartTrain(FITTED);
    host->SetTime(DAY - 30000);
    host->SetSpeed(50.0f);
    host->SetReverser(1);
    host->SetPower(1);
    host->Elapse();
    host->KeyPress(VIGL_KEY);           /* the 4 s cycle of power notch 1 starts 30 s before midnight */
    host->SetTime(DAY - 1000);
    host->Elapse();
    host->SetBeaconData(44001, 0, 0);   /* an AWS warning a second before midnight, left unanswered */
    ASSERT_EQ(host->Sound(2), 0) << "the AWS horn sounds";
    host->KeyPress(VIGL_KEY);
    while (host->state.clockMs < DAY - 20) {
        host->Step(20);
        ASSERT_LT(host->Output().brake, EMERGENCY);
    }
    host->SetTime(0);
    host->Elapse();
    EXPECT_LT(host->Output().brake, EMERGENCY) << "no trip at midnight itself";
    host->RunUntil(AWS_DELAY - 1000 - 20, 20);
    EXPECT_LT(host->Output().brake, EMERGENCY) << "the deadline is two seconds after the warning";
    host->RunUntil(AWS_DELAY - 1000 + 20, 20);
    EXPECT_EQ(host->Output().brake, EMERGENCY) << "the unacknowledged warning trips after midnight";
    host->RunUntil(4000 - 1000 - 20, 20);
    EXPECT_EQ(host->Panel(20), 0);
    host->RunUntil(4000 - 1000 + 20, 20);
    EXPECT_EQ(host->Panel(20), 1) << "the vigilance lamp lights a cycle after the last acknowledgement";
}
