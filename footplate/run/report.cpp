/*
** The run report (see report.h).
**
** The timeline's x axis is the run's planned duration spread over COLUMNS
** pixel columns. Every line of it is a Series fed once per frame; a column
** that saw several values keeps its first, lowest, highest and last, so a
** flashing lamp or a one-frame bell still shows however long the run, and no
** line holds more than four points a column. Markers (beacons, driver actions,
** expectations) are merged per column the same way. Values are kept raw and
** scaled to their row when the page is written, since a row's range is known
** only at the end.
*/
#include "report.h"

#include "log.h"
#include "common/error.h"
#include "common/files.h"
#include "common/numbers.h"
#include "confload.h"
#include "keys/key_reference.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <vector>

namespace footplate {

namespace {

/* Timeline geometry, in CSS pixels. */
constexpr int COLUMNS = 960;     /* width of the plot: one downsampling column per pixel */
constexpr int LABEL_W = 300;     /* left margin that holds the row names: "TPWS brake demand lamp (TPWSLUTSTrip.bmp)" */
constexpr int RIGHT_W = 20;      /* right margin */
constexpr int MARKS_H = 30;      /* strip above the plot, at least: beacon labels and driver actions */
constexpr int LANE_H = 13;       /* one lane of beacon labels */
constexpr int ACTIONS_H = 10;    /* between the lowest lane of labels and the plot: the driver's actions */
constexpr int SPEED_H = 180;     /* speed chart */
constexpr int HANDLE_H = 60;     /* brake chart and power chart */
constexpr int CHANNEL_H = 18;    /* one lamp or sound */
constexpr int ROW_GAP = 8;       /* between charts */
constexpr int AXIS_H = 30;       /* time axis below the plot */
constexpr double CHAR_W = 6.2;   /* the width of an average character of the labels' 11 px font */
constexpr double LABEL_GAP = 8;  /* least room between two beacon labels in one lane */
constexpr int TEXTS_PER_MARK = 4; /* event texts a merged marker lists before it only counts the rest */
/* Event log lines the page holds: a wiper or a raindrop changes every few
   frames, and a browser cannot lay out the hundreds of megabytes of a long
   run's whole log. Failed expectations are listed beyond it. */
constexpr int64_t LOG_LINES = 50000;
constexpr size_t FAILURES_LISTED = 20; /* failed expectations the summary spells out */

std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

/* How loud a sound command draws: sounding (a loop, or the frame of a play) high, else low. */
double SoundLevel(int32_t value)
{
    return value == ATS_SOUND_PLAYLOOP || value == ATS_SOUND_PLAY ? 1.0 : 0.0;
}

const char* KindClass(EventKind kind)
{
    switch (kind) {
    case EventKind::Output: return "output";
    case EventKind::Driver: return "driver";
    case EventKind::Beacon: return "beacon";
    case EventKind::Route: return "route";
    case EventKind::Panel: return "panel";
    case EventKind::Sound: return "sound";
    case EventKind::ExpectPassed: return "pass";
    case EventKind::ExpectFailed: return "fail";
    }
    return "other";
}

struct Point {
    double x;     /* px */
    double value; /* raw */
};

/* One line of the timeline, downsampled to pixel columns. A step line (a
   handle, a lamp) changes at the frame where its value changes; a smooth line
   (the speed) joins its columns. */
class Series {
public:
    explicit Series(bool step) : step_(step) {}

    void Add(int column, double x, double value)
    {
        if (!started_) {
            started_ = true;
            lo_ = hi_ = value;
            current_ = value;
            Emit(x, value);
            Restart(column, x, value);
            return;
        }
        lo_ = std::min(lo_, value);
        hi_ = std::max(hi_, value);
        if (column != col_.index) {
            Close();
            Restart(column, x, step_ ? current_ : value);
        }
        if (step_ && value != col_.last && !col_.moved) {
            col_.moved = true;
            col_.firstX = x;
        }
        col_.lo = std::min(col_.lo, value);
        col_.hi = std::max(col_.hi, value);
        col_.last = value;
        col_.lastX = x;
    }

    /* Ends the line at x, the end of the run. */
    void Finish(double x)
    {
        if (!started_)
            return;
        Close();
        Emit(x, current_);
    }

    double Lowest() const { return lo_; }
    double Highest() const { return hi_; }
    const std::vector<Point>& Points() const { return points_; }

private:
    struct Column {
        int index = -1;
        double firstX = 0, first = 0, lo = 0, hi = 0, lastX = 0, last = 0;
        bool moved = false; /* a step line: its value changed in this column */
    };

    void Restart(int column, double x, double value)
    {
        col_ = Column{column, x, value, value, value, x, value, false};
    }

    void Emit(double x, double value)
    {
        if (!points_.empty() && points_.back().x == x && points_.back().value == value)
            return;
        points_.push_back({x, value});
    }

    void Close()
    {
        if (step_) {
            if (col_.moved) {
                Emit(col_.firstX, current_);
                Emit(col_.firstX, col_.lo);
                Emit(col_.firstX, col_.hi);
                Emit(col_.firstX, col_.last);
            }
        } else {
            const double low = std::min(col_.first, col_.last), high = std::max(col_.first, col_.last);
            const double mid = (col_.firstX + col_.lastX) / 2;
            Emit(col_.firstX, col_.first);
            if (col_.lo < low)
                Emit(mid, col_.lo);
            if (col_.hi > high)
                Emit(mid, col_.hi);
            Emit(col_.lastX, col_.last);
        }
        current_ = col_.last;
    }

    bool step_;
    bool started_ = false;
    double current_ = 0;    /* the value at the end of the last closed column */
    double lo_ = 0, hi_ = 0; /* over the whole run */
    Column col_;
    std::vector<Point> points_;
};

/* Marks of one kind on the timeline, merged per column. */
class Marks {
public:
    struct Mark {
        int column;
        double x;          /* px */
        std::string title; /* the events' texts, one a line */
        int texts = 0;     /* texts in title */
        int more = 0;      /* further events in this column, only counted */
    };

    void Add(int column, double x, const std::string& text)
    {
        if (!marks_.empty() && marks_.back().column == column) {
            Mark& m = marks_.back();
            if (m.texts < TEXTS_PER_MARK) {
                m.title += "\n" + text;
                ++m.texts;
            } else {
                ++m.more;
            }
            return;
        }
        marks_.push_back({column, x, text, 1, 0});
    }

    const std::vector<Mark>& List() const { return marks_; }

private:
    std::vector<Mark> marks_;
};

/* The fill of each party's shading in the brake and power rows, in Party order. */
const char* const CAUSE_FILLS[] = {
    "#e53935", /* AWS */
    "#8e24aa", /* TPWS */
    "#fb8c00", /* vigilance */
    "#fdd835", /* overspeed */
    "#43a047", /* doors */
    "#6d4c41", /* neutral */
    "#1e88e5", /* gap */
    "#546e7a", /* engine kill */
    "#00acc1", /* brake interlock */
    "#7cb342", /* gearbox */
    "#5e35b1", /* steam */
    "#d81b60", /* tank */
    "#f4511e", /* temperature */
    "#3949ab", /* moved at speed */
};
static_assert(std::size(CAUSE_FILLS) == static_cast<size_t>(Party::Count), "one fill per party");

/* Who held a handle over the run, as spans of the timeline that start where
   the set of parties changed. A column in which it changed several times
   keeps one span, holding every party of that column, so a trip of one frame
   still shows however long the run, and no handle has more spans than columns. */
class CauseBands {
public:
    struct Span {
        int column;
        double x;         /* px */
        double startS;    /* s */
        PartySet parties; /* 0: the driver alone */
    };

    void Add(int column, double x, double timeS, PartySet parties)
    {
        if (started_ && parties == current_)
            return;
        started_ = true;
        current_ = parties;
        used_ |= parties;
        if (!spans_.empty() && spans_.back().column == column)
            spans_.back().parties |= parties;
        else
            spans_.push_back({column, x, timeS, parties});
    }

    const std::vector<Span>& Spans() const { return spans_; }
    /* Every party that held the handle at some time. */
    PartySet Used() const { return used_; }

private:
    bool started_ = false;
    PartySet current_ = 0;
    PartySet used_ = 0;
    std::vector<Span> spans_;
};

std::string Title(const Marks::Mark& m)
{
    std::string t = m.title;
    if (m.more > 0)
        t += "\nand " + std::to_string(m.more) + " more";
    return Escape(t);
}

/* One row of lamps and sounds: a channel, or the run of raindrops as the
   number lit, or the raindrop sounds as one that sounds when any does. */
struct Row {
    std::string name;              /* the first channel's name: the row's data-row */
    std::string label;             /* what it is, then the name: "AWS indicator (AWSAlrm.bmp)" */
    bool sound = false;
    bool count = false;            /* drawn as the number of its channels lit */
    std::vector<size_t> members;   /* its channels, by index into RunInfo::channels */
    std::vector<int32_t> firstRaw; /* each member's value in the first frame */
    bool changed = false;          /* a member's value differed from its first since */
    Series series{true};
};

/* The rows for a run's channels, in channel order: the drops and the raindrop sounds one row each. */
std::vector<Row> RowsFor(const std::vector<Channel>& channels)
{
    std::vector<Row> rows;
    for (size_t i = 0; i < channels.size(); ++i) {
        const Channel& ch = channels[i];
        const bool run = ch.key == OPT_RainDrop1_bmp || ch.key == OPT_RainDrop_wav;
        if (run && !rows.empty() && channels[rows.back().members[0]].key == ch.key) {
            rows.back().members.push_back(i);
            continue;
        }
        Row row;
        row.name = ch.name;
        row.sound = ch.sound;
        row.count = run && !ch.sound;
        const std::string what = PlacedName(ch.key, ch.value);
        const std::string& shown = ch.file.empty() ? ch.name : ch.file;
        row.label = what.empty() ? shown : what + (row.count ? " lit" : "") + " (" + shown + ")";
        row.members.push_back(i);
        rows.push_back(std::move(row));
    }
    for (Row& row : rows)
        row.firstRaw.assign(row.members.size(), 0);
    return rows;
}

/* A label's width in px, estimated from its characters (UTF-8 continuation bytes aside). */
double LabelWidth(const std::string& text)
{
    size_t chars = 0;
    for (unsigned char c : text)
        chars += (c & 0xC0) != 0x80;
    return CHAR_W * static_cast<double>(chars);
}

/* A round step for the speed axis over range, giving about target ticks. */
double NiceStep(double range, int target)
{
    if (!(range > 0))
        return 1;
    const double rough = range / target;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (f * magnitude >= rough)
            return f * magnitude;
    return 10 * magnitude;
}

/* The decimals that write every multiple of step exactly (2.5 needs one). */
int Decimals(double step)
{
    int decimals = 0;
    for (double scaled = step; decimals < 3 && std::fabs(scaled - std::round(scaled)) > 1e-9; scaled *= 10)
        ++decimals;
    return decimals;
}

/* A step for the time axis, in seconds, that reads on a clock: about ten ticks. */
double TimeStep(double durationS)
{
    for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0})
        if (durationS / step <= 10)
            return step;
    return 3600.0 * std::ceil(durationS / 36000.0);
}

/* "m:ss" for a time axis label. */
std::string Clock(double seconds)
{
    const long total = std::lround(seconds);
    const long s = total % 60;
    return std::to_string(total / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

/* The points of a series as an SVG points list, value lo at y bottom and hi at y top. */
std::string PointList(const std::vector<Point>& points, double lo, double hi, double bottom, double top)
{
    std::string out;
    const double span = hi > lo ? hi - lo : 1;
    for (const Point& p : points) {
        if (!out.empty())
            out += ' ';
        out += Fixed(p.x, 1) + "," + Fixed(bottom - (p.value - lo) / span * (bottom - top), 1);
    }
    return out;
}

const char* STYLE = R"(body{font:14px/1.4 system-ui,sans-serif;margin:24px;color:#222;background:#fff}
h1{font-size:22px;margin:0 0 4px}h2{font-size:17px;margin:24px 0 8px}
.status{font-weight:600;font-size:16px;margin:4px 0 12px}.status.pass{color:#1a7f37}.status.fail{color:#c62828}
ul.failures,ul.dangers{color:#c62828;margin:10px 0 0;padding-left:20px}ul.dangers{font-weight:600}
dl{display:grid;grid-template-columns:max-content auto;gap:2px 16px;margin:0}dt{color:#666}dd{margin:0}
svg{display:block;background:#fff;border:1px solid #ddd}
svg text{font:11px system-ui,sans-serif;fill:#333}svg .name{text-anchor:end}
.grid{stroke:#eee;stroke-width:1}.frame{fill:none;stroke:#bbb}
.series{fill:none;stroke-width:1.5;stroke-linejoin:round}
.speed .series{stroke:#1f5fbf;stroke-width:2}.handle .series.output{stroke:#222}
.handle .series.driver{stroke:#e08a00;stroke-dasharray:4 3}
.lamp .series{stroke:#7a4fbf}.sound .series{stroke:#0f8a7a}
.beacon line{stroke:#5b8def;stroke-dasharray:2 3}.beacon text{fill:#2b5cb8}svg .row .key{fill:#888}
.speed .series.line-speed{stroke:#9aa5b1;stroke-width:3;opacity:.6}
.station line{stroke:#6d4c41;stroke-width:1.5}.station text{fill:#6d4c41;font-weight:600}
.danger line{stroke:#d32f2f;stroke-width:3}.danger text{fill:#d32f2f;font-weight:700}
.driver path{fill:#e08a00}.pass path{fill:#1a7f37}
.fail line{stroke:#d32f2f;stroke-width:2}.fail path{fill:#d32f2f}
.cause rect{fill-opacity:.3}.legend.causes b{display:inline-block;width:14px;height:10px;opacity:.6;margin:0 4px 0 8px}
.legend span{margin-right:16px}.legend i{display:inline-block;width:24px;height:0;border-top:2px solid;vertical-align:middle;margin-right:4px}
pre.log{font:12px/1.35 ui-monospace,monospace;background:#fafafa;border:1px solid #ddd;padding:8px;overflow-x:auto}
pre.log .fail{color:#c62828;font-weight:600}pre.log .pass{color:#1a7f37}pre.log .beacon{color:#2b5cb8}pre.log .driver{color:#a35f00}pre.log .route{color:#6d4c41}
)";

} // namespace

/* Everything one report holds from its making to Commit. */
struct ReportSink::State {
    std::unique_ptr<OutputFile> page;
    std::ostringstream pageText; /* the page as End writes it */
    std::string log;        /* the event log's lines as the page shows them, at most LOG_LINES and the failures */

    RunInfo info;
    double durationS = 1;   /* s spread over the plot's width */
    double lastTimeS = 0;   /* s, the last frame's */

    Series speed{false};
    Series lineSpeed{false};    /* the route's limit under the train, km/h; fed on a route only */
    Series brake{true}, driverBrake{true};
    Series power{true}, driverPower{true};
    CauseBands brakeBy, powerBy;  /* with the causes known */
    std::vector<Row> rows;  /* the lamps and sounds */
    bool sawFrame = false;
    int64_t logLines = 0;       /* lines in log */
    int64_t logLeftOut = 0;     /* events past LOG_LINES not written */
    StepsLeftOut leftOut{false}; /* the wiper's, the raindrops' and the gauges' steps not in the log */

    Marks beacons, actions, passes, failures;
    struct BeaconLabel {
        double x;          /* px */
        std::string text;  /* "AWS, signal 0: warning" */
    };
    std::vector<BeaconLabel> beaconLabels; /* one per beacon passed, every one shown */
    struct StationMark {
        double x;          /* px */
        std::string name;  /* the station's name; empty for a departure, which is marked unnamed */
        std::string text;  /* the log's words */
    };
    std::vector<StationMark> stations; /* the route's stations passed and stood at */
    std::vector<StationMark> dangers;  /* the signals passed at danger */
    std::vector<std::string> dangerLines; /* the same, for the summary: "12.340 s: signal, ..." */
    std::vector<std::string> failureLines; /* the first FAILURES_LISTED failures, for the summary */

    int Column(double t) const
    {
        const double c = std::floor(t / durationS * COLUMNS);
        return static_cast<int>(std::clamp(c, 0.0, COLUMNS - 1.0));
    }
    double X(double t) const { return LABEL_W + std::clamp(t / durationS, 0.0, 1.0) * COLUMNS; }

    /* Where the timeline's rows lie, in px from its top: speed, brake, power,
       then every channel that changed. */
    struct Layout {
        std::vector<size_t> shown;   /* the rows drawn, by index into rows */
        std::vector<double> labelX;  /* where each beacon label starts, px */
        std::vector<int> labelLane;  /* its lane above the plot, 0 the nearest */
        int plotTop, speedBottom, brakeTop, brakeBottom, powerTop, powerBottom, channelsTop, plotBottom;
        int width, height, plotRight;
    };
    Layout Rows() const;
    /* The page, part by part, in the order End writes them. */
    void WriteHeader(const RunSummary& summary);
    void WriteAxis(const Layout& l);
    void WriteSpeed(const Layout& l);
    void WriteHandles(const Layout& l);
    void WriteCauses(const char* handle, const CauseBands& by, int top, int bottom);
    void WriteChannels(const Layout& l);
    void WriteMarks(const Layout& l);
    /* The event log and the closing verdict, then the whole page to its file; throws Error when it cannot take it. */
    void WriteLog(const RunSummary& summary);
};


/* A page never committed (the plug-in could not be loaded) leaves nothing behind: see OutputFile. */
ReportSink::~ReportSink() = default;

ReportSink::ReportSink(const std::string& path, bool verbose) : s_(std::make_unique<State>())
{
    s_->leftOut = StepsLeftOut(verbose);
    s_->page = std::make_unique<OutputFile>(PathOf(path), path);
}

void ReportSink::Commit()
{
    s_->page->Commit();
}

void ReportSink::Begin(const RunInfo& info)
{
    s_->info = info;
    s_->durationS = info.durationS > 0 ? info.durationS : 1;
    s_->rows = RowsFor(info.channels);
    s_->leftOut.Begin(s_->info.channels);
}

void ReportSink::OnEvent(const Event& event)
{
    State& s = *s_;
    if (s.leftOut.Take(event))
        return;   /* a step of the windscreen or a gauge: the timeline draws it from the frames */
    std::string text = EventText(s.info, event);
    if (event.kind == EventKind::ExpectFailed)
        text += "; seen: " + event.seen;
    if (s.logLines < LOG_LINES || event.kind == EventKind::ExpectFailed) {
        s.log += "<span class=\"" + std::string(KindClass(event.kind)) + "\">" +
                 WhenWhere(event.timeS, event.locationM, event.speedKmh) + "  " + Escape(text) + "</span>\n";
        ++s.logLines;
    } else {
        ++s.logLeftOut;
    }

    const int column = s.Column(event.timeS);
    const double x = s.X(event.timeS);
    switch (event.kind) {
    case EventKind::Beacon:
        s.beacons.Add(column, x, text);
        s.beaconLabels.push_back({x, event.label.empty() ? BeaconTypeName(event.beacon.type) : event.label});
        break;
    case EventKind::Driver: s.actions.Add(column, x, text); break;
    case EventKind::Route:
        /* Named where the train stood or passed it; the departure marked unnamed. */
        if (event.route.mark == MARK_STATION || event.route.mark == MARK_STAND)
            s.stations.push_back({x, StationLabel(event.route), text});
        if (event.route.mark == MARK_DEPART)
            s.stations.push_back({x, "", text});
        if (event.route.mark == MARK_PASSED_AT_DANGER) {
            s.dangers.push_back({x, "passed at danger", text});
            s.dangerLines.push_back(Fixed(event.timeS, 3) + " s, " + Fixed(event.locationM, 1) + " m: " + text);
        }
        break;
    case EventKind::ExpectPassed: s.passes.Add(column, x, text); break;
    case EventKind::ExpectFailed:
        s.failures.Add(column, x, text);
        if (s.failureLines.size() < FAILURES_LISTED)
            s.failureLines.push_back("line " + std::to_string(event.line) + ", " + Fixed(event.timeS, 3) + " s, " +
                                     Fixed(event.locationM, 1) + " m: expected " + event.expected + "; seen " +
                                     event.seen);
        break;
    default: break;
    }
}

void ReportSink::OnFrame(const FrameState& frame)
{
    State& s = *s_;
    const int column = s.Column(frame.timeS);
    const double x = s.X(frame.timeS);
    s.lastTimeS = frame.timeS;
    s.speed.Add(column, x, frame.speedKmh);
    if (s.info.onRoute)
        s.lineSpeed.Add(column, x, frame.lineSpeedKmh);
    s.brake.Add(column, x, frame.output.brake);
    s.driverBrake.Add(column, x, frame.driverBrake);
    s.power.Add(column, x, frame.output.power);
    s.driverPower.Add(column, x, frame.driverPower);
    if (s.info.causes) {
        s.brakeBy.Add(column, x, frame.timeS, frame.causes.brake);
        s.powerBy.Add(column, x, frame.timeS, frame.causes.power);
    }
    for (Row& row : s.rows) {
        double value = 0;
        for (size_t m = 0; m < row.members.size(); ++m) {
            const Channel& ch = s.info.channels[row.members[m]];
            const int32_t raw = ch.sound ? frame.sound[ch.index] : frame.panel[ch.index];
            if (!s.sawFrame)
                row.firstRaw[m] = raw;
            else if (raw != row.firstRaw[m])
                row.changed = true;
            value = row.count ? value + (raw != 0) : ch.sound ? std::max(value, SoundLevel(raw)) : raw;
        }
        row.series.Add(column, x, value);
    }
    s.sawFrame = true;
}

ReportSink::State::Layout ReportSink::State::Rows() const
{
    Layout l;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].changed)
            l.shown.push_back(i);
    /* Each beacon's label to the right of its line (to the left near the
       end), in the nearest lane where it overlaps no other. */
    std::vector<double> laneEnd;
    for (const BeaconLabel& b : beaconLabels) {
        const double width = LabelWidth(b.text);
        const double start = b.x + 3 + width <= LABEL_W + COLUMNS + RIGHT_W ? b.x + 3 : b.x - 3 - width;
        size_t lane = 0;
        while (lane < laneEnd.size() && laneEnd[lane] + LABEL_GAP > start)
            ++lane;
        if (lane == laneEnd.size())
            laneEnd.push_back(0);
        laneEnd[lane] = start + width;
        l.labelX.push_back(start);
        l.labelLane.push_back(static_cast<int>(lane));
    }
    l.plotTop = std::max(MARKS_H, static_cast<int>(laneEnd.size()) * LANE_H + ACTIONS_H + 6);
    l.speedBottom = l.plotTop + SPEED_H;
    l.brakeTop = l.speedBottom + ROW_GAP;
    l.brakeBottom = l.brakeTop + HANDLE_H;
    l.powerTop = l.brakeBottom + ROW_GAP;
    l.powerBottom = l.powerTop + HANDLE_H;
    l.channelsTop = l.powerBottom + ROW_GAP;
    l.plotBottom = l.channelsTop + static_cast<int>(l.shown.size()) * CHANNEL_H;
    l.width = LABEL_W + COLUMNS + RIGHT_W;
    l.height = l.plotBottom + AXIS_H;
    l.plotRight = LABEL_W + COLUMNS;
    return l;
}

void ReportSink::State::WriteHeader(const RunSummary& summary)
{
    std::ostream& o = pageText;
    const bool passed = summary.failed == 0;
    const std::string verdict = Verdict(summary);
    const std::string title = Escape(RunTitle(info));
    o << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" << title
      << " \xE2\x80\x94 footplate run</title>\n<style>\n" << STYLE << "</style>\n</head>\n<body>\n";
    o << "<header>\n<h1>" << title << "</h1>\n<p class=\"status " << (passed ? "pass" : "fail")
      << "\">" << verdict << "</p>\n<dl>\n";
    o << "<dt>Scenario</dt><dd>" << Escape(info.scenarioFile) << "</dd>\n";
    o << "<dt>Plug-in</dt><dd>" << Escape(info.plugin) << "</dd>\n";
    o << "<dt>Train</dt><dd>" << info.brakeNotches << " brake notches (" << info.brakeNotches + 1
      << " emergency), " << info.powerNotches << " power notches</dd>\n";
    o << "<dt>Run</dt><dd>" << summary.frames << " frames of " << info.frameMs << " ms, "
      << Fixed(lastTimeS, 3) << " s of " << Fixed(info.durationS, 3) << " s planned</dd>\n";
    o << "</dl>\n";
    if (!dangerLines.empty()) {
        o << "<ul class=\"dangers\">\n";
        for (const std::string& line : dangerLines)
            o << "<li>" << Escape(line) << "</li>\n";
        o << "</ul>\n";
    }
    if (!failureLines.empty()) {
        o << "<ul class=\"failures\">\n";
        for (const std::string& line : failureLines)
            o << "<li>" << Escape(line) << "</li>\n";
        if (summary.failed > static_cast<int>(failureLines.size()))
            o << "<li>and " << summary.failed - static_cast<int>(failureLines.size()) << " more</li>\n";
        o << "</ul>\n";
    }
    o << "</header>\n";
}

void ReportSink::State::WriteAxis(const Layout& l)
{
    std::ostream& o = pageText;
    o << "<section>\n<h2>Timeline</h2>\n<svg id=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"timeline of the run\" width=\"" << l.width
      << "\" height=\"" << l.height << "\" viewBox=\"0 0 " << l.width << " " << l.height << "\">\n";

    /* Time grid and axis. */
    const double step = TimeStep(durationS);
    o << "<g class=\"axis\">\n";
    for (double t = 0; t <= durationS + 1e-9; t += step) {
        const std::string x = Fixed(X(t), 1);
        o << "<line class=\"grid\" x1=\"" << x << "\" y1=\"" << l.plotTop << "\" x2=\"" << x << "\" y2=\""
          << l.plotBottom << "\"/><text x=\"" << x << "\" y=\"" << l.plotBottom + 16
          << "\" text-anchor=\"middle\">" << Clock(t) << "</text>\n";
    }
    o << "<text x=\"" << l.plotRight << "\" y=\"" << l.plotBottom + 28 << "\" text-anchor=\"end\">time (min:s)</text>\n";
    o << "</g>\n";
}

void ReportSink::State::WriteSpeed(const Layout& l)
{
    std::ostream& o = pageText;
    /* Speed chart, with its own grid. */
    double lo = std::min(0.0, speed.Lowest()), hi = std::max(0.0, speed.Highest());
    if (info.onRoute)
        hi = std::max(hi, lineSpeed.Highest());
    const double speedStep = NiceStep(hi - lo > 0 ? hi - lo : 10, 5);
    lo = std::floor(lo / speedStep) * speedStep;
    hi = std::ceil(hi / speedStep) * speedStep;
    if (hi <= lo)
        hi = lo + speedStep;
    o << "<g class=\"row speed\" data-row=\"speed\">\n";
    for (double v = lo; v <= hi + 1e-9; v += speedStep) {
        const std::string y = Fixed(l.speedBottom - (v - lo) / (hi - lo) * SPEED_H, 1);
        o << "<line class=\"grid\" x1=\"" << LABEL_W << "\" y1=\"" << y << "\" x2=\"" << l.plotRight << "\" y2=\"" << y
          << "\"/><text class=\"name\" x=\"" << LABEL_W - 6 << "\" y=\"" << y << "\" dy=\"4\">" << Fixed(v, Decimals(speedStep))
          << "</text>\n";
    }
    o << "<text class=\"name\" x=\"" << LABEL_W - 40 << "\" y=\"" << l.plotTop + SPEED_H / 2 << "\">speed km/h</text>\n";
    o << "<rect class=\"frame\" x=\"" << LABEL_W << "\" y=\"" << l.plotTop << "\" width=\"" << COLUMNS
      << "\" height=\"" << SPEED_H << "\"/>\n";
    /* The line speed first, so the train's speed is drawn over it. */
    if (info.onRoute)
        o << "<polyline class=\"series line-speed\" points=\""
          << PointList(lineSpeed.Points(), lo, hi, l.speedBottom, l.plotTop) << "\"/>\n";
    o << "<polyline class=\"series\" points=\"" << PointList(speed.Points(), lo, hi, l.speedBottom, l.plotTop)
      << "\"/>\n</g>\n";
}

void ReportSink::State::WriteHandles(const Layout& l)
{
    std::ostream& o = pageText;
    /* Brake and power: the output solid, the driver's handle dashed, over
       the shading of whoever else held the handle. */
    auto handleRow = [&](const char* name, const char* label, const Series& out, const Series& driver,
                         const CauseBands& by, int top, int bottom, int highest) {
        o << "<g class=\"row handle\" data-row=\"" << name << "\">\n";
        o << "<rect class=\"frame\" x=\"" << LABEL_W << "\" y=\"" << top << "\" width=\"" << COLUMNS
          << "\" height=\"" << bottom - top << "\"/>\n";
        WriteCauses(name, by, top, bottom);
        o << "<text class=\"name\" x=\"" << LABEL_W - 6 << "\" y=\"" << (top + bottom) / 2 << "\" dy=\"4\">" << label
          << "</text>\n";
        o << "<text class=\"name\" x=\"" << LABEL_W - 6 << "\" y=\"" << top + 9 << "\">" << highest << "</text>\n";
        o << "<text class=\"name\" x=\"" << LABEL_W - 6 << "\" y=\"" << bottom << "\">0</text>\n";
        o << "<polyline class=\"series driver\" points=\""
          << PointList(driver.Points(), 0, highest, bottom - 2, top + 2) << "\"/>\n";
        o << "<polyline class=\"series output\" points=\"" << PointList(out.Points(), 0, highest, bottom - 2, top + 2)
          << "\"/>\n</g>\n";
    };
    handleRow("brake", "brake", brake, driverBrake, brakeBy, l.brakeTop, l.brakeBottom, info.brakeNotches + 1);
    handleRow("power", "power", power, driverPower, powerBy, l.powerTop, l.powerBottom, info.powerNotches);
}

/* Each span held by parties other than the driver, one stripe of the row's
   height per party in their order, with who and when in its tooltip. */
void ReportSink::State::WriteCauses(const char* handle, const CauseBands& by, int top, int bottom)
{
    std::ostream& o = pageText;
    const std::vector<CauseBands::Span>& spans = by.Spans();
    for (size_t i = 0; i < spans.size(); ++i) {
        const CauseBands::Span& span = spans[i];
        if (span.parties == 0)
            continue;
        const bool last = i + 1 == spans.size();
        const double endX = last ? X(lastTimeS) : spans[i + 1].x;
        const double endS = last ? lastTimeS : spans[i + 1].startS;
        int stripes = 0;
        for (PartySet rest = span.parties; rest != 0; rest &= rest - 1)
            ++stripes;
        const double stripeH = static_cast<double>(bottom - top) / stripes;
        o << "<g class=\"cause\"><title>" << handle << " held by " << Escape(CauseText(span.parties)) << ", "
          << Fixed(span.startS, 3) << " s to " << Fixed(endS, 3) << " s</title>";
        int stripe = 0;
        for (size_t k = 0; k < static_cast<size_t>(Party::Count); ++k) {
            if ((span.parties & PartyBit(static_cast<Party>(k))) == 0)
                continue;
            o << "<rect x=\"" << Fixed(span.x, 1) << "\" y=\"" << Fixed(top + stripe * stripeH, 1) << "\" width=\""
              << Fixed(std::max(endX - span.x, 1.0), 1) << "\" height=\"" << Fixed(stripeH, 1) << "\" fill=\""
              << CAUSE_FILLS[k] << "\"/>";
            ++stripe;
        }
        o << "</g>\n";
    }
}

void ReportSink::State::WriteChannels(const Layout& l)
{
    std::ostream& o = pageText;
    /* One row per lamp and sound that changed, each scaled to its own range. */
    for (size_t r = 0; r < l.shown.size(); ++r) {
        const Row& row = rows[l.shown[r]];
        const Series& series = row.series;
        const int top = l.channelsTop + static_cast<int>(r) * CHANNEL_H;
        const int bottom = top + CHANNEL_H;
        const double rlo = row.sound ? 0.0 : series.Lowest(), rhi = row.sound ? 1.0 : series.Highest();
        o << "<g class=\"row " << (row.sound ? "sound" : "lamp") << "\" data-row=\"" << Escape(row.name) << "\">\n";
        o << "<title>" << Escape(row.label) << (row.sound ? ", sound " : ", panel ");
        for (size_t m = 0; m < row.members.size(); ++m)
            o << (m == 0 ? "" : m + 1 == row.members.size() ? " and " : ", ") << info.channels[row.members[m]].index;
        if (!row.sound)
            o << (row.count ? ", " : ": ") << Fixed(rlo, 0) << " to " << Fixed(rhi, 0) << (row.count ? " lit" : "");
        o << "</title>\n";
        if (r % 2 == 1)
            o << "<rect x=\"" << LABEL_W << "\" y=\"" << top << "\" width=\"" << COLUMNS << "\" height=\""
              << CHANNEL_H << "\" fill=\"#f7f7f7\"/>\n";
        const size_t open = row.label.rfind(" (");
        o << "<text class=\"name\" x=\"" << LABEL_W - 6 << "\" y=\"" << bottom - 5 << "\">";
        if (open == std::string::npos)
            o << Escape(row.label);
        else
            o << Escape(row.label.substr(0, open)) << " <tspan class=\"key\">" << Escape(row.label.substr(open + 1))
              << "</tspan>";
        o << "</text>\n";
        o << "<polyline class=\"series\" points=\"" << PointList(series.Points(), rlo, rhi, bottom - 3, top + 3)
          << "\"/>\n</g>\n";
    }
}

void ReportSink::State::WriteMarks(const Layout& l)
{
    std::ostream& o = pageText;
    /* Marks: beacons across the plot with their names above, driver actions
       above the plot, expectations below it, failures in red across it all. */
    o << "<g class=\"beacon\">\n";
    for (const Marks::Mark& m : beacons.List()) {
        const std::string x = Fixed(m.x, 1);
        o << "<g><title>" << Title(m) << "</title><line x1=\"" << x << "\" y1=\"" << l.plotTop - ACTIONS_H << "\" x2=\""
          << x << "\" y2=\"" << l.plotBottom << "\"/></g>\n";
    }
    /* Every beacon's label, in its lane, with a line down to the plot. */
    for (size_t i = 0; i < beaconLabels.size(); ++i) {
        const int baseline = l.plotTop - ACTIONS_H - 3 - l.labelLane[i] * LANE_H;
        const std::string x = Fixed(beaconLabels[i].x, 1);
        o << "<g class=\"label\"><line x1=\"" << x << "\" y1=\"" << baseline - 9 << "\" x2=\"" << x << "\" y2=\""
          << l.plotTop - ACTIONS_H << "\"/><text x=\"" << Fixed(l.labelX[i], 1) << "\" y=\"" << baseline << "\">"
          << Escape(beaconLabels[i].text) << "</text></g>\n";
    }
    o << "</g>\n<g class=\"station\">\n";
    for (const StationMark& m : stations) {
        const std::string x = Fixed(m.x, 1);
        o << "<g><title>" << Escape(m.text) << "</title><line x1=\"" << x << "\" y1=\"" << l.plotTop << "\" x2=\""
          << x << "\" y2=\"" << l.speedBottom << "\"/>";
        if (!m.name.empty())
            o << "<text x=\"" << Fixed(m.x + 3, 1) << "\" y=\"" << l.plotTop + 12 << "\">" << Escape(m.name) << "</text>";
        o << "</g>\n";
    }
    if (!dangers.empty())
        o << "</g>\n<g class=\"danger\">\n";
    for (const StationMark& m : dangers) {
        const std::string x = Fixed(m.x, 1);
        o << "<g><title>" << Escape(m.text) << "</title><line x1=\"" << x << "\" y1=\"" << l.plotTop << "\" x2=\""
          << x << "\" y2=\"" << l.plotBottom << "\"/><text x=\"" << Fixed(m.x + 3, 1) << "\" y=\"" << l.plotTop + 24
          << "\">" << Escape(m.name) << "</text></g>\n";
    }
    o << "</g>\n<g class=\"driver\">\n";
    for (const Marks::Mark& m : actions.List())
        o << "<path d=\"M" << Fixed(m.x, 1) << " " << l.plotTop << "l-4 -7h8z\"><title>" << Title(m)
          << "</title></path>\n";
    o << "</g>\n<g class=\"pass\">\n";
    for (const Marks::Mark& m : passes.List())
        o << "<path d=\"M" << Fixed(m.x, 1) << " " << l.plotBottom << "l-4 7h8z\"><title>" << Title(m)
          << "</title></path>\n";
    o << "</g>\n<g class=\"fail\">\n";
    for (const Marks::Mark& m : failures.List()) {
        const std::string x = Fixed(m.x, 1);
        o << "<g><title>" << Title(m) << "</title><line x1=\"" << x << "\" y1=\"" << l.plotTop << "\" x2=\"" << x
          << "\" y2=\"" << l.plotBottom << "\"/><path d=\"M" << x << " " << l.plotBottom << "l-5 9h10z\"/></g>\n";
    }
    o << "</g>\n</svg>\n";
    o << "<p class=\"legend\"><span><i style=\"color:#222\"></i>output handle</span>"
         "<span><i style=\"color:#e08a00;border-top-style:dashed\"></i>driver's handle</span>"
         "<span><i style=\"color:#5b8def;border-top-style:dotted\"></i>beacon</span>"
      << (info.onRoute ? "<span><i style=\"color:#9aa5b1;border-top-width:3px\"></i>line speed</span>"
                         "<span><i style=\"color:#6d4c41\"></i>station</span>"
                       : "")
      << "<span style=\"color:#e08a00\">&#9660; driver action</span>"
         "<span style=\"color:#1a7f37\">&#9650; expectation held</span>"
         "<span style=\"color:#d32f2f\">&#9650; expectation failed</span></p>\n";
    /* The shading's key: every party that held the brake or the power in this run. */
    const PartySet used = brakeBy.Used() | powerBy.Used();
    if (used != 0) {
        o << "<p class=\"legend causes\">brake and power held by:";
        for (size_t k = 0; k < static_cast<size_t>(Party::Count); ++k)
            if (used & PartyBit(static_cast<Party>(k)))
                o << " <span><b style=\"background:" << CAUSE_FILLS[k] << "\"></b>"
                  << Escape(PartyName(static_cast<Party>(k))) << "</span>";
        o << "</p>\n";
    }
    o << "</section>\n";
}

void ReportSink::State::WriteLog(const RunSummary& summary)
{
    std::ostream& o = pageText;
    const bool passed = summary.failed == 0;
    const std::string verdict = Verdict(summary);
    /* The event log, as it was written during the run. */
    o << "<section>\n<h2>Event log</h2>\n<pre class=\"log\">";
    o << log << "</pre>\n";
    for (const std::string& said : leftOut.Said())
        o << "<p>" << Escape(said) << " here: footplate run --verbose keeps them.</p>\n";
    if (logLeftOut > 0)
        o << "<p>" << logLeftOut << " later events are left out here (failed expectations excepted); "
          << "footplate run prints them all.</p>\n";
    o << "<p class=\"status " << (passed ? "pass" : "fail") << "\">" << verdict << "</p>\n</section>\n"
      << "</body>\n</html>\n";
    page->Write(pageText.str());
}

void ReportSink::End(const RunSummary& summary)
{
    State& s = *s_;
    const double endX = s.X(s.lastTimeS);
    s.speed.Finish(endX);
    s.lineSpeed.Finish(endX);
    s.brake.Finish(endX);
    s.driverBrake.Finish(endX);
    s.power.Finish(endX);
    s.driverPower.Finish(endX);
    for (Row& row : s.rows)
        row.series.Finish(endX);

    const State::Layout rows = s.Rows();
    s.WriteHeader(summary);
    s.WriteAxis(rows);
    s.WriteSpeed(rows);
    s.WriteHandles(rows);
    s.WriteChannels(rows);
    s.WriteMarks(rows);
    s.WriteLog(summary);
}
} // namespace footplate
