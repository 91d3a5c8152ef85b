/*
** Number text for every output of a run: fixed notation with std::to_chars,
** never an exponent, and the same bytes on every build and C runtime (the
** traces of the Linux and both Windows builds compare byte for byte).
*/
#ifndef FOOTPLATE_NUMBERS_H
#define FOOTPLATE_NUMBERS_H

#include <charconv>
#include <cstdint>
#include <string>

namespace footplate {

/* Writes v with exactly decimals digits after the point at out; returns the end.
   Room: 32 characters plus the digits before the point. A value that rounds to
   zero is written without a sign. */
inline char* PutFixed(char* out, double v, int decimals)
{
    if (!(v == v))
        v = 0;   /* NaN never comes from the run's own arithmetic; keep the column numeric */
    char* end = std::to_chars(out, out + 340, v, std::chars_format::fixed, decimals).ptr;
    if (*out == '-') {
        bool zero = true;
        for (char* p = out + 1; p < end; ++p)
            zero = zero && (*p == '0' || *p == '.');
        if (zero) {
            for (char* p = out; p + 1 < end; ++p)
                *p = p[1];
            --end;
        }
    }
    return end;
}

inline char* PutInt(char* out, int64_t v)
{
    return std::to_chars(out, out + 24, v).ptr;
}

inline std::string Fixed(double v, int decimals)
{
    char buffer[400];
    return std::string(buffer, PutFixed(buffer, v, decimals));
}

/* The shortest fixed-notation text that reads back as v: how a value the user wrote is shown. */
inline std::string Shortest(double v)
{
    char buffer[400];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed).ptr;
    return std::string(buffer, end);
}

/* Right-aligns text in width characters. */
inline std::string Pad(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

} // namespace footplate

#endif
