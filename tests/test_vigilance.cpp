/*
** Behaviour tests of the vigilance device: the four phases and their timing,
** the driver's actions that reset it, the speed modes, the cycle chosen by
** the power notch, and the release of a trip.
*/
#include "fixture.h"

using namespace footplate;

namespace {

constexpr int LAMP = 20;
constexpr int ALARM = 21;
constexpr int32_t ACK_KEY = 2;     /* the default "ViglAckn.key=" */
constexpr int32_t OTHER_KEY = 7;   /* bound to nothing */

/* The train starts at T0 with a cycle of 10 s counting from there; the
   prompt is due at 11000, the alarm at 13000 and the brake at 16000. */
constexpr int32_t T0 = 1000;
constexpr int32_t CYCLE = 10000;
constexpr int32_t PROMPT_AT = T0 + CYCLE;
constexpr int32_t ALARM_AT = PROMPT_AT + 2000;
constexpr int32_t TRIP_AT = ALARM_AT + 3000;

/* "ViglSpeedMode=" -1 counts at a standstill too, so most tests need no speed. */
const char* const BASE =
    "Vigl=1\n"
    "Vigl.bmp=20\n"
    "ViglAlrm.wav=21\n"
    "ViglAcknCycl=10000\n"
    "ViglAlrmDela=2000\n"
    "ViglTripDela=3000\n"
    "ViglSpeedMode=-1\n";

/* A train with BASE and then extra lines (a later line of a key wins), started at T0. */
std::unique_ptr<PluginHost> StartVigilance(const std::string& extra = "", float speed = 0.0f)
{
    auto host = std::make_unique<PluginHost>(std::string(BASE) + extra);
    host->SetTime(T0);
    host->SetSpeed(speed);
    host->Start(N, P);
    return host;
}

/* The phase as the cab shows it: lamp, alarm and brake. -1 for a mix that no phase shows. */
int SeenPhase(const PluginHost& host)
{
    bool lamp = host.Panel(LAMP) == 1;
    bool alarm = host.Sound(ALARM) == ATS_SOUND_PLAYLOOP;
    bool brake = host.Output().brake == EMERGENCY;
    if (host.Panel(LAMP) == 0 && host.Sound(ALARM) == ATS_SOUND_STOP && !brake)
        return 0;
    if (lamp && host.Sound(ALARM) == ATS_SOUND_STOP && !brake)
        return 1;
    if (lamp && alarm)
        return brake ? 3 : 2;
    return -1;
}

/* Frames until now is t, then one frame exactly at t. */
void FrameAt(PluginHost& host, int32_t t)
{
    host.RunUntil(t, 100);
}

} // namespace

TEST(Vigilance, StagesComeAtTheirDeadlines)
{
    struct Row { int32_t time; int phase; const char* why; };
    const Row rows[] = {
        {PROMPT_AT - 1, 0, "the cycle has a millisecond to run"},
        {PROMPT_AT,     1, "the lamp lights when the cycle runs out"},
        {ALARM_AT - 1,  1, "the alarm waits for its delay"},
        {ALARM_AT,      2, "the alarm sounds its delay after the prompt"},
        {TRIP_AT - 1,   2, "the brake waits for its delay"},
        {TRIP_AT,       3, "the emergency brake its delay after the alarm"},
        {TRIP_AT + 20000, 3, "a trip holds with nobody acting"},
    };
    auto host = StartVigilance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        FrameAt(*host, row.time);
        EXPECT_EQ(SeenPhase(*host), row.phase);
    }
}

TEST(Vigilance, EachStageIsTimedFromTheScheduledEndOfTheOneBefore)
{
    struct Row { int32_t time; int phase; const char* why; };
    const Row rows[] = {
        {PROMPT_AT - 1,  0, "no frame comes for a while after this one"},
        {PROMPT_AT + 900, 1, "the prompt is seen 900 ms late"},
        {ALARM_AT - 1,   1, "still timed from the scheduled prompt"},
        {ALARM_AT,       2, "the alarm 2 s after the scheduled prompt, not after the late frame"},
        {TRIP_AT,        3, "the brake 3 s after the scheduled alarm"},
    };
    auto host = StartVigilance();
    FrameAt(*host, PROMPT_AT - 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        host->SetTime(row.time);
        host->Elapse();
        EXPECT_EQ(SeenPhase(*host), row.phase);
    }
}

TEST(Vigilance, AStalledHostCatchesUpOneStagePerFrame)
{
    auto host = StartVigilance();
    FrameAt(*host, PROMPT_AT - 1);
    host->SetTime(TRIP_AT + 10000);
    const int expected[] = {1, 2, 3};
    for (int phase : expected) {
        host->Elapse();
        EXPECT_EQ(SeenPhase(*host), phase);
    }
}

/* A driver's action during each of the phases before a trip. */
enum class Action { Power, Brake, Reverser, Horn, OtherKey, AckKey, NoKey };

void Perform(PluginHost& host, Action action)
{
    switch (action) {
    case Action::Power: host.SetPower(1); break;
    case Action::Brake: host.SetBrake(2); break;
    case Action::Reverser: host.SetReverser(1); break;
    case Action::Horn: host.HornBlow(0); break;
    case Action::OtherKey: host.KeyDown(OTHER_KEY); break;
    case Action::AckKey: host.KeyDown(ACK_KEY); break;
    case Action::NoKey: host.KeyDown(-1); break;
    }
}

TEST(Vigilance, DriverActionsResetTheCycleAsTheAcknowledgeModeSays)
{
    struct Row { const char* config; int32_t at; Action action; bool resets; const char* why; };
    const Row rows[] = {
        {"ViglAcknMode=0\n", T0 + 4000,     Action::Power,    true,  "mode 0: a power move restarts a counting cycle"},
        {"ViglAcknMode=0\n", PROMPT_AT,     Action::Brake,    true,  "mode 0: a brake move answers the prompt"},
        {"ViglAcknMode=0\n", PROMPT_AT,     Action::Reverser, true,  "mode 0: a reverser move answers the prompt"},
        {"ViglAcknMode=0\n", ALARM_AT,      Action::Horn,     true,  "mode 0: the horn silences the alarm"},
        {"ViglAcknMode=0\n", ALARM_AT,      Action::OtherKey, true,  "mode 0: any key silences the alarm"},
        {"ViglAcknMode=0\n", PROMPT_AT,     Action::AckKey,   true,  "mode 0: the acknowledge key answers too"},
        {"ViglAcknMode=1\n", T0 + 4000,     Action::Power,    false, "mode 1: a power move leaves the cycle running"},
        {"ViglAcknMode=1\n", PROMPT_AT,     Action::Brake,    false, "mode 1: a brake move does not answer"},
        {"ViglAcknMode=1\n", ALARM_AT,      Action::Horn,     false, "mode 1: the horn does not answer"},
        {"ViglAcknMode=1\n", ALARM_AT,      Action::OtherKey, false, "mode 1: another key does not answer"},
        {"ViglAcknMode=1\n", T0 + 4000,     Action::AckKey,   true,  "mode 1: the acknowledge key restarts a counting cycle"},
        {"ViglAcknMode=1\n", ALARM_AT,      Action::AckKey,   true,  "mode 1: the acknowledge key silences the alarm"},
        {"ViglAcknMode=7\n", PROMPT_AT,     Action::Reverser, false, "any other mode acts as 1: a handle does not answer"},
        {"ViglAcknMode=7\n", PROMPT_AT,     Action::AckKey,   true,  "any other mode acts as 1: the key answers"},
        {"ViglAcknMode=1\nViglAckn.key=-1\n", PROMPT_AT, Action::NoKey, false, "an acknowledge key of -1 is not fitted"},
        {"ViglAcknMode=1\nViglAckn.key=7\n", PROMPT_AT, Action::OtherKey, true, "the acknowledge key is the configured one"},
        {"ViglAcknMode=1\nViglAckn.key=7\n", PROMPT_AT, Action::AckKey, false, "then key 2 is just another key"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto host = StartVigilance(row.config);
        FrameAt(*host, row.at);
        int before = SeenPhase(*host);
        Perform(*host, row.action);
        if (row.resets) {
            EXPECT_EQ(SeenPhase(*host), 0);
            FrameAt(*host, row.at + CYCLE - 1);
            EXPECT_EQ(SeenPhase(*host), 0) << "a fresh cycle counts from the action";
            host->Step(1);
            EXPECT_EQ(SeenPhase(*host), 1);
        } else {
            EXPECT_EQ(SeenPhase(*host), before);
            const int32_t next[] = {PROMPT_AT, ALARM_AT, TRIP_AT};
            FrameAt(*host, next[before] - 1);
            EXPECT_EQ(SeenPhase(*host), before);
            host->Step(1);
            EXPECT_EQ(SeenPhase(*host), before + 1) << "the next stage comes on its old schedule";
        }
    }
}

TEST(Vigilance, ATripIsReleasedOnlyAsItsOptionsAllow)
{
    enum class Event { AckKey, OtherKey, BrakeHandle, PowerHandle, Horn, Frame };
    struct Row { const char* config; float speed; Event event; bool releases; const char* why; };
    const Row rows[] = {
        {"",                 0.0f,  Event::AckKey,      true,  "the acknowledge key at a standstill"},
        {"",                 20.0f, Event::AckKey,      false, "not while moving"},
        {"",                 0.1f,  Event::AckKey,      false, "a creep is not a standstill"},
        {"ViglTripCncl=1\n", 20.0f, Event::AckKey,      true,  "\"ViglTripCncl=\" 1 releases while moving"},
        {"ViglTripCncl=2\n", 20.0f, Event::AckKey,      false, "any other value only at a standstill"},
        {"",                 0.0f,  Event::OtherKey,    false, "another key does not release, even in mode 0"},
        {"",                 0.0f,  Event::BrakeHandle, false, "nor does a brake move"},
        {"",                 0.0f,  Event::PowerHandle, false, "nor a power move"},
        {"",                 0.0f,  Event::Horn,        false, "nor the horn"},
        {"ViglTripRels=1\n", 0.0f,  Event::Frame,       true,  "\"ViglTripRels=\" 1 releases at a standstill by itself"},
        {"ViglTripRels=1\n", 20.0f, Event::Frame,       false, "but not while moving"},
        {"ViglTripRels=2\n", 0.0f,  Event::Frame,       false, "any other value never by itself"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        /* Tripped while moving, so "ViglTripRels=" 1 cannot act before the row's speed. */
        auto host = StartVigilance(row.config, 20.0f);
        FrameAt(*host, TRIP_AT);
        ASSERT_EQ(SeenPhase(*host), 3);
        host->SetSpeed(row.speed);
        host->Step(10);           /* the frame event itself; the handlers see its speed */
        int32_t at = host->state.clockMs;
        switch (row.event) {
        case Event::AckKey: host->KeyDown(ACK_KEY); break;
        case Event::OtherKey: host->KeyDown(OTHER_KEY); break;
        case Event::BrakeHandle: host->SetBrake(N + 1); host->SetBrake(0); break;
        case Event::PowerHandle: host->SetPower(2); break;
        case Event::Horn: host->HornBlow(1); break;
        case Event::Frame: break;
        }
        host->Elapse();           /* the output handles after the event, at the same time */
        if (!row.releases) {
            EXPECT_EQ(SeenPhase(*host), 3);
            continue;
        }
        EXPECT_EQ(host->Output().brake, 0);
        EXPECT_EQ(SeenPhase(*host), 0);
        host->SetSpeed(20.0f);
        FrameAt(*host, at + CYCLE - 1);
        EXPECT_EQ(SeenPhase(*host), 0) << "a fresh cycle counts from the release";
        host->Step(1);
        EXPECT_EQ(SeenPhase(*host), 1);
    }
}

TEST(Vigilance, ATripHeldAtSpeedIsReleasedAtTheFirstStandstill)
{
    auto host = StartVigilance("ViglSpeedMode=0\nViglTripRels=1\n", 50.0f);
    FrameAt(*host, TRIP_AT);
    for (int frame = 0; frame < 50; ++frame) {
        host->SetSpeed(50.0f - frame);
        host->Step(100);
        ASSERT_EQ(host->Output().brake, EMERGENCY) << "frame " << frame;
    }
    host->SetSpeed(0.0f);
    host->Step(100);
    EXPECT_EQ(host->Output().brake, 0);
    EXPECT_EQ(SeenPhase(*host), 0);
}

TEST(Vigilance, TheSpeedModeDecidesWhenTheCycleCounts)
{
    struct Row { int32_t mode; float speed; int32_t reverser; bool counts; const char* why; };
    const Row rows[] = {
        {0,  0.0f,   0,  false, "mode 0 holds the cycle at a standstill"},
        {0,  0.1f,   0,  true,  "and counts whenever the train moves"},
        {0,  -0.1f,  0,  true,  "running backwards counts by the magnitude"},
        {30, 30.0f,  0,  false, "a speed equal to the mode does not count"},
        {30, 30.5f,  0,  true,  "above it counts"},
        {30, -31.0f, 0,  true,  "above it backwards counts"},
        {-1, 0.0f,   0,  true,  "-1 counts always"},
        {-2, 50.0f,  0,  false, "-2 holds the cycle with the reverser in neutral, at any speed"},
        {-2, 0.0f,   1,  true,  "-2 counts with the reverser forward, at a standstill too"},
        {-2, 0.0f,   -1, true,  "-2 counts with the reverser backward"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto host = StartVigilance("ViglSpeedMode=" + std::to_string(row.mode) + "\n", row.speed);
        host->SetReverser(row.reverser);
        FrameAt(*host, PROMPT_AT - 1);
        EXPECT_EQ(SeenPhase(*host), 0);
        host->Step(1);
        EXPECT_EQ(SeenPhase(*host), row.counts ? 1 : 0);
    }
}

TEST(Vigilance, ThePromptComesACycleAfterMovingOffAndGoesOnAfterStopping)
{
    auto host = StartVigilance("ViglSpeedMode=0\nViglAcknMode=1\n");
    FrameAt(*host, 5000);             /* standing: the cycle starts afresh every frame */
    host->SetSpeed(20.0f);
    FrameAt(*host, 5000 + CYCLE - 1);
    EXPECT_EQ(SeenPhase(*host), 0);
    host->Step(1);
    EXPECT_EQ(SeenPhase(*host), 1) << "one full cycle from the last frame at a standstill";
    host->SetSpeed(0.0f);
    FrameAt(*host, 5000 + CYCLE + 2000);
    EXPECT_EQ(SeenPhase(*host), 2) << "the alarm comes though the train stands";
    FrameAt(*host, 5000 + CYCLE + 5000);
    EXPECT_EQ(SeenPhase(*host), 3) << "and the brake";
}

TEST(Vigilance, TheCycleIsChosenByTheOutputPowerNotch)
{
    struct Row { const char* config; int32_t power; int32_t length; const char* why; };
    const char* const list = "ViglAcknCycl=60000,40000,20000\n";
    const Row rows[] = {
        {"",                         0, 60000, "the first value serves notch 0"},
        {"",                         1, 40000, "the second notch 1"},
        {"",                         2, 20000, "the third notch 2"},
        {"",                         5, 20000, "the last value serves every higher notch"},
        {"BrakeEmrg/ThrtlEffect=1\n", 2, 60000, "a power handle at 2 cut to 0 by the brake takes the output notch"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto host = StartVigilance(std::string(list) + row.config);
        host->SetPower(row.power);
        host->SetBrake(1);            /* both moves reset the cycle at T0 */
        FrameAt(*host, T0 + row.length - 1);
        EXPECT_EQ(SeenPhase(*host), 0);
        host->Step(1);
        EXPECT_EQ(SeenPhase(*host), 1);
    }
}

TEST(Vigilance, ANotchChangeAppliesToTheTimeAlreadyCounted)
{
    const std::string config = "ViglAcknCycl=60000,20000\nViglAcknMode=1\n";
    auto early = StartVigilance(config);
    FrameAt(*early, T0 + 15000);
    early->SetPower(1);               /* 15 s counted; notch 1 has a cycle of 20 s */
    FrameAt(*early, T0 + 20000 - 1);
    EXPECT_EQ(SeenPhase(*early), 0);
    early->Step(1);
    EXPECT_EQ(SeenPhase(*early), 1) << "20 s from the start of the cycle, not from the notch change";

    auto late = StartVigilance(config);
    FrameAt(*late, T0 + 30000);
    late->SetPower(1);                /* 30 s counted: already beyond the new cycle */
    EXPECT_EQ(SeenPhase(*late), 0);
    late->Step(10);
    EXPECT_EQ(SeenPhase(*late), 1) << "the prompt comes at the next frame";
}

TEST(Vigilance, SwitchedOffItNeverActs)
{
    auto host = StartVigilance("Vigl=0\n");
    FrameAt(*host, TRIP_AT + 60000);
    EXPECT_EQ(SeenPhase(*host), 0);
    host->KeyDown(ACK_KEY);
    host->SetBrake(N + 1);
    host->SetBrake(0);
    host->Step(10);
    EXPECT_EQ(SeenPhase(*host), 0);
}

TEST(Vigilance, TheTripHoldsAgainstTheDriverAndItsReleaseLeavesTheDriversBrake)
{
    auto host = StartVigilance();
    FrameAt(*host, TRIP_AT);
    host->SetBrake(N + 1);
    host->SetBrake(0);
    host->Step(10);
    EXPECT_EQ(host->Output().brake, EMERGENCY) << "the driver's own emergency came and went";
    host->SetBrake(3);
    host->KeyDown(ACK_KEY);
    host->Step(10);
    EXPECT_EQ(host->Output().brake, 3);
}

TEST(Vigilance, ANewInitializeForgetsATripWithoutWithdrawingAgain)
{
    /* The reverser in neutral holds brake N, so a stray withdrawal of the
       emergency would show as the output falling from N+1 to N. */
    auto host = StartVigilance("Rvrsr@Spd/BrakeEffect=1\n");
    FrameAt(*host, TRIP_AT);
    ASSERT_EQ(SeenPhase(*host), 3);
    host->Initialize(2);
    host->Step(10);
    EXPECT_EQ(host->Output().brake, N) << "arbitration has cleared the trip's request";
    EXPECT_EQ(SeenPhase(*host), 0);
    host->SetBrake(N + 1);
    host->KeyDown(ACK_KEY);           /* only a reset now: nothing of the old trip to withdraw */
    host->Step(10);
    EXPECT_EQ(host->Output().brake, EMERGENCY) << "the driver's emergency stays";
    host->SetBrake(0);
    FrameAt(*host, host->state.clockMs + CYCLE + 5000);
    EXPECT_EQ(host->Output().brake, EMERGENCY) << "the device trips again after the restart";
    host->KeyDown(ACK_KEY);
    host->Step(10);
    EXPECT_EQ(host->Output().brake, N);
}

TEST(Vigilance, TheEmergencyIsThatOfTheBrakeCountersInForce)
{
    auto host = StartVigilance();
    host->SetVehicleSpec(4, P);       /* new counts take effect only at the next Initialize */
    FrameAt(*host, TRIP_AT);
    EXPECT_EQ(host->Output().brake, EMERGENCY);
    host->KeyDown(ACK_KEY);
    host->Step(10);
    EXPECT_EQ(host->Output().brake, 0);
}
