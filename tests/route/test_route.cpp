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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace footplate {
namespace {

namespace fs = std::filesystem;

std::string Num(double v)
{
    char buffer[64];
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
        if (s.index == 0)
            continue;
        std::string a;
        for (int x : s.aspects)
            a += (a.empty() ? "" : ",") + std::to_string(x);
        out.push_back("S" + std::to_string(s.index) + "@" + Num(s.atM) + ":" + a + (s.valueBased ? " value" : ""));
    }
    for (const RouteBeacon& b : r.beacons)
        out.push_back("B" + std::to_string(b.type) + "@" + Num(b.atM) + ">" + std::to_string(b.section) + ":" +
                      std::to_string(b.data) + (b.source.line == 0 ? " rain" : ""));
    for (const RouteStation& s : r.stations) {
        std::string t = "T" + s.name + "@" + Num(s.atM) + " doors " + std::to_string(s.doors);
        if (!s.stops)
            t += " passes";
        if (s.arrivalS)
            t += " arr " + Num(*s.arrivalS);
        if (s.departureS)
            t += " dep " + Num(*s.departureS);
        if (s.terminal)
            t += " terminus";
        if (s.forcedRedSignal)
            t += " red";
        t += " stand " + Num(s.standS);
        for (const RouteStop& p : s.stopPoints)
            t += " stop " + Num(p.atM) + "(-" + Num(p.backwardM) + ",+" + Num(p.forwardM) + ",cars " +
                 std::to_string(p.cars) + ")";
        out.push_back(t);
    }
    for (const RouteLimit& l : r.limits)
        out.push_back("L" + Num(l.kmh) + "@" + Num(l.atM));
    return out;
}

/* A folder of route files for one case, removed afterwards. */
class RouteFolder {
public:
    RouteFolder()
    {
        static int n = 0;
        dir_ = fs::temp_directory_path() / ("footplate-route-test-" + std::to_string(n++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~RouteFolder()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void Write(const std::string& name, const std::string& text)
    {
        const fs::path p = dir_ / fs::path(name);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string Path(const std::string& name) const { return Prefix() + name; }
    /* The folder with its separator: what the reader puts before every file's name. */
    std::string Prefix() const { return (dir_ / "").string(); }

    /* Reads the first file; errors with the folder's name taken off their paths. */
    RouteReading Read(const std::string& name)
    {
        RouteReading r = ReadRoute(Path(name));
        for (std::string& e : r.errors)
            for (size_t at; (at = e.find(Prefix())) != std::string::npos;)
                e.erase(at, Prefix().size());
        return r;
    }

private:
    fs::path dir_;
};

struct Case {
    const char*              why;
    std::vector<std::pair<std::string, std::string>> files;   /* the route first */
    std::vector<std::string> items;                            /* or, when errors is not empty, none */
    std::vector<std::string> errors = {};
};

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
        ASSERT_FALSE(r.route.sections.empty());
        EXPECT_EQ(r.route.sections[0].atM, 0.0);
        EXPECT_EQ(r.route.sections[0].aspects, (std::vector<int>{0, 4}));
    } else {
        EXPECT_TRUE(r.route.sections.empty()) << "a route with errors gives no record";
    }
}

const Case CSV_CASES[] = {
    {"relative sections: 1 is the section after the beacon's, even when it begins later; -1 stays; past the last is -1",
     {{"r.csv", "100, Track.Beacon 44000;0;1;0\n"
                "150, Track.Beacon 44001;0;-1;0\n"
                "200, Track.Sig 4\n"
                "250, Track.Beacon 44003;0;0;0, Track.Beacon 44003;0;2;0\n"}},
     {"S1@200:0,1,2,4", "B44000@100>1:0", "B44001@150>-1:0", "B44003@250>1:0", "B44003@250>-1:0"}},
    {"at one place, file order: a beacon before the signal stands in the section behind it",
     {{"r.csv", "300, Track.Beacon 44003;0;1;0, Track.Beacon 44002;0;1;25, Track.Sig 4, Track.Beacon 44000;0;0;0\n"}},
     {"S1@300:0,1,2,4", "B44003@300>1:0", "B44002@300>1:25", "B44000@300>1:0"}},
    {"commands sorted by place, file order kept at one place",
     {{"r.csv", "500, Track.Beacon 20;0;0;1\n100, Track.Beacon 20;0;0;2\n500, Track.Beacon 20;0;0;3\n"
                "100, Track.Sig 2\n"}},
     {"S1@100:0,2", "B20@100>0:2", "B20@500>1:1", "B20@500>1:3"}},
    {"With Track, the parenthesised form and any case read alike",
     {{"r.csv", "With Track\n10, .beacon 23;0;0;-1\n20, TRACK.BEACON(23;0;0;1), .Beacon(23; 0; 0; 2)\n"}},
     {"B23@10>0:-1", "B23@20>0:1", "B23@20>0:2"}},
    {"every built-in signal type's aspects; Track.Section and Track.SectionS",
     {{"r.csv", "With Track\n1,.Sig 2\n2,.Sig -2\n3,.Sig 3\n4,.Sig -3\n5,.Signal 4\n6,.Sig -4\n7,.Sig 5\n"
                "8,.Sig -5\n9,.Sig 6\n10,.Section 0;3\n11,.SectionS 0;1;4\n"}},
     {"S1@1:0,2", "S2@2:0,4", "S3@3:0,2,4", "S4@4:0,2,4", "S5@5:0,1,2,4", "S6@6:0,2,3,4", "S7@7:0,1,2,3,4",
      "S8@8:0,2,3,4,5", "S9@9:0,1,2,3,4,5", "S10@10:0,3", "S11@11:0,1,4 value"}},
    {"transponders: the section is the signal count plus one, the data the switch; AtsSn and AtsP name the next section",
     {{"r.csv", "With Track\n10,.Tr 1;0;1\n20,.Transponder 4;2\n30,.AtsSn\n40,.AtsP\n50,.Sig 2\n60,.Sig 2\n"
                "70,.Sig 2\n"}},
     {"S1@50:0,2", "S2@60:0,2", "S3@70:0,2", "B1@10>1:1", "B4@20>3:0", "B0@30>1:0", "B3@40>1:0"}},
    {"stations: times, doors by letter or number, passing, terminus, ForcedRedSignal, stand; stop points with "
     "tolerances and car counts",
     {{"r.csv", "With Track\n"
                "100, .Sta Ashby;;08.0000;;L;1;;;30, .Stop 1;3;7;4, .Stop -1;;;0\n"
                "500, .Sta Carlton;08.04;08.04305;;1;0\n"
                "800, .Sta Dunmore;P;;;N\n"
                "900, .Sta Brockwell;S:08.1000;T:08.2000;;B\n"
                "950, .Sta Edge;L;=;;-1\n"
                "990, .Stop\n"}},
     {"TAshby@100 doors -1 dep 28800 red stand 30 stop 100(-3,+7,cars 4) stop 100(-5,+5,cars 0)",
      "TCarlton@500 doors 1 arr 29040 dep 29070.5 stand 15", "TDunmore@800 doors 0 passes stand 15",
      "TBrockwell@900 doors 2 arr 29400 dep 30000 terminus stand 15",
      "TEdge@950 doors -1 passes terminus stand 15 stop 990(-5,+5,cars 0)"}},
    {"limits in km/h, 0 lifts; Options.UnitOfSpeed scales them wherever it stands",
     {{"r.csv", "0, Track.Limit 100\n500, Track.Limit\n600, Track.Limit 30;-1;0\nOptions.UnitOfSpeed 2\n"}},
     {"L200@0", "L0@500", "L60@600"}},
    {"rain: a beacon at the start of each 25 m block whose rain differs, the last command of a block holding",
     {{"r.csv", "With Track\n0, .Rain 10\n30, .Rain 60\n40, .Rain 80\n60, .Rain 80\n110, .Sig 2\n120, .Rain 0\n"
                "120, .Beacon 20;0;0;5\n"}},
     {"S1@110:0,2", "B21@0>0:10 rain", "B21@25>0:80 rain", "B21@100>0:0 rain", "B20@120>1:5"}},
    {"Options.BlockLength sets the rain blocks",
     {{"r.csv", "Options.BlockLength 100\n150, Track.Rain 50\n"}},
     {"B21@100>0:50 rain"}},
    {"units of length: parts weighed by the factors from the right, a plain number by the last; the unit holds "
     "before its command and in stop tolerances",
     {{"r.csv", "2:5, Track.Beacon 20;0;0;1\n2, Track.Beacon 20;0;0;2, Track.Sta A, Track.Stop 0;1;0.5\n"
                "Options.UnitOfLength 1000; 10\n"}},
     {"B20@20>0:2", "B20@2050>0:1", "TA@20 doors 0 stand 15 stop 20(-10,+5,cars 0)"}},
    {"$Chr, $Sub and $Rnd of a single value are replaced innermost first",
     {{"r.csv", "$Sub(0) = 44000\n$Sub(1) = 0$Chr(59)1\n100, Track.Beacon $Sub(0);$Sub(1);$Rnd(7;7)\n"
                "$Sub($Rnd(2;2)) = L\n200, Track.Sta Main$Chr(44) Upper;;;;$Sub(2)\n"}},
     {"B44000@100>-1:7", "TMain, Upper@200 doors -1 stand 15"}},
    {"$If, $Else and $EndIf, nested; nothing in a branch not taken is read",
     {{"r.csv", "$If(1)\n10, Track.Beacon 20;0;0;1\n$If(0)\n20, Track.Beacon 20;0;0;2, $Include(none.csv)\n$Else()\n"
                "30, Track.Beacon 20;0;0;3\n$EndIf()\n$Else()\n40, Track.Beacon 20;0;0;4\n$EndIf()\n"}},
     {"B20@10>0:1", "B20@30>0:3"}},
    {"$Include reads a file beside the one that names it, in place; its places are offset; a weight of 0 is never drawn",
     {{"r.csv", "100, Track.Beacon 20;0;0;1\n$Include(parts/a.csv:1000)\n"
                "$Include(parts/never.csv; 0; parts/b.csv; 1)\n"},
      {"parts/a.csv", "50, Track.Beacon 20;0;0;2\n$Include(b.csv)\n"},
      {"parts/b.csv", "60, Track.Beacon 20;0;0;3\n"}},
     {"B20@60>0:3", "B20@100>0:1", "B20@1050>0:2", "B20@1060>0:3"}},
    {"what concerns no plug-in is read past, comments with their commas too",
     {{"r.csv", "; a comment, with 12 commas, and a number\n"
                "Route.Comment Hello; world\nTrain.Folder x\nStructure.Rail(0) rail.x\nTexture.Background(0) sky.png\n"
                "With Track\n0, .RailType 0;1, .Curve 800;0, .FreeObj 0;1, .Pole 0;1, .Anything 1\n"
                "100, .Beacon 20;0;0;1 , ; the gap, 30 m\n"}},
     {"B20@100>0:1"}},
    {"errors: each bad command with its file and line, and none of the route's data",
     {{"r.csv", "With Track\n"
                "10, .Beacon x\n"
                "20, .Beacon -3\n"
                "30, .Beacon 20;0;-2;0\n"
                "40, .Sig 7\n"
                "12a, .Sta A;8.61x\n"
                "-5\n"
                "50, .Sta B;;;;Q\n"
                "60, .Rain 101, .Section\n"
                "70, .Beacon(1;2;3) x\n"
                "$If(1)\n"}},
     {},
     {"r.csv:2: error: .Beacon: the type \"x\" is not a whole number",
      "r.csv:3: error: .Beacon: the type -3 is below 0",
      "r.csv:4: error: .Beacon: the section -2 is below -1 (-1 is the next section showing a stop aspect)",
      "r.csv:5: error: .Sig: signal type 7 is not one of 2, -2, 3, -3, 4, -4, 5, -5 or 6; give a custom signal's "
      "section with Track.Section",
      "r.csv:6: error: \"12a\" is not a track position",
      "r.csv:6: error: .Sta: the arrival \"8.61x\" is not a time (hh.mmss), P, L, B or S",
      "r.csv:7: error: the track position \"-5\" is before the route's start",
      "r.csv:8: error: .Sta: the doors \"Q\" are not L, R, B or N",
      "r.csv:9: error: .Rain: the intensity 101 is outside 0 to 100",
      "r.csv:9: error: .Section needs at least one aspect",
      "r.csv:10: error: .Beacon: \"x\" follows its arguments",
      "r.csv:11: error: $If has no $EndIf"}},
    {"errors in preprocessing and includes name the file and line they stand on",
     {{"r.csv", "$Include(a.csv)\n$Include(missing.csv)\n$Sub(4)\n$Rnd(3;1)\n$EndIf()\n$Include(r.csv)\n"
                "100, Track.Stop\n"},
      {"a.csv", "\n\n5, Track.Beacon 20;0;0;z\n"}},
     {},
     {"r.csv:2: error: $Include: missing.csv cannot be opened",
      "r.csv:3: error: $Sub(4) has no value: no $Sub(4) = ... comes before it",
      "r.csv:4: error: $Rnd needs two whole numbers, the least first, not \"3;1\"",
      "r.csv:5: error: $EndIf without an $If before it",
      "r.csv:6: error: $Include: r.csv includes itself",
      "r.csv:7: error: this stop point comes before any station",
      "a.csv:3: error: Track.Beacon: the data \"z\" is not a whole number"}},
};

const Case RW_CASES[] = {
    {"RW: the description is passed over, [Railway] lines hold a position and @ commands, arguments by comma or "
     "semicolon, comments after \";\", [Options] lines read as options",
     {{"r.rw", "A route, with commas: 1, 2, 3\n"
               "[Options]\nUnitOfLength = 1609.344, 20.1168\n"
               "[Object]\nRail0 = rail.x\n"
               "[Railway]\n"
               "0 @Limit(60) @RailType(0, 0) ; the platform, 60\n"
               "0:5 @Beacon(23, 0, 0, -1)\n"
               "0:10 @Sta(Ashby, , 08.0000, , L, 1) @Stop(0; 5; 5; 0) @sig(4)\n"
               "1:0 @Beacon(44000,0,1,0)\n"
               "$Include(more.rw)\n"},
      {"more.rw", "2:0 @Rain(20)\n"}},
     {"S1@201.168:0,1,2,4", "B23@100.584>0:-1", "B44000@1609.344>-1:0", "B21@3200>1:20 rain",
      "TAshby@201.168 doors -1 dep 28800 red stand 15 stop 201.168(-100.584,+100.584,cars 0)", "L60@0"}},
    {"RW errors carry the line in the file",
     {{"r.rw", "Description\n[Railway]\n\n100 @Beacon(44000, 0, x, 0)\n"}},
     {},
     {"r.rw:4: error: Track.Beacon: the section \"x\" is not a whole number"}},
};

const Case BVE5_CASES[] = {
    {"BVE 5: distances by expression and variable, distance in an expression, statements over lines, comments, "
     "sorted by distance with file order kept",
     {{"m.txt", "BveTs Map 2.02:utf-8\n"
                "$base = 1000; // the junction\n"
                "$base + 25; Beacon.Put(44000, 1, 0);\n"
                "# a comment; with a semicolon\n"
                "distance - 25 * 2 ;\n"
                "  beacon.PUT(44001,\n    -1,\n    0);\n"
                "Section.Begin(0, 2, 4);\n"
                "Structure['rail'].Put($undefined, 1, 2);  Curve.Begin(400);\n"
                "1025; Section.BeginNew(0, 4);\n"
                "0; Beacon.Put(20, 3, rand(1));\n"}},
     {"S1@975:0,2,4", "S2@1025:0,4", "B20@0>-1:0", "B44001@975>-1:0", "B44000@1025>2:0"}},
    {"include reads at the current distance with the same variables, and the distance carries on",
     {{"m.txt", "BveTs Map 2.02\n$gap = 30;\n100;\ninclude 'parts/' + 'g.txt';\nBeacon.Put(20, 0, 2);\n"},
      {"parts/g.txt", "BveTs Map 2.02\nBeacon.Put(20, 0, $gap);\ndistance + 50;\n"}},
     {"B20@100>0:30", "B20@150>0:2"}},
    {"the stations of a station list, and limits",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\n0; SpeedLimit.Begin(90);\n"
                "500; Station['A'].Put(-1, -4, 6);\n900; Station['b'].Put(1, -5, 5); SpeedLimit.End();\n"
                "950; Station['c'].Put(0, 0, 0);\n"},
      {"st.txt", "BveTs Station List 2.00\n"
                 "a, Ashby, , 08:00:00, 30, 08:00:00, 1, 10\n"
                 "// a comment\n"
                 "b, Brockwell, 08:08:00, t, 20, 08:08:00, 0\n"
                 "c, Carlton, p, , , , \n"}},
     {"TAshby@500 doors -1 dep 28800 red stand 30 stop 500(-4,+6,cars 0)",
      "TBrockwell@900 doors 1 arr 29280 terminus stand 20 stop 900(-5,+5,cars 0)",
      "TCarlton@950 doors 0 passes stand 15 stop 950(-0,+0,cars 0)", "L90@0", "L0@900"}},
    {"BVE 5 errors with their file and line; none of the route's data",
     {{"m.txt", "BveTs Map 2.02\n"
                "100; Beacon.Put(44000, $sig, 0);\n"
                "Beacon.Put('x', 0, 0);\n"
                "Beacon.Put(20, -2, 0);\n"
                "Beacon.Put(20, 0.5, 0);\n"
                "Station['z'].Put(1, 0, 0);\n"
                "SpeedLimit.Begin(60, 2);\n"
                "-10;\n"
                "include 'none.txt';\n"
                "Section.Begin();\n"
                "Beacon.Put(20, 0, 0) 3;\n"
                "200\n"}},
     {},
     {"m.txt:2: error: $sig has no value: no \"$sig = ...;\" comes before it",
      "m.txt:3: error: Beacon.Put: the beacon type \"x\" is not a whole number",
      "m.txt:4: error: Beacon.Put: the section -2 is below -1 (-1 is the next section showing a stop aspect)",
      "m.txt:5: error: Beacon.Put: the section \"0.5\" is not a whole number",
      "m.txt:6: error: Station[key].Put: no station list loaded before it has the station \"z\"",
      "m.txt:7: error: SpeedLimit.Begin takes 1 argument, not 2",
      "m.txt:8: error: the distance -10 is before the route's start",
      "m.txt:9: error: include: none.txt cannot be opened",
      "m.txt:10: error: Section.Begin needs at least one aspect",
      "m.txt:11: error: Beacon.Put: \"3\" is more than it takes",
      "m.txt:12: error: this statement has no \";\" at its end"}},
    {"a map version Footplate does not read",
     {{"m.txt", "BveTs Map 3.00\n"}},
     {},
     {"m.txt:1: error: map version \"3.00\" is not one Footplate reads (1.00, 2.00, 2.01 or 2.02)"}},
    {"an error in a station list names its line there",
     {{"m.txt", "BveTs Map 2.02\nStation.Load('st.txt');\n"},
      {"st.txt", "BveTs Station List 2.00\na, A, 8 o'clock, , , , 2\n"}},
     {},
     {"st.txt:2: error: the arrival \"8 o'clock\" is not a time (hh:mm:ss) or P",
      "st.txt:2: error: the signal flag \"2\" is not 0 or 1"}},
};

TEST(RouteCsv, Cases) { for (const Case& c : CSV_CASES) Check(c); }
TEST(RouteRw, Cases) { for (const Case& c : RW_CASES) Check(c); }
TEST(RouteBve5, Cases) { for (const Case& c : BVE5_CASES) Check(c); }

TEST(RouteBve5, UnclosedQuoteAndDeepNesting)
{
    RouteFolder folder;
    folder.Write("n.txt", "BveTs Map 2.02\n\ninclude 'n.txt;\n");
    folder.Write("deep.txt", "BveTs Map 2.02\n" + std::string(100000, '(') + "1" + std::string(100000, ')') + ";\n" +
                                 std::string(100000, '-') + "1;\n");
    EXPECT_EQ(folder.Read("n.txt").errors, (std::vector<std::string>{"n.txt:3: error: this text has no closing quote (')"}));
    EXPECT_EQ(folder.Read("deep.txt").errors,
              (std::vector<std::string>{"deep.txt:2: error: parentheses or signs nest more than 200 deep",
                                        "deep.txt:3: error: parentheses or signs nest more than 200 deep"}));
}

TEST(RouteRandom, RndIsTheSameOnEveryReadingAndWithinItsBounds)
{
    RouteFolder folder;
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += std::to_string(i) + ", Track.Beacon 20;0;0;$Rnd(3;6)\n";
    folder.Write("r.csv", text);
    const Route first = folder.Read("r.csv").route, second = folder.Read("r.csv").route;
    ASSERT_EQ(first.beacons.size(), 50u);
    std::map<int32_t, int> seen;
    for (size_t i = 0; i < first.beacons.size(); ++i) {
        EXPECT_EQ(first.beacons[i].data, second.beacons[i].data);
        ++seen[first.beacons[i].data];
    }
    EXPECT_EQ(seen.size(), 4u) << "3, 4, 5 and 6 each drawn, nothing else";
    EXPECT_EQ(seen.begin()->first, 3);
    EXPECT_EQ(seen.rbegin()->first, 6);
}

TEST(RouteFiles, WhatCannotBeReadIsAnErrorWithoutALine)
{
    RouteFolder folder;
    folder.Write("folder/inner.csv", "");
    folder.Write("big.csv", "");
    fs::resize_file(folder.Path("big.csv"), (64u << 20) + 1);
    EXPECT_EQ(folder.Read("folder").errors, (std::vector<std::string>{"folder: error: is not a regular file"}));
    EXPECT_EQ(folder.Read("none.csv").errors, (std::vector<std::string>{"none.csv: error: cannot be opened"}));
    EXPECT_EQ(folder.Read("big.csv").errors, (std::vector<std::string>{"big.csv: error: is larger than 64 MiB"}));
}

TEST(RouteFiles, FormatIsToldByContent)
{
    RouteFolder folder;
    folder.Write("a.txt", "\xEF\xBB\xBF" "bvets map 2.02\n");
    folder.Write("b.txt", "Description\n[Railway]\n");
    folder.Write("c.rw", "100, Track.Beacon 20;0;0;1\n");
    EXPECT_EQ(folder.Read("a.txt").route.format, RouteFormat::Bve5);
    EXPECT_EQ(folder.Read("b.txt").route.format, RouteFormat::Rw);
    EXPECT_EQ(folder.Read("c.rw").route.format, RouteFormat::Csv);
}

TEST(RouteStops, TheStopPointForATrainIsTheFirstLongEnoughElseTheLast)
{
    RouteStation s;
    for (int cars : {2, 4, 0})
        s.stopPoints.push_back(RouteStop{100.0 + cars, 5, 5, cars, {}});
    EXPECT_EQ(StopPointFor(s, 1)->cars, 2);
    EXPECT_EQ(StopPointFor(s, 3)->cars, 4);
    EXPECT_EQ(StopPointFor(s, 8)->cars, 0);
    s.stopPoints.pop_back();
    EXPECT_EQ(StopPointFor(s, 8)->cars, 4) << "no stop point long enough: the last";
    EXPECT_EQ(StopPointFor(RouteStation{}, 1), nullptr);
}

TEST(RouteJson, ExactShape)
{
    RouteFolder folder;
    folder.Write("r.csv", "With Track\n0, .Limit 90\n12.5, .Rain 30\n180, .Beacon 44000;0;1;0\n200, .Sig -2\n"
                          "480, .Sta \"Ash\\by\";;08.00;;L, .Stop\n900, .Limit 0\n");
    const std::string json = RouteJson(folder.Read("r.csv").route);
    const std::string file = nlohmann::json(folder.Path("r.csv")).dump();
    EXPECT_EQ(json, "{\"file\": " + file + ", \"format\": \"csv\",\n"
                    " \"sections\": [\n"
                    "  {\"index\": 0, \"at_m\": 0.0, \"aspects\": [0, 4]},\n"
                    "  {\"index\": 1, \"at_m\": 200.0, \"aspects\": [0, 4]}\n"
                    " ],\n"
                    " \"beacons\": [\n"
                    "  {\"at_m\": 0.0, \"type\": 21, \"section\": 0, \"data\": 30, \"file\": " + file + ", \"line\": null},\n"
                    "  {\"at_m\": 180.0, \"type\": 44000, \"section\": 1, \"data\": 0, \"file\": " + file + ", \"line\": 4}\n"
                    " ],\n"
                    " \"stations\": [\n"
                    "  {\"name\": \"\\\"Ash\\\\by\\\"\", \"stop_m\": 480.0, \"doors\": \"left\", \"line\": 6}\n"
                    " ],\n"
                    " \"limits\": [\n"
                    "  {\"at_m\": 0.0, \"kmh\": 90.0},\n"
                    "  {\"at_m\": 900.0, \"kmh\": null}\n"
                    " ]}\n");
    EXPECT_TRUE(nlohmann::json::accept(json));
}

/* A route's JSON without what differs between formats: where each item was written. */
nlohmann::json WithoutSources(nlohmann::json j)
{
    j.erase("file");
    j.erase("format");
    for (auto& b : j["beacons"]) {
        b.erase("file");
        b.erase("line");
    }
    for (auto& s : j["stations"])
        s.erase("line");
    return j;
}

const std::string EXAMPLES = FOOTPLATE_ROUTE_EXAMPLES;
const char* const EXAMPLE_FILES[] = {"ashby-brockwell.csv", "ashby-brockwell.rw", "ashby-brockwell.map.txt"};

TEST(RouteExamples, TheThreeFormatsDescribeOneLine)
{
    std::vector<nlohmann::json> lines;
    for (const char* name : EXAMPLE_FILES) {
        SCOPED_TRACE(name);
        const RouteReading r = ReadRoute(EXAMPLES + "/" + name);
        ASSERT_EQ(r.errors, std::vector<std::string>{});
        EXPECT_EQ(r.route.stations.size(), 3u);
        EXPECT_GE(r.route.sections.size(), 8u);
        lines.push_back(WithoutSources(nlohmann::json::parse(RouteJson(r.route))));
    }
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0], lines[2]);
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
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ASSERT_EQ(pclose(p), 0);
        const nlohmann::json j = nlohmann::json::parse(out);
        EXPECT_EQ(j["file"], EXAMPLES + "/" + name);
        printed.push_back(WithoutSources(j));
    }
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_EQ(printed[0], printed[2]);
    EXPECT_EQ(printed[0]["beacons"].size(), 21u);
}
#endif

} // namespace
} // namespace footplate
