/*
** Writing the trace. Every number goes through std::to_chars in fixed
** notation and the file is written in binary, so the Linux and both Windows
** builds write the same bytes.
**
** The columns are one table: each names its header, says when a run has it,
** bounds the characters of its cell and writes the cell. The header, every
** row and the room a row needs all come from the table.
*/
#include "trace.h"

#include "common/numbers.h"

#include <algorithm>
#include <string>

namespace footplate {

namespace {

/* A number's characters at most: up to 3 decimals of a bounded value, or a 32-bit integer. */
constexpr size_t NUMBER_ROOM = 40;
/* A cause column's characters at most: every party named. */
constexpr size_t CAUSE_ROOM = 200;

/* A CSV field: quoted when it holds a comma, a quote or a line end ("CarDrsOpenLeft,Rght.bmp"). */
std::string Field(const std::string& name)
{
    if (name.find_first_of(",\"\r\n") == std::string::npos)
        return name;
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

/* When a run has a column. */
enum class TraceSink::Has { Always, Causes, Route };

struct TraceSink::Column {
    const char* name;       /* the header's name; null for the fitted channels, one column each */
    Has         has;
    size_t      room;       /* the characters of its cell at most, its comma included; 0: of any length,
                               written apart from the row's room */
    char* (*cell)(TraceSink& t, char* p, const FrameState& f);
};

namespace {

char* Fixed3(char* p, double v) { return PutFixed(p, v, 3); }

} // namespace

char* TraceSink::CauseCell(int handle, char* p, PartySet set)
{
    if (set != shownSets_[handle]) {
        shownSets_[handle] = set;
        shownTexts_[handle] = CauseText(set, "+");
    }
    return std::copy(shownTexts_[handle].begin(), shownTexts_[handle].end(), p);
}

char* TraceSink::ChannelCells(char* p, const FrameState& f) const
{
    for (int i : panel_) {
        p = PutInt(p, f.panel[i]);
        *p++ = ',';
    }
    for (int i : sound_) {
        p = PutInt(p, f.sound[i]);
        *p++ = ',';
    }
    return p;
}

/* The columns in their order. A cell writes its value; the row puts the commas between. */
const TraceSink::Column TraceSink::COLUMNS[] = {
    {"time_s", Has::Always, NUMBER_ROOM, [](TraceSink&, char* p, const FrameState& f) { return Fixed3(p, f.timeS); }},
    {"location_m", Has::Always, NUMBER_ROOM,
     [](TraceSink&, char* p, const FrameState& f) { return Fixed3(p, f.locationM); }},
    {"speed_kmh", Has::Always, NUMBER_ROOM,
     [](TraceSink&, char* p, const FrameState& f) { return Fixed3(p, f.speedKmh); }},
    {"brake", Has::Always, NUMBER_ROOM,
     [](TraceSink&, char* p, const FrameState& f) { return PutInt(p, f.output.brake); }},
    {"power", Has::Always, NUMBER_ROOM,
     [](TraceSink&, char* p, const FrameState& f) { return PutInt(p, f.output.power); }},
    {"reverser", Has::Always, NUMBER_ROOM,
     [](TraceSink&, char* p, const FrameState& f) { return PutInt(p, f.output.reverser); }},
    {"driver_brake", Has::Always, NUMBER_ROOM,
     [](TraceSink&, char* p, const FrameState& f) { return PutInt(p, f.driverBrake); }},
    {"driver_power", Has::Always, NUMBER_ROOM,
     [](TraceSink&, char* p, const FrameState& f) { return PutInt(p, f.driverPower); }},
    {"driver_reverser", Has::Always, NUMBER_ROOM,
     [](TraceSink&, char* p, const FrameState& f) { return PutInt(p, f.driverReverser); }},
    {"brake_by", Has::Causes, CAUSE_ROOM,
     [](TraceSink& t, char* p, const FrameState& f) { return t.CauseCell(0, p, f.causes.brake); }},
    {"power_by", Has::Causes, CAUSE_ROOM,
     [](TraceSink& t, char* p, const FrameState& f) { return t.CauseCell(1, p, f.causes.power); }},
    {"reverser_by", Has::Causes, CAUSE_ROOM,
     [](TraceSink& t, char* p, const FrameState& f) { return t.CauseCell(2, p, f.causes.reverser); }},
    {nullptr, Has::Always, NUMBER_ROOM, nullptr},
    {"line_speed_kmh", Has::Route, NUMBER_ROOM,
     [](TraceSink&, char* p, const FrameState& f) { return Fixed3(p, f.lineSpeedKmh); }},
    {"route", Has::Route, 0, nullptr},
};

TraceSink::TraceSink(const std::filesystem::path& path, const std::string& name) : file_(path, name) {}

void TraceSink::Begin(const RunInfo& info)
{
    for (const Channel& c : info.channels)
        (c.sound ? sound_ : panel_).push_back(c.index);
    std::string header;
    size_t room = 1;   /* the line end */
    for (const Column& column : COLUMNS) {
        if ((column.has == Has::Causes && !info.causes) || (column.has == Has::Route && !info.onRoute))
            continue;
        columns_.push_back(&column);
        if (column.name == nullptr) {
            for (const Channel& c : info.channels)
                header += "," + Field(c.name);
            room += column.room * info.channels.size();
        } else {
            header += "," + std::string(column.name);
            room += column.room;
        }
    }
    file_.Write(header.substr(1) + "\n");
    row_.resize(room);
}

void TraceSink::OnFrame(const FrameState& f)
{
    char* const row = row_.data();
    char* p = row;
    for (const Column* column : columns_) {
        if (column->name == nullptr) {
            p = ChannelCells(p, f);
            continue;
        }
        if (column->room == 0) {
            /* What the train met of the route: most frames nothing, else of any length, so written apart. */
            if (routeMet_.empty()) {
                *p++ = '\n';
                file_.Write(row, static_cast<size_t>(p - row));
            } else {
                file_.Write(row, static_cast<size_t>(p - row));
                file_.Write(Field(routeMet_) + "\n");
                routeMet_.clear();
            }
            return;
        }
        p = column->cell(*this, p, f);
        *p++ = ',';
    }
    p[-1] = '\n';
    file_.Write(row, static_cast<size_t>(p - row));
}

void TraceSink::OnEvent(const Event& e)
{
    if (e.kind != EventKind::Route)
        return;
    if (!routeMet_.empty())
        routeMet_ += "; ";
    routeMet_ += RouteText(e.route);
}

} // namespace footplate
