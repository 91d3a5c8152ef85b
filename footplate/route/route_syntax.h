/*
** Small pieces of text handling shared by the route readers (the tool's own
** text helpers are in common/text.h and common/numbers.h): trimming, ASCII
** case-blind prefixes, strict number reading (the whole text must be the number, as
** for a track position), the lenient reading openBVE gives a command's
** arguments (the number the text begins with), and
** the random numbers behind $Rnd and rand(), drawn from a fixed seed so a route
** reads the same on every run and every build.
*/
#ifndef FOOTPLATE_ROUTE_SYNTAX_H
#define FOOTPLATE_ROUTE_SYNTAX_H

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace footplate {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

inline std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

inline char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/* s begins with prefix, in any case (prefix written in lower case). */
inline bool StartsWithLower(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerChar(s[i]) != prefix[i])
            return false;
    return true;
}

/* The finite number that is all of s (spaces around it allowed, a leading "+" too). */
inline bool ParseNumber(std::string_view s, double& value)
{
    s = Trim(s);
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty() || s[0] == '+')
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

/* How a route argument's number was read. */
enum class Lenient { Read, Trailing, Unreadable, NotFinite };

/* A number as openBVE reads a command's argument: every space taken out, then
   the longest beginning that is a number ("44OOO" reads 44, "1 2" reads 12,
   "1e3" 1000). Trailing: text followed the number; Unreadable: no number
   begins s (nothing, "-", "abc"); NotFinite: "NaN", "Infinity" or one past
   the range of a double, which no place, speed or factor may be. */
inline Lenient ParseLenient(std::string_view s, double& value)
{
    std::string compact;
    compact.reserve(s.size());
    for (char c : s)
        if (!IsSpace(c))
            compact += c;
    /* An en or em dash, or a replacement character, before the number is a minus sign. */
    for (const char* dash : {"\xE2\x80\x93", "\xE2\x80\x94", "\xEF\xBF\xBD"})
        if (compact.rfind(dash, 0) == 0)
            compact.replace(0, 3, "-");
    std::string_view t(compact);
    if (!t.empty() && t[0] == '+')
        t.remove_prefix(1);
    if (t.empty() || t[0] == '+')
        return Lenient::Unreadable;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        return Lenient::NotFinite;
    if (ec != std::errc())
        return Lenient::Unreadable;
    if (!std::isfinite(value))
        return Lenient::NotFinite;
    return end == t.data() + t.size() ? Lenient::Read : Lenient::Trailing;
}

/* A whole number as openBVE reads one: the lenient number, rounded half to
   even, which must fall in the range of int32 (else Unreadable). */
inline Lenient ParseLenientWhole(std::string_view s, int32_t& value)
{
    double v = 0;
    const Lenient r = ParseLenient(s, v);
    if (r != Lenient::Read && r != Lenient::Trailing)
        return r == Lenient::NotFinite ? Lenient::Unreadable : r;
    const double rounded = std::nearbyint(v);   /* the default rounding: half to even */
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX))
        return Lenient::Unreadable;
    value = static_cast<int32_t>(rounded);
    return r;
}

/* All of s is a number, but not a finite one: "1e400", "NaN", "Infinity". */
inline bool WholeNotFinite(std::string_view s)
{
    s = Trim(s);
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    return !s.empty() && end == s.data() + s.size() &&
           (ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(value)));
}

/* The whole number in the range of int32 that is all of s. */
inline bool ParseWhole(std::string_view s, int32_t& value)
{
    s = Trim(s);
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty() || s[0] == '+')
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

/* A time of day written "hh:mm:ss" (or, with fewest 2, also "hh:mm"): s since
   midnight; false for anything else. */
inline bool ParseColonClock(std::string_view s, int fewest, double& seconds)
{
    double parts[3] = {0, 0, 0};
    int n = 0;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ':') {
            if (n == 3 || !ParseNumber(s.substr(start, i - start), parts[n]) || parts[n] < 0)
                return false;
            ++n;
            start = i + 1;
        }
    }
    seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
    return n >= fewest;
}

/* The route's random numbers: a 64-bit xorshift generator with a fixed seed,
   the same sequence on every build. */
class RouteRandom {
public:
    uint64_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    /* A whole number from lo to hi, both included (lo <= hi). */
    int64_t Between(int64_t lo, int64_t hi)
    {
        const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        return lo + static_cast<int64_t>(span == 0 ? Next() : Next() % span);
    }
    /* A number from 0 up to, not including, 1. */
    double Fraction() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    uint64_t state_ = 0x9E3779B97F4A7C15u;
};

} // namespace footplate

#endif
