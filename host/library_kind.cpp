/*
** Reading a library's platform and word size from its ELF or PE header.
*/
#include "library_kind.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace footplate {

namespace {

/* ELF: identification, class at byte 4, machine at byte 18. */
constexpr int ELF_CLASS_OFFSET = 4;
constexpr int ELF_MACHINE_OFFSET = 18;
/* Sections of this type hold nothing in the file (.bss). */
constexpr uint32_t ELF_SECTION_NOBITS = 8;
/* Headers read at most: more than any linker writes, so a bad count costs no time. */
constexpr uint32_t HEADERS_READ = 1 << 16;
constexpr uint32_t ELF_MACHINE_386 = 3;
constexpr uint32_t ELF_MACHINE_X86_64 = 62;
/* PE: the DOS header's pointer to the "PE\0\0" signature at 0x3C; the machine follows it. */
constexpr int PE_POINTER_OFFSET = 0x3C;
constexpr uint32_t PE_MACHINE_I386 = 0x14C;
constexpr uint32_t PE_MACHINE_AMD64 = 0x8664;
/* The signature lies near the start in every linker's output; a pointer past this is no DLL. */
constexpr uint32_t PE_POINTER_LIMIT = 1 << 20;
/* PE: after the signature the file header (20 bytes) and the optional header; 40 bytes a section. */
constexpr uint32_t PE_FILE_HEADER = 4 + 20;
constexpr uint32_t PE_SECTION_SIZE = 40;
/* PE: the optional header's magic for 64-bit images; where its data directories begin (and their
   count), for 32 and 64 bits; the directory of the .NET runtime header, which only assemblies fill. */
constexpr uint32_t PE_OPTIONAL_64 = 0x20B;
constexpr uint32_t PE_DIRECTORIES_32 = 96, PE_DIRECTORIES_64 = 112;
constexpr uint32_t PE_DIRECTORY_CLR = 14;

uint64_t Little(const unsigned char* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

bool ReadAt(std::ifstream& in, uint64_t offset, unsigned char* out, int bytes)
{
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out), bytes);
    return in.gcount() == bytes;
}

/* The end of the farthest part an ELF file's headers place in the file: the
   program and section header tables and every segment and section with
   bytes in the file. A table that cannot be read counts as lying past the end. */
uint64_t ElfExtent(std::ifstream& in, const unsigned char* head, bool wide, uint64_t size)
{
    const int word = wide ? 8 : 4;
    const uint64_t phoff = Little(head + (wide ? 32 : 28), word), shoff = Little(head + (wide ? 40 : 32), word);
    const uint64_t phentsize = Little(head + (wide ? 54 : 42), 2), phnum = Little(head + (wide ? 56 : 44), 2);
    const uint64_t shentsize = Little(head + (wide ? 58 : 46), 2), shnum = Little(head + (wide ? 60 : 48), 2);
    uint64_t extent = wide ? 64 : 52;
    auto table = [&](uint64_t offset, uint64_t entry, uint64_t count, int need, auto&& part) {
        if (count == 0)
            return;
        extent = std::max(extent, offset + entry * count);
        if (entry < static_cast<uint64_t>(need) || entry * count > HEADERS_READ || offset + entry * count > size)
            return;
        unsigned char e[64] = {};
        for (uint64_t i = 0; i < count; ++i)
            if (ReadAt(in, offset + i * entry, e, need))
                part(e);
    };
    table(phoff, phentsize, phnum, wide ? 56 : 32, [&](const unsigned char* e) {
        extent = std::max(extent, Little(e + (wide ? 8 : 4), word) + Little(e + (wide ? 32 : 16), word));
    });
    table(shoff, shentsize, shnum, wide ? 64 : 40, [&](const unsigned char* e) {
        if (Little(e + 4, 4) != ELF_SECTION_NOBITS)
            extent = std::max(extent, Little(e + (wide ? 24 : 16), word) + Little(e + (wide ? 32 : 20), word));
    });
    return extent;
}

/* The same for a PE file, whose signature lies at pe: the headers and every section's raw data. */
uint64_t PeExtent(std::ifstream& in, uint64_t pe)
{
    unsigned char file[PE_FILE_HEADER] = {};
    if (!ReadAt(in, pe, file, sizeof file))
        return pe + PE_FILE_HEADER;
    const uint64_t sections = Little(file + 6, 2), optional = Little(file + 20, 2);
    const uint64_t table = pe + PE_FILE_HEADER + optional;
    uint64_t extent = table + sections * PE_SECTION_SIZE;
    for (uint64_t i = 0; i < sections; ++i) {
        unsigned char section[PE_SECTION_SIZE] = {};
        if (!ReadAt(in, table + i * PE_SECTION_SIZE, section, sizeof section))
            break;
        const uint64_t rawSize = Little(section + 16, 4), rawAt = Little(section + 20, 4);
        if (rawSize > 0)
            extent = std::max(extent, rawAt + rawSize);
    }
    return extent;
}

/* Whether the PE file whose signature lies at pe is a .NET assembly: its runtime header directory is filled. */
bool PeIsAssembly(std::ifstream& in, uint64_t pe)
{
    unsigned char file[PE_FILE_HEADER] = {}, magic[2] = {}, entry[8] = {}, count[4] = {};
    if (!ReadAt(in, pe, file, sizeof file) || !ReadAt(in, pe + PE_FILE_HEADER, magic, sizeof magic))
        return false;
    const uint64_t optional = Little(file + 20, 2);
    const uint64_t directories = Little(magic, 2) == PE_OPTIONAL_64 ? PE_DIRECTORIES_64 : PE_DIRECTORIES_32;
    if (optional < directories + (PE_DIRECTORY_CLR + 1) * 8 ||
        !ReadAt(in, pe + PE_FILE_HEADER + directories - 4, count, sizeof count) ||
        Little(count, 4) <= PE_DIRECTORY_CLR ||
        !ReadAt(in, pe + PE_FILE_HEADER + directories + PE_DIRECTORY_CLR * 8, entry, sizeof entry))
        return false;
    return Little(entry, 4) != 0 && Little(entry + 4, 4) != 0;
}

const char* ProgramFor(int bits)
{
    return bits == 64 ? "footplate64.exe" : "footplate.exe";
}

/* The name the adapter's folder gives the native library this program drives. */
const char* OwnNativeName(const LibraryKind& own)
{
    if (own.format == LibraryFormat::Windows)
        return own.bits == 64 ? "ATS.x64" : "ATS.dll";
    return "ATS.lnx";
}

std::string Describe(const LibraryKind& kind)
{
    std::string platform = kind.format == LibraryFormat::Windows ? "Windows" : "Linux";
    if (kind.bits == 0 || !kind.x86)
        return "a " + platform + " library for another processor";
    return "a " + std::to_string(kind.bits) + "-bit " + platform + " library";
}

} // namespace

LibraryKind ReadLibraryKind(const std::filesystem::path& path)
{
    LibraryKind kind;
    std::ifstream in(path, std::ios::binary);
    unsigned char head[64] = {};
    if (!in) {
        kind.format = LibraryFormat::Unreadable;
        return kind;
    }
    std::error_code ec;
    kind.size = std::filesystem::file_size(path, ec);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = in.gcount();
    if (got >= 20 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
        kind.format = LibraryFormat::Linux;
        kind.bits = head[ELF_CLASS_OFFSET] == 1 ? 32 : head[ELF_CLASS_OFFSET] == 2 ? 64 : 0;
        const uint64_t machine = Little(head + ELF_MACHINE_OFFSET, 2);
        kind.x86 = (machine == ELF_MACHINE_386 && kind.bits == 32) || (machine == ELF_MACHINE_X86_64 && kind.bits == 64);
        if (kind.bits != 0)
            kind.promised = ElfExtent(in, head, kind.bits == 64, kind.size);
        return kind;
    }
    if (got >= PE_POINTER_OFFSET + 4 && head[0] == 'M' && head[1] == 'Z') {
        const uint64_t pe = Little(head + PE_POINTER_OFFSET, 4);
        unsigned char sig[6] = {};
        if (pe < PE_POINTER_LIMIT && ReadAt(in, pe, sig, sizeof sig) && sig[0] == 'P' && sig[1] == 'E' &&
            sig[2] == 0 && sig[3] == 0) {
            kind.format = LibraryFormat::Windows;
            const uint64_t machine = Little(sig + 4, 2);
            kind.bits = machine == PE_MACHINE_I386 ? 32 : machine == PE_MACHINE_AMD64 ? 64 : 0;
            kind.x86 = kind.bits != 0;
            kind.dotNet = PeIsAssembly(in, pe);
            kind.promised = PeExtent(in, pe);
        }
    }
    return kind;
}

LibraryKind OwnLibraryKind()
{
    LibraryKind kind;
#if defined(_WIN32)
    kind.format = LibraryFormat::Windows;
#else
    kind.format = LibraryFormat::Linux;
#endif
    kind.bits = sizeof(void*) == 8 ? 64 : 32;
#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)
    kind.x86 = true;
#endif
    return kind;
}

std::string LibraryMismatch(const LibraryKind& kind)
{
    const LibraryKind own = OwnLibraryKind();
    switch (kind.format) {
    case LibraryFormat::Unreadable:
        return "cannot be read";
    case LibraryFormat::Unknown:
        return "not a plug-in library (neither a Windows DLL nor a Linux shared object)";
    default:
        break;
    }
    if (kind.dotNet) {
        /* Formatted in place: GCC 12 warns falsely (-Warray-bounds) on building this text with std::string. */
        char why[256];
        std::snprintf(why, sizeof why,
                      "the openBVE adapter (a .NET assembly, which only openBVE loads), not a plug-in library; "
                      "name the native library beside it: %s for this %s",
                      OwnNativeName(own), own.format == LibraryFormat::Windows ? ProgramFor(own.bits) : "footplate");
        return why;
    }
    if (kind.format == own.format && kind.bits == own.bits && kind.x86 == own.x86) {
        if (kind.promised > kind.size)
            return "cut short: its headers place " + std::to_string(kind.promised) + " bytes, the file holds " +
                   std::to_string(kind.size) + " (a copy or download that did not finish?)";
        return "";
    }
    const std::string what = Describe(kind);
    if (own.format == LibraryFormat::Windows) {
        std::string drives = "; this " + std::string(ProgramFor(own.bits)) + " drives " + std::to_string(own.bits) +
                             "-bit Windows plug-ins";
        if (kind.format == LibraryFormat::Windows && kind.x86)
            return what + drives + " (use " + ProgramFor(kind.bits) + ")";
        return what + drives;
    }
    std::string drives = "; this footplate drives " + std::to_string(own.bits) + "-bit Linux plug-ins";
    if (kind.format == LibraryFormat::Windows && kind.x86)
        return what + drives + " (use " + ProgramFor(kind.bits) + " on Windows or under Wine)";
    return what + drives;
}

} // namespace footplate
