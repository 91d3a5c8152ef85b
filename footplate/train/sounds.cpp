/*
** The plug-in's sounds and their files (see sounds.h).
*/
#include "sounds.h"

#include "common/files.h"
#include "common/text.h"
#include "folder.h"
#include "scan.h"

#include <cstdlib>

namespace footplate {

namespace {

const char* const DEFAULTS[] = {"ats.wav", "atscnt.wav", "ding.wav", "toats.wav", "toatc.wav", "eb.wav"};

// False sends ReadSounds on to sound.cfg. True ends the search, even without an <ats> block, in
// which case the defaults in the table stay.
bool ReadXml(const std::filesystem::path& folder, SoundTable& table)
{
    std::filesystem::path xml = FindInFolder(folder, "sound.xml");
    std::string text, reason;
    if (xml.empty() || !ReadInputFile(xml, text, reason))
        return false;
    const std::string lower = Lower(text);
    if (lower.find("<carsounds>") == std::string::npos)
        return false;   /* not openBVE's sound.xml: openBVE falls back to sound.cfg */
    table.file = xml;
    size_t block = lower.find("<ats>");
    if (block == std::string::npos)
        return true;
    // Without a closing tag the block runs to the end of the text.
    size_t end = lower.find("</ats>", block);
    if (end == std::string::npos)
        end = lower.size();
    table.xmlBlock = true;
    table.xmlBlockLine = LineAt(text, block);
    // The block replaces the defaults that ReadSounds put in, so they must go before its entries
    // are added.
    table.attached.clear();
    const LineIndex lines(text);
    // The step resumes from close, which the body sets before any continue, so a skipped entry is
    // still passed over.
    for (size_t s = lower.find("<sound>", block), close = 0; s != std::string::npos && s < end;
         s = lower.find("<sound>", close)) {
        close = lower.find("</sound>", s);
        if (close == std::string::npos || close > end)
            break;
        std::string index, name;
        size_t at = 0, nameAt = 0;
        if (!XmlLeaf(text, "index", s, close, index, at) || !XmlLeaf(text, "filename", s, close, name, nameAt))
            continue;
        char* stop = nullptr;
        long n = std::strtol(index.c_str(), &stop, 10);
        // The whole index must be a number: "2a" stops at the a. Empty text would read as 0, hence
        // its own test.
        if (*stop != '\0' || n < 0 || index.empty())
            continue;
        table.attached[static_cast<int>(n)] = {xml, lines.At(nameAt), name, FindInFolder(folder, name)};
    }
    // A default counts as dropped only if its file exists and the block gave its index no entry:
    // ding.wav is listed when index 2 is absent.
    for (int k = 0; k < 6; ++k)
        if (!FindInFolder(folder, DEFAULTS[k]).empty() && table.attached.count(k) == 0)
            table.droppedDefaults.push_back(DEFAULTS[k]);
    return true;
}

void ReadCfg(const std::filesystem::path& folder, SoundTable& table)
{
    std::filesystem::path cfg = FindInFolder(folder, "sound.cfg");
    std::string bytes, reason;
    if (cfg.empty() || !ReadInputFile(cfg, bytes, reason))
        return;
    table.file = cfg;
    bool ats = false;
    int number = 0;
    for (const std::string& raw : LinesOf(bytes)) {
        ++number;
        // With no semicolon, find gives npos and substr keeps the whole line.
        std::string line = Trim(raw.substr(0, raw.find(';')));
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string name = Lower(Trim(line.substr(1, line.size() - 2)));
            // Any other section header turns reading off again, until the next one that matches.
            ats = name == "ats" || name == "plugin";
            continue;
        }
        size_t eq = line.find('=');
        if (!ats || eq == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, eq)), name = Trim(line.substr(eq + 1));
        char* stop = nullptr;
        long n = std::strtol(key.c_str(), &stop, 10);
        if (key.empty() || *stop != '\0' || n < 0)
            continue;
        // This overwrites a default or an earlier line of the same index, even when the named file
        // is not found.
        table.attached[static_cast<int>(n)] = {cfg, number, name, FindInFolder(folder, name)};
    }
}

} // namespace

const char* DefaultSound(int index)
{
    return index >= 0 && index < 6 ? DEFAULTS[index] : nullptr;
}

SoundTable ReadSounds(const std::filesystem::path& folder)
{
    SoundTable table;
    // The defaults go in first because sound.cfg only overlays them, while an <ats> block clears
    // them.
    for (int k = 0; k < 6; ++k) {
        std::filesystem::path file = FindInFolder(folder, DEFAULTS[k]);
        if (!file.empty())
            table.attached[k] = {{}, 0, DEFAULTS[k], file};
    }
    if (!ReadXml(folder, table))
        ReadCfg(folder, table);
    return table;
}

} // namespace footplate
