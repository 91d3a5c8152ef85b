/*
** Cab miscellany: door interlocks and door lamps, the horn lamp, the odometer.
**
** The doors count as open from load and from every Initialize until the host
** says they close; the door lamps show, while they are open, the side that the
** last door-side beacon (type 23) named. The interlocks are held requests:
** DoorOpen makes them once and DoorClose withdraws exactly what is held, so a
** second opening adds nothing and a closing with nothing held withdraws
** nothing, and no other party's request is ever cancelled.
**
** Invariant: doorPowerHeld and doorBrakeHeld name the requests in force for
** the doors; both are clear after InitMiscellaneous, because the request
** counters were cleared just before it. hornTimer is -1 until the first horn
** since load and is never reset: the horn lamp's time-out outlives a restart.
*/
#include "misc.h"

#include "confload.h"
#include "probe.h"
#include "tools.h"
#include "traincontrol.h"

/* "CarDrsOpen/ThrtlEffect=" value that holds the power at notch 0 while the doors are open. */
static const int32_t DOOR_POWER_CUT = 1;
/* "CarDrsOpen/BrakeEffect=" values that apply a brake while the doors are open. */
static const int32_t DOOR_BRAKE_SERVICE = 1;
static const int32_t DOOR_BRAKE_EMERGENCY = 2;

/* "DistancUnit=": no odometer, or miles; any other value counts kilometres. */
static const int32_t DISTANCE_NONE = -1;
static const int32_t DISTANCE_MILES = 1;

/* Kilometres to the mile, held in single precision: the wheels read by that value. */
static const float KM_PER_MILE = 1.609f;

/* One odometer wheel: its element, and the distance that one count of it stands for. */
struct OdometerWheel {
    OptionKey key;
    double    divisor;     /* m per count in kilometres; miles divide by KM_PER_MILE as well */
};

static const OdometerWheel odometerWheels[] = {
    {OPT_DistancX100_bmp, 100000.0},    /* hundreds of the unit */
    {OPT_DistancX10_bmp, 10000.0},      /* tens */
    {OPT_DistancX1_bmp, 1000.0},        /* units */
    {OPT_DistancX1_10_bmp, 100.0},      /* tenths */
    {OPT_DistancX1_100_bmp, 10.0},      /* hundredths */
};

/* Door sides, as the door-side beacon gives them. */
static const int8_t SIDE_LEFT = -1;
static const int8_t SIDE_NONE = 0;
static const int8_t SIDE_RIGHT = 1;
static const int8_t SIDE_BOTH = 2;

static int8_t  doorSide = SIDE_NONE;     /* side of the last door-side beacon */
static bool    doorOpen = true;          /* the doors are open */
static bool    doorPowerHeld = false;    /* the doors hold a request for power notch 0 */
static int32_t doorBrakeHeld = -1;       /* brake position the doors hold a request for; -1 none */
static int32_t hornTimer = -1;           /* ms: tOn mark of the last horn; -1 no horn since load */
static int32_t hornDuration = 0;         /* ms: how long the last horn keeps its lamp lit */

/* The brake position open doors apply, or -1 for none. */
static int32_t DoorBrake()
{
    int32_t effect = Opt(OPT_CarDrsOpen_BrakeEffect);
    if (effect == DOOR_BRAKE_SERVICE)
        return BrakeNotches();
    if (effect == DOOR_BRAKE_EMERGENCY)
        return BrakeNotches() + 1;
    return -1;
}

/* The right door lamp's element, or -1 when the key gives none. */
static int32_t RightDoorLamp()
{
    return OptHas(OPT_CarDrsOpenLeftRght_bmp, 2) ? OptEntry(OPT_CarDrsOpenLeftRght_bmp, 1) : -1;
}

/* Shows on which side the doors are open; a side not lit here keeps its lamp. */
static void setDoorIndicators()
{
    int32_t left = Opt(OPT_CarDrsOpenLeftRght_bmp);
    if (!IsFitted(left))
        return;     /* without a left lamp there are no door lamps at all */
    int32_t right = RightDoorLamp();
    if (doorSide == SIDE_NONE || !doorOpen) {
        SetPanel(left, 0);
        SetPanel(right, 0);
        return;
    }
    if (doorSide == SIDE_LEFT || doorSide == SIDE_BOTH)
        SetPanel(left, 1);
    if (doorSide == SIDE_RIGHT || doorSide == SIDE_BOTH)
        SetPanel(right, 1);
}

static void ShowOdometer()
{
    int32_t unit = Opt(OPT_DistancUnit);
    if (unit == DISTANCE_NONE)
        return;
    double perUnit = unit == DISTANCE_MILES ? static_cast<double>(KM_PER_MILE) : 1.0;
    /* Divided once for all the wheels, and not at all for a wheel not fitted:
       a division costs more than the rest of a wheel. */
    double distance = gState.routeLocation / perUnit;
    for (const OdometerWheel& wheel : odometerWheels) {
        int32_t element = Opt(wheel.key);
        if (IsFitted(element))
            SetPanel(element, ToInt(distance / wheel.divisor));
    }
}

void InitMiscellaneous()
{
    /* The counters were cleared just before: the doors hold nothing now. */
    doorPowerHeld = false;
    doorBrakeHeld = -1;
    doorOpen = true;
    setDoorIndicators();
}

void DestroyMiscellaneous()
{
}

void RunMiscellaneous()
{
    int32_t hornLamp = Opt(OPT_Klaxon_bmp);
    /* The timer is not cleared: it keeps putting the lamp out every lamp time. */
    if (IsFitted(hornLamp) && hornTimer != -1 && tOn(hornTimer, gState.clockMs, hornDuration))
        SetPanel(hornLamp, 0);
    ShowOdometer();
}

void DoorInterlocks(bool open)
{
    if (open) {
        if (Opt(OPT_CarDrsOpen_ThrtlEffect) == DOOR_POWER_CUT && !doorPowerHeld) {
            doorPowerHeld = true;
            OperatePower(0, true);
        }
        int32_t brake = DoorBrake();
        if (brake != -1 && doorBrakeHeld == -1) {
            doorBrakeHeld = brake;
            OperateBrake(brake, true);
        }
        return;
    }
    if (doorPowerHeld) {
        doorPowerHeld = false;
        OperatePower(0, false);
    }
    if (doorBrakeHeld != -1) {
        OperateBrake(doorBrakeHeld, false);
        doorBrakeHeld = -1;
    }
}

void setDoorState(bool open)
{
    doorOpen = open;
    setDoorIndicators();
}

void setDoorSide(int8_t side)
{
    if (side != SIDE_LEFT && side != SIDE_NONE && side != SIDE_RIGHT && side != SIDE_BOTH)
        return;
    doorSide = side;
    /* On the move the lamps wait for the next door event. */
    if (gState.trainSpeed == 0.0f)
        setDoorIndicators();
}

void hornSounded(int32_t horn)
{
    int32_t lamp = Opt(OPT_Klaxon_bmp);
    if (!IsFitted(lamp) || !OptHas(OPT_Klaxon_bmp, 2))
        return;
    int32_t duration;
    if (horn == 0)
        duration = OptEntry(OPT_Klaxon_bmp, 1);
    else if (horn == 1 && OptHas(OPT_Klaxon_bmp, 3))
        duration = OptEntry(OPT_Klaxon_bmp, 2);
    else
        return;
    hornTimer = gState.clockMs;
    hornDuration = duration;
    SetPanel(lamp, 1);
}

#ifdef FOOTPLATE_PROBE
int32_t ProbeDoorBrakeHeld() { return doorBrakeHeld; }
bool ProbeDoorPowerHeld() { return doorPowerHeld; }
#endif
