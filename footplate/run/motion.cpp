/*
** The train's motion (see motion.h).
*/
#include "motion.h"

#include <algorithm>

namespace footplate {

double NextSpeed(const Scenario& s, double speedKmh, const ATS_OUTPUTHANDLES& output, double dtS)
{
    const double traction = output.reverser == 0 ? 0.0
                                                 : s.acceleration * output.power / s.powerNotches * output.reverser;
    double retard = s.resistance;
    if (output.brake > s.brakeNotches)
        retard += s.emergencyDeceleration;
    else if (output.brake > 0)
        retard += s.deceleration * output.brake / s.brakeNotches;
    double v = speedKmh + traction * dtS;
    if (v > 0)
        v = std::max(0.0, v - retard * dtS);
    else if (v < 0)
        v = std::min(0.0, v + retard * dtS);
    return v;
}

TrainMotion::TrainMotion(const Scenario& s) : s_(s)
{
    if (s.trainDat)
        performance_.emplace(*s.trainDat);
}

double TrainMotion::Next(double speedKmh, const ATS_OUTPUTHANDLES& output, double dtS)
{
    if (!performance_)
        return NextSpeed(s_, speedKmh, output, dtS);
    const double v = speedKmh / 3.6;
    const double a = performance_->Step(dtS, v, {output.reverser, output.power, output.brake});
    double next = v + a * dtS;
    /* A frame that would carry the train through a standstill ends at it: the next frame starts
       from rest, where brakes and resistance only hold the train. */
    if ((v > 0 && next < 0) || (v < 0 && next > 0))
        next = 0;
    return next * 3.6;
}

} // namespace footplate
