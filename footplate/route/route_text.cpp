/*
** Route text to UTF-8; see route_text.h. A whole file is converted in one
** call; only when that call meets a byte sequence the encoding does not
** have does the text go character by character (split by the encoding's own
** lead bytes), each one that cannot be converted becoming U+FFFD: so both
** platforms replace the same characters.
*/
#include "route_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <iconv.h>
#endif

namespace footplate {

/* U+FFFD, the replacement character, as UTF-8. */
constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";

void AppendUtf8(std::string& out, uint32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        out += REPLACEMENT;
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

/* An encoding Footplate converts: its name, the names it answers to, its
   iconv name and its Windows code page, and how long a character is by its
   first byte (multi-byte code pages). */
enum class Width { Single, DoubleByte, Utf8 };
struct Encoding {
    const char* name;
    const char* aliases;   /* lower case, separated by "|" */
    const char* iconvName;
    unsigned    codePage;
    Width       width;
};
const Encoding ENCODINGS[] = {
    {"utf-8", "utf-8|utf8|65001", "UTF-8", 65001, Width::Utf8},
    {"shift_jis", "shift_jis|shift-jis|sjis|cp932|windows-31j|932", "CP932", 932, Width::DoubleByte},
    {"gbk", "gbk|gb2312|cp936|936", "CP936", 936, Width::DoubleByte},
    {"euc-kr", "euc-kr|ks_c_5601-1987|cp949|949", "CP949", 949, Width::DoubleByte},
    {"big5", "big5|cp950|950", "CP950", 950, Width::DoubleByte},
    {"windows-1250", "windows-1250|cp1250|1250", "CP1250", 1250, Width::Single},
    {"windows-1251", "windows-1251|cp1251|1251", "CP1251", 1251, Width::Single},
    {"windows-1252", "windows-1252|cp1252|1252", "CP1252", 1252, Width::Single},
    {"windows-1253", "windows-1253|cp1253|1253", "CP1253", 1253, Width::Single},
    {"windows-1254", "windows-1254|cp1254|1254", "CP1254", 1254, Width::Single},
    {"iso-8859-1", "iso-8859-1|latin1|latin-1|28591", "ISO-8859-1", 28591, Width::Single},
};

const Encoding* Find(std::string_view name)
{
    for (const Encoding& e : ENCODINGS)
        if (name == e.name)
            return &e;
    return nullptr;
}


/* The length of the character at the start of s in encoding e, by its first byte. */
size_t CharLength(std::string_view s, const Encoding& e)
{
    const unsigned char c = static_cast<unsigned char>(s[0]);
    size_t n = 1;
    if (e.width == Width::DoubleByte)
        n = (e.codePage == 932 ? (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) : c >= 0x81 && c <= 0xFE) ? 2 : 1;
    else if (e.width == Width::Utf8)
        n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, s.size());
}

/* The converter of the platform: false when bytes hold a sequence the encoding does not have. */
#if defined(_WIN32)
bool Convert(std::string_view bytes, const Encoding& e, std::string& out)
{
    out.clear();
    if (bytes.empty())
        return true;
    const int n = MultiByteToWideChar(e.codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, 0);
    if (n <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(e.codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<size_t>(m));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return true;
}
#else
bool Convert(std::string_view bytes, const Encoding& e, std::string& out)
{
    out.clear();
    if (bytes.empty())
        return true;
    iconv_t cd = iconv_open("UTF-8", e.iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::vector<char> in(bytes.begin(), bytes.end());
    char* src = in.data();
    size_t left = in.size();
    std::string buffer(bytes.size() * 4 + 16, '\0');
    char* dst = buffer.data();
    size_t room = buffer.size();
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || left != 0)
        return false;
    buffer.resize(buffer.size() - room);
    out = std::move(buffer);
    return true;
}
#endif

/* UTF-16 or UTF-32 by hand: the platforms' converters differ on these, the format does not. */
std::string FromWide(std::string_view bytes, int width, bool bigEndian)
{
    std::string out;
    auto unit = [&](size_t at) {
        uint32_t v = 0;
        for (int k = 0; k < width; ++k) {
            const uint32_t b = static_cast<unsigned char>(bytes[at + static_cast<size_t>(bigEndian ? k : width - 1 - k)]);
            v = (v << 8) | b;
        }
        return v;
    };
    auto put = [&](uint32_t c) { AppendUtf8(out, c); };
    const size_t w = static_cast<size_t>(width);
    for (size_t i = 0; i + w <= bytes.size(); i += w) {
        uint32_t c = unit(i);
        if (width == 2 && c >= 0xD800 && c <= 0xDBFF && i + 2 * w <= bytes.size()) {
            const uint32_t low = unit(i + w);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += w;
            }
        }
        put(c);
    }
    if (bytes.size() % w != 0)
        out += REPLACEMENT;
    return out;
}

bool ValidUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2))
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

std::string_view ByteOrderMark(std::string_view bytes, size_t& length)
{
    struct Mark {
        const char*      bytes;
        size_t           length;
        std::string_view name;
    };
    /* In the simulator's order: FF FE before the UTF-32 little-endian mark it begins. */
    static const Mark MARKS[] = {{"\xEF\xBB\xBF", 3, "utf-8"},
                                 {"\xFE\xFF", 2, "utf-16be"},
                                 {"\xFF\xFE", 2, "utf-16le"},
                                 {"\x00\x00\xFE\xFF", 4, "utf-32be"}};
    for (const Mark& m : MARKS)
        if (bytes.substr(0, m.length) == std::string_view(m.bytes, m.length)) {
            length = m.length;
            return m.name;
        }
    length = 0;
    return {};
}

std::string EncodingName(std::string_view name)
{
    std::string lower;
    for (char c : name)
        if (c != ' ')
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const char* wide : {"utf-16le", "utf-16be", "utf-32be"})
        if (lower == wide)
            return lower;
    if (lower == "utf-16")
        return "utf-16le";
    for (const Encoding& e : ENCODINGS) {
        std::string_view aliases = e.aliases;
        for (size_t start = 0; start <= aliases.size();) {
            size_t bar = aliases.find('|', start);
            if (bar == std::string_view::npos)
                bar = aliases.size();
            if (aliases.substr(start, bar - start) == lower)
                return e.name;
            start = bar + 1;
        }
    }
    return "";
}

std::string DetectEncoding(std::string_view bytes)
{
    if (ValidUtf8(bytes))
        return "utf-8";
    /* Shift-JIS: every byte above ASCII a half-width kana or the lead of a valid pair; and the
       pairs look like Japanese text rather than accented letters of a Western code page
       ("K\xF6ln" is a valid pair too): none in the user-defined area, at least one whose
       second byte is above ASCII, most of them kana and the common kanji (leads up to 9F). */
    size_t pairs = 0, common = 0, highTrail = 0;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) {
            ++i;
            continue;
        }
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
        const unsigned char t = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        if (!lead || !((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)))
            return "windows-1252";
        ++pairs;
        common += c <= 0x9F;
        highTrail += t >= 0x80;
        i += 2;
    }
    return pairs > 0 && highTrail > 0 && common * 2 > pairs ? "shift_jis" : "windows-1252";
}

std::string ToUtf8(std::string_view bytes, const std::string& encoding)
{
    if (encoding == "utf-16le" || encoding == "utf-16be")
        return FromWide(bytes, 2, encoding == "utf-16be");
    if (encoding == "utf-32be")
        return FromWide(bytes, 4, true);
    const Encoding* e = Find(encoding);
    if (!e)
        e = Find("utf-8");
    std::string out;
    if (e->width == Width::Utf8 && ValidUtf8(bytes))
        return std::string(bytes);
    if (e->width != Width::Utf8 && Convert(bytes, *e, out))
        return out;
    /* Character by character: what cannot be converted becomes U+FFFD, and the next byte is read afresh. */
    std::string text, one;
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = CharLength(bytes.substr(i), *e);
        const std::string_view c = bytes.substr(i, n);
        const unsigned char first = static_cast<unsigned char>(c[0]);
        if (first < 0x80) {
            text += c[0];
        } else if (e->width == Width::Utf8 ? ValidUtf8(c) : Convert(c, *e, one)) {
            text += e->width == Width::Utf8 ? std::string(c) : one;
        } else if (e->width == Width::Single && e->codePage >= 1250 && e->codePage <= 1258 && first < 0xA0) {
            /* A byte a Windows code page leaves undefined is the control character of its
               number, as Windows' own converter gives it. */
            text += static_cast<char>(0xC2);
            text += static_cast<char>(first);
        } else {
            text += REPLACEMENT;
            i += 1;
            continue;
        }
        i += n;
    }
    return text;
}

} // namespace footplate
