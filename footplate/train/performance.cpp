/*
** The train's performance (see performance.h).
*/
#include "performance.h"

#include <algorithm>
#include <cmath>

namespace footplate {

namespace {

/* The least jerk openBVE's physics uses, m/s³: smaller file values have no effect. */
constexpr double JERK_FLOOR = 10.0;
/* The service fill rate's share of BrakeCylinderUp (straight air and electric command brakes). */
constexpr double SERVICE_FILL_SHARE = 0.3;

/* The delay of leaving notch n: entry n, or the last entry for every higher notch. */
double DelayOf(const std::vector<double>& delays, int n)
{
    if (delays.empty())
        return 0.0;
    size_t k = std::min(static_cast<size_t>(std::max(n, 0)), delays.size() - 1);
    return delays[k];
}

/* Moves a notch in force one step toward target each time its delay has
   passed; wait counts the time already spent on the present notch. */
void MoveNotch(int& notch, int target, double& wait, double dt, const std::vector<double>& up,
               const std::vector<double>& down)
{
    if (notch == target) {
        wait = 0.0;
        return;
    }
    wait += dt;
    while (notch != target) {
        double delay = DelayOf(notch < target ? up : down, notch);
        if (wait < delay)
            return;
        wait -= delay;
        notch += notch < target ? 1 : -1;
    }
    wait = 0.0;
}

double Toward(double value, double target, double rate, double dt)
{
    double step = rate * dt;
    if (value < target)
        return std::min(target, value + step);
    return std::max(target, value - step);
}

} // namespace

TrainPerformance::TrainPerformance(const TrainDat& dat) : dat_(dat)
{
    double mass = dat_.Mass();
    motorShare_ = mass > 0.0 ? dat_.motorCars * dat_.motorCarMass / mass : 1.0;
    double maxAcceleration = 0.0;
    for (size_t k = 0; k < dat_.curves.size() && k < static_cast<size_t>(dat_.powerNotches); ++k)
        maxAcceleration = std::max({maxAcceleration, dat_.curves[k].a0, dat_.curves[k].a1});
    motorBrake_ = std::sqrt(maxAcceleration * dat_.deceleration);
}

double TrainPerformance::TractionOf(int p, double v) const
{
    if (p <= 0 || p > static_cast<int>(dat_.curves.size()))
        return 0.0;
    return CurveAcceleration(dat_.curves[static_cast<size_t>(p - 1)], v);
}

double TrainPerformance::ResistanceAt(double v) const
{
    double mass = std::max(1.0, dat_.Mass());
    double area = dat_.exposedArea + (dat_.Cars() - 1) * dat_.unexposedArea;
    return GRAVITY * dat_.rollingResistance + area * dat_.aerodynamicDrag * AIR_DENSITY * v * v / (2.0 * mass);
}

double TrainPerformance::AirBrakeAt(double bc) const
{
    return dat_.bcServiceMax > 0.0 ? bc / dat_.bcServiceMax * dat_.deceleration : 0.0;
}

double TrainPerformance::Step(double dt, double speed, const HandleState& h, double gradient)
{
    const bool air = dat_.brakeType == BrakeType::AutomaticAir;
    const bool hold = dat_.HoldBrakeFitted();
    const int maxNotch = dat_.MaxBrakeNotch();
    const int emergencyValue = air ? 3 : maxNotch + (hold ? 2 : 1);
    const bool emergency = h.brake >= emergencyValue;
    const bool holding = hold && h.brake == 1;

    /* The plug-in's brake value as a service notch of the handle. */
    int target = 0;
    if (emergency)
        target = maxNotch;
    else if (hold)
        target = std::clamp(h.brake - 1, 0, maxNotch);
    else
        target = std::clamp(h.brake, 0, maxNotch);
    MoveNotch(brake_, target, brakeWait_, dt, dat_.delayBrakeUp, dat_.delayBrakeDown);
    MoveNotch(power_, std::clamp(h.power, 0, dat_.powerNotches), powerWait_, dt, dat_.delayPowerUp,
              dat_.delayPowerDown);

    /* The brake cylinder. The automatic air brake's lap holds the pressure. */
    const bool lap = air && !emergency && brake_ == 1;
    const double v = std::fabs(speed);
    const bool motorBraking = !air && !emergency && brake_ > 0 && h.reverser != 0 && v >= dat_.brakeControlSpeed;
    double motorDecel = motorBraking ? motorBrake_ * motorShare_ * brake_ / std::max(maxNotch, 1) : 0.0;
    if (!lap) {
        double bcTarget = emergency ? dat_.bcEmergencyMax
                          : air     ? (brake_ >= 2 ? dat_.bcServiceMax : 0.0)
                                    : static_cast<double>(brake_) / std::max(maxNotch, 1) * dat_.bcServiceMax;
        if (!emergency && motorBraking && dat_.epControl == 1)
            bcTarget = 0.0;   /* the electric brake alone above the control speed */
        if (!emergency && motorBraking && dat_.epControl == 2 && dat_.deceleration > 0.0) {
            /* The cylinder supplies only what the motor brake cannot. */
            double wanted = bcTarget / dat_.bcServiceMax * dat_.deceleration;
            bcTarget = std::max(0.0, wanted - motorDecel) / dat_.deceleration * dat_.bcServiceMax;
        }
        double fill = emergency || air ? dat_.brakeCylinderUp : SERVICE_FILL_SHARE * dat_.brakeCylinderUp;
        bc_ = Toward(bc_, bcTarget, bc_ < bcTarget ? fill : dat_.brakeCylinderDown, dt);
    }

    /* Traction, ramped toward its target at the jerk rates. */
    const bool powering = h.reverser != 0 && power_ > 0 && !emergency && !holding && !motorBraking;
    const double along = speed * h.reverser;
    const double tractionTarget = powering ? TractionOf(power_, along) : 0.0;
    const double jerk = std::max(JERK_FLOOR, tractionTarget > traction_ ? dat_.jerkPowerUp : dat_.jerkPowerDown);
    traction_ = Toward(traction_, tractionTarget, jerk, dt);

    double drive = traction_ * (h.reverser >= 0 ? 1.0 : -1.0) - GRAVITY * gradient;
    double resist = AirBrakeAt(bc_) + motorDecel + ResistanceAt(v);
    if (speed > 0.0)
        return drive - resist;
    if (speed < 0.0)
        return drive + resist;
    /* At a standstill the brakes and resistance hold the train up to their strength. */
    if (std::fabs(drive) <= resist)
        return 0.0;
    return drive > 0.0 ? drive - resist : drive + resist;
}

} // namespace footplate
