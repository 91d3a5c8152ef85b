/*
** Reading a scenario file. toml++ parses; this file walks the document once,
** top to bottom, checks every field against the tables of known fields below,
** and resolves every element, sound and key name against the configuration.
** The first problem found is thrown as an Error, with the line of the field
** at fault.
*/
#include "scenario.h"

#include "line.h"

#include "common/files.h"
#include "beacons.h"
#include "conditions.h"
#include "events.h"
#include "common/numbers.h"
#include "common/text.h"
#include "toml_guard.h"
#include "train/folder.h"
#include "train/performance.h"
#include "train/sounds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace footplate {

namespace fs = std::filesystem;

namespace {

/* The fields each part of a scenario may hold: anything else is a slip, and the nearest of these is suggested. */
const std::vector<std::string> TOP_FIELDS = {"title", "train", "run", "route", "signal", "beacon", "driver", "expect"};
const std::vector<std::string> ROUTE_FIELDS = {"file", "encoding"};
const std::vector<std::string> SIGNAL_FIELDS = {"section", "at_m", "aspect", "from_s", "until_s"};
const std::vector<std::string> AUTO_DRIVER_FIELDS = {"mode", "reaction_s", "margin_kmh", "service_notch", "dwell_s"};
const std::vector<std::string> TRAIN_FIELDS = {"folder",       "config",        "brake_notches", "power_notches",
                                               "start",        "acceleration",  "deceleration",
                                               "emergency_deceleration", "resistance", "car_length_m",
                                               "cars",         "hold_brake",    "ats_notch",
                                               "b67_notch"};
const std::vector<std::string> RUN_FIELDS = {"host", "frame_ms", "duration_s", "start_clock", "start_location_m",
                                             "start_speed_kmh"};
const std::vector<std::string> BEACON_FIELDS = {"at_m", "type", "signal", "data"};
/* The triggers, each described once: its field, what it is, and whether a driver entry and an
   expectation take it. */
struct TriggerWord {
    const char* name;
    Trigger     trigger;
    bool        driver, expect;
};
const TriggerWord TRIGGERS[] = {
    {"at_s", Trigger::AtTime, true, true},       {"at_m", Trigger::AtPlace, true, true},
    {"when", Trigger::When, true, false},        {"during", Trigger::During, false, true},
    {"at_station", Trigger::AtStation, false, true},
};
std::vector<std::string> TriggerNames(bool driver)
{
    std::vector<std::string> names;
    for (const TriggerWord& w : TRIGGERS)
        if (driver ? w.driver : w.expect)
            names.emplace_back(w.name);
    return names;
}
const std::vector<std::string> TRIGGER_FIELDS = TriggerNames(true);
/* The trigger a known trigger field names. */
Trigger TriggerNamed(const std::string& name)
{
    return std::find_if(std::begin(TRIGGERS), std::end(TRIGGERS), [&](const TriggerWord& w) { return name == w.name; })
        ->trigger;
}

const std::vector<std::string> ACTION_FIELDS = [] {
    std::vector<std::string> names;
    for (const ActionWord& a : ACTIONS)
        names.emplace_back(a.name);
    return names;
}();
const std::vector<std::string> DRIVER_OPTION_FIELDS = {"once", "after_s", "hold_s"};
const std::vector<std::string> EXPECT_TRIGGER_FIELDS = TriggerNames(false);

/* Beacon types by name, from the plug-in's own table. */
const std::vector<NamedValue> BEACON_NAMES = [] {
    std::vector<NamedValue> names;
    for (const BeaconType& b : BEACON_TYPES)
        names.push_back({b.name, b.type});
    return names;
}();

/* Sound commands by name; 2 is what the simulator leaves after a play-once. */
const NamedValue SOUND_VALUES[] = {{"stop", -10000}, {"loop", 0}, {"play", 1}, {"continue", 2}};



/* The highest rate of speed change, km/h per s, and the farthest start from the route's origin, m:
   bounds that keep every number of the run finite and its printed text short. */
constexpr double HIGHEST_RATE = 1000.0;
constexpr double FARTHEST_START_M = 1e9;
constexpr double HIGHEST_START_KMH = 1000.0;

/* The longest run, s: a month, long enough for openBVE's clock to wrap (at 24 days); the clock given to
   Elapse wraps before it leaves its signed 32-bit count of ms. */
constexpr double LONGEST_RUN_S = 30.0 * 24 * 3600;

/* Where a route begins and ends, m: from 0 (or its first place, when earlier) to its farthest section,
   beacon, station, stop point or limit. */
std::pair<double, double> RouteExtent(const Route& r)
{
    double start = 0, end = 0;
    auto take = [&](double m) {
        start = std::min(start, m);
        end = std::max(end, m);
    };
    for (const RouteSection& x : r.sections)
        take(x.atM);
    for (const RouteBeacon& x : r.beacons)
        take(x.atM);
    for (const RouteLimit& x : r.limits)
        take(x.atM);
    for (const RouteStation& st : r.stations) {
        take(st.atM);
        for (const RouteStop& stop : st.stopPoints)
            take(stop.atM);
    }
    return {start, end};
}

std::vector<std::string> Concat(std::initializer_list<const std::vector<std::string>*> lists)
{
    std::vector<std::string> all;
    for (auto* l : lists)
        all.insert(all.end(), l->begin(), l->end());
    return all;
}

bool Contains(const std::vector<std::string>& names, std::string_view name)
{
    for (const std::string& n : names)
        if (n == name)
            return true;
    return false;
}

/* "a, b or c", each name quoted or not. */
std::string Listed(const std::vector<std::string>& names, bool quoted)
{
    std::string s;
    for (size_t i = 0; i < names.size(); ++i)
        s += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + (quoted ? Quote(names[i]) : names[i]);
    return s;
}

std::string Names(const NamedValue* table, size_t count)
{
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + Quote(table[i].name);
    return s;
}

/* The field a slip most likely meant: one that adds its unit to the name
   written ("speed_kmh" for "speed"), else the nearest in spelling. */
std::string MeantField(std::string_view name, const std::vector<std::string>& known)
{
    for (const std::string& k : known)
        if (k.size() > name.size() + 1 && k.compare(0, name.size(), name) == 0 && k[name.size()] == '_')
            return k;
    return NearestName(name, known);
}

class Reader {
public:
    Reader(const std::string& file, const fs::path& defaultConfig) : file_(file), defaultConfig_(defaultConfig) {}

    Scenario Read();

private:
    [[noreturn]] void Fail(const toml::source_region& where, const std::string& what) const
    {
        throw Error(file_, static_cast<int>(where.begin.line), what);
    }
    [[noreturn]] void Fail(const toml::node& where, const std::string& what) const { Fail(where.source(), what); }
    /* The result of a lookup in the configuration; its Error is thrown again at where. */
    template <class Lookup>
    auto Resolved(const toml::source_region& where, Lookup lookup) const
    {
        try {
            return lookup();
        } catch (const Error& e) {
            Fail(where, e.Message());
        }
    }

    void CheckFields(const toml::table& table, const std::vector<std::string>& known, const std::string& where) const;
    std::string TheOne(const toml::table& t, const std::vector<std::string>& fields, const std::string& needs,
                       const std::string& takes) const;
    double Number(const toml::node& node, const std::string& field) const;
    double NonNegative(const toml::node& node, const std::string& field) const;
    double Within(const toml::node& node, const std::string& field, double lo, double hi) const;
    int64_t Integer(const toml::node& node, const std::string& field, int64_t lo, int64_t hi) const;
    bool Flag(const toml::node& node, const std::string& field) const;
    double NotAtStart(const toml::node& node, const std::string& what) const;
    /* Every text of the document comes through these two, as the file wrote it (see toml_guard.h). */
    std::string String(const toml::node& node, const std::string& field) const;
    static std::string Name(const toml::key& key) { return RestoreCodePoints(key.str()); }
    const toml::table& Table(const toml::node& node, const std::string& field) const;
    int64_t Milliseconds(const toml::node& node, const std::string& field) const;
    void TimeOrPlace(const toml::node& node, Trigger trigger, bool driver, int64_t& atMs, double& atM) const;
    int32_t Named(const toml::node& node, const std::string& field, const NamedValue* table, size_t count,
                  int64_t lo, int64_t hi) const;
    int32_t Notch(const toml::node& node, const std::string& field, bool brake) const;
    Bound BoundOf(const toml::node& node, const std::string& field, bool brake, bool notch, int64_t lo, int64_t hi) const;
    Condition ConditionOf(const toml::table& table, std::string& text);
    template <class Add>
    void ChannelsOf(const toml::node& node, const std::string& field, bool sound, Condition& c, Add add);
    CauseCheck CausesOf(const toml::node& node, const std::string& field, uint8_t handle);
    int32_t Key(const toml::node& node, const std::string& field, std::string& name) const;

    void ReadTrain(const toml::table& t);
    void ReadTrainFolder(const toml::node& node, bool itsConfiguration);
    fs::path FolderConfiguration(const toml::node& node, const std::string& name, const fs::path& folder) const;
    void ReadRun(const toml::table& t);
    void ReadRoute(const toml::table& t);
    void ReadSignal(const toml::table& t);
    void ReadAutoDriver(const toml::table& t);
    void ReadBeacon(const toml::table& t);
    void ReadDriver(const toml::table& t);
    void DriverTrigger(const toml::table& t, const std::string& trigger, DriverEntry& d);
    void DriverAction(const toml::table& t, const ActionWord& word, DriverActed& a) const;
    void ReadExpect(const toml::table& t);
    const toml::array& Entries(const toml::node& node, const std::string& field) const;

    std::string file_;
    fs::path    defaultConfig_;
    const toml::node* configNode_ = nullptr;   /* the [train] "config" or "folder" that gives the configuration, if any */
    std::string configWhat_;                   /* how a message names that configuration */
    Scenario    s_;
};

/* The one field of fields that the table holds; none, or more than one, is an error at the table. */
std::string Reader::TheOne(const toml::table& t, const std::vector<std::string>& fields, const std::string& needs,
                           const std::string& takes) const
{
    std::vector<std::string> found;
    for (auto&& [key, node] : t)
        if (Contains(fields, key.str()))
            found.emplace_back(key.str());
    if (found.empty())
        Fail(t, needs);
    if (found.size() > 1)
        Fail(t, takes + " not both " + Quote(found[0]) + " and " + Quote(found[1]));
    return found[0];
}

void Reader::CheckFields(const toml::table& table, const std::vector<std::string>& known, const std::string& where) const
{
    /* toml++ keeps a table's keys sorted; the first slip in the file is the one to report. */
    const toml::key* first = nullptr;
    for (auto&& [key, node] : table)
        if (!Contains(known, key.str()) && (first == nullptr || key.source().begin < first->source().begin))
            first = &key;
    if (first == nullptr)
        return;
    const toml::node& node = *table.get(first->str());
    const std::string name = Name(*first);
    std::string message = node.is_table()             ? "unknown section [" + name + "]"
                          : node.is_array_of_tables() ? "unknown section [[" + name + "]]"
                                                      : "unknown field " + Quote(name) + where;
    Fail(first->source(), message + DidYouMean(MeantField(name, known)));
}

double Reader::Number(const toml::node& node, const std::string& field) const
{
    double v = 0;
    if (auto i = node.as_integer())
        v = static_cast<double>(i->get());
    else if (auto f = node.as_floating_point())
        v = f->get();
    else
        Fail(node, Quote(field) + " must be a number");
    if (!std::isfinite(v))
        Fail(node, Quote(field) + " must be a finite number");
    return v;
}

double Reader::NonNegative(const toml::node& node, const std::string& field) const
{
    double v = Number(node, field);
    if (v < 0)
        Fail(node, Quote(field) + " must not be negative");
    return v;
}

double Reader::Within(const toml::node& node, const std::string& field, double lo, double hi) const
{
    double v = Number(node, field);
    if (v < lo || v > hi)
        Fail(node, Quote(field) + " must be from " + Shortest(lo) + " to " + Shortest(hi) + ", not " + Shortest(v));
    return v;
}

int64_t Reader::Integer(const toml::node& node, const std::string& field, int64_t lo, int64_t hi) const
{
    auto i = node.as_integer();
    if (!i)
        Fail(node, Quote(field) + " must be an integer");
    if (i->get() < lo || i->get() > hi)
        Fail(node, Quote(field) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
                       std::to_string(i->get()));
    return i->get();
}

/* An "at_m" the train passes: the front starts at start_location_m and a
   place is passed only when the front moves onto it or over it, so the
   starting place itself never is. */
double Reader::NotAtStart(const toml::node& node, const std::string& what) const
{
    const double at = Number(node, "at_m");
    if (at == s_.startLocationM)
        Fail(node, "\"at_m\" " + Shortest(at) + " is where the train stands at the start (start_location_m " +
                       Shortest(s_.startLocationM) + "), a place it never passes: " + what);
    return at;
}

bool Reader::Flag(const toml::node& node, const std::string& field) const
{
    auto b = node.as_boolean();
    if (!b)
        Fail(node, Quote(field) + " must be true or false");
    return b->get();
}

std::string Reader::String(const toml::node& node, const std::string& field) const
{
    auto v = node.as_string();
    if (!v)
        Fail(node, Quote(field) + " must be a string");
    return RestoreCodePoints(v->get());
}

const toml::table& Reader::Table(const toml::node& node, const std::string& field) const
{
    auto t = node.as_table();
    if (!t)
        Fail(node, Quote(field) + " must be a table");
    return *t;
}

/* An "at_s" (within the run) or "at_m" trigger's value, into atMs or atM. A driver's place must be one
   the train can pass: not where it stands at the start. */
void Reader::TimeOrPlace(const toml::node& node, Trigger trigger, bool driver, int64_t& atMs, double& atM) const
{
    const std::string never = driver ? "the driver would never do this" : "";
    if (trigger == Trigger::AtPlace) {
        atM = driver ? NotAtStart(node, never) : Number(node, "at_m");
        return;
    }
    atMs = Milliseconds(node, "at_s");
    if (atMs > s_.durationMs)
        Fail(node, "\"at_s\" " + Shortest(atMs / 1000.0) + " is after the run's end (duration_s " +
                       Shortest(s_.durationMs / 1000.0) + ")" + (driver ? ": " + never : ""));
}

int64_t Reader::Milliseconds(const toml::node& node, const std::string& field) const
{
    double s = NonNegative(node, field);
    if (s > LONGEST_RUN_S)
        Fail(node, Quote(field) + " is longer than a run can be (" + Shortest(LONGEST_RUN_S) + " s)");
    return std::llround(s * 1000.0);
}

int32_t Reader::Named(const toml::node& node, const std::string& field, const NamedValue* table, size_t count,
                      int64_t lo, int64_t hi) const
{
    if (node.is_string()) {
        const std::string name = String(node, field);
        for (size_t i = 0; i < count; ++i)
            if (name == table[i].name)
                return table[i].value;
        Fail(node, Quote(field) + " must be " + Names(table, count) + " or a number, not " + Quote(name));
    }
    if (!node.is_integer())
        Fail(node, Quote(field) + " must be " + Names(table, count) + " or a number");
    return static_cast<int32_t>(Integer(node, field, lo, hi));
}

int32_t Reader::Notch(const toml::node& node, const std::string& field, bool brake) const
{
    if (!brake)
        return static_cast<int32_t>(Integer(node, field, 0, s_.powerNotches));
    const NamedValue emergency[] = {{"emergency", s_.brakeNotches + 1}};
    return Named(node, field, emergency, 1, 0, s_.brakeNotches + 1);
}

/* A value or [min, max]. notch: brake/power/reverser notches (integers, brake
   may say "emergency"); otherwise any number (lo and hi unused). */
Bound Reader::BoundOf(const toml::node& node, const std::string& field, bool brake, bool notch, int64_t lo,
                      int64_t hi) const
{
    auto one = [&](const toml::node& n) -> double {
        if (!notch)
            return Number(n, field);
        if (field == "brake" || field == "power")
            return Notch(n, field, brake);
        return static_cast<double>(Integer(n, field, lo, hi));
    };
    Bound b;
    b.set = true;
    if (auto a = node.as_array()) {
        if (a->size() != 2)
            Fail(node, Quote(field) + " takes a value or [min, max]");
        b.min = one(*a->get(0));
        b.max = one(*a->get(1));
        if (b.max < b.min)
            Fail(node, Quote(field) + " range [" + Shortest(b.min) + ", " + Shortest(b.max) + "] ends before it starts");
    } else {
        b.min = b.max = one(node);
    }
    return b;
}

std::string BoundText(const Bound& b)
{
    if (b.min == b.max)
        return Shortest(b.min);
    return "[" + Shortest(b.min) + ", " + Shortest(b.max) + "]";
}

/* "brake_by": one name, or a list of names, of the parties that must hold the
   handle, and nothing else; "driver" alone for none but the driver. */
CauseCheck Reader::CausesOf(const toml::node& node, const std::string& field, uint8_t handle)
{
    const std::string what = field.substr(0, field.size() - 3);
    std::vector<std::string> names{"driver"};
    for (size_t k = 0; k < static_cast<size_t>(Party::Count); ++k)
        if (PartyHandles(static_cast<Party>(k)) & handle)
            names.push_back(PartyName(static_cast<Party>(k)));
    std::string choice;
    for (size_t i = 0; i < names.size(); ++i)
        choice += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + Quote(names[i]);
    const std::string rule = Quote(field) + " names who holds the " + what + ": " + choice + ", or a list of them";

    std::vector<const toml::node*> items;
    if (auto a = node.as_array()) {
        if (a->empty())
            Fail(node, rule + ", not an empty list");
        for (const toml::node& item : *a)
            items.push_back(&item);
    } else {
        items.push_back(&node);
    }
    CauseCheck check;
    check.set = true;
    bool driver = false;
    for (const toml::node* item : items) {
        if (!item->is_string())
            Fail(*item, rule);
        const std::string name = RestoreCodePoints(item->as_string()->get());
        if (name == "driver") {
            driver = true;
            continue;
        }
        Party party;
        if (!FindParty(name, party))
            Fail(*item, rule + ", not " + Quote(name) + DidYouMean(NearestName(name, names)));
        if ((PartyHandles(party) & handle) == 0)
            Fail(*item, Quote(name) + " never holds the " + what + "; " + rule);
        if (check.parties & PartyBit(party))
            Fail(*item, Quote(field) + " names " + Quote(name) + " twice");
        check.parties |= PartyBit(party);
    }
    if (driver && check.parties != 0)
        Fail(node, Quote(field) + ": \"driver\" stands for the driver alone and takes no other name with it");
    const int line = static_cast<int>(node.source().begin.line);
    if (s_.causesLine == 0 || line < s_.causesLine)
        s_.causesLine = line;
    return check;
}

/* The fields of a condition in the table, each read as its word says, and their words for the log. */
Condition Reader::ConditionOf(const toml::table& table, std::string& text)
{
    Condition c;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    for (const ConditionWord* word : ConditionWordsShown()) {
        const toml::node* found = table.get(word->name);
        if (found == nullptr)
            continue;
        const toml::node& node = *found;
        const std::string field = word->name, shown = word->shown;
        switch (word->kind) {
        case ConditionWord::Kind::Notch: {
            Bound& b = c.*word->bound;
            b = field == "reverser" ? BoundOf(node, field, false, true, -1, 1)
                                    : BoundOf(node, field, field == "brake", true, 0, 0);
            add(shown + " " + BoundText(b));
            break;
        }
        case ConditionWord::Kind::Causes: {
            CauseCheck& check = c.*word->causes;
            check = CausesOf(node, field, word->handle);
            add(shown + " " + CauseText(check.parties, "+"));
            break;
        }
        case ConditionWord::Kind::Number: {
            Bound& b = c.*word->bound;
            b = BoundOf(node, field, false, false, 0, 0);
            add(shown + " " + BoundText(b) + word->unit);
            break;
        }
        case ConditionWord::Kind::Channels: ChannelsOf(node, field, word->sound, c, add); break;
        }
    }
    return c;
}

/* A "panel" or "sound" table: each fitted element or sound named, with its value or range. */
template <class Add>
void Reader::ChannelsOf(const toml::node& node, const std::string& field, bool sound, Condition& c, Add add)
{
    const toml::table& elements = Table(node, field);
    if (elements.empty())
        Fail(node, Quote(field) + " names no " + (sound ? "sound" : "panel element"));
    for (auto&& [name, value] : elements) {
        ChannelCheck check{Name(name), sound, 0, {}};
        check.index = Resolved(name.source(), [&] { return FindChannel(s_.fitting, check.name, sound); });
        const std::string& label = check.name;
        if (sound && value.is_string()) {
            check.value.set = true;
            check.value.min = check.value.max = Named(value, label, SOUND_VALUES, std::size(SOUND_VALUES), 0, 0);
            add(check.name + " " + SoundWord(static_cast<int32_t>(check.value.min)));
        } else {
            check.value = BoundOf(value, label, false, true, INT32_MIN, INT32_MAX);
            add(check.name + " " + (sound && check.value.min == check.value.max
                                        ? SoundWord(static_cast<int32_t>(check.value.min))
                                        : BoundText(check.value)));
        }
        c.channels.push_back(std::move(check));
    }
}

/* A key by number (name left empty) or by name (name: as written, without a configuration key's "="). */
int32_t Reader::Key(const toml::node& node, const std::string& field, std::string& name) const
{
    if (node.is_integer())
        return static_cast<int32_t>(Integer(node, field, 0, INT32_MAX));
    name = String(node, field);
    const int32_t key = Resolved(node.source(), [&] { return FindKey(s_.fitting, name); });
    if (!name.empty() && name.back() == '=')
        name.pop_back();
    return key;
}

const toml::array& Reader::Entries(const toml::node& node, const std::string& field) const
{
    auto a = node.as_array();
    if (!a || !a->is_array_of_tables())
        Fail(node, Quote(field) + " must be written as [[" + field + "]] entries");
    return *a;
}

void Reader::ReadTrain(const toml::table& t)
{
    CheckFields(t, TRAIN_FIELDS, " in [train]");
    const fs::path dir = fs::path(file_).parent_path();
    if (auto n = t.get("folder"))
        ReadTrainFolder(*n, t.get("config") == nullptr);
    if (auto n = t.get("config")) {
        const std::string name = String(*n, "config");
        fs::path path = dir / PathOf(name);
        std::error_code ec;
        if (!fs::exists(path, ec))
            Fail(*n, "the configuration " + Quote(name) + " cannot be found (looked for " + path.string() + ")");
        s_.config = path;
        configNode_ = n;
        configWhat_ = "the configuration " + Quote(name);
    }
    const TrainDat* dat = s_.trainDat ? &*s_.trainDat : nullptr;
    if (auto n = t.get("brake_notches"))
        s_.brakeNotches = static_cast<int32_t>(Integer(*n, "brake_notches", 1, 255));
    if (auto n = t.get("power_notches"))
        s_.powerNotches = static_cast<int32_t>(Integer(*n, "power_notches", 1, 255));
    s_.startMode = s_.host->defaultStart;
    if (auto n = t.get("start")) {
        std::vector<NamedValue> modes;
        for (const StartMode& m : s_.host->startModes)
            modes.push_back({m.name, m.initialize});
        if (n->is_string() && String(*n, "start") == "released" && s_.host != &BVE_HOST)
            Fail(*n, "\"start\" cannot be \"released\" under host = " + Quote(s_.host->name) + ": its start modes are " +
                         Names(modes.data(), modes.size()));
        s_.startMode = Named(*n, "start", modes.data(), modes.size(), INT32_MIN, INT32_MAX);
    }
    if (auto n = t.get("car_length_m"))
        s_.carLengthM = Within(*n, "car_length_m", 1, 1000);
    if (auto n = t.get("cars"))
        s_.cars = static_cast<int32_t>(Integer(*n, "cars", 1, 255));
    if (auto n = t.get("hold_brake"))
        s_.holdBrake = Flag(*n, "hold_brake");
    if (auto n = t.get("ats_notch"))
        s_.atsNotch = static_cast<int32_t>(Integer(*n, "ats_notch", 0, s_.brakeNotches + 1));
    if (auto n = t.get("b67_notch"))
        s_.b67Notch = static_cast<int32_t>(Integer(*n, "b67_notch", 0, s_.brakeNotches + 1));
    if (auto n = t.get("acceleration"))
        s_.acceleration = Within(*n, "acceleration", 0, HIGHEST_RATE);
    if (auto n = t.get("deceleration"))
        s_.deceleration = Within(*n, "deceleration", 0, HIGHEST_RATE);
    if (auto n = t.get("emergency_deceleration"))
        s_.emergencyDeceleration = Within(*n, "emergency_deceleration", 0, HIGHEST_RATE);
    if (auto n = t.get("resistance"))
        s_.resistance = Within(*n, "resistance", 0, HIGHEST_RATE);
    /* train.dat's model follows train.dat's handles at train.dat's rates: a scenario that gives its own
       rate, or other notches than train.dat's, moves the train by the rates, train.dat's where not given. */
    if (dat != nullptr) {
        const VehicleSpecs specs = SpecsOf(*dat);
        bool ownRates = s_.brakeNotches != specs.brakeNotches || s_.powerNotches != specs.powerNotches ||
                        s_.holdBrake != dat->HoldBrakeFitted();
        for (const char* rate : {"acceleration", "deceleration", "emergency_deceleration", "resistance"})
            ownRates = ownRates || t.get(rate) != nullptr;
        if (ownRates)
            s_.trainDat.reset();
    }
}

/* [train] folder: the train folder as openBVE reads it. Its configuration, vehicle specs, rates and
   sounds are the scenario's defaults, which the other [train] fields override. */
void Reader::ReadTrainFolder(const toml::node& node, bool itsConfiguration)
{
    const std::string name = String(node, "folder");
    const fs::path folder = (fs::path(file_).parent_path() / PathOf(name)).lexically_normal();
    const std::string what = "the train folder " + Quote(name);
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        Fail(node, what + " cannot be found (looked for " + Utf8(folder) + ")");
    const fs::path datPath = FindInFolder(folder, "train.dat");
    if (datPath.empty())
        Fail(node, what + " has no train.dat");
    std::string bytes, reason;
    if (!ReadInputFile(datPath, bytes, reason))
        Fail(node, what + ": " + InFolder(folder, datPath) + " " + reason);
    TrainDat dat = ReadTrainDat(bytes);
    if (!dat.accepted)
        Fail(node, what + ": " + InFolder(folder, datPath) + " begins " + Quote(dat.header) +
                       ", which openBVE does not take for a train.dat header (BVE... or OPENBVE...): "
                       "it refuses the train");
    const VehicleSpecs specs = SpecsOf(dat);
    if (specs.powerNotches < 1 || specs.powerNotches > 255 || specs.brakeNotches < 1 || specs.brakeNotches > 255)
        Fail(node, what + ": " + InFolder(folder, datPath) + " gives " + std::to_string(specs.powerNotches) +
                       " power and " + std::to_string(specs.brakeNotches) +
                       " brake notches; a run needs 1 to 255 of each");
    if (dat.Cars() < 1 || dat.Cars() > 255 || !(dat.carLength >= 1 && dat.carLength <= 1000))
        Fail(node, what + ": " + InFolder(folder, datPath) + " gives " + std::to_string(dat.Cars()) + " cars of " +
                       Shortest(dat.carLength) + " m; a run needs 1 to 255 cars of 1 to 1000 m");

    s_.brakeNotches = specs.brakeNotches;
    s_.powerNotches = specs.powerNotches;
    s_.holdBrake = dat.HoldBrakeFitted();
    s_.cars = specs.cars;
    s_.carLengthM = dat.carLength;
    /* The rates a scenario that gives some of its own takes for the others: the top notch's traction
       from a standstill, the full service and emergency brakes, and rolling resistance. */
    const auto rate = [](double ms2) { return std::clamp(ms2 * 3.6, 0.0, HIGHEST_RATE); };
    const size_t top = static_cast<size_t>(specs.powerNotches);
    s_.acceleration = rate(dat.curves.size() >= top ? dat.curves[top - 1].a0 : 0.0);   /* no curve: no traction */
    s_.deceleration = rate(dat.deceleration);
    s_.emergencyDeceleration =
        rate(dat.bcServiceMax > 0 ? dat.deceleration * dat.bcEmergencyMax / dat.bcServiceMax : dat.deceleration);
    s_.resistance = rate(GRAVITY * dat.rollingResistance);

    if (itsConfiguration) {
        s_.config = FolderConfiguration(node, what, folder);
        configNode_ = &node;
        configWhat_ = what + "'s configuration " + Quote(InFolder(folder, s_.config));
    }
    for (const auto& [index, sound] : ReadSounds(folder).attached)
        s_.soundFiles[index] = sound.name;
    s_.trainDatFile = datPath;
    s_.trainDat = std::move(dat);
}

/* The plug-in's configuration as openBVE finds it in the folder: beside the library train.xml or ats.cfg
   names. The run drives this build's library, not the folder's, so a folder without the library (as the
   examples are kept) still gives the configuration that would be beside it. */
fs::path Reader::FolderConfiguration(const toml::node& node, const std::string& what, const fs::path& folder) const
{
    const PluginReference ref = FindPlugin(folder);
    if (ref.source.empty())
        Fail(node, what + ": no train.xml <Plugin> and no ats.cfg name a plug-in, so it has no configuration; "
                          "name one with \"config\"");
    const NameReading& o = ref.openBve;
    if (o.name.empty())
        Fail(node, what + ": " + InFolder(folder, ref.sourcePath) + " names no plug-in, so it has no configuration");
    if (o.fault != PathFault::None)
        Fail(node, what + ": " + InFolder(folder, ref.sourcePath) + " names " + Quote(o.name) +
                       (o.fault == PathFault::DriveLetter ? ", which begins with a drive letter"
                                                          : ", which holds a character openBVE refuses"));
    fs::path config = ref.configuration;
    std::string looked = ref.configurationName;
    if (o.found.empty()) {
        const fs::path named = PathOf(o.name);
        looked = Utf8(named.parent_path() / named.stem()) + ".cfg";
        config = FindInFolder(folder, looked);
    }
    if (config.empty())
        Fail(node, what + ": no " + looked + " beside the plug-in " + Quote(o.name) + " that " +
                       InFolder(folder, ref.sourcePath) + " names");
    return config;
}

void Reader::ReadRun(const toml::table& t)
{
    CheckFields(t, RUN_FIELDS, " in [run]");
    if (auto n = t.get("frame_ms"))
        s_.frameMs = static_cast<int32_t>(Integer(*n, "frame_ms", 1, 60000));
    if (auto n = t.get("duration_s")) {
        s_.durationMs = Milliseconds(*n, "duration_s");
        if (s_.durationMs == 0)
            Fail(*n, "\"duration_s\" must be more than 0");
    }
    if (auto n = t.get("start_clock")) {
        const std::string text = String(*n, "start_clock");
        int h = 0, m = 0, sec = 0;
        char c1 = 0, c2 = 0, extra = 0;
        std::istringstream in(text);
        in >> h >> c1 >> m >> c2 >> sec;
        if (!in || c1 != ':' || c2 != ':' || (in >> extra) || h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
            Fail(*n, "\"start_clock\" must be a time of day \"HH:MM:SS\", not " + Quote(text));
        s_.startClockMs = ((h * 60 + m) * 60 + sec) * 1000;
    }
    if (auto n = t.get("start_location_m"))
        s_.startLocationM = Within(*n, "start_location_m", -FARTHEST_START_M, FARTHEST_START_M);
    if (auto n = t.get("start_speed_kmh"))
        s_.startSpeedKmh = Within(*n, "start_speed_kmh", -HIGHEST_START_KMH, HIGHEST_START_KMH);
}

void Reader::ReadRoute(const toml::table& t)
{
    CheckFields(t, ROUTE_FIELDS, " in [route]");
    auto n = t.get("file");
    if (!n)
        Fail(t, "[route] needs \"file\": the route to run over");
    s_.routeName = String(*n, "file");
    const fs::path path = fs::path(file_).parent_path() / PathOf(s_.routeName);
    RouteOptions options;
    if (auto e = t.get("encoding"))
        options.encoding = String(*e, "encoding");
    RouteReading reading = footplate::ReadRoute(Utf8(path.lexically_normal()), options);
    if (!reading.errors.empty()) {
        std::string all;
        for (const std::string& e : reading.errors)
            all += "\n" + e;
        Fail(*n, "the route " + Quote(s_.routeName) + " cannot be used:" + all);
    }
    s_.route = std::move(reading.route);
}

void Reader::ReadSignal(const toml::table& t)
{
    CheckFields(t, SIGNAL_FIELDS, " in [[signal]]");
    SignalHold h{static_cast<int>(t.source().begin.line), 0, 0};
    auto section = t.get("section");
    auto at = t.get("at_m");
    if ((section != nullptr) == (at != nullptr))
        Fail(t, "a signal is named by one of \"section\" or \"at_m\"");
    const std::vector<RouteSection>& sections = s_.route.sections;
    if (section) {
        h.section = static_cast<int>(Integer(*section, "section", 0, static_cast<int64_t>(sections.size()) - 1));
    } else {
        const double m = Number(*at, "at_m");
        auto it = std::find_if(sections.begin(), sections.end(), [&](const RouteSection& r) { return r.atM == m; });
        if (it == sections.end())
            Fail(*at, "no section of the route begins at " + Shortest(m) + " m");
        h.section = it->index;
    }
    auto aspect = t.get("aspect");
    if (!aspect)
        Fail(t, "a signal needs \"aspect\": what it shows");
    h.aspect = static_cast<int32_t>(Integer(*aspect, "aspect", 0, 255));
    if (auto n = t.get("from_s"))
        h.fromMs = Milliseconds(*n, "from_s");
    if (auto n = t.get("until_s")) {
        h.untilMs = Milliseconds(*n, "until_s");
        if (h.untilMs <= h.fromMs)
            Fail(*n, "\"until_s\" must come after \"from_s\"");
    }
    s_.signals.push_back(h);
}

void Reader::ReadAutoDriver(const toml::table& t)
{
    CheckFields(t, AUTO_DRIVER_FIELDS, " in the automatic driver's entry");
    const toml::node& mode = *t.get("mode");
    const std::string how = String(mode, "mode");
    if (how != "auto")
        Fail(mode, "\"mode\" must be \"auto\", not " + Quote(how));
    if (s_.autoDriver.on)
        Fail(t, "the automatic driver is set up twice (line " + std::to_string(s_.autoDriver.line) + ")");
    if (s_.routeName.empty())
        Fail(mode, "the automatic driver drives a route: the scenario needs [route] file = \"...\"");
    AutoDriver& a = s_.autoDriver;
    a.on = true;
    a.line = static_cast<int>(t.source().begin.line);
    if (auto n = t.get("reaction_s"))
        a.reactionMs = Milliseconds(*n, "reaction_s");
    if (auto n = t.get("margin_kmh"))
        a.marginKmh = Within(*n, "margin_kmh", 0, 100);
    /* By default the driver plans with three quarters of the full service brake, keeping a reserve. */
    a.serviceNotch = std::max(1, (s_.brakeNotches * 3 + 3) / 4);
    if (auto n = t.get("service_notch"))
        a.serviceNotch = static_cast<int32_t>(Integer(*n, "service_notch", 1, s_.brakeNotches));
    if (auto n = t.get("dwell_s"))
        a.dwellMs = Milliseconds(*n, "dwell_s");
}

void Reader::ReadBeacon(const toml::table& t)
{
    CheckFields(t, BEACON_FIELDS, " in [[beacon]]");
    Beacon b{static_cast<int>(t.source().begin.line), 0, 0, 0, 0};
    auto at = t.get("at_m");
    auto type = t.get("type");
    if (!at || !type)
        Fail(t, std::string("a beacon needs ") + (at ? "" : "\"at_m\"") + (!at && !type ? " and " : "") +
                    (type ? "" : "\"type\""));
    b.atM = NotAtStart(*at, "the beacon would never be sent");
    b.type = Named(*type, "type", BEACON_NAMES.data(), BEACON_NAMES.size(), INT32_MIN, INT32_MAX);
    if (auto n = t.get("signal"))
        b.signal = static_cast<int32_t>(Integer(*n, "signal", INT32_MIN, INT32_MAX));
    if (auto n = t.get("data"))
        b.data = static_cast<int32_t>(Integer(*n, "data", INT32_MIN, INT32_MAX));
    s_.beacons.push_back(std::move(b));
}

void Reader::ReadDriver(const toml::table& t)
{
    if (t.get("mode")) {
        ReadAutoDriver(t);
        return;
    }
    CheckFields(t, Concat({&TRIGGER_FIELDS, &ACTION_FIELDS, &DRIVER_OPTION_FIELDS}), " in [[driver]]");
    DriverEntry d{};
    d.line = static_cast<int>(t.source().begin.line);

    const std::string trigger = TheOne(t, TRIGGER_FIELDS, "a driver entry needs one trigger: " + Listed(TRIGGER_FIELDS, true),
                                       "a driver entry takes one trigger,");
    const std::string action = TheOne(t, ACTION_FIELDS, "a driver entry needs one action: " + Listed(ACTION_FIELDS, false),
                                      "a driver entry takes one action,");
    DriverTrigger(t, trigger, d);
    const ActionWord& word = *std::find_if(std::begin(ACTIONS), std::end(ACTIONS),
                                           [&](const ActionWord& a) { return action == a.name; });
    DriverAction(t, word, d.act);
    s_.driver.push_back(std::move(d));
}


/* The trigger of a driver entry and the options that go with it. */
void Reader::DriverTrigger(const toml::table& t, const std::string& trigger, DriverEntry& d)
{
    const toml::node& tn = *t.get(trigger);
    d.trigger = TriggerNamed(trigger);
    if (d.trigger == Trigger::AtTime || d.trigger == Trigger::AtPlace) {
        TimeOrPlace(tn, d.trigger, true, d.atMs, d.atM);
    } else {
        const toml::table& w = Table(tn, "when");
        CheckFields(w, ConditionFieldNames(), " in a \"when\" condition");
        if (w.empty())
            Fail(tn, "\"when\" names no condition");
        std::string ignored;
        d.when = ConditionOf(w, ignored);
    }
    for (const char* option : {"once", "after_s"})
        if (auto n = t.get(option); n && d.trigger != Trigger::When)
            Fail(*n, Quote(option) + " goes with a \"when\" trigger");
    if (auto n = t.get("once"))
        d.once = Flag(*n, "once");
    if (auto n = t.get("after_s"))
        d.afterMs = Milliseconds(*n, "after_s");

}

/* The action of a driver entry. */
void Reader::DriverAction(const toml::table& t, const ActionWord& word, DriverActed& a) const
{
    const std::string action = word.name;
    if (auto n = t.get("hold_s"); n && word.kind != ActionKind::Press)
        Fail(*n, "\"hold_s\" goes with a \"press\" action");
    const toml::node& an = *t.get(action);
    a.action = word.kind;
    switch (word.value) {
    case ActionValue::Notch: a.value = Notch(an, action, word.kind == ActionKind::Brake); break;
    case ActionValue::Reverser: a.value = static_cast<int32_t>(Integer(an, action, -1, 1)); break;
    case ActionValue::Key:
        a.value = Key(an, action, a.keyName);
        if (auto n = t.get("hold_s")) {
            a.holdMs = Milliseconds(*n, "hold_s");
            a.holdShown = true;
        }
        break;
    case ActionValue::Horn: a.value = static_cast<int32_t>(Integer(an, action, 0, 2)); break;
    case ActionValue::Place:
        a.jumpM = Within(an, action, -FARTHEST_START_M, FARTHEST_START_M);
        if (!s_.routeName.empty()) {
            const auto [start, end] = RouteExtent(s_.route);
            if (a.jumpM < start || a.jumpM > end)
                Fail(an, "\"jump\" " + Shortest(a.jumpM) + " m is off the route, which runs from " + Shortest(start) +
                             " m to " + Shortest(end) + " m");
        }
        break;
    case ActionValue::Ignorable: {
        const std::string name = String(an, action);
        auto it = std::find_if(std::begin(IGNORABLE), std::end(IGNORABLE),
                               [&](const NamedValue& n) { return name == n.name; });
        if (it == std::end(IGNORABLE))
            Fail(an, "\"ignore\" must be " + Names(IGNORABLE, std::size(IGNORABLE)) + ", not " + Quote(name));
        a.value = it->value;
        break;
    }
    case ActionValue::Doors: {
        const std::string side = String(an, "doors");
        if (side != "open" && side != "close")
            Fail(an, "\"doors\" must be \"open\" or \"close\", not " + Quote(side));
        a.value = side == "open";
        break;
    }
    }
}

void Reader::ReadExpect(const toml::table& t)
{
    CheckFields(t, Concat({&EXPECT_TRIGGER_FIELDS, &ConditionFieldNames()}), " in [[expect]]");
    Expectation e{};
    e.line = static_cast<int>(t.source().begin.line);
    const std::string trigger = TheOne(t, EXPECT_TRIGGER_FIELDS,
                                       "an expectation needs one of " + Listed(EXPECT_TRIGGER_FIELDS, true),
                                       "an expectation takes one of " + Listed(EXPECT_TRIGGER_FIELDS, true) + ",");
    bool checks = false;
    for (auto&& [key, node] : t)
        checks = checks || Contains(ConditionFieldNames(), key.str());
    if (!checks)
        Fail(t, "an expectation needs something to check: " + Listed(ConditionFieldNames(), false));
    const toml::node& tn = *t.get(trigger);
    e.trigger = TriggerNamed(trigger);
    if (e.trigger == Trigger::AtTime || e.trigger == Trigger::AtPlace) {
        TimeOrPlace(tn, e.trigger, false, e.atMs, e.atM);
    } else if (e.trigger == Trigger::AtStation) {
        const std::string name = String(tn, "at_station");
        if (s_.routeName.empty())
            Fail(tn, "\"at_station\" names a station of the route: the scenario needs [route] file = \"...\"");
        std::vector<std::string> names;
        for (const RouteStation& st : s_.route.stations)
            names.push_back(st.name);
        auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end())
            Fail(tn, "the route has no station " + Quote(name) + DidYouMean(NearestName(name, names)));
        e.station = static_cast<size_t>(it - names.begin());
        if (!s_.route.stations[e.station].stops)
            Fail(tn, "the train passes " + Quote(name) + " without stopping: it never stands there");
    } else {
        auto a = tn.as_array();
        if (!a || a->size() != 2)
            Fail(tn, "\"during\" takes [from_s, to_s]");
        e.fromMs = Milliseconds(*a->get(0), "during");
        e.toMs = Milliseconds(*a->get(1), "during");
        if (e.toMs < e.fromMs)
            Fail(tn, "\"during\" ends (" + Shortest(e.toMs / 1000.0) + " s) before it starts (" +
                         Shortest(e.fromMs / 1000.0) + " s)");
        if (e.toMs > s_.durationMs)
            Fail(tn, "\"during\" ends after the run's end (duration_s " + Shortest(s_.durationMs / 1000.0) + ")");
    }
    e.condition = ConditionOf(t, e.text);
    s_.expect.push_back(std::move(e));
}

Scenario Reader::Read()
{
    std::string text, reason;
    if (!ReadInputFile(PathOf(file_), text, reason))
        throw Error(file_, 0, reason);

    const toml::table doc = ParseGuarded(text, file_);
    s_.file = file_;
    CheckFields(doc, TOP_FIELDS, "");
    if (auto n = doc.get("title"))
        s_.title = String(*n, "title");

    /* The host first: it names the start modes. */
    if (auto run = doc.get("run"); run && run->is_table())
        if (auto n = run->as_table()->get("host")) {
            const std::string name = String(*n, "host");
            s_.host = HostPolicyNamed(name);
            if (s_.host == nullptr)
                Fail(*n, "\"host\" must be \"bve\" or \"openbve\", not " + Quote(name));
        }

    /* The train next: notch counts bound every handle value, and the configuration every name. */
    const toml::table empty;
    const toml::table& train = doc.get("train") ? Table(*doc.get("train"), "train") : empty;
    ReadTrain(train);
    const fs::path config = s_.config.empty() ? defaultConfig_ : s_.config;
    s_.config = config;
    if (!config.empty() && !ReadInputFile(config, s_.configBytes, reason)) {
        if (configNode_ != nullptr)
            Fail(*configNode_, configWhat_ + " " + reason);
        throw Error(config.string(), 0, reason);
    }
    s_.fitting = ReadFitting(s_.configBytes, config.empty() ? "" : config.filename().string());
    if (auto n = doc.get("run"))
        ReadRun(Table(*n, "run"));

    if (auto n = doc.get("route"))
        ReadRoute(Table(*n, "route"));
    if (s_.host->startFromRouteStart && !s_.routeName.empty()) {
        auto run = doc["run"];
        StartWhereHostDoes(s_, run["start_location_m"].node() != nullptr, run["start_clock"].node() != nullptr);
    }
    if (auto n = doc.get("signal")) {
        if (s_.routeName.empty())
            Fail(*n, "a [[signal]] holds a signal of the route: the scenario needs [route] file = \"...\"");
        for (const toml::node& e : Entries(*n, "signal"))
            ReadSignal(*e.as_table());
    }
    if (auto n = doc.get("beacon"))
        for (const toml::node& e : Entries(*n, "beacon"))
            ReadBeacon(*e.as_table());
    if (auto n = doc.get("driver")) {
        for (const toml::node& e : Entries(*n, "driver"))
            ReadDriver(*e.as_table());
        for (const toml::node& e : *n->as_array())
            if (auto ignore = e.as_table()->get("ignore"); ignore && !s_.autoDriver.on)
                Fail(*ignore, "\"ignore\" tells the automatic driver what to miss: the scenario needs a "
                              "[[driver]] entry with mode = \"auto\"");
    }
    if (auto n = doc.get("expect"))
        for (const toml::node& e : Entries(*n, "expect"))
            ReadExpect(*e.as_table());
    return std::move(s_);
}

} // namespace

Scenario ReadScenario(const std::string& path, const fs::path& defaultConfig)
{
    return Reader(path, defaultConfig).Read();
}

} // namespace footplate
