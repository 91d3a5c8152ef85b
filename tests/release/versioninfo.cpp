/*
** versioninfo: prints what a Windows executable or DLL says about itself in
** its version resource, read from the file alone, so that the release test
** can check every shipped binary on any machine.
**
**   versioninfo FILE
**
** prints one line per item:
**   machine i386|amd64|other        (the PE header's machine)
**   file-version A.B.C.D            (the fixed part of the resource)
**   product-version A.B.C.D
**   file-type app|dll|other
**   NAME=TEXT                       (each string of the string tables)
** and exits 0; a file that is no PE image or holds no version resource gives
** "FILE: error: what is wrong" on stderr and exit 1.
**
** Every offset read from the file is checked against the file's size before
** use: a damaged file gives an error, never a read past the end.
*/
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t RT_VERSION = 16;            /* resource type of a version resource */
constexpr uint32_t RESOURCE_DIRECTORY = 2;     /* index of the resource table among the data directories */
constexpr uint32_t FIXED_SIGNATURE = 0xFEEF04BD; /* first word of VS_FIXEDFILEINFO */
constexpr uint32_t SUBDIRECTORY = 0x80000000;  /* high bit of a resource entry's offset */

/* The whole file; every read goes through the bounds-checked helpers below. */
struct Image {
    std::vector<unsigned char> bytes;
    struct Section { uint32_t rva, size, offset; };
    std::vector<Section> sections;
};

struct Failure { std::string what; };

bool Has(const Image& im, uint64_t at, uint64_t count)
{
    return at <= im.bytes.size() && count <= im.bytes.size() - at;
}

uint32_t Read(const Image& im, uint64_t at, int size)
{
    if (!Has(im, at, size)) throw Failure{"truncated file"};
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | im.bytes[at + i];
    return v;
}

/* The file offset of a relative virtual address, by the section holding it. */
uint64_t FileOffset(const Image& im, uint32_t rva)
{
    for (const auto& s : im.sections)
        if (rva >= s.rva && rva - s.rva < s.size) return uint64_t(s.offset) + (rva - s.rva);
    throw Failure{"resource address outside every section"};
}

/* Text of UTF-16 code units, as UTF-8 (the resource's strings are UTF-16LE). */
std::string Utf8(const Image& im, uint64_t at, uint64_t units)
{
    std::string out;
    for (uint64_t i = 0; i < units; ++i) {
        uint32_t c = Read(im, at + 2 * i, 2);
        if (c == 0) break;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

/* One block of the version resource: a length, a key and a value, children after it. */
struct Block {
    uint64_t start, end;       /* file offsets of the block */
    uint32_t valueLength, type; /* value length in bytes (type 0) or UTF-16 units (type 1) */
    std::string key;
    uint64_t value, children;  /* file offsets of the value and the first child */
};

uint64_t Align4(uint64_t at, uint64_t base) { return base + ((at - base + 3) & ~uint64_t(3)); }

Block ReadBlock(const Image& im, uint64_t at, uint64_t limit, uint64_t base)
{
    Block b;
    b.start = at;
    uint32_t length = Read(im, at, 2);
    if (length < 6 || at + length > limit) throw Failure{"damaged version resource"};
    b.end = at + length;
    b.valueLength = Read(im, at + 2, 2);
    b.type = Read(im, at + 4, 2);
    uint64_t p = at + 6, units = 0;
    while (p + 2 <= b.end && Read(im, p, 2) != 0) { p += 2; ++units; }
    b.key = Utf8(im, at + 6, units);
    b.value = Align4(p + 2, base);
    uint64_t valueBytes = b.type == 1 ? 2 * uint64_t(b.valueLength) : b.valueLength;
    b.children = Align4(b.value + valueBytes, base);
    if (b.value + valueBytes > b.end) throw Failure{"damaged version resource"};
    return b;
}

/* The first entry of a resource directory with the id, or the first of any id when any is set. */
std::optional<uint32_t> DirectoryEntry(const Image& im, uint64_t root, uint32_t dir, std::optional<uint32_t> id)
{
    uint64_t at = root + dir;
    uint32_t named = Read(im, at + 12, 2), ids = Read(im, at + 14, 2);
    for (uint32_t i = 0; i < named + ids; ++i) {
        uint64_t entry = at + 16 + 8 * uint64_t(i);
        uint32_t name = Read(im, entry, 4);
        if (!id || (!(name & SUBDIRECTORY) && name == *id)) return Read(im, entry + 4, 4);
    }
    return std::nullopt;
}

void Load(Image& im, const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure{"cannot open the file"};
    im.bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (Read(im, 0, 2) != 0x5A4D) throw Failure{"not a Windows executable (no MZ header)"};
    uint32_t pe = Read(im, 0x3C, 4);
    if (Read(im, pe, 4) != 0x4550) throw Failure{"not a Windows executable (no PE header)"};
}

int Print(const char* path)
{
    Image im;
    Load(im, path);
    uint32_t pe = Read(im, 0x3C, 4);
    uint64_t coff = uint64_t(pe) + 4, optional = coff + 20;
    uint32_t machine = Read(im, coff, 2), sectionCount = Read(im, coff + 2, 2);
    uint32_t optionalSize = Read(im, coff + 16, 2);
    uint32_t magic = Read(im, optional, 2);
    uint64_t directories = optional + (magic == 0x20B ? 112 : 96);
    uint32_t directoryCount = Read(im, optional + (magic == 0x20B ? 108 : 92), 4);
    if (directoryCount <= RESOURCE_DIRECTORY) throw Failure{"no resource table"};
    uint32_t resourceRva = Read(im, directories + 8 * RESOURCE_DIRECTORY, 4);
    if (resourceRva == 0) throw Failure{"no resource table"};

    uint64_t table = optional + optionalSize;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        uint64_t s = table + 40 * uint64_t(i);
        uint32_t virtualSize = Read(im, s + 8, 4), rawSize = Read(im, s + 16, 4);
        im.sections.push_back({Read(im, s + 12, 4), virtualSize < rawSize ? virtualSize : rawSize, Read(im, s + 20, 4)});
    }

    /* Type, name, language: the first version resource of any name and language. */
    uint64_t root = FileOffset(im, resourceRva);
    auto type = DirectoryEntry(im, root, 0, RT_VERSION);
    if (!type || !(*type & SUBDIRECTORY)) throw Failure{"no version resource"};
    auto name = DirectoryEntry(im, root, *type & ~SUBDIRECTORY, std::nullopt);
    if (!name || !(*name & SUBDIRECTORY)) throw Failure{"no version resource"};
    auto language = DirectoryEntry(im, root, *name & ~SUBDIRECTORY, std::nullopt);
    if (!language || (*language & SUBDIRECTORY)) throw Failure{"no version resource"};
    uint64_t leaf = root + *language;
    uint64_t data = FileOffset(im, Read(im, leaf, 4));
    uint32_t dataSize = Read(im, leaf + 4, 4);
    if (!Has(im, data, dataSize)) throw Failure{"truncated file"};

    Block info = ReadBlock(im, data, data + dataSize, data);
    if (info.key != "VS_VERSION_INFO" || info.valueLength < 52 || Read(im, info.value, 4) != FIXED_SIGNATURE)
        throw Failure{"version resource without its fixed part"};
    auto version = [&](uint64_t at) {
        uint32_t ms = Read(im, at, 4), ls = Read(im, at + 4, 4);
        return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
               std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
    };
    uint32_t fileType = Read(im, info.value + 36, 4);
    std::printf("machine %s\n", machine == 0x14C ? "i386" : machine == 0x8664 ? "amd64" : "other");
    std::printf("file-version %s\n", version(info.value + 8).c_str());
    std::printf("product-version %s\n", version(info.value + 16).c_str());
    std::printf("file-type %s\n", fileType == 1 ? "app" : fileType == 2 ? "dll" : "other");

    /* StringFileInfo holds one table per language, each a list of NAME=TEXT strings. */
    for (uint64_t c = info.children; c + 6 <= info.end;) {
        Block child = ReadBlock(im, c, info.end, data);
        if (child.key == "StringFileInfo") {
            for (uint64_t t = child.children; t + 6 <= child.end;) {
                Block strings = ReadBlock(im, t, child.end, data);
                for (uint64_t s = strings.children; s + 6 <= strings.end;) {
                    Block text = ReadBlock(im, s, strings.end, data);
                    uint64_t units = text.type == 1 ? text.valueLength : text.valueLength / 2;
                    std::printf("%s=%s\n", text.key.c_str(), Utf8(im, text.value, units).c_str());
                    s = Align4(text.end, data);
                }
                t = Align4(strings.end, data);
            }
        }
        c = Align4(child.end, data);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: versioninfo FILE\n");
        return 2;
    }
    try {
        return Print(argv[1]);
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s: error: %s\n", argv[1], f.what.c_str());
        return 1;
    }
}
