/*
** The frame loop of a scripted run and the motion model under it. The loop
** owns the train (its motion, the beacons and landmarks it passes, the line
** under it) and hands the rest to its parts: the schedule of the scripted
** driver and the held keys, the automatic driver, the checks and the
** observer.
**
** Nothing is allocated or formatted in a frame in which nothing changed: the
** observer keeps what it last showed, and an event is made only for a
** difference.
*/
#include "run.h"

#include "auto_driver.h"
#include "beacon_meaning.h"
#include "checks.h"
#include "line.h"
#include "motion.h"
#include "observer.h"
#include "place_cursor.h"
#include "schedule.h"
#include "common/error.h"
#include "common/files.h"
#include "common/numbers.h"
#include "plugin_host.h"
#include "twin/lockstep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

namespace footplate {

namespace fs = std::filesystem;

namespace {

/* A jump moves the train in steps of this length, m, as openBVE's jump to a station does. */
constexpr double JUMP_STEP_M = 1.0;

/* The channels with the file the train folder attaches to each sound, by which the log and the report's
   labels name it; the trace's columns and the report's rows stay by configuration key. */
std::vector<Channel> ChannelsWithFiles(const Scenario& s)
{
    std::vector<Channel> channels = s.fitting.channels;
    for (Channel& c : channels)
        if (auto file = s.soundFiles.find(c.index); c.sound && file != s.soundFiles.end())
            c.file = file->second;
    return channels;
}

/* A beacon on the way: the route's or the scenario's own. */
struct PlacedBeacon {
    double             atM;
    const RouteBeacon* route;    /* null: the scenario's */
    const Beacon*      own;
};

/* A station, signal or limit of the route, named in the outputs where the train passes it. */
struct Landmark {
    double   atM;
    RouteMet met;                /* what the outputs show of it, but for a signal's aspect as passed */
    size_t   stopsAt = SIZE_MAX; /* a station the train stops at, by index: named here only if it ran through */
};

class Runner {
public:
    Runner(const Scenario& s, Lockstep& host, const std::string& libraryName, const std::vector<RunSink*>& sinks)
        : s_(s), host_(host), libraryName_(libraryName), sinks_(sinks), motion_(s), schedule_(s),
          checks_(s, host.HasCauses(), [this](Event e, double timeS) { Emit(std::move(e), timeS); }),
          observer_(s.fitting.channels, host.HasCauses(), [this](Event e) { Emit(std::move(e)); })
    {
        /* The route's beacons first, then the scenario's: stable, so at one place the route's come
           first, each in file order, forward or back. */
        for (const RouteBeacon& b : s.route.beacons)
            if (ReachesPlugin(b, s.route, *s.host))
                beacons_.push_back({b.atM, &b, nullptr});
        for (const Beacon& b : s.beacons)
            beacons_.push_back({b.atM, nullptr, &b});
        std::stable_sort(beacons_.begin(), beacons_.end(),
                         [](const PlacedBeacon& a, const PlacedBeacon& b) { return a.atM < b.atM; });
        if (!s.routeName.empty()) {
            line_.emplace(s);
            /* A station the train stops at is named as it stands there and as it departs; where its stop
               point's tolerance ends it is named only if the train ran through. One it passes is named
               where it begins. */
            for (size_t i = 0; i < line_->stations().size(); ++i) {
                const StationState& st = line_->stations()[i];
                RouteMet m;
                m.station = st.station->name;
                m.passes = !st.station->stops;
                if (st.stop == nullptr) {
                    landmarks_.push_back({st.station->atM, m});
                } else {
                    m.ranThrough = true;
                    landmarks_.push_back({st.stop->atM + st.stop->forwardM, m, i});
                }
            }
            for (const RouteSection& sec : s.route.sections)
                if (sec.index > 0) {
                    RouteMet m;
                    m.mark = MARK_SIGNAL;
                    m.section = sec.index;
                    m.atM = sec.atM;
                    landmarks_.push_back({sec.atM, m});
                }
            for (const RouteLimit& l : s.route.limits) {
                RouteMet m;
                m.mark = MARK_LIMIT;
                m.kmh = l.kmh;
                m.atM = l.atM;
                landmarks_.push_back({l.atM, m});
            }
            /* By place; at one place, stations, then signals, then limits, each in the route's order. */
            std::stable_sort(landmarks_.begin(), landmarks_.end(),
                             [](const Landmark& a, const Landmark& b) { return a.atM < b.atM; });
            if (s.autoDriver.on)
                auto_.emplace(s, *line_);
        }
    }

    RunSummary Run();

private:
    void Emit(Event e, double timeS = -1);
    void EmitBeacon(const BeaconPassed& b, int line);
    void EmitRoute(const RouteMet& m);
    void Start();
    /* Sends every beacon the front passes from from to to, in the order passed; with stepM, the train
       moves in steps of that length, otherwise in one. */
    void SendBeacons(double from, double to, double stepM = 0);
    void FollowLine(double from, double to);
    void SendSignal();
    void ReleaseKeys();
    void DriveAuto();
    void Perform(const DriverActed& a, int line);
    void HostActs(HostDeed deed, ActionKind action, int32_t value);
    void Jump(double toM);
    void MoveThrough(double toM);
    void Act(size_t i);
    void ApplyDriver(double from, double to);
    void MoveTrain();
    void Elapse();
    void NoteSilentLoops();
    void CloseStartDoors();
    FrameState Snapshot();
    void TurnSounds();

    const Scenario& s_;
    Lockstep& host_;
    const std::string& libraryName_;     /* as messages name the plug-in */
    const std::vector<RunSink*>& sinks_;
    TrainMotion motion_;                 /* the train's speed from frame to frame */
    Schedule schedule_;                  /* the scripted driver's entries, and the keys held down */
    Checks checks_;                      /* the expectations */
    Observer observer_;                  /* what changed, as events */
    std::vector<PlacedBeacon> beacons_;  /* every beacon by place, nearest the route's start first */
    std::optional<Line> line_;           /* a run over a route: its signals, stations and limits */
    std::vector<Landmark> landmarks_;    /* the route's stations, signals and limits, by place */
    std::vector<size_t> standing_;       /* the stations whose stop the train came to stand at and is still
                                            within the tolerances of, by index */
    std::vector<size_t> atRest_;         /* of those, the ones it stands at this frame (not creeping) */
    std::vector<size_t> departed_;       /* the stations whose stop it left this frame */
    int signalSection_ = -1;             /* the section SetSignal last reported, and its aspect */
    int32_t signalAspect_ = -1;
    std::optional<AutoDriving> auto_;    /* the automatic driver */
    PlaceCursor beaconCursor_, landmarkCursor_; /* where the train is in each list */

    int64_t frame_ = 0;
    int64_t nowMs_ = 0;                  /* ms since the start */
    double speedKmh_ = 0;
    double locationM_ = 0;
    double pluginSpeedKmh_ = 0;          /* the speed of the last Elapse: what a beacon's handler sees */
    int32_t driverBrake_ = 0, driverPower_ = 0, driverReverser_ = 0;
    bool doorsOpen_ = false;
    int64_t doorsCloseMs_ = INT64_MAX; /* when the host closes the doors it opened at the start, ms */
    ATS_OUTPUTHANDLES output_{};
    Causes causes_;                      /* who holds each handle after the last frame */
    RunSummary summary_{};
};

/* The event at the train's place and speed, at timeS (default: now), to every sink. */
void Runner::Emit(Event e, double timeS)
{
    e.timeS = timeS >= 0 ? timeS : nowMs_ / 1000.0;
    e.locationM = locationM_;
    e.speedKmh = speedKmh_;
    for (RunSink* sink : sinks_)
        sink->OnEvent(e);
}

/* A beacon passed: its fields, its words, and what the plug-in made of it for the report's label. */
void Runner::EmitBeacon(const BeaconPassed& b, int line)
{
    Event e{};
    e.kind = EventKind::Beacon;
    e.beacon = b;
    e.line = line;
    e.label = BeaconMeaning(b.type, b.signal, b.data, pluginSpeedKmh_, s_.fitting.values);
    Emit(std::move(e));
}

void Runner::EmitRoute(const RouteMet& m)
{
    Event e{};
    e.kind = EventKind::Route;
    e.route = m;
    Emit(std::move(e));
}

void Runner::Start()
{
    host_.SetVehicleSpec(
        s_.host->VehicleSpec(s_.brakeNotches, s_.powerNotches, s_.atsNotch, s_.b67Notch, s_.holdBrake, s_.cars));
    host_.Initialize(s_.startMode);
    driverBrake_ = s_.host->DriverBrakeAt(s_.startMode, s_.brakeNotches);
    driverPower_ = 0;
    driverReverser_ = s_.host->DriverReverserAt(s_.startMode);
    host_.SetPower(driverPower_);
    host_.SetBrake(driverBrake_);
    host_.SetReverser(driverReverser_);
    speedKmh_ = static_cast<float>(s_.startSpeedKmh);
    locationM_ = s_.startLocationM;
    host_.state.routeLocation = locationM_;
    host_.state.trainSpeed = static_cast<float>(speedKmh_);
    host_.state.clockMs = s_.startClockMs;
    /* openBVE places the train by moving it back one car length and forward again (a beacon within that
       length behind the front is sent twice, backwards and then forwards), on a route from 0 m. */
    const StartPlan plan = PlanStart(s_);
    locationM_ = plan.fromM;
    for (double m : plan.moves)
        MoveThrough(m);
    if (plan.doors != DOORS_NONE) {
        HostActs(HostDeed::OpensStartDoors, ActionKind::Doors, 1);
        doorsCloseMs_ = plan.doorsCloseMs;
    }
}

/* The train's front moved to toM, sending every beacon it passes on the way. */
void Runner::MoveThrough(double toM)
{
    const double from = locationM_;
    locationM_ = toM;
    SendBeacons(from, toM);
}

/* A jump to a place, as openBVE's jump to a station: Initialize again, the train moved there in 1 m
   steps sending every beacon passed, standing, the driver's brake at full service and power off; BVE
   sends the reverser again, openBVE does not. Only the beacons passed cost anything, not the metres:
   each is sent with the front where the step that passed it ends. */
void Runner::Jump(double toM)
{
    host_.Initialize(s_.startMode);
    SendBeacons(locationM_, toM, JUMP_STEP_M);
    locationM_ = toM;
    speedKmh_ = 0;
    host_.state.routeLocation = locationM_;
    host_.state.trainSpeed = 0;
    if (driverBrake_ != s_.brakeNotches)
        host_.SetBrake(driverBrake_ = s_.brakeNotches);
    if (driverPower_ != 0)
        host_.SetPower(driverPower_ = 0);
    if (s_.host->reverserAfterJump)
        host_.SetReverser(driverReverser_);
}

void Runner::SendBeacons(double from, double to, double stepM)
{
    ForEachPassed(beacons_, beaconCursor_, [](const PlacedBeacon& b) { return b.atM; }, from, to, [&](const PlacedBeacon& placed) {
        if (stepM > 0) {
            /* Moved in steps: the front stands at the end of the step that passed the beacon. */
            const double steps = std::ceil(std::fabs(placed.atM - from) / stepM);
            const double end = from + (to > from ? steps : -steps) * stepM;
            locationM_ = to > from ? std::min(end, to) : std::max(end, to);
        }
        if (placed.own != nullptr) {
            const Beacon& b = *placed.own;
            host_.SetBeaconData(b.type, b.signal, b.data);
            EmitBeacon({b.type, b.signal, b.data}, b.line);
            return;
        }
        /* A route beacon sends the aspect of the section it reports as the train finds it now. */
        const RouteBeacon& b = *placed.route;
        const BeaconSignal sig = line_->Signal(b, locationM_);
        host_.SetBeaconData(b.type, sig.aspect, b.data, sig.distanceM);
        EmitBeacon({b.type, sig.aspect, b.data, true, sig.section, sig.distanceM}, b.source.line);
    });
}

/* One action of the driver, scripted or automatic; a Press here only goes down: its caller releases it. */
void Runner::Perform(const DriverActed& a, int line)
{
    const int32_t value = a.value;
    switch (a.action) {
    case ActionKind::Power:
        if (value != driverPower_)
            host_.SetPower(driverPower_ = value);
        break;
    case ActionKind::Brake:
        /* openBVE takes the brake out of emergency to full service first. */
        if (s_.host->emergencyReleaseViaService && driverBrake_ > s_.brakeNotches && value < s_.brakeNotches)
            host_.SetBrake(driverBrake_ = s_.brakeNotches);
        if (value != driverBrake_)
            host_.SetBrake(driverBrake_ = value);
        break;
    case ActionKind::Reverser:
        if (value != driverReverser_)
            host_.SetReverser(driverReverser_ = value);
        break;
    case ActionKind::Press:
    case ActionKind::KeyDown: host_.KeyDown(value); break;
    case ActionKind::KeyUp: host_.KeyUp(value); break;
    case ActionKind::Horn: host_.HornBlow(value + s_.host->hornBase); break;
    case ActionKind::Doors:
        /* The simulator tells the plug-in when the doors go from all closed to open and back, not of a
           command that leaves them as they are. */
        if ((value != 0) != doorsOpen_) {
            doorsOpen_ = value != 0;
            if (doorsOpen_)
                host_.DoorOpen();
            else
                host_.DoorClose();
        }
        break;
    case ActionKind::Ignore:
        if (auto_)
            auto_->Ignore(value);
        break;
    case ActionKind::Jump: break;
    }
    Event e{};
    e.kind = EventKind::Driver;
    e.acted = a;
    e.line = line;
    Emit(std::move(e));
}

/* What the host does of its own accord, as a driver's action would be done and shown. */
void Runner::HostActs(HostDeed deed, ActionKind action, int32_t value)
{
    DriverActed a;
    a.by = Actor::Host;
    a.deed = deed;
    a.action = action;
    a.value = value;
    Perform(a, 0);
}

void Runner::Act(size_t i)
{
    const DriverEntry& d = s_.driver[i];
    if (d.act.action == ActionKind::Press)
        schedule_.Hold(d.act.value, nowMs_ + std::max<int64_t>(d.act.holdMs, 1), i);   /* for hold_s, or one frame */
    Perform(d.act, d.line);
    if (d.act.action == ActionKind::Jump)
        Jump(d.act.jumpM);
}

/* The route as the train finds it this frame: the stations it moves off from, aspects that changed, the
   stations, signals and limits passed, in the order passed, and the stations it comes to stand at. */
void Runner::FollowLine(double from, double to)
{
    const double clockS = (s_.startClockMs + nowMs_) / 1000.0;
    const std::vector<size_t> arrived = line_->Update(nowMs_, clockS, locationM_, speedKmh_);
    /* A stand lasts until the front leaves the stop point's tolerances: creeping up to the mark is
       no departure. */
    departed_.clear();
    for (auto it = standing_.begin(); it != standing_.end();) {
        const StationState& st = line_->stations()[*it];
        if (Line::StandsAt(*st.stop, locationM_, 0)) {
            ++it;
            continue;
        }
        RouteMet m;
        m.mark = MARK_DEPART;
        m.station = st.station->name;
        EmitRoute(m);
        departed_.push_back(*it);
        it = standing_.erase(it);
    }
    for (int section : line_->changed()) {
        RouteMet m;
        m.mark = MARK_ASPECT;
        m.section = section;
        m.aspect = line_->Aspect(section);
        EmitRoute(m);
    }
    if (frame_ > 0)
        ForEachPassed(landmarks_, landmarkCursor_, [](const Landmark& m) { return m.atM; }, from, to,
                      [&](const Landmark& landmark) {
                          if (landmark.stopsAt != SIZE_MAX && line_->stations()[landmark.stopsAt].stood)
                              return;
                          RouteMet m = landmark.met;
                          if (m.mark == MARK_SIGNAL) {
                              m.aspect = line_->Aspect(line_->SectionAt(landmark.atM));
                              if (m.aspect == 0 && to > from) {
                                  m.mark = MARK_PASSED_AT_DANGER;
                                  m.kmh = std::fabs(speedKmh_);
                              }
                          }
                          EmitRoute(m);
                      });
    for (size_t i : arrived) {
        const StationState& st = line_->stations()[i];
        RouteMet m;
        m.mark = MARK_STAND;
        m.station = st.station->name;
        m.offM = locationM_ - st.stop->atM;
        EmitRoute(m);
        standing_.push_back(i);
    }
    atRest_.clear();
    for (size_t i : standing_)
        if (Line::StandsAt(*line_->stations()[i].stop, locationM_, speedKmh_))
            atRest_.push_back(i);
}

/* SetSignal with the aspect of the section the train is in, when that aspect changes (BVE: also when the
   train enters another section). */
void Runner::SendSignal()
{
    const int section = line_->CurrentSection(locationM_);
    const int32_t aspect = line_->Aspect(section);
    if (aspect == signalAspect_ && (section == signalSection_ || !s_.host->signalOnEveryEntry))
        return;
    signalSection_ = section;
    signalAspect_ = aspect;
    host_.SetSignal(aspect);
}

/* Every held key whose time has come goes up, in the order pressed. */
void Runner::ReleaseKeys()
{
    for (int32_t key : schedule_.Released(nowMs_))
        host_.KeyUp(key);
}

void Runner::DriveAuto()
{
    const DriverView view{nowMs_, (s_.startClockMs + nowMs_) / 1000.0, locationM_, speedKmh_, driverBrake_,
                          driverPower_, driverReverser_, host_.PanelArray(), host_.SoundArray()};
    for (const DriverActed& a : auto_->Decide(view)) {
        if (a.action == ActionKind::Press)
            schedule_.Hold(a.value, nowMs_ + 1, BY_AUTO_DRIVER);
        Perform(a, s_.autoDriver.line);
    }
}

/* The scripted driver's entries now due, in file order. */
void Runner::ApplyDriver(double from, double to)
{
    for (size_t i : schedule_.Due(frame_, nowMs_, from, to))
        Act(i);
}

/* The doors the host opened at the start close at the departure time. */
void Runner::CloseStartDoors()
{
    if (nowMs_ < doorsCloseMs_)
        return;
    doorsCloseMs_ = INT64_MAX;
    HostActs(HostDeed::ClosesStartDoors, ActionKind::Doors, 0);
}

/* openBVE acts on a sound only when its value changes, and its copy of the array starts at 0: a loop at full
   volume written in the first frame never starts there. */
void Runner::NoteSilentLoops()
{
    const std::vector<Channel>& channels = s_.fitting.channels;
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].sound && host_.Sound(channels[i].index) == ATS_SOUND_PLAYLOOP) {
            Event e{};
            e.kind = EventKind::Driver;
            e.acted.by = Actor::Host;
            e.acted.deed = HostDeed::SilentLoop;
            e.channel = static_cast<int>(i);
            Emit(std::move(e));
        }
}

/* The frame after Elapse, as every check and every output sees it. */
FrameState Runner::Snapshot()
{
    causes_ = host_.Holders();
    return {frame_,
            nowMs_ / 1000.0,
            host_.state.clockMs,
            locationM_,
            speedKmh_,
            output_,
            driverBrake_,
            driverPower_,
            driverReverser_,
            line_ ? line_->LimitAt(locationM_) : 0.0,
            host_.PanelArray(),
            host_.SoundArray(),
            causes_};
}

/* The train moved by the last frame's output handles: speed, then place; the host's state follows. */
void Runner::MoveTrain()
{
    if (frame_ == 0)
        return;
    const double dtS = s_.frameMs / 1000.0;
    speedKmh_ = static_cast<float>(motion_.Next(speedKmh_, output_, dtS));
    locationM_ += speedKmh_ / 3.6 * dtS;
    host_.state.trainSpeed = static_cast<float>(speedKmh_);
    host_.state.routeLocation = locationM_;
    host_.state.clockMs = static_cast<int32_t>((s_.startClockMs + nowMs_) % s_.host->clockWrapMs);
}

/* Elapse, and what the host then makes of the plug-in's outputs. */
void Runner::Elapse()
{
    output_ = host_.ElapseUnturned();
    if (const std::string refused = s_.host->Refusal(output_, host_.SoundArray()); !refused.empty())
        throw Error(libraryName_, 0,
                    "frame " + std::to_string(frame_) + " (" + Fixed(nowMs_ / 1000.0, 3) + " s): " + refused +
                        "; openBVE would no longer trust the plug-in");
    pluginSpeedKmh_ = host_.state.trainSpeed;
}

/* The sounds played once now continue, as the simulator turns them; the log compares with that. */
void Runner::TurnSounds()
{
    host_.TurnPlayedSounds();
    observer_.SoundsTurned(host_.SoundArray());
}

RunSummary Runner::Run()
{
    Start();
    for (frame_ = 0; static_cast<int64_t>(frame_) * s_.frameMs <= s_.durationMs; ++frame_) {
        nowMs_ = frame_ * s_.frameMs;
        const double from = locationM_;
        MoveTrain();
        if (line_)
            FollowLine(from, locationM_);
        if (frame_ > 0)
            SendBeacons(from, locationM_);
        CloseStartDoors();
        ReleaseKeys();
        if (auto_)
            DriveAuto();
        ApplyDriver(from, locationM_);
        if (line_)
            SendSignal();
        Elapse();
        if (frame_ == 0 && s_.host->soundCopyFromZero)
            NoteSilentLoops();
        const FrameState f = Snapshot();
        observer_.Show(f);
        checks_.Check(f, nowMs_, from, locationM_, atRest_, departed_);
        schedule_.Watch(f, nowMs_);
        for (RunSink* sink : sinks_)
            sink->OnFrame(f);
        TurnSounds();
    }
    checks_.Finish();
    summary_.frames = frame_;
    summary_.passed = checks_.passed();
    summary_.failed = checks_.failed();
    return summary_;
}

/* The host with the library loaded in a train folder of its own, beside the
   scenario's configuration; with a call list, the host writes every call to it. */
std::unique_ptr<PluginHost> LoadedHost(const Scenario& s, const fs::path& library, const std::string& libraryName,
                                       CallList* calls)
{
    PluginHost::SetLibrary(library);
    TrainFolder folder;
    folder.libraryName = library.filename().string();
    folder.hasConfig = !s.config.empty();
    folder.config = s.configBytes;
    folder.calls = calls;
    try {
        auto host = std::make_unique<PluginHost>(folder);
        host->SetLogging(false);
        return host;
    } catch (const TrainFolderError& e) {
        throw Error("footplate", 0, e.what());
    } catch (const PluginLoadError& e) {
        if (!e.entry.empty())
            throw Error(libraryName, 0, "the plug-in lacks the entry point " + e.entry);
        throw Error(libraryName, 0, "cannot be loaded: " + e.reason);
    }
}

} // namespace

RunSummary RunScenario(const Scenario& s, const fs::path& library, const std::string& libraryName,
                       const std::vector<RunSink*>& sinks, bool causes, CallList* calls)
{
    std::unique_ptr<PluginHost> loaded = LoadedHost(s, library, libraryName, calls);
    PluginHost& host = *loaded;
    /* The copy takes the library's path in its train folder, so it reads the same ATS.cfg. */
    Lockstep lockstep(host, causes ? std::make_unique<Twin>(host.Folder() / library.filename()) : nullptr);

    RunInfo info{s.title,          s.file,     library.string(), s.brakeNotches, s.powerNotches,
                 s.frameMs,        s.durationMs / 1000.0, ChannelsWithFiles(s), causes, !s.routeName.empty()};
    for (RunSink* sink : sinks)
        sink->Begin(info);
    RunSummary summary = Runner(s, lockstep, libraryName, sinks).Run();
    for (RunSink* sink : sinks)
        sink->End(summary);
    return summary;
}

} // namespace footplate
