/*
** A train folder's files and its plug-in, as openBVE finds them (see folder.h).
*/
#include "folder.h"

#include "common/files.h"
#include "common/text.h"
#include "library_kind.h"
#include "scan.h"

#include <fstream>
#include <system_error>

namespace footplate {

namespace {

/* openBVE joins a short ats.cfg whole: up to this many characters once the line breaks are gone. */
constexpr size_t ATS_CFG_JOINED_LONGEST = 260;
/* PE: the optional header's magic, and where its data directories start, by magic. */
constexpr uint32_t PE32_MAGIC = 0x10B;
constexpr uint32_t PE32_PLUS_MAGIC = 0x20B;
/* The data directory of the CLR header, which makes a PE file a .NET assembly. */
constexpr uint32_t CLR_DIRECTORY = 14;
/* Bytes of a library read to tell a .NET assembly: its headers lie well within. */
constexpr size_t HEADER_BYTES = 4096;

// Splits at either slash and drops empty parts, so leading, doubled and trailing separators
// vanish: "\a//b/" gives "a" and "b". An empty path, or one of separators alone, gives no parts,
// which Resolve takes as no file.
std::vector<std::string> PathParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

/* The entry of dir named part: exactly, else in any letter case; empty for
   none. The folder is listed rather than asked, so that the name found is
   the one on disk on every file system, letter case and all. */
std::filesystem::path Entry(const std::filesystem::path& dir, const std::string& part, bool& otherCase)
{
    std::error_code ec;
    const std::string wanted = Lower(part);
    std::filesystem::path inOtherCase;
    // ec ends the loop when the folder cannot be opened or listed further, so a missing folder
    // gives "not found" rather than an exception.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8(it->path().filename());
        if (name == part)
            return it->path();
        // The first match in another case is only remembered, since the exact name may still come
        // later in the listing and must win.
        if (inOtherCase.empty() && Lower(name) == wanted)
            inOtherCase = it->path();
    }
    // Set but not cleared here, so one loose match marks the whole path of several parts. The
    // caller starts it at false.
    otherCase = otherCase || !inOtherCase.empty();
    return inOtherCase;
}

// Walks path from folder one part at a time, at growing by the names found on disk. fault is set
// for the two refusals alone: a path that merely leads nowhere returns empty with PathFault::None.
std::filesystem::path Resolve(const std::filesystem::path& folder, const std::string& path, PathFault* fault,
                              bool& otherCase)
{
    if (fault != nullptr)
        *fault = PathFault::None;
    // Must come before the character test, which would report the colon of "C:\Ats.dll" as a bad
    // character.
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        if (fault != nullptr)
            *fault = PathFault::DriveLetter;
        return {};
    }
    if (path.find_first_of(":*?\"<>|") != std::string::npos) {
        if (fault != nullptr)
            *fault = PathFault::BadCharacter;
        return {};
    }
    std::filesystem::path at = folder;
    std::vector<std::string> parts = PathParts(path);
    if (parts.empty())
        return {};
    for (const std::string& part : parts) {
        // A part of n dots goes up n - 1 folders: "." stays, ".." goes up one, "..." goes up two.
        if (part.find_first_not_of('.') == std::string::npos) {
            for (size_t up = 1; up < part.size(); ++up)
                at = at.parent_path();
            continue;
        }
        at = Entry(at, part, otherCase);
        if (at.empty())
            return {};
    }
    std::error_code ec;
    // The walk accepts folders as parts, so the end is tested here: a path that stops at a folder
    // names no file.
    return std::filesystem::is_regular_file(at, ec) ? at : std::filesystem::path();
}

// Sets ref.source only once the named file is found, which is how FindPlugin knows whether to turn
// to ats.cfg. A name that leads nowhere leaves the trainXml fields for the report.
void ReadTrainXml(const std::filesystem::path& folder, PluginReference& ref)
{
    std::filesystem::path xml = FindInFolder(folder, "train.xml");
    std::string text, reason;
    if (xml.empty() || !ReadInputFile(xml, text, reason))
        return;
    // Tags are searched in the lowered copy while the name is cut from text, so both must keep the
    // same offsets.
    std::string lower = Lower(text);
    size_t open = lower.find("<plugin>");
    if (open == std::string::npos)
        return;
    size_t close = lower.find("</plugin>", open);
    if (close == std::string::npos)
        return;
    std::string name;
    size_t at = 0;
    if (!XmlLeaf(text, "file", open, close, name, at)) {
        at = open + 8;
        name = text.substr(at, close - at);
    }
    name = Trim(name);
    while (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        name.erase(0, 1);
    ref.trainXmlName = name;
    ref.trainXmlLine = LineAt(text, at);
    std::filesystem::path found = FindInFolder(xml.parent_path(), name);
    if (found.empty()) {
        ref.trainXmlMissed = xml;
        return;
    }
    ref.source = Utf8(xml.filename());
    ref.sourcePath = xml;
    ref.line = ref.trainXmlLine;
    ref.openBve = {name, ref.line, found, PathFault::None};
}

// Sets ref.source as soon as the file can be read, even if it names nothing, so that the finding
// sits on ats.cfg.
void ReadAtsCfg(const std::filesystem::path& folder, PluginReference& ref)
{
    std::filesystem::path cfg = FindInFolder(folder, "ats.cfg");
    std::string bytes, reason;
    if (cfg.empty() || !ReadInputFile(cfg, bytes, reason))
        return;
    ref.source = Utf8(cfg.filename());
    ref.sourcePath = cfg;
    std::vector<std::string> lines = LinesOf(bytes);

    std::string joined;
    // Nothing but the line breaks goes: spaces and comments stay part of the name. Lines "a.dll"
    // and "b.dll" become "a.dllb.dll".
    for (char c : bytes)
        if (c != '\r' && c != '\n')
            joined += c;
    if (joined.size() <= ATS_CFG_JOINED_LONGEST) {
        ref.joined = true;
        ref.openBve.name = joined;
        for (size_t k = 0; k < lines.size(); ++k)
            if (!lines[k].empty())
                ref.atsCfgLines.push_back(static_cast<int>(k + 1));
        ref.openBve.line = ref.atsCfgLines.size() == 1 ? ref.atsCfgLines[0] : 0;
    } else {
        for (size_t k = 0; k < lines.size(); ++k) {
            // In a longer file the first line with text before its ";" gives the name; blank and
            // comment-only lines are passed over.
            std::string line = lines[k].substr(0, lines[k].find(';'));
            line = Trim(line);
            if (!line.empty()) {
                ref.openBve.name = line;
                ref.openBve.line = static_cast<int>(k + 1);
                break;
            }
        }
    }
    ref.line = ref.openBve.line;
    ref.openBve.found = FindInFolder(folder, ref.openBve.name, &ref.openBve.fault);
}

/* BVE 4 reads ats.cfg's first line, whatever train.xml says. */
void ReadBve4(const std::filesystem::path& folder, PluginReference& ref)
{
    std::filesystem::path cfg = FindInFolder(folder, "ats.cfg");
    std::string bytes, reason;
    if (cfg.empty() || !ReadInputFile(cfg, bytes, reason))
        return;
    ref.atsCfg = cfg;
    std::vector<std::string> lines = LinesOf(bytes);
    // Trimmed, unlike the joined reading, so "Ats.dll " with a space after it can be found here
    // and missed there.
    ref.bve4.name = lines.empty() ? "" : Trim(lines[0]);
    ref.bve4.line = 1;
    ref.bve4.found = FindInFolder(folder, ref.bve4.name, &ref.bve4.fault);
}

// Reads a little-endian number from its last byte down: 0B 01 gives 0x10B. The caller checks that
// the bytes lie within b; more than four would not fit.
uint32_t Le(const std::string& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

/* Whether a PE file's headers hold a CLR header: the mark of a .NET assembly. */
bool HasClrHeader(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string b(HEADER_BYTES, '\0');
    in.read(b.data(), static_cast<std::streamsize>(b.size()));
    // Cut to what was read, so the bounds tests below hold for short files; one that cannot be
    // opened gives 0 bytes and false.
    b.resize(static_cast<size_t>(in.gcount()));
    if (b.size() < 0x40)
        return false;
    // The DOS header keeps the offset of the PE signature at 0x3C. The optional header follows 4
    // bytes of signature and 20 of file header.
    size_t pe = Le(b, 0x3C, 4);
    size_t optional = pe + 24;
    if (optional + 2 > b.size())
        return false;
    uint32_t magic = Le(b, optional, 2);
    // Where the number of data directories stands. An unknown magic adds 0, which the next test
    // turns away.
    size_t count = optional + (magic == PE32_MAGIC ? 92 : magic == PE32_PLUS_MAGIC ? 108 : 0);
    if (count == optional || count + 4 > b.size() || Le(b, count, 4) <= CLR_DIRECTORY)
        return false;
    // Directory entries are 8 bytes, address then size, so entry 14 starts 4 + 112 bytes after
    // count. Both halves must be non-zero.
    size_t clr = count + 4 + 8 * CLR_DIRECTORY;
    return clr + 8 <= b.size() && Le(b, clr, 4) != 0 && Le(b, clr + 4, 4) != 0;
}

} // namespace

std::filesystem::path FindInFolder(const std::filesystem::path& folder, const std::string& path, PathFault* fault)
{
    bool otherCase = false;
    return Resolve(folder, path, fault, otherCase);
}

bool FoundInOtherCase(const std::filesystem::path& folder, const std::string& path)
{
    bool otherCase = false;
    // otherCase can be set by an early part of a path whose later part is missing, so the file
    // must be found as well.
    return !Resolve(folder, path, nullptr, otherCase).empty() && otherCase;
}

PluginBinary ReadPluginBinary(const std::filesystem::path& path)
{
    if (path.empty())
        return PluginBinary::Missing;
    LibraryKind kind = ReadLibraryKind(path);
    if (kind.format == LibraryFormat::Unreadable || kind.promised > kind.size)
        return PluginBinary::Unreadable;
    if (kind.format == LibraryFormat::Linux)
        return PluginBinary::Linux;
    if (kind.format != LibraryFormat::Windows)
        return PluginBinary::Unknown;
    // Asked before the bitness, since an assembly is a PE file too and could pass for a plain
    // Win32 or Win64 DLL.
    if (HasClrHeader(path))
        return PluginBinary::DotNet;
    return kind.bits == 32 && kind.x86 ? PluginBinary::Win32 : kind.bits == 64 && kind.x86 ? PluginBinary::Win64
                                                                                          : PluginBinary::Unknown;
}

PluginReference FindPlugin(const std::filesystem::path& folder)
{
    PluginReference ref;
    ReadTrainXml(folder, ref);
    if (ref.source.empty())
        ReadAtsCfg(folder, ref);   /* only when train.xml loads no plug-in */
    ReadBve4(folder, ref);
    // With no file found, binary stays Missing and the configuration fields stay empty.
    if (ref.openBve.found.empty())
        return ref;
    ref.binary = ReadPluginBinary(ref.openBve.found);
    /* A library reads the .cfg of its own name beside it; the .NET adapter's native library reads ATS.cfg. */
    const std::filesystem::path& lib = ref.openBve.found;
    ref.configurationName =
        ref.binary == PluginBinary::DotNet ? "ATS.cfg" : Utf8(lib.stem()) + ".cfg";
    ref.configuration = FindInFolder(lib.parent_path(), ref.configurationName);
    return ref;
}

std::string InFolder(const std::filesystem::path& folder, const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path rel = std::filesystem::relative(path, folder, ec);
    // When no relative path can be worked out, the path is given as it stands.
    return (ec ? path : rel).generic_string();
}

} // namespace footplate
