/*
** Writing the trace. Every number goes through std::to_chars in fixed
** notation and the file is written in binary, so the Linux and both Windows
** builds write the same bytes.
*/
#include "trace.h"

#include "common/error.h"
#include "common/files.h"
#include "common/numbers.h"

namespace footplate {

namespace {

/* A row's characters at most: three numbers of up to 3 decimals and 6 + 512 integers. */
constexpr size_t NUMBER_ROOM = 40;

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

TraceSink::TraceSink(const std::string& path)
{
#if defined(_WIN32)
    file_ = _wfopen(PathOf(path).c_str(), L"wb");
#else
    file_ = std::fopen(PathOf(path).c_str(), "wb");
#endif
    if (file_ == nullptr)
        throw Error(path, 0, "cannot be written");
}

TraceSink::~TraceSink()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

void TraceSink::Begin(const RunInfo& info)
{
    std::string header = "time_s,location_m,speed_kmh,brake,power,reverser,driver_brake,driver_power,driver_reverser";
    for (const Channel& c : info.channels) {
        header += "," + Field(c.name);
        (c.sound ? sound_ : panel_).push_back(c.index);
    }
    header += "\n";
    std::fwrite(header.data(), 1, header.size(), file_);
    row_.resize(NUMBER_ROOM * (9 + panel_.size() + sound_.size()) + 400);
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
    for (int i : panel_) {
        *p++ = ',';
        p = PutInt(p, f.panel[i]);
    }
    for (int i : sound_) {
        *p++ = ',';
        p = PutInt(p, f.sound[i]);
    }
    *p++ = '\n';
    std::fwrite(row_.data(), 1, static_cast<size_t>(p - row_.data()), file_);
}

void TraceSink::End(const RunSummary&)
{
    std::fflush(file_);
}

} // namespace footplate
