/*
** The configuration reader: the line and value syntax against the option
** store directly (the host cannot see the store), and finding the file beside
** the library through the host.
*/
#include "fixture.h"

#include "confload.h"

#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#  include <process.h>
#else
#  include <dlfcn.h>
#  include <sys/socket.h>
#  include <sys/time.h>
#  include <unistd.h>
#endif

using namespace footplate;
namespace fs = std::filesystem;

namespace {

int ProcessId()
{
#if defined(_WIN32)
    return _getpid();
#else
    return getpid();
#endif
}

/* Resets the store to its defaults and reads the given bytes as a configuration file. */
void ReadText(const std::string& bytes)
{
    /* The process id keeps suites of other builds running at the same time off this file. */
    fs::path path = fs::temp_directory_path() / ("footplate-confload-" + std::to_string(ProcessId()) + ".cfg");
    // The bytes pass through a real file because ReadConfigFile takes an open PlatformFile, not
    // text. The file is closed before it is removed, as Windows does not delete a file that is
    // still open in the usual way.
    WriteBytes(path, bytes);
    // The store is global and outlives each test, so it is emptied and refilled before each read.
    // Without this a value set by an earlier case would pass for one read from the present text.
    ScrapConfig();
    SetDefaults();
    PlatformFile file = PlatformOpenRead(path.c_str());
    // A fatal assertion leaves only this helper, not the test that called it. The caller then goes
    // on with the bare defaults in the store.
    ASSERT_NE(file, PLATFORM_NO_FILE);
    ReadConfigFile(file);
    PlatformClose(file);
    fs::remove(path);
}

// Collects the whole list of a key, starting at the node held in gOpts itself, so the result has
// at least one value. Comparing the whole list also catches surplus nodes, which a look at the
// first value would miss.
std::vector<int32_t> Values(OptionKey k)
{
    std::vector<int32_t> v;
    for (const OptionNode* n = &gOpts[k]; n != nullptr; n = n->next)
        v.push_back(n->value);
    return v;
}

using V = std::vector<int32_t>;

} // namespace

TEST(ConfigSyntax, Values)
{
    // The expected lists follow from reading character by character. In "1,2,,3," each comma opens
    // a new value, which stays 0 if no digit follows, giving 1, 2, 0, 3, 0. In "1-2" the digits
    // build 12 and the sign in between makes it -12.
    struct Case {
        const char* text;
        OptionKey key;
        V values;
        const char* why;
    } cases[] = {
        {"CutOffBkwdMin=-55\n", OPT_CutOffBkwdMin, {-55}, "a minus sign makes the value negative"},
        {"AWSAlrm.bmp=-1\n", OPT_AWSAlrm_bmp, {-1}, "-1 is not fitted"},
        {"Vigl=\n", OPT_Vigl, {0}, "a key with no digits is 0, not its default"},
        {"Vigl.bmp= 12\n", OPT_Vigl_bmp, {0}, "a space ends the values"},
        {"Vigl.bmp=12 ; lamp\n", OPT_Vigl_bmp, {12}, "a comment after the value is ignored"},
        {"Klaxon.bmp,0ms,1ms=5,500,800\n", OPT_Klaxon_bmp, {5, 500, 800}, "commas inside a key are part of it"},
        {"ElecPickUpPositions=1,2,,3,\n", OPT_ElecPickUpPositions, {1, 2, 0, 3, 0}, "empty values are 0"},
        {"AWSAcknDela=1-2\n", OPT_AWSAcknDela, {-12}, "a minus anywhere negates the value"},
        {"AWSAcknDela=+5\n", OPT_AWSAcknDela, {0}, "a plus ends the values"},
        {"AWSAcknDela=12.7\n", OPT_AWSAcknDela, {12}, "a point ends the values"},
        {"AWSAcknDela=99999999999\n", OPT_AWSAcknDela, {INT32_MAX}, "a magnitude beyond 32 bits saturates"},
        {"AWSAcknDela=-99999999999\n", OPT_AWSAcknDela, {INT32_MIN}, "and so does a negative one"},
        {"AWSAcknDela=-2147483648\n", OPT_AWSAcknDela, {INT32_MIN}, "the lowest 32-bit value is held exactly"},
        {"AWSAcknDela=2147483648\n", OPT_AWSAcknDela, {INT32_MAX}, "one above the highest saturates"},
        {"ViglAcknCycl=1,2,3\nViglAcknCycl=7\n", OPT_ViglAcknCycl, {7}, "a later line replaces all earlier values"},
        {"AWSAcknDela=12\r\n", OPT_AWSAcknDela, {12}, "a carriage return ends the values"},
        {"AWSAcknDela=1", OPT_AWSAcknDela, {1}, "the last line needs no line feed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ReadText(c.text);
        EXPECT_EQ(Values(c.key), c.values);
    }
}

TEST(ConfigSyntax, NulInsideALineEndsItsText)
{
    // The length is given because a string built from a plain literal would stop at the NUL: 14
    // bytes up to and including it, 2 for the 5 and its line feed, 7 for the Vigl line, 23 in all.
    // The literal is split since \05 would be read as one octal character.
    ReadText(std::string("AWSAcknDela=1\0" "5\nVigl=3\n", 23));
    EXPECT_EQ(Values(OPT_AWSAcknDela), V{1});
    EXPECT_EQ(Opt(OPT_Vigl), 3);
    ReadText(std::string("\0" "xyz\n", 5));
    EXPECT_EQ(Opt(OPT_SafetySystem), 0) << "an empty text begins every key, so the first matches";
    // SafetySystem is 0 by default, so it is first set to 2 to make the second write visible. The
    // line holding just a NUL is not empty to the reader: it matches the first key and, having no
    // digits, stores 0. Had it ended the reading, the 2 would remain.
    ReadText(std::string("SafetySystem=2\n\0\n", 17));
    EXPECT_EQ(Opt(OPT_SafetySystem), 0);
}

TEST(ConfigSyntax, KeyMatching)
{
    // Where a match without digits has to be told from no match, the key's default matters:
    // AWSAlrm.bmp starts at -1, so 0 means the line matched and -1 means it did not.
    struct Case {
        std::string text;
        OptionKey key;
        int32_t expected;
        const char* why;
    } cases[] = {
        {"Vigl\nVigl.bmp=4\n", OPT_Vigl, 0, "a beginning of a key matches that key"},
        {"AWS\n", OPT_AWSAlrm_bmp, 0, "the first key in index order that begins with the line"},
        {"Vigl\r\n", OPT_Vigl, 0, "the carriage return is compared too: no match, default stays"},
        {"AWS\r\n", OPT_AWSAlrm_bmp, -1, "no key holds a carriage return"},
        {" Vigl=1\n", OPT_Vigl, 0, "a space before the key matches nothing"},
        {"vigl=1\n", OPT_Vigl, 0, "matching is case-sensitive"},
        {";Vigl=1\n", OPT_Vigl, 0, "a comment line is skipped"},
        {"\xEF\xBB\xBFVigl=1\n", OPT_Vigl, 0, "a byte-order mark spoils the first line"},
        {"\xEF\xBB\xBFVigl=1\nVigl=2\n", OPT_Vigl, 2, "and only the first"},
        {"ATS.dll\nVigl=1\n", OPT_Vigl, 1, "the host's plug-in line matches no key"},
        {"Vigl=1junk\n", OPT_Vigl, 1, "text after the value is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ReadText(c.text);
        EXPECT_EQ(Opt(c.key), c.expected);
        // Vigl= and Vigl.bmp= begin alike, so each case also checks that the neighbour was left
        // alone. It keeps its default of -1 unless the text sets it to 4, which happens in the
        // first case.
        EXPECT_EQ(Opt(OPT_Vigl_bmp), c.text.find("Vigl.bmp=4") != std::string::npos ? 4 : -1);
    }
}

TEST(ConfigSyntax, TheFirstEmptyLineEndsTheReading)
{
    // The second line feed follows the first directly, so the line between them holds no
    // character. The reader stops there, and SafetySystem keeps its default of 0.
    ReadText("Vigl=1\n\nSafetySystem=2\n");
    EXPECT_EQ(Opt(OPT_Vigl), 1);
    EXPECT_EQ(Opt(OPT_SafetySystem), 0) << "keys after an empty line are not read";

    ReadText("\nVigl=1\n");
    EXPECT_EQ(Opt(OPT_Vigl), 0) << "an empty first line reads nothing";

    // Here the blank line still holds its carriage return. It matches no key and is passed over,
    // so the line behind it is read.
    ReadText("Vigl=1\r\n\r\nSafetySystem=2\r\n");
    EXPECT_EQ(Opt(OPT_SafetySystem), 2) << "with CRLF ends a blank line holds one character";
}

TEST(ConfigSyntax, LongLinesAreSplitAt1022Characters)
{
    // "Vigl=2" and 1016 spaces make 1022 characters, which fill one piece without its line feed.
    // That line feed then stands alone as an empty line and ends the reading.
    ReadText("Vigl=1\n" + std::string("Vigl=2") + std::string(1022 - 6, ' ') + "\nSafetySystem=3\n");
    EXPECT_EQ(Opt(OPT_Vigl), 2);
    EXPECT_EQ(Opt(OPT_SafetySystem), 0) << "a line of exactly 1022 characters leaves its line feed as an empty line";

    // At 1030 characters, 8 spaces and the line feed are left for the second piece. That piece is
    // not empty and matches no key, so the reading goes on to SafetySystem.
    ReadText(std::string("Vigl=2") + std::string(1030 - 6, ' ') + "\nSafetySystem=3\n");
    EXPECT_EQ(Opt(OPT_SafetySystem), 3) << "the rest of a longer line reads as a line of its own";

    ReadText(std::string(1022, 'x') + "Vigl=5\n");
    EXPECT_EQ(Opt(OPT_Vigl), 5) << "the characters past 1022 begin a new line";
}

TEST(ConfigSyntax, DefaultsOfEveryKey)
{
    // An empty file holds no line, so what the loop compares is the work of SetDefaults alone: one
    // node for each key, with the value from the table.
    ReadText("");
    for (int k = 0; k < OPTION_COUNT; ++k) {
        SCOPED_TRACE(commands[k].text);
        EXPECT_EQ(Values(static_cast<OptionKey>(k)), V{commands[k].defaultValue});
    }
    // The loop above takes its expected values from the same table as the store, so it would
    // follow a changed default without a failure. These numbers are written out to catch such a
    // change.
    struct Case {
        OptionKey key;
        int32_t expected;
    } defaults[] = {
        {OPT_SafetySystem, 0},   {OPT_AWSAckn_key, 0},      {OPT_AWSAcknDela, 3000}, {OPT_TPWSLUTSTripCncl_key, 0},
        {OPT_TPWSLUTSRelsDela, 60}, {OPT_SpeedCtrlTrip, 1000}, {OPT_ViglAckn_key, 2},  {OPT_ViglAcknCycl, 60000},
        {OPT_WiprCycl, 1000},    {OPT_WiprOn_key, 5},       {OPT_WiprOff_key, 6},    {OPT_RainDrop1_bmp, 0},
        {OPT_DistancUnit, -1},   {OPT_TankCapacity, 1},     {OPT_TankFillRate, 50},  {OPT_ShftUp_key, 3},
        {OPT_ShftDn_key, 4},     {OPT_CutOffFrwdMax, 75},   {OPT_CutOffBkwdMin, -55}, {OPT_CutOffFrwd_key, 5},
        {OPT_CutOffBkwd_key, 6}, {OPT_CutOffDela, 40},      {OPT_BoilrPresMax, 20000}, {OPT_BoilrPresSaf, 21000},
        {OPT_BoilrLevlMax, 16000}, {OPT_BoilrFlow_Min, 1500}, {OPT_Klaxon_bmp, -1},
    };
    for (const Case& d : defaults) {
        SCOPED_TRACE(commands[d.key].text);
        EXPECT_EQ(Opt(d.key), d.expected);
    }
}

TEST(ConfigSyntax, KeyTable)
{
    // OptionKey values serve as indices into this table, and matching takes the first fitting key
    // in index order. A key inserted or moved would shift the ones behind it, which these fixed
    // positions reveal.
    EXPECT_STREQ(commands[0].text, "SafetySystem=");
    EXPECT_STREQ(commands[42].text, "Rvrsr@Spd/BrakeEffect=");
    EXPECT_STREQ(commands[111].text, "CarDrsOpenLeft,Rght.bmp=");
    EXPECT_STREQ(commands[112].text, "Klaxon.bmp,0ms,1ms=");
    for (int k = 0; k < OPTION_COUNT; ++k) {
        std::string key = commands[k].text;
        SCOPED_TRACE(key);
        // find gives the first '=', so finding it at the last position rules out another one
        // earlier in the key.
        EXPECT_EQ(key.find('='), key.size() - 1) << "every key ends in its only '='";
    }
}

TEST(ConfigSyntax, ListEntries)
{
    ReadText("ViglAcknCycl=60000,40000,20000\n");
    EXPECT_EQ(OptCount(OPT_ViglAcknCycl), 3);
    // OptEntry takes an index from 0, while OptHas takes a number of values: with three values in
    // the list, index 2 is the last entry, and OptHas is true for 3 and false for 4.
    EXPECT_EQ(OptEntry(OPT_ViglAcknCycl, 0), 60000);
    EXPECT_EQ(OptEntry(OPT_ViglAcknCycl, 2), 20000);
    EXPECT_EQ(OptEntry(OPT_ViglAcknCycl, 7), 20000) << "a short list yields its last value";
    EXPECT_TRUE(OptHas(OPT_ViglAcknCycl, 3));
    EXPECT_FALSE(OptHas(OPT_ViglAcknCycl, 4));
    EXPECT_EQ(OptCount(OPT_Vigl), 1);
}

/* The file is read in blocks of 4 KiB; what the reader makes of it does not
   depend on where a block ends. */
namespace {

// Has to agree with the reader's own block size. With another number the lines below would no
// longer lie across the end of a block, and the tests would pass without testing that.
const int BLOCK = 4096;

/* Comment lines of exactly n bytes in all, so that what follows starts at byte n. */
std::string Filler(size_t n)
{
    std::string text;
    while (text.size() < n) {
        // Pieces of at most 500 bytes stay below the 1022 characters at which a line is split. A
        // remainder of 1 leaves room for nothing but a line feed, an empty line that ends the
        // reading, so n must not be one more than a multiple of 500. For n = 4089 the last piece
        // has 89 bytes.
        size_t line = std::min<size_t>(n - text.size(), 500);
        text += line == 1 ? std::string("\n") : ";" + std::string(line - 2, 'x') + "\n";
    }
    return text;
}

} // namespace

TEST(ConfigBlocks, AtMostOneReadPerBlockAndOneMore)
{
    for (size_t size : {size_t(7), size_t(BLOCK - 1), size_t(BLOCK), size_t(BLOCK + 1), size_t(3 * BLOCK + 5),
                        size_t(40000)}) {
        SCOPED_TRACE(size);
        // The counter runs on from test to test, so the difference is what counts.
        long before = PlatformReadCalls();
        ReadText(Filler(size - 7) + "Vigl=7\n");
        EXPECT_EQ(Opt(OPT_Vigl), 7) << "the file is read to its last line";
        // The division rounds up to whole blocks, and the one added is the read that finds the
        // end. A file of 4096 bytes may take 2 reads, one of 4097 bytes 3.
        EXPECT_LE(PlatformReadCalls() - before, long((size + BLOCK - 1) / BLOCK + 1));
    }
}

TEST(ConfigBlocks, TheSameLinesWhereverABlockEnds)
{
    for (int shift = -3; shift <= 3; ++shift) {
        SCOPED_TRACE(shift);
        // The line starts at byte 4088 + shift, so the block ends after 5 to 11 characters of the
        // key. With shift 0 "AWSAcknD" lies in the first block and the rest in the next.
        ReadText(Filler(BLOCK - 8 + shift) + "AWSAcknDela=1234\nVigl=7\n");
        EXPECT_EQ(Opt(OPT_AWSAcknDela), 1234) << "a line across the end of a block";
        EXPECT_EQ(Opt(OPT_Vigl), 7);

        // The key's line is 17 bytes long and ends with the block at shift 0, so the empty line is
        // the first byte of the next block. At shift -1 it is the last byte of the first block
        // instead.
        ReadText(Filler(BLOCK - 17 + shift) + "AWSAcknDela=1234\n\nVigl=7\n");
        EXPECT_EQ(Opt(OPT_AWSAcknDela), 1234);
        EXPECT_EQ(Opt(OPT_Vigl), 0) << "an empty line near the end of a block still ends the reading";

        // At shift 0 the first block holds 500 of the 1022 characters and the second 522. The
        // split has to count them across both blocks, or the line feed would not be left over as
        // an empty line.
        ReadText(Filler(BLOCK - 500 + shift) + "Vigl=2" + std::string(1022 - 6, ' ') + "\nSafetySystem=3\n");
        EXPECT_EQ(Opt(OPT_Vigl), 2);
        EXPECT_EQ(Opt(OPT_SafetySystem), 0) << "a line of 1022 characters across a block leaves its line feed alone";
    }
}

#if !defined(_WIN32)
TEST(ConfigBlocks, AReadErrorPartWayEndsTheFile)
{
    /* A socket with nothing more to deliver fails its next read once the wait runs out. */
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // The wait is 20 ms. Without it the second read would block for good, since the other end
    // stays open; closing that end would give an ordinary end of file, not an error.
    timeval wait{0, 20000};
    ASSERT_EQ(setsockopt(ends[0], SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait), 0);
    // The text has no final line feed, so the failing read comes in the middle of the SafetySystem
    // line.
    const std::string bytes = "Vigl=1\nSafetySystem=2";
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));

    ScrapConfig();
    SetDefaults();
    long before = PlatformReadCalls();
    ReadConfigFile(ends[0]);
    EXPECT_EQ(Opt(OPT_Vigl), 1);
    EXPECT_EQ(Opt(OPT_SafetySystem), 2) << "the line the error cut short is read like a last line";
    // The first read delivers the 21 bytes, far less than a block, and the reader must ask again.
    // The second fails and has to be the last.
    EXPECT_EQ(PlatformReadCalls() - before, 2) << "a short read is no end; after the failed read none follows";
    close(ends[0]);
    close(ends[1]);
}
#endif

/* Through the host: the file is found beside the library. Rvrsr.bmp= is the
   frame's own key that shows on the panel at once. */
namespace {

// Expects a host that is not yet started and a configuration that puts Rvrsr.bmp on element 30.
// With the defaults no element is fitted, so the 1 appears there only if the file was read.
bool ConfigWasRead(PluginHost& host)
{
    host.Start();
    host.SetReverser(1);
    return host.Panel(30) == 1;
}

} // namespace

TEST(ConfigFile, FoundBesideTheLibrary)
{
    PluginHost host("Rvrsr.bmp=30\n");
    EXPECT_TRUE(ConfigWasRead(host));
}

TEST(ConfigFile, MissingFileLeavesDefaults)
{
    TrainFolder folder;
    folder.hasConfig = false;
    PluginHost host(folder);
    host.Start(N, P, 1);
    EXPECT_EQ(host.Output().brake, EMERGENCY);
    host.SetReverser(1);
    for (int i = 0; i < ATS_ARRAY_SIZE; ++i)
        EXPECT_EQ(host.Panel(i), 0) << "no element is fitted by default";
}

TEST(ConfigFile, RenamedLibraryReadsItsOwnName)
{
    TrainFolder folder;
    folder.libraryName = "Class150.dll";
    folder.config = "Rvrsr.bmp=30\n";
    PluginHost host(folder);
    // No configName was set, so the fixture has to name the file after the library. This makes
    // sure of that before the reading is judged.
    EXPECT_TRUE(fs::exists(host.Folder() / "Class150.cfg"));
    EXPECT_TRUE(ConfigWasRead(host));

    // The copy keeps the library name Class150.dll and changes just the name of the file beside
    // it.
    TrainFolder other = folder;
    other.configName = "ATS.cfg";
    PluginHost wrong(other);
    EXPECT_FALSE(ConfigWasRead(wrong)) << "a renamed library does not read ATS.cfg";
}

TEST(ConfigFile, TheOpenBveAdaptersLibraryNamesReadTheOneAtsCfg)
{
    /* The adapter's folder holds a library for each platform beside one ATS.cfg;
       the system's loader takes each by its full name, ending and all. */
    for (const char* name : {"ATS.x64", "ATS.lnx", "ATS.mac"}) {
        SCOPED_TRACE(name);
        TrainFolder folder;
        folder.libraryName = name;
        folder.configName = "ATS.cfg";
        folder.config = "Rvrsr.bmp=30\n";
        PluginHost host(folder);
        EXPECT_TRUE(ConfigWasRead(host));
    }
}

TEST(ConfigFile, FolderNameOutsideTheAnsiCodePage)
{
    TrainFolder folder;
    // The bytes are UTF-8, written as escapes so that the encoding of this source does not matter.
    // Greek and Chinese characters together lie outside the usual Western code pages, so a path
    // converted to one would not lead back to this folder.
    folder.folderName = "Zug \xCE\xA9 \xE5\x88\x97\xE8\xBB\x8A";   /* Greek omega and CJK characters */
    folder.config = "Rvrsr.bmp=30\n";
    PluginHost host(folder);
    EXPECT_TRUE(ConfigWasRead(host));
}

TEST(ConfigFile, EditedFileTakesEffectAtTheNextInitialize)
{
    PluginHost host("Rvrsr.bmp=30\n");
    host.Start();
    WriteBytes(host.Folder() / "ATS.cfg", "Rvrsr.bmp=31\n");
    host.SetReverser(1);
    EXPECT_EQ(host.Panel(30), 1) << "the running configuration stays until Initialize";
    host.Initialize(2);
    host.Elapse();
    // Position -1 shows as 2 where position 1 shows as 1, so the value on element 31 belongs to
    // this call and not to the reverser setting made before Initialize.
    host.SetReverser(-1);
    EXPECT_EQ(host.Panel(31), 2);
}

#if !defined(_WIN32)
TEST(ConfigFile, PathTooLongReadsNothing)
{
    TrainFolder folder;
    // Two nested folders, because common file systems limit a single name to 255 bytes. Together
    // they make the path longer than 300 characters while each name stays valid.
    folder.folderName = std::string(150, 'a') + "/" + std::string(150, 'b');
    folder.pathMayBeTooLong = true;
    folder.config = "Rvrsr.bmp=30\n";
    PluginHost host(folder);
    EXPECT_FALSE(ConfigWasRead(host));
}
#endif

#if !defined(_WIN32)
namespace {

/* Changes the process's folder for a test and changes it back, whatever happens. */
struct FolderChange {
    // Initialised before the constructor's body runs, so it holds the folder from before the
    // change. Nested objects are undone in reverse order, each returning to the folder the one
    // before it had set.
    fs::path before = fs::current_path();
    explicit FolderChange(const fs::path& to) { fs::current_path(to); }
    ~FolderChange() { fs::current_path(before); }
};

// Fn cannot be deduced from the arguments, so the caller names it. It has to match the exported
// function's real signature, since neither dlsym nor the cast checks it.
template <class Fn> Fn Entry(void* library, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(library, name));
}

} // namespace

TEST(ConfigFile, LibraryLoadedByARelativePathStillFindsItAfterTheHostMoves)
{
    fs::path root = fs::temp_directory_path() / ("footplate-relative-" + std::to_string(ProcessId()));
    fs::create_directories(root / "train");
    fs::copy_file(PluginHost::Library(), root / "train" / "ATS.dll", fs::copy_options::overwrite_existing);
    WriteBytes(root / "train" / "ATS.cfg", "Rvrsr.bmp=30\n");
    {
        FolderChange inRoot(root);
        void* library = dlopen("train/ATS.dll", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        // From here the relative path given to dlopen leads nowhere. The library finds its file
        // only if it does not resolve that path against the current folder.
        FolderChange elsewhere(fs::temp_directory_path());

        Entry<void (*)()>(library, "Load")();
        Entry<void (*)(ATS_VEHICLESPEC)>(library, "SetVehicleSpec")(ATS_VEHICLESPEC{N, P, 0, 0, 1});
        Entry<void (*)(int32_t)>(library, "Initialize")(2);
        int32_t panel[ATS_ARRAY_SIZE] = {};
        int32_t sound[ATS_ARRAY_SIZE] = {};
        Entry<ATS_OUTPUTHANDLES (*)(ATS_VEHICLESTATE, int32_t*, int32_t*)>(library, "Elapse")(
            ATS_VEHICLESTATE{}, panel, sound);
        // SetReverser is given no panel, yet the lamp must appear in the array above. The library
        // writes through the pointer that Elapse handed it, so Elapse has to come first and the
        // array has to outlive these calls.
        Entry<void (*)(int32_t)>(library, "SetReverser")(1);
        EXPECT_EQ(panel[30], 1) << "the configuration was read from the library's own folder";
        // Dispose has to run while the library is still mapped; after dlclose its address may no
        // longer be valid.
        Entry<void (*)()>(library, "Dispose")();
        dlclose(library);
    }
    // Stands outside the block so that both folder changes are undone first and the process is no
    // longer inside the tree being removed.
    fs::remove_all(root);
}
#endif
