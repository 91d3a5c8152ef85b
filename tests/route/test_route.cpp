/*
** Reading routes: tables of small routes per format, each written into a
** folder of its own and read with ReadRoute, with the exact sections,
** beacons, stations and limits they give, or the exact errors; the JSON's
** shape; and the three example routes, which describe one line and must give
** the same record.
*/
#include "route.h"
#include "route_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#ifdef FOOTPLATE_PROGRAM
#  include <sys/wait.h>
#endif

namespace footplate {
namespace {

namespace fs = std::filesystem;

// Writes the shortest text that reads back as the same double, whatever the locale, so the tables
// can hold places such as 2414.016 exactly. to_chars picks fixed or scientific notation, whichever
// is shorter: 28800 stays "28800", but 100000 comes out as "1e+05". An expected string has to use
// that spelling.
std::string Num(double v)
{
    char buffer[64];
    // to_chars writes no terminating zero, so the string is built from the start of the buffer up
    // to the returned end pointer. The shortest form of a double is at most 24 characters, well
    // within 64.
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

/* The record in one line an item, in the record's order; section 0 (always
   at 0 m with aspects 0 and 4) left out:
     S<index>@<m>:<aspects>[ value]   B<type>@<m>><section>:<data>[ rain]
     T<name>@<m> ...                  L<km/h>@<m>                        */
std::vector<std::string> Items(const Route& r)
{
    std::vector<std::string> out;
    for (const RouteSection& s : r.sections) {
        // Check tests section 0 on its own, so the tables need not repeat it in every row.
        if (s.index == 0)
            continue;
        std::string a;
        // The comma goes in front of each aspect but the first, told by the text still being
        // empty: aspects 0, 2 and 4 give "0,2,4".
        for (int x : s.aspects)
            a += (a.empty() ? "" : ",") + std::to_string(x);
        out.push_back("S" + std::to_string(s.index) + "@" + Num(s.atM) + ":" + a + (s.valueBased ? " value" : ""));
    }
    // Only a source line of 0 marks a beacon as made from rain. A beacon written in a file has a
    // line from 1 up, so a type 21 beacon put there by a Track.Beacon command would print without
    // " rain".
    for (const RouteBeacon& b : r.beacons)
        out.push_back("B" + std::to_string(b.type) + "@" + Num(b.atM) + ">" + std::to_string(b.section) + ":" +
                      std::to_string(b.data) + (b.source.line == 0 ? " rain" : ""));
    // The parts of a station follow in one fixed order. "doors" and "stand" are always printed,
    // the others only when they are set. An expected string must keep this order, since the lists
    // are compared as plain text.
    for (const RouteStation& s : r.stations) {
        std::string t = "T" + s.name + "@" + Num(s.atM) + " doors " + std::to_string(s.doors);
        if (!s.stops)
            t += " passes";
        // Times are optional, so a missing one prints nothing and can't be mistaken for midnight.
        // They are in seconds of the day: 08.04 is 8 * 3600 + 4 * 60 = 29040, and 8.3 reads as
        // three minutes past eight, 28980.
        if (s.arrivalS)
            t += " arr " + Num(*s.arrivalS);
        if (s.departureS)
            t += " dep " + Num(*s.departureS);
        if (s.terminal)
            t += " terminus";
        if (s.forcedRedSignal)
            t += " red";
        t += " stand " + Num(s.standS);
        // The tolerances are kept as distances of 0 or more, and the signs here are only text: 5
        // and 5 give "(-5,+5", and a backward tolerance of 0 gives "-0". A negative value in the
        // record would show up as "--".
        for (const RouteStop& p : s.stopPoints)
            t += " stop " + Num(p.atM) + "(-" + Num(p.backwardM) + ",+" + Num(p.forwardM) + ",cars " +
                 std::to_string(p.cars) + ")";
        out.push_back(t);
    }
    // A limit of 0 stands for no limit from there on, and prints as "L0" like any other speed.
    for (const RouteLimit& l : r.limits)
        out.push_back("L" + Num(l.kmh) + "@" + Num(l.atM));
    return out;
}

/* A folder of route files for one case, removed afterwards. */
class RouteFolder {
public:
    RouteFolder()
    {
        // The counter gives every folder of the process its own number, so a test can hold several
        // at once or make one per case.
        static int n = 0;
        dir_ = fs::temp_directory_path() / ("footplate-route-test-" + std::to_string(n++));
        // A process that ended before its destructors ran may have left a folder of this name. Its
        // files must go first, or an include meant to be missing could be found.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // The overload with an error code is used because a destructor must not throw: a folder that
    // can't be removed is left behind and the test's result stands.
    ~RouteFolder()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes the bytes as given, NUL characters and line ends included, which the encoding and NUL
    // cases rely on. The name may hold folders, which are created. An older file of the name is
    // replaced, and the stream is a temporary, so the file is closed and complete before the next
    // statement reads it.
    void Write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir_ / fs::path(name);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // The name is appended as plain text, with no path clean-up, so a path handed to the reader
    // starts with exactly the text that Strip later looks for.
    std::string Path(const std::string& name) const { return Prefix() + name; }
    /* The folder with its separator: what the reader puts before every file's name. */
    std::string Prefix() const { return (dir_ / "").string(); }

    /* Reads the first file; errors and findings with the folder's name taken off their paths. */
    RouteReading Read(const std::string& name, const RouteOptions& options = {})
    {
        // Only errors and findings are shortened. Route::files and the sources of the items keep
        // the whole path, so a test on those has to compare against Path(name).
        RouteReading r = ReadRoute(Path(name), options);
        for (std::string& e : r.errors)
            Strip(e);
        for (RouteFinding& f : r.route.findings) {
            Strip(f.file);
            // A message can name a file in its text as well as in the finding's own file field, so
            // both are stripped.
            Strip(f.message);
        }
        return r;
    }

private:
    void Strip(std::string& text) const
    {
        // Searches from the start again after each removal, so every occurrence goes, also when a
        // message names two files. The prefix ends in a separator and is never empty, so each
        // round shortens the text and the loop ends.
        for (size_t at; (at = text.find(Prefix())) != std::string::npos;)
            text.erase(at, Prefix().size());
    }

public:

private:
    fs::path dir_;
};

/* The findings in one line each: "file:line CODE"; those of the reading alone, or, with
   review, the review's for route authors (RT4xx) too. */
std::vector<std::string> Findings(const Route& r, bool review = false)
{
    std::vector<std::string> out;
    // rfind with position 0 can match only at the very start, so this asks whether the code begins
    // with "RT4". Findings keep the order of the record, so a test compares their order as well as
    // their number.
    for (const RouteFinding& f : r.findings)
        if (review || f.code.rfind("RT4", 0) != 0)
            out.push_back(f.file + ":" + std::to_string(f.line) + " " + f.code);
    return out;
}

// One row of a table, filled in the order of the fields. The trailing findings and errors may be
// left out, which then means that none are expected, not that they go unchecked. Line numbers in
// findings and errors count the \n in a file's text, not the lines of the C++ literal, which is
// often split differently.
struct Case {
    const char*              why;
    std::vector<std::pair<std::string, std::string>> files;   /* the route first */
    std::vector<std::string> items;                            /* or, when errors is not empty, none */
    std::vector<std::string> findings = {};
    std::vector<std::string> errors = {};
};

// Writes every file of the case, reads the first and compares the whole outcome. With errors
// expected, the items must be empty and the findings are not compared, so findings listed beside
// errors in a row would have no effect.
void Check(const Case& c)
{
    SCOPED_TRACE(c.why);
    RouteFolder folder;
    for (const auto& [name, text] : c.files)
        folder.Write(name, text);
    const RouteReading r = folder.Read(c.files[0].first);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(Items(r.route), c.items);
    if (c.errors.empty()) {
        EXPECT_EQ(Findings(r.route), c.findings);
    }
    if (c.errors.empty()) {
        // Needed before sections[0] is touched. A failed ASSERT returns from Check alone, so the
        // loop that called it goes on with the next case.
        ASSERT_FALSE(r.route.sections.empty());
        EXPECT_EQ(r.route.sections[0].atM, 0.0);
        EXPECT_EQ(r.route.sections[0].aspects, (std::vector<int>{0, 4}));
    } else {
        // Items leaves section 0 out, so its empty list can't tell an empty record from one that
        // holds just that section. This looks at the sections themselves.
        EXPECT_TRUE(r.route.sections.empty()) << "a route with errors gives no record";
    }
}

// The first row shows how beacon sections are counted. The signal at 200 m begins section 1. The
// beacon at 100 m stands in section 0 and asks for one ahead, so it gets 1. At 250 m the train is
// in section 1: offset 0 gives 1, while offset 2 would be section 3, which does not exist, so it
// gives -1. In the row on units, factors 1000 and 10 make "2:5" 2 * 1000 + 5 * 10 = 2050 m, and a
// plain "2" 20 m.
const Case CSV_CASES[] = {
    {"relative sections: 1 is the section after the beacon's, even when it begins later; -1 stays; past the last is -1",
     {{"r.csv", "100, Track.Beacon 44000;0;1;0\n"
                "150, Track.Beacon 44001;0;-1;0\n"
                "200, Track.Sig 4\n"
                "250, Track.Beacon 44003;0;0;0, Track.Beacon 44003;0;2;0\n"}},
     {"S1@200:0,1,2,4 value", "B44000@100>1:0", "B44001@150>-1:0", "B44003@250>1:0", "B44003@250>-1:0"}},
    {"at one place, file order: a beacon before the signal stands in the section behind it; one reporting a "
     "section ahead comes after those reporting their own, as the simulator gives them",
     {{"r.csv", "300, Track.Beacon 44003;0;1;0, Track.Beacon 20;0;0;5, Track.Beacon 44002;0;1;25, Track.Sig 4, "
                "Track.Beacon 44000;0;0;0\n"}},
     {"S1@300:0,1,2,4 value", "B20@300>0:5", "B44000@300>1:0", "B44003@300>1:0", "B44002@300>1:25"}},
    {"commands sorted by place, file order kept at one place",
     {{"r.csv", "500, Track.Beacon 20;0;0;1\n100, Track.Beacon 20;0;0;2\n500, Track.Beacon 20;0;0;3\n"
                "100, Track.Sig 2\n"}},
     {"S1@100:0,2 value", "B20@100>0:2", "B20@500>1:1", "B20@500>1:3"}},
    {"With Track, the parenthesised form and any case read alike",
     {{"r.csv", "With Track\n10, .beacon 23;0;0;-1\n20, TRACK.BEACON(23;0;0;1), .Beacon(23; 0; 0; 2)\n"}},
     {"B23@10>0:-1", "B23@20>0:1", "B23@20>0:2"}},
    {"every built-in signal type's aspects, 0 and none as -2; a type the simulator lacks as it replaces it; "
     "Track.Section and Track.SectionS",
     {{"r.csv", "With Track\n1,.Sig 2\n2,.Sig -2\n3,.Sig 3\n4,.Sig -3\n5,.Signal 4\n6,.Sig -4\n7,.Sig 5\n"
                "8,.Sig -5\n9,.Sig 6\n10,.Section 0;3\n11,.SectionS 0;1;4\n12,.Sig 1\n13,.Sig 0\n14,.Sig\n"
                "15,.Sig 7\n16,.Sig -1\n17,.Sig -6\n"}},
     {"S1@1:0,2 value", "S2@2:0,4 value", "S3@3:0,2,4 value", "S4@4:0,2,4 value", "S5@5:0,1,2,4 value", "S6@6:0,2,3,4 value", "S7@7:0,1,2,3,4 value",
      "S8@8:0,2,3,4,5 value", "S9@9:0,1,2,3,4,5 value", "S10@10:0,3", "S11@11:0,1,4 value", "S12@12:0,2,3 value", "S13@13:0,4 value",
      "S14@14:0,4 value", "S15@15:0,2,3,4 value", "S16@16:0,2,3 value", "S17@17:0,1,2,3,4,5 value"},
     {"r.csv:16 RT108", "r.csv:17 RT108", "r.csv:18 RT108"}},
    {"transponders: the section is the signal count plus one, the data the switch; AtsSn and AtsP name the next section",
     {{"r.csv", "With Track\n10,.Tr 1;0;1\n20,.Transponder 4;2\n30,.AtsSn\n40,.AtsP\n50,.Sig 2\n60,.Sig 2\n"
                "70,.Sig 2\n"}},
     {"S1@50:0,2 value", "S2@60:0,2 value", "S3@70:0,2 value", "B1@10>1:1", "B4@20>3:0", "B0@30>1:0", "B3@40>1:0"}},
    {"stations: times, doors by letter, word or number, passing, terminus, ForcedRedSignal, stand (5 s at least); "
     "stop points with tolerances and car counts; one that stops with no stop point is passed, the last ends the "
     "journey, the older Track.Station opens both sides",
     {{"r.csv", "With Track\n"
                "100, .Sta Ashby;;08.0000;;L;1;;;30, .Stop 1;3;7;4, .Stop -1;;;0\n"
                "500, .Sta Carlton;08.04;8.3;;right;0;;;2, .Stop\n"
                "800, .Sta Dunmore;P;;;N\n"
                "900, .Sta Brockwell;S:08.1000;T:08.2000;;B\n"
                "950, .Station Old;08.1200;08.12.30;1, .Stop\n"
                "990, .Sta Edge;L;=;;-1\n"
                "995, .Stop\n"}},
     {"TAshby@100 doors -1 dep 28800 red stand 30 stop 100(-3,+7,cars 4) stop 100(-5,+5,cars 0)",
      "TCarlton@500 doors 1 arr 29040 dep 28980 stand 5 stop 500(-5,+5,cars 0)", "TDunmore@800 doors 0 passes stand 15",
      "TBrockwell@900 doors 2 passes arr 29400 dep 30000 terminus stand 15",
      "TOld@950 doors 2 arr 29520 dep 29550 red stand 15 stop 950(-5,+5,cars 0)",
      "TEdge@990 doors -1 passes terminus stand 15 stop 995(-5,+5,cars 0)"},
     {"r.csv:5 RT115"}},
    {"limits in km/h, 0 lifts; Options.UnitOfSpeed scales them wherever it stands; a negative one is read past",
     {{"r.csv", "0, Track.Limit 100\n500, Track.Limit\n600, Track.Limit 30;-1;0\n700, Track.Limit -5\n"
                "Options.UnitOfSpeed 2\n"}},
     {"L200@0", "L0@500", "L60@600"},
     {"r.csv:4 RT104"}},
    {"rain: a beacon naming no section at the start of each 25 m block whose rain differs, the last command of a "
     "block holding",
     {{"r.csv", "With Track\n0, .Rain 10\n30, .Rain 60\n40, .Rain 80\n60, .Rain 80\n110, .Sig 2\n120, .Rain 0\n"
                "120, .Beacon 20;0;0;5\n"}},
     {"S1@110:0,2 value", "B21@0>-1:10 rain", "B21@25>-1:80 rain", "B21@100>-1:0 rain", "B20@120>1:5"}},
    {"Options.BlockLength sets the rain blocks",
     {{"r.csv", "Options.BlockLength 100\n150, Track.Rain 50\n"}},
     {"B21@100>-1:50 rain"}},
    {"units of length: parts weighed by the factors from the right, a plain number by the last; the unit holds "
     "before its command and in stop tolerances",
     {{"r.csv", "2:5, Track.Beacon 20;0;0;1\n2, Track.Beacon 20;0;0;2, Track.Sta A, Track.Stop 0;1;0.5\n"
                "Options.UnitOfLength 1000; 10\n"}},
     {"B20@20>0:2", "B20@2050>0:1", "TA@20 doors 2 stand 15 stop 20(-10,+5,cars 0)"},
     {"r.csv:2 RT116"}},
    {"$Chr, $Sub and $Rnd of a single value are replaced innermost first; $Chr gives any character",
     {{"r.csv", "$Sub(0) = 44000\n$Sub(1) = 0$Chr(59)1\n100, Track.Beacon $Sub(0);$Sub(1);$Rnd(7;7)\n"
                "$Sub($Rnd(2;2)) = L\n200, Track.Sta Main$Chr(44) Upper$Chr(8212)$Chr(128514);;;;$Sub(2), Track.Stop\n"}},
     {"B44000@100>-1:7", "TMain, Upper\xE2\x80\x94\xF0\x9F\x98\x82@200 doors -1 stand 15 stop 200(-5,+5,cars 0)"},
     {"r.csv:5 RT116"}},
    {"$If, $Else and $EndIf, nested; nothing in a branch not taken is read",
     {{"r.csv", "$If(1)\n10, Track.Beacon 20;0;0;1\n$If(0)\n20, Track.Beacon 20;0;0;2, $Include(none.csv)\n$Else()\n"
                "30, Track.Beacon 20;0;0;3\n$EndIf()\n$Else()\n40, Track.Beacon 20;0;0;4\n$EndIf()\n"}},
     {"B20@10>0:1", "B20@30>0:3"}},
    {"$Include finds every file from the main route file's folder, nested ones too, in any letter case; its offset "
     "is in metres; a weight of 0 drops the whole $Include",
     {{"r.csv", "100, Track.Beacon 20;0;0;1\n$Include(PARTS\\\\A.csv:1000)\n"
                "$Include(parts/never.csv; 0; parts/b.csv; 1)\nOptions.UnitOfLength 2\n"},
      {"Parts/a.csv", "25, Track.Beacon 20;0;0;2\n$Include(parts/b.csv)\n"},
      {"Parts/b.csv", "30, Track.Beacon 20;0;0;3\n"}},
     {"B20@200>0:1", "B20@1050>0:2", "B20@1060>0:3"},
     {"r.csv:2 RT302", "r.csv:3 RT114", "Parts/a.csv:2 RT302"}},
    {"a comment is one expression: what follows its comma is read, as the simulator reads it",
     {{"r.csv", "; a comment, with commas\nRoute.Comment Hello; world\nTrain.Folder x\nStructure.Rail(0) rail.x\n"
                "With Track\n0, .RailType 0;1, .Curve 800;0, .FreeObj 0;1, .Pole 0;1, .Anything 1\n"
                "100, .Beacon 20;0;0;1 , ; the gap, 30 m\n"
                "200, ;DISABLED.Marker x.png;100, .Beacon 24;0;0;1375013, .Sta Alvechurch;;;;L, .Stop\n"}},
     {"B20@100>0:1", "B24@200>0:1375013", "TAlvechurch@200 doors -1 stand 15 stop 200(-5,+5,cars 0)"},
     {"r.csv:1 RT101", "r.csv:6 RT110", "r.csv:7 RT101", "r.csv:7 RT107", "r.csv:8 RT101", "r.csv:8 RT116"}},
    {"what the simulator reads past or repairs, each with a finding at its line",
     {{"r.csv", "With Track\n"
                "10, .Beacon x\n"
                "20, .Beacon -3\n"
                "30, .Beacon 20;0;-2;0\n"
                "40, .Sig 2\n"
                "12a, .Beacon 44OOO;0;1;0, .Limit 6O\n"
                "-5, .Stop\n"
                "50, .Sta B;8.61x;;;Q\n"
                "60, .Section, .Rain x\n"
                "70, .Beacon(1;2;3) x, .Beacon(20;0;0;4\n"
                "$If(1)\n"}},
     {"S1@40:0,2 value", "B20@30>1:0", "B44@40>-1:0", "B20@70>1:4", "TB@50 doors 2 passes stand 15", "L6@40"},
     {"r.csv:2 RT104", "r.csv:3 RT104", "r.csv:4 RT105", "r.csv:6 RT107", "r.csv:6 RT102", "r.csv:6 RT102",
      "r.csv:7 RT106", "r.csv:7 RT109", "r.csv:8 RT112", "r.csv:8 RT112", "r.csv:8 RT115", "r.csv:8 RT116",
      "r.csv:9 RT104", "r.csv:9 RT104", "r.csv:10 RT111", "r.csv:10 RT120", "r.csv:11 RT113"}},
    {"preprocessing the simulator reads past: the directive that cannot be used is dropped, the rest read",
     {{"r.csv", "$Include(a.csv)\n$Include(missing.csv)\n$Sub(4)\n$Rnd(3;1), Track.Beacon 20;0;0;9\n$EndIf()\n"
                "$If(x)\n100, Track.Beacon 20;0;0;$Sub(5)1\n$Else()\n$Bogus(2)\n$Chr(0)\n"},
      {"a.csv", "\n\n5, Track.Beacon 20;0;0;z\n"}},
     {"B20@2>0:9", "B20@5>0:0", "B20@100>0:1"},
     {"r.csv:2 RT114", "r.csv:3 RT113", "r.csv:4 RT113", "r.csv:5 RT113", "r.csv:6 RT113", "r.csv:7 RT113",
      "r.csv:8 RT113", "r.csv:9 RT113", "r.csv:10 RT113", "a.csv:3 RT103"}},
    {"commas where semicolons were meant: a beacon of its own section, then track positions",
     {{"r.csv", "With Track\n100, .Beacon 44000,0,1,0\n250, .Sig 4\n"}},
     {"S1@250:0,1,2,4 value", "B44000@100>0:0"},
     {"r.csv:2 RT119"}},
    {"NUL characters are taken out, as the simulator does",
     {{"r.csv", std::string("With Track\n2") + '\0' + "00, .Beacon 44000;0;1;0\n250, .Sig 4\n"}},
     {"S1@250:0,1,2,4 value", "B44000@200>1:0"},
     {"r.csv:2 RT118"}},
    {"errors: what the simulator cannot load, with its file and line, and none of the route's data",
     {{"r.csv", "10, Track.Beacon 20;0;0;1\n$Include(r.csv)\n"}},
     {},
     {},
     {"r.csv:2: error: $Include: r.csv includes itself, so the route never ends"}},
    {"a $Chr that is no character ends the reading",
     {{"r.csv", "$Include(a.csv)\n"}, {"a.csv", "10, Track.Sta X$Chr(55296)\n"}},
     {},
     {},
     {"a.csv:1: error: $Chr(55296) is no character: the simulator stops loading the route here"}},
    {"a place, length, speed or factor that is not finite is an error at its line",
     {{"r.csv", "$Include(inc.csv:1e308)\nOptions.UnitOfSpeed 1e308\n10, Track.Limit 1e308\n"
                "20, Track.Limit NaN, Track.Stop 0;1e999\n1e400, Track.Beacon 20;0;0;1\n"},
      {"inc.csv", "1e308, Track.Beacon 20;0;0;1\n"}},
     {},
     {},
     {"r.csv:3: error: Track.Limit: the speed \"1e308\" is not finite",
      "r.csv:4: error: Track.Limit: the speed \"NaN\" is not finite",
      "r.csv:4: error: Track.Stop: the backward tolerance \"1e999\" is not finite",
      "r.csv:5: error: the track position \"1e400\" is not finite",
      "inc.csv:1: error: the track position \"1e308\" is not finite"}},
};

// The first row measures in miles and chains of 1609.344 m and 20.1168 m. "0:10" is 201.168 m,
// "1:40" is 1609.344 + 804.672 = 2414.016 m, and a stop tolerance of 5 takes the last factor and
// becomes 100.584 m. The rain at "2:0" lies at 3218.688 m, and its beacon goes to the start of
// that 25 m block, 3200 m. The beacon at "1:0" asks for section 2 where only section 1 exists,
// hence -1.
const Case RW_CASES[] = {
    {"RW: the description is passed over, [Railway] lines hold a position and @ commands, arguments by comma or "
     "semicolon, comments after \";\" (but not after a \"=\"), [Options] lines read as options, @Station",
     {{"r.rw", "A route, with commas: 1, 2, 3\n"
               "[Options]\nUnitOfLength = 1609.344, 20.1168\n"
               "[Object]\nRail0 = rail.x ; a note\n"
               "[Railway]\n"
               "0 @Limit(60) @RailType(0, 0) ; the platform, 60\n"
               "0:5 @Beacon(23, 0, 0, -1)\n"
               "0:10 @Sta(Ashby, , 08.0000, , L, 1) @Stop(0; 5; 5; 0) @sig(4)\n"
               "1:0 @Beacon(44000,0,1,0)\n"
               "1:40 @Station(Brockwell, 08.1000, T) @Stop(0, 5, 5)\n"
               "$Include(more.rw)\n"},
      {"more.rw", "2:0 @Rain(20)\n"}},
     {"S1@201.168:0,1,2,4 value", "B23@100.584>0:-1", "B44000@1609.344>-1:0", "B21@3200>-1:20 rain",
      "TAshby@201.168 doors -1 dep 28800 red stand 15 stop 201.168(-100.584,+100.584,cars 0)",
      "TBrockwell@2414.016 doors 2 arr 29400 terminus stand 15 stop 2414.016(-100.584,+100.584,cars 0)", "L60@0"}},
    {"RW findings carry the line in the file",
     {{"r.rw", "Description\n[Railway]\n\n100 @Beacon(44000, 0, x, 0)\n"}},
     {"B44000@100>0:0"},
     {"r.rw:4 RT103"}},
};

/* The station list most map cases load: without one the simulator makes nothing of a map. */
const std::pair<std::string, std::string> STATIONS = {"st.txt", "BveTs Station List 2.00\nz, Zed\n"};

// STATIONS has to stay defined above this table, which copies it: both are filled at run time in
// order of definition. In the first row $base + 25 is 1025 m, and "distance - 25 * 2" goes back to
// 975 m. Sections begin at both places, so the beacon at 1025 m with offset 0 gets section 2
// although its statement comes before either section. Offset 1 there would be section 3 and gives
// -1. In the station row a stop at 500 m puts the station's beginning at 500 - 200 = 300 m.
const Case BVE5_CASES[] = {
    {"BVE 5: distances by expression and variable, distance in an expression, statements over lines, comments, "
     "sorted by distance; a beacon counts every section begun at its distance, wherever it is written",
     {{"m.txt", "BveTs Map 2.02:utf-8\nStation.Load('st.txt');\n"
                "$base = 1000; // the junction\n"
                "$base + 25; Beacon.Put(44000, 0, 0); Beacon.Put(44005, 1, 0);\n"
                "# a comment; with a semicolon\n"
                "distance - 25 * 2 ;\n"
                "  beacon.PUT(44001,\n    -1,\n    0);\n"
                "Section.Begin(0, 2, 4);\n"
                "Structure['rail'].Put($undefined, 1, 2);  Curve.Begin(400);\n"
                "1025; Section.BeginNew(0, 4);\n"
                "0; Beacon.Put(20, 3, rand(1));\n"},
      STATIONS},
     {"S1@975:0,2,4", "S2@1025:0,4", "B20@0>-1:0", "B44001@975>-1:0", "B44000@1025>2:0", "B44005@1025>-1:0"}},
    {"include is found from the root map's folder, nested ones too, in any letter case, and reads at the current "
     "distance with the same variables; its distance stays inside it",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\n$gap = 30;\n100;\ninclude 'PARTS/' + 'g.txt';\n"
                "Beacon.Put(20, 0, 2);\n"},
      {"parts/G.txt", "BveTs Map 2.02\nBeacon.Put(20, 0, $gap);\ndistance + 50;\ninclude 'parts/h.txt';\n"},
      {"parts/h.txt", "Beacon.Put(20, 0, 3);\n"},
      STATIONS},
     {"B20@100>0:30", "B20@100>0:2", "B20@150>0:3"},
     {"m.txt:5 RT302"}},
    {"the stations of a station list, each beginning 200 m before its stop; limits",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\n0; SpeedLimit.Begin(90);\n"
                "500; Station['A'].Put(-1, -4, 6);\n900; Station['b'].Put(1, -5, 5); SpeedLimit.End();\n"
                "950; Station['c'].Put(0, 0, 0);\n"},
      {"st.txt", "BveTs Station List 2.00\n"
                 "a, Ashby, , 08:00:00, 30, 08:00:00, 1, 10\n"
                 "// a comment\n"
                 ",,,,,,,\n"
                 "\"b\", 'Brockwell', 08:08:00, t, 2, 08:08:00, 0\n"
                 "c, Carlton, p, , , , \n"
                 "d\n"
                 "e, , 08:00:00\n"}},
     {"TAshby@300 doors -1 dep 28800 red stand 30 stop 500(-4,+6,cars 0)",
      "T'Brockwell@700 doors 1 arr 29280 terminus stand 5 stop 900(-5,+5,cars 0)",
      "TCarlton@750 doors 0 passes stand 15 stop 950(-0,+0,cars 0)", "L90@0", "L0@900"},
     {"st.txt:7 RT208", "st.txt:8 RT208"}},
    {"what the simulator reads past or repairs in a map, each with a finding at its line",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\n"
                "100; Beacon.Put(44000, $sig, 0);\n"
                "Beacon.Put('x', 0, 0);\n"
                "Beacon.Put(20, -2, 0);\n"
                "Beacon.Put(20, 0.5, 1.5);\n"
                "Station['y'].Put(1, 0, 0);\n"
                "SpeedLimit.Begin(60, 2);\n"
                "-10;\n"
                "Section.Begin();\n"
                "Beacon.Put(20, 0, 4) 3;\n"
                "Beacon.Put(, , );\n"
                "SpeedLimit.End(50);\n"
                "200\n"},
      STATIONS},
     {"B44000@100>0:0", "B0@100>0:0", "B20@100>-1:0", "B20@100>0:2", "B20@100>0:4", "B0@100>0:0", "L60@100",
      "L50@100"},
     {"m.txt:3 RT204", "m.txt:4 RT203", "m.txt:5 RT205", "m.txt:6 RT203", "m.txt:6 RT203", "m.txt:7 RT207",
      "m.txt:8 RT202", "m.txt:9 RT211", "m.txt:10 RT202", "m.txt:11 RT202", "m.txt:13 RT213", "m.txt:14 RT201"}},
    {"a statement that runs into the next without its \";\" ends the reading of its file",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\n100; Beacon.Put(20, 0, 1)\nBeacon.Put(20, 0, 2);\n"
                "Beacon.Put(20, 0, 3);\n"},
      STATIONS},
     {},
     {"m.txt:3 RT201"}},
    {"a map without a station list: the simulator makes nothing of it; a later map version is read",
     {{"m.txt", "BveTs Map 3.00\n100; Beacon.Put(20, 0, 1); Section.Begin(0, 4);\n"}},
     {},
     {"m.txt:0 RT206", "m.txt:1 RT210"}},
    {"a station list the map cannot find: no stations, and the rest read",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('none.txt');\n100; Beacon.Put(20, 0, 1);\n"}},
     {"B20@100>0:1"},
     {"m.txt:2 RT212"}},
    {"errors: what the simulator cannot load, with file and line, and none of the route's data",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\n"
                "Beacon.Put(20, 0);\n"
                "include 'parts/none.txt';\n"},
      STATIONS},
     {},
     {},
     {"m.txt:3: error: Beacon.Put needs its data: the simulator fails to load a map with a statement short of its "
      "arguments"}},
    {"an include the simulator cannot find, and a signal with no signal list, make it refuse the map",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\nSignal['a'].Put(0, '', 0, 0);\n"
                "include 'x.txt';\n"},
      {"sub/x.txt", "Beacon.Put(20, 0, 1);\n"},
      STATIONS},
     {},
     {},
     {"m.txt:4: error: include: x.txt cannot be read: No such file or directory: the simulator fails to load the "
      "map (it finds includes from the main map's folder)"}},
    {"a signal put with no signal list loaded",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\n100;\n  Signal['a'].Put(0, '', -3, 4);\n"}, STATIONS},
     {},
     {},
     {"m.txt:4: error: Signal[key].Put with no Signal.Load in the map: the simulator fails to load the map (it has "
      "no signal list to draw the signal from)"}},
    {"a header the simulator cannot read",
     {{"m.txt", "BveTs Map 2\n"}},
     {},
     {},
     {"m.txt:1: error: the first line is not a map's header \"BveTs Map 2.02\": the simulator cannot read the map"}},
    {"a distance, speed or argument that is not finite",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\n1e308 * 10;\n"}, STATIONS},
     {},
     {},
     {"m.txt:3: error: the distance is not finite"}},
    {"a number past a double's range",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\nSpeedLimit.Begin(1e400);\n"}, STATIONS},
     {},
     {},
     {"m.txt:3: error: \"1e400\" is not a finite number"}},
};

// One test runs the whole table. A failing row doesn't keep the later ones from running, and the
// trace set in Check names the row by its "why" text.
TEST(RouteCsv, Cases) { for (const Case& c : CSV_CASES) Check(c); }
TEST(RouteRw, Cases) { for (const Case& c : RW_CASES) Check(c); }
TEST(RouteBve5, Cases) { for (const Case& c : BVE5_CASES) Check(c); }

// Two ways a map can go wrong without end: an expression nested far too deep, which is an error,
// and a quote that never closes, which is only a finding but costs the rest of the file.
TEST(RouteBve5, DeepNestingIsAnErrorAndAnUnclosedQuoteEndsTheFile)
{
    RouteFolder folder;
    folder.Write("st.txt", STATIONS.second);
    folder.Write("n.txt", "BveTs Map 2.02\nStation.Load('st.txt');\n\ninclude 'n.txt;\nBeacon.Put(20, 0, 1);\n");
    // 100000 parentheses are far past the limit of 200 named in the message. A parser that
    // recursed once for each of them could use up the call stack, so the reading has to stop at
    // the limit with an error.
    folder.Write("deep.txt", "BveTs Map 2.02\n" + std::string(100000, '(') + "1" + std::string(100000, ')') + ";\n");
    const RouteReading n = folder.Read("n.txt");
    EXPECT_EQ(n.errors, std::vector<std::string>{});
    EXPECT_EQ(Findings(n.route), std::vector<std::string>{"n.txt:4 RT201"});
    EXPECT_TRUE(n.route.beacons.empty()) << "nothing after the quote is read";
    EXPECT_EQ(folder.Read("deep.txt").errors,
              (std::vector<std::string>{"deep.txt:2: error: parentheses or signs nest more than 200 deep"}));
}

// Fifty draws from four values make it nearly certain that each turns up: the chance of missing
// one is about 4 * 0.75^50, some two in a million, if the draws are even. Both bounds of $Rnd
// count as possible results.
TEST(RouteRandom, RndIsTheSameOnEveryReadingAndWithinItsBounds)
{
    RouteFolder folder;
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += std::to_string(i) + ", Track.Beacon 20;0;0;$Rnd(3;6)\n";
    folder.Write("r.csv", text);
    // The same file is read twice, and the draws must agree one by one, not merely as a set.
    const Route first = folder.Read("r.csv").route, second = folder.Read("r.csv").route;
    ASSERT_EQ(first.beacons.size(), 50u);
    std::map<int32_t, int> seen;
    for (size_t i = 0; i < first.beacons.size(); ++i) {
        EXPECT_EQ(first.beacons[i].data, second.beacons[i].data);
        ++seen[first.beacons[i].data];
    }
    // The keys are whole numbers in ascending order. Four different keys with 3 as the first and 6
    // as the last can only be 3, 4, 5 and 6, so the three checks together rule out a value outside
    // the bounds.
    EXPECT_EQ(seen.size(), 4u) << "3, 4, 5 and 6 each drawn, nothing else";
    EXPECT_EQ(seen.begin()->first, 3);
    EXPECT_EQ(seen.rbegin()->first, 6);
}

// These errors concern a file as a whole, so the text goes straight from the name to "error:" with
// no line number between.
TEST(RouteFiles, WhatCannotBeReadIsAnErrorWithoutALine)
{
    RouteFolder folder;
    // Writing a file inside it is what makes "folder" exist as a directory, since Write creates
    // the parent folders.
    folder.Write("folder/inner.csv", "");
    folder.Write("big.csv", "");
    // Grows the empty file to one byte more than 64 MiB without the test having to write its
    // contents. The message rounds up, so 67108865 bytes are reported as 65 MiB; a file of exactly
    // 64 MiB is still within what is read.
    fs::resize_file(folder.Path("big.csv"), (64u << 20) + 1);
    EXPECT_EQ(folder.Read("folder").errors, (std::vector<std::string>{"folder: error: is a folder, not a file"}));
    EXPECT_EQ(folder.Read("none.csv").errors,
              (std::vector<std::string>{"none.csv: error: cannot be read: No such file or directory"}));
    EXPECT_EQ(folder.Read("big.csv").errors,
              (std::vector<std::string>{"big.csv: error: is 65 MiB, far larger than any route file (at most 64 MiB "
                                        "are read)"}));
}

/* Includes are bounded by what they expand to, checked before each is read: a fan-out of
   files each including the next twice, and a large file included over and over. */
TEST(RouteFiles, IncludesThatNeverEndAreAnError)
{
    RouteFolder folder;
    // Files f0 to f15 each include the next one twice, and f16 holds a single beacon. Fully
    // expanded that is 2 + 4 + ... + 65536 = 131070 includes, from files of a few bytes and with
    // no file including itself. So neither the check for loops nor the limit on size would stop
    // it, only the limit of 10000 includes.
    for (int i = 0; i < 17; ++i)
        folder.Write("f" + std::to_string(i) + ".csv", i == 16 ? "10, Track.Beacon 20;0;0;1\n"
                                                              : "$Include(f" + std::to_string(i + 1) + ".csv)\n$Include(f" +
                                                                    std::to_string(i + 1) + ".csv)\n");
    const RouteReading fan = folder.Read("f0.csv");
    // Exactly one error: the reading has to stop at the limit, not report it again for each
    // include still open. The next check starts at ": error:", leaving open which file and line
    // the count runs out at.
    ASSERT_EQ(fan.errors.size(), 1u);
    EXPECT_NE(fan.errors[0].find(": error: $Include: the route expands more than 10000 includes"), std::string::npos)
        << fan.errors[0];

    folder.Write("big.csv", std::string(24u << 20, ' ') + "\n");
    folder.Write("r.csv", "$Include(big.csv)\n$Include(big.csv)\n$Include(big.csv)\n");
    EXPECT_EQ(folder.Read("r.csv").errors,
              (std::vector<std::string>{"r.csv:3: error: $Include: the route with what its includes expand to is larger "
                                        "than 64 MiB"}));
}

// The list is in the order of first reading and names a file once, though a.txt is included twice.
// The map asks for 'St.txt' and the list gives st.txt, the name as it is on disk. The paths are
// whole because Read leaves this list unstripped.
TEST(RouteFiles, FilesReadAreTheRouteIncludesAndStationLists)
{
    RouteFolder folder;
    folder.Write("m.txt", "BveTs Map 2.02\nStation.Load('St.txt');\ninclude 'a.txt';\ninclude 'a.txt';\n");
    folder.Write("a.txt", "Beacon.Put(20, 0, 1);\n");
    folder.Write("st.txt", STATIONS.second);
    EXPECT_EQ(folder.Read("m.txt").route.files,
              (std::vector<std::string>{folder.Path("m.txt"), folder.Path("st.txt"), folder.Path("a.txt")}));
}

// Each file's ending would mislead or say nothing: a .txt may be a BVE 5 map or an RW route, and
// the .rw here holds CSV commands. The map's header is known in any letter case and behind a UTF-8
// byte-order mark.
TEST(RouteFiles, FormatIsToldByContent)
{
    RouteFolder folder;
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: unsplit, the "b" of "bvets" would become part of \xBF.
    folder.Write("a.txt", "\xEF\xBB\xBF" "bvets map 2.02\n");
    folder.Write("b.txt", "Description\n[Railway]\n");
    folder.Write("c.rw", "100, Track.Beacon 20;0;0;1\n");
    EXPECT_EQ(folder.Read("a.txt").route.format, RouteFormat::Bve5);
    EXPECT_EQ(folder.Read("b.txt").route.format, RouteFormat::Rw);
    EXPECT_EQ(folder.Read("c.rw").route.format, RouteFormat::Csv);
}

// The stop points are tried in the order they were written, and a car count of 0 takes a train of
// any length. A station without stop points gives a null pointer, which a caller has to expect.
TEST(RouteStops, TheStopPointForATrainIsTheFirstLongEnoughElseTheLast)
{
    RouteStation s;
    // The order 2, 4, 0 matters: one car takes the point for 2, three cars pass over it to the one
    // for 4, and eight cars fit neither and take the open one.
    for (int cars : {2, 4, 0})
        s.stopPoints.push_back(RouteStop{100.0 + cars, 5, 5, cars, {}});
    EXPECT_EQ(StopPointFor(s, 1)->cars, 2);
    EXPECT_EQ(StopPointFor(s, 3)->cars, 4);
    EXPECT_EQ(StopPointFor(s, 8)->cars, 0);
    // Takes away the point for any length, so that eight cars now find nothing long enough and
    // fall back on the last one left, for 4.
    s.stopPoints.pop_back();
    EXPECT_EQ(StopPointFor(s, 8)->cars, 4) << "no stop point long enough: the last";
    EXPECT_EQ(StopPointFor(RouteStation{}, 1), nullptr);
}

// Compares the output as text, so spacing, line breaks, key order and the form of numbers such as
// 0.0 are all fixed. Any change to the layout of the JSON has to be made here too.
TEST(RouteJson, ExactShape)
{
    RouteFolder folder;
    // The station's name holds quotes and a backslash to test the escaping. The rain gives a
    // beacon with no line, printed as null; the limit of 0 gives a null speed; the missing arrival
    // is null as well.
    folder.Write("r.csv", "With Track\n0, .Limit 90\n12.5, .Rain 30\n180, .Beacon 44000;0;1;0\n200, .Sig -2\n"
                          "480, .Sta \"Ash\\by\";;08.00;;L, .Stop\n900, .Limit 0\n");
    // Reads without the folder's helper, so that the paths stay whole in the findings and agree
    // with those in the rest of the JSON.
    const Route route = ReadRoute(folder.Path("r.csv")).route;
    const std::string json = RouteJson(route, route.findings);
    // The path goes through the JSON library to be quoted and escaped, as a temporary folder's
    // name may hold characters that JSON writes differently.
    const std::string file = nlohmann::json(folder.Path("r.csv")).dump();
    EXPECT_EQ(json, "{\"file\": " + file + ", \"format\": \"csv\",\n"
                    " \"sections\": [\n"
                    "  {\"index\": 0, \"at_m\": 0.0, \"aspects\": [0, 4]},\n"
                    "  {\"index\": 1, \"at_m\": 200.0, \"aspects\": [0, 4]}\n"
                    " ],\n"
                    " \"beacons\": [\n"
                    "  {\"at_m\": 0.0, \"type\": 21, \"section\": -1, \"data\": 30, \"file\": " + file + ", \"line\": null},\n"
                    "  {\"at_m\": 180.0, \"type\": 44000, \"section\": 1, \"data\": 0, \"file\": " + file + ", \"line\": 4}\n"
                    " ],\n"
                    " \"stations\": [\n"
                    "  {\"name\": \"\\\"Ash\\\\by\\\"\", \"stop_m\": 480.0, \"doors\": \"left\", \"passes\": false, "
                    "\"arrives\": null, \"departs\": \"08:00:00\", \"terminus\": false, \"stand_s\": 15.0, "
                    "\"signal_held\": false, \"line\": 6}\n"
                    " ],\n"
                    " \"limits\": [\n"
                    "  {\"at_m\": 0.0, \"kmh\": 90.0},\n"
                    "  {\"at_m\": 900.0, \"kmh\": null}\n"
                    " ],\n"
                    " \"findings\": [\n"
                    "  {\"file\": " + file + ", \"line\": 6, \"severity\": \"note\", \"code\": \"RT116\", \"message\": "
                    "\"the last station, \\\"\\\"Ash\\\\by\\\"\\\", does not end the journey (no T departure); openBVE "
                    "ends it there all the same\"}\n"
                    " ]}\n");
    // An independent parser has to accept the text too, since the comparison above would also hold
    // for a layout that is wrong in both places.
    EXPECT_TRUE(nlohmann::json::accept(json));
}

/* A route's JSON without what differs between formats: where each item was written. */
nlohmann::json WithoutSources(nlohmann::json j)
{
    // The document is taken by value, so the caller's copy keeps the fields removed here.
    j.erase("file");
    j.erase("format");
    for (auto& b : j["beacons"]) {
        b.erase("file");
        b.erase("line");
    }
    for (auto& s : j["stations"])
        s.erase("line");
    // Findings carry file names and line numbers, which can't agree between formats.
    // TheThreeFormatsDescribeOneLine checks them separately, before this.
    j.erase("findings");
    return j;
}

const std::string EXAMPLES = FOOTPLATE_ROUTE_EXAMPLES;
// The other two are compared with the first one. The mutation test also takes these as seeds, so a
// route added here is covered there as well, but the comparisons by index would need a line for
// it.
const char* const EXAMPLE_FILES[] = {"ashby-brockwell.csv", "ashby-brockwell.rw", "ashby-brockwell.map.txt"};

TEST(RouteExamples, TheThreeFormatsDescribeOneLine)
{
    std::vector<nlohmann::json> lines;
    for (const char* name : EXAMPLE_FILES) {
        SCOPED_TRACE(name);
        const RouteReading r = ReadRoute(EXAMPLES + "/" + name);
        // Leaves the test at the first route that can't be read, so the comparisons after the loop
        // never index a list with fewer than three entries.
        ASSERT_EQ(r.errors, std::vector<std::string>{});
        // Here the review counts too: an example may not even raise an RT4xx finding.
        EXPECT_EQ(Findings(r.route, true), std::vector<std::string>{})
            << "the example routes read as the simulator reads them, and pass the review";
        EXPECT_EQ(r.route.stations.size(), 3u);
        EXPECT_GE(r.route.sections.size(), 8u);
        lines.push_back(WithoutSources(nlohmann::json::parse(RouteJson(r.route))));
    }
    // Parsed documents are compared, not text, so the order of keys plays no part. Two comparisons
    // with the first are enough to make all three equal.
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0], lines[2]);
}

/* The fixtures beside this file, each a shape of route the simulator reads leniently, and
   each compared with the simulator's own reading by openbve-compare.py: the record and the
   findings they give. */
const std::string FIXTURES = FOOTPLATE_ROUTE_FIXTURES;

// A fixture's name is relative to the fixtures' folder and may hold a folder of its own. There is
// no field for errors, because each fixture has to read without any.
struct FixtureCase {
    const char*              file;
    std::vector<std::string> items;
    std::vector<std::string> findings;
};

const FixtureCase FIXTURE_CASES[] = {
    {"midline-comment.csv",
     {"S1@500:0,1,2,4 value", "S2@1200:0,1,2,4 value", "B24@1000>1:1375013",
      "TBarnt Green@0 doors -1 dep 28800 stand 15 stop 0(-5,+5,cars 0)",
      "TAlvechurch@1000 doors -1 arr 29100 terminus stand 15 stop 1020(-5,+5,cars 0)"},
     {"midline-comment.csv:4 RT101"}},
    {"includes/main.csv",
     {"S1@500:0,1,2,4 value", "S2@1200:0,1,2,4 value", "B20@300>0:30", "B44000@900>2:0",
      "TAshby@0 doors -1 dep 28800 stand 15 stop 0(-5,+5,cars 0)",
      "TBrockwell@1500 doors -1 arr 28980 terminus stand 15 stop 1500(-5,+5,cars 0)"},
     {"includes/main.csv:2 RT302", "includes/main.csv:3 RT302"}},
    {"unknown-statements.map.txt",
     {"B44000@1>0:0", "B44001@500>0:0", "B44002@500>0:0", "B44003@500>0:0",
      "TAshby@0 doors -1 dep 28800 stand 30 stop 100(-5,+5,cars 0)",
      "TBrockwell@800 doors -1 arr 29160 terminus stand 30 stop 1000(-5,+5,cars 0)"},
     {"unknown-statements.map.txt:6 RT214", "unknown-statements.map.txt:10 RT214", "unknown-statements.map.txt:13 RT214",
      "unknown-statements.map.txt:14 RT214", "unknown-statements.map.txt:17 RT214", "unknown-statements.map.txt:20 RT201"}},
    {"keyless-row.map.txt",
     {"TAshby@0 doors -1 dep 28800 stand 30 stop 100(-5,+5,cars 0)",
      "T\"Carlton@800 doors 1 dep 29010 stand 5 stop 1000(-5,+5,cars 0)",
      "TBrockwell@1300 doors -1 arr 29160 terminus stand 30 stop 1500(-5,+5,cars 0)"},
     {"keyless-row.stations.txt:4 RT209"}},
    {"old-station.csv",
     {"TAshby@0 doors 2 dep 28800 stand 15 stop 0(-5,+5,cars 0)",
      "TBrockwell@1000 doors 2 arr 29280 terminus stand 15 stop 1000(-5,+5,cars 0)"},
     {}},
    {"old-station.rw",
     {"TAshby@0 doors 2 dep 28800 stand 15 stop 0(-5,+5,cars 0)",
      "TBrockwell@1000 doors 2 arr 29280 terminus stand 15 stop 1000(-5,+5,cars 0)"},
     {}},
    {"beacons.csv",
     {"S1@250:0,1,2,4 value", "S2@800:0,1,2,4 value", "B44000@100>1:0", "B20@200>0:1", "B44@200>1:0", "B20@250>1:2",
      "TAshby@300 doors -1 dep 28800 stand 15 stop 300(-5,+5,cars 0)", "L6@200"},
     {"beacons.csv:2 RT109", "beacons.csv:3 RT105", "beacons.csv:4 RT102", "beacons.csv:4 RT102",
      "beacons.csv:5 RT107", "beacons.csv:6 RT106", "beacons.csv:8 RT106", "beacons.csv:9 RT116"}},
    {"equal-place.map.txt",
     {"S1@100:0,4", "S2@200:0,4", "B44003@100>1:0", "B44000@100>2:0", "B44002@400>-1:30",
      "TAshby@100 doors -1 dep 28800 stand 30 stop 300(-5,+5,cars 0)"},
     {"equal-place.map.txt:6 RT205"}},
    {"commas.csv",
     {"S1@250:0,1,2,4 value", "S2@600:0,1,2,4 value", "B44000@100>0:0",
      "TAshby@0 doors -1 dep 28800 stand 15 stop 0(-5,+5,cars 0)"},
     {"commas.csv:2 RT116", "commas.csv:3 RT119"}},
    {"signal-types.csv",
     {"S1@100:0,2,3,4 value", "S2@200:0,2,3 value", "S3@300:0,1,2,3,4,5 value", "S4@400:0,4 value", "S5@500:0,2,3 value", "S6@600:0,4 value",
      "S7@700:0,4 value", "TAshby@0 doors -1 dep 28800 stand 15 stop 0(-5,+5,cars 0)"},
     {"signal-types.csv:2 RT116", "signal-types.csv:3 RT108", "signal-types.csv:4 RT108", "signal-types.csv:5 RT108",
      "signal-types.csv:9 RT103"}},
    {"shift-jis.csv",
     {"S1@500:0,1,2,4 value", "T\xE6\x9D\xB1\xE4\xBA\xAC@0 doors -1 dep 28800 stand 15 stop 0(-5,+5,cars 0)",
      "T\xE5\x93\x81\xE5\xB7\x9D@1000 doors 1 arr 29100 terminus stand 15 stop 1000(-5,+5,cars 0)"},
     {"shift-jis.csv:0 RT301"}},
    {"shift-jis.map.txt",
     {"S1@500:0,4", "T\xE6\x9D\xB1\xE4\xBA\xAC@0 doors -1 dep 28800 stand 30 stop 100(-5,+5,cars 0)",
      "T\xE5\x93\x81\xE5\xB7\x9D@800 doors 1 arr 29100 terminus stand 30 stop 1000(-5,+5,cars 0)"},
     {"shift-jis.map.txt:0 RT301", "shift-jis.stations.txt:0 RT301"}},
};

TEST(RouteFixtures, EachGivesItsRecordAndFindings)
{
    for (const FixtureCase& c : FIXTURE_CASES) {
        SCOPED_TRACE(c.file);
        RouteReading r = ReadRoute(FIXTURES + "/" + c.file);
        EXPECT_EQ(r.errors, std::vector<std::string>{});
        // Cuts a fixed number of characters, the folder and its separator, on the understanding
        // that each finding's file begins with the path handed to ReadRoute. Unlike
        // RouteFolder::Read it leaves the messages alone, which Findings doesn't show.
        for (RouteFinding& f : r.route.findings)
            f.file.erase(0, FIXTURES.size() + 1);
        EXPECT_EQ(Items(r.route), c.items);
        EXPECT_EQ(Findings(r.route), c.findings);
    }
}

// Names come out as UTF-8 whatever the file is saved in. RT301 is expected wherever the bytes were
// converted from another encoding, and not for UTF-8 with or without its mark.
TEST(RouteText, EncodingsAreReadAsTheFileHasThem)
{
    /* "Tōkyō-Ōsaka" and a name in Japanese, in the encodings a route may be saved in. */
    const std::string latin1 = "100, Track.Sta K\xF6ln, Track.Stop\n";               /* windows-1252 */
    // The same four bytes are two characters in Shift-JIS and four in windows-1252. The case that
    // gives the encoding outright uses this to prove that the detection was overruled.
    const std::string sjis = "100, Track.Sta \x93\x8C\x8B\x9E, Track.Stop\n";        /* Shift-JIS */
    // Builds little-endian UTF-16: the mark FF FE, then each character followed by a zero byte,
    // which is right for ASCII text only. The zero is added as a string of length 1, because
    // appending the literal "\0" would add nothing.
    const std::string utf16 = std::string("\xFF\xFE", 2) + [] {
        std::string s;
        for (char c : std::string("100, Track.Sta Ab, Track.Stop\n"))
            s += std::string(1, c) + std::string(1, '\0');
        return s;
    }();
    // One encoding case: the raw bytes of the file, the encoding passed in the options, and the
    // station name expected in UTF-8. The findings leave out RT116.
    struct Encoded {
        const char* why;
        std::string bytes;
        std::string given;
        std::string name;
        std::vector<std::string> findings;
    } cases[] = {
        {"UTF-8 as it is", "100, Track.Sta K\xC3\xB6ln, Track.Stop\n", "", "K\xC3\xB6ln", {}},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" "100, Track.Sta K\xC3\xB6ln, Track.Stop\n", "", "K\xC3\xB6ln", {}},
        {"detected windows-1252", latin1, "", "K\xC3\xB6ln", {"r.csv:0 RT301"}},
        {"detected Shift-JIS", sjis, "", "\xE6\x9D\xB1\xE4\xBA\xAC", {"r.csv:0 RT301"}},
        {"a UTF-16 byte-order mark", utf16, "", "Ab", {"r.csv:0 RT301"}},
        {"an encoding given outright wins over the detection", sjis, "windows-1252",
         "\xE2\x80\x9C\xC5\x92\xE2\x80\xB9\xC5\xBE", {"r.csv:0 RT301"}},
        {"bytes the encoding does not have become U+FFFD", "100, Track.Sta A\xFF" "B, Track.Stop\n", "shift_jis",
         "A\xEF\xBF\xBD" "B", {"r.csv:0 RT301"}},
    };
    for (const Encoded& c : cases) {
        SCOPED_TRACE(c.why);
        // A new folder for each case, so no file of an earlier one can be picked up.
        RouteFolder folder;
        folder.Write("r.csv", c.bytes);
        const RouteReading r = folder.Read("r.csv", RouteOptions{c.given});
        ASSERT_EQ(r.errors, std::vector<std::string>{});
        ASSERT_EQ(r.route.stations.size(), 1u);
        EXPECT_EQ(r.route.stations[0].name, c.name);
        std::vector<std::string> codes;
        // The one station here has no terminal departure and so gives an RT116 note whatever the
        // encoding. Dropping it leaves the findings that depend on the bytes.
        for (const RouteFinding& f : r.route.findings)
            if (f.code != "RT116")
                codes.push_back(f.file + ":" + std::to_string(f.line) + " " + f.code);
        EXPECT_EQ(codes, c.findings);
    }
    RouteFolder folder;
    folder.Write("r.csv", latin1);
    // An encoding that isn't known is an error for the file as a whole, with no line, and there is
    // no falling back on detection.
    EXPECT_EQ(folder.Read("r.csv", RouteOptions{"klingon"}).errors,
              std::vector<std::string>{"r.csv: error: the encoding \"klingon\" is not one Footplate reads"});
    /* A BVE 5 map names its encoding in its header, and its station list in its own. */
    folder.Write("m.txt", "BveTs Map 2.02:shift_jis\nStation.Load('st.txt');\n100; Station['\x93\x8C'].Put(1, -5, 5);\n");
    // The header names the encoding in another letter case and with blanks around it, and still
    // counts. The key on the second line has to be converted just as the one in the map, or the
    // station would not be found under it.
    folder.Write("st.txt", "BveTs Station List 2.00: Shift_JIS \n\x93\x8C, \x93\x8C\x8B\x9E\n");
    const RouteReading m = folder.Read("m.txt");
    ASSERT_EQ(m.route.stations.size(), 1u);
    EXPECT_EQ(m.route.stations[0].name, "\xE6\x9D\xB1\xE4\xBA\xAC");
}

/* The review for route authors: the plug-in's view of the beacons, rule by rule. */
TEST(RouteReview, EachRuleAndARouteThatPassesThemAll)
{
    struct Reviewed {
        const char*              why;
        std::string              text;     /* after "With Track" */
        std::vector<std::string> findings; /* RT4xx only */
    } cases[] = {
        {"British practice: a magnet 180 m before each signal, or nearer at a platform; the train stop at its signal; "
         "door sides as the stations'",
         "0, .Beacon 23;0;0;-1, .Sta A;;08.00;;L, .Stop\n20, .Beacon 44000;0;1;0, .Beacon 44003;0;1;0, .Sig 4\n"
         "820, .Beacon 44000;0;1;0, .Beacon 44002;0;1;30\n1000, .Beacon 44003;0;1;0, .Sig 3\n"
         "1500, .Beacon 23;0;0;2, .Beacon 20;0;0;40, .Beacon 44004;0;0;60\n1600, .Sta B;08.05;T;;B, .Stop, .Section 0\n",
         {}},
        {"data the plug-in cannot use",
         "10, .Beacon 20;0;0;0, .Beacon 20;0;0;5000, .Beacon 21;0;-1;101, .Beacon 23;0;0;3\n"
         "20, .Beacon 44002;0;0;0, .Beacon 44004;0;0;400, .Beacon 44001;0;0;1\n",
         {"r.csv:2 RT401", "r.csv:2 RT401", "r.csv:2 RT401", "r.csv:2 RT401", "r.csv:3 RT401", "r.csv:3 RT401",
          "r.csv:3 RT401"}},
        {"an AWS magnet or train stop that reports no signal, and one at the wrong signal",
         "10, .Beacon 44000;0;0;0, .Beacon 44003;0;-1;0\n100, .Beacon 44003;0;1;0\n500, .Sig 4\n",
         {"r.csv:2 RT402", "r.csv:2 RT402", "r.csv:3 RT404", "r.csv:4 RT403"}},
        {"a magnet too far before its signal, or after it",
         "100, .Beacon 44000;0;1;0\n500, .Sig 4\n600, .Beacon 44000;0;0;0\n",
         {"r.csv:3 RT403"}},
        {"a door-side beacon that disagrees with the next station where the train stops",
         "10, .Beacon 23;0;0;1\n50, .Sta P;P\n100, .Sta A;;08.00;;L, .Stop\n",
         {"r.csv:2 RT405"}},
    };
    for (const Reviewed& c : cases) {
        SCOPED_TRACE(c.why);
        RouteFolder folder;
        folder.Write("r.csv", "With Track\n" + c.text);
        const RouteReading r = folder.Read("r.csv");
        ASSERT_EQ(r.errors, std::vector<std::string>{});
        std::vector<std::string> review;
        // Takes the full list and keeps the review's codes, the reverse of what Findings does by
        // default. The blank in " RT4" ties the match to the code, which follows the file and line
        // after a blank.
        for (const std::string& f : Findings(r.route, true))
            if (f.find(" RT4") != std::string::npos)
                review.push_back(f);
        EXPECT_EQ(review, c.findings);
    }
}

/* The readers on damaged routes: every mutation of the example routes and the fixtures (a
   byte changed, taken out or doubled, a line cut short) is read to an end, with errors or
   with a record that keeps its invariants. Under the sanitizers this is the readers' check
   against reading past a buffer or overflowing a number. */
TEST(RouteMutations, DamagedRoutesReadToAnEndWithASoundRecord)
{
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const char* name : EXAMPLE_FILES) {
        std::ifstream in(EXAMPLES + "/" + name, std::ios::binary);
        seeds.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    for (const FixtureCase& c : FIXTURE_CASES) {
        std::ifstream in(FIXTURES + "/" + c.file, std::ios::binary);
        // Only the last part of the name is kept, so includes/main.csv is written at the top of
        // the folder, without the files it includes. That reading meets missing includes on top of
        // the damage.
        seeds.emplace_back(fs::path(c.file).filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Digits, the separators, brackets and quotes of the three formats, blanks and line ends, and
    // bytes outside ASCII: a replaced byte is thus likely to change how the text is split or
    // decoded.
    const std::string marks = "0123456789;,.:()[]$@'\"-+*/e\n\t \x80\xFF\x93";
    // A fixed start makes mutation n the same on every run, so the number in a failure's trace is
    // enough to find it again. It must not be 0, which the shifts below would keep at 0 for ever.
    uint64_t state = 0x2545F4914F6CDD1Du;
    // A xorshift generator: three shifts, each mixed back in with exclusive or. The state is
    // unsigned, so bits shifted out are simply lost, with no overflow for the sanitizers to
    // report.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    RouteFolder folder;
    // The one station list present, so the example map can load its stations. It is not damaged
    // itself.
    folder.Write("ashby-brockwell.stations.txt", [] {
        std::ifstream in(EXAMPLES + "/ashby-brockwell.stations.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    int read = 0;
    // The seeds take turns: three examples and twelve fixtures make 15, so each is damaged 600 /
    // 15 = 40 times, always starting from its original text.
    for (int n = 0; n < 600; ++n) {
        const auto& [name, seed] = seeds[static_cast<size_t>(n) % seeds.size()];
        std::string text = seed;
        // One to four edits. The loop stops once the text is empty, because the remainder by a
        // size of 0 on the next line would be a division by zero.
        for (int edits = 1 + static_cast<int>(next() % 4); edits > 0 && !text.empty(); --edits) {
            const size_t at = next() % text.size();
            switch (next() % 4) {
            case 0: text[at] = marks[next() % marks.size()]; break;
            // Takes out 1 to 8 bytes. erase stops at the end of the text, so a count that reaches
            // past it does no harm.
            case 1: text.erase(at, 1 + next() % 8); break;
            // Doubles 1 to 16 bytes in place. substr makes a copy first, so the text isn't read
            // while it is being changed.
            case 2: text.insert(at, text.substr(at, 1 + next() % 16)); break;
            // Drops everything from this point to the end of the file. At position 0 that empties
            // the text and so ends the edits.
            case 3: text.resize(at); break;
            }
        }
        folder.Write(name, text);
        const RouteReading r = folder.Read(name);
        SCOPED_TRACE(name + " mutation " + std::to_string(n));
        // A damaged route may fail, but then it must give no sections. Such a round is not counted
        // as read, and the invariants below don't apply to it.
        if (!r.errors.empty()) {
            EXPECT_TRUE(r.route.sections.empty());
            continue;
        }
        ++read;
        ASSERT_FALSE(r.route.sections.empty());
        for (size_t i = 0; i < r.route.sections.size(); ++i) {
            // A section's index is its position in the list, which is what lets a beacon's section
            // number be used as an index.
            EXPECT_EQ(r.route.sections[i].index, static_cast<int>(i));
            EXPECT_TRUE(std::isfinite(r.route.sections[i].atM));
            if (i > 0) {
                // Equal places are allowed, as two sections may begin at the same spot; only going
                // backwards is wrong. The same holds for the beacons below.
                EXPECT_LE(r.route.sections[i - 1].atM, r.route.sections[i].atM);
            }
        }
        for (size_t i = 0; i < r.route.beacons.size(); ++i) {
            const RouteBeacon& b = r.route.beacons[i];
            // Either the one special value that stands for no section, or an index that exists.
            // Code that looks up a beacon's section has to test for the special value first.
            EXPECT_TRUE(b.section == NEXT_STOP_ASPECT ||
                        (b.section >= 0 && b.section < static_cast<int>(r.route.sections.size())));
            EXPECT_TRUE(std::isfinite(b.atM) && b.atM >= 0);
            if (i > 0) {
                EXPECT_LE(r.route.beacons[i - 1].atM, b.atM);
            }
        }
        // Zero is valid, as it lifts the limit. The NaN, infinity and negative speeds that damaged
        // digits can produce must not reach the record.
        for (const RouteLimit& l : r.route.limits)
            EXPECT_TRUE(std::isfinite(l.kmh) && l.kmh >= 0);
        for (const RouteFinding& f : r.route.findings)
            EXPECT_TRUE(f.severity == "warning" || f.severity == "note");
        // Writing the JSON runs the output code over the damaged names and messages as well, which
        // is what the sanitizers need; the text itself is not compared.
        EXPECT_FALSE(RouteJson(r.route, r.route.findings).empty());
    }
    // Guards the test itself: if nearly every mutation ended in an error, the invariants above
    // would hardly be tried, and the test would pass without showing much.
    EXPECT_GT(read, 100) << "most damaged routes are still read, as the simulator reads them";
}

#ifdef FOOTPLATE_PROGRAM
/* footplate route --json, as a user runs it: the three examples print the same line. */
TEST(RouteExamples, FootplateRoutePrintsTheSameLineForEach)
{
    std::vector<nlohmann::json> printed;
    for (const char* name : EXAMPLE_FILES) {
        SCOPED_TRACE(name);
        const std::string command = std::string(FOOTPLATE_PROGRAM) + " route --json " + EXAMPLES + "/" + name;
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buffer[4096];
        // Reads until the program closes its output. Only after that does pclose wait for it, so
        // the program can't be left blocked on a full pipe.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ASSERT_EQ(pclose(p), 0);
        const nlohmann::json j = nlohmann::json::parse(out);
        // The path is printed as it was given on the command line. This has to be checked before
        // WithoutSources takes the field away.
        EXPECT_EQ(j["file"], EXAMPLES + "/" + name);
        printed.push_back(WithoutSources(j));
    }
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_EQ(printed[0], printed[2]);
    EXPECT_EQ(printed[0]["beacons"].size(), 21u);
}

/* A command line run in folder: its exit status, standard output and error. */
struct Ran {
    // The exit code, or -1 when the program could not be started or was ended by a signal, so
    // neither can pass for a normal exit.
    int         status;
    std::string out, err;
};
// Changes into the folder first, so that files can be named without a path and appear that way in
// the messages the tests compare. The program's own path must therefore be absolute. Standard
// output comes through the pipe, while standard error goes to a file in the folder, which keeps
// the two apart.
Ran RunIn(const std::string& folder, const std::string& arguments)
{
    const std::string err = folder + "/stderr.txt";
    const std::string command = "cd '" + folder + "' && " + FOOTPLATE_PROGRAM + " " + arguments + " 2> stderr.txt";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; p && (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    // Waits for the program to end, so stderr.txt is complete when it is opened below. That order
    // must stay.
    const int status = p ? pclose(p) : -1;
    std::ifstream in(err, std::ios::binary);
    // The status from pclose is in the form of wait, so the exit code has to be unpacked. The -1
    // of a failed popen doesn't count as a normal exit there, and comes out as -1 again.
    return Ran{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, std::string(std::istreambuf_iterator<char>(in), {})};
}

// Warnings alone leave the exit status at 0. With --strict the same route gives 1, and a route
// with errors gives 2.
TEST(RouteCommand, FindingsFollowTheListingAndStrictFailsOnWarnings)
{
    RouteFolder folder;
    // "44OOO" has the letter O where zeros belong, so it reads as 44 and gives the warning. The
    // station, the last one but without a terminal departure, gives the note.
    folder.Write("r.csv", "With Track\n100, .Beacon 44OOO;0;1;0\n200, .Sta A;;08.00;;L, .Stop\n");
    const Ran plain = RunIn(folder.Prefix(), "route r.csv");
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.out.find("1 warning, 1 note:\nr.csv:2: warning: .Beacon: \"44OOO\" reads as 44, the number it begins "
                             "with [RT102]\nr.csv:3: note: "), std::string::npos) << plain.out;
    EXPECT_EQ(RunIn(folder.Prefix(), "route --strict r.csv").status, 1);
    const nlohmann::json j = nlohmann::json::parse(RunIn(folder.Prefix(), "route --json r.csv").out);
    ASSERT_EQ(j["findings"].size(), 2u);
    // Compares the whole object, so a field added to a finding in the JSON makes this fail. The
    // message here has no code in brackets, as the listing does, since the code has a field of its
    // own.
    EXPECT_EQ(j["findings"][0], (nlohmann::json{{"file", "r.csv"}, {"line", 2}, {"severity", "warning"}, {"code", "RT102"},
                                                {"message", ".Beacon: \"44OOO\" reads as 44, the number it begins with"}}));
    // The NUL is added as a character of its own, as it would end a literal passed to the string.
    // The reader takes it out, so the message shows the 01 byte and the tab as escapes with
    // nothing between, and must not end where the NUL stood.
    folder.Write("n.csv", std::string("With Track\n10, .Beacon 20;0;0;1\n20, .Limit 1e400\x01") + '\0' + "\t5\n");
    const Ran nul = RunIn(folder.Prefix(), "route n.csv");
    EXPECT_EQ(nul.status, 2);
    EXPECT_EQ(nul.err, "n.csv:3: error: .Limit: the speed \"1e400\\x01\\t5\" is not finite\n")
        << "the whole message, its hidden characters shown";
    folder.Write("h.csv", std::string("10, Track.Beacon 2") + '\0' + "x\x7f;0;0;1\n");
    EXPECT_NE(RunIn(folder.Prefix(), "route h.csv").out.find("\"2x\\x7F\""), std::string::npos)
        << "a hidden character in a message is shown as the scenario reader shows it";
}

/* A run reads its route in the encoding the scenario gives, and names the route's findings. */
TEST(RouteCommand, ARunReadsTheRouteInItsEncodingAndCountsItsFindings)
{
    RouteFolder folder;
    folder.Write("r.csv", "With Track\n0, .Sta \x93\x8C\x8B\x9E;;08.00;;L, .Stop\n500, .Sig 4\n");
    // The scenario names the station in UTF-8 while the route holds it in Shift-JIS, so the
    // expectation can match only if the route was decoded by the encoding given here. The short
    // duration keeps the run brief.
    folder.Write("s.toml", "[run]\nduration_s = 0.1\n[route]\nfile = \"r.csv\"\nencoding = \"shift_jis\"\n"
                           "[[expect]]\nat_station = \"\xE6\x9D\xB1\xE4\xBA\xAC\"\nspeed_kmh = 0\n");
    // The plug-in is looked for in the folder of the program, so both have to be built into one
    // place.
    const std::string plugin = (fs::path(FOOTPLATE_PROGRAM).parent_path() / "ATS.dll").string();
    const Ran r = RunIn(folder.Prefix(), "run s.toml --quiet --plugin '" + plugin + "'");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // A run gives a single line with the counts and points to the command that lists the findings,
    // even with --quiet. The exact comparison also rules out any other output on standard error.
    EXPECT_EQ(r.err, "r.csv: note: the route has 1 warning and 2 notes; footplate route r.csv lists them\n");
}

/* The route, what it includes and its station lists are inputs of a run: no output of
   footplate run may be written over them, however it is spelt or linked. */
TEST(RouteCommand, ARunNeverWritesOverTheRouteOrWhatItReads)
{
    RouteFolder folder;
    // The map spells the folder 'Parts' for the station list, though it is "parts" on disk. The
    // guard thus has to compare the file that was really opened, not the name written in the map.
    folder.Write("r.map.txt", "BveTs Map 2.02\nStation.Load('Parts/st.txt');\ninclude 'parts/a.txt';\n");
    folder.Write("parts/a.txt", "100; Beacon.Put(20, 0, 30);\n");
    folder.Write("parts/st.txt", "BveTs Station List 2.00\na, Ashby\n");
    folder.Write("s.toml", "[run]\nduration_s = 0.1\n[route]\nfile = \"r.map.txt\"\n");
    // A second name for an included file. Comparing paths as text would let it through; the output
    // has to be followed to the file it leads to.
    fs::create_symlink(folder.Path("parts/a.txt"), folder.Path("link.txt"));
    const std::string plugin = (fs::path(FOOTPLATE_PROGRAM).parent_path() / "ATS.dll").string();
    const std::string clash = "; an output never overwrites an input or another output\n";
    // Arguments, then the whole of standard error expected. The message repeats the path as the
    // user typed it, even where it was recognised through ".." or the link.
    const std::pair<std::string, std::string> cases[] = {
        {"--trace r.map.txt", "r.map.txt: error: is the route" + clash},
        {"--calls ./parts/../r.map.txt", "./parts/../r.map.txt: error: is the route" + clash},
        {"--report parts/a.txt", "parts/a.txt: error: is a file the route reads" + clash},
        {"--trace link.txt", "link.txt: error: is a file the route reads" + clash},
        {"--calls parts/st.txt", "parts/st.txt: error: is a file the route reads" + clash},
    };
    for (const auto& [arguments, error] : cases) {
        SCOPED_TRACE(arguments);
        const Ran r = RunIn(folder.Prefix(), "run s.toml --quiet --plugin '" + plugin + "' " + arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, error);
        // Opened anew after each command, since a refusal that came after the output file was
        // opened would already have emptied the input. The folder is shared by all cases, so the
        // files must survive every one of them.
        std::ifstream a(folder.Path("parts/a.txt")), st(folder.Path("parts/st.txt")), m(folder.Path("r.map.txt"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), "100; Beacon.Put(20, 0, 30);\n");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(st), {}), "BveTs Station List 2.00\na, Ashby\n");
        // The first 14 characters are the header "BveTs Map 2.02". A file that had been emptied or
        // written over with a trace would no longer begin with them.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(m), {}).substr(0, 14), "BveTs Map 2.02");
    }
}
#endif

} // namespace
} // namespace footplate
