/*
** Behaviour tests of the electric supply: how pick-up gaps cap the power and
** drive the line-voltage lamp in each reaction, when gap events fire, the
** engine-kill switch, and the reset at Initialize.
*/
#include "fixture.h"

#include <cmath>
#include <ostream>
#include <vector>

using namespace footplate;

namespace {

constexpr int VOLTS = 30;       /* the line-voltage lamp's element in these trains */
constexpr int KILL_LAMP = 31;   /* the engine-kill lamp's element */
constexpr int32_t KILL_KEY = 9;

/* A gap beacon, sent at the first frame at or past `at` metres into the run. */
struct Gap {
    double  at;        /* m from the start of the run */
    int32_t length;    /* m, the beacon's data */
};

/* What the cab shows from a place on: the output power and the lamp. */
struct SupplyState {
    int32_t power;
    int32_t lamp;
    int32_t metre;     /* whole metres into the run where this state began */
};

bool operator==(const SupplyState& a, const SupplyState& b)
{
    return a.power == b.power && a.lamp == b.lamp && a.metre == b.metre;
}

std::ostream& operator<<(std::ostream& os, const SupplyState& s)
{
    return os << "{power " << s.power << ", lamp " << s.lamp << ", from " << s.metre << " m}";
}

/* Runs the train forward from where it stands at 36 km/h (0.1 m per 10 ms
   frame) with the driver at full power, sending the gap beacons at their
   places, and returns each change of power or lamp with the metre where it came. */
std::vector<SupplyState> RunThroughGaps(PluginHost& host, int32_t fullPower, std::vector<Gap> gaps, double metres)
{
    const double start = host.state.routeLocation;
    host.SetSpeed(36.0f);
    host.SetPower(fullPower);
    host.Elapse();
    std::vector<SupplyState> states{{host.Output().power, host.Panel(VOLTS), 0}};
    size_t next = 0;
    while (host.state.routeLocation - start < metres) {
        double into = host.state.routeLocation - start;
        while (next < gaps.size() && into >= gaps[next].at)
            host.SetBeaconData(20, 0, gaps[next++].length);
        host.Step(10);
        int32_t metre = static_cast<int32_t>(std::floor(host.state.routeLocation - start));
        SupplyState now{host.Output().power, host.Panel(VOLTS), metre};
        if (now.power != states.back().power || now.lamp != states.back().lamp)
            states.push_back(now);
    }
    return states;
}

} // namespace

TEST(PickUpGaps, ReactionsCapThePowerAndShowTheLineVoltage)
{
    struct Case {
        const char* config;
        int32_t powerNotches;
        std::vector<Gap> gaps;
        std::vector<SupplyState> states;
        const char* why;
    } cases[] = {
        {"ElecGap/ThrtlEffect=1\nElecPickUpPositions=0,10,20\n", 4, {{0, 5}},
         {{4, 1, 0}, {3, 1, 0}, {4, 1, 5}, {3, 1, 10}, {4, 1, 15}, {3, 1, 20}, {4, 1, 25}},
         "three pick-ups cross a short gap one at a time: 4 x 1/3 + 0.5 gives k 1, cap 3, lamp lit"},
        {"ElecGap/ThrtlEffect=1\nElecPickUpPositions=0,10,20\n", 4, {{0, 30}},
         {{4, 1, 0}, {3, 1, 0}, {1, 1, 10}, {0, 0, 20}, {1, 1, 30}, {3, 1, 40}, {4, 1, 50}},
         "a long gap: caps 3, 1 and 0 as pick-ups enter, withdrawn in turn as they leave"},
        {"ElecGap/ThrtlEffect=1\nElecPickUpPositions=0,40\n", 5, {{0, 5}},
         {{5, 1, 0}, {2, 1, 0}, {5, 1, 5}, {2, 1, 40}, {5, 1, 45}},
         "half the pick-ups gapped: 5 x 0.5 + 0.5 = 3.0, cap 2"},
        {"ElecGap/ThrtlEffect=1\n", 5, {{0, 5}},
         {{5, 1, 0}, {0, 0, 0}, {5, 1, 5}},
         "the single default pick-up cuts the power and the lamp across the gap"},
        {"ElecGap/ThrtlEffect=7\n", 5, {{0, 5}},
         {{5, 1, 0}, {0, 0, 0}, {5, 1, 5}},
         "any other reaction value is the proportional one"},
        {"ElecGap/ThrtlEffect=1\n", 5, {{0, 30}, {10, 30}},
         {{5, 1, 0}, {0, 0, 0}, {0, 1, 10}, {0, 0, 30}, {5, 1, 40}},
         "overlapping gaps count the pick-up twice; the cap beyond the notches is refused both ways"},
        {"ElecGap/ThrtlEffect=1\nElecPickUpPositions=0,10\n", 5, {{0, -30}, {20, 5}},
         {{5, 1, 0}, {2, 1, 20}, {5, 1, 25}, {2, 1, 30}, {5, 1, 35}},
         "a gap of negative length is no gap, and the next gap caps as ever"},
        {"ElecGap/ThrtlEffect=2\nElecPickUpPositions=0,20\n", 5, {{0, 30}},
         {{5, 1, 0}, {0, 0, 0}, {0, 1, 30}, {5, 1, 50}},
         "cutting mode: cut until both pick-ups have left, the lamp follows the latest event"},
        {"ElecGap/ThrtlEffect=3\nElecPickUpPositions=0,20\n", 5, {{0, 10}},
         {{5, 1, 0}},
         "all-gapped mode, gap shorter than the pick-up spread: never all gapped, no cut"},
        {"ElecGap/ThrtlEffect=3\nElecPickUpPositions=0,20\n", 5, {{0, 30}},
         {{5, 1, 0}, {0, 0, 20}, {5, 1, 50}},
         "all-gapped mode: one cut from the last pick-up entering to the last leaving"},
        {"ElecGap/ThrtlEffect=3\nElecPickUpPositions=0,20\n", 5, {{0, 30}, {40, 30}},
         {{5, 1, 0}, {0, 0, 20}, {5, 1, 90}},
         "two gaps close together keep a pick-up gapped between them: one cut, lifted once"},
        {"ElecPickUpPositions=0,20\n", 5, {{0, 30}},
         {{5, 1, 0}},
         "reaction 0: gaps are ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PluginHost host(std::string(c.config) + "Volt.bmp=30\n");
        host.Start(N, c.powerNotches);
        host.SetLocation(1000.0);
        EXPECT_EQ(RunThroughGaps(host, c.powerNotches, c.gaps, 120.0), c.states);
    }
}

TEST(PickUpGaps, EventsFireOnlyOnceTheTrainHasRunForwardPastThem)
{
    auto host = StartTrain("ElecGap/ThrtlEffect=1\nVolt.bmp=30\n");
    host->SetPower(P);
    host->SetSpeed(20.0f);
    host->SetLocation(1000.0);
    host->Elapse();
    host->SetBeaconData(20, 0, 5);      /* enters at 1000 m, leaves at 1005 m */
    struct Frame {
        float speed;
        double location;
        int32_t power;
        const char* why;
    } frames[] = {
        {20.0f, 1000.0, P, "an event at the very location stays"},
        {20.0f, 1000.01, 0, "it fires once the location is past it"},
        {0.0f, 1010.0, 0, "standing, nothing fires however far it has been passed"},
        {-5.0f, 1010.0, 0, "running backwards, nothing fires"},
        {5.0f, 1005.0, 0, "moving on, the leaving event at the very location still stays"},
        {5.0f, 1005.01, P, "and fires past it"},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.why);
        host->SetSpeed(f.speed);
        host->SetLocation(f.location);
        EXPECT_EQ(host->Elapse().power, f.power);
    }
}

TEST(PickUpGaps, EveryPassedEventFiresWhereverItIsQueued)
{
    auto host = StartTrain("ElecGap/ThrtlEffect=2\nElecPickUpPositions=0,50\nVolt.bmp=30\n");
    host->SetPower(P);
    host->SetSpeed(20.0f);
    host->SetLocation(1000.0);
    host->Elapse();
    host->SetBeaconData(20, 0, 5);      /* 1000-1005 m, and 1050-1055 m for the rear pick-up */
    host->SetLocation(1010.0);
    EXPECT_EQ(host->Elapse().power, P) << "one frame passing a whole gap cuts and restores";
    EXPECT_EQ(host->Panel(VOLTS), 1) << "the lamp follows the last event of the frame";
    host->SetBeaconData(20, 0, 5);      /* queued behind the rear pick-up's events, though nearer */
    host->SetLocation(1012.0);
    EXPECT_EQ(host->Elapse().power, 0) << "an event behind one further ahead still fires";
    EXPECT_EQ(host->Panel(VOLTS), 0);
    host->SetLocation(1100.0);
    EXPECT_EQ(host->Elapse().power, P);
    EXPECT_EQ(host->Panel(VOLTS), 1);
}

TEST(EngineKill, KeyTogglesAHeldCutAndItsLamp)
{
    auto host = StartTrain("EnginKill.key=9\nEnginKill.bmp=31\n");
    host->SetPower(P);
    EXPECT_EQ(host->Step(10).power, P);
    host->KeyPress(KILL_KEY);
    EXPECT_EQ(host->Step(10).power, 0);
    EXPECT_EQ(host->Panel(KILL_LAMP), 1);
    host->KeyPress(KILL_KEY + 1);
    EXPECT_EQ(host->Step(10).power, 0) << "another key leaves the engine killed";
    host->KeyPress(KILL_KEY);
    EXPECT_EQ(host->Step(10).power, P);
    EXPECT_EQ(host->Panel(KILL_LAMP), 0);
}

TEST(EngineKill, NoKeyWithoutConfiguration)
{
    auto host = StartTrain("EnginKill.bmp=31\n");
    host->SetPower(P);
    for (int32_t key = -1; key < 16; ++key)
        host->KeyPress(key);
    EXPECT_EQ(host->Step(10).power, P);
    EXPECT_EQ(host->PanelWrites(KILL_LAMP), std::vector<int32_t>{});
}

TEST(EngineKill, KillAndGapCutEachWithdrawOnlyTheirOwn)
{
    auto host = StartTrain("ElecGap/ThrtlEffect=2\nEnginKill.key=9\n");
    host->SetPower(P);
    host->SetSpeed(36.0f);
    host->SetLocation(1000.0);
    host->Elapse();
    host->KeyPress(KILL_KEY);
    host->SetBeaconData(20, 0, 10);
    host->Run(500);                     /* 5 m: inside the gap */
    host->KeyPress(KILL_KEY);
    EXPECT_EQ(host->Step(10).power, 0) << "releasing the kill leaves the gap's cut";
    host->Run(1000);                    /* past the gap */
    EXPECT_EQ(host->Output().power, P);
    host->KeyPress(KILL_KEY);
    host->SetBeaconData(20, 0, 10);
    host->Run(1500);                    /* through a whole second gap */
    EXPECT_EQ(host->Output().power, 0) << "leaving the gap leaves the kill";
}

TEST(PickUpGaps, InitializeDiscardsPendingEventsAndCounts)
{
    auto host = StartTrain("ElecGap/ThrtlEffect=1\nElecPickUpPositions=0,100\nVolt.bmp=30\n"
                           "EnginKill.key=9\n");
    host->SetPower(P);
    host->SetSpeed(36.0f);
    host->SetLocation(1000.0);
    host->Elapse();
    host->SetBeaconData(20, 0, 5);
    host->Run(200);                     /* 2 m: the first pick-up is in the gap */
    ASSERT_EQ(host->Output().power, 2);
    host->KeyPress(KILL_KEY);

    host->Initialize(2);
    host->SetPower(P);
    EXPECT_EQ(host->Step(10).power, P) << "no cap, cut or kill survives a restart";
    EXPECT_EQ(host->Panel(VOLTS), 1);
    host->KeyPress(KILL_KEY);
    EXPECT_EQ(host->Step(10).power, 0) << "the first press after a restart kills the engine";
    host->KeyPress(KILL_KEY);

    /* A new gap here: one pick-up at a time caps at 2, as if nothing had been gapped
       before, and the old gap's events (leaving 3 m on, the second pick-up's about
       100 m on) are gone. */
    std::vector<SupplyState> states = RunThroughGaps(*host, P, {{0, 5}}, 150.0);
    EXPECT_EQ(states, (std::vector<SupplyState>{{5, 1, 0}, {2, 1, 0}, {5, 1, 5}, {2, 1, 100}, {5, 1, 105}}));
}
