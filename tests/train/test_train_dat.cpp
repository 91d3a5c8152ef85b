/*
** train.dat read as openBVE reads it, the vehicle specs it gives a plug-in,
** and the performance model, against numbers worked by hand from openBVE's
** formulas.
*/
#include "train/performance.h"
#include "train/train_dat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace footplate {
namespace {

constexpr double KMH = 1.0 / 3.6;

/* A four-car unit: two 40 t motor cars, two 30 t trailers, 3 power notches
   with curves for two of them, 5 brake notches, no handle delays. */
const char* const UNIT =
    "OPENBVE1600\n"
    "#ACCELERATION\n"
    "2.5, 2.0, 40, 60, 1.0   ; notch 1\n"
    "\n"
    "3.0, 2.5, 50, 80, 1.5,\n"
    "#PERFORMANCE\n"
    "3.6\n"
    "0.35\n"
    "0\n"
    "0.005\n"
    "1.2\n"
    "#DELAY\n"
    "0\n0\n0\n0\n"
    "#MOVE\n"
    "1000\n1000\n1000\n1000\n"
    "360\n"
    "180\n"
    "#BRAKE\n"
    "0\n0\n5\n"
    "#PRESSURE\n"
    "400\n440\n690\n780\n490\n"
    "#HANDLE\n"
    "0\n3\n5\n"
    "#CAR\n"
    "40\n2\n30\n2\n20\n1\n3\n4\n";

TEST(TrainDat, ReadsEachSectionIntoOpenBvesUnits)
{
    TrainDat dat = ReadTrainDat(UNIT);
    EXPECT_TRUE(dat.accepted);
    EXPECT_EQ(dat.version, 1600);
    ASSERT_EQ(dat.curves.size(), 2u);   // the blank line between curves is passed over
    EXPECT_DOUBLE_EQ(dat.curves[0].a0, 2.5 * KMH);
    EXPECT_DOUBLE_EQ(dat.curves[1].v2, 80 * KMH);
    EXPECT_EQ(dat.curves[1].line, 5);
    EXPECT_DOUBLE_EQ(dat.deceleration, 1.0);
    EXPECT_DOUBLE_EQ(dat.rollingResistance, 0.005);
    EXPECT_DOUBLE_EQ(dat.brakeCylinderUp, 360000.0);
    EXPECT_DOUBLE_EQ(dat.bcServiceMax, 400000.0);
    EXPECT_DOUBLE_EQ(dat.brakeControlSpeed, 5 * KMH);
    EXPECT_EQ(dat.powerNotches, 3);
    EXPECT_EQ(dat.brakeNotches, 5);
    EXPECT_DOUBLE_EQ(dat.Mass(), 140000.0);
    EXPECT_EQ(dat.Cars(), 4);
    // width and height given: 0.65 x W x H exposed, 0.2 x W x H for the others
    EXPECT_DOUBLE_EQ(dat.exposedArea, 0.65 * 12);
    EXPECT_DOUBLE_EQ(dat.unexposedArea, 0.2 * 12);
}

TEST(TrainDat, LinesArePositionalAndFieldsReadTheirLeadingNumber)
{
    struct Row {
        const char* text;
        int power, brake;
        double deceleration;
        const char* why;
    } rows[] = {
        {"BVE2000000\n#HANDLE\n0\n\n6\n", 8, 6, 1.0 / 3.6, "a blank line takes position 2: power keeps 8"},
        {"BVE2000000\n#HANDLE\n0\n4abc\n6 ; six\n", 4, 6, 1.0 / 3.6, "\"4abc\" reads 4; the comment goes"},
        {"BVE2000000\n#HANDLE\n0\n0\n-2\n", 8, 8, 1.0 / 3.6, "counts of 0 or less are 8"},
        {"BVE2000000\n#HANDLE\n0\n4.5\n5.5\n", 4, 6, 1.0 / 3.6, "integers round half to even"},
        {"BVE2000000\n#handle\n0\n2\n#HANDLE\n0\n3\n", 3, 8, 1.0 / 3.6, "a repeated section reads again"},
        {"BVE2000000\n#DECELERATION\n7 . 2\n", 8, 8, 2.0, "the alias; spaces inside a number go"},
        {"BVE2000000\n#PERFORMANCE\n-1\n", 8, 8, 1.0 / 3.6, "a negative deceleration keeps the default"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        TrainDat dat = ReadTrainDat(r.text);
        EXPECT_EQ(dat.powerNotches, r.power);
        EXPECT_EQ(dat.brakeNotches, r.brake);
        EXPECT_DOUBLE_EQ(dat.deceleration, r.deceleration);
    }
}

TEST(TrainDat, TheHeaderDecidesWhetherOpenBveTakesTheFolder)
{
    struct Row {
        const char* text;
        bool accepted;
        int version;
    } rows[] = {
        {"\n; made by hand\nBVE2000000\n", true, 0},
        {"openbve\n", true, 0},
        {"OPENBVE1534x\n", true, -1},   // bad digits: version -1, loaded all the same
        {"BVE9990000\n", true, 0},      // an unknown BVE version
        {"#CAR\n60\n", true, 0},        // no header
        {"TRAIN\n#CAR\n", false, 0},
        {"", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        TrainDat dat = ReadTrainDat(r.text);
        EXPECT_EQ(dat.accepted, r.accepted);
        EXPECT_EQ(dat.version, r.version);
    }
    EXPECT_DOUBLE_EQ(ReadTrainDat("#CAR\n60\n").motorCarMass, 60000.0);   // the header line is a section too
}

TEST(TrainDat, CurvesAreMendedAsOpenBveMendsThem)
{
    // BVE 1.2x: e' = 1 - ln(e) x v2 (m/s) x 4.4393, within 0 to 4
    TrainDat old = ReadTrainDat("BVE1220000\n#ACCELERATION\n2,2,40,60,0.98\n2,2,40,60,0.5\n");
    EXPECT_NEAR(old.curves[0].e, 2.494764643, 1e-6);
    EXPECT_DOUBLE_EQ(old.curves[1].e, 4.0);
    // a field of 0 or less is 1 in internal units; v2 below v1 becomes v1
    TrainDat bad = ReadTrainDat("BVE2000000\n#ACCELERATION\n0,2,40,30,-1\n");
    EXPECT_DOUBLE_EQ(bad.curves[0].a0, 1.0);
    EXPECT_DOUBLE_EQ(bad.curves[0].v2, 40 * KMH);
    EXPECT_DOUBLE_EQ(bad.curves[0].e, 1.0);
}

TEST(TrainDat, VehicleSpecsAreWhatOpenBveSends)
{
    struct Row {
        const char* text;
        VehicleSpecs expected;
        const char* why;
    } rows[] = {
        {"BVE2000000\n#HANDLE\n0\n4\n5\n#CAR\n30\n2\n30\n2\n", {5, 4, 1, 4, 4}, "0.7 x 5 = 3.5 rounds to 4"},
        {"BVE2000000\n#HANDLE\n0\n4\n15\n", {15, 4, 1, 10, 1}, "0.7 x 15 = 10.5 rounds to 10"},
        {"BVE2000000\n#HANDLE\n0\n4\n7\n#DEVICE\n0\n0\n0\n0\n1\n", {7, 4, 2, 5, 1},
         "a hold brake takes a notch and gives it back: 7, ATS notch 2"},
        {"BVE2000000\n#BRAKE\n2\n#HANDLE\n0\n4\n7\n#DEVICE\n0\n0\n0\n0\n1\n", {2, 4, 1, 1, 1},
         "the automatic air brake: 2 notches, no hold brake"},
        {"BVE2000000\n#CAR\n30\n0\n30\n1\n", {8, 8, 1, 6, 2}, "motor cars below 1 are 1"},
        {"BVE2000000\n#CAR\n30\n1\n0\n1\n", {8, 8, 1, 6, 1}, "a lone trailer of no mass is dropped"},
        {"OPENBVE\n#CAR\n30\n1\n0\n1\n", {8, 8, 1, 6, 2}, "but not from an openBVE file"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        VehicleSpecs s = SpecsOf(ReadTrainDat(r.text));
        EXPECT_EQ(s.brakeNotches, r.expected.brakeNotches);
        EXPECT_EQ(s.powerNotches, r.expected.powerNotches);
        EXPECT_EQ(s.atsNotch, r.expected.atsNotch);
        EXPECT_EQ(s.b67Notch, r.expected.b67Notch);
        EXPECT_EQ(s.cars, r.expected.cars);
    }
}

TEST(Performance, TractionFollowsTheCurveFormula)
{
    TrainPerformance train(ReadTrainDat(UNIT));
    struct Row {
        int notch;
        double kmh, expected;   /* m/s² */
        const char* why;
    } rows[] = {
        {1, 0, 2.5 / 3.6, "a0 at a standstill"},
        {1, 20, 2.25 / 3.6, "half way from a0 to a1 at half v1"},
        {1, 50, 40 * 2.0 / 50 / 3.6, "v1 a1 / v between v1 and v2"},
        {1, 90, 40 * 2.0 / 90 / 3.6, "v1 a1 v2^(e-1) / v^e with e = 1"},
        {2, 100, 0.310564997, "v1 a1 v2^0.5 / v^1.5"},
        {3, 20, 0.0, "a notch with no curve gives no traction"},
        {0, 20, 0.0, "notch 0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_NEAR(train.TractionOf(r.notch, r.kmh * KMH), r.expected, 1e-9);
    }
}

TEST(Performance, ResistanceAndBrakes)
{
    TrainPerformance train(ReadTrainDat(UNIT));
    EXPECT_NEAR(train.ResistanceAt(0.0), 9.80665 * 0.005, 1e-12);
    // + (7.8 + 3 x 2.4) m² x 1.2 x 1.2041 kg/m³ x 20² / (2 x 140 t)
    EXPECT_NEAR(train.ResistanceAt(20.0), 0.0799962924, 1e-9);
    EXPECT_DOUBLE_EQ(train.AirBrakeAt(400000.0), 1.0);
    EXPECT_DOUBLE_EQ(train.AirBrakeAt(440000.0), 1.1);   // the emergency maximum over the service maximum
    EXPECT_NEAR(train.MotorBrakeStrength(), std::sqrt(3.0 / 3.6 * 1.0), 1e-12);
}

TEST(Performance, TheCylinderFillsAtItsRates)
{
    TrainDat dat = ReadTrainDat(UNIT);
    struct Row {
        int brake;
        double seconds, pressure;   /* Pa */
        const char* why;
    } rows[] = {
        {5, 1.0, 108000.0, "service: 0.3 x 360 kPa/s"},
        {5, 10.0, 400000.0, "up to notch 5 of 5 x the service maximum"},
        {3, 10.0, 240000.0, "notch 3 of 5"},
        {6, 1.0, 360000.0, "emergency: 360 kPa/s"},
        {6, 2.0, 440000.0, "up to the emergency maximum"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        TrainPerformance train(dat);
        HandleState h;
        h.brake = r.brake;
        for (int k = 0; k < static_cast<int>(std::lround(r.seconds * 100)); ++k)
            train.Step(0.01, 0.0, h);
        EXPECT_NEAR(train.BrakeCylinderPressure(), r.pressure, 1e-6);
    }
    // released at 180 kPa/s
    TrainPerformance train(dat);
    HandleState h;
    h.brake = 6;
    for (int k = 0; k < 200; ++k)
        train.Step(0.01, 0.0, h);
    h.brake = 0;
    for (int k = 0; k < 100; ++k)
        train.Step(0.01, 0.0, h);
    EXPECT_NEAR(train.BrakeCylinderPressure(), 260000.0, 1e-6);
}

TEST(Performance, HandlesMoveANotchPerDelayAndTractionRampsAtTheJerk)
{
    std::string text = UNIT;
    text.replace(text.find("#DELAY\n0\n"), 9, "#DELAY\n0.5\n");
    TrainPerformance train(ReadTrainDat(text));
    HandleState h;
    h.reverser = 1;
    h.power = 2;
    int seen[6];
    for (int k = 0; k < 6; ++k) {
        train.Step(0.25, 0.0, h);
        seen[k] = train.PowerNotchInForce();
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);   // after 0.5 s
    EXPECT_EQ(seen[2], 1);
    EXPECT_EQ(seen[3], 2);   // after 1.0 s

    // no delays; the jerk of 10 m/s³ (a file value of 1000) reaches a0 of notch 1 in 0.069 s
    TrainPerformance quick(ReadTrainDat(UNIT));
    h.power = 1;
    double a = 0.0;
    for (int k = 0; k < 3; ++k)
        a = quick.Step(0.01, 0.0, h);
    EXPECT_NEAR(quick.Traction(), 0.3, 1e-12);
    EXPECT_NEAR(a, 0.3 - 9.80665 * 0.005, 1e-12);
    for (int k = 0; k < 10; ++k)
        quick.Step(0.01, 0.0, h);
    EXPECT_NEAR(quick.Traction(), 2.5 / 3.6, 1e-12);
}

TEST(Performance, BrakesHoldAStandingTrainAndSlowAMovingOne)
{
    TrainPerformance train(ReadTrainDat(UNIT));
    HandleState h;
    h.brake = 5;
    for (int k = 0; k < 1000; ++k)
        EXPECT_EQ(train.Step(0.01, 0.0, h), 0.0);   // never backward
    // at 72 km/h with the reverser in neutral only the air brake works: 1 m/s² and the resistance
    EXPECT_NEAR(train.Step(0.01, 20.0, h), -(1.0 + 0.0799962924), 1e-9);
    // with the reverser set the motor brake adds sqrt(a_max x decel) on the motor cars' 80 of 140 t
    h.reverser = 1;
    EXPECT_NEAR(train.Step(0.01, 20.0, h), -(1.0 + 0.5216405310 + 0.0799962924), 1e-9);
    // and backward the signs turn
    EXPECT_NEAR(train.Step(0.01, -20.0, h), 1.0 + 0.5216405310 + 0.0799962924, 1e-9);
}

} // namespace
} // namespace footplate
