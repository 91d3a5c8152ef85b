/*
** Route files' text as UTF-8, whatever encoding they were saved in: the
** byte-order mark when there is one, else the encoding named (a BVE 5 header's
** or the user's), else the one the bytes most likely are. The conversion is
** the platform's own (iconv, or the Windows code pages), and a character that
** cannot be converted becomes U+FFFD in the same way on both, so the Linux
** and Windows tools print the same bytes.
**
** Internal to footplate/route.
*/
#ifndef FOOTPLATE_ROUTE_TEXT_H
#define FOOTPLATE_ROUTE_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace footplate {

/* The encoding of a byte-order mark at the start of bytes ("utf-8", "utf-16le",
   "utf-16be", "utf-32be") and its length, or "" and 0 when there is none. */
std::string_view ByteOrderMark(std::string_view bytes, size_t& length);

/* The encoding name as Footplate gives it ("shift_jis", "windows-1252",
   "utf-8"), for a name a user, a header or a code page number gives; "" for
   one it does not know. */
std::string EncodingName(std::string_view name);

/* The encoding text without a byte-order mark most likely has: "utf-8" when
   it is valid UTF-8, else "shift_jis" when it is valid Shift-JIS that reads
   as Japanese (kana and common kanji), else "windows-1252". */
std::string DetectEncoding(std::string_view bytes);

/* A code point onto out as UTF-8; U+FFFD for one that is no character (a surrogate, or above U+10FFFF). */
void AppendUtf8(std::string& out, uint32_t c);

/* bytes (without their byte-order mark) in encoding (an EncodingName) as UTF-8. */
std::string ToUtf8(std::string_view bytes, const std::string& encoding);

} // namespace footplate

#endif
