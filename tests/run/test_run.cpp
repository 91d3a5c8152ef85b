/*
** footplate run, tested as a user meets it: each test writes a scenario (and
** a configuration) into a folder of its own, runs the built footplate program
** there, and compares the exit status and the exact lines it wrote. The
** recording plug-in writes down every call the host makes, so the order of a
** frame can be read back call by call.
*/
#include "common/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one run of a shell command gave back: how it ended and the two streams as whole texts. The
// tests compare these texts byte for byte, so the final newline counts: an expected error line
// needs its "\n".
struct Result {
    // The exit status, or -1 when the shell did not exit normally. The tests read 0 as a run whose
    // expectations held, 1 as a run with a failed expectation and 2 as an input, output or plug-in
    // that could not be used.
    int         status;
    std::string out;
    std::string err;
};

// Gives the file's bytes and drops the reason a read failed, so an absent file and an empty one
// look alike to the caller. A test that must tell them apart asks std::filesystem::exists, as
// those on refused outputs do.
std::string ReadFile(const std::string& path)
{
    std::string bytes, reason;
    footplate::ReadInputFile(path, bytes, reason);   /* a file the program did not write reads empty */
    return bytes;
}

// Splits at newlines and drops them. A final newline adds no empty entry, but a blank line in the
// middle is kept as "", which is how the log's blank line before its count shows up in a
// comparison. Empty text gives an empty vector, so Calls() equals {} when no plug-in wrote a call.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/* The configuration most tests use: AWS with its lamp, horn and bell, and a door lamp pair. */
const char* const CONFIG =
    "SafetySystem=1\n"
    "AWSAlrm.bmp=10\n"
    "AWSAlrm.wav=10\n"
    "AWSClear.wav=11\n"
    "AWSAckn.key=7\n"
    "CarDrsOpenLeft,Rght.bmp=20,21\n";

/* The recording plug-in names its panel element 0 and sound 0 through these keys. */
const char* const RECORDING_CONFIG = "AWSAlrm.bmp=0\nAWSAlrm.wav=0\nAWSAckn.key=7\n";

// Each test gets a folder of its own under /tmp, and commands are run from inside it. That lets a
// scenario be named plainly "s.toml", so the messages begin "s.toml:2:" and can be compared whole,
// while paths made with Path() are absolute and appear in messages in full.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/footplate-run-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The default configuration. A test that needs another one writes ATS.cfg again before it
        // calls Run, since the copy beside the plug-in is made at that moment.
        Write("ATS.cfg", CONFIG);
        /* The train folders of the runs go here, so that a test sees what a run leaves behind. */
        std::filesystem::create_directory(Path("tmp"));
    }
    // Removes the folder after a passed and a failed test alike. The single quotes keep the shell
    // from splitting the path; mkdtemp's names contain no quote that could end them early.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    void Write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps the bytes as given, which the library headers and the UTF-8 cases
        // depend on. An existing file is replaced. The temporary stream closes at the end of this
        // statement, so the file is complete before a command reads it. A folder in the name has
        // to exist already, because ofstream creates none.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    /* Runs "footplate run ARGS" in the test's folder with a plug-in: a built one
       is copied into a train folder there as ATS.dll, beside the test's ATS.cfg;
       any other path is passed as it is. The test plug-ins (the recording one,
       the one that writes a sound value openBVE refuses) are other plug-ins
       than footplate's own copy, which would refuse them: they run alone. */
    Result Run(const std::string& args, const std::string& plugin = FOOTPLATE_PLUGIN)
    {
        // --no-causes is added for these two plug-ins alone. The one that lacks an entry point is
        // not listed, since it is refused at loading, before its behaviour could be compared. A
        // test that wants the comparison itself, or its absence spelt out, calls RunWith.
        if (plugin == RECORDING_PLUGIN || plugin == BAD_SOUND_PLUGIN)
            return RunWith(args + " --no-causes", plugin);
        return RunWith(args, plugin);
    }

    /* Run, with the causes as the arguments say. */
    Result RunWith(const std::string& args, const std::string& plugin)
    {
        std::string use = plugin;
        // Just these two are copied to train/ATS.dll, so messages about them name that path.
        // Others, such as BAD_SOUND_PLUGIN or a damaged file made by a test, are used where they
        // lie, and the expected messages name them there.
        if (plugin == FOOTPLATE_PLUGIN || plugin == RECORDING_PLUGIN) {
            use = Path("train/ATS.dll");
            // The copy is made anew for each run, so the test's latest ATS.cfg takes effect.
            // train/ stays behind afterwards: several tests make one Run just to create it and
            // then call Tool with --plugin train/ATS.dll.
            std::system(("mkdir -p '" + Path("train") + "' && cp '" + plugin + "' '" + use + "' && cp '" +
                         Path("ATS.cfg") + "' '" + Path("train/ATS.cfg") + "'").c_str());
        }
        return Tool("run " + args + " --plugin '" + use + "'");
    }

    /* Runs "footplate ARGS" in the test's folder; stdout goes to out.txt unless args redirect it. */
    Result Tool(const std::string& args, const std::string& tmpdir = "tmp")
    {
        // The variables are set for this one command. TMPDIR is relative by default and is
        // resolved after the cd, so train folders land in the test's own tmp. FOOTPLATE_RECORD is
        // absolute. The recording plug-in appends to that file, so calls.txt grows from run to
        // run, and a test that runs more than once and reads the calls must delete it in between.
        std::string command = "cd '" + dir_ + "' && TMPDIR='" + tmpdir + "' FOOTPLATE_RECORD='" + Path("calls.txt") +
                              "' '" + FOOTPLATE_PROGRAM + "' " + args + " >out.txt 2>err.txt";
        // Arguments with their own redirection, such as "keys >/dev/full", must not be followed by
        // ">out.txt", because the later redirection would win and the full disk would not be met.
        // This form also sets no FOOTPLATE_RECORD, so such a run records no calls.
        if (args.find('>') != std::string::npos)
            command = "cd '" + dir_ + "' && TMPDIR='" + tmpdir + "' '" + FOOTPLATE_PROGRAM + "' " + args + " 2>err.txt";
        // Without this a run that redirects its output would be credited with the text of the run
        // before it. With it, Result::out is empty in that case.
        std::remove(Path("out.txt").c_str());
        int raw = std::system(command.c_str());
        // std::system gives a wait status, not an exit code: an exit with 2 comes back as a larger
        // raw number on Linux, so it has to be unpacked before a test can compare it with 2.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(Path("out.txt")), ReadFile(Path("err.txt"))};
    }

    /* The names in a folder of the test's, sorted. */
    std::vector<std::string> FilesIn(const std::string& name = ".")
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path(name)))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no particular order, so they are sorted to be
        // comparable with a fixed list. Folders are listed too, by their own names.
        std::sort(names.begin(), names.end());
        return names;
    }

    /* The calls the recording plug-in received. */
    std::vector<std::string> Calls() { return Lines(ReadFile(Path("calls.txt"))); }

    /* The trace's rows as fields, header first. */
    std::vector<std::vector<std::string>> Trace(const std::string& name)
    {
        // Splits at every comma and knows nothing of quotes, so a quoted heading like
        // "CarDrsOpenLeft,Rght.bmp" would come apart into two fields. The fixed columns come
        // before the fitted channels and are not affected: 0 is the time, 1 the location, 2 the
        // speed, and 9 to 11 are the three cause columns. Tests that need later columns compare
        // whole lines instead.
        std::vector<std::vector<std::string>> rows;
        for (const std::string& line : Lines(ReadFile(Path(name)))) {
            std::vector<std::string> fields;
            std::istringstream in(line);
            for (std::string f; std::getline(in, f, ',');)
                fields.push_back(f);
            rows.push_back(fields);
        }
        return rows;
    }

    // The test's folder, absolute and without a slash at the end; Write and Path add the slash.
    std::string dir_;
};

/* Writes the first bytes of a library file of the given kind. */
std::string ElfHead(int bits, int machine)
{
    // 64 bytes are the full length of a 64-bit ELF header, and what is not set below stays zero.
    // The machine number is stored low byte first at offset 18: 183 (0xB7, ARM 64-bit) becomes B7
    // 00, 62 (x86-64) becomes 3E 00.
    std::string h(64, '\0');
    h[0] = 0x7F, h[1] = 'E', h[2] = 'L', h[3] = 'F';
    // The class byte: 1 for 32-bit, 2 for 64-bit. Anything but 32 is taken as 64-bit.
    h[4] = static_cast<char>(bits == 32 ? 1 : 2);
    h[5] = 1, h[6] = 1;   /* little-endian, version 1 */
    h[18] = static_cast<char>(machine & 0xFF);
    h[19] = static_cast<char>(machine >> 8);
    return h;
}

std::string PeHead(int machine)
{
    // The old DOS header starts with "MZ" and holds at 0x3C the place of the PE header, here 0x80.
    // There follow the signature "PE" with two zero bytes and, at 0x84, the machine number low
    // byte first: 0x14C becomes 4C 01 for 32-bit x86, 0x8664 becomes 64 86 for 64-bit. The 256
    // bytes leave room for both headers' beginnings.
    std::string h(256, '\0');
    h[0] = 'M', h[1] = 'Z';
    h[0x3C] = static_cast<char>(0x80);
    h[0x80] = 'P', h[0x81] = 'E';
    h[0x84] = static_cast<char>(machine & 0xFF);
    h[0x85] = static_cast<char>(machine >> 8);
    return h;
}

TEST_F(RunTest, EveryUnusableScenarioIsNamedWithFileAndLineAndRunsNothing)
{
    // The rows about keys and elements rest on CONFIG, which SetUp wrote: AWSAckn.key and
    // AWSAlrm.bmp are placed there, TPWSLUTSOvrRid.key and Vigl.bmp are not, and AWSAlrm.bmp has
    // one element, so its "#2" does not exist. Changing CONFIG can change which message a row
    // gets.
    struct Case {
        const char* reason;
        std::string scenario;
        std::string error;   /* the whole line on stderr */
    } cases[] = {
        {"a misspelt field, with the nearest name", "[train]\nbrake_notch = 8\n",
         "s.toml:2: error: unknown field \"brake_notch\" in [train] (did you mean \"brake_notches\"?)"},
        {"a misspelt section", "title = \"x\"\n[trian]\n",
         "s.toml:2: error: unknown section [trian] (did you mean \"train\"?)"},
        {"a misspelt entry list", "[[expects]]\nat_s = 1\nbrake = 0\n",
         "s.toml:1: error: unknown section [[expects]] (did you mean \"expect\"?)"},
        {"a misspelt field in a condition", "[[driver]]\nwhen = { brak = 1 }\npower = 1\n",
         "s.toml:2: error: unknown field \"brak\" in a \"when\" condition (did you mean \"brake\"?)"},
        {"a field of the wrong type", "[run]\nframe_ms = \"20\"\n", "s.toml:2: error: \"frame_ms\" must be an integer"},
        {"an entry list written as one table", "[beacon]\nat_m = 1\n",
         "s.toml:1: error: \"beacon\" must be written as [[beacon]] entries"},
        {"a zero frame", "[run]\nframe_ms = 0\n", "s.toml:2: error: \"frame_ms\" must be from 1 to 60000, not 0"},
        {"a negative frame", "[run]\nframe_ms = -20\n",
         "s.toml:2: error: \"frame_ms\" must be from 1 to 60000, not -20"},
        {"a driver entry with no trigger", "[[driver]]\npower = 1\n",
         "s.toml:1: error: a driver entry needs one trigger: \"at_s\", \"at_m\" or \"when\""},
        {"a driver entry with two actions", "[[driver]]\nat_s = 1\npower = 1\nbrake = 2\n",
         "s.toml:1: error: a driver entry takes one action, not both \"brake\" and \"power\""},
        {"a notch beyond the train's", "[train]\npower_notches = 4\n[[driver]]\nat_s = 1\npower = 5\n",
         "s.toml:5: error: \"power\" must be from 0 to 4, not 5"},
        {"a key name that is no key", "[[driver]]\nat_s = 1\npress = \"AWSAckn.kee\"\n",
         "s.toml:3: error: \"AWSAckn.kee\" is no key name (S, A1, A2, B1, B2, C1, C2, D to L) or configuration key "
         "(did you mean \"AWSAckn.key\"?)"},
        {"a key the configuration leaves not fitted", "[[driver]]\nat_s = 1\nkey_down = \"TPWSLUTSOvrRid.key\"\n",
         "s.toml:3: error: \"TPWSLUTSOvrRid.key\" is not fitted: ATS.cfg gives it -1"},
        {"an element name that is no key", "[[expect]]\nat_s = 1\npanel = { \"AWSAlrn.bmp\" = 1 }\n",
         "s.toml:3: error: \"AWSAlrn.bmp\" is no configuration key (did you mean \"AWSAlrm.bmp\"?)"},
        {"an element the configuration leaves not fitted", "[[expect]]\nat_s = 1\npanel = { \"Vigl.bmp\" = 1 }\n",
         "s.toml:3: error: \"Vigl.bmp\" is not fitted: ATS.cfg gives it -1"},
        {"a second element the key does not place", "[[expect]]\nat_s = 1\npanel = { \"AWSAlrm.bmp#2\" = 1 }\n",
         "s.toml:3: error: \"AWSAlrm.bmp#2\" is not fitted: ATS.cfg places no second panel element with "
         "\"AWSAlrm.bmp=\""},
        {"a sound named as a panel element", "[[expect]]\nat_s = 1\npanel = { \"AWSAlrm.wav\" = 1 }\n",
         "s.toml:3: error: \"AWSAlrm.wav\" places a sound, not a panel element"},
        {"a window that ends before it starts", "[[expect]]\nduring = [5.0, 2.5]\nbrake = 0\n",
         "s.toml:2: error: \"during\" ends (2.5 s) before it starts (5 s)"},
        {"an expectation after the run's end", "[run]\nduration_s = 10\n[[expect]]\nat_s = 11\nbrake = 0\n",
         "s.toml:4: error: \"at_s\" 11 is after the run's end (duration_s 10)"},
        {"a driver action after the run's end", "[run]\nduration_s = 10\n[[driver]]\nat_s = 12.5\nhorn = 0\n",
         "s.toml:4: error: \"at_s\" 12.5 is after the run's end (duration_s 10): the driver would never do this"},
        {"an expectation with nothing to check", "[[expect]]\nat_s = 1\n",
         "s.toml:1: error: an expectation needs something to check: brake, power, reverser, brake_by, power_by, "
         "reverser_by, speed_kmh, location_m, panel or sound"},
        {"a cause misspelt", "[[expect]]\nat_s = 1\nbrake_by = \"vigilence\"\n",
         "s.toml:3: error: \"brake_by\" names who holds the brake: \"driver\", \"AWS\", \"TPWS\", \"vigilance\", "
         "\"overspeed\", \"doors\" or \"neutral\", or a list of them, not \"vigilence\" (did you mean \"vigilance\"?)"},
        {"a party that never holds that handle", "[[expect]]\nat_s = 1\npower_by = [\"doors\", \"AWS\"]\n",
         "s.toml:3: error: \"AWS\" never holds the power; \"power_by\" names who holds the power: \"driver\", "
         "\"doors\", \"gap\", \"engine kill\", \"brake interlock\", \"gearbox\", \"steam\", \"tank\" or "
         "\"temperature\", or a list of them"},
        {"the driver with another", "[[expect]]\nat_s = 1\nbrake_by = [\"driver\", \"AWS\"]\n",
         "s.toml:3: error: \"brake_by\": \"driver\" stands for the driver alone and takes no other name with it"},
        {"a party named twice", "[[driver]]\nwhen = { reverser_by = [\"steam\", \"steam\"] }\nhorn = 0\n",
         "s.toml:2: error: \"reverser_by\" names \"steam\" twice"},
        {"an empty list of causes", "[[expect]]\nat_s = 1\nbrake_by = []\n",
         "s.toml:3: error: \"brake_by\" names who holds the brake: \"driver\", \"AWS\", \"TPWS\", \"vigilance\", "
         "\"overspeed\", \"doors\" or \"neutral\", or a list of them, not an empty list"},
        {"a sound value with no name", "[[expect]]\nat_s = 1\nsound = { \"AWSAlrm.wav\" = \"looping\" }\n",
         "s.toml:3: error: \"AWSAlrm.wav\" must be \"stop\", \"loop\", \"play\" or \"continue\" or a "
         "number, not \"looping\""},
        {"a start openBVE does not have", "[run]\nhost = \"openbve\"\n[train]\nstart = \"released\"\n",
         "s.toml:4: error: \"start\" cannot be \"released\" under host = \"openbve\": its start modes are \"service\", "
         "\"emergency\" or \"emergency-no-safety\""},
        {"a host with no policy", "[run]\nhost = \"bve6\"\n", "s.toml:2: error: \"host\" must be \"bve\" or \"openbve\", not \"bve6\""},
        {"a B67 notch beyond the emergency brake", "[train]\nbrake_notches = 7\nb67_notch = 9\n",
         "s.toml:3: error: \"b67_notch\" must be from 0 to 8, not 9"},
        {"a hold brake that is no flag", "[train]\nhold_brake = 1\n", "s.toml:2: error: \"hold_brake\" must be true or false"},
        {"a configuration that is not there", "[train]\nconfig = \"missing.cfg\"\n",
         "s.toml:2: error: the configuration \"missing.cfg\" cannot be found (looked for missing.cfg)"},
        {"a beacon where the train stands at the start, which it never passes",
         "[run]\nstart_location_m = 120\n[[beacon]]\nat_m = 120.0\ntype = \"aws\"\n",
         "s.toml:4: error: \"at_m\" 120 is where the train stands at the start (start_location_m 120), a place it "
         "never passes: the beacon would never be sent"},
        {"a driver's place where the train stands at the start", "[[driver]]\nat_m = 0\nhorn = 0\n",
         "s.toml:2: error: \"at_m\" 0 is where the train stands at the start (start_location_m 0), a place it never "
         "passes: the driver would never do this"},
        {"a field written without its unit", "[[expect]]\nat_s = 1\nspeed = 0\n",
         "s.toml:3: error: unknown field \"speed\" in [[expect]] (did you mean \"speed_kmh\"?)"},
        {"a key name written without quotes", "[[driver]]\nat_s = 1\npress = AWSAckn.key\n",
         "s.toml:3: error: strings need quotes: write \"AWSAckn.key\", not AWSAckn.key"},
        {"a word in a table written without quotes", "[[expect]]\nat_s = 1\nsound = { \"AWSAlrm.wav\" = loop }\n",
         "s.toml:3: error: strings need quotes: write \"loop\", not loop"},
        {"a word that starts like true, without quotes", "[[driver]]\nat_s = 1\ndoors = trueopen\n",
         "s.toml:3: error: strings need quotes: write \"trueopen\", not trueopen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Write("s.toml", c.scenario);
        Result r = Run("s.toml");
        EXPECT_EQ(r.status, 2);
        // The whole of standard error is compared, so a second message or a trailing note would
        // fail the row as surely as a wrong word.
        EXPECT_EQ(r.err, c.error + "\n");
        // Not even the title line of the log may appear, which shows that the scenario was refused
        // before the run began to print.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(RunTest, TextOutsideAsciiIsReadAsWrittenAndItsSlipsReported)
{
    // Code points that the TOML parser cannot safely test for whitespace (U+00A1, U+3001, U+FB30),
    // one it can (U+00E9), the private-use ones that stand for the first kind (U+E000, U+E001,
    // U+EB96) and escapes of both kinds: the title comes back as written.
    Write("s.toml", "\xef\xbb\xbf# Caf\xc3\xa9 \xc2\xa1\ntitle = \"Caf\xc3\xa9 \xc2\xa1 \xe3\x80\x81 \xef\xac\xb0 "
                    "\xee\x80\x80\xee\x80\x81 \xee\xae\x96 \\u00a1 \\uE000 \\U000000A1\"\n[run]\nduration_s = 0.02\n");
    Result r = Run("s.toml");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Caf\xc3\xa9 \xc2\xa1 \xe3\x80\x81 \xef\xac\xb0 \xee\x80\x80\xee\x80\x81 "
                                                "\xee\xae\x96 \xc2\xa1 \xee\x80\x80 \xc2\xa1");

    struct Case {
        const char* reason;
        std::string scenario;
        std::string error;   /* the start of the message: the parser's own wording follows */
    };
    const Case cases[] = {
        {"after a value", "title = \"x\"\xc2\xa1\n", "s.toml:1: error: "},
        {"where the parser scans on over a quote in a bare value", "[run]\nframe_ms = 2)'\xc3\xa9'\n", "s.toml:2: error: "},
        {"escaped, in a string taken as a key", "[\"\"\"\\\xef\xb9\xbf\"\"\"]\n", "s.toml:1: error: "},
        {"in a bare key", "title = 'x'\n\n\nx\xc2\xa1 = 1\n", "s.toml:4: error: "},
        {"a private-use mark of the file's own in a bare value", "a=0\"\"\"\xee\xae\x96\"\"\"b\n", "s.toml:1: error: "},
    };
    // In these rows the file and line are compared but not the words after them, since those
    // belong to the TOML parser and could differ with another release of it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Write("s.toml", c.scenario);
        Result r = Run("s.toml");
        EXPECT_EQ(r.status, 2);
        // rfind with position 0 can match at the very beginning alone, so this is a "starts with"
        // test; the same idiom is used throughout the file.
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    /* A backslash is an escape only in a basic string: elsewhere the text is the file's, byte for byte. */
    const struct {
        const char* reason;
        std::string title, shown;
    } strings[] = {
        {"a literal string", "'\\u00e9 \\u00a1 \\uE000'", "\\u00e9 \\u00a1 \\uE000"},
        {"a multi-line literal string ending in quotes", "'''\\u00a1 \xc2\xa1'''''", "\\u00a1 \xc2\xa1''"},
        {"a basic string with an escaped quote before the character", "\"\\\"\xc2\xa1\\u00a1\"", "\"\xc2\xa1\xc2\xa1"},
        {"a multi-line basic string ending in quotes", "\"\"\"\\u00a1\"\"\"\"\"", "\xc2\xa1\"\""},
    };
    for (const auto& c : strings) {
        SCOPED_TRACE(c.reason);
        // The escape inside the comment is there to be ignored: a reader that converted escapes
        // without noticing where a string starts would stumble over it before reaching the title.
        Write("s.toml", "# \\u00a1 in a comment\ntitle = " + c.title + "\n[run]\nduration_s = 0.02\n");
        Result r = Run("s.toml");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.shown);
    }

    /* A message that quotes the character toml++ stopped at quotes the file's own. */
    for (const char* scenario : {"\xc3\xa9 = 1\n", "title = \"x\"\n\xc3\xa9x = 1\n"}) {
        // The character stands once at the start of the file and once at the start of its second
        // line, both times where a bare key would begin.
        SCOPED_TRACE(scenario);
        Write("s.toml", scenario);
        Result r = Run("s.toml");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("saw '\xc3\xa9'"), std::string::npos) << r.err;
        // EE 80 80 is U+E000, one of the private-use characters that stand for others while the
        // text is parsed. It must not leak into a message, where the user would see a character
        // that the file does not contain.
        EXPECT_EQ(r.err.find("\xee\x80\x80"), std::string::npos) << r.err;
    }
}

TEST_F(RunTest, TomlSyntaxErrorsCarryTheirLine)
{
    Write("s.toml", "title = \"x\"\n[run]\nframe_ms = = 3\n");
    Result r = Run("s.toml");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("s.toml:3: error: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(RunTest, AnUnusablePluginIsNamedAndNothingRuns)
{
    // A sound scenario, so the plug-in is the one reason a row can fail.
    Write("s.toml", "[run]\nduration_s = 1\n");
    // PeHead and ElfHead write just enough of a header for the kind to be recognised: there is no
    // code behind it. The .dll ending is given to the Linux heads too, so that the kind must be
    // read from the bytes and not from the name.
    Write("dll32.dll", PeHead(0x14C));
    Write("dll64.dll", PeHead(0x8664));
    Write("elf32.dll", ElfHead(32, 3));
    Write("arm.dll", ElfHead(64, 183));
    Write("text.dll", "not a library at all\n");
    // The right kind for this platform, so it passes the check of the header and reaches the
    // system's loader. ElfHead leaves the header's later version field at zero, where the loader
    // wants 1, hence the loader's words expected below.
    Write("broken.dll", ElfHead(64, 62));
    /* openBVE's adapter: a 32-bit PE whose .NET runtime header directory (the 15th of 16) is filled. */
    std::string adapter = PeHead(0x14C);
    // The directory entry written below lies at 0x98 + 96 + 14 * 8 = 360, beyond the 256 bytes of
    // PeHead, so the string has to grow first. resize fills the new part with zeros.
    adapter.resize(512);
    // 0xE0 is 224: the 96 bytes of a 32-bit optional header before its directories, and 16
    // directories of 8 bytes.
    adapter[0x94] = static_cast<char>(0xE0);   /* the optional header's size */
    // The optional header starts at 0x98, which is 0x80 plus 4 bytes of signature and 20 of file
    // header. Its first two bytes, 0B 01, mark the 32-bit layout; the count of directories, 16,
    // stands 92 bytes further on.
    adapter[0x98] = 0x0B, adapter[0x99] = 0x01, adapter[0x98 + 92] = 16;
    // An address and a size that are not zero make the directory count as filled. Index 14 is the
    // fifteenth entry.
    adapter[0x98 + 96 + 14 * 8] = 0x08, adapter[0x98 + 96 + 14 * 8 + 4] = 0x48;
    Write("Footplate.dll", adapter);
    struct Case {
        const char* reason;
        std::string plugin;
        std::string error;
    } cases[] = {
        {"no file", Path("nothere.dll"), Path("nothere.dll") + ": error: no plug-in library here"},
        {"a 32-bit Windows library", Path("dll32.dll"),
         Path("dll32.dll") + ": error: a 32-bit Windows library; this footplate drives 64-bit Linux plug-ins "
                             "(use footplate.exe on Windows or under Wine)"},
        {"a 64-bit Windows library", Path("dll64.dll"),
         Path("dll64.dll") + ": error: a 64-bit Windows library; this footplate drives 64-bit Linux plug-ins "
                             "(use footplate64.exe on Windows or under Wine)"},
        {"the openBVE adapter", Path("Footplate.dll"),
         Path("Footplate.dll") + ": error: the openBVE adapter (a .NET assembly, which only openBVE loads), not a "
                                 "plug-in library; name the native library beside it: ATS.lnx for this footplate"},
        {"a 32-bit Linux library", Path("elf32.dll"),
         Path("elf32.dll") + ": error: a 32-bit Linux library; this footplate drives 64-bit Linux plug-ins"},
        {"a library for another processor", Path("arm.dll"),
         Path("arm.dll") + ": error: a Linux library for another processor; this footplate drives 64-bit Linux "
                           "plug-ins"},
        {"no library at all", Path("text.dll"),
         Path("text.dll") + ": error: not a plug-in library (neither a Windows DLL nor a Linux shared object)"},
        /* the loader's own words, without the train folder's copy of the path */
        {"a library the loader refuses", Path("broken.dll"),
         Path("broken.dll") + ": error: cannot be loaded: ELF file version does not match current one"},
        {"an entry point missing", LACKING_PLUGIN,
         std::string(LACKING_PLUGIN) + ": error: the plug-in lacks the entry point SetBeaconData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The paths in the table go through Run uncopied, so each message names exactly the path
        // that was given. LACKING_PLUGIN is a built library that loads but has no SetBeaconData.
        Result r = Run("s.toml", c.plugin);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.error + "\n");
        EXPECT_EQ(r.out, "");
    }
}

// The recorder's complete list of calls is compared, so a call too many, a call left out and a
// changed order each fail the test.
TEST_F(RunTest, HostCallsComeInTheSimulatorsOrderBeforeAndInEachFrame)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    /* 36 km/h with no resistance: 5 m in each half-second frame. */
    Write("s.toml", "[train]\nresistance = 0\n"
                    "[run]\nframe_ms = 500\nduration_s = 1.5\nstart_speed_kmh = 36\n"
                    "[[beacon]]\nat_m = 10\ntype = \"aws\"\nsignal = 4\n"
                    "[[driver]]\nat_s = 0.5\npress = \"A1\"\nhold_s = 0.5\n"
                    "[[driver]]\nat_s = 1.0\npower = 2\n"
                    "[[expect]]\nat_s = 1.0\npower = 2\nsound = { \"AWSAlrm.wav\" = \"play\" }\n"
                    "[[expect]]\nat_s = 1.5\nsound = { \"AWSAlrm.wav\" = \"continue\" }\n");
    Result r = Run("s.toml", RECORDING_PLUGIN);
    // Status 0 also says that both expectations held. The recorder writes "play" to sound 0 in the
    // frame after the beacon's call, at 1.0 s, and does not touch it in the next. That the sound
    // reads "continue" at 1.5 s is therefore the host's doing: it turns a played sound over before
    // the following Elapse.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The clock is in milliseconds since midnight: 28800000 is 08:00:00, and each 500 ms frame
    // adds 500. "A1" is key 1, pressed at 0.5 s and released 0.5 s later. The beacon at 10 m falls
    // in the frame that takes the front from 5 m to 10 m, so it comes before that frame's Elapse.
    const std::vector<std::string> expected = {
        "Load", "SetVehicleSpec 8 5", "Initialize 2", "SetPower 0", "SetBrake 0", "SetReverser 0",
        "Elapse 28800000 0.000 36.000",
        "KeyDown 1", "Elapse 28800500 5.000 36.000",
        /* the beacon passed, then the driver in file order (the release of the press first), then the frame */
        "SetBeaconData 44000 4 0", "KeyUp 1", "SetPower 2", "Elapse 28801000 10.000 36.000",
        "Elapse 28801500 15.000 36.000", "Dispose",
    };
    EXPECT_EQ(Calls(), expected);
}

// Checks that the driver's brake and the number given to Initialize agree for each start mode.
// With the default eight service notches, 8 is full service and 9 the emergency brake. A start
// given as a plain number, 7 here, goes to the plug-in as it is, and the brake starts released.
TEST_F(RunTest, StartModePutsTheDriversBrakeWhereInitializeDoes)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    struct Case {
        const char* start;
        std::string initialize, brake;
    } cases[] = {
        {"\"emergency\"", "Initialize 1", "SetBrake 9"},
        {"\"service\"", "Initialize 0", "SetBrake 8"},
        {"\"released\"", "Initialize 2", "SetBrake 0"},
        {"7", "Initialize 7", "SetBrake 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // The recorder appends, so without this the indexes below would still point at the calls
        // of the first row.
        std::remove(Path("calls.txt").c_str());
        Write("s.toml", std::string("[train]\nstart = ") + c.start + "\n[run]\nduration_s = 0.02\n");
        ASSERT_EQ(Run("s.toml", RECORDING_PLUGIN).status, 0);
        std::vector<std::string> calls = Calls();
        // A fatal check before calls are read by position. The order at the start is Load,
        // SetVehicleSpec, Initialize, SetPower, SetBrake, SetReverser, so Initialize is at index 2
        // and SetBrake at 4.
        ASSERT_GE(calls.size(), 6u);
        EXPECT_EQ(calls[2], c.initialize);
        EXPECT_EQ(calls[4], c.brake);
    }
}

// The expected locations settle how a frame moves the train: first the speed, then the place with
// the new speed. At 2 km/h per second and 20 ms the speed after frame n is 0.04 n km/h. Over 50
// frames these sum to 0.04 x 1275 = 51, and 51 x 0.02 / 3.6 is 0.283 m. Using the speed from
// before each step would give 0.272 m.
TEST_F(RunTest, TheOutputHandlesMoveTheTrain)
{
    Write("ATS.cfg", "");
    /* Without a configuration the plug-in passes the driver's handles through. */
    struct Case {
        const char* reason;
        std::string train, start, driver;
        std::string speedAt1s, locationAt1s;
    } cases[] = {
        {"full power forward", "", "0", "reverser = 1\n[[driver]]\nat_s = 0\npower = 5", "2.000", "0.283"},
        {"half power", "power_notches = 4\n", "0", "reverser = 1\n[[driver]]\nat_s = 0\npower = 2", "1.000", "0.142"},
        {"full power backward", "", "0", "reverser = -1\n[[driver]]\nat_s = 0\npower = 5", "-2.000", "-0.283"},
        {"power in neutral", "", "0", "power = 5", "0.000", "0.000"},
        {"full service brake", "", "10", "brake = 8", "7.000", "2.353"},
        {"emergency brake", "", "10", "brake = \"emergency\"", "5.500", "2.140"},
        {"coasting against a resistance", "resistance = 1.0\n", "10", "power = 0", "9.000", "2.636"},
    };
    // Braking rows follow the same sum. Full service takes 3 km/h per second off 10 km/h: 500 -
    // 0.06 x 1275 = 423.5, and 423.5 x 0.02 / 3.6 is 2.353 m. Emergency at 4.5 km/h per second
    // ends at 5.5 km/h and 2.140 m.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // TOML does not allow a field to be given twice in a table, so the line that turns
        // resistance off is added just where the row does not bring its own.
        const bool ownResistance = c.train.find("resistance") != std::string::npos;
        // The row's driver text is continued inside an open [[driver]] entry that already has at_s
        // = 0. A row that needs two actions closes the first and opens a second entry itself,
        // because an entry takes one action.
        Write("s.toml", "[train]\nacceleration = 2\n" + std::string(ownResistance ? "" : "resistance = 0\n") + c.train +
                            "[run]\nframe_ms = 20\nduration_s = 1\nstart_speed_kmh = " + c.start +
                            "\n[[driver]]\nat_s = 0\n" + c.driver + "\n");
        ASSERT_EQ(Run("s.toml --trace t.csv").status, 0) << ReadFile(Path("err.txt"));
        // The last row is the frame at 1.00 s. Its fields are compared as text, so the three
        // decimals of the trace are part of what is checked.
        auto rows = Trace("t.csv");
        ASSERT_EQ(rows.size(), 52u);   /* the header and frames at 0, 0.02 ... 1.00 s */
        EXPECT_EQ(rows.back()[0], "1.000");
        EXPECT_EQ(rows.back()[2], c.speedAt1s);
        EXPECT_EQ(rows.back()[1], c.locationAt1s);
    }
}

// Both directions are tried because a brake that merely subtracted from the speed would stop a
// forward train and speed up a backward one. From 2 km/h the default full service brake needs well
// under a second, so most of the 3 s run shows the train at rest.
TEST_F(RunTest, BrakesStopTheTrainAtExactlyZeroAndNeverReverseIt)
{
    Write("ATS.cfg", "");
    for (const char* start : {"2", "-2"}) {
        SCOPED_TRACE(start);
        Write("s.toml", std::string("[run]\nframe_ms = 20\nduration_s = 3\nstart_speed_kmh = ") + start +
                            "\n[[driver]]\nat_s = 0\nbrake = 8\n");
        ASSERT_EQ(Run("s.toml --trace t.csv").status, 0);
        auto rows = Trace("t.csv");
        // Multiplying by the sign of the start turns "has not changed direction" into one check
        // for both runs: -1 times a speed of -1.4 is still not below zero.
        const double sign = start[0] == '-' ? -1 : 1;
        std::string stoppedAt;
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_GE(sign * std::stod(rows[i][2]), 0.0) << "at " << rows[i][0];
            // The first row at rest fixes the place. From that row on the speed must read exactly
            // "0.000" and the location must not change by a digit. The text comparison is strict:
            // "-0.000" would not count as stopped, which matters for the backward run.
            if (stoppedAt.empty() && rows[i][2] == "0.000")
                stoppedAt = rows[i][1];
            if (!stoppedAt.empty()) {
                EXPECT_EQ(rows[i][2], "0.000") << "moving again at " << rows[i][0];
                EXPECT_EQ(rows[i][1], stoppedAt) << "rolling on at " << rows[i][0];
            }
        }
        // Without this a train that never came to rest would pass, as the checks above are made
        // after a stop has been seen.
        EXPECT_FALSE(stoppedAt.empty());
    }
}

// The one-second frame starts at 0 m, or at 12 m going backward, and covers 10 m. Forward it
// passes 3 m and 8 m, in that order although the file names 8 first, and leaves 10.5 alone.
// Backward it runs from 12 m to 2 m: 11 first, then the two at 4 m as the file has them, and not
// 1.5.
TEST_F(RunTest, BeaconsAreSentAsTheFrontPassesThemInEitherDirection)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    struct Case {
        const char* reason;
        std::string run, beacons;
        std::vector<std::string> sent;
    } cases[] = {
        {"forward, two in one frame, nearest first", "start_speed_kmh = 36\n",
         "[[beacon]]\nat_m = 8\ntype = 21\n[[beacon]]\nat_m = 3\ntype = 20\n[[beacon]]\nat_m = 10.5\ntype = 22\n",
         {"SetBeaconData 20 0 0", "SetBeaconData 21 0 0"}},
        {"backward, beacons at one place in file order", "start_speed_kmh = -36\nstart_location_m = 12\n",
         "[[beacon]]\nat_m = 11\ntype = 20\n[[beacon]]\nat_m = 4\ntype = 21\n[[beacon]]\nat_m = 4\ntype = 22\n"
         "[[beacon]]\nat_m = 1.5\ntype = 23\n",
         {"SetBeaconData 20 0 0", "SetBeaconData 21 0 0", "SetBeaconData 22 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Each row reads its own calls, so the recorder's file must start afresh.
        std::remove(Path("calls.txt").c_str());
        /* 10 m per one-second frame, no resistance: a beacon beyond the frame's reach is not passed. */
        Write("s.toml", "[train]\nresistance = 0\n[run]\nframe_ms = 1000\nduration_s = 1\n" + c.run + c.beacons);
        ASSERT_EQ(Run("s.toml", RECORDING_PLUGIN).status, 0);
        // Only the beacon calls matter here; the start and the two frames are filtered out, so the
        // comparison is about which beacons were sent and in what order.
        std::vector<std::string> sent;
        for (const std::string& call : Calls())
            if (call.rfind("SetBeaconData", 0) == 0)
                sent.push_back(call);
        EXPECT_EQ(sent, c.sent);
    }
}

// A condition is judged on what a frame showed, and the driver acts in the next one. Sound 0 plays
// in the frame at 1.0 s, so "S" is pressed just before the Elapse at 1.5 s. The entry with once
// and after_s presses "L" at 2.0 s and leaves the second play alone.
TEST_F(RunTest, WhenConditionsFireOnEachRisingEdge)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    /* Frames of 0.5 s at 36 km/h, 5 m each: the beacons at 10 and 30 m play sound 0 once in frames 2 and 6. */
    Write("s.toml", "[train]\nresistance = 0\n[run]\nframe_ms = 500\nduration_s = 4\nstart_speed_kmh = 36\n"
                    "[[beacon]]\nat_m = 10\ntype = 0\n[[beacon]]\nat_m = 30\ntype = 0\n"
                    "[[driver]]\nwhen = { sound = { \"AWSAlrm.wav\" = \"play\" } }\npress = \"S\"\n"
                    "[[driver]]\nwhen = { sound = { \"AWSAlrm.wav\" = \"play\" } }\nonce = true\nafter_s = 1.0\n"
                    "press = \"L\"\n"
                    "[[driver]]\nwhen = { location_m = [10, 20] }\npress = \"B1\"\n");
    ASSERT_EQ(Run("s.toml", RECORDING_PLUGIN).status, 0);
    // Holds the key presses among the Elapse calls, so that the list shows in which frame a press
    // fell and not just that it happened.
    std::vector<std::string> seen;
    for (const std::string& call : Calls())
        if (call.rfind("KeyDown", 0) == 0 || call.rfind("Elapse", 0) == 0)
            seen.push_back(call.substr(0, call.find(' ', 8)));
    // The keys here are S = 0, B1 = 3 and L = 15. B1 comes once: the front is inside [10, 20] at
    // 10, 15 and 20 m, but a condition fires as it becomes true and not while it stays true.
    const std::vector<std::string> expected = {
        "Elapse 28800000", "Elapse 28800500", "Elapse 28801000",
        /* the sound played in the frame at 1.0 s; the location entered [10, 20] then too */
        "KeyDown 0", "KeyDown 3", "Elapse 28801500",
        /* once, 1.0 s after the first play only */
        "KeyDown 15", "Elapse 28802000", "Elapse 28802500", "Elapse 28803000",
        /* the second play at 3.0 s; the location range is left and not entered again */
        "KeyDown 0", "Elapse 28803500", "Elapse 28804000",
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(RunTest, KeysAreNamedByHostNameNumberOrConfigurationKey)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"\"S\"", "0"},   {"\"A1\"", "1"}, {"\"A2\"", "2"},           {"\"B1\"", "3"},           {"\"C2\"", "6"},
        {"\"D\"", "7"},   {"\"E\"", "8"},  {"\"L\"", "15"},           {"12", "12"},              {"\"AWSAckn.key\"", "7"},
        {"\"AWSAckn.key=\"", "7"}, {"\"ViglAckn.key\"", "2"},
    };
    std::string scenario = "[run]\nframe_ms = 100\nduration_s = 2\n";
    // One press per frame of 100 ms, the last at 1.1 s, so the order of the calls is the order of
    // the table. std::to_string writes six decimals, such as 0.100000, which TOML reads as a
    // float.
    for (size_t i = 0; i < keys.size(); ++i)
        scenario += "[[driver]]\nat_s = " + std::to_string(0.1 * static_cast<double>(i)) + "\nkey_down = " +
                    keys[i].first + "\n";
    Write("s.toml", scenario);
    ASSERT_EQ(Run("s.toml", RECORDING_PLUGIN).status, 0) << ReadFile(Path("err.txt"));
    std::vector<std::string> pressed;
    for (const std::string& call : Calls())
        if (call.rfind("KeyDown ", 0) == 0)
            pressed.push_back(call.substr(8));
    // A fatal check, since the loop below indexes both lists together. It also shows that no name
    // was pressed twice or skipped.
    ASSERT_EQ(pressed.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(pressed[i], keys[i].second) << keys[i].first;
}

// A driver's action and an expectation tied to a place must be used up by the first passing. The
// jump back to 15 m is what gives the train a second chance at 20 m, and the last expectation, a
// location beyond 21 m at 12 s, proves that the second passing did happen.
TEST_F(RunTest, APlaceIsDueOnceThoughTheTrainPassesItAgain)
{
    /* Past 20 m by 2 s, back to 15 m at 4 s (where the jump puts the brake on), and past 20 m again
       under power. */
    Write("s.toml", "[run]\nframe_ms = 100\nduration_s = 12\nstart_speed_kmh = 36\n"
                    "[[driver]]\nat_s = 0\nreverser = 1\n"
                    "[[driver]]\nat_s = 0\npower = 4\n"
                    "[[driver]]\nat_m = 20\nhorn = 1\n"
                    "[[driver]]\nat_s = 4\njump = 15\n"
                    "[[driver]]\nat_s = 4.5\nbrake = 0\n"
                    "[[driver]]\nat_s = 4.5\npower = 4\n"
                    "[[expect]]\nat_m = 20\nspeed_kmh = [0, 300]\n"
                    "[[expect]]\nat_s = 12\nlocation_m = [21, 1000]\n");
    const Result r = Run("s.toml");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Counts the places where the text occurs in the log. Starting the next search one character
    // on, and not after the whole text, also finds overlapping matches; these texts have none.
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = r.out.find(text); at != std::string::npos; at = r.out.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("driver horn 1"), 1u) << r.out;
    EXPECT_EQ(count("expect passed (line 23)"), 1u) << r.out;
    EXPECT_EQ(count("expect passed (line 26)"), 1u) << r.out;
}

// The log repeats the words of the scenario and adds what they came to: a key by name is followed
// by its number in brackets, "emergency" is shown as notch 9, and a press tells how long it is
// held only where hold_s was given, even when that is 0.
TEST_F(RunTest, EachDriverActionIsLoggedInTheWordsItWasWrittenWith)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    const std::vector<std::pair<std::string, std::string>> actions = {
        {"power = 3", "driver power 3"},
        {"brake = \"emergency\"", "driver brake 9"},
        {"reverser = -1", "driver reverser -1"},
        {"press = 12", "driver press 12"},
        {"press = \"AWSAckn.key=\"\nhold_s = 0.25", "driver press AWSAckn.key (7) for 0.25 s"},
        {"press = \"A1\"\nhold_s = 0", "driver press A1 (1) for 0 s"},
        {"key_down = \"S\"", "driver key down S (0)"},
        {"key_up = \"AWSAckn.key\"", "driver key up AWSAckn.key (7)"},
        {"horn = 2", "driver horn 2"},
        {"doors = \"open\"", "driver doors open"},
        {"doors = \"close\"", "driver doors close"},
        {"jump = 40.5", "driver jump to 40.5 m"},
    };
    std::string scenario = "[run]\nframe_ms = 100\nduration_s = 2\n";
    // The actions are a frame apart, so the log has them in the order of the table. The jump is
    // last because it changes the train's place and handles.
    for (size_t i = 0; i < actions.size(); ++i)
        scenario += "[[driver]]\nat_s = " + std::to_string(0.1 * static_cast<double>(i)) + "\n" + actions[i].first + "\n";
    Write("s.toml", scenario);
    const Result r = Run("s.toml", RECORDING_PLUGIN);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> said;
    // The log sets two spaces before what happened. Searching for "  driver " with both of them
    // leaves out the handle lines, where "driver" follows a bracket or a colon, and at + 2 drops
    // the spaces again.
    for (const std::string& line : Lines(r.out))
        if (const size_t at = line.find("  driver "); at != std::string::npos)
            said.push_back(line.substr(at + 2));
    // Equal sizes also mean that letting go of a held key adds no driver line of its own: the
    // table holds two such presses with hold_s.
    ASSERT_EQ(said.size(), actions.size()) << r.out;
    for (size_t i = 0; i < actions.size(); ++i)
        EXPECT_EQ(said[i], actions[i].second) << actions[i].first;
}

TEST_F(RunTest, TheLogShowsEveryChangeAndEachFailureInABlock)
{
    /* An AWS warning at 50 m, never acknowledged: the trip comes 3 s later. */
    Write("s.toml", "title = \"AWS warning not acknowledged\"\n"
                    "[run]\nframe_ms = 20\nduration_s = 10\nstart_speed_kmh = 36\n"
                    "[[beacon]]\nat_m = 50\ntype = \"aws\"\n"
                    "[[driver]]\nat_s = 0\nreverser = 1\n"
                    "[[expect]]\nat_s = 9.5\nbrake = \"emergency\"\n"
                    "[[expect]]\nduring = [0, 10]\nsound = { \"AWSAlrm.wav\" = \"stop\" }\n"
                    "[[expect]]\nat_m = 500\nspeed_kmh = [0, 5]\n"
                    "[[expect]]\nat_s = 9\nbrake = [0, 8]\n");
    Result r = Run("s.toml");
    // 1, not 2: the run went through and some expectations failed. Nothing goes to standard error
    // in that case, as the failures are part of the log.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // The "during" expectation fails at the first frame in which it does not hold and is not
    // repeated, although the horn keeps sounding. The trip follows from the numbers: 5.020 s plus
    // 3 s is 8.020 s, when the brake goes to 9 while the driver's own stays at 0.
    EXPECT_EQ(r.out,
              "AWS warning not acknowledged\n"
              "   0.000 s     0.0 m  36.0 km/h  driver reverser 1\n"
              "   0.000 s     0.0 m  36.0 km/h  brake 0 (driver 0): driver; power 0 (driver 0): driver; "
              "reverser 1 (driver 1): driver\n"
              "   5.040 s    50.0 m  35.5 km/h  beacon aws (44000) signal 0 data 0\n"
              "   5.040 s    50.0 m  35.5 km/h  AWSAlrm.wav loop\n"
              "   5.040 s    50.0 m  35.5 km/h  expect FAILED (line 15): AWSAlrm.wav stop\n"
              /* the warning noted at the clock of the frame before the beacon's event, 5.020 s */
              "   8.020 s    79.3 m  35.2 km/h  brake 9 (driver 0): AWS\n"
              "   9.000 s    88.3 m  30.7 km/h  expect FAILED (line 21): brake [0, 8]\n"
              "   9.500 s    92.4 m  28.4 km/h  expect passed (line 12): brake 9\n"
              "  10.000 s    96.1 m  26.1 km/h  expect FAILED (line 18): speed [0, 5] km/h\n"
              "\n"
              "FAILED s.toml:15\n"
              "  when:     5.040 s\n"
              "  where:    50.0 m at 35.5 km/h\n"
              "  expected: AWSAlrm.wav stop\n"
              "  seen:     AWSAlrm.wav loop\n"
              "\n"
              "FAILED s.toml:21\n"
              "  when:     9.000 s\n"
              "  where:    88.3 m at 30.7 km/h\n"
              "  expected: brake [0, 8]\n"
              "  seen:     brake 9 (driver 0): AWS\n"   /* who held it, as the log line above says */
              "\n"
              "FAILED s.toml:18\n"
              "  when:     10.000 s\n"
              "  where:    96.1 m at 26.1 km/h\n"
              "  expected: speed [0, 5] km/h\n"
              "  seen:     the train never passed 500 m\n"
              "\n"
              "1 passed, 3 failed\n");
}

TEST_F(RunTest, TheWindscreenAndTheGaugesStepsAreSummarisedUnlessVerbose)
{
    /* Rain from the first metre and the wiper on: the blade, its sound, the drops and their sounds step all run;
       the odometer's hundredths, a gauge, step every 10 m. */
    Write("ATS.cfg", std::string(CONFIG) + "Wipr.bmp=30\nWiprCycl=400\nWiprOn.key=5\nWipr.wav=20\n"
                                           "RainDrop1.bmp=40\nRainDropCount=4\nRainDrop.wav=21,2\n"
                                           "DistancUnit=0\nDistancX1/100.bmp=50\n");
    // At 36 km/h the train covers close to 50 m in 5 s, which gives the odometer several steps to
    // count. The second beacon puts an AWS horn among them, an event that the shorter log has to
    // keep.
    Write("s.toml", "[run]\nduration_s = 5\nstart_speed_kmh = 36\n"
                    "[[beacon]]\nat_m = 1\ntype = \"rain\"\ndata = 100\n"
                    "[[beacon]]\nat_m = 20\ntype = \"aws\"\n"
                    "[[driver]]\nat_s = 0.5\npress = \"WiprOn.key\"\n");
    // The same scenario is run twice, and the expected short log is built from the verbose one.
    // That way the test needs no fixed count of wiper and gauge steps, which depends on how the
    // plug-in times them.
    const Result verbose = Run("s.toml --verbose");
    const Result plain = Run("s.toml");
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    size_t steps = 0, gaugeSteps = 0;
    // Start values outside what the gauge shows, so the first line read replaces both.
    int lowest = 99, highest = -1;
    std::vector<std::string> kept;
    for (const std::string& line : Lines(verbose.out)) {
        // A verbose line is sorted by its beginning: wiper and raindrop steps, gauge steps, or
        // something to keep. The two spaces and the dot in "  Wipr." keep the driver's press of
        // WiprOn.key out of the wiper's lines.
        const bool step = line.find("  Wipr.") != std::string::npos || line.find("  RainDrop") != std::string::npos;
        const size_t gauge = line.find("  DistancX1/100.bmp ");
        steps += step;
        if (gauge != std::string::npos) {
            ++gaugeSteps;
            // "  DistancX1/100.bmp " is 20 characters long, so the gauge's new value starts there.
            // The lowest and highest values appear in the summary line built below.
            const int value = std::stoi(line.substr(gauge + 20));
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        // The blank line and the count are dropped here because the short log has its summary
        // lines before them; they are put back at the end.
        if (!step && gauge == std::string::npos && line.find("0 failed") == std::string::npos && !line.empty())
            kept.push_back(line);
    }
    // If one of these did not step, the comparison below would still succeed without having tested
    // that it is left out.
    for (const char* name : {"  Wipr.bmp ", "  Wipr.wav ", "  RainDrop1.bmp", "  RainDrop.wav"})
        EXPECT_NE(verbose.out.find(name), std::string::npos) << name << " steps in the verbose log";
    ASSERT_GE(gaugeSteps, 3u) << verbose.out;
    kept.push_back(std::to_string(steps) + " lines of the wiper and the raindrops left out (--verbose shows them)");
    kept.push_back(std::to_string(gaugeSteps) + " lines of the gauges left out: DistancX1/100.bmp " +
                   std::to_string(gaugeSteps) + " steps, " + std::to_string(lowest) + " to " +
                   std::to_string(highest) + " (--verbose shows them)");
    kept.push_back("");
    kept.push_back("0 passed, 0 failed");
    /* Everything else as verbose shows it, in its order: the beacon, the driver, the AWS horn. */
    EXPECT_EQ(Lines(plain.out), kept);
    EXPECT_NE(plain.out.find("beacon aws (44000)"), std::string::npos);
    EXPECT_NE(plain.out.find("AWSAlrm.wav loop"), std::string::npos);

    EXPECT_EQ(Run("s.toml --verbose --quiet").status, 2) << "the two exclude each other";
}

TEST_F(RunTest, TheReportLabelsEachBeaconWithWhatThePluginMadeOfIt)
{
    /* Starting from a stand at full power, 2 km/h more each one-second frame: the first magnet is passed in the
       first frame, while the plug-in still has the speed of the stand, so its clear aspect warns; the second,
       passed at 2 km/h, is clear. */
    Write("s.toml", "[train]\nresistance = 0\nacceleration = 2\n[run]\nframe_ms = 1000\nduration_s = 3\n"
                    "[[beacon]]\nat_m = 0.5\ntype = \"aws\"\nsignal = 4\n"
                    "[[beacon]]\nat_m = 1.0\ntype = \"aws\"\nsignal = 4\n"
                    "[[driver]]\nat_s = 0\nreverser = 1\n[[driver]]\nat_s = 0\npower = 5\n"
                    "[[expect]]\nat_s = 1\nsound = { \"AWSAlrm.wav\" = \"loop\" }\n"
                    "[[expect]]\nat_s = 2\nsound = { \"AWSClear.wav\" = \"play\" }\n");
    // The numbers behind the two labels: the first frame ends at 2 km/h, 0.56 m along, past the
    // magnet at 0.5 m and short of the one at 1.0 m. The second ends at 4 km/h and 1.67 m, and
    // passes that one while the plug-in's last known speed is 2 km/h.
    const Result r = Run("s.toml --report r.html");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string page = ReadFile(Path("r.html"));
    // The page is HTML, so the quotes around the configuration key are written as &quot;. The ">"
    // and "</text>" around the label make sure that the whole text of one element is matched: the
    // clear label is not to be found inside a longer one.
    const size_t warning = page.find(">AWS, signal 4: warning, at or below &quot;AWSSpeedMin=&quot;</text>");
    const size_t clear = page.find(">AWS, signal 4: clear</text>");
    EXPECT_NE(warning, std::string::npos);
    EXPECT_NE(clear, std::string::npos);
    EXPECT_LT(warning, clear) << "in the order passed";
}

TEST_F(RunTest, QuietPrintsOnlyTheFailuresAndTheCount)
{
    Write("s.toml", "[run]\nduration_s = 2\n"
                    "[[expect]]\nat_s = 1\nbrake = 0\n"
                    "[[expect]]\nduring = [0.5, 1.5]\npower = [1, 5]\nreverser = 0\n");
    Result r = Run("s.toml --quiet");
    // Being quiet changes what is printed, not the status, so a script can still rely on 1 for a
    // failure.
    EXPECT_EQ(r.status, 1);
    // The failure block is the same as in the full log, with its blank line first. The window
    // opens at 0.5 s and its expectation fails there. Both conditions are listed under "expected"
    // and "seen", although the reverser's was met.
    EXPECT_EQ(r.out, "\n"
                     "FAILED s.toml:6\n"
                     "  when:     0.500 s\n"
                     "  where:    0.0 m at 0.0 km/h\n"
                     "  expected: power [1, 5], reverser 0\n"
                     "  seen:     power 0 (driver 0): driver, reverser 0 (driver 0): driver\n"
                     "\n"
                     "1 passed, 1 failed\n");
    Write("s.toml", "[run]\nduration_s = 2\n[[expect]]\nat_s = 1\nbrake = 0\n");
    r = Run("s.toml --quiet");
    EXPECT_EQ(r.status, 0);
    // With nothing failed the count stands alone, without a blank line before it.
    EXPECT_EQ(r.out, "1 passed, 0 failed\n");
}

TEST_F(RunTest, TheTraceHasOneRowPerFrameAndAColumnPerFittedChannel)
{
    /* Stopping on a right-side door beacon, then opening the doors: the right door lamp lights. */
    Write("s.toml", "[run]\nframe_ms = 250\nduration_s = 1\nstart_speed_kmh = 1\n"
                    "[[beacon]]\nat_m = 0.01\ntype = \"door-side\"\ndata = 1\n"
                    "[[driver]]\nat_s = 0\nbrake = 8\n"
                    "[[driver]]\nat_s = 0.5\ndoors = \"open\"\n");
    // The arithmetic of the rows: full service with the default resistance takes 3.1 km/h per
    // second, so after 0.25 s the speed is 1 - 0.775 = 0.225 km/h and the front is 0.225 x 0.25 /
    // 3.6 = 0.016 m along, past the beacon at 0.01 m. One frame later the train stands, the doors
    // open and the lamp in the "#2" column goes to 1. A sound that is stopped reads -10000.
    ASSERT_EQ(Run("s.toml --trace t.csv").status, 0);
    /* panel elements by index, then sounds; a key name with a comma is quoted, its second element "#2" */
    EXPECT_EQ(ReadFile(Path("t.csv")),
              "time_s,location_m,speed_kmh,brake,power,reverser,driver_brake,driver_power,driver_reverser,"
              "brake_by,power_by,reverser_by,"
              "AWSAlrm.bmp,\"CarDrsOpenLeft,Rght.bmp\",\"CarDrsOpenLeft,Rght.bmp#2\",AWSAlrm.wav,AWSClear.wav\n"
              "0.000,0.000,1.000,8,0,0,8,0,0,driver,driver,driver,0,0,0,-10000,-10000\n"
              "0.250,0.016,0.225,8,0,0,8,0,0,driver,driver,driver,0,0,0,-10000,-10000\n"
              "0.500,0.016,0.000,8,0,0,8,0,0,driver,driver,driver,0,0,1,-10000,-10000\n"
              "0.750,0.016,0.000,8,0,0,8,0,0,driver,driver,driver,0,0,1,-10000,-10000\n"
              "1.000,0.016,0.000,8,0,0,8,0,0,driver,driver,driver,0,0,1,-10000,-10000\n");
}

// The same cause is checked in three places: the log's handle lines, the trace's cause columns and
// the expectations on brake_by and power_by. A name may be given alone or in a list, and the two
// mean the same for one holder, as the first expectation shows.
TEST_F(RunTest, WhoHoldsEachHandleIsLoggedTracedAndChecked)
{
    /* Doors that hold the full service brake and cut the power, opened and closed at a stand:
       the power stays at the driver's 0 throughout, yet its holder changes twice. */
    Write("ATS.cfg", std::string(CONFIG) + "CarDrsOpen/BrakeEffect=1\nCarDrsOpen/ThrtlEffect=1\n");
    Write("s.toml", "[run]\nframe_ms = 100\nduration_s = 1\n"
                    "[[driver]]\nat_s = 0.3\ndoors = \"open\"\n"
                    "[[driver]]\nat_s = 0.6\ndoors = \"close\"\n"
                    "[[expect]]\nat_s = 0.4\nbrake = 8\nbrake_by = \"doors\"\npower_by = [\"doors\"]\n"
                    "[[expect]]\nat_s = 0.5\npower_by = \"engine kill\"\n"
                    "[[expect]]\nat_s = 0.7\nbrake_by = \"driver\"\npower_by = \"driver\"\n");
    Result r = Run("s.toml --trace t.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    // The power's value is 0 before, during and after the doors are open, so a log that looked at
    // the values alone would have had no word about it. The reverser, which the doors do not hold,
    // is named in the first line and then not again.
    EXPECT_EQ(r.out,
              "s.toml\n"
              "   0.000 s     0.0 m   0.0 km/h  brake 0 (driver 0): driver; power 0 (driver 0): driver; "
              "reverser 0 (driver 0): driver\n"
              "   0.300 s     0.0 m   0.0 km/h  driver doors open\n"
              "   0.300 s     0.0 m   0.0 km/h  brake 8 (driver 0): doors; power 0 (driver 0): doors\n"
              "   0.400 s     0.0 m   0.0 km/h  expect passed (line 10): brake 8, brake by doors, power by doors\n"
              "   0.500 s     0.0 m   0.0 km/h  expect FAILED (line 15): power by engine kill\n"
              "   0.600 s     0.0 m   0.0 km/h  driver doors close\n"
              "   0.600 s     0.0 m   0.0 km/h  brake 0 (driver 0): driver; power 0 (driver 0): driver\n"
              "   0.700 s     0.0 m   0.0 km/h  expect passed (line 18): brake by driver, power by driver\n"
              "\n"
              "FAILED s.toml:15\n"
              "  when:     0.500 s\n"
              "  where:    0.0 m at 0.0 km/h\n"
              "  expected: power by engine kill\n"
              "  seen:     power by doors\n"
              "\n"
              "2 passed, 1 failed\n");
    const auto rows = Trace("t.csv");
    // The header and the eleven frames from 0 to 1.0 s. The number has to be certain before the
    // rows are read by index.
    ASSERT_EQ(rows.size(), 12u);
    const std::vector<std::string> columns(rows[0].begin() + 9, rows[0].begin() + 12);
    // The extra brackets around the vector are needed because EXPECT_EQ is a macro: without them
    // the commas in the braces would be read as separating its arguments.
    EXPECT_EQ(columns, (std::vector<std::string>{"brake_by", "power_by", "reverser_by"}));
    for (size_t frame = 0; frame < 11; ++frame) {
        // The doors open at 0.3 s and close at 0.6 s, so frames 3, 4 and 5 are theirs and frame 6
        // is the driver's again. A frame's row is one further down than its number, because of the
        // header.
        const std::string held = frame >= 3 && frame < 6 ? "doors" : "driver";
        const std::vector<std::string> seen(rows[frame + 1].begin() + 9, rows[frame + 1].begin() + 12);
        EXPECT_EQ(seen, (std::vector<std::string>{held, held, "driver"})) << "frame " << frame;
    }
}

TEST_F(RunTest, ALibraryThatBehavesOtherwiseIsRefusedAtItsFirstDifferenceAndRunsAlone)
{
    /* The recording plug-in leaves the sounds as the host gave them (0); footplate's copy stops them all. */
    Write("ATS.cfg", RECORDING_CONFIG);
    Write("s.toml", "[run]\nduration_s = 1\n");
    // RunWith and not Run, which would add --no-causes for this plug-in and so skip the very
    // comparison that is tested.
    Result r = RunWith("s.toml --trace t.csv", RECORDING_PLUGIN);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "footplate: error: the plug-in at " + Path("train/ATS.dll") +
                         " does not behave as this version of footplate (first difference at frame 0: after Elapse "
                         "sound 0 is 0, not -10000)\n"
                         "footplate: note: --no-causes runs it alone, without naming who holds the handles\n");
    // The refusal comes at frame 0, after the trace was asked for; the file must not appear
    // because an output is put in place at the end of a successful run.
    EXPECT_FALSE(std::filesystem::exists(Path("t.csv"))) << "a refused run leaves no trace";

    r = RunWith("s.toml --trace t.csv --no-causes", RECORDING_PLUGIN);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out)[1], "   0.000 s     0.0 m   0.0 km/h  brake 0 (driver 0); power 0 (driver 0); reverser 0 (driver 0)");
    // Columns 0 to 8 end with driver_reverser. With the causes, column 9 would be brake_by; here
    // the first fitted channel follows at once.
    EXPECT_EQ(Trace("t.csv")[0][9], "AWSAlrm.bmp") << "no cause columns";

    /* A scenario that checks who holds a handle cannot run without the causes. */
    Write("s.toml", "[run]\nduration_s = 1\n[[expect]]\nat_s = 1\nbrake_by = \"driver\"\n");
    r = RunWith("s.toml --no-causes", RECORDING_PLUGIN);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "s.toml:5: error: who holds a handle is not known with --no-causes, so this cannot be checked\n");
    EXPECT_EQ(r.out, "");
}

// The options are tried one at a time with a folder that does not exist. That Calls() is empty
// shows that the outputs are opened before the plug-in is loaded, since its Load would already
// have been recorded.
TEST_F(RunTest, ATraceOrCallListThatCannotBeWrittenRunsNothing)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    Write("s.toml", "[run]\nduration_s = 1\n");
    for (const char* option : {"--trace", "--calls"}) {
        SCOPED_TRACE(option);
        Result r = Run(std::string("s.toml ") + option + " no/such/folder/t.csv", RECORDING_PLUGIN);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "no/such/folder/t.csv: error: cannot be written: No such file or directory\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Calls(), std::vector<std::string>{});
    }
}

TEST_F(RunTest, TheDefaultPluginIsTheOneBesideTheProgramWithItsConfiguration)
{
    Write("s.toml", "[run]\nduration_s = 0.1\n");
    // Written out here without --plugin, which Run and RunWith would add. The ATS.cfg in the
    // test's folder must have no effect: the configuration is looked for beside the plug-in, not
    // beside the scenario, so none of CONFIG's channels may turn up in the header.
    std::string command = "cd '" + dir_ + "' && '" + FOOTPLATE_PROGRAM + "' run s.toml --trace t.csv >out.txt 2>err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(Path("err.txt"));
    /* The build folder's ATS.dll has no configuration beside it: nothing fitted, no channel. */
    EXPECT_EQ(Lines(ReadFile(Path("t.csv")))[0], "time_s,location_m,speed_kmh,brake,power,reverser,driver_brake,"
                                                 "driver_power,driver_reverser,brake_by,power_by,reverser_by");
}

TEST_F(RunTest, AnOutputTakesItsPlaceOnlyWhenTheRunEnds)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    Write("s.toml", "[run]\nduration_s = 0.1\n");
    // Beginnings by which a new report and a new trace are told from the older files. The rest of
    // their contents is left to other tests.
    const std::string page = "<!DOCTYPE html>";
    const std::string header = "time_s,location_m,speed_kmh,";
    // Each row sets up files, runs, and then checks both what they hold and what else lies in the
    // folder. The expected list of names is complete, so a forgotten temporary file fails the row
    // even if the outputs are right.
    struct Case {
        const char* reason;
        std::string args, plugin;
        std::vector<std::pair<std::string, std::string>> before;  /* files written first: name, bytes */
        int status;
        std::vector<std::pair<std::string, std::string>> after;   /* name, the bytes it starts with */
        std::vector<std::string> files;                           /* everything in the folder after */
    } cases[] = {
        {"a plug-in that cannot run leaves an older report", "s.toml --report r.html", LACKING_PLUGIN,
         {{"r.html", "the older report\n"}}, 2, {{"r.html", "the older report\n"}}, {"r.html"}},
        {"a report that cannot be made leaves an older trace", "s.toml --trace t.csv --report no/r.html",
         RECORDING_PLUGIN, {{"t.csv", "old\n"}}, 2, {{"t.csv", "old\n"}}, {"t.csv"}},
        {"a plug-in that cannot run leaves an older trace", "s.toml --trace t.csv", LACKING_PLUGIN,
         {{"t.csv", "old\n"}}, 2, {{"t.csv", "old\n"}}, {"t.csv"}},
        {"a run that ends replaces both", "s.toml --trace t.csv --report r.html", RECORDING_PLUGIN,
         {{"t.csv", "old\n"}, {"r.html", "old\n"}}, 0, {{"t.csv", header}, {"r.html", page}}, {"r.html", "t.csv"}},
        {"a file of the report's name with .part is not the report's to touch", "s.toml --report r.html",
         RECORDING_PLUGIN, {{"r.html.part", "mine\n"}}, 0, {{"r.html.part", "mine\n"}, {"r.html", page}},
         {"r.html", "r.html.part"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The outputs of a row go into an empty folder of their own, apart from the scenario and
        // train/, so that its listing shows nothing but the run's traces.
        std::filesystem::remove_all(Path("out"));
        std::filesystem::create_directory(Path("out"));
        for (const auto& [name, bytes] : c.before)
            Write("out/" + name, bytes);
        std::string args = c.args;
        // Puts "out/" before the file names, so that the rows stay short: "--trace t.csv" becomes
        // "--trace out/t.csv", and "no/r.html" becomes "out/no/r.html", which still lies in a
        // folder that does not exist.
        for (const char* output : {"--trace ", "--report "})
            if (size_t at = args.find(output); at != std::string::npos)
                args.insert(at + std::string(output).size(), "out/");
        Result r = Run(args, c.plugin);
        EXPECT_EQ(r.status, c.status) << r.err;
        // An older file is compared over its full expected text, a new one by its beginning, as
        // both go through the same "starts with" comparison.
        for (const auto& [name, start] : c.after)
            EXPECT_EQ(ReadFile(Path("out/" + name)).substr(0, start.size()), start) << name;
        EXPECT_EQ(FilesIn("out"), c.files) << "nothing of the run's own is left beside the outputs";
    }

    /* A folder in the way of the report's part file, as the report once named it. */
    std::filesystem::remove_all(Path("out"));
    // Makes a folder by the name that a simple scheme for part files would want to use. The report
    // must be written all the same, and the folder must still be there afterwards.
    std::filesystem::create_directories(Path("out/r.html.part"));
    EXPECT_EQ(Run("s.toml --report out/r.html", RECORDING_PLUGIN).status, 0);
    EXPECT_EQ(ReadFile(Path("out/r.html")).substr(0, page.size()), page);
    EXPECT_TRUE(std::filesystem::is_directory(Path("out/r.html.part")));
}

// An output could reach an input by the same name, by another spelling, by a link, or through a
// configuration that the scenario names. Each way is a row, and after each the inputs are compared
// byte for byte with what they held before.
TEST_F(RunTest, AnOutputThatIsAnInputIsRefusedBeforeAnythingRuns)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    Write("s.toml", "[run]\nduration_s = 0.1\n");
    Write("other.toml", "[train]\nconfig = \"train/ATS.cfg\"\n[run]\nduration_s = 0.1\n");
    Run("s.toml", RECORDING_PLUGIN);   /* makes train/ with its ATS.dll and ATS.cfg */
    // The link has another name than the scenario, so comparing names would not be enough to see
    // that writing to it writes to the scenario.
    std::filesystem::create_symlink(Path("s.toml"), Path("link.toml"));
    const std::string clash = "; an output never overwrites an input or another output";
    struct Case {
        const char* reason;
        std::string args;
        std::string error;
    } cases[] = {
        {"the trace onto the scenario", "s.toml --trace s.toml", "s.toml: error: is the scenario" + clash},
        {"the report onto the scenario, spelt otherwise", "s.toml --report ./train/../s.toml",
         "./train/../s.toml: error: is the scenario" + clash},
        {"the trace onto a link to the scenario", "s.toml --trace link.toml", "link.toml: error: is the scenario" + clash},
        {"the trace onto the configuration beside the plug-in", "s.toml --trace train/ATS.cfg",
         "train/ATS.cfg: error: is the scenario's configuration" + clash},
        {"the report onto the configuration the scenario names", "other.toml --report train/ATS.cfg",
         "train/ATS.cfg: error: is the scenario's configuration" + clash},
        {"the report onto the plug-in", "s.toml --report train/ATS.dll", "train/ATS.dll: error: is the plug-in" + clash},
        {"both outputs onto one new file", "s.toml --trace x.csv --report x.csv", "x.csv: error: is also the trace" + clash},
        {"the call list onto the scenario", "s.toml --calls s.toml", "s.toml: error: is the scenario" + clash},
        {"the call list onto the report", "s.toml --report x.csv --calls x.csv", "x.csv: error: is also the report" + clash},
    };
    const std::vector<std::string> inputs = {"s.toml", "other.toml", "train/ATS.cfg", "train/ATS.dll"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<std::string> before;
        for (const std::string& name : inputs)
            before.push_back(ReadFile(Path(name)));
        // Clears the calls of the earlier run that made train/, so that an empty list below means
        // that this command loaded nothing.
        std::remove(Path("calls.txt").c_str());
        // Not through Run: it would copy the plug-in and its configuration into train/ again, and
        // that would be a change to the inputs made by the test itself.
        std::string command = "run " + c.args + " --plugin train/ATS.dll";
        Result r = Tool(command);
        EXPECT_EQ(r.status, 2);
        // The message uses the path as the user typed it, "./train/../s.toml" included, and not
        // the file that it turned out to be.
        EXPECT_EQ(r.err, c.error + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Calls(), std::vector<std::string>{}) << "nothing ran";
        for (size_t i = 0; i < inputs.size(); ++i)
            EXPECT_EQ(ReadFile(Path(inputs[i])), before[i]) << inputs[i];
        // x.csv is the new file that two outputs were to share. It was no input, so it needs its
        // own check that the refusal came before it was created.
        EXPECT_FALSE(std::filesystem::exists(Path("x.csv")));
    }
}

TEST_F(RunTest, AnOutputThatCannotBeWrittenWholeIsAnError)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    Write("s.toml", "[run]\nduration_s = 1\n");
    /* A run of twenty days at 1 ms frames: its trace is announced, and the full disk stops it at once. */
    Write("long.toml", "[run]\nframe_ms = 1\nduration_s = 1728000\n");
    Run("s.toml", RECORDING_PLUGIN);   /* makes train/, with the recording plug-in, which runs alone */
    // /dev/full can be opened like any file and refuses what is written with "No space left on
    // device". That makes the failure come while writing, not while opening, which is the case of
    // a path that cannot be created, tested elsewhere. The rows with ">" send standard output
    // there.
    struct Case {
        const char* reason;
        std::string args;
        int status;
        std::string err;
    } cases[] = {
        {"the trace onto a full disk", "run s.toml --plugin train/ATS.dll --no-causes --trace /dev/full", 2,
         "/dev/full: error: cannot be written: No space left on device\n"},
        {"the report onto a full disk", "run s.toml --plugin train/ATS.dll --no-causes --report /dev/full --quiet", 2,
         "/dev/full: error: cannot be written: No space left on device\n"},
        {"the call list onto a full disk", "run s.toml --plugin train/ATS.dll --no-causes --calls /dev/full --quiet", 2,
         "/dev/full: error: cannot be written: No space left on device\n"},
        {"a trace far too long for the disk", "run long.toml --plugin train/ATS.dll --no-causes --trace /dev/full", 2,
         "/dev/full: note: the trace will take about 102 GB (1728000001 frames)\n"
         "/dev/full: error: cannot be written: No space left on device\n"},
        {"the log onto a full disk", "run s.toml --plugin train/ATS.dll --no-causes >/dev/full", 2,
         "footplate: error: the log cannot be written: No space left on device\n"},
        {"the key reference onto a full disk", "keys >/dev/full", 2, "footplate: error: standard output cannot be written\n"},
        {"the findings onto a full disk", "check ATS.cfg --values >/dev/full", 2,
         "footplate: error: standard output cannot be written\n"},
        {"a device that takes everything is written, not replaced", "run s.toml --plugin train/ATS.dll --no-causes --trace /dev/null",
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The rows carry the complete command, since some of them are "keys" and "check" and not a
        // run.
        Result r = Tool(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
    // "struct" is needed because stat is the name of a function as well. The check is made after
    // the run that wrote to /dev/null: if the output had been put in place by renaming a finished
    // file over it, the device would now be an ordinary file.
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    EXPECT_EQ(FilesIn("tmp"), std::vector<std::string>{}) << "no train folder is left behind";
}

TEST_F(RunTest, AnInputThatIsNoFileOrFarTooLargeIsRefused)
{
    std::filesystem::create_directory(Path("folder.toml"));
    // The target is read relative to the link's own folder, so the link leads to itself and the
    // system gives up following it.
    std::filesystem::create_symlink("loop.toml", Path("loop.toml"));
    // Opening a pipe for reading waits until someone opens it for writing. Nobody does here, so a
    // program that opened it without looking first would hang the test and not fail it.
    ASSERT_EQ(mkfifo(Path("fifo.toml").c_str(), 0600), 0);
    /* A sparse file: 33 MiB long, none of it on the disk. */
    std::filesystem::resize_file((std::ofstream(Path("huge.toml")), Path("huge.toml")), 33u << 20);
    struct Case {
        const char* reason;
        std::string file;
        std::string error;   /* after "FILE: error: " */
    } cases[] = {
        {"a folder", "folder.toml", "is a folder, not a file"},
        {"memory that cannot be read", "/proc/self/mem", "cannot be read: Input/output error"},
        {"a link to itself", "loop.toml", "cannot be read: Too many levels of symbolic links"},
        {"a device without end", "/dev/zero", "is not a regular file (a device, a pipe or a socket)"},
        {"a pipe no one writes", "fifo.toml", "is not a regular file (a device, a pipe or a socket)"},
        {"far larger than any real one", "huge.toml",
         "is 33 MiB, far larger than any scenario or configuration (at most 32 MiB are read)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Both commands must refuse these inputs in the same words; the folder is the exception,
        // as check has a use for one.
        for (const char* command : {"run", "check"}) {
            SCOPED_TRACE(command);
            Result r = Tool(std::string(command) + " " + c.file);
            /* check takes a folder as a train folder: this one holds nothing of a train */
            const std::string error = std::string(command) == "check" && c.file == "folder.toml"
                                          ? "is a folder with no train.dat, ats.cfg or train.xml in it"
                                          : c.error;
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, c.file + ": error: " + error + "\n");
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST_F(RunTest, AConfigurationThatCannotBeReadIsNamedWithTheScenariosLine)
{
    std::filesystem::create_directory(Path("folder.cfg"));
    // The comma makes the file with a stream that writes nothing, and then hands its path to
    // resize_file, which needs a file that exists. 40u << 20 is 41943040 bytes, the 40 MiB of the
    // message, and takes no room on the disk.
    std::filesystem::resize_file((std::ofstream(Path("huge.cfg")), Path("huge.cfg")), 40u << 20);
    Write("locked.cfg", CONFIG);
    std::filesystem::permissions(Path("locked.cfg"), std::filesystem::perms::none);
    struct Case {
        const char* config;
        std::string error;
    } cases[] = {
        {"folder.cfg", "is a folder, not a file"},
        {"/proc/self/mem", "cannot be read: Input/output error"},
        {"/dev/zero", "is not a regular file (a device, a pipe or a socket)"},
        {"huge.cfg", "is 40 MiB, far larger than any scenario or configuration (at most 32 MiB are read)"},
        /* the superuser reads any file: then this row reads the file and runs */
        {"locked.cfg", geteuid() == 0 ? "" : "cannot be read: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Write("s.toml", std::string("title = \"x\"\n[train]\nconfig = \"") + c.config + "\"\n[run]\nduration_s = 0.1\n");
        Result r = Run("s.toml");
        // An empty error marks a row that is expected to run, which happens with locked.cfg for
        // the superuser. It must not fall through to the checks for a refusal.
        if (c.error.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "s.toml:3: error: the configuration \"" + std::string(c.config) + "\" " + c.error + "\n");
        EXPECT_EQ(r.out, "");
    }
}

// The first 20000 bytes keep the headers intact, so the file is still recognised as the right kind
// of library. What gives it away is that the headers place data beyond the file's end.
TEST_F(RunTest, APluginCutShortIsRefusedAndLeavesNoTrainFolder)
{
    Write("s.toml", "[run]\nduration_s = 1\n");
    const std::string whole = ReadFile(FOOTPLATE_PLUGIN);
    Write("cut.dll", whole.substr(0, 20000));
    Result r = Run("s.toml --trace t.csv --report r.html", Path("cut.dll"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(Path("cut.dll") + ": error: cut short: its headers place ", 0), 0u) << r.err;
    // The size that the headers ask for depends on how the plug-in was built, so the message is
    // checked before and after that number. 20000 is the size the test itself gave the file.
    EXPECT_NE(r.err.find(" bytes, the file holds 20000 (a copy or download that did not finish?)\n"), std::string::npos);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(Path("t.csv")));
    EXPECT_FALSE(std::filesystem::exists(Path("r.html")));
    // No train folder may remain from the attempt, whether the file was looked at before or after
    // one was made.
    EXPECT_EQ(FilesIn("tmp"), std::vector<std::string>{});
}

TEST_F(RunTest, ATrainFolderWhosePathThePluginCannotHoldIsRefused)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    Write("s.toml", "[run]\nduration_s = 0.1\n");
    /* With the train folder's name and ATS.dll, the plug-in's path passes 271 characters. */
    const std::string deep = "tmp/" + std::string(200, 'a') + "/" + std::string(60, 'b');
    std::filesystem::create_directories(Path(deep));
    Run("s.toml", RECORDING_PLUGIN);   /* makes train/ */
    std::remove(Path("calls.txt").c_str());
    // Tool takes the long folder as TMPDIR in place of "tmp". The plug-in is the copy already in
    // train/, whose own path is short, so the refusal can concern nothing but the copy in the
    // train folder.
    Result r = Tool("run s.toml --plugin train/ATS.dll", Path(deep));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("footplate: error: the plug-in's copy would lie at a path of ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("at most 271: set TMPDIR (TMP on Windows) to a shorter folder\n"), std::string::npos) << r.err;
    // Refused before loading: the recorder's Load would have been the first call.
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    EXPECT_EQ(FilesIn(deep), std::vector<std::string>{});
}

// 2147483647 is the largest 32-bit signed number, so the second drop's number would not even fit
// the type. The wording differs from that for a key that places one element: here the key does ask
// for a second one, but there is no panel element at that place.
TEST_F(RunTest, ARunOfRaindropsPastTheLastElementFitsNoElement)
{
    /* The first drop at the highest number: the drops after it lie past every element. */
    Write("ATS.cfg", "RainDrop1.bmp=2147483647\nRainDropCount=2\n");
    Write("s.toml", "[[expect]]\nat_s = 0\npanel = { \"RainDrop1.bmp#2\" = 0 }\n");
    Result r = Run("s.toml");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "s.toml:3: error: \"RainDrop1.bmp#2\" is not fitted: ATS.cfg places no panel element there\n");
}

} // namespace

/* A small route for the runs over a route: sections at 0, 200 (a four-aspect signal) and 400 (buffer
   stops, always at danger); a station whose departure signal is the one at 200. */
const char* const SMALL_ROUTE =
    "With Track\n"
    "0, .Limit 60\n"
    "100, .Beacon 44000;0;1;0, .Beacon 21;0;0;5\n"
    "150, .Sta Dale;;08.0010;;L;1;;;5, .Stop 0;5;5;0\n"
    "160, .Beacon 44003;0;-1;9\n"
    "200, .Sig 4\n"
    "300, .Beacon 20;0;3;7\n"
    "400, .Section 0\n"
    "450, .Beacon 44003;0;-1;0\n";

/* The SetBeaconData and SetSignal lines of a call list. */
std::vector<std::string> SignalCalls(const std::string& calls)
{
    // Keeps the two kinds of call in their common order, because which of them comes first within
    // a frame is part of what the route tests check.
    std::vector<std::string> out;
    for (const std::string& line : Lines(calls))
        if (line.rfind("SetBeaconData", 0) == 0 || line.rfind("SetSignal", 0) == 0)
            out.push_back(line);
    return out;
}

// How the numbers arise at 100 m: the beacon with section 0 reports the section it stands in,
// which began at 0 m, so the distance is -100; the one with section 1 reports the next, at 200 m,
// so +100. At 300 m the third section ahead is past the route's last, and the answer is that last
// one, 100 m on. At 450 m no danger lies ahead: aspect 4 and the largest float as the distance.
TEST_F(RunTest, RouteBeaconsSendTheAspectAndDistanceOfTheirSectionInEitherDirection)
{
    // The recording configuration fits next to nothing, but the plug-in is what makes the scenario
    // run the same whatever it is sent: its handles follow the driver's, so the speed stays at 36
    // km/h.
    Write("ATS.cfg", RECORDING_CONFIG);
    Write("line.csv", SMALL_ROUTE);
    /* 10 m per one-second frame with no resistance, so the front stands on each beacon as it is sent.
       SetBeaconData: type, aspect, distance to the section's start, data. */
    struct Case {
        // The held signal's row in numbers: from 50 m at 10 m a second the front is at 100 m at 5
        // s, when section 1 is still held at 2, and at 160 m at 11 s, when the hold has ended at 6
        // s and the section is at 0 again.
        const char* reason;
        std::string run, extra;
        std::vector<std::string> calls;
    } cases[] = {
        {"forward: the route's first at one place (one reporting a section ahead after one reporting its own), "
         "then the scenario's; -1 finds the next section at danger",
         "start_location_m = 50\nstart_speed_kmh = 36\nduration_s = 41\n",
         "[[beacon]]\nat_m = 100\ntype = 22\n",
         {"SetSignal 4", "SetBeaconData 21 4 -100 5", "SetBeaconData 44000 0 100 0", "SetBeaconData 22 0 0 0",
          "SetBeaconData 44003 0 40 9", "SetSignal 0", "SetBeaconData 20 0 100 7", "SetSignal 0",
          "SetBeaconData 44003 4 3.4028234663852886e+38 0"}},
        {"backward: nearest first, at one place in the order sent forward, reversed",
         "start_location_m = 350\nstart_speed_kmh = -36\nduration_s = 30\n", "",
         {"SetSignal 0", "SetBeaconData 20 0 100 7", "SetSignal 4", "SetBeaconData 44003 0 40 9",
          "SetBeaconData 21 4 -100 5", "SetBeaconData 44000 0 100 0"}},
        {"a signal held at caution for a while, then at danger again",
         "start_location_m = 50\nstart_speed_kmh = 36\nduration_s = 11\n",
         "[[signal]]\nsection = 1\naspect = 2\nuntil_s = 6\n",
         {"SetSignal 4", "SetBeaconData 21 4 -100 5", "SetBeaconData 44000 2 100 0", "SetBeaconData 44003 0 40 9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        /* Never standing at Dale's stop, the train never releases its departure signal, section 1: it
           shows danger unless the scenario holds it otherwise, and the section behind it clear. */
        Write("s.toml", "[train]\nresistance = 0\n[run]\nframe_ms = 1000\n" + c.run + "[route]\nfile = \"line.csv\"\n" +
                            c.extra);
        // --calls names the file that the recorder appends to as well. The program's own list is
        // put in its place when the run ends, and this is the one read below. It can be told by
        // its beacon lines: they have four numbers, with the distance, where the recorder writes
        // three.
        Result r = Run("s.toml --calls calls.txt", RECORDING_PLUGIN);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(SignalCalls(ReadFile(Path("calls.txt"))), c.calls);
    }
}

TEST_F(RunTest, TheTraceOfARunOverARouteEndsWithTheLineSpeedAndWhatTheTrainMet)
{
    Write("ATS.cfg", "");
    Write("line.csv", SMALL_ROUTE);
    Write("s.toml", "[train]\nresistance = 0\n[run]\nframe_ms = 1000\nstart_location_m = 50\nstart_speed_kmh = 36\n"
                    "duration_s = 41\n[route]\nfile = \"line.csv\"\n");
    ASSERT_EQ(Run("s.toml --trace t.csv").status, 0);
    const std::vector<std::string> rows = Lines(ReadFile(Path("t.csv")));
    // The header and the 42 frames from 0 to 41 s.
    ASSERT_EQ(rows.size(), 43u);
    EXPECT_EQ(rows[0], "time_s,location_m,speed_kmh,brake,power,reverser,driver_brake,driver_power,driver_reverser,"
                       "brake_by,power_by,reverser_by,line_speed_kmh,route");
    /* Nothing is fitted: the row's time, then the two route columns after the twelfth comma. */
    std::vector<std::string> met;
    // Walks past twelve commas to reach the two route columns. The last column may contain commas
    // of its own within quotes, which is why the row is not split with Trace. "60.000," is seven
    // characters, so what follows it is the route text; rows without one are passed over.
    for (size_t i = 1; i < rows.size(); ++i) {
        size_t at = 0;
        for (int comma = 0; comma < 12; ++comma)
            at = rows[i].find(',', at) + 1;
        const std::string route = rows[i].substr(at);
        EXPECT_EQ(route.substr(0, 7), "60.000,") << "the line speed, all the way";
        if (route != "60.000,")
            met.push_back(rows[i].substr(0, rows[i].find(',')) + " " + route.substr(7));
    }
    /* A text with a comma is quoted, so the file stays well-formed CSV. */
    EXPECT_EQ(met, (std::vector<std::string>{
                       "11.000 \"station Dale, not stopped at\"",   /* ran through: named where its stop ends */
                       "15.000 \"signal, section 1, shows 0: PASSED AT DANGER, the signal at 200.0 m, at 36.0 km/h\"",
                       "35.000 \"signal, section 2, shows 0: PASSED AT DANGER, the signal at 400.0 m, at 36.0 km/h\""}));
}

/* The log's lines that say an aspect changed, without their place and speed. */
std::vector<std::string> AspectChanges(const std::string& log)
{
    // The first ten characters of a log line are the time and its " s", as in "   5.000 s". The
    // place and the speed between it and the words are left out, so that the expected lines state
    // when a signal changed and nothing else.
    std::vector<std::string> out;
    for (const std::string& line : Lines(log))
        if (line.find("now shows") != std::string::npos)
            out.push_back(line.substr(0, 10) + line.substr(line.find("  signal")));
    return out;
}

TEST_F(RunTest, SignalsShowClearButForHeldDepartureSignalsAndHeldSignals)
{
    // The stop point is at 150 m with 5 m either way and the departure is at 08:00:10. Starting at
    // 08:00:05, the signal clears after 5 s; at 08:00:30 it clears in the first frame. 146 m lies
    // within the 5 m, 144 m does not.
    Write("ATS.cfg", RECORDING_CONFIG);
    Write("line.csv", SMALL_ROUTE);
    // Sections are numbered from 0 at the start of the route, so the signals at 100 to 500 m are
    // sections 1 to 5, and at_m = 500 means section 5. The section at 400 m is the one written
    // with .SectionS.
    Write("chain.csv", "With Track\n100, .Sig 4\n200, .Sig 4\n300, .Sig 4\n400, .SectionS 0;1;2;3\n500, .Sig 4\n");
    struct Case {
        const char* reason;
        std::string scenario;
        std::vector<std::string> changes;
    } cases[] = {
        {"standing at the stop point, the departure signal clears at the departure time",
         "[run]\nstart_clock = \"08:00:05\"\nstart_location_m = 151\nduration_s = 10\n[route]\nfile = \"line.csv\"\n",
         {"   5.000 s  signal of section 1 now shows 4"}},
        {"standing at the stop point after the departure time, it clears at once",
         "[run]\nstart_clock = \"08:00:30\"\nstart_location_m = 146\nduration_s = 10\n[route]\nfile = \"line.csv\"\n",
         {"   0.000 s  signal of section 1 now shows 4"}},
        {"standing short of the stop point's tolerance, it never clears",
         "[run]\nstart_clock = \"08:00:30\"\nstart_location_m = 144\nduration_s = 10\n[route]\nfile = \"line.csv\"\n",
         {}},
        {"a signal held at danger for a window: the value-based section behind it shows the least aspect above "
         "danger, the index-based one behind that its third (a_2), the next its last",
         "[run]\nduration_s = 3\n[route]\nfile = \"chain.csv\"\n"
         "[[signal]]\nat_m = 500\naspect = 0\nfrom_s = 1\nuntil_s = 2\n",
         {"   1.000 s  signal of section 3 now shows 2", "   1.000 s  signal of section 4 now shows 1",
          "   1.000 s  signal of section 5 now shows 0", "   2.000 s  signal of section 3 now shows 4",
          "   2.000 s  signal of section 4 now shows 3", "   2.000 s  signal of section 5 now shows 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Write("s.toml", c.scenario);
        Result r = Run("s.toml", RECORDING_PLUGIN);
        ASSERT_EQ(r.status, 0) << r.err;
        // The expected list is complete: sections 1 and 2 of the chain do not change and so must
        // not be mentioned, and a signal that never clears gives an empty list. The log is shown
        // when a row fails.
        EXPECT_EQ(AspectChanges(r.out), c.changes) << r.out;
    }
}

/* A line for the automatic driver: a lower limit, a station with doors on the right, and a signal that
   the scenarios hold at danger, with its AWS magnet 180 m before it. */
const char* const DRIVING_ROUTE =
    "With Track\n"
    "0, .Limit 80\n"
    "1000, .Limit 40\n"
    "1500, .Sta Eden;;;;R;0;;;10, .Stop 0;3;3;0\n"
    "1600, .Sig 4\n"
    "2500, .Beacon 44000;0;1;0\n"
    "2680, .Sig 4\n";

// The same four expectations are put to different trains and drivers, because they are what must
// hold whatever the brakes, the power, the margin or the frame time. The signal at 2680 m is held
// at danger for the whole run, so the train has to end its run in front of it.
TEST_F(RunTest, TheAutomaticDriverKeepsLimitsStopsAtStationsAndNeverPassesASignalAtDanger)
{
    Write("line.csv", DRIVING_ROUTE);
    /* The expectations say it all: down to 40 km/h at the limit's post, standing within Eden's 3 m, and
       never past the signal at 2680 m, standing short of it at the end. */
    const std::string expectations =
        "[[signal]]\nat_m = 2680\naspect = 0\n"
        "[[expect]]\nat_m = 1000\nspeed_kmh = [0, 40]\n"
        "[[expect]]\nat_station = \"Eden\"\nlocation_m = [1497, 1503]\n"
        "[[expect]]\nduring = [0, 400]\nlocation_m = [0, 2679.9]\n"
        "[[expect]]\nat_s = 400\nspeed_kmh = 0\nlocation_m = [2600, 2680]\n";
    struct Case {
        const char* reason;
        std::string train, driver;
    } cases[] = {
        {"the default train and driver", "", ""},
        {"weak brakes, planned with the full service notch", "deceleration = 1.0\n", "service_notch = 8\n"},
        {"strong brakes and power, a small margin", "acceleration = 4.0\ndeceleration = 6.0\n", "margin_kmh = 1\n"},
        {"long frames and a quick driver", "", "reaction_s = 0.5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The 100 ms frames are chosen by looking for "long frames" in the row's description, so
        // that text is part of the test: a row whose description is reworded would quietly run
        // with the default frame. The row's train text stands under [train] and its driver text
        // inside the automatic driver's entry.
        Write("s.toml", "[train]\n" + c.train + "[run]\nduration_s = 400\n" +
                            (std::string(c.reason).find("long frames") != std::string::npos ? "frame_ms = 100\n" : "") +
                            "[route]\nfile = \"line.csv\"\n[[driver]]\nmode = \"auto\"\n" + c.driver + expectations);
        Result r = Run("s.toml");
        EXPECT_EQ(r.status, 0) << r.out;
        // The status alone would also be 0 for a scenario with no expectations; the count shows
        // that all four were judged.
        EXPECT_EQ(Lines(r.out).back(), "4 passed, 0 failed");
    }
}

TEST_F(RunTest, StationsAreNamedAsTheTrainStandsAndDepartsAndAtStationHoldsOverTheWholeStand)
{
    /* Starting at Ash's stop point, the automatic driver stops at Birch and Dunn and runs through Cole.
       Open doors hold the brake, and the driver opens them only after its reaction time. */
    Write("ATS.cfg", std::string(CONFIG) + "CarDrsOpen/BrakeEffect=1\n");
    Write("line.csv", "With Track\n0, .Limit 60\n"
                      "100, .Sta Ash;;;;L;0;;;10, .Stop 0;3;3;0\n"
                      "600, .Sta Birch;;;;L;0;;;10, .Stop 0;3;3;0\n"
                      "1100, .Sta Cole;P;;;;0;;;\n"
                      "1600, .Sta Dunn;;;;L;0;;;10, .Stop 0;3;3;0\n");
    Write("s.toml", "[run]\nduration_s = 190\nstart_location_m = 100\n[route]\nfile = \"line.csv\"\n"
                    "[[driver]]\nmode = \"auto\"\n"
                    "[[expect]]\nat_station = \"Birch\"\nbrake_by = \"doors\"\n"
                    "[[expect]]\nat_station = \"Birch\"\nreverser = -1\n"
                    "[[expect]]\nat_station = \"Dunn\"\nbrake_by = \"doors\"\n");
    const Result r = Run("s.toml --report r.html");
    // One failure is intended: the reverser does not stand at -1 while the automatic driver waits
    // at Birch.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    std::vector<std::string> stations;
    std::string birchDeparts;
    for (const std::string& line : Lines(r.out)) {
        const size_t at = line.find("  station ");
        if (at == std::string::npos)
            continue;
        const std::string text = line.substr(at + 2);
        // Cuts a line after " stands", seven characters, because the log goes on to tell how far
        // from the stop point the train came to rest, which is not this test's concern. Lines
        // without the word are kept whole.
        stations.push_back(text.substr(0, text.find(" stands") == std::string::npos ? text.size()
                                                                                      : text.find(" stands") + 7));
        // Keeps the departure time as the log writes it, without the padding in front, so that the
        // failure block can be searched for the same text. The test needs no idea of when the
        // train really leaves.
        if (text == "station Birch: departs")
            birchDeparts = line.substr(line.find_first_not_of(' '), line.find(" s ") - line.find_first_not_of(' '));
    }
    /* The first station as the run starts there, the last as the train stands there at the end. */
    EXPECT_EQ(stations, (std::vector<std::string>{"station Ash: stands", "station Ash: departs",
                                                  "station Birch: stands", "station Birch: departs",
                                                  "station Cole (passed)", "station Dunn: stands"}));
    /* The doors open some time into the stand: that holds; what never held fails as the train departs,
       with what the last frame of the stand showed. */
    EXPECT_NE(r.out.find("expect passed (line 8): brake by doors"), std::string::npos);
    EXPECT_NE(r.out.find("expect passed (line 14): brake by doors"), std::string::npos);
    ASSERT_FALSE(birchDeparts.empty());
    EXPECT_NE(r.out.find("FAILED s.toml:11\n  when:     " + birchDeparts + " s\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  expected: reverser -1\n  seen:     reverser 1 (driver 1): driver\n"), std::string::npos);
    EXPECT_EQ(Lines(r.out).back(), "2 passed, 1 failed");
    /* The report names every station the train stood at or passed, in order. */
    const std::string page = ReadFile(Path("r.html"));
    // The stations' labels are drawn in one group of the page and the driver's in a later one.
    // Everything between the two headings is taken as the stations' part.
    const size_t from = page.find("<g class=\"station\">"), to = page.find("<g class=\"driver\">");
    ASSERT_LT(from, to);
    std::vector<std::string> named;
    // Steps from one text element to the next while they lie before the driver's group. When there
    // are none left, find gives npos, which is greater than the end position, and the loop stops.
    for (size_t at = page.find("<text", from); at < to; at = page.find("<text", at + 1)) {
        const size_t open = page.find('>', at) + 1;
        named.push_back(page.substr(open, page.find("</text>", open) - open));
    }
    EXPECT_EQ(named, (std::vector<std::string>{"Ash", "Birch", "Cole (passed)", "Dunn"}));

    /* Standing 4 m short of Dale's mark, within its 5 m, then creeping up to it: one stand, and what holds
       only once at the mark is seen in it. */
    Write("dale.csv", "With Track\n0, .Limit 60\n150, .Sta Dale;;;;L;0;;;5, .Stop 0;5;5;0\n");
    Write("s.toml", "[train]\nacceleration = 3.0\n[run]\nduration_s = 10\nstart_location_m = 146\n"
                    "[route]\nfile = \"dale.csv\"\n"
                    "[[driver]]\nat_s = 1\nreverser = 1\n[[driver]]\nat_s = 1\npower = 5\n"
                    "[[driver]]\nat_s = 3\npower = 0\n[[driver]]\nat_s = 3\nbrake = 8\n"
                    "[[expect]]\nat_station = \"Dale\"\nlocation_m = [148, 152]\n"
                    "[[expect]]\nat_station = \"Dale\"\nreverser = -1\n");
    const Result creep = Run("s.toml");
    EXPECT_EQ(creep.status, 1) << creep.out;
    /* Still standing when the run ends: what never held fails then, with what the stand showed last. */
    EXPECT_NE(creep.out.find("FAILED s.toml:23\n  when:     10.000 s\n  where:    149.1 m at 0.0 km/h\n"
                             "  expected: reverser -1\n  seen:     reverser 1 (driver 1): driver\n"),
              std::string::npos) << creep.out;
    EXPECT_NE(creep.out.find("  station Dale: stands 4.0 m short of the stop point\n"), std::string::npos);
    // The train moved, but within the 5 m allowed around the stop point, so the log must not show
    // a departure and a second arrival.
    EXPECT_EQ(creep.out.find("departs"), std::string::npos) << creep.out;
    EXPECT_NE(creep.out.find("  149.1 m   0.0 km/h  expect passed (line 20): location [148, 152] m\n"),
              std::string::npos) << creep.out;
}

TEST_F(RunTest, TheAutomaticDriverTakesAHigherLimitOnlyOnceTheTrainHasPassedItsPost)
{
    // The higher limit begins at 500 m, so with a car of 100 m the rear clears the post when the
    // front is at 600 m. At 599 m the train must still run at the lower limit's speed; by 700 m it
    // must have gained some. A driver who sped up as the front passed the post would be too fast
    // for the first expectation.
    Write("line.csv", "With Track\n0, .Limit 40\n500, .Limit 80\n");
    /* A car of 100 m: power comes on only when the front is 100 m past the post. */
    Write("s.toml", "[train]\nresistance = 0\ncar_length_m = 100\n[run]\nduration_s = 120\n[route]\nfile = \"line.csv\"\n"
                    "[[driver]]\nmode = \"auto\"\n"
                    "[[expect]]\nat_m = 599\nspeed_kmh = [30, 35.5]\n"
                    "[[expect]]\nat_m = 700\nspeed_kmh = [36, 80]\n");
    Result r = Run("s.toml");
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(RunTest, TheAutomaticDriverAnswersTheAwsAfterItsReactionTimeOrMissesItWhenTold)
{
    Write("line.csv", DRIVING_ROUTE);
    // Shared by both runs, so that the second differs from the first in the one entry appended to
    // it. The reaction of 2.0 s is given so that the answer's time can be worked out from the
    // horn's.
    const std::string scenario = "[run]\nduration_s = 300\n[route]\nfile = \"line.csv\"\n"
                                 "[[signal]]\nat_m = 2680\naspect = 0\n"
                                 "[[driver]]\nmode = \"auto\"\nreaction_s = 2.0\n";
    /* The time of the first log line at or after a time that holds the words; -1 when none does. */
    auto timeOf = [](const std::string& log, const std::string& what, double after = 0) {
        // The first eight characters of a log line are the time, padded on the left, which
        // std::stod skips. The search can start from a given time, because the same words may
        // occur earlier in the run, for instance before the horn.
        for (const std::string& line : Lines(log))
            if (line.find(what) != std::string::npos && std::stod(line.substr(0, 8)) >= after)
                return std::stod(line.substr(0, 8));
        return -1.0;
    };
    Write("s.toml", scenario);
    Result r = Run("s.toml");
    ASSERT_EQ(r.status, 0) << r.err;
    // The magnet at 2500 m is the route's only AWS beacon, and it reports the signal at 2680 m,
    // held at 0. Its time is the start from which the driver's reaction is counted.
    const double horn = timeOf(r.out, "beacon aws (44000) signal 0");
    ASSERT_GT(horn, 0) << r.out;
    // The two times are read from text with three decimals; the small tolerance is there for the
    // rounding in the subtraction of doubles, not for a frame more or less.
    EXPECT_NEAR(timeOf(r.out, "driver press AWSAckn.key (7) (auto)", horn), horn + 2.0, 1e-9) << r.out;
    EXPECT_LT(timeOf(r.out, "driver doors open (right, auto)"), timeOf(r.out, "driver doors close (auto)"));
    EXPECT_EQ(timeOf(r.out, "brake 9"), -1.0) << "no AWS brake";

    /* Told to miss the AWS from 2400 m on: no answer, and the AWS brakes. */
    Write("s.toml", scenario + "[[driver]]\nat_m = 2400\nignore = \"aws\"\n");
    r = Run("s.toml");
    ASSERT_EQ(r.status, 0) << r.err;
    const double ignoredAt = timeOf(r.out, "driver ignore aws");
    ASSERT_GT(ignoredAt, 0) << r.out;
    EXPECT_EQ(timeOf(r.out, "driver press AWSAckn.key (7) (auto)", ignoredAt), -1.0) << r.out;
    EXPECT_GT(timeOf(r.out, "brake 9", ignoredAt), ignoredAt) << r.out;
}

TEST_F(RunTest, ASignalPassedAtDangerIsLoggedAndReportedAndTheAutomaticDriverStopsThere)
{
    /* 100 km/h, 60 m from a signal held at danger, with brakes too weak to stop in time. */
    Write("line.csv", "With Track\n0, .Limit 120\n500, .Sig 4\n1500, .Sig 4\n");
    const std::string start = "[train]\ndeceleration = 0.5\n[run]\nduration_s = 120\nstart_location_m = 440\n"
                              "start_speed_kmh = 100\n[route]\nfile = \"line.csv\"\n";
    // Section 1 begins at the signal at 500 m. The row with the clear signal leaves this out, and
    // the one that backs past the signal keeps it, so that the direction is the one thing that
    // makes the difference there.
    const std::string held = "[[signal]]\nsection = 1\naspect = 0\n";
    const std::string passed = "signal, section 1, shows 0: PASSED AT DANGER, the signal at 500.0 m, at ";
    struct Case {
        const char* reason;
        std::string scenario;
        bool atDanger;
    } cases[] = {
        {"the automatic driver: the emergency brake, then standing beyond the signal for good",
         start + held + "[[driver]]\nmode = \"auto\"\n"
         "[[expect]]\nat_s = 10\nbrake = \"emergency\"\n"
         "[[expect]]\nduring = [60, 120]\nspeed_kmh = 0\nlocation_m = [500, 800]\n",
         true},
        {"a scripted driver who drives on", start + held + "[[driver]]\nat_s = 0\nreverser = 1\n", true},
        {"the same signal showing clear", start + "[[driver]]\nat_s = 0\nreverser = 1\n", false},
        {"backing past a signal at danger is no pass at danger",
         "[train]\n[run]\nduration_s = 20\nstart_location_m = 520\nstart_speed_kmh = -40\n[route]\n"
         "file = \"line.csv\"\n" + held + "[[driver]]\nat_s = 0\nreverser = -1\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Write("s.toml", c.scenario);
        // A page from the row before would otherwise be read if this row wrote none, and could
        // make a wrong result look right.
        std::remove(Path("r.html").c_str());
        Result r = Run("s.toml --summary --report r.html");
        // Passing a signal at danger does not by itself make a run fail: it is logged and
        // reported, and the status is decided by the expectations.
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // The log, the list in the report and the mark in its drawing must agree with the row, in
        // both directions: present when the signal was passed at danger and absent when it was
        // not.
        EXPECT_EQ(r.out.find(passed) != std::string::npos, c.atDanger) << r.out;
        const std::string page = ReadFile(Path("r.html"));
        EXPECT_EQ(page.find("<ul class=\"dangers\">") != std::string::npos, c.atDanger);
        EXPECT_EQ(page.find("passed at danger</text>") != std::string::npos, c.atDanger);
    }
}

/* The CPU time of the children run since the last call, s. */
double ChildCpuSeconds()
{
    // The system's figure adds up over the children that have ended and been waited for, so the
    // total of the last call is kept and subtracted. The first call in a process gives everything
    // up to then; the tests therefore make one call just before the run and ignore its result.
    static double before = 0;
    rusage use{};
    // Children of children count too, once waited for: the program runs below the shell that
    // std::system starts, and its time arrives here through that shell. The shell's own small
    // share and that of the cp are in the figure as well.
    getrusage(RUSAGE_CHILDREN, &use);
    // User and system time together, each given as whole seconds and microseconds.
    const double now = use.ru_utime.tv_sec + use.ru_utime.tv_usec / 1e6 + use.ru_stime.tv_sec + use.ru_stime.tv_usec / 1e6;
    const double spent = now - before;
    before = now;
    return spent;
}

TEST_F(RunTest, AFrameCostsNoMoreOnALongRouteThanOnAShortOne)
{
    /* 20,000 of one thing the driver looks ahead for, the train driven over the first few; half an hour
       of frames, which a frame that scanned the route would take many seconds over. */
    struct Case {
        const char* reason;
        std::string place;   /* the commands at each 250 m */
    } cases[] = {
        {"sections", ", .Sig 4"},
        {"stations", ", .Sta S;;;;L;0, .Stop 0;5;5;0"},
        {"limits", ", .Limit 100"},
        {"beacons", ", .Beacon 44000;0;1;0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::string route = "With Track\n0, .Limit 80\n";
        // 20000 places 250 m apart make a route of 5000 km, of which the train covers a small part
        // in its 1800 s. The cost of the run should depend on that part, apart from reading the
        // route once.
        for (int k = 1; k <= 20000; ++k)
            route += std::to_string(k * 250) + c.place + "\n";
        Write("long.csv", route);
        Write("s.toml", "[run]\nduration_s = 1800\n[route]\nfile = \"long.csv\"\n[[driver]]\nmode = \"auto\"\n");
        // Sets the starting point of the measurement, after the long route file has been written.
        ChildCpuSeconds();
        Result r = Run("s.toml --quiet --no-causes");
        const double spent = ChildCpuSeconds();
        ASSERT_EQ(r.status, 0) << r.err;
        // CPU time and not time on the clock, so that other work on the machine does not fail the
        // test.
        EXPECT_LT(spent, 3.0);
    }
}

TEST_F(RunTest, AJumpSendsTheBeaconsOnTheWayAndCostsOnlyThose)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    /* Ten jumps of a thousand million metres each way, past one beacon: 79 s when a jump stepped metre by
       metre. */
    std::string scenario = "[train]\nstart = 0\n[run]\nhost = \"openbve\"\nframe_ms = 1000\nduration_s = 10\n"
                           "[[beacon]]\nat_m = 12\ntype = 20\n";
    // The jumps come one per second, to 1e9 m at odd seconds and to -1e9 m at even ones. The
    // beacon at 12 m lies between, so each of the ten jumps passes it, five times forward and five
    // times backward.
    for (int i = 0; i < 10; ++i)
        scenario += "[[driver]]\nat_s = " + std::to_string(i + 1) + "\njump = " + (i % 2 ? "-1e9" : "1e9") + "\n";
    Write("s.toml", scenario);
    ChildCpuSeconds();
    Result r = Run("s.toml", RECORDING_PLUGIN);
    EXPECT_LT(ChildCpuSeconds(), 5.0);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> beacons;
    for (const std::string& call : Calls())
        if (call.rfind("SetBeaconData", 0) == 0 || call.rfind("Initialize", 0) == 0)
            beacons.push_back(call);
    // One Initialize for the start, then for each jump an Initialize and after it the beacon. The
    // list is exact, so a beacon sent twice in a jump, or sent before its Initialize, would show.
    std::vector<std::string> expected{"Initialize 0"};
    for (int i = 0; i < 10; ++i)
        expected.insert(expected.end(), {"Initialize 0", "SetBeaconData 20 0 0"});
    EXPECT_EQ(beacons, expected);
}

TEST_F(RunTest, AScenarioOnARouteThatCannotBeUsedIsNamedWithFileAndLine)
{
    Write("line.csv", SMALL_ROUTE);
    Write("bad.csv", "With Track\n10, .Beacon 44000;0;1;0\n20, .Limit 1e400\n");
    const std::string route = "[route]\nfile = \"line.csv\"\n";
    struct Case {
        const char* reason;
        std::string scenario, error;
    } cases[] = {
        {"a route that is not there", "[route]\nfile = \"none.csv\"\n",
         "s.toml:2: error: the route \"none.csv\" cannot be used:\nnone.csv: error: cannot be read: No such file or "
         "directory"},
        {"a route with an error, shown at its own line", "[route]\nfile = \"bad.csv\"\n",
         "s.toml:2: error: the route \"bad.csv\" cannot be used:\nbad.csv:3: error: .Limit: the speed \"1e400\" is not finite"},
        {"a station the route does not have", route + "[[expect]]\nat_station = \"Dael\"\nspeed_kmh = 0\n",
         "s.toml:4: error: the route has no station \"Dael\" (did you mean \"Dale\"?)"},
        {"a station without a route", "[[expect]]\nat_station = \"Dale\"\nspeed_kmh = 0\n",
         "s.toml:2: error: \"at_station\" names a station of the route: the scenario needs [route] file = \"...\""},
        {"a signal where no section begins", route + "[[signal]]\nat_m = 210\naspect = 0\n",
         "s.toml:4: error: no section of the route begins at 210 m"},
        {"a signal beyond the route's sections", route + "[[signal]]\nsection = 3\naspect = 0\n",
         "s.toml:4: error: \"section\" must be from 0 to 2, not 3"},
        {"a signal's window that ends before it starts", route + "[[signal]]\nsection = 1\naspect = 0\nfrom_s = 5\n"
                                                                 "until_s = 5\n",
         "s.toml:7: error: \"until_s\" must come after \"from_s\""},
        {"an automatic driver with no route", "[[driver]]\nmode = \"auto\"\n",
         "s.toml:2: error: the automatic driver drives a route: the scenario needs [route] file = \"...\""},
        {"a misspelt option of the automatic driver", route + "[[driver]]\nmode = \"auto\"\nreaction = 1\n",
         "s.toml:5: error: unknown field \"reaction\" in the automatic driver's entry (did you mean \"reaction_s\"?)"},
        {"a service notch beyond the train's", route + "[[driver]]\nmode = \"auto\"\nservice_notch = 9\n",
         "s.toml:5: error: \"service_notch\" must be from 1 to 8, not 9"},
        {"ignore with no automatic driver", route + "[[driver]]\nat_s = 1\nignore = \"aws\"\n",
         "s.toml:5: error: \"ignore\" tells the automatic driver what to miss: the scenario needs a [[driver]] entry "
         "with mode = \"auto\""},
        {"a jump beyond the route's end", route + "[[driver]]\nat_s = 1\njump = 451\n",
         "s.toml:5: error: \"jump\" 451 m is off the route, which runs from 0 m to 450 m"},
        {"a jump before the route's start", route + "[[driver]]\nat_s = 1\njump = -0.5\n",
         "s.toml:5: error: \"jump\" -0.5 m is off the route, which runs from 0 m to 450 m"},
        {"something the driver cannot ignore", route + "[[driver]]\nmode = \"auto\"\n[[driver]]\nat_s = 1\n"
                                                       "ignore = \"signals\"\n",
         "s.toml:7: error: \"ignore\" must be \"aws\" or \"vigilance\", not \"signals\""},
    };
    // A fault in the route gives two messages, the scenario's line that names the route and then
    // the route's own file and line. The other rows are faults of the scenario alone, though some,
    // such as a jump past 450 m, can be seen only with the route read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Write("s.toml", c.scenario);
        Result r = Run("s.toml");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.error + "\n");
        EXPECT_EQ(r.out, "");
    }
}

/* The calls of the recording plug-in that a case looks at: every call but Load, SetVehicleSpec and Dispose. */
std::vector<std::string> HostCalls(const std::vector<std::string>& calls)
{
    // What is dropped is not what the host comparison is about: loading and unloading frame every
    // run, and the notches and cars in SetVehicleSpec have a test of their own.
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c != "Load" && c != "Dispose" && c.rfind("SetVehicleSpec", 0) != 0)
            out.push_back(c);
    return out;
}

// Every row is one scenario run under both hosts with the recorder, and the two lists side by side
// show the difference that its description names. Most rows start with 0 and run one or two long
// frames, so that the lists stay short enough to be compared in full.
TEST_F(RunTest, EachWayOpenBveDrivesAPluginDifferentlyIsOneCase)
{
    Write("ATS.cfg", RECORDING_CONFIG);
    Write("two.csv", "With Track\n100, .Sig 4\n200, .Sig 4\n");
    /* Ashby's like: a door-side beacon short of the stop point, the starter held until 08:00:20 less 15 s. */
    const std::string station = "With Track\n50, .Beacon 31;0;0;0\n100, .Sta A;;08.0020;;L;1;;;30\n";
    // The departure is at 08:00:20, so under openBVE the signal may clear from 08:00:05, and the
    // rows that use it start at 08:00:10. With the stop at 100 m the front at 130 m is past 95 m
    // and the beacon at 140 m reports 4. In the other file the stop is at 147 m, the front at 140
    // m is short of 142 m, and it reports 0.
    Write("station.csv", station + "100, .Stop 0;5;5;0\n140, .Beacon 30;0;1;0\n150, .Sig 4;;-3\n");
    Write("far-stop.csv", station + "147, .Stop 0;5;5;0\n140, .Beacon 30;0;1;0\n150, .Sig 4;;-3\n");
    Write("rain.csv", "With Track\n100, .Rain 50\n");
    struct Case {
        const char* reason;
        std::string scenario;
        std::vector<std::string> bve, openbve;   /* the calls each host makes */
    } cases[] = {
        {"horns: openBVE numbers them from 1; its start in service has the brake at 0.7 N, rounded, and the "
         "reverser forward",
         "[run]\nframe_ms = 1000\nduration_s = 1\n[[driver]]\nat_s = 0\nhorn = 2\n",
         {"Initialize 2", "SetPower 0", "SetBrake 0", "SetReverser 0", "HornBlow 2", "Elapse 28800000 0.000 0.000",
          "Elapse 28801000 0.000 0.000"},
         {"Initialize -1", "SetPower 0", "SetBrake 6", "SetReverser 1", "HornBlow 3", "Elapse 28800000 0.000 0.000",
          "Elapse 28801000 0.000 0.000"}},
        {"start modes: openBVE's emergency is its 0", "[train]\nstart = \"emergency\"\n[run]\nframe_ms = 1000\nduration_s = 1\n",
         {"Initialize 1", "SetPower 0", "SetBrake 9", "SetReverser 0", "Elapse 28800000 0.000 0.000",
          "Elapse 28801000 0.000 0.000"},
         {"Initialize 0", "SetPower 0", "SetBrake 9", "SetReverser 0", "Elapse 28800000 0.000 0.000",
          "Elapse 28801000 0.000 0.000"}},
        {"SetSignal: BVE at each section entered, openBVE only when the aspect changes",
         "[train]\nstart = 0\nresistance = 0\n[run]\nframe_ms = 1000\nduration_s = 2\nstart_location_m = 50\n"
         "start_speed_kmh = 360\n[route]\nfile = \"two.csv\"\n[[driver]]\nat_s = 0\nbrake = 0\n",
         {"Initialize 0", "SetPower 0", "SetBrake 8", "SetReverser 0", "SetBrake 0", "SetSignal 4",
          "Elapse 28800000 50.000 360.000", "SetSignal 4", "Elapse 28801000 150.000 360.000", "SetSignal 4",
          "Elapse 28802000 250.000 360.000"},
         {"Initialize 0", "SetPower 0", "SetBrake 9", "SetReverser 0", "SetBrake 8", "SetBrake 0", "SetSignal 4",
          "Elapse 28800000 50.000 360.000", "Elapse 28801000 150.000 360.000", "Elapse 28802000 250.000 360.000"}},
        {"the start: openBVE moves the train back a car length and forward, passing a beacon behind it twice",
         "[train]\nstart = 0\ncar_length_m = 25\n[run]\nframe_ms = 1000\nduration_s = 1\nstart_location_m = 100\n"
         "[[beacon]]\nat_m = 80\ntype = 21\n[[beacon]]\nat_m = 70\ntype = 20\n",
         {"Initialize 0", "SetPower 0", "SetBrake 8", "SetReverser 0", "Elapse 28800000 100.000 0.000",
          "Elapse 28801000 100.000 0.000"},
         {"Initialize 0", "SetPower 0", "SetBrake 9", "SetReverser 0", "SetBeaconData 21 0 0", "SetBeaconData 21 0 0",
          "Elapse 28800000 100.000 0.000", "Elapse 28801000 100.000 0.000"}},
        {"the start on a route: openBVE builds the train at 0 m and moves it to the first station's stop point "
         "at its time, sending the beacons between, opens the station's doors in the first frame and closes them "
         "at the departure time",
         "[train]\nstart = 0\n[run]\nframe_ms = 10000\nduration_s = 30\n[route]\nfile = \"station.csv\"\n",
         {"Initialize 0", "SetPower 0", "SetBrake 8", "SetReverser 0", "SetSignal 4", "Elapse 28800000 0.000 0.000",
          "Elapse 28810000 0.000 0.000", "Elapse 28820000 0.000 0.000", "Elapse 28830000 0.000 0.000"},
         {"Initialize 0", "SetPower 0", "SetBrake 9", "SetReverser 0", "SetBeaconData 31 4 0", "DoorOpen",
          "SetSignal 4", "Elapse 28790000 100.000 0.000", "Elapse 28800000 100.000 0.000",
          "Elapse 28810000 100.000 0.000", "DoorClose", "Elapse 28820000 100.000 0.000"}},
        {"a held departure signal: openBVE clears it 15 s before the departure time once the front has reached "
         "the stop point less its tolerance; BVE only once the train has stood there and the time has come",
         "[train]\nstart = 0\nresistance = 0\n[run]\nframe_ms = 1000\nduration_s = 1\nstart_location_m = 130\n"
         "start_clock = \"08:00:10\"\nstart_speed_kmh = 36\n[route]\nfile = \"station.csv\"\n"
         "[[driver]]\nat_s = 0\nbrake = 0\n",
         {"Initialize 0", "SetPower 0", "SetBrake 8", "SetReverser 0", "SetBrake 0", "SetSignal 4",
          "Elapse 28810000 130.000 36.000", "SetBeaconData 30 0 0", "Elapse 28811000 140.000 36.000"},
         {"Initialize 0", "SetPower 0", "SetBrake 9", "SetReverser 0", "SetBeaconData 31 4 0", "SetBrake 8",
          "SetBrake 0", "SetSignal 4", "Elapse 28810000 130.000 36.000", "SetBeaconData 30 4 0",
          "Elapse 28811000 140.000 36.000"}},
        {"a held departure signal: openBVE holds it while the front is short of the stop point less its tolerance",
         "[train]\nstart = 0\nresistance = 0\n[run]\nframe_ms = 1000\nduration_s = 1\nstart_location_m = 130\n"
         "start_clock = \"08:00:10\"\nstart_speed_kmh = 36\n[route]\nfile = \"far-stop.csv\"\n"
         "[[driver]]\nat_s = 0\nbrake = 0\n",
         {"Initialize 0", "SetPower 0", "SetBrake 8", "SetReverser 0", "SetBrake 0", "SetSignal 4",
          "Elapse 28810000 130.000 36.000", "SetBeaconData 30 0 0", "Elapse 28811000 140.000 36.000"},
         {"Initialize 0", "SetPower 0", "SetBrake 9", "SetReverser 0", "SetBeaconData 31 4 0", "SetBrake 8",
          "SetBrake 0", "SetSignal 4", "Elapse 28810000 130.000 36.000", "SetBeaconData 30 0 0",
          "Elapse 28811000 140.000 36.000"}},
        {"an invisible signal (Track.Sig with no X offset): openBVE's train does not enter its section, so "
         "SetSignal keeps to the section before",
         "[train]\nstart = 0\nresistance = 0\n[run]\nframe_ms = 1000\nduration_s = 1\nstart_location_m = 95\n"
         "start_speed_kmh = 36\n[route]\nfile = \"two.csv\"\n[[signal]]\nsection = 2\naspect = 0\n"
         "[[driver]]\nat_s = 0\nbrake = 0\n",
         {"Initialize 0", "SetPower 0", "SetBrake 8", "SetReverser 0", "SetBrake 0", "SetSignal 4",
          "Elapse 28800000 95.000 36.000", "SetSignal 1", "Elapse 28801000 105.000 36.000"},
         {"Initialize 0", "SetPower 0", "SetBrake 9", "SetReverser 0", "SetBrake 8", "SetBrake 0", "SetSignal 4",
          "Elapse 28800000 95.000 36.000", "Elapse 28801000 105.000 36.000"}},
        {"Track.Rain: BVE sends the route's rain beacon, openBVE drops it",
         "[train]\nstart = 0\nresistance = 0\n[run]\nframe_ms = 1000\nduration_s = 1\nstart_location_m = 95\n"
         "start_speed_kmh = 36\n[route]\nfile = \"rain.csv\"\n[[driver]]\nat_s = 0\nbrake = 0\n",
         {"Initialize 0", "SetPower 0", "SetBrake 8", "SetReverser 0", "SetBrake 0", "SetSignal 4",
          "Elapse 28800000 95.000 36.000", "SetBeaconData 21 4 50", "Elapse 28801000 105.000 36.000"},
         {"Initialize 0", "SetPower 0", "SetBrake 9", "SetReverser 0", "SetBrake 8", "SetBrake 0", "SetSignal 4",
          "Elapse 28800000 95.000 36.000", "Elapse 28801000 105.000 36.000"}},
        {"the clock past midnight: BVE's is the time of day, openBVE's counts on",
         "[train]\nstart = 0\n[run]\nframe_ms = 1000\nduration_s = 1\nstart_clock = \"23:59:59\"\n",
         {"Initialize 0", "SetPower 0", "SetBrake 8", "SetReverser 0", "Elapse 86399000 0.000 0.000",
          "Elapse 0 0.000 0.000"},
         {"Initialize 0", "SetPower 0", "SetBrake 9", "SetReverser 0", "Elapse 86399000 0.000 0.000",
          "Elapse 86400000 0.000 0.000"}},
        {"a jump: Initialize again, the beacons on the way, full service and no power; openBVE sends no reverser",
         "[train]\nstart = 0\n[run]\nframe_ms = 1000\nduration_s = 1\nstart_location_m = 10\n"
         "[[beacon]]\nat_m = 12\ntype = 20\n[[beacon]]\nat_m = 12.5\ntype = 21\n"
         "[[driver]]\nat_s = 0\nreverser = 1\n[[driver]]\nat_s = 0\npower = 3\n[[driver]]\nat_s = 1\njump = 13\n",
         {"Initialize 0", "SetPower 0", "SetBrake 8", "SetReverser 0", "SetReverser 1", "SetPower 3",
          "Elapse 28800000 10.000 0.000", "Initialize 0", "SetBeaconData 20 0 0", "SetBeaconData 21 0 0",
          "SetPower 0", "SetReverser 1", "Elapse 28801000 13.000 0.000"},
         {"Initialize 0", "SetPower 0", "SetBrake 9", "SetReverser 0", "SetReverser 1", "SetPower 3",
          "Elapse 28800000 10.000 0.000", "Initialize 0", "SetBeaconData 20 0 0", "SetBeaconData 21 0 0",
          "SetBrake 8", "SetPower 0", "Elapse 28801000 13.000 0.000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        for (const char* host : {"bve", "openbve"}) {
            SCOPED_TRACE(host);
            std::string scenario = c.scenario;
            // Each row has a [run] table, and the host is inserted right after its heading, six
            // characters with the newline. A new row without that heading would have no place to
            // put it.
            const size_t run = scenario.find("[run]\n");
            scenario.insert(run + 6, "host = \"" + std::string(host) + "\"\n");
            Write("s.toml", scenario);
            // Two runs per row read the same file of calls, so it is removed before each.
            std::remove(Path("calls.txt").c_str());
            Result r = Run("s.toml", RECORDING_PLUGIN);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(HostCalls(Calls()), std::string(host) == "bve" ? c.bve : c.openbve);
        }
    }
}

TEST_F(RunTest, OpenBvesClockWrapsAfter24DaysOfRunning)
{
    // A day has 1440 minutes, so 24 days are 34560 frames of a minute, and the last clock before
    // the wrap is 34559 x 60000 = 2073540000 ms. The duration of 2073660 s goes one minute
    // further, to show that the clock counts on from 0.
    Write("ATS.cfg", RECORDING_CONFIG);
    /* A minute a frame from midnight: the frame at 24 days is the first with the clock at 0 again. */
    Write("s.toml", "[run]\nhost = \"openbve\"\nframe_ms = 60000\nduration_s = 2073660\nstart_clock = \"00:00:00\"\n");
    ASSERT_EQ(Run("s.toml", RECORDING_PLUGIN).status, 0);
    std::vector<std::string> elapses;
    // "Elapse " is seven characters, so the search from there finds the space after the clock, and
    // the place and speed are cut off.
    for (const std::string& call : Calls())
        if (call.rfind("Elapse", 0) == 0)
            elapses.push_back(call.substr(0, call.find(' ', 7)));
    // Frames 0 to 34561. The three clocks checked below are the last one before the wrap, the wrap
    // itself and the one after.
    ASSERT_EQ(elapses.size(), 34562u);
    EXPECT_EQ(elapses[34559], "Elapse 2073540000");
    EXPECT_EQ(elapses[34560], "Elapse 0");
    EXPECT_EQ(elapses[34561], "Elapse 60000");
}

TEST_F(RunTest, OpenBveRefusesASoundValueItDoesNotTakeAndTheRunEnds)
{
    // The plug-in writes the value in its third Elapse. Frames are numbered from 0, so the message
    // speaks of frame 2, which at 500 ms is at 1.000 s. The run would have gone on to 5 s.
    Write("s.toml", "[run]\nhost = \"openbve\"\nframe_ms = 500\nduration_s = 5\n");
    Result r = Run("s.toml", BAD_SOUND_PLUGIN);
    EXPECT_EQ(r.status, 2) << r.out;
    // This plug-in is used where it was built, not from train/, and so the message begins with its
    // own path.
    EXPECT_EQ(r.err, std::string(BAD_SOUND_PLUGIN) + ": error: frame 2 (1.000 s): sound 7 is 3, which openBVE refuses "
                     "(it takes -10000 to 0, 1 or 2); openBVE would no longer trust the plug-in\n");
    /* BVE takes it as it comes. */
    Write("s.toml", "[run]\nframe_ms = 500\nduration_s = 5\n");
    EXPECT_EQ(Run("s.toml", BAD_SOUND_PLUGIN).status, 0);
}

// The call list gives brake notches, power notches, the ATS notch, the B67 notch and the cars.
// Under openBVE the B67 notch is 0.7 times the brake notches, rounded: 5.6 gives 6 and 4.9 gives
// 5, while 10.5 lies halfway and goes to the even 10.
TEST_F(RunTest, TheVehicleSpecCarriesTheNotchesTheHostDerivesUnlessTheScenarioGivesThem)
{
    struct Case {
        const char* reason;
        const char* train;
        const char* host;
        const char* sent;   /* SetVehicleSpec in the call list */
    } cases[] = {
        {"BVE: no ATS or B67 notch, one car", "", "bve", "SetVehicleSpec 8 5 0 0 1"},
        {"openBVE: ATS notch 1, B67 0.7 N rounded", "brake_notches = 7\n", "openbve", "SetVehicleSpec 7 5 1 5 1"},
        {"openBVE with a hold brake: ATS notch 2; the cars", "hold_brake = true\ncars = 4\n", "openbve",
         "SetVehicleSpec 8 5 2 6 4"},
        {"openBVE rounds half to even: 0.7 x 15 is 10", "brake_notches = 15\n", "openbve", "SetVehicleSpec 15 5 1 10 1"},
        {"the scenario's own win", "ats_notch = 3\nb67_notch = 4\n", "bve", "SetVehicleSpec 8 5 3 4 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Write("s.toml", std::string("[train]\n") + c.train + "[run]\nhost = \"" + c.host + "\"\nduration_s = 0.02\n");
        ASSERT_EQ(Run("s.toml --calls list.txt").status, 0);
        const std::vector<std::string> calls = Lines(ReadFile(Path("list.txt")));
        // The line is searched for as a whole, so "1" car is not found in a list that says "15".
        // On a failure the full list is printed.
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.sent), calls.end()) << ReadFile(Path("list.txt"));
    }
}

TEST_F(RunTest, UnderOpenBveALoopWrittenInTheFirstFrameIsSaidToStaySilent)
{
    /* openBVE acts on a sound only when it changes, from a copy at 0: the recording plug-in leaves its sound 0
       at 0 (loop at full volume) from the first frame. */
    Write("ATS.cfg", RECORDING_CONFIG);
    // The beginning of the note, enough to recognise it. Under the other host the words "never
    // starts" must not occur at all.
    const std::string note = "openBVE never starts AWSAlrm.wav: it loops from the first frame";
    Write("s.toml", "[run]\nhost = \"openbve\"\nframe_ms = 20\nduration_s = 0.04\n");
    Result r = Run("s.toml", RECORDING_PLUGIN);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(note), std::string::npos) << r.out;
    Write("s.toml", "[run]\nframe_ms = 20\nduration_s = 0.04\n");
    r = Run("s.toml", RECORDING_PLUGIN);
    EXPECT_EQ(r.out.find("never starts"), std::string::npos) << "BVE starts it: " << r.out;

    /* openBVE's start in service has the reverser forward, which starts the start-up test before the first
       frame: the plug-in sounds its horn from the second. */
    Write("ATS.cfg", std::string(CONFIG) + "SafetyTest=1\n");
    // Here the alarm is written as stopped in the first frame and as a loop in the second, at
    // 0.020 s. That is a change, so openBVE starts it and the note would be wrong.
    Write("s.toml", "[run]\nhost = \"openbve\"\nframe_ms = 20\nduration_s = 0.04\n");
    r = Run("s.toml");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("never starts"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   0.020 s     0.0 m   0.0 km/h  AWSAlrm.wav loop\n"), std::string::npos) << r.out;
}

/* A train folder of the test's: train.dat with the given lines under its sections, an ats.cfg naming ATS.dll
   and the plug-in's ATS.cfg beside it. Every train.dat line is one openBVE reads by its position. */
struct TrainDatLines {
    // One line for each of the two power notches. 3.6 km/h per second is 1 m/s², so notch 1 gives
    // 1 m/s² and notch 2 gives 2 m/s², constant up to 100 km/h. The round values make the expected
    // rates easy to work out.
    std::string acceleration = "3.6, 3.6, 100, 200, 1.0\n7.2, 7.2, 100, 200, 1.0";   /* km/h/s, km/h */
    // Full service is 3.6 km/h per second as well. Rolling resistance and drag are 0, so that a
    // test sees the power or the brake by itself unless it sets them.
    std::string performance = "3.6\n0.35\n0\n0\n0";   /* full service km/h/s, friction, -, rolling, drag */
    std::string move = "100000\n100000\n100000\n100000\n3000\n3000";   /* jerks 1/100 m/s³; cylinder kPa/s */
    std::string brake = "0\n0\n0";
    // The ratio of the first two matters for the emergency brake: 600 to 400 makes it 1.5 times
    // full service, 5.4 km/h per second.
    std::string pressure = "400\n600\n690\n780\n490";   /* kPa: cylinder service, emergency */
    // The second line is the number of power notches and the third that of the brake notches,
    // which is why SetVehicleSpec starts with "6 2" for this train.
    std::string handle = "0\n2\n6";
    // One motor car of 40 t and one trailer of 30 t: two cars and 70 t in all.
    std::string car = "40\n1\n30\n1\n25\n1\n2.6\n3.6";   /* t, motor cars, t, trailers, length m */
    std::string device;

    std::string Text() const
    {
        // Joins the sections under their headings. The strings above have no newline at their end
        // because it is added here. #DEVICE is left out altogether while its string is empty, so
        // the ordinary case also covers a file without that section.
        return "BVE2000000\n#ACCELERATION\n" + acceleration + "\n#PERFORMANCE\n" + performance + "\n#DELAY\n0\n0\n0\n0\n#MOVE\n" +
               move + "\n#BRAKE\n" + brake + "\n#PRESSURE\n" + pressure + "\n#HANDLE\n" + handle + "\n#CAR\n" + car +
               (device.empty() ? "" : "\n#DEVICE\n" + device) + "\n";
    }
};

class FolderRunTest : public RunTest {
protected:
    // Writes the three files that make the folder usable, replacing those of the row before.
    // ats.cfg and ATS.cfg differ in letter case alone, so they need a file system that keeps such
    // names apart. ATS.dll is named but not made: Run passes the plug-in with --plugin.
    void WriteFolder(const TrainDatLines& dat = {}, const std::string& config = "")
    {
        std::filesystem::create_directories(Path("folder"));
        Write("folder/train.dat", dat.Text());
        Write("folder/ats.cfg", "ATS.dll\n");
        Write("folder/ATS.cfg", config);
    }
};

TEST_F(FolderRunTest, TheVehicleSpecComesFromTrainDatUnderEitherHostAndAFieldGivenOverridesIt)
{
    // The two variants change one section each. With a brake type of 2 the handle has the
    // positions release, lap and service, whatever number of notches #HANDLE gives, so the plug-in
    // is told of 2 brake notches.
    TrainDatLines hold;
    hold.device = "0\n0\n0\n0\n1";   /* ATS, ATC, eb, const speed, hold brake */
    TrainDatLines automatic;
    automatic.brake = "2\n0\n0";
    struct Case {
        const char* reason;
        TrainDatLines dat;
        const char* train;
        const char* host;
        const char* sent;   /* SetVehicleSpec in the call list */
    } cases[] = {
        {"openBVE: train.dat's notches, ATS 1, B67 0.7 N, its cars", {}, "", "openbve", "SetVehicleSpec 6 2 1 4 2"},
        {"BVE: the same notches and cars, no ATS or B67 notch", {}, "", "bve", "SetVehicleSpec 6 2 0 0 2"},
        {"a hold brake takes the first notch: ATS 2", hold, "", "openbve", "SetVehicleSpec 6 2 2 4 2"},
        {"the automatic air brake: release, lap, service", automatic, "", "openbve", "SetVehicleSpec 2 2 1 1 2"},
        {"fields given win", {}, "cars = 8\nbrake_notches = 9\nb67_notch = 3\n", "openbve", "SetVehicleSpec 9 2 1 3 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The folder is written anew for each row. The B67 numbers follow the usual rule: 0.7 x 6
        // is 4.2, so 4, and 0.7 x 2 is 1.4, so 1. A number given in the scenario is sent as it is.
        WriteFolder(c.dat);
        Write("s.toml", std::string("[train]\nfolder = \"folder\"\n") + c.train + "[run]\nhost = \"" + c.host +
                            "\"\nduration_s = 0.02\n");
        Result r = Run("s.toml --calls list.txt");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> calls = Lines(ReadFile(Path("list.txt")));
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.sent), calls.end()) << ReadFile(Path("list.txt"));
    }
}

TEST_F(FolderRunTest, TheTrainMovesByTrainDatUnlessTheScenarioGivesItsOwnRates)
{
    /* Each case measures the rate of speed change, km/h per s, over a window in which the cylinder is full and
       the traction ramped, and compares it with the formula's at the window's mean speed v: rate x (v /
       atKmh)^power. The train has no resistance but where a case gives it. */
    TrainDatLines rolling;
    // A coefficient of 0.01 slows the train by 9.80665 x 0.01 m/s², which is 0.353 km/h per
    // second, independent of the speed.
    rolling.performance = "3.6\n0.35\n0\n0.01\n0";
    TrainDatLines drag;
    drag.performance = "3.6\n0.35\n0\n0\n1.1";
    // Light cars make the drag large enough to measure. It grows with the square of the speed:
    // 0.00073 km/h per second at 1 km/h becomes about 2.6 at 60 km/h.
    drag.car = "1\n1\n1\n1\n25\n1\n2.6\n3.6";   /* two cars of 1 t: a drag to measure */
    TrainDatLines power;
    // Lowers notch 1's first speed to 36 km/h. Above it the power is constant, so the acceleration
    // falls as 1/v: at 72 km/h it is 3.6 x 36 / 72 = 1.8 km/h per second.
    power.acceleration = "3.6, 3.6, 36, 200, 1.0\n7.2, 7.2, 100, 200, 1.0";
    const std::string forward = "reverser = 1\n[[driver]]\nat_s = 0\n";
    /* sqrt(2 m/s² top traction x 1 m/s² Deceleration) on the motor car's 40 t of 70 t, in km/h/s */
    const double motorBrake = std::sqrt(2.0) * 40.0 / 70.0 * 3.6;
    /* (0.65 + 0.2) x 2.6 x 3.6 m² (the leading car's 0.65 where #CAR gives the size) x Cd 1.1 x 1.2041 kg/m³
       / (2 x 2000 kg), in km/h/s at 1 km/h */
    const double dragAt1 = 0.85 * 2.6 * 3.6 * 1.1 * (101325.0 / (287.05 * 293.15)) / 4000.0 / (3.6 * 3.6) * 3.6;
    struct Case {
        const char* reason;
        TrainDatLines dat;
        std::string train, startKmh, driver;
        // With the default power of 0 the factor is 1 and the rate is the same at every speed;
        // this holds at a speed of 0 too, as std::pow gives 1 for 0 to the power 0. The row for
        // constant power uses -1 and the row for drag 2.
        double rate, atKmh = 1, power = 0;
    } cases[] = {
        {"power notch 2 of 2 at a0", {}, "", "0", forward + "power = 2", 7.2},
        {"power notch 1 at a0", {}, "", "0", forward + "power = 1", 3.6},
        {"notch 1 above v1, constant power: a1 v1 / v", power, "", "72", forward + "power = 1", 3.6, 36, -1},
        {"power in neutral", {}, "", "0", "power = 2", 0.0},
        {"full service: Deceleration", {}, "", "60", "brake = 6", -3.6},
        {"half service", {}, "", "60", "brake = 3", -1.8},
        {"emergency: the emergency cylinder pressure", {}, "", "60", "brake = \"emergency\"", -5.4},
        {"full service with the reverser set: the motor brake too", {}, "", "60", forward + "brake = 6",
         -3.6 - motorBrake},
        {"rolling resistance: g Crr", rolling, "", "60", "power = 0", -9.80665 * 0.01 * 3.6},
        {"aerodynamic drag", drag, "", "60", "power = 0", -dragAt1, 1, 2},
        {"its own acceleration: the rates", {}, "acceleration = 2.0\n", "0", forward + "power = 2", 2.0},
        {"its own acceleration: train.dat's brake, at once", {}, "acceleration = 2.0\n", "60", forward + "brake = 6",
         -3.6},
        {"its own deceleration", {}, "deceleration = 1.0\n", "60", "brake = 6", -1.0},
        {"other notches than train.dat's: the rates", {}, "brake_notches = 3\n", "60", "brake = 3", -3.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        WriteFolder(c.dat);
        // The train starts released, so no brake from the start mode is left in the cylinder when
        // the row's own action begins at 0 s.
        Write("s.toml", "[train]\nfolder = \"folder\"\nstart = \"released\"\n" + c.train +
                            "[run]\nframe_ms = 20\nduration_s = 3\nstart_speed_kmh = " + c.startKmh +
                            "\n[[driver]]\nat_s = 0\n" + c.driver + "\n");
        Result r = Run("s.toml --trace t.csv");
        ASSERT_EQ(r.status, 0) << r.err;
        auto rows = Trace("t.csv");
        // The header and the 151 frames of 20 ms from 0 to 3 s.
        ASSERT_EQ(rows.size(), 152u);
        /* From 1.5 s to 1.7 s: the cylinder (900 kPa/s at service, 3000 in emergency) is full by then. */
        ASSERT_EQ(rows[76][0], "1.500");
        // Row 76 is the frame at 1.5 s and row 86, ten frames later, the one at 1.7 s.
        const double from = std::stod(rows[76][2]), to = std::stod(rows[86][2]);
        const double expected = c.rate * std::pow((from + to) / 2 / c.atKmh, c.power);
        // The trace rounds speeds to 0.001 km/h, so their difference can be off by 0.001 and the
        // rate, over 0.2 s, by 0.005. The tolerance of 0.01 leaves room for that and little else.
        EXPECT_NEAR((to - from) / 0.2, expected, 0.01) << "from " << from << " to " << to << " km/h";
    }
}

TEST_F(FolderRunTest, TheLogAndReportNameSoundsByTheFilesTheSoundFileAttaches)
{
    /* openBVE's start in service has the reverser forward: the start-up test sounds the horn from the second frame. */
    WriteFolder({}, std::string(CONFIG) + "SafetyTest=1\n");
    // Attaches a file to sound 10, the number that AWSAlrm.wav has in CONFIG. The scenario goes on
    // using the configuration key in its expectation, while the log and the report speak of
    // horn.wav.
    Write("folder/sound.cfg", "Version 1.0\n[Ats]\n10 = horn.wav\n");
    Write("s.toml", "[train]\nfolder = \"folder\"\n[run]\nhost = \"openbve\"\nframe_ms = 20\nduration_s = 0.04\n"
                    "[[expect]]\nat_s = 0.04\nsound = { \"AWSAlrm.wav\" = \"loop\" }\n");
    Result r = Run("s.toml --trace t.csv --report r.html");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("   0.020 s     0.0 m   0.0 km/h  horn.wav loop\n"), std::string::npos) << r.out;
    EXPECT_NE(ReadFile(Path("r.html")).find("horn.wav loop"), std::string::npos);
    /* The trace's columns stay by configuration key, as tools that read it expect. */
    EXPECT_NE(ReadFile(Path("t.csv")).find(",AWSAlrm.wav"), std::string::npos);
    // The other half of the check above: the file's name must not turn up anywhere in the trace.
    EXPECT_EQ(ReadFile(Path("t.csv")).find("horn.wav"), std::string::npos);
}

TEST_F(FolderRunTest, AFolderWithAMistakeIsRefusedAtItsLine)
{
    // A row starts from a complete folder, then takes files away, and then may write one. Where a
    // file is both needed and to be changed, it is enough to write it again, as Write replaces it.
    struct Case {
        const char* reason;
        std::vector<std::string> remove;
        std::string write, bytes, message;
    } cases[] = {
        {"no folder", {"folder"}, "", "", "the train folder \"folder\" cannot be found"},
        {"no train.dat", {"folder/train.dat"}, "", "", "the train folder \"folder\" has no train.dat"},
        {"a header openBVE refuses", {}, "folder/train.dat", "TRAIN\n#HANDLE\n0\n2\n6\n",
         "the train folder \"folder\": train.dat begins \"TRAIN\", which openBVE does not take for a train.dat header"},
        /* ats.cfg and ATS.cfg are one file to openBVE, which matches names in any letter case. */
        {"nothing names the plug-in", {"folder/ats.cfg", "folder/ATS.cfg"}, "", "",
         "the train folder \"folder\": no train.xml <Plugin> and no ats.cfg name a plug-in, so it has no "
         "configuration"},
        {"no configuration beside the plug-in", {"folder/ATS.cfg"}, "folder/ats.cfg", "Other.dll\n",
         "the train folder \"folder\": no Other.cfg beside the plug-in \"Other.dll\" that ats.cfg names"},
        {"an empty ats.cfg", {"folder/ATS.cfg"}, "folder/ats.cfg", "",
         "the train folder \"folder\": ats.cfg names no plug-in, so it has no configuration"},
        {"a drive letter", {}, "folder/ats.cfg", "C:\\ATS.dll\n",
         "the train folder \"folder\": ats.cfg names \"C:\\ATS.dll\", which begins with a drive letter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Leaves nothing of the row before, such as an ats.cfg that names another library.
        std::filesystem::remove_all(Path("folder"));
        WriteFolder();
        for (const std::string& gone : c.remove)
            std::filesystem::remove_all(Path(gone));
        if (!c.write.empty()) {
            // A row may have removed the folder itself, and Write does not create one.
            std::filesystem::create_directories(std::filesystem::path(Path(c.write)).parent_path());
            Write(c.write, c.bytes);
        }
        Write("s.toml", "title = \"t\"\n[train]\nfolder = \"folder\"\n[run]\nduration_s = 1\n");
        Result r = Run("s.toml");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("s.toml:3: error: " + c.message, 0), 0u) << r.err;
        EXPECT_EQ(ReadFile(Path("calls.txt")), "") << "nothing runs";
    }
    /* An output never overwrites the train's train.dat. */
    std::filesystem::remove_all(Path("folder"));
    WriteFolder();
    Write("s.toml", "[train]\nfolder = \"folder\"\n[run]\nduration_s = 0.02\n");
    Result clash = Run("s.toml --trace folder/train.dat");
    EXPECT_EQ(clash.status, 2);
    EXPECT_NE(clash.err.find("is the train's train.dat"), std::string::npos) << clash.err;
    // Equal to the text that WriteFolder made from the default lines, so the refusal left the file
    // untouched.
    EXPECT_EQ(ReadFile(Path("folder/train.dat")), TrainDatLines{}.Text());

    /* A configuration given in the scenario serves a folder that names none. */
    std::filesystem::remove(Path("folder/ats.cfg"));
    // The configuration is now the scenario's own ATS.cfg, the one from SetUp beside s.toml. With
    // it the folder has to supply just train.dat, and the lack of ats.cfg no longer stops the run.
    Write("s.toml", "[train]\nfolder = \"folder\"\nconfig = \"ATS.cfg\"\n[run]\nduration_s = 0.02\n");
    Result r = Run("s.toml");
    EXPECT_EQ(r.status, 0) << r.err;
}
