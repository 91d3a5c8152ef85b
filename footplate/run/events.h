/*
** The event stream of a scripted run: what the run produces, frame by frame,
** and what every output (the terminal log, the trace, the report) consumes.
** Each output is a RunSink; the run calls Begin once, then for every frame
** the events of that frame in the order they happened followed by Frame, and
** End once. Outputs write as they receive, so memory stays flat however long
** the run.
*/
#ifndef FOOTPLATE_EVENTS_H
#define FOOTPLATE_EVENTS_H

#include "atsplugin.h"
#include "route/route.h"
#include "twin/causes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace footplate {

/* A panel element or a sound that the configuration fits, as the outputs name it. */
struct Channel {
    std::string name;    /* the configuration key that places it, "#2" etc. for a later value */
    bool        sound;   /* true: an index of the sound array; false: of the panel */
    int         index;   /* 0 to 255 */
    int         key = -1;   /* the configuration key that places it (OptionKey) */
    int         value = 0;  /* which of the key's elements or sounds it is: 0 the first, 1 for "#2" ... */
    std::string file{};     /* a sound: the file the train folder's sound file attaches to it; empty: none */
};

/* What is known before the first frame. */
struct RunInfo {
    std::string          title;
    std::string          scenarioFile;  /* as given on the command line */
    std::string          plugin;        /* the library driven */
    int32_t              brakeNotches;  /* N; N+1 is the emergency brake */
    int32_t              powerNotches;  /* P */
    int32_t              frameMs;       /* ms per frame */
    double               durationS;     /* s */
    std::vector<Channel> channels;      /* every fitted element and sound, panel first, by index */
    bool                 causes = false; /* who holds each handle is known (FrameState::causes) */
    bool                 onRoute = false; /* the run is over a route: stations, signals and the line speed */
};

/* The state after one frame's Elapse (and the play-once turn of the sounds not yet made). */
struct FrameState {
    int64_t           frame;            /* 0 for the first */
    double            timeS;            /* s since the start of the run */
    int32_t           clockMs;          /* the time of day passed to Elapse, ms */
    double            locationM;        /* m */
    double            speedKmh;         /* km/h, signed */
    ATS_OUTPUTHANDLES output;           /* what Elapse returned */
    int32_t           driverBrake;      /* the driver's handles, notches */
    int32_t           driverPower;
    int32_t           driverReverser;
    double            lineSpeedKmh;     /* the route's limit at the train's front, km/h; 0 none (or no route) */
    const int32_t*    panel;            /* the host's 256 elements */
    const int32_t*    sound;            /* the host's 256 sound commands */
    Causes            causes;           /* who holds each output handle; the driver alone when not known */
};

enum class EventKind {
    Output,          /* output handles changed, or who holds them: "brake 9 (driver 4): AWS; power 0 (driver 4): doors" */
    Driver,          /* a driver action applied: text "press AWSAckn.key (0)" */
    Beacon,          /* a beacon passed: beacon; text "beacon aws (44000) signal 1 data 0" */
    Route,           /* a station, signal or limit of the route passed, a stand at a stop, an aspect changed:
                        route; text "station Ashby", "signal, section 2, shows 4" */
    Panel,           /* a fitted panel element changed: channel, value */
    Sound,           /* a fitted sound command changed: channel, value */
    ExpectPassed,    /* an expectation held: text says which */
    ExpectFailed,    /* an expectation failed: text says expected and seen */
};

/* A beacon passed: what was sent. */
struct BeaconPassed {
    int32_t type = 0, signal = 0, data = 0;
    bool    ofRoute = false;       /* the route's (it reports a section), not the scenario's own */
    int     section = 0;           /* ofRoute: the section it reports, or NEXT_STOP_ASPECT: none ahead at danger */
    double  distanceM = 0;         /* ofRoute: m to that section's start */
};

/* What a Route event marks; MARK_PASSED_AT_DANGER, a signal the train passed, forward, showing danger. */
enum RouteMark : int32_t { MARK_STATION, MARK_SIGNAL, MARK_LIMIT, MARK_STAND, MARK_ASPECT, MARK_PASSED_AT_DANGER };

/* A station, signal or limit of the route as the train meets it. */
struct RouteMet {
    RouteMark   mark = MARK_STATION;
    std::string station;           /* STATION and STAND: its name */
    bool        passes = false;    /* STATION: the train does not stop there */
    int         section = 0;       /* SIGNAL, ASPECT, PASSED_AT_DANGER: the section the signal begins */
    int32_t     aspect = 0;        /* SIGNAL, ASPECT, PASSED_AT_DANGER: what it shows */
    double      kmh = 0;           /* LIMIT: the limit, 0 lifted; PASSED_AT_DANGER: the train's speed */
    double      atM = 0;           /* LIMIT, SIGNAL, PASSED_AT_DANGER: the post's or signal's place, m */
    double      offM = 0;          /* STAND: from the stop point, m; below 0 short of it */
};

struct Event {
    EventKind   kind;
    double      timeS;        /* s since the start of the run */
    double      locationM;    /* m */
    double      speedKmh;     /* km/h */
    std::string text;         /* the log line's words after time, place and speed */
    int         channel = -1; /* Panel and Sound: the index into RunInfo::channels */
    int32_t     value = 0;    /* Panel and Sound: the new value */
    int         line = 0;     /* Driver, Beacon, ExpectPassed, ExpectFailed: the scenario line */
    std::string expected;     /* ExpectFailed: what was expected ("brake 9, AWSAlrm.wav stop") */
    std::string seen;         /* ExpectFailed: what was seen, field for field ("brake 4, AWSAlrm.wav loop") */
    std::string label;        /* Beacon: its name and what it meant as passed ("AWS, signal 0: warning") */
    BeaconPassed beacon;      /* Beacon */
    RouteMet    route;        /* Route */
};

/* How a run ended. */
struct RunSummary {
    int64_t frames;           /* frames run */
    int     passed;           /* expectations that held */
    int     failed;           /* expectations that failed */
};

/* The one text of each thing more than one output shows. */

/* The run's name: its title, else the scenario file. */
std::string RunTitle(const RunInfo& info);
/* "3 passed, 1 failed". */
std::string Verdict(const RunSummary& summary);
/* A Panel or Sound event's words: "AWSAlrm.wav loop", "AWSAlrm.bmp 1". */
std::string ChannelText(const RunInfo& info, const Event& event);
/* The wiper's blade and sound, a raindrop or a raindrop sound: channels that
   change every few frames while it rains, which the log shows only when asked. */
bool WindscreenStep(const Channel& channel);
/* "5330 lines of the wiper and the raindrops left out": what an output says of the steps it did not show. */
std::string WindscreenLeftOut(int64_t lines);
/* A beacon type as the outputs name it: its name in the plug-in's table ("aws"), else its number. */
std::string BeaconTypeName(int32_t type);
/* A beacon passed, as the outputs show it: "beacon aws (44000) signal 1 data 0, section 2 in 180.0 m". */
std::string BeaconText(const BeaconPassed& b);
/* A station's name as the outputs label it: "Ashby", "Dunmore (passed)". */
std::string StationLabel(const RouteMet& m);
/* A station, signal or limit met, as the outputs show it: "station Ashby", "limit 60 km/h". */
std::string RouteText(const RouteMet& m);

class RunSink {
public:
    virtual ~RunSink() = default;
    virtual void Begin(const RunInfo& info) = 0;
    virtual void OnEvent(const Event& event) = 0;
    virtual void OnFrame(const FrameState& frame) = 0;
    virtual void End(const RunSummary& summary) = 0;
};

} // namespace footplate

#endif
