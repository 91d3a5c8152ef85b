/*
** The train's motion in a run: its speed after each frame under the output
** handles of the last one. A train read from its folder moves by its
** train.dat (train/performance.h); any other by the scenario's [train]
** rates (NextSpeed).
*/
#ifndef FOOTPLATE_RUN_MOTION_H
#define FOOTPLATE_RUN_MOTION_H

#include "scenario.h"
#include "train/performance.h"

#include <optional>

namespace footplate {

/* The train's speed after one frame of dtS seconds from speedKmh, under the
   output handles of the last frame: traction in the reverser's direction in
   proportion to the power notch, less brake and resistance, which slow the
   train to exactly 0 and never reverse it. */
double NextSpeed(const Scenario& s, double speedKmh, const ATS_OUTPUTHANDLES& output, double dtS);

class TrainMotion {
public:
    explicit TrainMotion(const Scenario& s);

    /* The speed, km/h, after dtS seconds from speedKmh under the output handles. */
    double Next(double speedKmh, const ATS_OUTPUTHANDLES& output, double dtS);

private:
    const Scenario& s_;
    std::optional<TrainPerformance> performance_;   /* the train.dat model; none: the rates */
};

} // namespace footplate

#endif
