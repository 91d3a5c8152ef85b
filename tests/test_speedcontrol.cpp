/*
** Behaviour tests of overspeed control: the whole-number speed, when it is
** evaluated, the alarm, the full-service brake and its release at the safe
** speed.
*/
#include "fixture.h"

using namespace footplate;

namespace {

// LAMP and ALARM must match the numbers given to SpeedCtrlAlrm.bmp= and SpeedCtrlAlrm.wav= in
// BASE, and again in the test that writes its own configuration without BASE.
constexpr int LAMP = 30;
constexpr int ALARM = 31;

/* Alarm at 80, brake at 100, all clear at 60 or below. */
const char* const BASE =
    "SpeedCtrl=1\n"
    "SpeedCtrlAlrm=80\n"
    "SpeedCtrlTrip=100\n"
    "SpeedCtrlSafe=60\n"
    "SpeedCtrlAlrm.bmp=30\n"
    "SpeedCtrlAlrm.wav=31\n";

/* One frame at a speed, and what the cab shows after it. */
struct Frame {
    // Signed: negative is running backwards. The whole-number speed drops the fraction towards
    // zero, so 79.9 gives 79 and -0.5 gives 0.
    float speed;
    bool alarm;          /* lamp 1 and alarm sounding; otherwise lamp 0 and alarm stopped */
    // Drive never moves the brake handle, so a change from one row to the next comes from the
    // speed alone.
    int32_t brake;
    const char* why;
};

// Plays the rows in order on one host, one 100 ms frame each. The host keeps its lamp, brake and
// last speed between rows, so a row's expectation depends on those before it: inserting or
// reordering rows changes what later ones should show.
void Drive(PluginHost& host, const Frame* frames, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Frame& f = frames[i];
        SCOPED_TRACE(f.why);
        host.SetSpeed(f.speed);
        host.Step(100);
        EXPECT_EQ(host.Panel(LAMP), f.alarm ? 1 : 0);
        EXPECT_EQ(host.Sound(ALARM), f.alarm ? ATS_SOUND_PLAYLOOP : ATS_SOUND_STOP);
        EXPECT_EQ(host.Output().brake, f.brake);
    }
}

} // namespace

// The alarm and the brake both have hysteresis, so the table climbs and then falls. The speed 70
// appears twice for that reason: after 150 it expects brake N, after 85 it expects 0, with the
// alarm sounding both times.
TEST(SpeedControl, AlarmAndBrakeFollowTheWholeNumberSpeed)
{
    const Frame frames[] = {
        {50.0f,   false, 0, "below every threshold"},
        {79.9f,   false, 0, "79.9 counts as 79, below the alarm"},
        {80.0f,   true,  0, "the alarm at its speed"},
        {99.9f,   true,  0, "99.9 counts as 99, below the brake"},
        {100.0f,  true,  N, "the full service brake at its speed, not the emergency"},
        {150.0f,  true,  N, "one request however fast"},
        {70.0f,   true,  N, "the brake holds below its speed"},
        {61.0f,   true,  N, "and above the safe speed"},
        {60.9f,   false, 0, "60.9 counts as 60: all clear at the safe speed"},
        {79.0f,   false, 0, "between safe and alarm the lamp keeps its state"},
        {85.0f,   true,  0, "the alarm again"},
        {70.0f,   true,  0, "and it keeps sounding as the speed falls"},
        {0.0f,    false, 0, "stopped: all clear"},
        {-80.5f,  true,  0, "running backwards the magnitude counts"},
        {-100.9f, true,  N, "and brakes"},
        {-60.5f,  false, 0, "and releases"},
    };
    auto host = StartTrain(BASE);
    Drive(*host, frames, std::size(frames));
}

TEST(SpeedControl, ASafeSpeedAtOrAboveTheAlarmEndsEveryEvaluationClear)
{
    const Frame frames[] = {
        {70.0f, true,  0, "above both: the alarm sounds"},
        {55.0f, false, 0, "at or above the alarm and at or below safe: clear"},
        {50.0f, false, 0, "at the alarm speed, still clear"},
    };
    // BASE already sets the alarm speed to 80, and the expectations rest on the line appended
    // later winning: with 80 in force, the row at 70 would stay silent. At 55 both conditions hold
    // (55 >= 50 and 55 <= 60), and the all clear has the last word.
    auto host = StartTrain(std::string(BASE) + "SpeedCtrlAlrm=50\n");
    Drive(*host, frames, std::size(frames));
}

TEST(SpeedControl, WithDefaultThresholdsTheAlarmSoundsWheneverMoving)
{
    const Frame frames[] = {
        {0.5f,    false, 0, "whole speed 0 is not evaluated after the start"},
        {1.0f,    true,  0, "every speed is at or above -1"},
        {999.9f,  true,  0, "the brake waits for 1000"},
        {1000.0f, true,  N, "the brake at 1000"},
        {0.0f,    false, 0, "released at 0, the safe speed"},
    };
    // BASE is left out because it would set the three speeds; the rows pin their defaults of -1
    // for the alarm, 1000 for the brake and 0 for safe.
    auto host = StartTrain("SpeedCtrl=1\nSpeedCtrlAlrm.bmp=30\nSpeedCtrlAlrm.wav=31\n");
    Drive(*host, frames, std::size(frames));
}

TEST(SpeedControl, NothingIsEvaluatedUntilTheWholeNumberSpeedChanges)
{
    /* With these thresholds an evaluation at 0 would light the lamp and leave it lit. */
    const Frame frames[] = {
        {0.0f,  false, 0, "standing after the start: no evaluation"},
        {0.9f,  false, 0, "still whole-number 0"},
        {1.0f,  true,  0, "the first change is evaluated"},
        {0.0f,  true,  0, "0 is at the alarm and above the safe speed: the lamp stays"},
    };
    // No magnitude can reach a safe speed of -1, so once lit the lamp can't be cleared by slowing
    // down.
    auto host = StartTrain(std::string(BASE) + "SpeedCtrlAlrm=0\nSpeedCtrlSafe=-1\n");
    Drive(*host, frames, std::size(frames));
}

// With the brake at 50 and safe at 60, a speed of 55 meets both conditions, and whether the brake
// is already held decides which one acts. Applying it also sounds the alarm, although 55 is below
// the alarm speed of 80.
TEST(SpeedControl, RunningBackwardsEvaluatesEveryFrame)
{
    /* A brake speed below the safe speed makes every evaluation flip the
       brake: applied at one, released at the next. */
    const std::string config = std::string(BASE) + "SpeedCtrlTrip=50\n";
    const Frame forwards[] = {
        {55.0f, true,  N, "the first evaluation applies the brake"},
        {55.0f, true,  N, "the same whole speed forwards: not evaluated"},
        {55.7f, true,  N, "nor is 55.7"},
        {56.0f, false, 0, "a new whole speed is: 56 is at or below safe, release"},
    };
    auto ahead = StartTrain(config);
    Drive(*ahead, forwards, std::size(forwards));

    const Frame backwards[] = {
        {-55.0f, true,  N, "backwards the first evaluation applies the brake"},
        {-55.0f, false, 0, "the same speed is evaluated again and releases"},
        {-55.0f, true,  N, "and again"},
        {-0.5f,  false, 0, "whole-number 0 differs from 55: released"},
        {-0.5f,  false, 0, "whole-number 0 against a magnitude of 0: no evaluation"},
    };
    // A fresh host, since the brake state and last speed left by the forward run would shift the
    // alternation.
    auto astern = StartTrain(config);
    Drive(*astern, backwards, std::size(backwards));
}

TEST(SpeedControl, SwitchedOffItNeverActs)
{
    const Frame frames[] = {
        {120.0f,  false, 0, "no alarm and no brake"},
        {1500.0f, false, 0, "at any speed"},
    };
    // The thresholds, lamp and sound of BASE stay configured, so the switch alone accounts for the
    // silence.
    auto host = StartTrain(std::string(BASE) + "SpeedCtrl=0\n");
    Drive(*host, frames, std::size(frames));
}

TEST(SpeedControl, TheBrakeHoldsAgainstTheDriverAndItsReleaseLeavesTheDriversBrake)
{
    auto host = StartTrain(BASE);
    host->SetSpeed(110.0f);
    host->Step(100);
    host->SetBrake(N + 1);
    // The handle goes to emergency and back with no frame between, so only the overspeed request
    // can account for the N expected next.
    host->SetBrake(0);
    host->Step(100);
    EXPECT_EQ(host->Output().brake, N) << "the driver's emergency came and went";
    host->SetBrake(N);
    host->SetSpeed(40.0f);
    host->Step(100);
    EXPECT_EQ(host->Output().brake, N) << "the driver's own full service stays after the release";
    // While the handle stood at N, a leftover overspeed request would have been hidden; a lower
    // handle position exposes it.
    host->SetBrake(2);
    host->Step(100);
    EXPECT_EQ(host->Output().brake, 2) << "no overspeed request is left behind";
}

TEST(SpeedControl, ANewInitializeForgetsTheBrakeWithoutWithdrawingAgain)
{
    /* The reverser in neutral holds brake N too, so a withdrawal of a request
       the module no longer holds would show as the output falling below N. */
    auto host = StartTrain(std::string(BASE) + "Rvrsr@Spd/BrakeEffect=1\n");
    host->SetSpeed(110.0f);
    host->Step(100);
    host->Initialize(2);
    // A handle position below N, so that losing the neutral position's brake would show as 3.
    host->SetBrake(3);
    host->Step(100);
    EXPECT_EQ(host->Output().brake, N) << "braking again, still at 110";
    host->SetSpeed(40.0f);
    host->Step(100);
    EXPECT_EQ(host->Output().brake, N) << "the neutral position's brake stays";
    host->SetReverser(1);
    host->Step(100);
    EXPECT_EQ(host->Output().brake, 3) << "and then the driver's";
}

TEST(SpeedControl, TheBrakeIsFullServiceOfTheCountersInForce)
{
    auto host = StartTrain(BASE);
    // Sent before the brake is applied, so a request using the new count would come out as 4
    // instead of N.
    host->SetVehicleSpec(4, P);       /* new counts take effect only at the next Initialize */
    host->SetSpeed(110.0f);
    host->Step(100);
    EXPECT_EQ(host->Output().brake, N);
    host->SetSpeed(40.0f);
    host->Step(100);
    // The request made at N is withdrawn in full, even though a different count has been announced
    // meanwhile.
    EXPECT_EQ(host->Output().brake, 0);
}
