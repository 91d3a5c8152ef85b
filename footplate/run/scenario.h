/*
** The scenario reader: a scripted run in TOML (a train, a route with beacons,
** a driver, expectations) in; one validated plain struct out. The first
** problem ends the reading as an Error at its line ("file:line: error: what
** is wrong"): a scenario that cannot be used runs nothing.
**
** Every name in the scenario (elements, sounds, keys) is resolved here
** against what the configuration fits, so the run works with indices only.
*/
#ifndef FOOTPLATE_SCENARIO_H
#define FOOTPLATE_SCENARIO_H

#include "actions.h"
#include "common/error.h"
#include "events.h"
#include "fitting.h"
#include "twin/causes.h"
#include "host_policy.h"
#include "route/route.h"
#include "train/train_dat.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace footplate {

/* A value or an inclusive range; a value v is the range [v, v]. */
struct Bound {
    bool   set = false;
    double min = 0;
    double max = 0;
    bool Holds(double v) const { return !set || (v >= min && v <= max); }
};

/* One panel element or sound compared with a value or range. */
struct ChannelCheck {
    std::string name;       /* as the scenario wrote it */
    bool        sound;
    int         index;      /* 0 to 255 */
    Bound       value;
};

/* Who must hold an output handle: exactly these parties; none, the driver alone. */
struct CauseCheck {
    bool     set = false;
    PartySet parties = 0;
    bool Holds(PartySet seen) const { return !set || seen == parties; }
};

/* The fields shared by an expectation and a driver's "when" condition. */
struct Condition {
    Bound brake, power, reverser;   /* the output handles, notches */
    CauseCheck brakeBy, powerBy, reverserBy; /* who holds them */
    Bound speedKmh;                 /* km/h, signed */
    Bound locationM;                /* m */
    std::vector<ChannelCheck> channels;
};

enum class Trigger {
    AtTime,       /* at_s: the first frame at or after the time */
    AtPlace,      /* at_m: the frame in which the train's front passes the place */
    When,         /* when: each frame in which the condition becomes true */
    During,       /* during: every frame of a window (expectations only) */
    AtStation,    /* at_station: every frame in which the train stands at the station's stop point, until
                     it moves off (expectations only) */
};

struct DriverEntry {
    int        line;              /* in the scenario */
    Trigger    trigger;
    int64_t    atMs = 0;          /* AtTime: ms since the start */
    double     atM = 0;           /* AtPlace: m */
    Condition  when;              /* When */
    bool       once = false;      /* When: only the first time */
    int64_t    afterMs = 0;       /* When: ms from the condition to the action */
    DriverActed act;              /* the action, as the run does it and the outputs show it; Press: holdMs is
                                     the ms between down and up, 0 one frame; Jump: jumpM the place the train
                                     is moved to */
};

struct Expectation {
    int       line;
    Trigger   trigger;            /* AtTime, AtPlace, During or AtStation */
    int64_t   atMs = 0;           /* AtTime */
    size_t    station = 0;        /* AtStation: the index into the route's stations */
    double    atM = 0;            /* AtPlace */
    int64_t   fromMs = 0, toMs = 0; /* During, inclusive */
    Condition condition;
    std::string text;             /* what is expected, as the log shows it: "brake 9, AWSAlrm.wav stop" */
};

struct Beacon {
    int     line;
    double  atM;                  /* m */
    int32_t type, signal, data;
};

/* A signal the scenario holds at an aspect: the section it begins, over a window of the run. */
struct SignalHold {
    int     line;
    int     section;              /* the route's section */
    int32_t aspect;
    int64_t fromMs = 0;           /* ms since the start, inclusive */
    int64_t untilMs = INT64_MAX;  /* ms since the start, exclusive */
};

/* The automatic driver: drives the route as a careful driver would. */
struct AutoDriver {
    bool    on = false;
    int     line = 0;             /* the [driver] table */
    int64_t reactionMs = 1500;    /* from a warning or prompt to its acknowledgement, ms */
    double  marginKmh = 5;        /* km/h kept below the line speed */
    int32_t serviceNotch = 0;     /* the brake notch braking is planned with; 0 until the reader sets it */
    int64_t dwellMs = 20000;      /* the shortest time the doors stand open at a stop, ms */
};

struct Scenario {
    std::string file;             /* as given on the command line */
    std::string title;

    /* [train] */
    std::filesystem::path trainDatFile;   /* the train.dat of the train folder read ("folder"); empty: none */
    std::optional<TrainDat> trainDat;     /* its train.dat when the train moves by it; none: by the rates below */
    std::map<int, std::string> soundFiles; /* the folder's sound files by plug-in sound index, as the outputs name them */
    std::filesystem::path config; /* the ATS.cfg used: the scenario's, else the one beside the plug-in; empty: none */
    std::string configBytes;      /* its bytes, read once: what the fitting shows is what the plug-in is given */
    int32_t brakeNotches = 8;     /* N; N+1 is the emergency brake */
    int32_t powerNotches = 5;     /* P */
    int32_t startMode = 2;        /* Initialize's start-up brake mode, in the host's numbers */
    double  carLengthM = 20;      /* m: the host's move back and forward at the start */
    int32_t cars = 1;             /* the cars of the train: SetVehicleSpec's, and the stop point at a station */
    bool    holdBrake = false;    /* a hold brake is fitted: openBVE's ATS notch is then 2 */
    int32_t atsNotch = -1;        /* SetVehicleSpec's ATS notch; -1: the host's own */
    int32_t b67Notch = -1;        /* SetVehicleSpec's B67 notch; -1: the host's own */
    double  acceleration = 2.0;   /* km/h per s at full power */
    double  deceleration = 3.0;   /* km/h per s at the full service brake, notch N */
    double  emergencyDeceleration = 4.5; /* km/h per s at notch N+1 */
    double  resistance = 0.1;     /* km/h per s lost when moving */

    /* [run] */
    const HostPolicy* host = &BVE_HOST; /* the host the run behaves as */
    int32_t frameMs = 20;         /* ms per frame */
    int64_t durationMs = 60000;   /* ms; frames run from 0 to this, both included */
    int32_t startClockMs = 8 * 3600 * 1000; /* time of day of the first frame, ms */
    double  startLocationM = 0;   /* m */
    double  startSpeedKmh = 0;    /* km/h, signed */

    /* [route] */
    std::string routeName;        /* the route's file as the scenario wrote it; empty: no route */
    Route       route;            /* read once; the run's sections, beacons, stations and limits */
    std::vector<SignalHold>  signals;   /* in file order */

    AutoDriver  autoDriver;       /* [driver] */

    std::vector<Beacon>      beacons;   /* in file order */
    std::vector<DriverEntry> driver;    /* in file order */
    std::vector<Expectation> expect;    /* in file order */

    Fitting fitting;              /* what the configuration fits */
    int causesLine = 0;           /* the first line that checks who holds a handle; 0: none does */
};

/* Reads and validates the scenario at path. defaultConfig is the ATS.cfg used
   when the scenario names none (empty: none). Throws Error. */
Scenario ReadScenario(const std::string& path, const std::filesystem::path& defaultConfig);

} // namespace footplate

#endif
