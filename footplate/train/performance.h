/*
** The train's performance from its train.dat, with openBVE's formulas, for a
** run that moves the train frame by frame: the handles the plug-in returns
** in, the train's acceleration out.
**
** A single-mass approximation of openBVE's per-car model. The whole train is
** one mass M (motor and trailer cars together) moving at one speed:
**   traction     the power notch's #ACCELERATION curve at the speed (the
**                motor cars' mass multiplier makes the curve the whole
**                train's acceleration), none for a notch with no curve, and
**                ramped toward its target at the jerk rates (at least
**                10 m/s³, as openBVE uses them);
**   air brake    one brake cylinder: its target (notch / highest notch) x
**                the service maximum, the emergency maximum in emergency;
**                filled at 0.3 x BrakeCylinderUp in service (BrakeCylinderUp
**                with the automatic air brake and in emergency), emptied at
**                BrakeCylinderDown; deceleration = pressure / service maximum
**                x Deceleration, the same at every speed;
**   motor brake  sqrt(MaximumAcceleration x Deceleration) x notch / highest
**                notch on the motor cars' share of the mass, at or above the
**                brake control speed with the reverser set, never in
**                emergency or with the automatic air brake; added to the air
**                brake, or in its place, as #BRAKE line 2 says;
**   resistance   g x Crr + (A0 + (n - 1) x A) x Cd x rho x v² / (2 M),
**                the leading car's exposed area A0 and the others' A; and
**                g x the gradient;
**   handles      the power and brake notch in force move one notch toward
**                the plug-in's notch per #DELAY of the notch they leave.
** What it leaves out: the couplers (every car has the one speed), wheel
** slip and lock (adhesion), the readhesion device, the brake pipe and the
** reservoirs (the cylinder fills at its rate, without openBVE's rate curve),
** the electric brake's own delays, the constant-speed device, the
** PowerNotchReduceSteps rule, the locomotive brake, and per-car masses from
** train.xml.
**
** Use: one TrainPerformance per run, made from the TrainDat; each frame,
** Step with the frame's length, the train's speed and the handles the
** plug-in returned; it gives the acceleration, and the run integrates the
** speed itself. State lives in the object: the notches in force, the
** cylinder pressure, the traction as ramped.
**
** A run from a train folder (folder.h, train_dat.h, sounds.h):
**   FindInFolder(folder, "train.dat"), read it whole, ReadTrainDat;
**   FindPlugin(folder): the library openBVE loads (openBve.found) and its
**     configuration (configuration), or the finding that says why none;
**   SpecsOf(dat) for SetVehicleSpec; dat.carLength and dat.Cars() for the
**     train's length;
**   each frame: Step(frame seconds, speed m/s, the handles Elapse returned,
**     gradient), then speed += acceleration x frame seconds;
**   ReadSounds(folder).attached[index].name to name a sound by its file.
*/
#ifndef FOOTPLATE_TRAIN_PERFORMANCE_H
#define FOOTPLATE_TRAIN_PERFORMANCE_H

#include "train_dat.h"

namespace footplate {

/* Standard gravity, m/s², which openBVE uses unless the route sets another. */
constexpr double GRAVITY = 9.80665;
/* Air density at openBVE's default atmosphere (101,325 Pa, 293.15 K, sea level), kg/m³. */
constexpr double AIR_DENSITY = 101325.0 / (287.05 * 293.15);

/* The handles as a Win32 plug-in returns them, numbered as openBVE's
   vehicle specs give them (SpecsOf): brake 0 released up to BrakeNotches,
   BrakeNotches + 1 the emergency brake; with a hold brake 1 is the hold
   brake and k + 1 service notch k; with the automatic air brake 0 release,
   1 lap, 2 service, 3 emergency. */
struct HandleState {
    int reverser = 0;   /* -1, 0, 1 */
    int power = 0;      /* 0 to PowerNotches */
    int brake = 0;
};

class TrainPerformance {
public:
    explicit TrainPerformance(const TrainDat& dat);

    /* Advances dt seconds with the train at speed (m/s, signed, forward
       positive) on a gradient (rise per metre, up positive) under the
       plug-in's handles; returns the train's acceleration in m/s², signed.
       At a standstill, brakes and resistance only hold the train: they
       never move it backward. */
    double Step(double dt, double speed, const HandleState& handles, double gradient = 0.0);

    /* The pieces, for a run's trace and for tests. */
    int    PowerNotchInForce() const { return power_; }
    int    BrakeNotchInForce() const { return brake_; }
    double BrakeCylinderPressure() const { return bc_; }        /* Pa */
    double Traction() const { return traction_; }               /* m/s², as ramped */

    /* m/s²: the target traction of power notch p at speed v (m/s, along the reverser); 0 with no curve. */
    double TractionOf(int p, double v) const;
    /* m/s²: resistance at speed v (m/s), without the gradient. */
    double ResistanceAt(double v) const;
    /* m/s²: the air brake at cylinder pressure bc (Pa). */
    double AirBrakeAt(double bc) const;
    /* m/s²: the motor brake of a full notch (before the notch / highest notch scale). */
    double MotorBrakeStrength() const { return motorBrake_; }

private:
    const TrainDat dat_;
    double motorShare_;    /* the motor cars' share of the train's mass */
    double motorBrake_;    /* m/s²: sqrt(MaximumAcceleration x Deceleration) */
    int    power_ = 0;     /* the power notch in force */
    int    brake_ = 0;     /* the service brake notch in force, 0 to MaxBrakeNotch */
    double powerWait_ = 0.0, brakeWait_ = 0.0;   /* s: time spent on the notch in force, toward the target */
    double bc_ = 0.0;      /* Pa */
    double traction_ = 0.0;   /* m/s² */
};

} // namespace footplate

#endif
