/*
** Behaviour tests of the cab miscellany: the door interlocks as held
** requests, the door-side lamps, the horn lamp and its times, the odometer,
** and what a freshly loaded library and a restart leave.
*/
#include "fixture.h"

#include <vector>

using namespace footplate;

namespace {

// LEFT and RIGHT have to match the two values in DOOR_LAMPS, and HORN_LAMP the first value of the
// Klaxon lines below.
constexpr int LEFT = 40;        /* door lamps in these trains */
constexpr int RIGHT = 41;
constexpr int HORN_LAMP = 50;
// The comma in "Left,Rght" belongs to the key; the values after the '=' are the left lamp's
// element and then the right one's.
constexpr const char* DOOR_LAMPS = "CarDrsOpenLeft,Rght.bmp=40,41\n";

/* Brake and power after a frame. */
struct Handles {
    int32_t brake;
    int32_t power;
};

// The handles are taken from the output of a frame, so a door event or a new notch is judged after
// one more step. Each call therefore moves the clock on by 10 ms.
Handles Frame(PluginHost& host)
{
    ATS_OUTPUTHANDLES out = host.Step(10);
    return {out.brake, out.power};
}

void ExpectHandles(PluginHost& host, int32_t brake, int32_t power)
{
    Handles h = Frame(host);
    EXPECT_EQ(h.brake, brake);
    EXPECT_EQ(h.power, power);
}

} // namespace

TEST(DoorInterlocks, OpenDoorsHoldPowerAndBrakeUntilTheyClose)
{
    struct Case {
        const char* config;
        int32_t brake;      /* while open */
        int32_t power;
        const char* why;
    } cases[] = {
        {"CarDrsOpen/ThrtlEffect=1\n", 0, 0, "power held at 0"},
        {"CarDrsOpen/BrakeEffect=1\n", N, P, "full service brake"},
        {"CarDrsOpen/BrakeEffect=2\n", EMERGENCY, P, "emergency brake"},
        {"CarDrsOpen/ThrtlEffect=1\nCarDrsOpen/BrakeEffect=2\n", EMERGENCY, 0, "both at once"},
        {"CarDrsOpen/ThrtlEffect=2\nCarDrsOpen/BrakeEffect=3\n", 0, P, "other values hold nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(c.config);
        host->SetPower(P);
        host->DoorOpen();
        ExpectHandles(*host, c.brake, c.power);
        host->SetPower(3);
        // The table's power is either 0 or P. A 0 means the doors hold it, so the new notch must
        // not come through; with P nothing is held and the 3 does.
        ExpectHandles(*host, c.brake, c.power == 0 ? 0 : 3);   /* whatever the driver's notch */
        host->DoorClose();
        // Closing gives back the notch the driver has now, 3, and not the P that was set when the
        // doors opened.
        ExpectHandles(*host, 0, 3);
    }
}

TEST(DoorInterlocks, ASecondOpeningAddsNothing)
{
    auto host = StartTrain("CarDrsOpen/ThrtlEffect=1\nCarDrsOpen/BrakeEffect=1\n");
    host->SetPower(P);
    host->DoorOpen();
    // The request is held once, however often the doors report opening. If openings were counted,
    // the single closing below would leave one request standing and the brake at N.
    host->DoorOpen();
    ExpectHandles(*host, N, 0);
    host->DoorClose();
    ExpectHandles(*host, 0, P);
}

TEST(DoorInterlocks, AStrayClosingLeavesTheDriversEmergencyBrake)
{
    /* The doors count as open from the start, but hold nothing until they open. */
    auto host = StartTrain("CarDrsOpen/BrakeEffect=2\n");
    host->SetBrake(EMERGENCY);
    // This closing has no request of the doors to withdraw. The opening after it makes one, so the
    // driver and the doors then ask for the emergency brake at the same time.
    host->DoorClose();
    host->DoorOpen();
    // Takes away the driver's half alone. The brake may not follow to 0 until the doors close as
    // well.
    host->SetBrake(0);
    ExpectHandles(*host, EMERGENCY, 0);     /* the doors' own request */
    host->DoorClose();
    ExpectHandles(*host, 0, 0);
}

TEST(DoorInterlocks, AStrayClosingLeavesAGapsCut)
{
    auto host = StartTrain("CarDrsOpen/ThrtlEffect=1\nElecGap/ThrtlEffect=2\n");
    host->SetPower(P);
    // 36 km/h is 10 m/s, so each 100 ms of running covers 1 m.
    host->SetSpeed(36.0f);
    host->SetLocation(1000.0);
    host->Elapse();
    host->SetBeaconData(20, 0, 20);
    host->Run(500);                         /* 5 m into the gap */
    ASSERT_EQ(host->Output().power, 0);
    // The doors never opened, so the cut in force is the gap's alone. A closing that released
    // power without checking for a request of its own would bring P back here, inside the gap.
    host->DoorClose();
    ExpectHandles(*host, 0, 0);
    // With the 5 m before and the 10 ms frame between, the train is now about 25 m past the
    // beacon.
    host->Run(2000);                        /* past the gap */
    EXPECT_EQ(host->Output().power, P);
}

TEST(DoorInterlocks, ARestartForgetsTheHeldRequests)
{
    auto host = StartTrain("CarDrsOpen/BrakeEffect=1\n");
    host->DoorOpen();
    // The restart comes with the doors still open and no closing reported. It has to drop both the
    // brake request and the note that it is held; if the note stayed, the next opening would count
    // as a second one and request nothing.
    host->Initialize(2);
    ExpectHandles(*host, 0, 0);
    host->DoorOpen();       /* after a restart the doors request afresh */
    ExpectHandles(*host, N, 0);
    host->DoorClose();
    ExpectHandles(*host, 0, 0);
}

TEST(DoorLamps, AFreshLibrarysDoorsCountAsOpen)
{
    auto host = StartTrain(DOOR_LAMPS);
    // The data 2 stands for both sides. No frame is run before the check, so the beacon itself has
    // to write the lamps while the train stands.
    host->SetBeaconData(23, 0, 2);
    EXPECT_EQ(host->Panel(LEFT), 1) << "no door event yet, and the side lights at once";
    EXPECT_EQ(host->Panel(RIGHT), 1);
}

TEST(DoorLamps, TheBeaconsLowByteNamesTheSide)
{
    struct Case {
        int32_t data;
        int32_t left;       /* lamps once the doors open again */
        int32_t right;
        const char* why;
    } cases[] = {
        {-1, 1, 0, "-1 is the left"},
        {255, 1, 0, "only the low byte counts: 255 is -1"},
        {257, 0, 1, "257 is 1, the right"},
        {2, 1, 1, "both sides"},
        {0, 0, 0, "no side"},
        {0x141, 0, 1, "0x41 is no side at all: ignored, the right is kept"},
        {3, 0, 1, "3 is ignored"},
        {-2, 0, 1, "so is -2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(DOOR_LAMPS);
        // Stores the right side first, so that ignored data can be told from "no side": ignored
        // data leaves 0, 1 and the data 0 gives 0, 0.
        host->SetBeaconData(23, 0, 1);
        host->SetBeaconData(23, 0, c.data);
        // Closing puts out the lamp that the first beacon lit. Without it the right lamp would
        // stay on in the first two cases, since a new side does not put out the other lamp.
        host->DoorClose();
        host->DoorOpen();
        EXPECT_EQ(host->Panel(LEFT), c.left);
        EXPECT_EQ(host->Panel(RIGHT), c.right);
    }
}

TEST(DoorLamps, FollowTheDoorsOnTheStoredSide)
{
    auto host = StartTrain(DOOR_LAMPS);
    host->SetBeaconData(23, 0, 2);
    host->DoorClose();
    EXPECT_EQ(host->Panel(LEFT), 0);
    EXPECT_EQ(host->Panel(RIGHT), 0);
    host->DoorOpen();
    EXPECT_EQ(host->Panel(LEFT), 1);
    EXPECT_EQ(host->Panel(RIGHT), 1);
    host->SetBeaconData(23, 0, 0);
    EXPECT_EQ(host->Panel(LEFT), 0) << "no side puts both out";
    EXPECT_EQ(host->Panel(RIGHT), 0);
}

TEST(DoorLamps, ANewSideAddsToTheLitLamp)
{
    auto host = StartTrain(DOOR_LAMPS);
    host->SetBeaconData(23, 0, 1);
    // The train stands with its doors open, so both beacons act at once: the first lights the
    // right lamp, the second adds the left.
    host->SetBeaconData(23, 0, -1);
    EXPECT_EQ(host->Panel(LEFT), 1);
    EXPECT_EQ(host->Panel(RIGHT), 1) << "a lamp the new side does not light keeps its value";
}

TEST(DoorLamps, ABeaconOnTheMoveWaitsForTheNextDoorEvent)
{
    auto host = StartTrain(DOOR_LAMPS);
    host->SetSpeed(20.0f);
    // The speed reaches the library with a frame, so one has to run before the beacon or the train
    // would still count as standing.
    host->Step(10);
    host->SetBeaconData(23, 0, -1);
    EXPECT_EQ(host->Panel(LEFT), 0) << "the doors are open, but the lamp waits";
    // The doors already count as open, but a repeated opening still brings the lamps up to date
    // with the stored side.
    host->DoorOpen();
    EXPECT_EQ(host->Panel(LEFT), 1);
    EXPECT_EQ(host->Panel(RIGHT), 0);
}

TEST(DoorLamps, NoLampWithoutTheLeftOne)
{
    auto host = StartTrain("CarDrsOpenLeft,Rght.bmp=-1,41\n");
    host->SetBeaconData(23, 0, 2);
    host->DoorClose();
    host->DoorOpen();
    // Looks at the writes and not at the value, because a lamp written as 0 would look the same as
    // one left alone.
    EXPECT_EQ(host->PanelWrites(RIGHT), std::vector<int32_t>{});
}

TEST(DoorLamps, ARestartOpensTheDoorsOnTheStoredSide)
{
    auto host = StartTrain(DOOR_LAMPS);
    host->SetBeaconData(23, 0, 1);
    host->DoorClose();
    // Both the door state and the lamps have to change without a door event: the doors were
    // closed, the restart counts them as open, and the side stored before it still decides which
    // lamp lights.
    host->Initialize(2);
    host->Step(10);
    EXPECT_EQ(host->Panel(RIGHT), 1);
    EXPECT_EQ(host->Panel(LEFT), 0);
}

TEST(HornLamp, LightsForTheHornTypesItHasTimesFor)
{
    // The three Klaxon values are the lamp's element, the time for horn 0 and the time for horn 1.
    // A horn type whose time is missing from the line does not light the lamp.
    struct Case {
        const char* config;
        int32_t horn;
        int32_t lit;
        const char* why;
    } cases[] = {
        {"Klaxon.bmp,0ms,1ms=50,500,800\n", 0, 1, "horn 0 with its time"},
        {"Klaxon.bmp,0ms,1ms=50,500,800\n", 1, 1, "horn 1 with its time"},
        {"Klaxon.bmp,0ms,1ms=50,500,800\n", 2, 0, "no other horn lights it"},
        {"Klaxon.bmp,0ms,1ms=50,500\n", 1, 0, "no third value: horn 1 does not light it"},
        {"Klaxon.bmp,0ms,1ms=50\n", 0, 0, "no times at all: never lit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(c.config);
        host->HornBlow(c.horn);
        EXPECT_EQ(host->Panel(HORN_LAMP), c.lit);
    }
}

TEST(HornLamp, GoesOutAfterTheLastHornsTime)
{
    struct Case {
        // In the last case horn 1 sounds at 11000 and its 800 ms run to 11800. The lamp is still
        // checked as lit at 11700, after horn 0's own end at 11500, so the old time must have been
        // replaced.
        std::vector<std::pair<int32_t, int32_t>> horns;     /* (time, horn type) */
        int32_t outAt;
        const char* why;
    } cases[] = {
        {{{10000, 0}}, 11500, "horn 0: 1500 ms"},
        {{{10000, 1}}, 10800, "horn 1: 800 ms"},
        {{{10000, 0}, {11000, 1}}, 11800, "a new horn restarts the time with its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = std::make_unique<PluginHost>("Klaxon.bmp,0ms,1ms=50,1500,800\n");
        // The clock starts before the first horn because RunUntil moves forward to its time. Steps
        // of 100 ms then land exactly on the times in the table.
        host->SetTime(9000);
        host->Start(N, P);
        for (auto [time, horn] : c.horns) {
            host->RunUntil(time, 100);
            host->HornBlow(horn);
        }
        host->RunUntil(c.outAt - 100, 100);
        EXPECT_EQ(host->Panel(HORN_LAMP), 1);
        // This frame falls exactly on outAt, so the lamp has to go out when its time is reached
        // and not one frame later.
        host->Step(100);
        EXPECT_EQ(host->Panel(HORN_LAMP), 0);
    }
}

TEST(HornLamp, UntouchedUntilTheFirstHornSinceLoad)
{
    // A lamp time of 0 is the sharpest test: a time-out that ran without any horn would be due in
    // every frame and would overwrite the 7. After a horn, the very next frame puts the lamp out.
    auto host = std::make_unique<PluginHost>("Klaxon.bmp,0ms,1ms=50,0\n");
    host->SetTime(9000);
    host->Start(N, P);
    host->PanelArray()[HORN_LAMP] = 7;      /* whatever the host shows there */
    host->Run(1000);
    EXPECT_EQ(host->Panel(HORN_LAMP), 7) << "no horn, no time-out writing the lamp";
    host->HornBlow(0);
    host->Step(10);
    EXPECT_EQ(host->Panel(HORN_LAMP), 0);
}

TEST(HornLamp, TheTimeOutRunsOnAcrossARestartAndRepeats)
{
    auto host = std::make_unique<PluginHost>("Klaxon.bmp,0ms,1ms=50,1500\n");
    host->SetTime(9000);
    host->Start(N, P);
    host->RunUntil(10000, 100);
    host->HornBlow(0);
    host->RunUntil(10500, 100);
    // Half a second of the lamp's 1500 ms has passed here. A restart that cleared the time would
    // not put the lamp out at 10000 + 1500 = 11500.
    host->Initialize(2);
    host->Step(100);
    struct Case {
        int32_t outAt;
        const char* why;
    } cases[] = {
        {11500, "the restart kept the horn's time"},
        {13000, "and the time-out puts the lamp out again every lamp time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // By the second case the lamp is already 0, so another time-out could not be seen. The 7
        // makes the write at 11500 + 1500 = 13000 visible and shows that no frame before it
        // touches the lamp.
        host->PanelArray()[HORN_LAMP] = 7;      /* whatever the host shows there */
        host->RunUntil(c.outAt - 100, 100);
        EXPECT_EQ(host->Panel(HORN_LAMP), 7);
        host->Step(100);
        EXPECT_EQ(host->Panel(HORN_LAMP), 0);
    }
}

TEST(Odometer, ShowsTheLocationInEachWheelsUnit)
{
    // Each wheel gets its whole count, not one digit: 123456.7 m is 123.4567 km, so the tens wheel
    // gets 12 and the tenths wheel 1234. For -250 m the tenths come to -2.5, which is cut to -2.
    struct Case {
        const char* unit;
        double location;
        std::vector<int32_t> wheels;    /* hundreds, tens, units, tenths, hundredths */
        const char* why;
    } cases[] = {
        {"DistancUnit=0\n", 123456.7, {1, 12, 123, 1234, 12345}, "kilometres: each wheel the whole count of its unit"},
        {"DistancUnit=2\n", 5000.0, {0, 0, 5, 50, 500}, "any unit but miles counts kilometres"},
        {"DistancUnit=1\n", 160900.0, {1, 10, 100, 1000, 10000}, "miles"},
        {"DistancUnit=1\n", 160899.999, {1, 10, 100, 1000, 10000},
         "the mile is 1.609 km in single precision, a shade short, so this already reads 100 miles"},
        {"DistancUnit=0\n", -250.0, {0, 0, 0, -2, -25}, "a negative location truncates toward zero"},
    };
    const char* wheels =
        "DistancX100.bmp=60\nDistancX10.bmp=61\nDistancX1.bmp=62\nDistancX1/10.bmp=63\nDistancX1/100.bmp=64\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain(std::string(c.unit) + wheels);
        host->SetLocation(c.location);
        host->Elapse();
        std::vector<int32_t> shown;
        // Elements 60 to 64 are fitted from the hundreds down to the hundredths, the same order as
        // the expected wheels.
        for (int e = 60; e <= 64; ++e)
            shown.push_back(host->Panel(e));
        EXPECT_EQ(shown, c.wheels);
    }
}

TEST(Odometer, OnlyTheFittedWheelsAndOnlyWithAUnit)
{
    auto host = StartTrain("DistancUnit=0\nDistancX1.bmp=62\n");
    host->SetLocation(7300.0);
    host->Elapse();
    EXPECT_EQ(host->Panel(62), 7);
    host->SetLocation(2100.0);
    host->Elapse();
    EXPECT_EQ(host->Panel(62), 2) << "it follows a jump of the location";
    // The unfitted wheels must not write anywhere, not even a 0, so the record of writes is
    // checked for every other element.
    for (int e = 0; e < 256; ++e) {
        if (e == 62)
            continue;
        EXPECT_EQ(host->PanelWrites(e), std::vector<int32_t>{}) << "element " << e;
    }

    // DistancUnit keeps its default of -1 here, which turns the odometer off although a wheel is
    // fitted.
    auto none = StartTrain("DistancX1.bmp=62\n");
    none->SetLocation(7300.0);
    none->Elapse();
    EXPECT_EQ(none->PanelWrites(62), std::vector<int32_t>{}) << "no unit, no odometer";
}
