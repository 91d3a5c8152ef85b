/*
** The cab's readings of the plug-in's panel (see panel.h).
**
** panel2.cfg: "[Section]" and "Key = Value" lines, ";" a comment anywhere;
** only the first of a key in a section counts. A Subject is lower-cased; a
** "dN" at its end picks a digit; "atsN" reads index N, and "ats" followed by
** anything but a whole number reads index 0. A Function (infix) reads
** pluginState[N]; ats[N] is not a function there and is refused. Animated
** files read the index in their function keys: pluginState[N] in infix, "N
** pluginstate" or "N ats" in keys whose name holds "RPN".
*/
#include "panel.h"

#include "common/files.h"
#include "common/text.h"
#include "folder.h"
#include "scan.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

namespace footplate {

namespace {

/* The built-in Japanese plug-in's ATC display, which panel files name "atc". */
constexpr int ATC_INDEX = 271;

/* A function's argument as the index it reads: rounded, and far outside 0 to
   255 (where it reads 0 all the same) held at -1 so that it stays a number. */
int IndexOf(const char* text)
{
    double v = std::nearbyint(std::strtod(text, nullptr));
    return v >= 0.0 && v <= 1e6 ? static_cast<int>(v) : -1;
}

bool WholeInt(const std::string& s, int& value)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < -2147483647L || v > 2147483647L || std::isspace(static_cast<unsigned char>(s[0])))
        return false;
    value = static_cast<int>(v);
    return true;
}

/* Reads a Subject into r; false when it names no plug-in index. */
bool ReadSubject(const std::string& written, PanelRead& r)
{
    std::string s = Lower(Trim(written));
    size_t d = s.find_last_not_of("0123456789");
    if (d != std::string::npos && d + 1 < s.size() && s[d] == 'd' && d > 0) {
        r.digit = std::atoi(s.c_str() + d + 1);
        s.erase(d);
    }
    r.subject = Trim(written);
    if (s == "atc") {
        r.index = ATC_INDEX;
        return true;
    }
    if (s.rfind("ats", 0) != 0)
        return false;
    int n = 0;
    r.malformed = !WholeInt(s.substr(3), n);
    r.index = r.malformed ? 0 : n;
    return true;
}

/* The plug-in indices an infix or postfix function reads, each as a read at line. */
void ReadFunction(const std::string& text, bool postfix, PanelRead base, std::vector<PanelRead>& out)
{
    const std::string s = Lower(text);
    base.type = ElementType::Function;
    base.bySubject = false;
    base.subject = Trim(text);
    if (postfix) {
        std::istringstream in(s);
        std::string token, previous;
        while (in >> token) {
            if ((token == "pluginstate" || token == "ats") && !previous.empty()) {
                PanelRead r = base;
                r.index = IndexOf(previous.c_str());
                out.push_back(r);
            }
            previous = token;
        }
        return;
    }
    for (size_t at = s.find("pluginstate["); at != std::string::npos; at = s.find("pluginstate[", at + 1)) {
        PanelRead r = base;
        r.index = IndexOf(s.c_str() + at + 12);
        out.push_back(r);
    }
    for (size_t at = s.find("ats["); at != std::string::npos; at = s.find("ats[", at + 1)) {
        if (at > 0 && std::isalnum(static_cast<unsigned char>(s[at - 1])))
            continue;
        PanelRead r = base;
        r.atsInInfix = true;
        r.index = IndexOf(s.c_str() + at + 4);
        out.push_back(r);
    }
}

const std::map<std::string, ElementType> ELEMENTS = {
    {"pilotlamp", ElementType::PilotLamp},         {"needle", ElementType::Needle},
    {"digitalnumber", ElementType::DigitalNumber}, {"digitalgauge", ElementType::DigitalGauge},
    {"lineargauge", ElementType::LinearGauge},
};

struct Section {
    std::string name;
    int line = 0;
    std::map<std::string, std::pair<std::string, int>> keys;   /* first value of each key, and its line */
};

/* An element's reads from its keys: the subject or function, and what showing the value needs. */
void ReadElement(const std::filesystem::path& file, const std::filesystem::path& dir, ElementType type, int line,
                 const std::map<std::string, std::pair<std::string, int>>& keys, std::vector<PanelRead>& out)
{
    PanelRead base;
    base.file = file;
    base.sectionLine = line;
    base.type = type;
    auto key = [&](const char* name) { return keys.find(name); };
    if (auto it = key("daytimeimage"); it != keys.end()) {
        base.image = Trim(it->second.first);
        std::filesystem::path image = FindInFolder(dir, base.image);
        base.imageMissing = image.empty();
        base.imageHeight = image.empty() ? -1 : ImageHeight(image);
    } else {
        base.imageMissing = type != ElementType::DigitalGauge;
    }
    if (auto it = key("interval"); it != keys.end()) {
        base.hasInterval = true;
        base.interval = std::strtod(it->second.first.c_str(), nullptr);
    }
    base.minimum = 0.0;
    base.maximum = type == ElementType::LinearGauge ? 0.0 : 1000.0;
    if (auto it = key("minimum"); it != keys.end())
        base.minimum = std::strtod(it->second.first.c_str(), nullptr);
    if (auto it = key("maximum"); it != keys.end())
        base.maximum = std::strtod(it->second.first.c_str(), nullptr);
    if (auto it = key("function"); it != keys.end()) {
        base.line = it->second.second;
        std::vector<PanelRead> reads;
        ReadFunction(it->second.first, false, base, reads);
        for (PanelRead& r : reads)
            r.type = r.atsInInfix ? ElementType::Function : type;
        out.insert(out.end(), reads.begin(), reads.end());
        return;
    }
    if (auto it = key("subject"); it != keys.end()) {
        PanelRead r = base;
        r.line = it->second.second;
        r.bySubject = true;
        if (ReadSubject(it->second.first, r))
            out.push_back(r);
    }
}

void ReadPanel2(const std::filesystem::path& file, PanelReads& panel)
{
    std::string bytes, reason;
    if (!ReadInputFile(file, bytes, reason))
        return;
    std::vector<Section> sections;
    std::vector<std::string> lines = LinesOf(bytes);
    for (size_t k = 0; k < lines.size(); ++k) {
        std::string line = Trim(lines[k].substr(0, lines[k].find(';')));
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']') {
            Section s;
            for (char c : Lower(line.substr(1, line.size() - 2)))
                if (c != ' ')
                    s.name += c;
            while (!s.name.empty() && std::isdigit(static_cast<unsigned char>(s.name.back())))
                s.name.pop_back();
            s.line = static_cast<int>(k + 1);
            sections.push_back(s);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || sections.empty())
            continue;
        std::string name;
        for (char c : Lower(line.substr(0, eq)))
            if (c != ' ' && c != '\t')
                name += c;
        sections.back().keys.emplace(name, std::make_pair(Trim(line.substr(eq + 1)), static_cast<int>(k + 1)));
    }
    for (const Section& s : sections)
        if (auto it = ELEMENTS.find(s.name); it != ELEMENTS.end())
            ReadElement(file, file.parent_path(), it->second, s.line, s.keys, panel.reads);
}

/* An animated object's function keys. */
void ReadAnimated(const std::filesystem::path& file, PanelReads& panel)
{
    std::string bytes, reason;
    if (!ReadInputFile(file, bytes, reason))
        return;
    std::vector<std::string> lines = LinesOf(bytes);
    for (size_t k = 0; k < lines.size(); ++k) {
        std::string line = Trim(lines[k].substr(0, lines[k].find(';')));
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = Lower(Trim(line.substr(0, eq)));
        if (key.find("function") == std::string::npos)
            continue;
        PanelRead base;
        base.file = file;
        base.line = base.sectionLine = static_cast<int>(k + 1);
        ReadFunction(line.substr(eq + 1), key.find("rpn") != std::string::npos, base, panel.reads);
    }
}

/* panel.xml: each element block with its leaf keys, read as panel2.cfg's keys. */
void ReadPanelXml(const std::filesystem::path& file, PanelReads& panel)
{
    std::string text, reason;
    if (!ReadInputFile(file, text, reason))
        return;
    const std::string lower = Lower(text);
    const LineIndex lines(text);
    for (const auto& [name, type] : ELEMENTS) {
        const std::string open = "<" + name + ">", close = "</" + name + ">";
        /* Elements do not nest: the next one is looked for after this one's end. */
        for (size_t b = lower.find(open), e = 0; b != std::string::npos; b = lower.find(open, e)) {
            e = lower.find(close, b);
            if (e == std::string::npos)
                break;
            const std::string_view block = std::string_view(lower).substr(0, e);
            std::map<std::string, std::pair<std::string, int>> keys;
            size_t at = b + open.size();
            while (true) {
                size_t lt = block.find('<', at);
                if (lt == std::string::npos)
                    break;
                size_t gt = block.find('>', lt);
                if (gt == std::string::npos)
                    break;
                /* A leaf is <tag>text</tag>, with no other tag between: anything else is passed over. */
                std::string tag(block.substr(lt + 1, gt - lt - 1));
                size_t end = block.find('<', gt);
                if (tag.empty() || tag[0] == '/' || end == std::string::npos ||
                    block.substr(end, tag.size() + 3) != "</" + tag + ">") {
                    at = gt + 1;
                    continue;
                }
                keys.emplace(tag, std::make_pair(Trim(text.substr(gt + 1, end - gt - 1)), lines.At(gt + 1)));
                at = end + tag.size() + 3;
            }
            std::vector<PanelRead> reads;
            ReadElement(file, file.parent_path(), type, lines.At(b), keys, reads);
            for (PanelRead& r : reads)
                if (r.bySubject && (r.index < 0 || r.index > 255) && r.index != ATC_INDEX)
                    r.malformed = true;   /* panel.xml refuses atsN past 255: the constant 0 */
            panel.reads.insert(panel.reads.end(), reads.begin(), reads.end());
        }
    }
}

/* The car objects of extensions.cfg ([Car i] Object =, [Exterior] i =) that are animated files. */
void ReadCarObjects(const std::filesystem::path& folder, PanelReads& panel)
{
    std::filesystem::path ext = FindInFolder(folder, "extensions.cfg");
    std::string bytes, reason;
    if (ext.empty() || !FindInFolder(folder, "train.xml").empty() || !ReadInputFile(ext, bytes, reason))
        return;
    std::string section;
    for (const std::string& raw : LinesOf(bytes)) {
        std::string line = Trim(raw.substr(0, raw.find(';')));
        if (line.size() > 2 && line.front() == '[') {
            section = Lower(line);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = Lower(Trim(line.substr(0, eq)));
        bool object = (section.rfind("[car", 0) == 0 && key == "object") || section == "[exterior]";
        std::string value = Trim(line.substr(eq + 1));
        if (!object || Lower(value).size() < 9 || Lower(value).rfind(".animated") != value.size() - 9)
            continue;
        std::filesystem::path file = FindInFolder(folder, value);
        if (!file.empty()) {
            panel.objects.push_back(file);
            ReadAnimated(file, panel);
        }
    }
}

} // namespace

int ImageHeight(const std::filesystem::path& image)
{
    std::ifstream in(image, std::ios::binary);
    unsigned char h[26] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (in.gcount() < 26)
        return -1;
    if (h[0] == 'B' && h[1] == 'M') {
        int32_t height = static_cast<int32_t>(h[22] | h[23] << 8 | h[24] << 16 | static_cast<uint32_t>(h[25]) << 24);
        return height < 0 ? -height : height;
    }
    if (h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G')
        return static_cast<int>(static_cast<uint32_t>(h[20]) << 24 | h[21] << 16 | h[22] << 8 | h[23]) & 0x7fffffff;
    return -1;
}

PanelReads ReadPanel(const std::filesystem::path& folder)
{
    PanelReads panel;
    for (const char* name : {"panel.xml", "panel.animated.xml"}) {
        std::filesystem::path file = FindInFolder(folder, name);
        if (!file.empty()) {
            panel.panel = file;
            ReadPanelXml(file, panel);
            break;
        }
    }
    if (panel.panel.empty()) {
        if (std::filesystem::path file = FindInFolder(folder, "panel.animated"); !file.empty()) {
            panel.panel = file;
            ReadAnimated(file, panel);
        } else if (std::filesystem::path file2 = FindInFolder(folder, "panel2.cfg"); !file2.empty()) {
            panel.panel = file2;
            ReadPanel2(file2, panel);
        } else if (std::filesystem::path file1 = FindInFolder(folder, "panel.cfg"); !file1.empty()) {
            panel.panel = file1;   /* a BVE 2 panel binds no element to a Win32 plug-in's index */
        }
    }
    ReadCarObjects(folder, panel);
    return panel;
}

} // namespace footplate
