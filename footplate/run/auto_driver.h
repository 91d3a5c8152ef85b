/*
** The automatic driver: drives a route as a careful driver would, from what
** the cab and the line show, frame by frame.
**
**   - It takes power to reach the line speed less its margin and holds it
**     with power and brake.
**   - It brakes in time for each lower limit ahead, for the next station it
**     stops at (aiming at the stop point) and for the first signal ahead at
**     danger (stopping short of it), planning with the brake rate of its
**     service notch under the train's model; once braking it sets the notch
**     the remaining distance needs, so that it stops where it aimed.
**   - At a station it stands with the brake on, opens the doors on the
**     station's side, closes them when the doors have stood open its dwell
**     (and the station's stand) and the departure time has come, and leaves;
**     at the end of the journey it stands.
**   - A signal at danger that the full service brake cannot stop the train
**     at, it stops at with the emergency brake; past a signal at danger, it
**     makes an emergency application and never moves on.
**   - It answers each AWS warning (the AWS horn) and each vigilance prompt
**     (the vigilance lamp) after its reaction time, unless told to ignore it.
**
** It never moves a handle the plug-in does not need moved: each Decide
** returns only the actions that change something, for the run to apply as
** the scripted driver's.
*/
#ifndef FOOTPLATE_AUTO_DRIVER_H
#define FOOTPLATE_AUTO_DRIVER_H

#include "atsplugin.h"
#include "events.h"
#include "line.h"
#include "scenario.h"

#include <cstdint>
#include <string>
#include <vector>

namespace footplate {

/* What the driver sees in a frame, before the frame's Elapse. */
struct DriverView {
    int64_t nowMs;          /* ms since the start */
    double  clockS;         /* the time of day, s */
    double  locationM;      /* m */
    double  speedKmh;       /* km/h */
    int32_t brake, power, reverser; /* the driver's handles */
    const int32_t* panel;   /* the cab as the last frame left it */
    const int32_t* sound;
};

class AutoDriving {
public:
    AutoDriving(const Scenario& s, const Line& line);

    /* The actions of this frame, in the order to apply them: Power, Brake, Reverser, Press (down now, up at
       the next frame) or Doors, each by Actor::AutoDriver. */
    std::vector<DriverActed> Decide(const DriverView& v);
    /* From now on the driver misses AWS warnings (IGNORE_AWS) or vigilance prompts (IGNORE_VIGILANCE). */
    void Ignore(int32_t what) { (what == IGNORE_AWS ? ignoreAws_ : ignoreVigilance_) = true; }

private:
    /* A prompt the driver answers: a channel that lights or sounds, and the key that answers it. */
    struct Prompt {
        bool    fitted = false;
        bool    sound = false;
        int     index = 0;
        int32_t key = 0;
        const char* keyName = "";
        bool    was = false;        /* it showed at the last frame */
        int64_t answerAt = INT64_MAX;
    };
    void Watch(Prompt& p, bool ignored, const DriverView& v, std::vector<DriverActed>& out);
    void StartUp(const DriverView& v, std::vector<DriverActed>& out);
    void Stand(const DriverView& v, std::vector<DriverActed>& out);
    bool Arrived(const DriverView& v, std::vector<DriverActed>& out);
    void Drive(const DriverView& v, std::vector<DriverActed>& out);
    double PlanRate() const;        /* km/h per s the driver plans to brake at */
    double FullServiceRate() const; /* km/h per s at the full service brake */
    int32_t NotchFor(double rateKmhS) const;
    void Handles(int32_t brake, int32_t power, const DriverView& v, std::vector<DriverActed>& out);

    const Scenario& s_;
    const Line& line_;
    Prompt aws_, vigilance_;
    bool ignoreAws_ = false, ignoreVigilance_ = false;

    enum class Phase { Starting, Running, Standing, Done };
    Phase  phase_ = Phase::Starting;
    size_t nextStation_ = 0;        /* the first station not yet stood at or passed */
    size_t standing_ = 0;           /* Standing: the station */
    double standSinceS_ = 0;         /* Standing: the time of day the train came to stand, s */
    bool   doorsOpen_ = false;
    int64_t doorsAt_ = INT64_MAX;   /* ms at which the doors are next due to move */
    int64_t doorsOpenedMs_ = 0;     /* ms at which the doors opened */
    int64_t departAt_ = INT64_MAX;  /* ms at which the driver takes power again */
    bool   braking_ = false;        /* braking for a target, so it keeps braking to it */
    bool   emergency_ = false;      /* the emergency brake for a signal at danger, until the train stands */
    double lastLocationM_;          /* the train's front at the last Decide, m */
    bool   passedAtDanger_ = false; /* the train has passed a signal at danger: it goes no farther */
};

} // namespace footplate

#endif
