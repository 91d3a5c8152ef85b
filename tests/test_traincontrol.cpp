/*
** Handle arbitration: what the driver's handles and the reverser effects do
** to the output, through the host; how requests of several parties combine,
** against the module directly (no other party exists on the host's side).
*/
#include "fixture.h"

#include "atsplugin.h"
#include "confload.h"
#include "traincontrol.h"

using namespace footplate;

TEST(Arbitration, StartUpBrakeByMode)
{
    struct Case {
        int32_t mode;
        int32_t brake;
        const char* why;
    } cases[] = {
        {1, EMERGENCY, "mode 1 starts in emergency"},
        {0, N, "mode 0 starts at full service"},
        {2, 0, "any other mode starts released"},
        {-1, 0, "negative modes too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = StartTrain("", c.mode);
        EXPECT_EQ(host->Output().brake, c.brake);
        EXPECT_EQ(host->Output().power, 0);
        EXPECT_EQ(host->Output().reverser, 0);
    }
}

TEST(Arbitration, DriverHandlesPassThrough)
{
    auto host = StartTrain("");
    host->SetReverser(1);
    host->SetPower(4);
    host->SetBrake(3);
    ATS_OUTPUTHANDLES out = host->Step(10);
    EXPECT_EQ(out.brake, 3);
    EXPECT_EQ(out.power, 4);
    EXPECT_EQ(out.reverser, 1);
    EXPECT_EQ(out.constantSpeed, 0);
    host->SetReverser(-1);
    host->SetBrake(EMERGENCY);
    out = host->Step(10);
    EXPECT_EQ(out.reverser, -1);
    EXPECT_EQ(out.brake, EMERGENCY);
}

TEST(Arbitration, OutOfRangeHandlesAreIgnored)
{
    auto host = StartTrain("", 1);
    host->SetBrake(EMERGENCY + 1);
    host->SetBrake(-1);
    host->SetPower(P + 1);
    host->SetReverser(2);
    ATS_OUTPUTHANDLES out = host->Step(10);
    EXPECT_EQ(out.brake, EMERGENCY) << "the driver's emergency request is not lost to a bad value";
    EXPECT_EQ(out.reverser, 0);
    host->SetBrake(0);
    EXPECT_EQ(host->Step(10).brake, 0) << "the driver's request stayed where it was and moves on from there";
}

TEST(Arbitration, BrakeInterlockCutsPowerUntilTheHandlePassesOff)
{
    auto host = StartTrain("BrakeEmrg/ThrtlEffect=1\n");
    host->SetReverser(1);
    host->SetPower(4);
    EXPECT_EQ(host->Step(10).power, 4);
    host->SetBrake(1);
    EXPECT_EQ(host->Step(10).power, 0) << "a brake application cuts the power";
    host->SetBrake(0);
    EXPECT_EQ(host->Step(10).power, 0) << "releasing the brake leaves it cut";
    host->SetPower(3);
    EXPECT_EQ(host->Step(10).power, 0) << "a move that does not pass off leaves it cut";
    host->SetPower(0);
    host->SetPower(1);
    EXPECT_EQ(host->Step(10).power, 1) << "off and on again restores it";
    host->SetBrake(2);
    host->SetBrake(0);
    host->SetPower(0);
    EXPECT_EQ(host->Step(10).power, 0);
    host->SetPower(2);
    EXPECT_EQ(host->Step(10).power, 2) << "the move away from off gives power at once";
}

TEST(Arbitration, BrakeInterlockWithoutEffectLeavesPower)
{
    auto host = StartTrain("BrakeEmrg/ThrtlEffect=0\n");
    host->SetPower(4);
    host->SetBrake(1);
    EXPECT_EQ(host->Step(10).power, 4);
    auto started = StartTrain("BrakeEmrg/ThrtlEffect=1\n", 1);
    started->SetPower(3);
    EXPECT_EQ(started->Step(10).power, 3) << "moving away from off clears the start-up brake's interlock";
}

TEST(Arbitration, ReverserIgnoredAtSpeed)
{
    auto host = StartTrain("Rvrsr@Spd/TransEffect=1\nRvrsr.bmp=20\nDirection.bmp=21\n");
    host->SetSpeed(10.0f);
    host->Step(10);
    host->SetReverser(1);
    EXPECT_EQ(host->Step(10).reverser, 0) << "a move to forward at speed is ignored";
    EXPECT_EQ(host->Panel(20), 1) << "the handle element shows where the driver put it";
    EXPECT_EQ(host->Panel(21), 0) << "the direction element shows the output";
    host->SetSpeed(0.0f);
    host->Step(10);
    host->SetReverser(1);
    EXPECT_EQ(host->Step(10).reverser, 1);
    host->SetSpeed(10.0f);
    host->Step(10);
    host->SetReverser(0);
    EXPECT_EQ(host->Step(10).reverser, 0) << "a move to neutral is always accepted";
    host->SetReverser(-1);
    EXPECT_EQ(host->Panel(20), 2) << "backward shows as 2, ignored move or not";
    EXPECT_EQ(host->Step(10).reverser, 0);
}

TEST(Arbitration, ReverserHeldInNeutralAfterAMoveAtSpeed)
{
    auto host = StartTrain("Rvrsr@Spd/TransEffect=2\nDirection.bmp=21\n");
    host->SetReverser(1);
    EXPECT_EQ(host->Step(10).reverser, 1) << "at a standstill the move counts";
    host->SetSpeed(10.0f);
    host->Step(10);
    host->SetReverser(-1);
    EXPECT_EQ(host->Step(10).reverser, 0);
    host->SetSpeed(0.0f);
    host->Step(10);
    host->SetReverser(1);
    EXPECT_EQ(host->Step(10).reverser, 0) << "held in neutral until the next Initialize";
    host->Initialize(2);
    host->Step(10);
    host->SetReverser(1);
    EXPECT_EQ(host->Step(10).reverser, 1);
}

TEST(Arbitration, NeutralBrakeIsHeldWhileTheDriverIsInNeutral)
{
    struct Case {
        int32_t effect;
        int32_t notch;
    } cases[] = {{1, N}, {2, EMERGENCY}, {-3, EMERGENCY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        auto host = StartTrain("Rvrsr@Spd/BrakeEffect=" + std::to_string(c.effect) + "\n");
        EXPECT_EQ(host->Output().brake, c.notch) << "held from the start in neutral";
        host->SetReverser(0);
        host->SetReverser(1);
        EXPECT_EQ(host->Step(10).brake, 0) << "a move from neutral to neutral added nothing; one move out withdraws it";
        host->SetReverser(-1);
        EXPECT_EQ(host->Step(10).brake, 0);
        host->SetReverser(0);
        EXPECT_EQ(host->Step(10).brake, c.notch);
        host->SetReverser(1);
        EXPECT_EQ(host->Step(10).brake, 0);
    }
}

TEST(Arbitration, DriverEmergencySurvivesTheNeutralBrake)
{
    /* Start released, reverser to forward, brake handle to emergency: every path
       through the neutral brake leaves the driver's own emergency in force. */
    const char* paths[] = {"F", "NF", "FNF", "FB", "FNNF"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        auto host = StartTrain("Rvrsr@Spd/BrakeEffect=2\n");
        for (const char* p = path; *p; ++p)
            host->SetReverser(*p == 'F' ? 1 : *p == 'B' ? -1 : 0);
        host->SetBrake(EMERGENCY);
        EXPECT_EQ(host->Step(10).brake, EMERGENCY);
        host->SetReverser(0);
        host->SetBrake(0);
        EXPECT_EQ(host->Step(10).brake, EMERGENCY) << "neutral still holds its brake";
    }
}

TEST(Arbitration, DirectionElementShowsTheOutput)
{
    auto host = StartTrain("Direction.bmp=21\nRvrsr.bmp=-1\n");
    host->SetReverser(-1);
    EXPECT_EQ(host->Panel(21), 2);
    host->SetReverser(1);
    EXPECT_EQ(host->Panel(21), 1);
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i) {
        if (i != 21) {
            EXPECT_EQ(host->Panel(i), 0) << "element " << i << ": a handle element of -1 writes nothing";
        }
    }
}

/* Several parties, against the module itself. */
class Requests : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScrapConfig();
        SetDefaults();
        gTrainspecs = ATS_VEHICLESPEC{N, P, 0, 0, 1};
        gState = ATS_VEHICLESTATE{};
        DestroyTrainControl();
        InitTrainControl(2);
    }
    void TearDown() override { DestroyTrainControl(); }
};

TEST_F(Requests, HighestBrakeWins)
{
    OperateBrake(N, true);
    OperateBrake(N + 1, true);
    EXPECT_EQ(gHandles.brake, N + 1);
    OperateBrake(N + 1, false);
    EXPECT_EQ(gHandles.brake, N);
}

TEST_F(Requests, LowestPowerWins)
{
    SetPowerHandle(4);
    EXPECT_EQ(gHandles.power, 4);
    OperatePower(0, true);
    EXPECT_EQ(gHandles.power, 0);
    OperatePower(0, false);
    EXPECT_EQ(gHandles.power, 4);
    OperatePower(2, true);
    EXPECT_EQ(gHandles.power, 2);
    SetPowerHandle(1);
    EXPECT_EQ(gHandles.power, 1);
}

TEST_F(Requests, AWithdrawalAloneLeavesTheOutput)
{
    SetBrakeHandle(3);
    OperateBrake(3, false);
    EXPECT_EQ(gHandles.brake, 3) << "no count above 0: the output keeps its value";
    OperateBrake(0, true);
    EXPECT_EQ(gHandles.brake, 0);
}

TEST_F(Requests, AStrayWithdrawalCannotCancelALaterRequest)
{
    OperateBrake(N + 1, false);
    OperateBrake(N + 1, false);
    OperateBrake(N + 1, true);
    EXPECT_EQ(gHandles.brake, N + 1);
    OperatePower(2, false);
    OperatePower(2, false);
    OperatePower(2, true);
    SetPowerHandle(4);
    EXPECT_EQ(gHandles.power, 2);
}

TEST_F(Requests, OutOfRangeRequestsAreIgnored)
{
    OperateBrake(N + 2, true);
    OperateBrake(-1, true);
    EXPECT_EQ(gHandles.brake, 0);
    OperatePower(P + 1, true);
    EXPECT_EQ(gHandles.power, 0);
    OperateReverser(2, true);
    EXPECT_EQ(gHandles.reverser, 0);
}

TEST_F(Requests, RangesStayThoseOfTheLastInitialisation)
{
    gTrainspecs.brakeNotchCount = 4;
    EXPECT_EQ(BrakeNotches(), N);
    OperateBrake(BrakeNotches() + 1, true);
    EXPECT_EQ(gHandles.brake, N + 1) << "an emergency request in the counters' own range is applied";
}

TEST_F(Requests, WithoutCountersNothingCounts)
{
    DestroyTrainControl();
    OperateBrake(1, true);
    OperatePower(1, true);
    EXPECT_EQ(gHandles.brake, 0);
    EXPECT_EQ(gHandles.power, 0);
    OperateReverser(1, true);
    EXPECT_EQ(gHandles.reverser, 0) << "neutral's registration still wins";
    InitTrainControl(2);
}

TEST_F(Requests, ReverserPriority)
{
    OperateReverser(1, true);
    EXPECT_EQ(gHandles.reverser, 0) << "the driver's neutral wins";
    OperateReverser(0, false);
    EXPECT_EQ(gHandles.reverser, 1);
    OperateReverser(-1, true);
    EXPECT_EQ(gHandles.reverser, 1) << "forward before backward";
    OperateReverser(1, false);
    EXPECT_EQ(gHandles.reverser, -1);
}
