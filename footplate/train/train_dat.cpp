/*
** train.dat as openBVE reads it (see train_dat.h).
**
** Sections start at a line "#NAME" (any letter case); within a section the
** data lines are positional and every line counts as a position, blank or
** not, except in #ACCELERATION, where blank lines are passed over. A line
** loses everything from ";", its spaces at both ends and trailing commas.
** A field that does not read, or fails its test, keeps its default.
*/
#include "train_dat.h"

#include "common/text.h"
#include "scan.h"

#include <cmath>
#include <cstdlib>
#include <map>

namespace footplate {

namespace {

constexpr double KMH = 1.0 / 3.6;        /* m/s per km/h */
constexpr double KPA = 1000.0;           /* Pa per kPa */
constexpr double TONNE = 1000.0;         /* kg per t */
/* The BVE 1.2x exponent conversion's constant: 3.6 / ln(9/4). */
constexpr double BVE12_EXPONENT = 4.4393;
/* With BVE hacks on (openBVE's default), single delays above this are ignored, s. */
constexpr double DELAY_HACK_LIMIT = 60.0;

enum class Section { None, Other, Acceleration, Performance, Delay, Move, Brake, Pressure, Handle, Cab, Car, Device };

const std::map<std::string, Section> SECTIONS = {
    {"#acceleration", Section::Acceleration}, {"#performance", Section::Performance},
    {"#deceleration", Section::Performance},  {"#delay", Section::Delay},
    {"#move", Section::Move},                 {"#brake", Section::Brake},
    {"#pressure", Section::Pressure},         {"#handle", Section::Handle},
    {"#cab", Section::Cab},                   {"#cockpit", Section::Cab},
    {"#car", Section::Car},                   {"#device", Section::Device},
};

/* A line as openBVE keeps it: no comment, no spaces at the ends, no trailing commas. */
std::string Clean(std::string line)
{
    size_t semi = line.find(';');
    if (semi != std::string::npos)
        line.erase(semi);
    line = Trim(line);
    while (!line.empty() && line.back() == ',')
        line.pop_back();
    return Trim(line);
}

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return out;
        start = at + 1;
    }
}

/* The length of the longest leading part of s that reads as a decimal
   number (sign, digits, point, exponent); 0 when none does. One pass, so a
   long line costs no more than its length. */
size_t NumberLength(const std::string& s)
{
    auto digit = [&](size_t i) { return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); };
    size_t i = 0, longest = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    bool digits = false;
    while (digit(i))
        ++i, digits = true;
    if (digits)
        longest = i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (digit(i))
            ++i, digits = true;
        if (digits)
            longest = i;
    }
    if (digits && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (digit(j)) {
            while (digit(j))
                ++j;
            longest = j;
        }
    }
    return longest;
}

bool LeadingInt(const std::string& text, int& value)
{
    double v;
    if (!LeadingNumber(text, v) || !std::isfinite(v) || std::fabs(v) > 2147483647.0)
        return false;
    value = static_cast<int>(std::nearbyint(v));   /* half to even, as openBVE rounds */
    return true;
}

/* One list of delays, one per notch: a comma list only in OPENBVE files
   of version 1534 on; a single value above the hack limit is ignored. */
void ReadDelays(const std::string& text, const TrainDat& dat, std::vector<double>& delays)
{
    if (dat.openBve && dat.version >= 1534 && text.find(',') != std::string::npos) {
        std::vector<double> list;
        for (const std::string& item : Split(text, ',')) {
            double v;
            if (!LeadingNumber(item, v))
                return;   /* openBVE's strict list reading fails as a whole */
            list.push_back(v);
        }
        delays = list;
        return;
    }
    double v;
    if (LeadingNumber(text, v) && v >= 0.0 && v <= DELAY_HACK_LIMIT)
        delays = {v};
}

void ReadHeader(TrainDat& dat, const std::string& line, int number)
{
    dat.header = line;
    dat.headerLine = number;
    std::string h = Lower(line);
    if (h == "bve1200000" || h == "bve1210000" || h == "bve1220000") {
        dat.bve12 = true;
        dat.accepted = true;
    } else if (h.rfind("openbve", 0) == 0) {
        dat.openBve = true;
        dat.accepted = true;
        std::string digits = h.substr(7);
        if (!digits.empty()) {
            char* end = nullptr;
            long v = std::strtol(digits.c_str(), &end, 10);
            dat.version = (*end == '\0' && v >= 0 && v <= 2147483647L) ? static_cast<int>(v) : -1;
        }
    } else if (h.rfind("bve", 0) == 0 || SECTIONS.count(h) != 0) {
        dat.accepted = true;   /* an unknown BVE version, or no header: loaded all the same */
    }
}

void ReadCurve(TrainDat& dat, const std::string& line, int number, size_t index)
{
    AccelerationCurve c{0.0, 0.0, 0.0, 0.0, 0.0, number};
    double* fields[] = {&c.a0, &c.a1, &c.v1, &c.v2, &c.e};
    std::vector<std::string> parts = Split(line, ',');
    for (size_t k = 0; k < 5 && k < parts.size(); ++k) {
        double v;
        if (LeadingNumber(parts[k], v) && v > 0.0)
            *fields[k] = k < 4 ? v * KMH : v;
    }
    if (c.v2 < c.v1)
        c.v2 = c.v1;
    if (dat.bve12) {
        double e = 1.0 - std::log(c.e) * c.v2 * BVE12_EXPONENT;
        c.e = !(e > 0.0) ? 1.0 : e > 4.0 ? 4.0 : e;
    } else if (c.e <= 0.0) {
        c.e = 1.0;
    }
    if (index < dat.curves.size())
        dat.curves[index] = c;
    else
        dat.curves.push_back(c);
}

/* The field at position pos (1-based) of a section other than #ACCELERATION. */
void ReadField(TrainDat& dat, Section section, int pos, const std::string& text, int number,
               bool& widthOrHeight, bool& areaGiven, bool& unexposedGiven)
{
    double v = 0.0;
    int n = 0;
    const bool num = LeadingNumber(text, v);
    const bool integer = LeadingInt(text, n);
    switch (section) {
    case Section::Performance:
        if (pos == 1 && num && v >= 0.0) dat.deceleration = v * KMH;
        if (pos == 4 && num && v >= 0.0) dat.rollingResistance = v;
        if (pos == 5 && num && v >= 0.0) dat.aerodynamicDrag = v;
        break;   /* line 2, static friction, is overridden by openBVE's BVE hacks */
    case Section::Delay:
        if (pos == 1) ReadDelays(text, dat, dat.delayPowerUp);
        if (pos == 2) ReadDelays(text, dat, dat.delayPowerDown);
        if (pos == 3) ReadDelays(text, dat, dat.delayBrakeUp);
        if (pos == 4) ReadDelays(text, dat, dat.delayBrakeDown);
        break;
    case Section::Move:
        if (pos >= 1 && pos <= 4 && num && v != 0.0) {
            double* jerks[] = {&dat.jerkPowerUp, &dat.jerkPowerDown, &dat.jerkBrakeUp, &dat.jerkBrakeDown};
            *jerks[pos - 1] = v * 0.01;
        }
        if (pos == 5 && num && v >= 0.0) dat.brakeCylinderUp = v * KPA;
        if (pos == 6 && num && v >= 0.0) dat.brakeCylinderDown = v * KPA;
        break;
    case Section::Brake:
        if (pos == 1) {
            dat.brakeType = integer && n >= 0 && n <= 2 ? static_cast<BrakeType>(n) : BrakeType::StraightAir;
            dat.brakeTypeLine = number;
        }
        if (pos == 2 && integer) dat.epControl = n;
        if (pos == 3 && num && v >= 0.0) dat.brakeControlSpeed = v * KMH;
        break;
    case Section::Pressure:
        if (num && v > 0.0) {
            if (pos == 1) dat.bcServiceMax = v * KPA;
            if (pos == 2) dat.bcEmergencyMax = v * KPA;
            if (pos == 3) dat.mrMin = v * KPA;
            if (pos == 4) dat.mrMax = v * KPA;
        }
        break;
    case Section::Handle:
        if (pos == 1 && integer) dat.handleType = n >= 0 && n <= 3 ? n : 0;
        if (pos == 2) {
            dat.powerNotches = integer && n > 0 ? n : 8;
            dat.powerNotchesLine = number;
        }
        if (pos == 3) {
            dat.brakeNotches = integer && n > 0 ? n : 8;
            dat.brakeNotchesLine = number;
        }
        if (pos == 4 && integer) dat.powerNotchReduceSteps = n;
        break;
    case Section::Cab:
        if (pos == 4 && integer) dat.driverCar = n;
        break;
    case Section::Car:
        if (pos == 1 && num && v > 0.0) dat.motorCarMass = v * TONNE;
        if (pos == 2 && integer) {
            dat.motorCars = n < 1 ? 1 : n;
            dat.carsLine = number;
        }
        if (pos == 3 && num) dat.trailerCarMass = v * TONNE;
        if (pos == 4 && integer && n >= 0) dat.trailerCars = n;
        if (pos == 5 && num && v > 0.0) dat.carLength = v;
        if (pos == 6 && integer) dat.frontCarIsMotor = n == 1;
        if (pos == 7 && num && v > 0.0) dat.width = v, widthOrHeight = true;
        if (pos == 8 && num && v > 0.0) dat.height = v, widthOrHeight = true;
        if (pos == 10 && num && v > 0.0) dat.exposedArea = v, areaGiven = true;
        if (pos == 11 && num && v > 0.0) dat.unexposedArea = v, unexposedGiven = true;
        break;
    case Section::Device:
        if (pos == 4 && integer) dat.constSpeed = n == 1;
        if (pos == 5) {
            dat.holdBrake = integer && n == 1;
            dat.holdBrakeLine = number;
        }
        break;
    default:
        break;
    }
}

} // namespace

bool LeadingNumber(const std::string& text, double& value)
{
    std::string s;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            s += c;
    size_t n = NumberLength(s);
    if (n == 0)
        return false;
    value = std::strtod(s.substr(0, n).c_str(), nullptr);
    return true;
}

int TrainDat::MaxBrakeNotch() const
{
    if (brakeType == BrakeType::AutomaticAir)
        return 2;
    return holdBrake && brakeNotches > 1 ? brakeNotches - 1 : brakeNotches;
}

TrainDat ReadTrainDat(const std::string& bytes)
{
    TrainDat dat;
    Section section = Section::None;
    int pos = 0;
    size_t curve = 0;
    bool widthOrHeight = false, areaGiven = false, unexposedGiven = false;
    int number = 0;
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string raw = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? bytes.size() + 1 : end + 1;
        ++number;
        std::string line = Clean(raw);
        if (dat.headerLine == 0) {
            if (line.empty())
                continue;
            ReadHeader(dat, line, number);
            if (SECTIONS.count(Lower(line)) == 0)
                continue;
        }
        if (!line.empty() && line[0] == '#') {
            auto found = SECTIONS.find(Lower(line));
            section = found == SECTIONS.end() ? Section::Other : found->second;
            pos = 0;
            curve = 0;
            continue;
        }
        if (section == Section::Acceleration) {
            if (!line.empty())
                ReadCurve(dat, line, number, curve++);
            continue;
        }
        ++pos;
        ReadField(dat, section, pos, line, number, widthOrHeight, areaGiven, unexposedGiven);
    }

    /* Trailers of no mass: openBVE's hack drops a lone massless trailer of a
       BVE file, and gives any other 1 kg. */
    if (dat.trailerCars > 0 && dat.trailerCarMass <= 0.0) {
        if (!dat.openBve && dat.trailerCars == 1)
            dat.trailerCars = 0;
        dat.trailerCarMass = 1.0;
    }
    if (!areaGiven)
        dat.exposedArea = (widthOrHeight ? 0.65 : 0.6) * dat.width * dat.height;
    if (!unexposedGiven)
        dat.unexposedArea = 0.2 * dat.width * dat.height;
    if (dat.driverCar < 0 || dat.driverCar >= dat.Cars())
        dat.driverCar = 0;

    /* The curves the power notches use, mended as openBVE mends them. */
    for (size_t k = 0; k < dat.curves.size() && k < static_cast<size_t>(dat.powerNotches); ++k) {
        AccelerationCurve& c = dat.curves[k];
        for (double* f : {&c.a0, &c.a1, &c.v1, &c.v2, &c.e})
            if (*f <= 0.0)
                *f = 1.0;
        if (c.v1 > c.v2)
            c.v1 = c.v2 = (c.v1 + c.v2) / 2.0;
    }
    return dat;
}

VehicleSpecs SpecsOf(const TrainDat& dat)
{
    VehicleSpecs s{};
    const bool hold = dat.HoldBrakeFitted();
    s.brakeNotches = dat.brakeType == BrakeType::AutomaticAir ? 2 : dat.MaxBrakeNotch() + (hold ? 1 : 0);
    s.powerNotches = dat.powerNotches;
    s.atsNotch = hold ? 2 : 1;
    s.b67Notch = static_cast<int>(std::nearbyint(0.7 * s.brakeNotches));
    s.cars = dat.Cars();
    return s;
}

double CurveAcceleration(const AccelerationCurve& c, double v)
{
    if (v <= 0.0)
        return c.a0;
    if (v < c.v1)
        return c.a0 + (c.a1 - c.a0) * v / c.v1;
    if (v < c.v2)
        return c.v1 * c.a1 / v;
    return c.v1 * c.a1 * std::pow(c.v2, c.e - 1.0) / std::pow(v, c.e);
}

} // namespace footplate
