/*
** footplate check on a train folder: for each fixture (the base train with
** one mistake), exactly its findings; the example trains check clean.
**
** A fixture folder holds only what it changes from fixtures/base: its files
** replace the base's, and a file REMOVE lists the base's files it takes away.
*/
#include "train/folder_check.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace footplate {
namespace {

namespace fs = std::filesystem;

// Both paths come from the build as macros. The tests copy out of these folders into a TempFolder
// and change just the copy, so the sources stay as they are between runs.
const fs::path FIXTURES = FOOTPLATE_TRAIN_FIXTURES;
const fs::path EXAMPLES = FOOTPLATE_EXAMPLES;

/* A fresh folder for one test, removed with it. */
class TempFolder {
public:
    TempFolder()
    {
        // The counter tells apart the folders made in one process, and the object's address makes
        // a clash with another process less likely.
        path_ = fs::temp_directory_path() / ("footplate-train-" + std::to_string(++count_) + "-" +
                                             std::to_string(reinterpret_cast<uintptr_t>(this)));
        // A run that ended without its destructors may have left a folder of this name. It must
        // go, because the first copy in Assemble has no overwrite option and throws on a file that
        // already exists. Removing a path that is not there is no error.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw. An exception leaving a destructor would
        // end the whole test program, while a folder that cannot be deleted merely stays behind in
        // the temp directory.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    // Shared by all TempFolder objects and raised before use, so the first folder carries number
    // 1. Being inline, it needs no definition outside the class.
    static inline int count_ = 0;
    fs::path path_;
};

/* The base train with the fixture's changes, in folder. */
void Assemble(const std::string& fixture, const fs::path& folder)
{
    // The base goes in first and the fixture is laid over it. The folder must be free of the
    // base's files at this point, as TempFolder provides.
    fs::copy(FIXTURES / "base", folder, fs::copy_options::recursive);
    if (fixture == "base")
        return;
    // Files such as ats.cfg are already there from the base, so without overwrite_existing the
    // copy would throw at the first one that the fixture replaces.
    fs::copy(FIXTURES / fixture, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (fs::exists(folder / "REMOVE")) {
        std::vector<std::string> names;
        {
            std::ifstream list(folder / "REMOVE");   /* closed before the removal: Windows will not remove an open file */
            // Each line is taken whole as one path relative to the folder, so a trailing space
            // would count as part of the name and a blank line would stand for the folder itself.
            for (std::string name; std::getline(list, name);)
                names.push_back(name);
        }
        // Removing a file that does not exist just returns false, so a misspelt name in the list
        // passes here and shows up later as findings that differ from the table.
        for (const std::string& name : names)
            fs::remove(folder / name);
        // The list came in with the fixture's own files and is no part of the train, so it goes
        // too before the check sees the folder.
        fs::remove(folder / "REMOVE");
    }
}

/* Each diagnostic as "FILE:LINE: severity: message [code]", the file relative to the folder. */
std::vector<std::string> Lines(const FolderCheck& check)
{
    std::vector<std::string> out;
    for (const FileFindings& f : check.files)
        for (const Diagnostic& d : f.diagnostics)
            out.push_back(f.file + ":" + std::to_string(d.line) + ": " + d.severity + ": " + d.message +
                          (d.code.empty() ? "" : " [" + d.code + "]"));
    return out;
}

// One row of the table: the name of a folder under FIXTURES, and the lines that Lines must return
// for it, in order. An empty list means the folder checks clean.
struct Case {
    const char*              fixture;
    std::vector<std::string> expected;
};

// The texts are compared in full, so rewording a message or moving a line in a fixture's file
// means editing its row. Where a string ends without a comma, the next literal continues the same
// message; a comma lost between two messages would silently join them into one. Codes run by
// subject: FP200 to FP209 for finding and loading the plug-in, FP210 to FP218 for the panel, FP220
// to FP223 for sounds, FP230 to FP233 for train.dat, notch lists and keys.
const Case CASES[] = {
    {"base", {}},         // a one-line ats.cfg naming plugin\ATS.dll, its ATS.cfg beside it
    {"other_case", {}},   // PLUGIN\ats.dll: found in another letter case, as openBVE finds it
    {"dotnet", {}},       // a .NET plug-in, as the openBVE adapter is
    {"train_xml",   // train.xml's <Plugin>, its leading "/" dropped, wins in openBVE; BVE 4 reads only ats.cfg
     {"ats.cfg:1: warning: BVE 4 takes line 1, \"elsewhere\\Missing.dll\", which names no file [FP202]"}},
    {"no_plugin",
     {":0: error: no train.xml <Plugin> and no ats.cfg name a plug-in [FP200]",
      ":0: note: openBVE loads its built-in safety system, and BVE 4 runs the train with none"}},
    {"two_lines",
     {"ats.cfg:2: error: openBVE looks for the file \"plugin\\ATS.dll; Footplate\", its 2 lines joined, and finds "
      "none [FP201]",
      "ats.cfg:2: note: openBVE uses its built-in safety system; make ats.cfg one line naming the plug-in"}},
    {"comment",
     {"ats.cfg:1: error: openBVE looks for the file \"plugin\\ATS.dll ; the plug-in\", the comment kept, and finds "
      "none [FP201]",
      "ats.cfg:1: note: openBVE uses its built-in safety system; make ats.cfg one line naming the plug-in"}},
    {"bve4_differs",   // longer than 260 characters: openBVE takes the first line that is no comment
     {"ats.cfg:1: warning: BVE 4 takes line 1, \"; The plug-in of this train, for BVE 4 a\"..., which names no "
      "file [FP202]"}},
    {"drive_letter",
     {"ats.cfg:1: error: \"C:\\Trains\\plugin\\ATS.dll\" begins with a drive letter [FP203]",
      "ats.cfg:1: note: openBVE says the plug-in path is malformed and uses its built-in safety system"}},
    {"missing_plugin",
     {"ats.cfg:1: error: \"plugin\\Footplate.dll\" is not in the train folder [FP204]",
      "ats.cfg:1: note: openBVE says the plug-in could not be found and uses its built-in safety system"}},
    {"train_xml_missing",   // and ats.cfg, read instead, names a plug-in that loads
     {"train.xml:5: warning: <Plugin> names \"plugin\\Missing.dll\", which is not there [FP205]",
      "train.xml:5: note: openBVE reads ats.cfg instead"}},
    {"not_library",
     {"ats.cfg:1: error: \"plugin/ATS.dll\" is no plug-in library [FP206]",
      "ats.cfg:1: note: it is neither a Windows DLL nor a shared library"}},
    {"win64",
     {"ats.cfg:1: error: \"plugin/ATS.dll\" is a 64-bit Windows DLL [FP207]",
      "ats.cfg:1: note: openBVE refuses it as of an unsupported binary format, and BVE 4 cannot load it; name the "
      "32-bit build"}},
    {"linux",
     {"ats.cfg:1: error: \"plugin/ATS.dll\" is a Linux shared library [FP208]",
      "ats.cfg:1: note: no simulator loads it through ats.cfg; name the 32-bit Windows ATS.dll"}},
    {"no_config",   // and nothing more: the panel and sounds are not held against the defaults
     {"ats.cfg:1: warning: no ATS.cfg beside plugin/ATS.dll [FP209]",
      "ats.cfg:1: note: the plug-in keeps every key's default and fits no lamp or sound"}},
    {"unwritten_index",
     {"panel2.cfg:21: warning: Subject \"ats12\" reads element 12, which the configuration fits to nothing [FP210]",
      "panel2.cfg:21: note: it reads 0 all run"}},
    {"car_object",   // an animated car object of extensions.cfg, read in postfix
     {"car.animated:3: warning: the function reads element 12, which the configuration fits to nothing [FP210]",
      "car.animated:3: note: it reads 0 all run"}},
    {"unshown_element",
     {"plugin/ATS.cfg:7: warning: element 15, the vigilance lamp, is shown by no panel element [FP211]",
      "plugin/ATS.cfg:7: note: the driver never sees it; bind a panel element to ats15"}},
    {"lamp_values",
     {"panel2.cfg:21: warning: a pilot lamp on element 20, the reverser handle, which reads 0 to 2 [FP212]",
      "panel2.cfg:21: note: the lamp shows only while the element reads exactly 1"}},
    {"few_frames",   // an image of one 8-pixel frame for three values
     {"panel2.cfg:14: error: a digital number of 1 frame for the reverser handle, reads 0 to 2 [FP213]",
      "panel2.cfg:14: note: a value past the last frame hides the element"}},
    {"no_interval",
     {"panel2.cfg:14: error: a digital number without an Interval [FP214]",
      "panel2.cfg:14: note: openBVE cannot count its frames and cancels the loading of the train"}},
    {"needle_range",
     {"panel2.cfg:20: warning: a gauge from 0 to 1 for the reverser handle, which reads 0 to 2 [FP215]",
      "panel2.cfg:20: note: values outside the range turn it past its ends"}},
    {"malformed_subject",
     {"panel2.cfg:21: error: Subject \"ats12x\" is no plug-in index openBVE reads as written [FP216]",
      "panel2.cfg:21: note: openBVE reads it as index 0"}},
    {"panel_xml",   // panel.xml wins over panel2.cfg, and refuses an index past 255
     {"panel.xml:16: error: Subject \"ats300\" is no plug-in index openBVE reads as written [FP216]",
      "panel.xml:16: note: openBVE refuses it and shows the constant 0"}},
    {"ats_in_function",
     {"panel2.cfg:21: error: ats[10] in an infix function [FP217]",
      "panel2.cfg:21: note: openBVE rejects the function and the element is not animated; write pluginState[10]"}},
    {"image_missing",
     {"panel2.cfg:9: error: the AWS indicator's image \"sunflower.bmp\" is not there [FP218]",
      "panel2.cfg:9: note: openBVE skips the element"}},
    {"sound_no_file",
     {"plugin/ATS.cfg:4: error: sound 11, the AWS bell, has no file [FP220]",
      "plugin/ATS.cfg:4: note: attach one in sound.cfg"}},
    {"sound_file_missing",
     {"sound.cfg:4: error: \"chime.wav\", the AWS bell, is not in the train folder [FP221]",
      "sound.cfg:4: note: openBVE warns at loading and plays silence"}},
    {"sound_xml",   // sound.xml wins over sound.cfg; its <ATS> block drops the folder's ats.wav
     {"sound.xml:4: warning: the <ATS> block sets aside the default ats.wav [FP222]",
      "sound.xml:4: note: openBVE no longer plays the default files; attach them in the block"}},
    {"sound_unplayed",
     {"sound.cfg:5: warning: \"horn.wav\" is attached to sound 12, which the plug-in never plays [FP223]",
      "sound.cfg:5: note: it is never heard"}},
    {"no_train_dat",
     {":0: error: the folder has no train.dat [FP230]", ":0: note: openBVE refuses the folder"}},
    {"bad_header",
     {"train.dat:1: error: \"TRAIN\" is no header openBVE knows [FP230]", "train.dat:1: note: openBVE refuses the folder"}},
    {"no_curve",
     {"train.dat:7: warning: power notches 3 to 4 have no acceleration curve: #ACCELERATION has 2 lines [FP231]",
      "train.dat:7: note: openBVE gives no traction in them"}},
    {"notch_list",
     {"plugin/ATS.cfg:6: warning: \"ViglAcknCycl=\" has 4 values, for notches 0 to 3; train.dat has 2 power notches "
      "[FP232]",
      "plugin/ATS.cfg:6: note: the values past notch 2 are never used"}},
    {"door_key",
     {"plugin/ATS.cfg:6: warning: \"AWSAckn.key=\" takes key 35, which no desk key sends [FP233]",
      "plugin/ATS.cfg:6: note: BVE sends keys 0 to 15 only; openBVE sends 35 for the left doors (F5)"}},
};

TEST(FolderCheck, EachFixtureGivesExactlyItsFindings)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.fixture);
        // Made anew for each row and deleted at the end of the pass, so files that one fixture
        // replaced or removed cannot reach the next.
        TempFolder folder;
        Assemble(c.fixture, folder.Path());
        // Comparing whole lists makes a surplus finding fail as surely as a missing one, so each
        // fixture also shows that its one mistake sets off no other rule.
        EXPECT_EQ(Lines(CheckTrainFolder(folder.Path())), c.expected);
    }
}

TEST(FolderCheck, EveryFixtureIsInTheTable)
{
    // Covers the direction the table cannot: a fixture folder that nobody listed would otherwise
    // go untested without a sign. The opposite slip, a row without a folder, already fails in the
    // test above, where Assemble's copy throws.
    std::set<std::string> listed;
    for (const Case& c : CASES)
        listed.insert(c.fixture);
    // Looks at each entry directly under FIXTURES, base included, so a stray file there needs a
    // row as well and fails without one.
    for (const auto& entry : fs::directory_iterator(FIXTURES))
        EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path().filename() << " has no row";
}

TEST(FolderCheck, ExampleTrainsCheckCleanAndEveryPluginSoundIsHeard)
{
    for (const char* train : {"emu", "dmu", "steam"}) {
        SCOPED_TRACE(train);
        TempFolder folder;
        // The train goes into a subfolder under its own name. The copy creates that last folder
        // itself; its parent already exists through TempFolder.
        const fs::path copy = folder.Path() / train;
        fs::copy(EXAMPLES / train, copy, fs::copy_options::recursive);
        // the release's 32-bit ATS.dll, here the fixtures' placeholder: the check reads only its headers
        fs::copy_file(FIXTURES / "base/plugin/ATS.dll", copy / "ATS.dll");
        FolderCheck check = CheckTrainFolder(copy);
        EXPECT_EQ(Lines(check), std::vector<std::string>{});
        EXPECT_TRUE(check.hasConfiguration);
        // Without this an empty list would let the loop below pass with nothing tested. The
        // configuration is asserted for a like reason: a clean result should come from a check
        // that had one to read.
        ASSERT_FALSE(check.sounds.empty());
        for (const HeardSound& s : check.sounds)
            EXPECT_EQ(s.heard, "heard") << s.sound;
        std::string text = FormatFolderText(train, check);
        EXPECT_NE(text.find(std::string(train) + ": 0 errors, 0 warnings\n"), std::string::npos) << text;
    }
}

TEST(FolderCheck, TheTextAndJsonFormsNameTheFilesAndTheSounds)
{
    TempFolder folder;
    // This fixture gives one error and one note, both in sound.cfg, which is enough to follow a
    // single finding through the text form, the JSON form and the ignore list.
    Assemble("sound_file_missing", folder.Path());
    FolderCheck check = CheckTrainFolder(folder.Path());
    // The first argument is a label that is put before the file names, so the output says
    // "train/sound.cfg" whatever the temp folder is called.
    const std::string text = FormatFolderText("train", check);
    EXPECT_NE(text.find("train: the plug-in: plugin/ATS.dll, named by ats.cfg line 1: a 32-bit Windows DLL"),
              std::string::npos) << text;
    EXPECT_NE(text.find("train/sound.cfg:4: error: \"chime.wav\""), std::string::npos) << text;
    // The spaces belong to the check: they pin the column layout of the sound table.
    EXPECT_NE(text.find("  11     AWS bell  once   chime.wav  silent: no such file\n"), std::string::npos) << text;
    EXPECT_NE(text.find("train: 1 error, 0 warnings\n"), std::string::npos) << text;

    nlohmann::json doc = nlohmann::json::parse(FormatFolderJson("train", check));
    EXPECT_EQ(doc["configuration"], "train/plugin/ATS.cfg");
    // The error and its note count as two. Asserted because the lines below index into the array,
    // and a wrong size should stop the test here.
    ASSERT_EQ(doc["diagnostics"].size(), 2u);
    EXPECT_EQ(doc["diagnostics"][0]["file"], "train/sound.cfg");
    EXPECT_EQ(doc["diagnostics"][0]["line"], 4);
    EXPECT_EQ(doc["diagnostics"][0]["code"], "FP221");
    EXPECT_EQ(doc["sounds"][1]["heard"], "silent: no such file");

    // Changes the check itself, so it comes after both forms have been made from it. With FP221
    // gone no error is left, and the status falls to 0.
    IgnoreFolderCodes(check, {"FP221"});
    EXPECT_EQ(check.Errors(), 0);
    EXPECT_EQ(FolderStatus(check, true), 0);
}

TEST(FolderCheck, TheConfigurationsOwnFindingsComeFirstInItsFile)
{
    TempFolder folder;
    Assemble("door_key", folder.Path());
    std::ofstream(folder.Path() / "plugin/ATS.cfg", std::ios::app) << "Direction.bmp= 5\r\n";
    std::vector<std::string> lines = Lines(CheckTrainFolder(folder.Path()));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 22), "plugin/ATS.cfg:7: erro");   // FP130, as a check of the file alone
    EXPECT_NE(lines[2].find("[FP233]"), std::string::npos);
}

TEST(FolderCheck, AFolderWithNothingOfATrainIsAnError)
{
    TempFolder folder;
    // Puts one unrelated file in, so the error has to come from the absence of a train's files and
    // not from an empty folder.
    std::ofstream(folder.Path() / "readme.txt") << "a folder of notes\n";
    try {
        CheckTrainFolder(folder.Path());
        // Reached when nothing was thrown; without it the test would pass in that case. An
        // exception of another type is not caught below and fails the test through the framework.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The message starts with "is" and names no folder, so whoever prints it has to put the
        // path in front.
        EXPECT_EQ(e.Message(), "is a folder with no train.dat, ats.cfg or train.xml in it");
    }
}

} // namespace
} // namespace footplate
