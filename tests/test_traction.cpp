/*
** Behaviour tests of the traction module: engine temperature, ammeter and
** tank on any train; the diesel unit with its mechanical gearbox and fuel;
** the steam locomotive with its cut-off, boiler and injector.
*/
#include "fixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace footplate;

namespace {

/* Panel elements and sounds the tests fit. */
constexpr int TEMP = 10, TEMP_LAMP = 11, TEMP_ALARM = 12, AMPS = 13, TANK = 14, GEAR = 15,
              GEAR_SOUND = 16, TACH = 17, CUTOFF = 18, PRESSURE = 19, WATER = 20,
              INJECTOR = 21, AUTO = 22;
/* Keys the tests fit. */
constexpr int SHIFT_UP = 3, SHIFT_DOWN = 4, AUTO_KEY = 7, OTHER_KEY = 8, CUT_FWD = 20,
              CUT_BKWD = 21, INJECTOR_KEY = 22;
// The value is shared with a key and a panel element above; beacons, keys and panel elements are
// numbered separately, so they do not clash.
constexpr int FILLING_POINT = 22;

// The numbers must agree with the constants above. Tests append further lines, and a later line
// for the same setting replaces the earlier one: kDiesel followed by ShftRatios=10 has a single
// gear. The shift keys are not set here, so SHIFT_UP and SHIFT_DOWN rely on the module's defaults.
const std::string kGauges =
    "Temp.bmp=10\nTempHiAlrm.bmp=11\nTempHiAlrm.wav=12\nAmps.bmp=13\nTankLevl.bmp=14\n"
    "Shft.bmp=15\nShft.wav=16\nTach.bmp=17\nCutOff.bmp=18\nBoilrPres.bmp=19\nBoilrLevl.bmp=20\n"
    "BoilrLevlInjctr.bmp=21\nCutOff+Injctr/ShftAuto.bmp=22\nCutOff+Injctr/ShftAuto.key=7\n";

/* A diesel unit with three gears. */
const std::string kDiesel = kGauges + "EnginTyp=2\nShftRatios=30,20,12\n";

/* A steam locomotive whose cut-off keys step without delay, so a test can wind it in one go. */
const std::string kSteam = kGauges + "EnginTyp=1\nCutOffDela=0\nCutOffFrwd.key=20\nCutOffBkwd.key=21\n"
                                     "BoilrLevlInjctr.key=22\n";

/* The same locomotive with a dry boiler: no evaporation, so pressure changes only by use. */
const std::string kDrySteam = kSteam + "BoilrLevlMax=0\n";

void Drive(PluginHost& host, int32_t reverser, int32_t notch)
{
    // The handles are moved without running a frame, so a test that reads the output or a gauge
    // must step the host afterwards.
    host.SetReverser(reverser);
    host.SetPower(notch);
}

/* Winds the cut-off by this many units (negative: backward). */
void WindCutOff(PluginHost& host, int units)
{
    // All presses come at one clock reading. That works with the zero delay in kSteam; with a
    // delay set, the presses after the first would be lost.
    for (int i = 0; i < std::abs(units); ++i)
        host.KeyPress(units > 0 ? CUT_FWD : CUT_BKWD);
}

/* Engages a gear with the shift keys (the power handle must be off). */
void SelectGear(PluginHost& host, int g)
{
    // This counts presses and does not look at the present gear, so it reaches gear g when called
    // in neutral. Call it before Drive, since the shift keys are refused while power is on.
    for (int i = 0; i < g; ++i)
        host.KeyPress(SHIFT_UP);
}

/* Passes a filling-point beacon at the given speed, then stops. */
void PassFillingPoint(PluginHost& host, int32_t data, float speed)
{
    host.SetSpeed(speed);
    // The frame lets the module take in the speed, whose sign decides what the beacon means. The
    // stop below runs no frame and is seen in the caller's next one.
    host.Step(10);
    host.SetBeaconData(FILLING_POINT, 0, data);
    host.SetSpeed(0);
}

/* How much a panel element changes over ms of frames (10 ms each unless given). */
int32_t ChangeOver(PluginHost& host, int element, int32_t ms, int32_t stepMs = 10)
{
    // The result is signed: a falling gauge gives a negative change, which is why tests of use
    // compare with a negated amount.
    int32_t before = host.Panel(element);
    host.Run(ms, stepMs);
    return host.Panel(element) - before;
}

/* Runs 10 ms frames until the element shows value (at most limitMs); true when it did. */
bool RunUntilShows(PluginHost& host, int element, int32_t value, int32_t limitMs)
{
    // The value is tested before each frame, so a gauge that shows it already costs no time. The
    // test after the loop covers the last frame. On success the clock stands at the frame that
    // first showed the value, and callers measure on from there.
    for (int32_t t = 0; t < limitMs; t += 10) {
        if (host.Panel(element) == value)
            return true;
        host.Step(10);
    }
    return host.Panel(element) == value;
}

} // namespace

/* ---- Engine temperature, ammeter and tank ---- */

TEST(Temperature, RisesByTheEntryOfTheRunningNotch)
{
    struct Case { int32_t reverser, notch, brake, rise; const char* why; };
    const Case cases[] = {
        {1, 4, 0, 20, "notch 4 driving: the list's last entry stands for 2 and above"},
        {1, 1, 0, 10, "notch 1 driving: entry 1"},
        {1, 0, 0, 5, "power off: entry 0"},
        {1, 4, 1, 5, "a brake applied: the engine is not working, entry 0"},
        {0, 4, 0, 5, "reverser in neutral: entry 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The alarm is set far out of reach so that only the rise itself is under test.
        auto host = StartTrain(kGauges + "TempRiseMode=1\nTempRiseRate=5,10,20\nTempHiAlrm=100000\n");
        Drive(*host, c.reverser, c.notch);
        host->SetBrake(c.brake);
        // Updates come a second apart, shortly after each whole second. Starting to measure at
        // 1500 ms puts the window's ends midway between updates, so 1000 ms holds exactly one and
        // 3000 ms exactly three. Many later tests wait 1500 ms for the same reason.
        host->Run(1500);
        EXPECT_EQ(ChangeOver(*host, TEMP, 1000), c.rise);
        EXPECT_EQ(ChangeOver(*host, TEMP, 3000), 3 * c.rise);
    }
}

TEST(Temperature, NoUpdatesOutsideTheModes)
{
    // Notch 5 and a rate of 7 would give 35 after five seconds if updates took place.
    for (const char* mode : {"0", "3", "2"}) {
        SCOPED_TRACE(mode);
        /* Mode 2 follows the diesel gearbox's load; with no gearbox there is none. */
        auto host = StartTrain(kGauges + "TempRiseMode=" + mode + "\nTempRiseRate=7\n");
        Drive(*host, 1, 5);
        host->Run(5000);
        EXPECT_EQ(host->Panel(TEMP), 0);
    }
}

TEST(Temperature, AlarmAtItsTemperatureAndNeverBelowZero)
{
    /* Notch 1 heats by 100, power off cools by 1, notch 2 cools by 200. */
    auto host = StartTrain(kGauges + "TempRiseMode=1\nTempRiseRate=-1,100,-200\nTempHiAlrm=100\n");
    Drive(*host, 1, 1);
    // One update falls within 1100 ms: 0 + 100 = 100. The alarm starts at equality, not above it.
    host->Run(1100);
    EXPECT_EQ(host->Panel(TEMP), 100);
    EXPECT_EQ(host->Panel(TEMP_LAMP), 1);
    EXPECT_EQ(host->Sound(TEMP_ALARM), 0);    /* looping */

    host->SetPower(0);
    host->Run(1000);
    EXPECT_EQ(host->Panel(TEMP), 99);
    EXPECT_EQ(host->Panel(TEMP_LAMP), 0);
    EXPECT_EQ(host->Sound(TEMP_ALARM), -10000);

    // The next update works out 99 - 200 = -101, which is held at 0.
    host->SetPower(2);
    host->Run(3000);
    EXPECT_EQ(host->Panel(TEMP), 0);
}

TEST(Temperature, TripHoldsPowerOffUntilInitialize)
{
    /* Full power heats by 50 a second to the trip at 100; once tripped the engine cools. */
    auto host = StartTrain(kGauges + "TempRiseMode=1\nTempRiseRate=-10,50\nTempHiTrip=100\nTempHiTripEffect=1\n");
    Drive(*host, 1, 5);
    // One update has come by now, giving 50; the second brings the temperature to 100, and
    // reaching the limit is enough to trip.
    host->Run(1500);
    EXPECT_EQ(host->Output().power, 5);
    host->Run(1000);
    EXPECT_EQ(host->Panel(TEMP), 100);
    EXPECT_EQ(host->Output().power, 0);

    // With the output at notch 0 the engine follows entry 0 and loses 10 a second, so the 100 is
    // gone after ten updates. The other ten seconds show the trip outlasting the heat that caused
    // it.
    host->Run(20000);
    EXPECT_EQ(host->Panel(TEMP), 0);
    EXPECT_EQ(host->Output().power, 0) << "the trip latches after the engine has cooled";
    host->SetPower(3);
    host->Step(10);
    EXPECT_EQ(host->Output().power, 0);

    host->Initialize(2);
    Drive(*host, 1, 5);
    host->Step(10);
    EXPECT_EQ(host->Output().power, 5);
}

TEST(Temperature, TripAtZeroCutsFromTheFirstUpdate)
{
    // No trip temperature is given, so this rests on a default of 0, which the starting
    // temperature already meets. The comparison is made at an update, about a second in, so the
    // power still passes at 500 ms.
    auto host = StartTrain(kGauges + "TempRiseMode=1\nTempHiTripEffect=1\n");
    Drive(*host, 1, 5);
    host->Run(500);
    EXPECT_EQ(host->Output().power, 5);
    host->Run(1000);
    EXPECT_EQ(host->Output().power, 0);
}

TEST(Ammeter, FollowsTheOutputNotchWhileDriving)
{
    struct Case { int32_t reverser, notch, brake, shows; const char* why; };
    const Case cases[] = {
        {1, 1, 0, 100, "notch 1: entry 1"},
        {1, 2, 0, 150, "notch 2: entry 2"},
        {1, 5, 0, 150, "notch 5: the list's last entry"},
        {-1, 2, 0, 150, "backward drives too"},
        {1, 0, 0, 0, "power off: entry 0"},
        {0, 5, 0, 0, "reverser in neutral"},
        {1, 5, 1, 0, "any brake applied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(kGauges + "Amps=0,100,150\n");
        Drive(*host, c.reverser, c.notch);
        host->SetBrake(c.brake);
        // One frame is enough: the ammeter follows the handles directly and has no one-second
        // timer.
        host->Step(10);
        EXPECT_EQ(host->Panel(AMPS), c.shows);
    }
}

TEST(Ammeter, ShowsThePowerAfterTheEngineLimitsIt)
{
    /* In neutral gear the gearbox holds notch 0, so the needle reads entry 0. */
    auto host = StartTrain(kDiesel + "Amps=7,100,150\n");
    // The driver's notch 5 would read 150. Showing 7 proves that the needle uses the notch after
    // the gearbox has cut it.
    Drive(*host, 1, 5);
    host->Step(10);
    EXPECT_EQ(host->Output().power, 0);
    EXPECT_EQ(host->Panel(AMPS), 7);
}

TEST(FillingPoint, BeaconsMarkWhereTheTankIsFilled)
{
    struct Pass { int32_t data; float speed; };
    struct Case { std::vector<Pass> passes; bool fills; const char* why; };
    const Case cases[] = {
        {{{1, 10}}, true, "data 1 passed forwards begins the point"},
        {{{0, 10}}, false, "other data passed forwards ends it"},
        {{{0, -10}}, true, "running backwards the end beacon begins it"},
        {{{1, -10}}, false, "running backwards the begin beacon ends it"},
        {{{1, 10}, {1, -10}}, false, "backing out through the begin beacon leaves the point"},
        {{{1, 10}, {0, 10}}, false, "through the whole point and out"},
        {{{1, 0}}, false, "a beacon at a standstill changes nothing"},
        {{{1, 10}, {0, 0}}, true, "an end beacon at a standstill changes nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starting at 0 makes a reading above 0 proof that filling took place; the three seconds
        // below leave time for more than one step.
        auto host = StartTrain(kGauges + "EnginTyp=2\nTankLevlStrt=0\nTankCapacity=1000\n");
        for (const Pass& p : c.passes)
            PassFillingPoint(*host, p.data, p.speed);
        host->Run(3000);
        EXPECT_EQ(host->Panel(TANK) > 0, c.fills);
    }
}

TEST(FillingPoint, FillsOnlyAtAStandstillAndUpToCapacity)
{
    for (int engine : {1, 2}) {
        SCOPED_TRACE(engine == 1 ? "steam feed water" : "diesel fuel");
        auto host = StartTrain(kGauges + "EnginTyp=" + std::to_string(engine) +
                               "\nTankLevlStrt=0\nTankCapacity=120\nTankFillRate=50\n");
        PassFillingPoint(*host, 1, 10);
        host->SetSpeed(5);
        host->Run(3000);
        EXPECT_EQ(host->Panel(TANK), 0) << "no filling on the move";
        host->SetSpeed(0);
        ASSERT_TRUE(RunUntilShows(*host, TANK, 50, 1100)) << "a filling step about a second after stopping";
        // The wait ended on the frame of the first step, so the next 1000 ms hold exactly one
        // more: 100. A third step would make 150 and is held at the capacity of 120.
        host->Run(1000);
        EXPECT_EQ(host->Panel(TANK), 100);
        host->Run(5000);
        EXPECT_EQ(host->Panel(TANK), 120);
    }
}

/* ---- The key handlers and their order ---- */

TEST(TractionKeys, ShiftDownIsTriedBeforeShiftUp)
{
    /* One key for both: in neutral the shift down is refused and the shift up
       engages gear 1; in the other order the key would engage and drop it. */
    auto host = StartTrain(kDiesel + "ShftUp.key=9\nShftDn.key=9\n");
    host->KeyPress(9);
    // The gear is read without a frame in between, because the shift itself updates its gauge. The
    // cut-off gauge in the tests below is read after a frame.
    EXPECT_EQ(host->Panel(GEAR), 1);
    host->KeyPress(9);
    EXPECT_EQ(host->Panel(GEAR), 1) << "down to neutral, then up to 1 again";
}

TEST(TractionKeys, OneKeyActsOnEveryFunctionItIsConfiguredFor)
{
    auto host = StartTrain(kDiesel + "ShftUp.key=7\n");    /* also the automatic-mode key */
    host->KeyPress(7);
    EXPECT_EQ(host->Panel(GEAR), 1);
    EXPECT_EQ(host->Panel(AUTO), 1);
    // No frame runs between the two presses, so the automatic gearbox has no chance to change the
    // gear, and the result comes from the key handlers alone.
    host->KeyPress(7);
    EXPECT_EQ(host->Panel(GEAR), 2);
    EXPECT_EQ(host->Panel(AUTO), 0);
}

TEST(TractionKeys, EveryKeyPressRestartsTheCutOffDelay)
{
    auto host = StartTrain(kGauges + "EnginTyp=1\nCutOffFrwd.key=20\nCutOffBkwd.key=21\nCutOffDela=40\n");
    // A frame runs first so that the clock has left 0; the next test covers presses made at clock
    // 0.
    host->Step(10);
    host->KeyPress(CUT_FWD);    /* the first press since the start counts */
    host->Step(10);
    host->KeyPress(CUT_FWD);    /* 10 ms later: lost */
    host->Step(10);
    EXPECT_EQ(host->Panel(CUTOFF), 1);

    host->Step(30);
    host->KeyPress(CUT_FWD);    /* 40 ms after the last step */
    host->Step(10);
    EXPECT_EQ(host->Panel(CUTOFF), 2);

    host->Step(40);
    host->KeyPress(OTHER_KEY);  /* finds the delay elapsed and restarts it */
    host->Step(10);
    host->KeyPress(CUT_FWD);    /* lost */
    host->Step(40);
    // One unit back from 2 gives 1. Had the press before it counted, the gauge would show 2.
    host->KeyPress(CUT_BKWD);
    host->Step(10);
    EXPECT_EQ(host->Panel(CUTOFF), 1);
}

TEST(TractionKeys, CutOffDelayHoldsAfterAStepAtClockZero)
{
    /* A run that starts at midnight: the first steps come with the clock at 0. */
    auto host = StartTrain(kGauges + "EnginTyp=1\nCutOffFrwd.key=20\nCutOffBkwd.key=21\nCutOffDela=40\n");
    host->KeyPress(CUT_FWD);    /* the first press counts */
    host->KeyPress(CUT_FWD);    /* the same moment: lost */
    host->Step(30);
    // If a stored time of 0 were read as no step yet, the presses at clock 0 and at 30 would count
    // too. The expected 2 comes from the presses at 0 and at 40 alone.
    host->KeyPress(CUT_FWD);    /* 30 ms after the step: lost */
    host->Step(10);
    host->KeyPress(CUT_FWD);    /* 40 ms after it */
    host->Step(10);
    EXPECT_EQ(host->Panel(CUTOFF), 2);
}

TEST(TractionKeys, CutOffStopsAtItsLimits)
{
    auto host = StartTrain(kSteam + "CutOffFrwdMax=3\nCutOffBkwdMin=-2\n");
    WindCutOff(*host, 5);
    host->Step(10);
    EXPECT_EQ(host->Panel(CUTOFF), 3);
    // From 3 it takes five units to reach -2; the other five presses have no effect.
    WindCutOff(*host, -10);
    host->Step(10);
    EXPECT_EQ(host->Panel(CUTOFF), -2);
}

/* ---- Diesel unit: gearbox ---- */

TEST(Gearbox, RevolutionsAndAvailablePowerByGear)
{
    // Revs are speed without its sign times the gear's ratio, held at 1000. A band reduces the
    // notches available out of 5, and the notches missing are then taken off the driver's notch,
    // down to 0. At 300 revs in a low band of 500, 5 x 300/500 = 3 are available and 2 missing:
    // driver 4 gives 2, driver 1 gives 0. It is not the smaller of the two numbers.
    struct Case { const char* cfg; int gear; float speed; int32_t notch, revs, power; const char* why; };
    const Case cases[] = {
        {"", 2, 20, 5, 400, 5, "20 km/h in gear 2 at 20 revs per km/h"},
        {"", 1, 60, 5, 1000, 5, "1800 revs in gear 1 are held at full scale"},
        {"", 2, -20, 5, 400, 5, "running backwards as forwards"},
        {"", 0, 20, 5, 0, 0, "neutral: no revs, and no power whatever the notch"},
        {"ShftLoRPMs=300\n", 1, 5, 5, 150, 2, "halfway up the low band: trunc(2.5)"},
        {"ShftLoRPMs=300\n", 1, 10, 5, 300, 5, "at the top of the low band"},
        {"ShftRatios=10\nShftHiRPMs=200\n", 1, 95, 5, 950, 1, "three quarters into the high band: trunc(1.25)"},
        {"ShftRatios=10\nShftHiRPMs=200\n", 1, 80, 5, 800, 5, "at the bottom of the high band"},
        {"ShftRatios=10\nShftHiRPMs=200\n", 1, 100, 5, 1000, 0, "at the governed speed: none"},
        {"ShftLoRPMs=500\n", 1, 10, 4, 300, 2, "3 notches available, driver at 4: 2"},
        {"ShftLoRPMs=500\n", 1, 10, 1, 300, 0, "3 notches available, driver at 1: 0"},
        {"ShftLoRPMs=300,0\n", 2, 0, 3, 0, 3, "each gear has its own band: none in gear 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(kDiesel + c.cfg);
        // The gear comes before Drive because the shift keys are refused once the power handle is
        // on.
        SelectGear(*host, c.gear);
        host->SetSpeed(c.speed);
        Drive(*host, 1, c.notch);
        host->Step(10);
        EXPECT_EQ(host->Panel(TACH), c.revs);
        EXPECT_EQ(host->Output().power, c.power);
    }
}

TEST(Gearbox, ShiftKeysWorkOnlyWithThePowerOff)
{
    auto host = StartTrain(kDiesel);
    // Four presses for three gears: the fourth is refused and must not sound, so the count below
    // is 3.
    for (int g = 1; g <= 4; ++g) {
        host->KeyPress(SHIFT_UP);
        host->Step(10);
    }
    EXPECT_EQ(host->Panel(GEAR), 3) << "never above the top gear";
    std::vector<int32_t> sounds = host->SoundWrites(GEAR_SOUND);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 1), 3) << "one sound per change";

    host->SetPower(1);
    // The power handle counts at once: the press is refused although no frame has run since it
    // moved.
    host->KeyPress(SHIFT_DOWN);
    EXPECT_EQ(host->Panel(GEAR), 3);
    host->SetPower(0);
    host->KeyPress(SHIFT_DOWN);
    EXPECT_EQ(host->Panel(GEAR), 2);
    // Three presses from gear 2: to gear 1, to neutral, and one refused.
    for (int i = 0; i < 3; ++i)
        host->KeyPress(SHIFT_DOWN);
    EXPECT_EQ(host->Panel(GEAR), 0) << "gear 1 shifts to neutral, and no further";
}

TEST(Gearbox, AutomaticModeEngagesFirstGearToMoveOff)
{
    auto host = StartTrain(kDiesel);
    host->KeyPress(AUTO_KEY);
    host->SetReverser(1);
    host->Step(10);
    EXPECT_EQ(host->Panel(GEAR), 0) << "power off: the gearbox stays in neutral";
    host->SetPower(1);
    // First gear engages in this very frame, without the 2000 ms wait that applies to changes
    // between gears.
    host->Step(10);
    EXPECT_EQ(host->Panel(GEAR), 1);
    EXPECT_EQ(host->Output().power, 1) << "gear 1 has no low band: full power at 0 revs";
}

TEST(Gearbox, AutomaticEngagementWaitsForTheTrainToBeDriven)
{
    for (bool brake : {true, false}) {
        SCOPED_TRACE(brake ? "a brake applied" : "reverser in neutral");
        auto host = StartTrain(kDiesel);
        host->KeyPress(AUTO_KEY);
        Drive(*host, brake ? 1 : 0, 1);
        host->SetBrake(brake ? 1 : 0);
        host->Run(5000);
        EXPECT_EQ(host->Panel(GEAR), 0);
        // The gauge at the end would also read 0 if a gear had been engaged and dropped on the
        // way. The recorded sounds show that this did not happen.
        std::vector<int32_t> sounds = host->SoundWrites(GEAR_SOUND);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 1), 0) << "no gear taken and dropped again";
    }
}

TEST(Gearbox, AutomaticChangesAtTheirRevolutions)
{
    // All gears get the ratio 10, so a change leaves the revs as they were and the speed reads as
    // tenths of them: 81 km/h is 810 revs and shifts up, 80 km/h is exactly 800 and does not. The
    // comparisons are strict in both directions.
    struct Case { int32_t lo, hi; int gear; float speed; int after; const char* why; };
    const Case cases[] = {
        {0, 200, 2, 81, 3, "high band 200: up above 800 revs"},
        {0, 200, 2, 80, 2, "high band 200: not at 800"},
        {0, 600, 2, 71, 3, "high band 600: up above 700"},
        {0, 600, 2, 70, 2, "high band 600: not at 700"},
        {300, 0, 2, 19, 1, "low band 300: down below 200"},
        {300, 0, 2, 20, 2, "low band 300: not at 200"},
        {600, 0, 2, 29, 1, "low band 600: down below 300"},
        {600, 0, 2, 30, 2, "low band 600: not at 300"},
        {0, 200, 3, 100, 3, "never above the top gear"},
        {300, 0, 1, 0, 1, "never below gear 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(kDiesel + "ShftRatios=10,10,10\nShftLoRPMs=" + std::to_string(c.lo) +
                               "\nShftHiRPMs=" + std::to_string(c.hi) + "\n");
        SelectGear(*host, c.gear);
        host->KeyPress(AUTO_KEY);
        host->SetSpeed(c.speed);
        Drive(*host, 1, 5);
        // The timer is armed in the first frame at 10 ms and fires at 2010, so 1990 ms ends just
        // before the change and the next 100 ms pass over it.
        host->Run(1990);
        EXPECT_EQ(host->Panel(GEAR), c.gear) << "no change within the first 2000 ms";
        host->Run(100);
        EXPECT_EQ(host->Panel(GEAR), c.after);
    }
}

TEST(Gearbox, AutomaticChangesAtMostEvery2000Ms)
{
    auto host = StartTrain(kDiesel + "ShftRatios=10,10,10\nShftHiRPMs=200\n");
    SelectGear(*host, 1);
    host->KeyPress(AUTO_KEY);
    // 900 revs stay above the up-shift point in each gear, so every firing of the timer brings a
    // change: gear 2 at 2010 ms and gear 3 at 4010. The runs stop at 2090, 3990 and 4090 ms,
    // around the second one.
    host->SetSpeed(90);
    Drive(*host, 1, 5);
    host->Run(2090);
    EXPECT_EQ(host->Panel(GEAR), 2);
    host->Run(1900);
    EXPECT_EQ(host->Panel(GEAR), 2);
    host->Run(100);
    EXPECT_EQ(host->Panel(GEAR), 3);
}

TEST(Gearbox, AutomaticModeReturnsToNeutralWhenNotDriving)
{
    for (bool brake : {true, false}) {
        SCOPED_TRACE(brake ? "a brake applied" : "reverser in neutral");
        auto host = StartTrain(kDiesel + "ShftRatios=10,10,10\n");
        SelectGear(*host, 2);
        host->KeyPress(AUTO_KEY);
        host->SetSpeed(50);
        Drive(*host, 1, 5);
        host->Run(100);
        if (brake)
            host->SetBrake(1);
        else
            host->SetReverser(0);
        // One whole period of the change timer is allowed. The test requires neutral by then, from
        // gear 2, and does not fix the frame in which it comes.
        host->Run(2000);
        EXPECT_EQ(host->Panel(GEAR), 0);
    }
}

TEST(Gearbox, AutomaticTimerRunsOnAcrossInitialize)
{
    auto host = StartTrain(kDiesel + "ShftRatios=10,10,10\n");
    SelectGear(*host, 1);
    host->KeyPress(AUTO_KEY);
    host->SetSpeed(50);     /* 500 revs: no change due */
    Drive(*host, 1, 5);
    host->Run(5000);        /* the timer was armed at 10 ms and has fired at 2010 and 4010 */
    EXPECT_EQ(host->Panel(GEAR), 1);

    host->Initialize(2);
    host->SetSpeed(0);
    host->Step(10);
    // Initialize has put the gearbox in neutral and switched automatic mode off, so both are set
    // up again. One press gives gear 1, and the key turns the mode on, not off.
    SelectGear(*host, 1);
    host->KeyPress(AUTO_KEY);
    host->SetSpeed(90);     /* 900 revs: an up-shift is due at the next firing */
    Drive(*host, 1, 5);
    // The clock runs on through Initialize. A timer armed afresh at 5010 would fire at 7010, long
    // after both readings here.
    host->RunUntil(6000);
    EXPECT_EQ(host->Panel(GEAR), 1);
    host->RunUntil(6100);
    EXPECT_EQ(host->Panel(GEAR), 2) << "fired at 6010 in the old phase, not 2000 ms after the restart";
}

TEST(Gearbox, TemperatureFollowsTheEngineLoad)
{
    // Each rate in the list equals its own position, so the rise per second reads out which entry
    // was used. The entry is 10 x revs/1000 x notch/5, truncated: 450 revs at full power give 4.5
    // and so entry 4.
    struct Case { const char* cfg; float speed; int32_t reverser, notch, rise; const char* why; };
    const Case cases[] = {
        {"", 100, 1, 5, 10, "full revs at full power: entry 10"},
        {"", 100, 1, 3, 6, "1000 revs at notch 3 of 5: entry 6"},
        {"", 45, 1, 5, 4, "450 revs at full power: entry 4"},
        {"", 100, 1, 0, 0, "power off: entry 0"},
        {"", 100, 0, 5, 0, "reverser in neutral: entry 0"},
        {"ShftHiRPMs=200\n", 100, 1, 5, 0, "at the governed speed the engine gives no power: entry 0"},
        {"TankLevlStrt=0\n", 100, 1, 5, 0, "a tank at 0 (no fuel use, so no cut): entry 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(kDiesel + "ShftRatios=10\nTempRiseMode=2\nTempRiseRate=0,1,2,3,4,5,6,7,8,9,10\n"
                                         "TempHiAlrm=100000\n" + c.cfg);
        SelectGear(*host, 1);
        host->SetSpeed(c.speed);
        Drive(*host, c.reverser, c.notch);
        host->Run(1500);
        EXPECT_EQ(ChangeOver(*host, TEMP, 1000), c.rise);
    }
}

/* ---- Diesel unit: fuel ---- */

TEST(Fuel, UsedByTheRunningNotch)
{
    struct Case { const char* rates; int32_t reverser, notch, brake, perSecond; const char* why; };
    const Case cases[] = {
        {"1,5", 1, 3, 0, 5, "notch 3: the list's last entry"},
        {"1,5", 1, 1, 0, 5, "notch 1: entry 1"},
        {"1,5", 1, 3, 1, 1, "a brake applied: entry 0"},
        {"1,5", 0, 3, 0, 1, "reverser in neutral: entry 0"},
        {"0,5", 1, 3, 0, 0, "a first value of 0 turns fuel use off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(kGauges + "EnginTyp=2\nTankCapacity=1000\nTankLevlStrt=1000\nTankUsagRate=" +
                               c.rates + "\n");
        Drive(*host, c.reverser, c.notch);
        host->SetBrake(c.brake);
        // Fuel is used once a second like the temperature updates, so the windows below hold one
        // and three uses.
        host->Run(1500);
        EXPECT_EQ(ChangeOver(*host, TANK, 1000), -c.perSecond);
        EXPECT_EQ(ChangeOver(*host, TANK, 3000), -3 * c.perSecond);
    }
}

TEST(Fuel, RunningDryCutsThePowerUntilTheFirstFillingStep)
{
    auto host = StartTrain(kGauges + "EnginTyp=2\nTankCapacity=500\nTankLevlStrt=10\nTankUsagRate=6\n");
    Drive(*host, 1, 5);
    host->Run(1500);
    EXPECT_EQ(host->Panel(TANK), 4);
    EXPECT_EQ(host->Output().power, 5);
    // The first use leaves 10 - 6 = 4. The second would leave -2 and is held at 0, which is why
    // the first filling step further down shows exactly 50.
    ASSERT_TRUE(RunUntilShows(*host, TANK, 0, 2000));
    EXPECT_EQ(host->Output().power, 0) << "cut in the frame that empties the tank";
    host->Run(3000);
    EXPECT_EQ(host->Output().power, 0);
    EXPECT_EQ(host->Panel(TANK), 0);

    PassFillingPoint(*host, 1, 10);
    ASSERT_TRUE(RunUntilShows(*host, TANK, 50, 2000));
    EXPECT_EQ(host->Output().power, 5) << "back with the first filling step";
}

TEST(Fuel, ATankThatStartsEmptyHoldsTheEngineStopped)
{
    for (const char* start : {"0", "-30"}) {
        SCOPED_TRACE(start);
        auto host = StartTrain(kDiesel + "TankCapacity=500\nTankUsagRate=6\nTankLevlStrt=" + start + "\n");
        SelectGear(*host, 1);
        // Gear 1 at 20 km/h would turn the engine at 600 revs. A reading of 0 therefore comes from
        // the empty tank and not from the gearbox. A negative starting level is raised to 0 and
        // treated the same.
        host->SetSpeed(20);
        Drive(*host, 1, 5);
        host->Step(10);
        EXPECT_EQ(host->Panel(TANK), 0);
        EXPECT_EQ(host->Panel(TACH), 0) << "no fuel: the rev counter stands";
        EXPECT_EQ(host->Output().power, 0);

        PassFillingPoint(*host, 1, 10);
        ASSERT_TRUE(RunUntilShows(*host, TANK, 50, 2000));
        // The train stands in gear 1 at 0 revs, but that gear has no low band, so full power is
        // available. The train must move again before the rev counter can show 600.
        EXPECT_EQ(host->Output().power, 5);
        host->SetSpeed(20);
        host->Step(10);
        EXPECT_EQ(host->Panel(TACH), 600);
    }
}

TEST(Fuel, RefuellingWithdrawsOnlyTheEmptyTanksCut)
{
    /* The temperature trip holds its own notch 0; filling a tank from 0 must leave it. */
    for (const char* rates : {"0", "6"}) {
        SCOPED_TRACE(rates[0] == '0' ? "no fuel use: a tank at 0 holds no cut" : "fuel use: the cut and the trip");
        auto host = StartTrain(kGauges + "EnginTyp=2\nTankLevlStrt=0\nTankCapacity=500\nTankUsagRate=" + rates +
                               "\nTempRiseMode=1\nTempHiTripEffect=1\n");
        Drive(*host, 1, 5);
        // The wait covers the first temperature update, which trips at 0 degrees. With a rate of 6
        // two separate cuts now hold the power off; with 0 it is the trip alone.
        host->Run(1500);
        EXPECT_EQ(host->Output().power, 0);
        PassFillingPoint(*host, 1, 10);
        ASSERT_TRUE(RunUntilShows(*host, TANK, 50, 2000));
        // These extra frames would reveal a power that returns just after the filling step.
        host->Run(100);
        EXPECT_EQ(host->Output().power, 0);
    }
}

/* ---- Steam locomotive ---- */

TEST(Steam, StartsInMidGear)
{
    auto host = StartTrain(kSteam);
    // A driver's reverser in either direction is overridden: in mid-gear the engine holds both the
    // output reverser and the power at 0.
    for (int32_t reverser : {1, -1}) {
        Drive(*host, reverser, 5);
        host->Step(10);
        EXPECT_EQ(host->Output().reverser, 0);
        EXPECT_EQ(host->Output().power, 0);
        EXPECT_EQ(host->Panel(CUTOFF), 0);
    }
}

TEST(Steam, CutOffSetsDirectionAndPower)
{
    // The notches available are trunc(5 - distance from the ideal / 8), at least 0, and those
    // missing are taken off the driver's notch as with the gearbox. At 51 units the distance is
    // 24, so 2 are available and 3 missing: driver 5 gives 2, driver 3 gives 0. The direction
    // follows the sign of the cut-off, from 16 units on.
    struct Case { const char* cfg; int units; float speed; int32_t reverser, notch, outReverser, outPower; const char* why; };
    const Case cases[] = {
        {"", 75, 0, 1, 5, 1, 5, "full forward cut-off at a standstill: all 5 notches"},
        {"", 51, 0, 1, 5, 1, 2, "24 short of full: trunc(5 - 24/8)"},
        {"", 16, 0, 1, 5, 1, 0, "just off mid-gear: a direction, no power"},
        {"", 15, 0, 1, 5, 0, 0, "within the accuracy band: mid-gear"},
        {"", 75, 50, 1, 5, 1, 2, "at 50 km/h the ideal is 55: trunc(5 - 20/8)"},
        {"", 55, 50, 1, 5, 1, 5, "at the ideal cut-off"},
        {"", 75, -50, 1, 5, 1, 5, "forward cut-off running backwards: the ideal stays full"},
        {"", -55, 0, -1, 5, -1, 5, "full backward cut-off"},
        {"", -55, 50, -1, 5, -1, 2, "backward cut-off running forwards at 50: the ideal is -35"},
        {"", 75, 0, 1, 3, 1, 3, "the driver's notch within what the engine can take"},
        {"", 51, 0, 1, 3, 1, 0, "2 notches available with the driver at 3: 0"},
        {"", 75, 0, -1, 5, 1, 5, "the driver's reverser backward: forward is preferred"},
        {"", 75, 0, 0, 5, 0, 5, "the driver's reverser in neutral holds neutral"},
        {"CutOffToleranc=0\n", 75, 0, 1, 5, 0, 0, "no tolerance: never a direction or power"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(kSteam + c.cfg);
        WindCutOff(*host, c.units);
        host->SetSpeed(c.speed);
        Drive(*host, c.reverser, c.notch);
        host->Step(10);
        EXPECT_EQ(host->Panel(CUTOFF), c.units);
        EXPECT_EQ(host->Output().reverser, c.outReverser);
        EXPECT_EQ(host->Output().power, c.outPower);
    }
}

TEST(Steam, AutomaticModeWindsTheCutOffToTheIdeal)
{
    // The first frame's power is that of a full cut-off: at 50 km/h, 75 is 20 from the ideal 55,
    // and trunc(5 - 20/8) = 2. The cut-off then moves to 55 and the next frame gives 5. At 100
    // km/h it stops at 16, the nearest position outside mid-gear, 11 from the ideal 5: trunc(5 -
    // 11/8) = 3.
    struct Case { float speed; int32_t reverser, firstPower, cutoff, nextPower; const char* why; };
    const Case cases[] = {
        {0, 1, 5, 75, 5, "at a standstill: full forward"},
        {50, 1, 2, 55, 5, "at 50 km/h back to 55, after this frame's power"},
        {100, 1, 0, 16, 3, "at 100 km/h the ideal 5 is mid-gear: held at 16"},
        {0, -1, 5, -55, 5, "at a standstill: full backward"},
        {-50, -1, 2, -35, 5, "backward at 50 km/h: -35"},
        {0, 0, 0, 0, 0, "the driver's reverser in neutral: left in mid-gear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(kSteam);
        host->KeyPress(AUTO_KEY);
        host->SetSpeed(c.speed);
        Drive(*host, c.reverser, 5);
        host->Step(10);
        EXPECT_EQ(host->Output().power, c.firstPower);
        EXPECT_EQ(host->Panel(CUTOFF), c.cutoff);
        host->Step(10);
        EXPECT_EQ(host->Output().power, c.nextPower);
    }
}

TEST(Steam, BoilerPressureLimitsThePower)
{
    /* A dry boiler and a heavy regulator: 4000 used each second, none made. */
    auto host = StartTrain(kDrySteam + "BoilrPresReg=4000\n");
    WindCutOff(*host, 75);
    Drive(*host, 1, 5);
    struct Stage { int32_t pressure, power; const char* why; };
    // The factor is the pressure's place between 12000 and 20000 plus 0.19: 16000 gives 0.5 + 0.19
    // = 0.69. The use goes on below the minimum although the output power is 0, so it follows the
    // driver's regulator and not the output.
    const Stage stages[] = {
        {20000, 5, "full pressure: trunc(5 x 1.19)"},
        {16000, 3, "halfway: trunc(5 x 0.69)"},
        {12000, 0, "at the minimum: trunc(0.95)"},
        {8000, 0, "below the minimum"},
        {0, 0, "empty"},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.why);
        // The stages leave out 4000, so the last wait spans two uses. It fits into 2000 ms because
        // the frame after the previous stage has already taken 10 of them.
        ASSERT_TRUE(RunUntilShows(*host, PRESSURE, s.pressure, 2000));
        // One more frame works out the power from the pressure just shown.
        host->Step(10);
        EXPECT_EQ(host->Output().power, s.power);
    }
    host->Run(3000);
    EXPECT_EQ(host->Panel(PRESSURE), 0) << "the pressure never ends a frame below 0";
}

TEST(Steam, EvaporationTurnsWaterIntoPressure)
{
    // The rate is per minute: 60000/1500 gives one step each 40 ms, 25 a second. Each step turns 1
    // of water into 1 of pressure. A 5000 ms frame would owe 5000/40 = 125 steps, but a single
    // frame makes up no more than 100.
    struct Case { int32_t flow, stepMs, ms, steps; const char* why; };
    const Case cases[] = {
        {1500, 10, 1000, 25, "one step every 40 ms"},
        {3000, 10, 1000, 50, "one step every 20 ms"},
        {1500, 5000, 5000, 100, "a 5 s frame makes up 100 steps, not 125"},
        {0, 10, 1000, 0, "a rate of 0: no evaporation"},
        {-5, 10, 1000, 0, "a negative rate: no evaporation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(kSteam + "BoilrFlow/Min=" + std::to_string(c.flow) + "\n");
        host->Run(1000);
        int32_t water = host->Panel(WATER);
        EXPECT_EQ(ChangeOver(*host, PRESSURE, c.ms, c.stepMs), c.steps);
        EXPECT_EQ(water - host->Panel(WATER), c.steps);
    }
}

TEST(Steam, SafetyValveBlowsAboveItsPressure)
{
    /* Evaporation adds 1 every 40 ms; while the valve blows each step loses 3 in all. */
    auto host = StartTrain(kSteam + "BoilrPresSaf=20010\n");
    host->Run(1500);
    std::vector<int32_t> expected;
    // The valve stays shut at 20010 itself and opens once 20011 is reached. The net loss of 3 a
    // step then leads to 19999, where it closes, and evaporation alone raises the pressure by 1
    // again.
    for (int32_t p = 20000; p <= 20011; ++p)
        expected.push_back(p);
    for (int32_t p : {20008, 20005, 20002, 19999, 20000, 20001})
        expected.push_back(p);
    std::vector<int32_t> writes = host->PanelWrites(PRESSURE);
    // resize would fill a shorter record with zeros and hide that steps were missing, so the
    // length is checked first. A longer record is normal, as 1500 ms allow for more steps than are
    // listed.
    ASSERT_GE(writes.size(), expected.size());
    writes.resize(expected.size());
    EXPECT_EQ(writes, expected) << "opens above 20010, closes below 20000";
}

TEST(Steam, SteamUseGrowsWithRegulatorCutOffAndSpeed)
{
    // The use a second is 32 x notch/5 x cut-off/75, three times that at 50 km/h, then truncated:
    // 32 x 3/5 = 19.2 gives 19 and 32 x 38/75 = 16.2 gives 16. With the dry boiler nothing is
    // added in the meantime, so the whole change is use.
    struct Case { int32_t notch; int units; float speed; int32_t use; const char* why; };
    const Case cases[] = {
        {5, 75, 0, 32, "full regulator and cut-off at a standstill"},
        {5, 75, 50, 96, "at 50 km/h three times as much"},
        {3, 75, 0, 19, "regulator at 3 of 5: trunc(19.2)"},
        {5, 38, 0, 16, "cut-off 38 of 75: trunc(16.2)"},
        {0, 75, 0, 0, "regulator shut"},
        {5, 0, 0, 0, "mid-gear uses no steam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(kDrySteam);
        WindCutOff(*host, c.units);
        host->SetSpeed(c.speed);
        Drive(*host, 1, c.notch);
        host->Run(1500);
        EXPECT_EQ(ChangeOver(*host, PRESSURE, 1000), -c.use);
        EXPECT_EQ(ChangeOver(*host, PRESSURE, 3000), -3 * c.use);
    }
}

TEST(Steam, SteamUseCountsItsSecondFromLeavingMidGear)
{
    /* A long wait in mid-gear must not be made up as a burst of use afterwards. */
    auto host = StartTrain(kDrySteam + "BoilrPresReg=1000\n");
    Drive(*host, 1, 5);
    host->Run(60000);
    WindCutOff(*host, 75);
    // 990 ms after the winding no use has fallen due; the 1000 ms after that hold exactly one.
    // Making up the minute in mid-gear at 1000 a second would have emptied the boiler.
    host->Run(990);
    EXPECT_EQ(host->Panel(PRESSURE), 20000);
    host->Run(1000);
    EXPECT_EQ(host->Panel(PRESSURE), 19000);
}

TEST(Steam, InjectorFeedsTheBoilerFromTheTank)
{
    /* 100 evaporation steps a second, so the feed keeps the water level. */
    auto host = StartTrain(kSteam + "BoilrFlow/Min=6000\nTankCapacity=10000\nTankLevlStrt=10000\n");
    host->KeyPress(INJECTOR_KEY);
    EXPECT_EQ(host->Panel(INJECTOR), 1);
    host->Run(1500);
    // Water and pressure must be read before ChangeOver, which runs the second that all three
    // gauges are compared over. In it one feed moves 100 from tank to boiler and costs 25 of
    // pressure, while evaporation takes 100 of water and adds 100 of pressure: water 0, pressure
    // +75.
    int32_t water = host->Panel(WATER);
    int32_t pressure = host->Panel(PRESSURE);
    EXPECT_EQ(ChangeOver(*host, TANK, 1000), -100);
    EXPECT_EQ(host->Panel(WATER), water);
    EXPECT_EQ(host->Panel(PRESSURE) - pressure, 100 - 25);

    host->KeyPress(INJECTOR_KEY);
    EXPECT_EQ(host->Panel(INJECTOR), 0);
    EXPECT_EQ(ChangeOver(*host, TANK, 3000), 0);
}

TEST(Steam, InjectorDoesNotFeedAFullBoiler)
{
    /* No evaporation: the boiler stays at its full level. */
    auto host = StartTrain(kSteam + "BoilrFlow/Min=0\nTankCapacity=1000\nTankLevlStrt=1000\n");
    host->KeyPress(INJECTOR_KEY);
    // Five seconds would hold several feeds if the boiler had room for them.
    host->Run(5000);
    EXPECT_EQ(host->Panel(TANK), 1000);
    EXPECT_EQ(host->Panel(PRESSURE), 20000) << "nor does it cost pressure";
}

TEST(Steam, ARestartStartsAfresh)
{
    /* A run at a filling point with the cut-off wound and the injector on. */
    auto host = StartTrain(kSteam + "TankCapacity=1000\nTankLevlStrt=500\nTankFillRate=30\nBoilrPresReg=4000\n");
    PassFillingPoint(*host, 1, 10);
    WindCutOff(*host, 75);
    host->KeyPress(INJECTOR_KEY);
    Drive(*host, 1, 5);
    host->Run(3000);
    // These two checks make sure the first run really changed the tank and the pressure; otherwise
    // the starting values after Initialize would prove nothing.
    ASSERT_NE(host->Panel(TANK), 500);
    ASSERT_LT(host->Panel(PRESSURE), 20000);

    host->Initialize(2);
    Drive(*host, 1, 5);
    host->Step(10);
    EXPECT_EQ(host->Panel(CUTOFF), 0) << "mid-gear";
    EXPECT_EQ(host->Output().reverser, 0);
    EXPECT_EQ(host->Panel(TANK), 500);
    EXPECT_EQ(host->Panel(PRESSURE), 20000) << "a full boiler";
    // In mid-gear no steam is used, so evaporation alone is at work: 3000/40 = 75 steps off the
    // full 16000. A filling point or an injector left over from the first run would show on the
    // tank.
    host->Run(3000);
    EXPECT_EQ(host->Panel(TANK), 500) << "no filling point and the injector off";
    EXPECT_EQ(host->Panel(WATER), 16000 - 75);
}

TEST(Steam, AnEmptyTankStopsTheInjector)
{
    auto host = StartTrain(kSteam + "TankLevlStrt=150\n");
    host->KeyPress(INJECTOR_KEY);
    // A feed takes a fixed 100 whenever the tank is above 0: 150 to 50 to -50. After that the
    // feeds stop, so the ten seconds leave just three values on the gauge.
    host->Run(10000);
    EXPECT_EQ(host->Panel(TANK), -50) << "the last feed may take the tank below 0";
    EXPECT_EQ(host->PanelWrites(TANK), (std::vector<int32_t>{150, 50, -50}));
}

TEST(Steam, AnInjectorHeldOffByAnEmptyTankFeedsAtItsRateOnceRefilled)
{
    /* A minute with the injector on and nothing in the tank must not be made up as a burst of feeds. */
    auto host = StartTrain(kSteam + "TankCapacity=10000\nTankLevlStrt=0\nTankFillRate=10000\n");
    // A second of evaporation makes room in the boiler, so that the empty tank is the one thing
    // holding the injector off.
    host->Run(1000);
    host->KeyPress(INJECTOR_KEY);
    host->Run(60000);
    PassFillingPoint(*host, 1, 10);
    ASSERT_TRUE(RunUntilShows(*host, TANK, 10000, 2000));
    // Data other than 1 passed forwards ends the filling point, so the tank is not topped up again
    // while the feed is measured.
    PassFillingPoint(*host, 0, 10);
    EXPECT_EQ(ChangeOver(*host, TANK, 900), 0) << "the feed counts its second from the refill";
    EXPECT_EQ(ChangeOver(*host, TANK, 200), -100);
}

TEST(Steam, AutomaticInjectorKeepsTheWaterBetweenAnEighthAndAQuarter)
{
    /* 800 of water: on below 100, off above 200. Each feed adds 100 while 25 boil away a second. */
    auto host = StartTrain(kSteam + "BoilrLevlMax=800\nTankCapacity=10000\nTankLevlStrt=10000\n");
    host->KeyPress(AUTO_KEY);
    // At 25 a second the water needs 701 steps of 40 ms to fall from 800 to 99, about 28 seconds,
    // well within the limit.
    ASSERT_TRUE(RunUntilShows(*host, INJECTOR, 1, 40000));
    EXPECT_EQ(host->Panel(WATER), 99);
    int32_t on = host->state.clockMs;
    // The first feed gives 99 - 25 + 100 = 174, still below 200, so the injector stays on. The
    // second gives 174 - 25 + 100 = 249 and turns it off. The 40 ms that follow hold one
    // evaporation step: 248.
    ASSERT_TRUE(RunUntilShows(*host, INJECTOR, 0, 5000));
    EXPECT_EQ(host->state.clockMs - on, 2010) << "still on at 174 after the first feed, off at 249 after the second";
    host->Run(40);
    EXPECT_EQ(host->Panel(WATER), 248);
}

/* ---- Configurations outside the model ---- */

TEST(OutsideTheModel, GearRatiosOfZeroOrLessHoldTheRevsAtZero)
{
    // The unusual ratio belongs to gear 2. A single low band of 300 applies to that gear as well,
    // since the last entry stands for the gears above it, and 5 x 0/300 leaves no power at 0 revs.
    struct Case { const char* cfg; int32_t power; const char* why; };
    const Case cases[] = {
        {"ShftRatios=30,-20\nShftLoRPMs=300,0\n", 5, "negative ratio and no low band: 0 revs, full power"},
        {"ShftRatios=30,0\nShftLoRPMs=300\n", 0, "ratio 0: 0 revs, below the low band"},
        {"ShftRatios=30,-20\nShftLoRPMs=-50\nShftHiRPMs=-100\n", 5, "negative bands are no bands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Heating by engine load is switched on so that the load is worked out from these ratios
        // and bands too.
        auto host = StartTrain(kDiesel + c.cfg + "TempRiseMode=2\n");
        SelectGear(*host, 2);
        host->SetSpeed(20);
        Drive(*host, 1, 5);
        host->Run(3000);
        EXPECT_EQ(host->Panel(TACH), 0);
        EXPECT_EQ(host->Output().power, c.power);
    }
}

TEST(OutsideTheModel, NoPressureRangeGivesAllOrNothing)
{
    // With maximum and minimum equal there is no range to divide by, so the power is all or
    // nothing. One second of evaporation adds 25: 12000 becomes 12025 and gives full power, while
    // 10000 becomes 10025 and stays under the minimum.
    struct Case { const char* cfg; int32_t atStart, afterEvaporation; const char* why; };
    const Case cases[] = {
        {"BoilrPresMax=12000\nBoilrPresMin=12000\n", 0, 5, "at the minimum nothing, above it everything"},
        {"BoilrPresMax=10000\nBoilrPresMin=12000\n", 0, 0, "below the minimum nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // No steam use is configured, so evaporation alone moves the pressure.
        auto host = StartTrain(kSteam + c.cfg + "BoilrPresReg=0\n");
        WindCutOff(*host, 75);
        Drive(*host, 1, 5);
        host->Step(10);
        EXPECT_EQ(host->Output().power, c.atStart);
        host->Run(1000);
        EXPECT_EQ(host->Output().power, c.afterEvaporation);
    }
}

TEST(OutsideTheModel, NoForwardCutOffUsesNoSteam)
{
    auto host = StartTrain(kDrySteam + "CutOffFrwdMax=0\n");
    WindCutOff(*host, 10);
    host->Step(10);
    EXPECT_EQ(host->Panel(CUTOFF), 0);
    // The backward range is still there, so the engine drives backward at full power. Steam use is
    // measured against the full forward cut-off, here 0, and comes out as none.
    WindCutOff(*host, -55);
    Drive(*host, -1, 5);
    host->Run(1500);
    EXPECT_EQ(host->Output().reverser, -1);
    EXPECT_EQ(host->Output().power, 5);
    EXPECT_EQ(ChangeOver(*host, PRESSURE, 3000), 0);
}

TEST(OutsideTheModel, NoPowerNotches)
{
    {
        SCOPED_TRACE("steam");
        PluginHost host(kSteam);
        // The host is started directly to give the train 0 power notches. Shares such as notch/5
        // then have no notch count to divide by, and both engines must treat the power as shut.
        host.Start(N, 0);
        WindCutOff(host, 75);
        Drive(host, 1, 0);
        host.Run(1500);
        EXPECT_EQ(host.Output().reverser, 1);
        EXPECT_EQ(host.Output().power, 0);
        EXPECT_EQ(ChangeOver(host, PRESSURE, 1000), 25) << "evaporation only: the regulator cannot open";
    }
    {
        SCOPED_TRACE("diesel");
        PluginHost host(kDiesel + "TempRiseMode=2\nTempRiseRate=3\nTankUsagRate=2\nTankCapacity=100\nTankLevlStrt=100\n");
        host.Start(N, 0);
        SelectGear(host, 1);
        host.SetSpeed(20);
        Drive(host, 1, 0);
        host.Run(1500);
        EXPECT_EQ(host.Panel(TACH), 600);
        EXPECT_EQ(host.Output().power, 0);
        // Without notches the load is 0 and entry 0 applies; as the single value in each list it
        // also gives the fuel use of 2 a second. The engine still turns: 20 km/h x 30 = 600 revs.
        EXPECT_EQ(ChangeOver(host, TEMP, 1000), 3);
        EXPECT_EQ(ChangeOver(host, TANK, 1000), -2);
    }
}
