/*
** train.dat read as openBVE reads it: one plain record of the train's
** performance (traction curves, brake, resistance, masses, handles and their
** delays), every value in openBVE's internal units, with the line that set
** the values a check points at; and the vehicle specs openBVE derives from
** it for a Win32 plug-in's SetVehicleSpec.
**
** The reading never fails: as in openBVE, a line that does not parse leaves
** its field at the default, and only the header decides whether openBVE
** takes the folder at all (TrainDat::accepted).
*/
#ifndef FOOTPLATE_TRAIN_TRAIN_DAT_H
#define FOOTPLATE_TRAIN_TRAIN_DAT_H

#include <string>
#include <vector>

namespace footplate {

/* #BRAKE line 1. */
enum class BrakeType { StraightAir = 0, ElectricCommand = 1, AutomaticAir = 2 };

/* One #ACCELERATION line: the traction of one power notch. */
struct AccelerationCurve {
    double a0;    /* m/s²: at a standstill */
    double a1;    /* m/s²: at v1 */
    double v1;    /* m/s: end of the rise from a0 to a1 */
    double v2;    /* m/s: end of the constant-power part */
    double e;     /* exponent of the fall above v2 */
    int    line;
};

struct TrainDat {
    /* The header: the first non-empty line. */
    std::string header;
    int         headerLine = 0;
    bool        accepted = false;    /* openBVE's format check passes: it loads the folder */
    bool        openBve = false;     /* an OPENBVE header */
    bool        bve12 = false;       /* a BVE 1.2x header: the exponent is converted */
    int         version = 0;         /* the digits of OPENBVE<digits>; 0 for other headers */

    std::vector<AccelerationCurve> curves;   /* curve p-1 serves power notch p */

    /* #PERFORMANCE */
    double deceleration = 1.0 / 3.6;       /* m/s²: the full service brake at the service cylinder pressure */
    double rollingResistance = 0.0025;     /* coefficient of rolling resistance */
    double aerodynamicDrag = 1.1;          /* aerodynamic drag coefficient */

    /* #DELAY: s, per notch left (the last value serves every higher notch) */
    std::vector<double> delayPowerUp{0.0}, delayPowerDown{0.0}, delayBrakeUp{0.0}, delayBrakeDown{0.0};

    /* #MOVE */
    double jerkPowerUp = 10.0, jerkPowerDown = 10.0;   /* m/s³, as written; the physics uses at least 10 */
    double jerkBrakeUp = 10.0, jerkBrakeDown = 10.0;   /* m/s³ */
    double brakeCylinderUp = 300000.0;                 /* Pa/s: the emergency fill rate */
    double brakeCylinderDown = 200000.0;               /* Pa/s: the release rate */

    /* #BRAKE */
    BrakeType brakeType = BrakeType::StraightAir;
    int       brakeTypeLine = 0;
    int       epControl = 0;                 /* 0 none, 1 closing electromagnetic valve, 2 delay-including control */
    double    brakeControlSpeed = 0.0;       /* m/s: the electric brake works at or above it */

    /* #PRESSURE */
    double bcServiceMax = 440000.0;          /* Pa */
    double bcEmergencyMax = 440000.0;        /* Pa */
    double mrMin = 690000.0, mrMax = 780000.0;   /* Pa */

    /* #HANDLE */
    int handleType = 0;                      /* 0 twin, 1 one combined handle, 2 and 3 twin with interlocks */
    int powerNotches = 8;
    int powerNotchesLine = 0;
    int brakeNotches = 8;                    /* as written, before a hold brake takes one */
    int brakeNotchesLine = 0;
    int powerNotchReduceSteps = 0;

    /* #CAR */
    double motorCarMass = 1.0;               /* kg, each */
    int    motorCars = 1;
    double trailerCarMass = 1.0;             /* kg, each */
    int    trailerCars = 0;
    double carLength = 20.0;                 /* m */
    bool   frontCarIsMotor = true;
    double width = 2.6, height = 3.6;        /* m */
    double exposedArea = 0.6 * 2.6 * 3.6;    /* m²: the leading car's frontal area */
    double unexposedArea = 0.2 * 2.6 * 3.6;  /* m²: every other car's */
    int    carsLine = 0;                     /* the #CAR line of the motor car count */

    /* #CAB */
    int driverCar = 0;

    /* #DEVICE */
    bool constSpeed = false;
    bool holdBrake = false;
    int  holdBrakeLine = 0;

    int Cars() const { return motorCars + trailerCars; }
    /* kg: the whole train */
    double Mass() const { return motorCars * motorCarMass + trailerCars * trailerCarMass; }
    /* The brake handle's highest service notch as openBVE holds it: one
       less than written with a hold brake, which takes the first position;
       the automatic air brake's handle runs release, lap, service. */
    int MaxBrakeNotch() const;
    /* The hold brake as fitted: never with the automatic air brake. */
    bool HoldBrakeFitted() const { return holdBrake && brakeType != BrakeType::AutomaticAir; }
};

/* What openBVE sends a Win32 plug-in's SetVehicleSpec. */
struct VehicleSpecs {
    int brakeNotches;   /* 2 with the automatic air brake; else the highest service notch, plus 1 with a hold brake */
    int powerNotches;
    int atsNotch;       /* 2 with a hold brake, else 1 */
    int b67Notch;       /* 0.7 x brakeNotches, rounded half to even */
    int cars;
};

/* Reads train.dat's bytes as openBVE does. */
TrainDat ReadTrainDat(const std::string& bytes);

VehicleSpecs SpecsOf(const TrainDat& dat);

/* The traction of a curve at speed v (m/s, along the reverser), in m/s²: the
   rise from a0 to a1 up to v1, constant power up to v2, then the fall with
   exponent e. */
double CurveAcceleration(const AccelerationCurve& c, double v);

/* The longest leading part of text, its spaces removed, that reads as a
   number, as openBVE reads train.dat's fields; false when none does. */
bool LeadingNumber(const std::string& text, double& value);

} // namespace footplate

#endif
