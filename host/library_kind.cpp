/*
** Reading a library's platform and word size from its ELF or PE header.
*/
#include "library_kind.h"

#include <cstdint>
#include <fstream>

namespace footplate {

namespace {

/* ELF: identification, class at byte 4, machine at byte 18. */
constexpr int ELF_CLASS_OFFSET = 4;
constexpr int ELF_MACHINE_OFFSET = 18;
constexpr uint32_t ELF_MACHINE_386 = 3;
constexpr uint32_t ELF_MACHINE_X86_64 = 62;
/* PE: the DOS header's pointer to the "PE\0\0" signature at 0x3C; the machine follows it. */
constexpr int PE_POINTER_OFFSET = 0x3C;
constexpr uint32_t PE_MACHINE_I386 = 0x14C;
constexpr uint32_t PE_MACHINE_AMD64 = 0x8664;
/* The signature lies near the start in every linker's output; a pointer past this is no DLL. */
constexpr uint32_t PE_POINTER_LIMIT = 1 << 20;

uint32_t Little(const unsigned char* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

bool ReadAt(std::ifstream& in, uint32_t offset, unsigned char* out, int bytes)
{
    in.clear();
    in.seekg(offset);
    in.read(reinterpret_cast<char*>(out), bytes);
    return in.gcount() == bytes;
}

const char* ProgramFor(int bits)
{
    return bits == 64 ? "footplate64.exe" : "footplate.exe";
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
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = in.gcount();
    if (got >= 20 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
        kind.format = LibraryFormat::Linux;
        kind.bits = head[ELF_CLASS_OFFSET] == 1 ? 32 : head[ELF_CLASS_OFFSET] == 2 ? 64 : 0;
        const uint32_t machine = Little(head + ELF_MACHINE_OFFSET, 2);
        kind.x86 = (machine == ELF_MACHINE_386 && kind.bits == 32) || (machine == ELF_MACHINE_X86_64 && kind.bits == 64);
        return kind;
    }
    if (got >= PE_POINTER_OFFSET + 4 && head[0] == 'M' && head[1] == 'Z') {
        const uint32_t pe = Little(head + PE_POINTER_OFFSET, 4);
        unsigned char sig[6] = {};
        if (pe < PE_POINTER_LIMIT && ReadAt(in, pe, sig, sizeof sig) && sig[0] == 'P' && sig[1] == 'E' &&
            sig[2] == 0 && sig[3] == 0) {
            kind.format = LibraryFormat::Windows;
            const uint32_t machine = Little(sig + 4, 2);
            kind.bits = machine == PE_MACHINE_I386 ? 32 : machine == PE_MACHINE_AMD64 ? 64 : 0;
            kind.x86 = kind.bits != 0;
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
    if (kind.format == own.format && kind.bits == own.bits && kind.x86 == own.x86)
        return "";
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
