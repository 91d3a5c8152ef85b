/*
** Writing the trace. Every number goes through std::to_chars in fixed
** notation and the file is written in binary, so the Linux and both Windows
** builds write the same bytes.
*/
#include "trace.h"

#include "common/numbers.h"

#include <algorithm>
#include <string>

namespace footplate {

namespace {

/* A row's characters at most: three numbers of up to 3 decimals and 6 + 512 integers. */
constexpr size_t NUMBER_ROOM = 40;
/* The three cause columns at most: every party named in each. */
constexpr size_t CAUSES_ROOM = 3 * 200;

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

TraceSink::TraceSink(const std::filesystem::path& path, const std::string& name) : file_(path, name) {}

void TraceSink::Begin(const RunInfo& info)
{
    std::string header = "time_s,location_m,speed_kmh,brake,power,reverser,driver_brake,driver_power,driver_reverser";
    causes_ = info.causes;
    if (causes_)
        header += ",brake_by,power_by,reverser_by";
    for (const Channel& c : info.channels) {
        header += "," + Field(c.name);
        (c.sound ? sound_ : panel_).push_back(c.index);
    }
    onRoute_ = info.onRoute;
    if (onRoute_)
        header += ",line_speed_kmh,route";
    header += "\n";
    file_.Write(header);
    row_.resize(NUMBER_ROOM * (9 + panel_.size() + sound_.size()) + CAUSES_ROOM + 400);
}

void TraceSink::OnFrame(const FrameState& f)
{
    char* p = row_.data();
    p = PutFixed(p, f.timeS, 3);
    *p++ = ',';
    p = PutFixed(p, f.locationM, 3);
    *p++ = ',';
    p = PutFixed(p, f.speedKmh, 3);
    for (int32_t v : {f.output.brake, f.output.power, f.output.reverser, f.driverBrake, f.driverPower,
                      f.driverReverser}) {
        *p++ = ',';
        p = PutInt(p, v);
    }
    if (causes_) {
        const PartySet sets[3] = {f.causes.brake, f.causes.power, f.causes.reverser};
        for (int h = 0; h < 3; ++h) {
            if (sets[h] != shownSets_[h]) {
                shownSets_[h] = sets[h];
                shownTexts_[h] = CauseText(sets[h], "+");
            }
            *p++ = ',';
            p = std::copy(shownTexts_[h].begin(), shownTexts_[h].end(), p);
        }
    }
    for (int i : panel_) {
        *p++ = ',';
        p = PutInt(p, f.panel[i]);
    }
    for (int i : sound_) {
        *p++ = ',';
        p = PutInt(p, f.sound[i]);
    }
    if (!onRoute_) {
        *p++ = '\n';
        file_.Write(row_.data(), static_cast<size_t>(p - row_.data()));
        return;
    }
    *p++ = ',';
    p = PutFixed(p, f.lineSpeedKmh, 3);
    *p++ = ',';
    if (routeMet_.empty()) {
        /* Most frames meet nothing of the route. */
        *p++ = '\n';
        file_.Write(row_.data(), static_cast<size_t>(p - row_.data()));
        return;
    }
    file_.Write(row_.data(), static_cast<size_t>(p - row_.data()));
    /* Of any length, so written apart from the row's room. */
    file_.Write(Field(routeMet_) + "\n");
    routeMet_.clear();
}

void TraceSink::OnEvent(const Event& e)
{
    if (e.kind != EventKind::Route)
        return;
    if (!routeMet_.empty())
        routeMet_ += "; ";
    routeMet_ += e.text;
}

} // namespace footplate
