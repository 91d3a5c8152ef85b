/*
** footplate run with host = "openbve" against openBVE's own host: each
** example train is driven over the example route by one driver's script,
** once by openBVE's train-plug-in host (obvehost, openBVE's code under Mono,
** loading the openBVE adapter and through it the native plug-in) and once by
** footplate run, and the two call lists must hold the same calls into the
** plug-in in the same order with the same arguments.
**
** What openBVE's list carries beyond the plug-in's calls, and what the two
** hosts may do differently by design, is set aside by the rules in
** SET_ASIDE below, each with its reason; nothing else is.
*/
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

/* The frame of both runs, ms: obvehost's default. */
constexpr int FRAME_MS = 16;

/* A beacon's distance to its section may differ by this much, m: the front passes a beacon within one
   frame's travel of it (0.7 m at 160 km/h in 16 ms), and the two hosts move the train by their own physics. */
constexpr double BEACON_DISTANCE_TOLERANCE_M = 2.0;

/* What the comparison sets aside, and why. Listed here so that a reader of a failure sees them. */
const char* const SET_ASIDE[] = {
    "Elapse after the first: the hosts' physics differ (openBVE's train.dat model, the tool's rates), so "
    "the place, speed and pressures of later frames are not compared; the first frame's place is, exactly, "
    "and its clock within one frame (openBVE's first frame after loading runs with no time and no Elapse)",
    "SetSignal repeating the current aspect: openBVE's .NET interface calls SetSignal whenever any section "
    "ahead changes, and the adapter passes the plug-in only a change of the current section's aspect, as "
    "openBVE does a Win32 plug-in",
    "a beacon openBVE sends again backwards and then forwards (one or more, the reverse of those it has just "
    "sent, then the same again) as the first car's front axle springs back at its coupler: openBVE moves each "
    "car on its own, the tool the train as one body, so the pass back and the pass forward again are dropped",
    "where DoorClose comes: openBVE closes the doors it opened at the start at the departure time, but an "
    "object in the doorway (its door interference, at random) may open them again and delay the close by "
    "seconds, which the tool does not model; so the DoorClose calls are counted in each list, not placed",
    "the text after \" ; \", and the \"  -> \", \"#\" and heading lines of openBVE's list: what openBVE's call "
    "carries beyond the plug-in's arguments (handles, door states, its own messages), not a call",
};

/* What footplate run does not model, which the scripts keep clear of rather than set aside: openBVE brings
   its signals up to date once a second (the tool every frame), so no script passes a beacon within a second
   of a signal's change; a train past a held signal is told the aspect its section would show without it (the
   tool tells the held one), so no script passes a signal at danger; openBVE's doors follow the train's door
   mode (a door command toggles them), so no script works the doors; openBVE may close the start doors seconds
   late (see SET_ASIDE), so every script takes power half a minute after the departure time. */
struct Train {
    const char* name;           /* the example's folder, and the script's name */
    int brakeNotches, powerNotches;
    const char* start;          /* the start mode, in both hosts' words */
    double acceleration, deceleration, emergencyDeceleration; /* km/h per s */
};

const Train TRAINS[] = {
    {"emu", 7, 4, "emergency", 3.0, 3.5, 5.0},
    {"dmu", 7, 4, "service", 2.0, 3.0, 4.5},
    {"steam", 7, 5, "service", 1.0, 2.5, 4.0},
};

void PrintTo(const Train& t, std::ostream* os) { *os << t.name; }

/* The cars of every train: openBVE's stop point is chosen by them, and SetVehicleSpec carries them. */
constexpr int CARS = 4;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

int Shell(const std::string& command)
{
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

/* A train.dat of the BVE 2 format for the train: CARS cars of 20 m, its notches, an acceleration of its
   rate at full power in proportion to the notch, its service deceleration. */
std::string TrainDat(const Train& t)
{
    std::ostringstream d;
    d << "BVE2000000\n#ACCELERATION\n";
    for (int notch = 1; notch <= t.powerNotches; ++notch) {
        const double a = t.acceleration * notch / t.powerNotches;
        d << a << "," << a << ",45,90,1\n";
    }
    d << "#PERFORMANCE\n" << t.deceleration << "\n0.35\n0\n0.0025\n1.1\n";
    d << "#DELAY\n0\n0\n0\n0\n";
    d << "#MOVE\n2.5\n4\n2.5\n4\n300\n200\n";
    d << "#BRAKE\n0\n0\n0\n";
    d << "#PRESSURE\n440\n440\n690\n780\n490\n";
    d << "#HANDLE\n0\n" << t.powerNotches << "\n" << t.brakeNotches << "\n0\n";
    d << "#CAB\n0\n1200\n-500\n0\n";
    d << "#CAR\n38\n2\n30\n2\n20\n1\n2.7\n3.5\n1.4\n5\n1.6\n";
    return d.str();
}

/* The script as footplate's scenario: the same train, route, start and driver's actions. */
std::string Scenario(const Train& t, const fs::path& script, const fs::path& config, const fs::path& route)
{
    std::ostringstream s, driver;
    double endS = 0;
    std::istringstream in(ReadAll(script));
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = Words(line.substr(0, line.find('#')));
        if (w.empty())
            continue;
        if (w[1] == "end") {
            endS = std::stod(w[0]);
            continue;
        }
        driver << "[[driver]]\nat_s = " << w[0] << "\n";
        if (w[1] == "key")
            driver << "key_" << w[2] << " = " << w[3] << "\n";
        else
            driver << w[1] << " = " << w[2] << "\n";
    }
    s << "[train]\nconfig = \"" << config.string() << "\"\nbrake_notches = " << t.brakeNotches
      << "\npower_notches = " << t.powerNotches << "\ncars = " << CARS << "\nstart = \"" << t.start
      << "\"\nacceleration = " << t.acceleration << "\ndeceleration = " << t.deceleration
      << "\nemergency_deceleration = " << t.emergencyDeceleration << "\n";
    s << "[run]\nhost = \"openbve\"\nframe_ms = " << FRAME_MS << "\nduration_s = " << endS << "\n";
    s << "[route]\nfile = \"" << route.string() << "\"\n" << driver.str();
    return s.str();
}

/* The beacon's words but its distance: a pass back over it sends the same. */
std::string BeaconKey(const std::string& call)
{
    if (call.rfind("SetBeaconData ", 0) != 0)
        return {};
    std::vector<std::string> w = Words(call);
    return w.size() == 5 ? w[1] + " " + w[2] + " " + w[4] : std::string();
}

/* Drops each pass back over beacons just sent and the pass forward again that follows it. */
std::vector<std::string> WithoutSpringBack(const std::vector<std::string>& calls)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < calls.size();) {
        size_t k = 0;   /* the beacons of the pass back */
        while (k < out.size() && i + k < calls.size() && !BeaconKey(calls[i + k]).empty() &&
               BeaconKey(calls[i + k]) == BeaconKey(out[out.size() - 1 - k]))
            ++k;
        bool again = k > 0 && i + 2 * k <= calls.size();
        for (size_t j = 0; again && j < k; ++j)
            again = BeaconKey(calls[i + k + j]) == BeaconKey(out[out.size() - k + j]);
        if (again) {
            i += 2 * k;
            continue;
        }
        out.push_back(calls[i++]);
    }
    return out;
}

/* The calls into the plug-in in a call list, Elapse left out, with the first Elapse's words kept apart. */
struct Calls {
    std::vector<std::string> calls;
    std::vector<std::string> firstElapse;
    int doorCloses = 0;         /* DoorClose calls, counted apart (see SET_ASIDE) */
};

/* Takes a DoorClose out of the sequence into its count; whether it was one. */
bool CountedApart(const std::string& line, Calls& c)
{
    if (line != "DoorClose")
        return false;
    ++c.doorCloses;
    return true;
}

Calls OpenBveCalls(const std::string& text)
{
    Calls c;
    std::istringstream in(text);
    std::string lastSignal;
    for (std::string line; std::getline(in, line);) {
        for (const char* heading : {"route ", "train ", "frame_ms ", "plugin ", "start ", "  -> ", "#"})
            if (line.rfind(heading, 0) == 0)
                line.clear();
        line = line.substr(0, line.find(" ; "));
        if (line.empty())
            continue;
        if (line.rfind("Elapse ", 0) == 0) {
            if (c.firstElapse.empty())
                c.firstElapse = Words(line);
            continue;
        }
        if (line.rfind("SetSignal ", 0) == 0) {
            if (line == lastSignal)
                continue;
            lastSignal = line;
        }
        if (CountedApart(line, c))
            continue;
        c.calls.push_back(line);
    }
    c.calls = WithoutSpringBack(c.calls);
    return c;
}

Calls FootplateCalls(const std::string& text)
{
    Calls c;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("config ", 0) == 0 || line.rfind("channel ", 0) == 0)
            continue;
        if (line.rfind("Elapse ", 0) == 0) {
            if (c.firstElapse.empty())
                c.firstElapse = Words(line);
            continue;
        }
        if (CountedApart(line, c))
            continue;
        c.calls.push_back(line);
    }
    return c;
}

/* Whether two calls match: the same words, but a beacon's distance within the tolerance. */
bool Same(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    const std::vector<std::string> x = Words(a), y = Words(b);
    if (x.size() != 5 || y.size() != 5 || x[0] != "SetBeaconData" || y[0] != "SetBeaconData")
        return false;
    return x[1] == y[1] && x[2] == y[2] && x[4] == y[4] &&
           std::fabs(std::stod(x[3]) - std::stod(y[3])) <= BEACON_DISTANCE_TOLERANCE_M;
}

/* The two lists side by side from a little before the first difference. */
std::string Beside(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t at)
{
    std::ostringstream out;
    out << "openBVE | footplate run, from call " << at << ":\n";
    for (size_t i = at >= 3 ? at - 3 : 0; i < std::max(a.size(), b.size()) && i < at + 8; ++i)
        out << (i == at ? "> " : "  ") << (i < a.size() ? a[i] : "(none)") << " | "
            << (i < b.size() ? b[i] : "(none)") << "\n";
    return out.str();
}

class ObveHost : public ::testing::TestWithParam<Train> {
protected:
    void SetUp() override
    {
        if (!fs::exists(OBVEHOST))
            GTEST_SKIP() << "openBVE's host is not here (" << OBVEHOST << "): no comparison with openBVE";
        if (!fs::exists(fs::path(ADAPTER_DIR) / "Footplate.dll"))
            GTEST_SKIP() << "the openBVE adapter was not built (" << ADAPTER_DIR << "): no comparison with openBVE";
        char pattern[] = "/tmp/footplate-obvehost-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        if (!dir_.empty() && !HasFailure())
            fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_P(ObveHost, DrivenByOneScriptBothHostsMakeTheSameCallsIntoThePlugin)
{
    const Train& t = GetParam();
    const fs::path examples = EXAMPLES_DIR, route = examples / "routes" / "ashby-brockwell.csv";
    const fs::path config = examples / t.name / "ATS.cfg", script = fs::path(SCRIPTS_DIR) / (std::string(t.name) + ".script");

    /* The train folder openBVE loads: train.dat, an ats.cfg naming the adapter, and the adapter's folder with
       the native library and the example's configuration. */
    const fs::path train = dir_ / "train", plugin = train / "Footplate";
    fs::create_directories(plugin);
    WriteAll(train / "train.dat", TrainDat(t));
    WriteAll(train / "ats.cfg", "Footplate\\Footplate.dll\n");
    for (const char* file : {"Footplate.dll", "ATS.lnx"})
        fs::copy_file(fs::path(ADAPTER_DIR) / file, plugin / file);
    fs::copy_file(config, plugin / "ATS.cfg");
    WriteAll(dir_ / "scenario.toml", Scenario(t, script, config, route));

    const fs::path openbveList = dir_ / "openbve.calls", footplateList = dir_ / "footplate.calls";
    ASSERT_EQ(Shell("'" + std::string(MONO) + "' '" + OBVEHOST + "' run '" + train.string() + "' '" + route.string() +
                    "' '" + script.string() + "' --start " + t.start + " --frame-ms " + std::to_string(FRAME_MS) +
                    " --calls '" + openbveList.string() + "' 2>'" + (dir_ / "openbve.err").string() + "'"),
              0)
        << ReadAll(dir_ / "openbve.err");
    ASSERT_LE(Shell("'" + std::string(FOOTPLATE_PROGRAM) + "' run '" + (dir_ / "scenario.toml").string() +
                    "' --quiet --plugin '" + FOOTPLATE_PLUGIN + "' --calls '" + footplateList.string() + "' >'" +
                    (dir_ / "footplate.out").string() + "' 2>&1"),
              1)
        << ReadAll(dir_ / "footplate.out");

    const Calls openbve = OpenBveCalls(ReadAll(openbveList)), footplate = FootplateCalls(ReadAll(footplateList));
    std::string setAside;
    for (const char* rule : SET_ASIDE)
        setAside += std::string("\n  - ") + rule;
    SCOPED_TRACE("set aside in the comparison:" + setAside + "\nthe lists are in " + dir_.string());

    const auto beacons = std::count_if(openbve.calls.begin(), openbve.calls.end(),
                                       [](const std::string& c) { return !BeaconKey(c).empty(); });
    ASSERT_GE(beacons, 4) << "the script must take the train past the starter's beacons";
    for (size_t i = 0; i < std::max(openbve.calls.size(), footplate.calls.size()); ++i) {
        const bool same = i < openbve.calls.size() && i < footplate.calls.size() &&
                          Same(openbve.calls[i], footplate.calls[i]);
        ASSERT_TRUE(same) << Beside(openbve.calls, footplate.calls, i);
    }

    EXPECT_EQ(footplate.doorCloses, openbve.doorCloses) << "the doors closed as often";

    /* The first frame: at the first station's stop point, by the clock of openBVE's start. */
    ASSERT_GE(openbve.firstElapse.size(), 3u);
    ASSERT_GE(footplate.firstElapse.size(), 3u);
    EXPECT_EQ(std::stod(footplate.firstElapse[2]), std::stod(openbve.firstElapse[2])) << "the first frame's place, m";
    EXPECT_NEAR(std::stod(footplate.firstElapse[1]), std::stod(openbve.firstElapse[1]), FRAME_MS)
        << "the first frame's clock, ms";
}

INSTANTIATE_TEST_SUITE_P(ExampleTrains, ObveHost, ::testing::ValuesIn(TRAINS),
                         [](const ::testing::TestParamInfo<Train>& i) { return std::string(i.param.name); });

} // namespace
