/*
** footplate check on a train folder (see folder_check.h).
**
** The folder is read in the order openBVE reads it: the plug-in (train.xml,
** then ats.cfg), the plug-in's own configuration beside it, the panel, the
** sounds, train.dat. What the plug-in writes and plays comes from the
** configuration's values as the plug-in's own reader holds them; what the
** cab reads and the files it hears come from the folder's files. Each
** finding sits on the file and line an author would change.
*/
#include "folder_check.h"

#include "check/check_text.h"
#include "common/exit_status.h"
#include "common/files.h"
#include "common/numbers.h"
#include "common/plugin_config.h"
#include "common/text.h"
#include "folder.h"
#include "keys/key_reference.h"
#include "panel.h"
#include "sounds.h"
#include "train_dat.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace footplate {

namespace {

/* The desk keys BVE sends, 0 (S) to 15 (L). */
constexpr int DESK_KEY_LAST = 15;

/* An element the plug-in writes, and the values it can write there. */
struct Written {
    int         key;        /* the configuration key that fits it */
    int         element;
    std::string name;       /* "AWS indicator" */
    int         line;       /* of the key in the configuration; 0 for its default */
    // Both ends are included. hi means nothing when bounded is false, so bounded has to be asked
    // first.
    long long   lo, hi;     /* the values written */
    bool        bounded;    /* false: counts on without a top (the odometer, the temperature) */
};

/* A sound the plug-in plays. */
struct Played {
    int         key;
    // Where one key plays several variants, each variant gets its own Played with its own index.
    int         index;
    std::string name;
    int         line;
    bool        loops;
};

/* The findings of the folder, by file, in the order the files are first reported. */
class FolderFindings {
public:
    // A name not seen before gets an empty entry at the end, so the first call for a file fixes
    // its place in the report, even if nothing is added to it. The name "" stands for the folder
    // itself.
    Findings& Of(const std::string& file)
    {
        for (auto& [name, f] : files_)
            if (name == file)
                return f;
        files_.emplace_back(file, Findings());
        return files_.back().second;
    }
    std::vector<FileFindings> Done()
    {
        std::vector<FileFindings> out;
        for (auto& [name, f] : files_)
            out.push_back({name, f.InLineOrder()});
        return out;
    }

private:
    // Kept as a list because a map would sort the files by name and lose the order of first
    // report.
    std::vector<std::pair<std::string, Findings>> files_;
};

const std::vector<int32_t>& Values(const CheckResult& c, int key)
{
    return c.values[static_cast<size_t>(key)].values;
}

// An empty list reads as 0, so callers can compare the first value without asking whether there is
// one.
int32_t Value(const CheckResult& c, int key)
{
    return Values(c, key).empty() ? 0 : Values(c, key)[0];
}

// 0 means the key is not written in the configuration and holds its default; the checks below use
// this to leave defaults alone.
int LineOf(const CheckResult& c, int key)
{
    return c.values[static_cast<size_t>(key)].line;
}

/* The values the plug-in writes to the element of key (value number v). */
void RangeOf(const CheckResult& c, int key, long long& lo, long long& hi, bool& bounded)
{
    // The range of a plain on/off element, which holds for the keys the switch does not list.
    lo = 0, hi = 1, bounded = true;
    auto most = [&](int k) {
        const auto& v = Values(c, k);
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    };
    switch (key) {
    case OPT_Rvrsr_bmp:
    case OPT_Direction_bmp: hi = 2; break;
    case OPT_Wipr_bmp: hi = 100; break;
    case OPT_Tach_bmp: hi = 1000; break;
    case OPT_DistancX100_bmp:
    case OPT_DistancX10_bmp:
    case OPT_DistancX1_bmp:
    case OPT_DistancX1_10_bmp:
    case OPT_DistancX1_100_bmp:
    // hi is a mere placeholder here: ValuesText and CheckPanel look at bounded before they use it.
    case OPT_Temp_bmp: hi = 0, bounded = false; break;
    // The range is widened to take in 0, whatever the list holds: 100 and 300 give 0 to 300, and
    // -50 and 200 give -50 to 200.
    case OPT_Amps_bmp: {
        const auto& v = Values(c, OPT_Amps);
        lo = v.empty() ? 0 : std::min<long long>(0, *std::min_element(v.begin(), v.end()));
        hi = std::max<long long>(0, most(OPT_Amps));
        break;
    }
    // The start level is a key of its own and may be set above the capacity, so the larger of the
    // two is the top.
    case OPT_TankLevl_bmp: hi = std::max(Value(c, OPT_TankCapacity), Value(c, OPT_TankLevlStrt)); break;
    // One value per ratio, plus 0: three ratios give 0 to 3. A first ratio of 0 or less counts as
    // no gears, and the element stays at 0.
    case OPT_Shft_bmp: hi = Value(c, OPT_ShftRatios) > 0 ? static_cast<long long>(Values(c, OPT_ShftRatios).size()) : 0; break;
    case OPT_CutOff_bmp: lo = Value(c, OPT_CutOffBkwdMin), hi = Value(c, OPT_CutOffFrwdMax); break;
    case OPT_BoilrPres_bmp: hi = std::max(Value(c, OPT_BoilrPresMax), Value(c, OPT_BoilrPresSaf)); break;
    case OPT_BoilrLevl_bmp: hi = Value(c, OPT_BoilrLevlMax); break;
    default: break;
    }
    // The ends come from the configuration and may stand the wrong way round: a maximum of -5 with
    // lo at 0 becomes -5 to 0. The panel checks count on lo being the smaller.
    if (lo > hi)
        std::swap(lo, hi);
}

// Lists the elements in the order of KeyReferences. Two keys may fit the same element, in which
// case both entries are kept and CheckPanel names the first.
std::vector<Written> WrittenElements(const CheckResult& c)
{
    std::vector<Written> out;
    for (const KeyReference& ref : KeyReferences()) {
        const int key = ref.key;
        if (key == OPT_RainDrop1_bmp) {
            /* Drops past element 255 are not fitted: the count can be far larger than the elements. */
            for (int64_t d = 0, e = Value(c, key); d < Value(c, OPT_RainDropCount) && e < ATS_ARRAY_SIZE; ++d, ++e)
                if (Fitted(static_cast<int32_t>(e)))
                    out.push_back({key, static_cast<int>(e), "raindrop " + std::to_string(d + 1), LineOf(c, key), 0, 1, true});
            continue;
        }
        // The odometer keys are tested as a range, so they must stay next to each other in the
        // enumeration, from X100 to X1_100, with no other key between them.
        if (key >= OPT_DistancX100_bmp && key <= OPT_DistancX1_100_bmp && Value(c, OPT_DistancUnit) == -1)
            continue;   /* no odometer */
        const auto& values = Values(c, key);
        // A key can fit up to two elements, one for each of its first two values. KindOf tells
        // whether a value is an element at all, as the second may be something else.
        for (size_t v = 0; v < values.size() && v < 2; ++v) {
            if (KindOf(ref, static_cast<int>(v)) != ValueKind::Element || !Fitted(values[v]))
                continue;
            Written w{key, values[v], PlacedName(key, static_cast<int>(v)), LineOf(c, key), 0, 1, true};
            // The range goes by the key, so two elements of one key get the same range.
            RangeOf(c, key, w.lo, w.hi, w.bounded);
            out.push_back(w);
        }
    }
    return out;
}

// The alarm sounds that go on until they are stopped; a key not named here is reported as played
// once.
bool Loops(int key)
{
    return key == OPT_AWSAlrm_wav || key == OPT_TPWSLUTSAlrm_wav || key == OPT_ViglAlrm_wav ||
           key == OPT_SpeedCtrlAlrm_wav || key == OPT_TempHiAlrm_wav;
}

std::vector<Played> PlayedSounds(const CheckResult& c)
{
    std::vector<Played> out;
    for (const KeyReference& ref : KeyReferences()) {
        // The sound index is a key's first value, so the kind of that value decides whether the
        // key plays a sound.
        if (ref.kinds[0] != ValueKind::Sound || !Fitted(Value(c, ref.key)))
            continue;
        int variants = 1;
        // The second value of the raindrop key is its number of variants; below 1 it is taken as
        // 1, so the base sound is still listed.
        if (ref.key == OPT_RainDrop_wav && Values(c, ref.key).size() > 1)
            variants = std::max(1, Values(c, ref.key)[1]);
        // Variants take consecutive indices and stop at 255: a start of 254 with 3 variants lists
        // 254 and 255. With a single variant the name gets no number.
        for (int k = 0; k < variants && Value(c, ref.key) + k < 256; ++k) {
            std::string name = PlacedName(ref.key, 0);
            if (variants > 1)
                name += " " + std::to_string(k + 1);
            out.push_back({ref.key, Value(c, ref.key) + k, name, LineOf(c, ref.key), Loops(ref.key)});
        }
    }
    return out;
}

std::string ValuesText(const Written& w)
{
    // Must come first, since an unbounded element has no top to print.
    if (!w.bounded)
        return "counts from 0 up without a top";
    if (w.lo == 0 && w.hi == 1)
        return "reads 0 or 1";
    return "reads " + std::to_string(w.lo) + " to " + std::to_string(w.hi);
}

std::string Quoted(const std::string& s)
{
    return QuoteEscaped(s);
}

std::string BinaryText(PluginBinary b)
{
    switch (b) {
    case PluginBinary::Win32:
        return "a 32-bit Windows DLL: BVE 4 and 5 load it, and openBVE on Windows (32-bit and 64-bit) and under "
               "Wine (32-bit only)";
    case PluginBinary::DotNet:
        return "a .NET plug-in (the openBVE adapter): openBVE loads it on Windows, Linux and macOS; BVE does not";
    // The other kinds need no text: CheckPluginReference returns on them before it writes the
    // summary.
    default: return "";
    }
}

// Follows the reference as FindPlugin left it: where the name comes from, whether openBVE finds
// the file, whether BVE 4 finds the same one, and what the file is. The summary names the plug-in
// only when all of that ends in a 32-bit DLL or a .NET assembly.
void CheckPluginReference(const std::filesystem::path& folder, const PluginReference& ref, FolderFindings& out,
                          std::vector<std::string>& summary)
{
    // Does not return: FindPlugin has gone on to ats.cfg by then, so what that file gives is
    // reported as well.
    if (!ref.trainXmlMissed.empty()) {
        Finding& f = out.Of(InFolder(folder, ref.trainXmlMissed))
                         .Add(ref.trainXmlLine, Code::FP205,
                              "<Plugin> names " + Quoted(ref.trainXmlName) + ", which is not there");
        Note(f, ref.trainXmlLine, "openBVE reads ats.cfg instead");
    }
    if (ref.source.empty()) {
        Finding& f = out.Of("").Add(0, Code::FP200, "no train.xml <Plugin> and no ats.cfg name a plug-in");
        Note(f, 0, "openBVE loads its built-in safety system, and BVE 4 runs the train with none");
        return;
    }
    const std::string source = InFolder(folder, ref.sourcePath);
    Findings& here = out.Of(source);
    const NameReading& o = ref.openBve;
    // Asked before the empty result, because a refused path has no found file either and would
    // otherwise be reported as merely missing.
    if (o.fault != PathFault::None) {
        Finding& f = here.Add(o.line, Code::FP203,
                              Quoted(o.name) + (o.fault == PathFault::DriveLetter ? " begins with a drive letter"
                                                                                  : " holds a character openBVE refuses"));
        Note(f, o.line, "openBVE says the plug-in path is malformed and uses its built-in safety system");
    } else if (o.found.empty()) {
        // joined is also true for a short file of one line, where nothing was run together, so the
        // number of non-empty lines decides.
        const bool joinedLines = ref.joined && ref.atsCfgLines.size() > 1;
        const bool comment = o.name.find(';') != std::string::npos;
        const bool spaces = !o.name.empty() && (o.name.front() == ' ' || o.name.back() == ' ' || o.name.back() == '\t');
        if (ref.source != "train.xml" && (joinedLines || comment || spaces)) {
            // Several causes can hold at once, and the first one here is named: joined lines, then
            // a comment, then spaces. Curing the joined lines comes first, since the other two are
            // judged on the joined name.
            std::string why = joinedLines ? "its " + std::to_string(ref.atsCfgLines.size()) + " lines joined"
                              : comment   ? "the comment kept"
                                          : "the spaces kept";
            Finding& f = here.Add(joinedLines ? ref.atsCfgLines[1] : o.line, Code::FP201,
                                  "openBVE looks for the file " + Quoted(o.name) + ", " + why + ", and finds none");
            Note(f, joinedLines ? ref.atsCfgLines[1] : o.line,
                 "openBVE uses its built-in safety system; make ats.cfg one line naming the plug-in");
        } else {
            Finding& f = here.Add(o.line, Code::FP204, Quoted(o.name) + " is not in the train folder");
            Note(f, o.line, "openBVE says the plug-in could not be found and uses its built-in safety system");
        }
    }
    /* BVE 4 reads ats.cfg alone; it matters only where openBVE finds the plug-in, or that error leads. */
    if (!o.found.empty() && !ref.atsCfg.empty() && ref.bve4.found != o.found) {
        const NameReading& b = ref.bve4;
        out.Of(InFolder(folder, ref.atsCfg))
            .Add(1, Code::FP202, "BVE 4 takes line 1, " + Shown(b.name) +
                                     (b.found.empty() ? ", which names no file"
                                                      : ", another file than openBVE's " + Quoted(o.name)));
    }
    // What follows is about the file itself, and a name that leads nowhere has been reported
    // above.
    if (o.found.empty())
        return;
    const std::string lib = InFolder(folder, o.found);
    switch (ref.binary) {
    case PluginBinary::Unreadable:
    case PluginBinary::Unknown:
    case PluginBinary::Missing:
        Note(here.Add(o.line, Code::FP206, Quoted(lib) + " is no plug-in library"), o.line,
             ref.binary == PluginBinary::Unknown ? "it is neither a Windows DLL nor a shared library"
                                                 : "it cannot be read, or is cut short");
        return;
    case PluginBinary::Win64:
        Note(here.Add(o.line, Code::FP207, Quoted(lib) + " is a 64-bit Windows DLL"), o.line,
             "openBVE refuses it as of an unsupported binary format, and BVE 4 cannot load it; name the 32-bit "
             "build");
        return;
    case PluginBinary::Linux:
        Note(here.Add(o.line, Code::FP208, Quoted(lib) + " is a Linux shared library"), o.line,
             "no simulator loads it through " + ref.source + "; name the 32-bit Windows ATS.dll");
        return;
    default: break;
    }
    // Reached for Win32 and DotNet alone, the kinds for which BinaryText has a text.
    summary.push_back("the plug-in: " + lib + ", named by " + source + " line " + std::to_string(o.line) + ": " +
                      BinaryText(ref.binary));
    if (ref.atsCfg.empty())
        summary.push_back("no ats.cfg: BVE 4, which reads no train.xml, runs the train without the plug-in");
    if (FoundInOtherCase(folder, o.name))
        summary.push_back("the plug-in is named " + Quoted(o.name) + " and found as " + Quoted(lib) +
                          " in another letter case, as openBVE and Windows find it");
}

/* The panel against the elements the plug-in writes. */
void CheckPanel(const std::filesystem::path& folder, const PanelReads& panel, const std::vector<Written>& written,
                const std::string& config, FolderFindings& out, std::vector<std::string>& summary)
{
    if (panel.panel.empty() && panel.objects.empty()) {
        summary.push_back("the panel: none (no panel.xml, panel.animated, panel2.cfg or panel.cfg)");
        return;
    }
    if (!panel.panel.empty())
        summary.push_back("the panel: " + InFolder(folder, panel.panel));
    // Holds pointers into written, which must stay unchanged while the map is in use.
    std::map<int, std::vector<const Written*>> byElement;
    for (const Written& w : written)
        byElement[w.element].push_back(&w);
    // Takes only well-formed indices from 0 to 255. An element whose sole reader was rejected is
    // therefore still reported as shown by nothing.
    std::set<int> read;
    /* An element of a function that reads several indices is one element: its own findings come once. */
    std::set<std::pair<std::string, int>> elementsSeen;
    for (const PanelRead& r : panel.reads) {
        Findings& f = out.Of(InFolder(folder, r.file));
        const std::string what = r.bySubject ? "Subject " + Quoted(r.subject) : "the function";
        // First of the tests, since openBVE rejects the whole function, whatever its index is.
        if (r.atsInInfix) {
            Note(f.Add(r.line, Code::FP217, "ats[" + std::to_string(r.index) + "] in an infix function"), r.line,
                 "openBVE rejects the function and the element is not animated; write pluginState[" +
                     std::to_string(r.index) + "]");
            continue;
        }
        // The index of a malformed read is not what the author wrote, so the range and element
        // tests below would mislead.
        if (r.malformed) {
            Note(f.Add(r.line, Code::FP216, what + " is no plug-in index openBVE reads as written"), r.line,
                 r.file.extension() == ".xml" ? "openBVE refuses it and shows the constant 0"
                                              : "openBVE reads it as index 0");
            continue;
        }
        if (r.index < 0 || r.index > 255) {
            Note(f.Add(r.line, Code::FP210, what + " reads index " + std::to_string(r.index) +
                                                ", which a Win32 plug-in never writes"),
                 r.line, "it reads 0 all run");
            continue;
        }
        read.insert(r.index);
        auto found = byElement.find(r.index);
        // A valid index nobody writes. It is kept apart from the range test above, because here
        // the cure may lie in the configuration as well as in the panel.
        if (found == byElement.end()) {
            Note(f.Add(r.line, Code::FP210, what + " reads element " + std::to_string(r.index) +
                                                ", which the configuration fits to nothing"),
                 r.line, "it reads 0 all run");
            continue;
        }
        // Where several keys write one element, the messages name the first and the range tests
        // use its range.
        const Written& w = *found->second.front();
        // File and section line together stand for one panel element; insert tells whether this is
        // its first read. Rejected reads have left the loop by now, so an element whose first
        // index is unfitted is still checked at its first fitted one.
        const bool firstOfElement = elementsSeen.insert({r.file.string(), r.sectionLine}).second;
        if (firstOfElement && r.imageMissing && r.type != ElementType::Function && r.type != ElementType::DigitalGauge)
            Note(f.Add(r.sectionLine, Code::FP218, "the " + w.name + "'s image " + Quoted(r.image) + " is not there"),
                 r.sectionLine, "openBVE skips the element");
        // Left to a Subject that reads the element itself: a function may well turn a wider range
        // into 0 or 1. An element that reads 0 to 2, such as the reverser, is reported.
        if (r.type == ElementType::PilotLamp && r.bySubject && (w.lo != 0 || w.hi != 1 || !w.bounded))
            Note(f.Add(r.line, Code::FP212, "a pilot lamp on element " + std::to_string(r.index) + ", the " + w.name +
                                                ", which " + ValuesText(w)),
                 r.line, "the lamp shows only while the element reads exactly 1");
        if (r.type == ElementType::DigitalNumber && firstOfElement) {
            // Written as a negated "above 0" so that a value that is not a number is caught along
            // with 0 and negative ones. It also guards the division below.
            if (!(r.interval > 0.0)) {
                Note(f.Add(r.sectionLine, Code::FP214,
                           r.hasInterval ? "a digital number whose Interval is not above 0" : "a digital number without an Interval"),
                     r.sectionLine, "openBVE cannot count its frames and cancels the loading of the train");
            } else if (r.imageHeight > 0 && r.bySubject) {   /* a function's result is the frame, not the value */
                // An image 320 high with an Interval of 32 holds 10 frames, for the values 0 to 9.
                // The cap keeps a tiny Interval from giving a quotient too large for the integer.
                long long frames = static_cast<long long>(std::min(std::floor(r.imageHeight / r.interval), 1e9));
                // With a digit suffix the digit's own range replaces the element's: digit 0 reads
                // 0 to 9, while a higher digit can also read 10 and needs an eleventh frame. With
                // 10 frames digit 0 fits and digit 1 is reported.
                long long lo = r.digit >= 0 ? 0 : w.lo, hi = r.digit > 0 ? 10 : r.digit == 0 ? 9 : w.hi;
                // A single digit has a top even when the element behind it counts on without one.
                bool bounded = r.digit >= 0 || w.bounded;
                // Frames are numbered from 0, so the last is frames - 1. Negative values have no
                // frame either.
                if (!bounded || lo < 0 || hi > frames - 1) {
                    std::string shown = r.digit >= 0 ? "a digit that reads 0 to " + std::to_string(hi) : ValuesText(w);
                    Note(f.Add(r.sectionLine, Code::FP213,
                               "a digital number of " + Plural(static_cast<size_t>(std::max(frames, 0LL)), "frame", "frames") + " for the " + w.name + ", " +
                                   shown),
                         r.sectionLine,
                         !bounded ? "a value past the last frame hides it; read one digit with a \"d0\" suffix"
                                  : "a value past the last frame hides the element");
                }
            }
        }
        const bool gauge = r.type == ElementType::Needle || r.type == ElementType::LinearGauge ||
                           r.type == ElementType::DigitalGauge;
        // A digit suffix or a function changes the value before the gauge sees it, so the
        // element's range says nothing about those.
        if (gauge && r.bySubject && r.digit < 0) {
            // Asked first, since a gauge without a range would otherwise be reported as merely too
            // narrow.
            if (r.minimum == r.maximum)
                Note(f.Add(r.sectionLine, Code::FP215, "a gauge for the " + w.name + " whose Minimum and Maximum are "
                                                           "both " + Shortest(r.minimum)),
                     r.sectionLine, "it has no range; set Minimum and Maximum");
            else if (w.bounded && (w.lo < std::min(r.minimum, r.maximum) || w.hi > std::max(r.minimum, r.maximum)))
                Note(f.Add(r.sectionLine, Code::FP215, "a gauge from " + Shortest(r.minimum) + " to " +
                                                           Shortest(r.maximum) + " for the " + w.name + ", which " +
                                                           ValuesText(w)),
                     r.sectionLine, "values outside the range turn it past its ends");
        }
    }
    for (const Written& w : written)
        if (read.count(w.element) == 0)
            Note(out.Of(config).Add(w.line, Code::FP211, "element " + std::to_string(w.element) + ", the " + w.name +
                                                             ", is shown by no panel element"),
                 w.line, "the driver never sees it; bind a panel element to ats" + std::to_string(w.element));
}

// Joins the sounds played with the files attached, by index. It fills heard with a row for each
// sound played, silent or not, and puts a finding on the configuration, the sound table or the
// folder's other sound files, wherever the cure lies.
void CheckSounds(const std::filesystem::path& folder, const SoundTable& table, const std::vector<Played>& played,
                 const std::string& config, FolderFindings& out, std::vector<HeardSound>& heard,
                 std::vector<std::string>& summary)
{
    summary.push_back("the sounds: " + (table.file.empty() ? std::string("no sound.cfg or sound.xml")
                                                           : InFolder(folder, table.file)));
    std::set<int> playedIndices;
    for (const Played& p : played) {
        playedIndices.insert(p.index);
        // Begins as heard; the two branches below change that where no file is attached or the
        // attached one is missing.
        HeardSound h{p.index, p.name, p.loops ? "loops" : "once", "", "heard"};
        auto it = table.attached.find(p.index);
        if (it == table.attached.end()) {
            h.heard = "silent: no file";
            // Reported on the configuration, since no line of a sound table speaks of this index.
            Note(out.Of(config).Add(p.line, Code::FP220, "sound " + std::to_string(p.index) + ", the " + p.name +
                                                             ", has no file"),
                 p.line, table.file.empty() ? "give the train a sound.cfg with " + std::to_string(p.index) +
                                                  " = FILE in [Ats]"
                                            : "attach one in " + InFolder(folder, table.file));
        } else {
            // The name is kept even when its file is missing, so that the table shows what was
            // looked for.
            h.file = it->second.name;
            if (it->second.file.empty()) {
                h.heard = "silent: no such file";
                Note(out.Of(InFolder(folder, it->second.source))
                         .Add(it->second.line, Code::FP221, Quoted(it->second.name) + ", the " + p.name +
                                                                ", is not in the train folder"),
                     it->second.line, "openBVE warns at loading and plays silence");
            }
        }
        heard.push_back(h);
    }
    // The sounds come in the order of the keys. A stable sort keeps that order between two sounds
    // that share an index.
    std::stable_sort(heard.begin(), heard.end(), [](const HeardSound& a, const HeardSound& b) { return a.index < b.index; });
    // An entry without a source has no file and line to sit on, so it is passed over.
    for (const auto& [index, a] : table.attached)
        if (!a.source.empty() && playedIndices.count(index) == 0)
            Note(out.Of(InFolder(folder, a.source))
                     .Add(a.line, Code::FP223, Quoted(a.name) + " is attached to sound " + std::to_string(index) +
                                                   ", which the plug-in never plays"),
                 a.line, "it is never heard");
    // One finding for the whole block, with the files it sets aside joined by commas.
    if (!table.droppedDefaults.empty()) {
        std::string files;
        for (const std::string& d : table.droppedDefaults)
            files += (files.empty() ? "" : ", ") + d;
        Note(out.Of(InFolder(folder, table.file)).Add(table.xmlBlockLine, Code::FP222,
                                                       "the <ATS> block sets aside the default " + files),
             table.xmlBlockLine, "openBVE no longer plays the default files; attach them in the block");
    }
}

// Checks train.dat by itself first, then the configuration's values against it. config may be
// null, in which case the second half is left out; configFile is used only along with it.
void CheckTrainDat(const std::filesystem::path& folder, const CheckResult* config, const std::string& configFile,
                   FolderFindings& out, std::vector<std::string>& summary)
{
    std::filesystem::path file = FindInFolder(folder, "train.dat");
    std::string bytes, reason;
    if (file.empty() || !ReadInputFile(file, bytes, reason)) {
        // Put on the folder, as there is no file to name. A train.dat that exists but cannot be
        // read ends here too.
        Note(out.Of("").Add(0, Code::FP230, "the folder has no train.dat"), 0, "openBVE refuses the folder");
        return;
    }
    const std::string name = InFolder(folder, file);
    TrainDat dat = ReadTrainDat(bytes);
    // Notches and curves of a refused file mean nothing, so no further test is made on it.
    if (!dat.accepted) {
        Note(out.Of(name).Add(dat.headerLine, Code::FP230,
                              dat.header.empty() ? "train.dat is empty"
                                                 : Quoted(dat.header) + " is no header openBVE knows"),
             dat.headerLine, "openBVE refuses the folder");
        return;
    }
    VehicleSpecs s = SpecsOf(dat);
    summary.push_back("train.dat: openBVE sends the plug-in " + std::to_string(s.brakeNotches) + " brake notches, " +
                      std::to_string(s.powerNotches) + " power notches, ATS notch " + std::to_string(s.atsNotch) +
                      ", B67 notch " + std::to_string(s.b67Notch) + ", " + std::to_string(s.cars) +
                      (s.cars == 1 ? " car" : " cars"));
    // Curves belong to notches from 1 up, so the first notch without one is the number of curves
    // plus 1. With 5 power notches, 3 curves give "power notches 4 to 5 have" and 4 curves give
    // "power notch 5 has".
    if (static_cast<int>(dat.curves.size()) < dat.powerNotches) {
        int first = static_cast<int>(dat.curves.size()) + 1;
        std::string notches = first == dat.powerNotches
                                  ? "power notch " + std::to_string(first) + " has"
                                  : "power notches " + std::to_string(first) + " to " + std::to_string(dat.powerNotches) +
                                        " have";
        Note(out.Of(name).Add(dat.powerNotchesLine, Code::FP231,
                              notches + " no acceleration curve: #ACCELERATION has " +
                                  Plural(dat.curves.size(), "line", "lines")),
             dat.powerNotchesLine, "openBVE gives no traction in them");
    }
    if (config == nullptr)
        return;
    // Keys that hold one value per power notch. The temperature's rates join them only in mode 1,
    // where they go by notch.
    std::vector<int> perNotch = {OPT_ViglAcknCycl, OPT_Amps, OPT_TankUsagRate};
    if (Value(*config, OPT_TempRiseMode) == 1)
        perNotch.push_back(OPT_TempRiseRate);
    for (int key : perNotch) {
        size_t n = Values(*config, key).size();
        if (LineOf(*config, key) > 0 && n > static_cast<size_t>(dat.powerNotches) + 1)
            Note(out.Of(configFile).Add(LineOf(*config, key), Code::FP232,
                                        QuotedKey(key) + " has " + std::to_string(n) + " values, for notches 0 to " +
                                            std::to_string(n - 1) + "; train.dat has " +
                                            Plural(static_cast<size_t>(dat.powerNotches), "power notch", "power notches")),
                 LineOf(*config, key), "the values past notch " + std::to_string(dat.powerNotches) + " are never used");
    }
    for (const KeyReference& ref : KeyReferences()) {
        const auto& v = Values(*config, ref.key);
        // Looks at up to three values of a key, each by its own kind, since a key may mix key
        // numbers with other values.
        for (size_t k = 0; k < v.size() && k < 3; ++k) {
            if (KindOf(ref, static_cast<int>(k)) != ValueKind::Key || v[k] <= DESK_KEY_LAST || LineOf(*config, ref.key) == 0)
                continue;
            // The order matters: 35 and 36 lie inside the range up to 38 and must be picked out
            // before it. What remains is 16 to 19 for the security keys, 20 to 38 for openBVE's
            // own commands, and 39 up for nothing.
            std::string sent = v[k] == 35 ? "openBVE sends 35 for the left doors (F5)"
                               : v[k] == 36 ? "openBVE sends 36 for the right doors (F6)"
                               : v[k] <= 19 ? "openBVE sends it only from a security key the player assigns"
                               : v[k] <= 38 ? "openBVE sends it for one of its own commands"
                                            : "no host sends it";
            Note(out.Of(configFile).Add(LineOf(*config, ref.key), Code::FP233,
                                        QuotedKey(ref.key) + " takes key " + std::to_string(v[k]) +
                                            ", which no desk key sends"),
                 LineOf(*config, ref.key), "BVE sends keys 0 to 15 only; " + sent);
        }
    }
}

// Counts afresh on each call, so the result follows IgnoreFolderCodes when that has changed the
// diagnostics.
int Count(const FolderCheck& c, const char* severity)
{
    int n = 0;
    for (const FileFindings& f : c.files)
        for (const Diagnostic& d : f.diagnostics)
            n += d.severity == severity;
    return n;
}

// Gives the folder's own name for a finding put on "", and adds a slash only where name does not
// end in one: "train" and "train/" both give "train/ats.cfg".
std::string PathIn(const std::string& name, const std::string& file)
{
    if (file.empty())
        return name;
    return name.empty() || name.back() == '/' || name.back() == '\\' ? name + file : name + "/" + file;
}

} // namespace

int FolderCheck::Errors() const { return Count(*this, "error"); }
int FolderCheck::Warnings() const { return Count(*this, "warning"); }

// Runs the checks in the order the files should appear in the report, since the first mention of a
// file in out fixes its place. Throws Error for a folder without train.dat, ats.cfg and train.xml;
// other trouble with the folder's files becomes a finding where these checks cover it.
FolderCheck CheckTrainFolder(const std::filesystem::path& folder)
{
    /* A folder with none of a train's files is no train folder: most likely the wrong folder was named. */
    if (FindInFolder(folder, "train.dat").empty() && FindInFolder(folder, "ats.cfg").empty() &&
        FindInFolder(folder, "train.xml").empty())
        throw Error(Utf8(folder), 0, "is a folder with no train.dat, ats.cfg or train.xml in it");
    FolderCheck check;
    FolderFindings out;
    PluginReference ref = FindPlugin(folder);
    CheckPluginReference(folder, ref, out, check.summary);

    // For other kinds CheckPluginReference has reported the plug-in already, and a configuration
    // nobody loads is not worth checking.
    const bool loads = ref.binary == PluginBinary::Win32 || ref.binary == PluginBinary::DotNet;
    if (loads && ref.configuration.empty()) {
        Note(out.Of(InFolder(folder, ref.sourcePath))
                 .Add(ref.line, Code::FP209, "no " + ref.configurationName + " beside " + InFolder(folder, ref.openBve.found)),
             ref.line, "the plug-in keeps every key's default and fits no lamp or sound");
    }
    if (loads && !ref.configuration.empty()) {
        check.hasConfiguration = true;
        check.configurationFile = InFolder(folder, ref.configuration);
        check.configuration = CheckConfig(ref.configuration);
        check.summary.push_back("its configuration: " + check.configurationFile);
        // Called for its effect alone: it reserves the file's place ahead of the panel and the
        // sounds. It also makes sure that the loop below finds an entry to put the configuration's
        // own findings in, even when no check of the folder adds one.
        out.Of(check.configurationFile);
    }
    /* The panel and the sounds are checked against what the configuration fits: without one, FP209 says it all. */
    const CheckResult* config = check.hasConfiguration ? &check.configuration : nullptr;
    // config points into check, so check.configuration has to stay as it is until the last use
    // below.
    if (config != nullptr) {
        CheckPanel(folder, ReadPanel(folder), WrittenElements(*config), check.configurationFile, out, check.summary);
        CheckSounds(folder, ReadSounds(folder), PlayedSounds(*config), check.configurationFile, out, check.sounds,
                    check.summary);
    }
    // Runs without a configuration as well, since openBVE needs train.dat whatever the plug-in
    // does.
    CheckTrainDat(folder, config, check.configurationFile, out, check.summary);

    check.files = out.Done();
    if (config != nullptr)
        for (FileFindings& f : check.files)
            if (f.file == check.configurationFile) {
                /* The configuration's own findings first, as a check of the file alone gives them. */
                std::vector<Diagnostic> all = check.configuration.diagnostics;
                // Works on a copy, so check.configuration keeps its own diagnostics without the
                // folder's.
                all.insert(all.end(), f.diagnostics.begin(), f.diagnostics.end());
                f.diagnostics = all;
            }
    // Files that were only given a place, with nothing found in them, are dropped last, once the
    // configuration's findings are in.
    check.files.erase(std::remove_if(check.files.begin(), check.files.end(),
                                     [](const FileFindings& f) { return f.diagnostics.empty(); }),
                      check.files.end());
    return check;
}

// Writes the summary, the findings, the table of sounds if there are any, and the count, in that
// order. name is put before each file, so that the paths lead from where the user stands.
std::string FormatFolderText(const std::string& name, const FolderCheck& check)
{
    std::ostringstream out;
    for (const std::string& s : check.summary)
        out << name << ": " << s << '\n';
    for (const FileFindings& f : check.files)
        for (const Diagnostic& d : f.diagnostics)
            out << DiagnosticLine(PathIn(name, f.file), d);
    if (!check.sounds.empty()) {
        // The columns start as wide as their headings, "sound" and "file", and grow to the longest
        // entry.
        size_t sw = 5, fw = 4;
        for (const HeardSound& h : check.sounds)
            sw = std::max(sw, h.sound.size()), fw = std::max(fw, h.file.size());
        out << "What the driver hears of the plug-in's sounds:\n";
        auto row = [&](const std::string& i, const std::string& s, const std::string& how, const std::string& f,
                       const std::string& heard) {
            // Pads by hand, with lengths counted in bytes. sw and fw cover the longest entry, so
            // those differences stay at 2 or more. how must not be longer than 7 characters, or
            // the unsigned difference would wrap round; "plays", "loops" and "once" fit.
            out << "  " << i << std::string(7 - std::min<size_t>(i.size(), 6), ' ') << s
                << std::string(sw + 2 - s.size(), ' ') << how << std::string(7 - how.size(), ' ') << f
                << std::string(fw + 2 - f.size(), ' ') << heard << '\n';
        };
        row("index", "sound", "plays", "file", "heard");
        for (const HeardSound& h : check.sounds)
            row(std::to_string(h.index), h.sound, h.how, h.file.empty() ? "-" : h.file, h.heard);
    }
    out << CountLine(name, check.Errors(), check.Warnings());
    return out.str();
}

std::string FormatFolderJson(const std::string& name, const FolderCheck& check)
{
    // The ordered kind keeps the fields in the order they are set here; the plain one would sort
    // them by name.
    nlohmann::ordered_json doc;
    doc["folder"] = name;
    doc["summary"] = check.summary;
    doc["diagnostics"] = nlohmann::ordered_json::array();
    for (const FileFindings& f : check.files)
        for (const Diagnostic& d : f.diagnostics) {
            nlohmann::ordered_json entry;
            entry["file"] = PathIn(name, f.file);
            AddDiagnosticJson(entry, d);
            doc["diagnostics"].push_back(entry);
        }
    doc["sounds"] = nlohmann::ordered_json::array();
    // A sound without a file gets null, where the text table prints "-". One whose file is missing
    // keeps the name that was looked for.
    for (const HeardSound& h : check.sounds)
        doc["sounds"].push_back({{"index", h.index}, {"sound", h.sound}, {"plays", h.how},
                                 {"file", h.file.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(h.file)},
                                 {"heard", h.heard}});
    doc["configuration"] = check.hasConfiguration ? nlohmann::ordered_json(PathIn(name, check.configurationFile))
                                                  : nlohmann::ordered_json(nullptr);
    // Names and paths come from the train's files and may hold bytes that are not valid UTF-8. The
    // replace handler writes a substitute character for them, where the default would throw and
    // lose the whole report.
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void IgnoreFolderCodes(FolderCheck& check, const std::vector<std::string>& codes)
{
    for (FileFindings& f : check.files) {
        // IgnoreCodes works on a CheckResult, so each file's diagnostics are moved into an empty
        // one and back. check.configuration is not touched.
        CheckResult r;
        r.diagnostics = std::move(f.diagnostics);
        IgnoreCodes(r, codes);
        f.diagnostics = std::move(r.diagnostics);
    }
}

// Decides from the counts as they stand, so codes must be ignored before this is asked. Warnings
// fail the check only under strict.
int FolderStatus(const FolderCheck& check, bool strict)
{
    if (check.Errors() > 0 || (strict && check.Warnings() > 0))
        return EXIT_FAILED;
    return EXIT_OK;
}

} // namespace footplate
