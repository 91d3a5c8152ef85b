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

#include "actions.h"
#include "atsplugin.h"
#include "route/route.h"
#include "twin/causes.h"

#include <cstdint>
#include <string>
#include <string_view>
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
    Output,          /* output handles changed, or who holds them: handles */
    Driver,          /* a driver action applied, or the host's own: acted */
    Beacon,          /* a beacon passed: beacon */
    Route,           /* a station, signal or limit of the route met, an aspect changed: route */
    Panel,           /* a fitted panel element changed: channel, value */
    Sound,           /* a fitted sound command changed: channel, value */
    ExpectPassed,    /* an expectation held: line, expected */
    ExpectFailed,    /* an expectation failed: line, expected, seen */
};

/* The output handles that changed in a frame, or whose holders did, in the order brake, power, reverser. */
struct HandlesShown {
    uint8_t           shows = 0;       /* the handles shown, as HandleBits */
    ATS_OUTPUTHANDLES output{};        /* what Elapse returned */
    int32_t           driverBrake = 0, driverPower = 0, driverReverser = 0;
    Causes            causes;          /* who holds each */
    bool              withCauses = false; /* who holds them is known, and shown */

    bool operator==(const HandlesShown& o) const
    {
        return shows == o.shows && output.brake == o.output.brake && output.power == o.output.power &&
               output.reverser == o.output.reverser && driverBrake == o.driverBrake &&
               driverPower == o.driverPower && driverReverser == o.driverReverser && causes == o.causes &&
               withCauses == o.withCauses;
    }
};

/* A beacon passed: what was sent. */
struct BeaconPassed {
    int32_t type = 0, signal = 0, data = 0;
    bool    ofRoute = false;       /* the route's (it reports a section), not the scenario's own */
    int     section = 0;           /* ofRoute: the section it reports, or NEXT_STOP_ASPECT: none ahead at danger */
    double  distanceM = 0;         /* ofRoute: m to that section's start */
};

/* What a Route event marks: MARK_STATION, the place of a station the train does not stop at, or of one it
   stops at but ran through; MARK_STAND, the train came to stand at a station's stop point; MARK_DEPART, it
   moved off from there; MARK_PASSED_AT_DANGER, a signal the train passed, forward, showing danger. */
enum RouteMark : int32_t { MARK_STATION, MARK_SIGNAL, MARK_LIMIT, MARK_STAND, MARK_ASPECT, MARK_PASSED_AT_DANGER,
                           MARK_DEPART };

/* A station, signal or limit of the route as the train meets it. */
struct RouteMet {
    RouteMark   mark = MARK_STATION;
    std::string station;           /* STATION, STAND and DEPART: its name */
    bool        passes = false;    /* STATION: the train does not stop there */
    bool        ranThrough = false; /* STATION: the train should have stopped there and did not */
    int         section = 0;       /* SIGNAL, ASPECT, PASSED_AT_DANGER: the section the signal begins */
    int32_t     aspect = 0;        /* SIGNAL, ASPECT, PASSED_AT_DANGER: what it shows */
    double      kmh = 0;           /* LIMIT: the limit, 0 lifted; PASSED_AT_DANGER: the train's speed */
    double      atM = 0;           /* LIMIT, SIGNAL, PASSED_AT_DANGER: the post's or signal's place, m */
    double      offM = 0;          /* STAND: from the stop point, m; below 0 short of it */
};

/* Who acted in a Driver event. */
enum class Actor {
    Driver,          /* the scripted driver: Event::line is its entry's */
    AutoDriver,      /* the automatic driver: Event::line is its [driver] table's */
    Host,            /* the host of its own accord: deed */
};

/* What the host does of its own accord. */
enum class HostDeed {
    OpensStartDoors,  /* opens the doors of the station the train starts at */
    ClosesStartDoors, /* closes the doors it opened at the start, at the departure time */
    SilentLoop,       /* never starts the sound Event::channel names, which loops from the first frame */
};

/* A driver action as done, with what its words need. */
struct DriverActed {
    Actor       by = Actor::Driver;
    ActionKind  action = ActionKind::Power;
    int32_t     value = 0;          /* the notch, position, key or horn; Doors: 1 open; Ignore: IGNORE_AWS ... */
    std::string keyName;            /* Press, KeyDown, KeyUp: the key as named ("AWSAckn.key", "S"); empty: by number */
    bool        holdShown = false;  /* Press: held for holdMs as the scenario asked, and so shown */
    int64_t     holdMs = 0;
    double      jumpM = 0;          /* Jump: m */
    bool        sideShown = false;  /* Doors open by the automatic driver: the station's side, doorsSide, shown */
    int         doorsSide = 0;      /* DOORS_LEFT, DOORS_RIGHT, else both */
    HostDeed    deed = HostDeed::OpensStartDoors; /* Host */
};

struct Event {
    EventKind   kind;
    double      timeS;        /* s since the start of the run */
    double      locationM;    /* m */
    double      speedKmh;     /* km/h */
    int         channel = -1; /* Panel, Sound and a host's SilentLoop: the index into RunInfo::channels */
    int32_t     value = 0;    /* Panel and Sound: the new value */
    int         line = 0;     /* Driver, Beacon, ExpectPassed, ExpectFailed: the scenario line */
    std::string expected;     /* ExpectPassed, ExpectFailed: what was expected ("brake 9, AWSAlrm.wav stop") */
    std::string seen;         /* ExpectFailed: what was seen, field for field ("brake 4, AWSAlrm.wav loop") */
    std::string label;        /* Beacon: its name and what it meant as passed ("AWS, signal 0: warning") */
    BeaconPassed beacon;      /* Beacon */
    RouteMet    route;        /* Route */
    HandlesShown handles;     /* Output */
    DriverActed acted;        /* Driver */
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
/* A gauge: a needle or a counter that follows a measure of the running train
   (the ammeter, the rev counter, the tank, boiler and temperature gauges, the
   odometer's digits) and so steps every few frames while the train runs; the
   log summarises it unless asked. A lamp, an indicator or a handle's picture
   is no gauge: it changes when something happens. */
bool GaugeStep(const Channel& channel);
/* The steps of the wiper, the raindrops and the gauges that an output leaves
   out unless verbose, counted, and what it says of them at the end. */
class StepsLeftOut {
public:
    explicit StepsLeftOut(bool verbose) : verbose_(verbose) {}
    void Begin(const std::vector<Channel>& channels);
    /* Whether the output leaves the event out; counts it if so. */
    bool Take(const Event& event);
    /* A sentence for each kind left out, without a full stop: "5330 lines of the wiper and the raindrops
       left out", "4380 lines of the gauges left out: Tach.bmp 4380 steps, 0 to 1000". */
    std::vector<std::string> Said() const;

private:
    struct Gauge {
        int64_t steps = 0;
        int32_t lowest = 0, highest = 0;
    };
    bool verbose_;
    const std::vector<Channel>* channels_ = nullptr;
    int64_t windscreen_ = 0;
    std::vector<Gauge> gauges_;     /* by channel */
};
/* The words of an Output event: "brake 9 (driver 0): AWS; power 0 (driver 4): doors". */
std::string OutputText(const HandlesShown& h);
/* The words of any event, as the log and the report show them after its time, place and speed. */
std::string EventText(const RunInfo& info, const Event& event);
/* One output handle as the outputs show it: "brake 8 (driver 0)", with who holds it when known
   ("brake 8 (driver 0): AWS, vigilance"), the parties joined by separator. */
std::string HandleText(const char* name, int32_t out, int32_t driver, const PartySet* by,
                       std::string_view separator = ", ");
/* A beacon type as the outputs name it: its name in the plug-in's table ("aws"), else its number. */
std::string BeaconTypeName(int32_t type);
/* A beacon passed, as the outputs show it: "beacon aws (44000) signal 1 data 0, section 2 in 180.0 m". */
std::string BeaconText(const BeaconPassed& b);
/* A station's name as the outputs label it: "Ashby", "Dunmore (passed)". */
std::string StationLabel(const RouteMet& m);
/* A station, signal or limit met, as the outputs show it: "station Ashby", "limit 60 km/h". */
std::string RouteText(const RouteMet& m);
/* A driver action as the outputs show it: "driver press AWSAckn.key (0) for 2 s", "driver power 4 (auto)",
   "host closes the doors at the departure time". */
std::string DriverText(const RunInfo& info, const Event& event);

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
