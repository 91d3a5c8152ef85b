/*
** Reading openBVE's CSV and RW routes, as openBVE reads them. Both come in
** three steps:
**
**   1. Lines to expressions. CSV splits each line at the commas outside
**      parentheses, and an expression that begins with ";" is a comment: that
**      one expression, not the rest of the line. RW keeps the description
**      above its first [Section], cuts comments at ";" (unless a "=" came
**      first), splits each [Railway] line at its "@" commands (each becomes
**      the CSV command Track.Name) and turns [Options] lines "Key = Value"
**      into Options.Key Value. NUL characters are taken out.
**   2. Preprocessing, expression by expression in file order: $If, $Else and
**      $EndIf choose what is read; $Chr, $Rnd and $Sub are replaced innermost
**      first; $Sub(n) = value assigns; $Include reads another file in place,
**      as if its text stood there, found from the main route file's folder.
**   3. Commands. The options that change how places and speeds are read
**      (Options.UnitOfLength, UnitOfSpeed, BlockLength) hold for the whole
**      route, wherever they stand, so they are read first; then every track
**      position (a number read strictly) sets the place and the commands that
**      concern a plug-in go to the builder at it. Every other command is read
**      past.
**
** Arguments are read as openBVE reads them: the number a text begins with
** ("44OOO" is 44), an empty one the default, an unreadable one the default
** with a warning, and a command openBVE drops is dropped with a warning. Only
** what makes openBVE refuse the route is an error: a place, factor or speed
** that is not finite, a $Chr that is no character, and an include that never
** ends (one that includes itself, or passes the bounds in readers.h).
*/
#include "readers.h"

#include "common/files.h"
#include "common/numbers.h"
#include "common/text.h"
#include "route_file.h"
#include "route_syntax.h"
#include "route_text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string_view>

namespace footplate {

namespace {

/* The highest character code $Chr gives, and the code points that are no character. */
constexpr int32_t HIGHEST_CHR = 0x10FFFF;
constexpr int32_t FIRST_SURROGATE = 0xD800, LAST_SURROGATE = 0xDFFF;

/* Aspects of the sections a built-in signal type begins. */
struct SignalType {
    int32_t          type;
    std::vector<int> aspects;
};
const SignalType SIGNAL_TYPES[] = {
    {1, {0, 2, 3}},       {2, {0, 2}},          {-2, {0, 4}},          {3, {0, 2, 4}},          {-3, {0, 2, 4}},
    {4, {0, 1, 2, 4}},    {-4, {0, 2, 3, 4}},   {5, {0, 1, 2, 3, 4}},  {-5, {0, 2, 3, 4, 5}},   {6, {0, 1, 2, 3, 4, 5}},
};
/* What a signal command with no type, or one that cannot be read, begins. */
constexpr int32_t DEFAULT_SIGNAL_TYPE = -2;

/* Door sides of Track.Sta, by word, letter or number. */
struct DoorName {
    const char* text;
    int         doors;
};
const DoorName DOOR_NAMES[] = {{"l", DOORS_LEFT},  {"left", DOORS_LEFT},  {"-1", DOORS_LEFT},   {"r", DOORS_RIGHT},
                               {"right", DOORS_RIGHT}, {"1", DOORS_RIGHT}, {"+1", DOORS_RIGHT}, {"b", DOORS_BOTH},
                               {"both", DOORS_BOTH}, {"n", DOORS_NONE},   {"none", DOORS_NONE}, {"neither", DOORS_NONE},
                               {"0", DOORS_NONE}};

/* Every command of the Track namespace openBVE knows; any other is one it drops with an error. */
const char* const TRACK_COMMANDS[] = {
    "railstart", "rail", "railtype", "railend", "accuracy", "adhesion", "pitch", "curve", "turn", "height",
    "freeobj", "wall", "wallend", "dike", "dikeend", "pole", "poleend", "crack", "ground", "sta", "station",
    "stationxml", "stop", "form", "limit", "section", "sections", "sectionp", "sigf", "signal", "sig", "relay",
    "destination", "beacon", "transponder", "tr", "atssn", "atsp", "pattern", "plimit", "back", "fog",
    "brightness", "marker", "textmarker", "pointofinterest", "poi", "pretrain", "announce", "announceall",
    "doppler", "dopplerall", "micsound", "buffer", "switch", "switcht", "playerpath", "raillimit", "railbuffer",
    "railaccuracy", "rain", "snow", "ambientlight", "directionallight", "lightdirection", "dynamiclight",
};

/* One expression after preprocessing: a position, a command, or something read past. */
struct Expression {
    std::string text;
    int         file = 0;
    int         line = 0;
    double      offsetM = 0; /* what an $Include added to the places of its file, m */
};

/* The commands that concern a plug-in. */
enum class Command { Beacon, Transponder, AtsSn, AtsP, Section, SectionS, Signal, Station, OldStation, Stop, Limit, Rain };
struct CommandName {
    const char* name;
    Command     command;
};
const CommandName COMMANDS[] = {
    {"track.beacon", Command::Beacon},     {"track.transponder", Command::Transponder},
    {"track.tr", Command::Transponder},    {"track.atssn", Command::AtsSn},
    {"track.atsp", Command::AtsP},         {"track.section", Command::Section},
    {"track.sectionp", Command::Section},  {"track.sections", Command::SectionS},
    {"track.signal", Command::Signal},     {"track.sig", Command::Signal},
    {"track.sta", Command::Station},       {"track.station", Command::OldStation},
    {"track.stop", Command::Stop},         {"track.limit", Command::Limit},
    {"track.rain", Command::Rain},
};

/* The position of the parenthesis closing the one at open, or npos. */
size_t Closing(std::string_view s, size_t open)
{
    int level = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(')
            ++level;
        else if (s[i] == ')' && --level == 0)
            return i;
    }
    return std::string_view::npos;
}

/* Splits arguments at ";" (and in RW also at ","), each trimmed; an empty last one is dropped. */
std::vector<std::string> Arguments(std::string_view text, bool rw)
{
    std::vector<std::string> args;
    if (Trim(text).empty())
        return args;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ';' || (rw && text[i] == ',')) {
            args.emplace_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    if (!args.empty() && args.back().empty())
        args.pop_back();
    return args;
}

/* A number as a .NET "Number" reads it, as openBVE reads a track position: spaces
   around it, one sign before or after, thousands separators, a decimal point,
   no exponent; the whole text. */
bool ParsePlainNumber(std::string_view s, double& value)
{
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    } else if (!s.empty() && (s.back() == '-' || s.back() == '+')) {
        negative = s.back() == '-';
        s.remove_suffix(1);
    }
    std::string digits;
    bool point = false, any = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
        } else if (c == ',' && !point) {
            continue;
        } else if (c == '.' && !point) {
            digits += c;
            point = true;
        } else {
            return false;
        }
    }
    if (!any)
        return false;
    if (digits.back() == '.')
        digits.pop_back();
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return false;
    if (negative)
        value = -value;
    return true;
}

/* A time of day as openBVE reads a station's: spaces taken out; hh.mm, hh.mmss
   (more digits are fractions of the seconds), hh.mm.ss, hh:mm[:ss], or hh
   alone; s since midnight; false for anything else. */
bool ParseTime(std::string_view text, double& seconds)
{
    std::string s;
    for (char c : text)
        if (!IsSpace(c))
            s += c;
    if (s.find(':') != std::string::npos && s.find('.') == std::string::npos)
        return ParseColonClock(s, 2, seconds);
    const size_t point = s.find('.');
    int32_t hours = 0;
    if (!ParseWhole(s.substr(0, point), hours) || hours < 0 || s.substr(0, point).find('-') != std::string::npos)
        return false;
    seconds = hours * 3600.0;
    if (point == std::string::npos)
        return true;
    std::string digits = s.substr(point + 1);
    const size_t second = digits.find('.');
    if (second != std::string::npos)   /* hh.mm.ss */
        digits = digits.substr(0, second) + digits.substr(second + 1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    /* One or two digits are minutes ("10.3" is 10:03); more are minutes then seconds. */
    if (digits.size() <= 2)
        digits = std::string(2 - digits.size(), '0') + digits;
    digits.resize(std::max<size_t>(digits.size(), 4), '0');
    const int minutes = (digits[0] - '0') * 10 + (digits[1] - '0');
    double secs = 0;
    ParseNumber(digits.substr(2, 2) + "." + (digits.size() > 4 ? digits.substr(4) : "0"), secs);
    seconds += minutes * 60 + secs;
    return true;
}

class CsvReader {
public:
    CsvReader(RouteBuilder& b, bool rw, size_t routeBytes) : b_(b), rw_(rw), budget_(routeBytes) {}

    void Read(int file, const std::string& text)
    {
        chain_.push_back(b_.FileName(file));
        Split(file, text, 0.0);
        chain_.pop_back();
        for (const Condition& c : conditions_)
            b_.Finding(c.file, c.line, FindingCode::Preprocessing,
                       "this $If has no $EndIf: what follows it to the end of the route is read as its branch");
        if (failed_)
            return;
        ReadOptions();
        ReadCommands();
    }

private:
    /* An open $If: whether its branch now being read is taken, and where it stands. */
    struct Condition {
        bool outerTaken;   /* the text around the $If is read */
        bool holds;        /* its condition */
        bool inElse;
        int  file, line;
        bool Taken() const { return outerTaken && (inElse ? !holds : holds); }
    };

    /* Step 1: the lines of one file, expression by expression. */
    void Split(int file, std::string_view text, double offsetM)
    {
        /* RW: the route's description comes before its first [Section], in the main file only. */
        bool description = rw_ && depth_ == 0;
        bool nulNoted = false;
        int line = 0;
        std::string cleaned;
        for (size_t start = 0; start <= text.size() && !failed_;) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view l = text.substr(start, end - start);
            start = end + 1;
            ++line;
            if (l.find('\0') != std::string_view::npos) {
                cleaned.assign(l);
                cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '\0'), cleaned.end());
                l = cleaned;
                if (!nulNoted)
                    b_.Finding(file, line, FindingCode::NulDeleted,
                               "NUL characters in this file are taken out, as the simulator does");
                nulNoted = true;
            }
            if (!rw_) {
                SplitCsvLine(l, file, line, offsetM);
                continue;
            }
            std::string_view t = Trim(l);
            if (description && !t.empty() && (t[0] == '[' || t[0] == '$'))
                description = false;
            if (!description)
                SplitRwLine(t, file, line, offsetM);
        }
    }

    void SplitCsvLine(std::string_view l, int file, int line, double offsetM)
    {
        int level = 0;
        size_t start = 0;
        bool comment = false, noted = false, strayNoted = false;
        for (size_t i = 0; i <= l.size(); ++i) {
            if (i < l.size() && l[i] == '(') {
                ++level;
            } else if (i < l.size() && l[i] == ')') {
                if (level == 0 && !strayNoted) {
                    b_.Finding(file, line, FindingCode::Parenthesis,
                               "a \")\" closes no \"(\" on this line; the simulator reads past it");
                    strayNoted = true;
                }
                level = std::max(0, level - 1);
            } else if (i == l.size() || (l[i] == ',' && level == 0)) {
                std::string piece(Trim(l.substr(start, i - start)));
                start = i + 1;
                /* A comment is the one expression; what follows the next comma is read. */
                if (!piece.empty() && piece[0] == ';') {
                    comment = true;
                    continue;
                }
                if (comment && !piece.empty() && !noted) {
                    b_.Finding(file, line, FindingCode::CommentEndsAtComma,
                               "a comment ends at the next comma: the simulator reads " + QuoteEscaped(piece) +
                                   " after it as route text");
                    noted = true;
                }
                Take(std::move(piece), file, line, offsetM);
            }
        }
    }

    void SplitRwLine(std::string_view l, int file, int line, double offsetM)
    {
        /* A comment runs from a ";" outside parentheses to the line's end, unless a "=" came first. */
        int level = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            if (l[i] == '(')
                ++level;
            else if (l[i] == ')')
                level = std::max(0, level - 1);
            else if (l[i] == '=' && level == 0)
                break;
            else if (l[i] == ';' && level == 0) {
                l = Trim(l.substr(0, i));
                break;
            }
        }
        if (l.empty())
            return;
        if (l[0] == '[' && l.find(']') != std::string_view::npos) {
            rwSection_ = Lower(std::string(Trim(l.substr(1, l.find(']') - 1))));
            return;
        }
        if (l[0] == '$' || rwSection_ == "railway") {
            /* A [Railway] line: a position (or a directive), then its @ commands. */
            level = 0;
            size_t start = 0;
            bool first = true;
            for (size_t i = 0; i <= l.size(); ++i) {
                if (i < l.size() && l[i] == '(')
                    ++level;
                else if (i < l.size() && l[i] == ')')
                    level = std::max(0, level - 1);
                else if (i == l.size() || (l[i] == '@' && level == 0)) {
                    std::string piece(Trim(l.substr(start, i - start)));
                    if (!first)
                        piece = "Track." + piece.substr(1);
                    Take(std::move(piece), file, line, offsetM);
                    start = i;
                    first = false;
                }
            }
            return;
        }
        const size_t equals = l.find('=');
        if (rwSection_ == "options" && equals != std::string_view::npos)
            Take("Options." + std::string(Trim(l.substr(0, equals))) + " " + std::string(Trim(l.substr(equals + 1))),
                 file, line, offsetM);
    }

    /* Step 2: one expression through the preprocessor. */
    void Take(std::string text, int file, int line, double offsetM)
    {
        if (text.empty() || failed_)
            return;
        const bool taken = conditions_.empty() || conditions_.back().Taken();
        if (text[0] == '$') {
            if (!taken) {
                /* Only the nesting counts in text not read; nothing in it is evaluated. */
                if (StartsWithLower(text, "$if") || StartsWithLower(text, "$elseif"))
                    conditions_.push_back(Condition{false, false, false, file, line});
                else if (StartsWithLower(text, "$else"))
                    Else(file, line);
                else if (StartsWithLower(text, "$endif"))
                    EndIf(file, line);
                return;
            }
            if (StartsWithLower(text, "$sub(") && Assignment(text, file, line))
                return;
        } else if (!taken) {
            return;
        }
        if (text.find('$') != std::string::npos && !Substitute(text, file, line))
            return;
        /* A $Chr(59) makes a comment of what it begins. */
        if (text.empty() || text[0] == ';')
            return;
        if (text[0] != '$') {
            expressions_.push_back(Expression{std::move(text), file, line, offsetM});
            return;
        }
        std::string argument;
        const size_t open = text.find('(');
        if (open != std::string::npos && Closing(text, open) != std::string::npos)
            argument = text.substr(open + 1, Closing(text, open) - open - 1);
        const std::string name = Lower(std::string(Trim(std::string_view(text).substr(0, open))));
        if (name == "$if" || name == "$elseif") {
            double v = 0;
            if (!ParseNumber(argument, v)) {
                b_.Finding(file, line, FindingCode::Preprocessing,
                           name.substr(1) + " needs a number, not " + QuoteEscaped(argument) +
                               ": the simulator reads past it, and both its branches");
                return;
            }
            conditions_.push_back(Condition{true, v != 0, false, file, line});
        } else if (name == "$else") {
            Else(file, line);
        } else if (name == "$endif") {
            EndIf(file, line);
        } else if (name == "$include") {
            Include(argument, file, line, offsetM);
        } else {
            b_.Finding(file, line, FindingCode::Preprocessing,
                       QuoteEscaped(text) + " is no directive the simulator knows; it reads past it");
        }
    }

    void Else(int file, int line)
    {
        if (conditions_.empty() || conditions_.back().inElse)
            b_.Finding(file, line, FindingCode::Preprocessing, "$Else without an $If before it is read past");
        else
            conditions_.back().inElse = true;
    }

    void EndIf(int file, int line)
    {
        if (conditions_.empty())
            b_.Finding(file, line, FindingCode::Preprocessing, "$EndIf without an $If before it is read past");
        else
            conditions_.pop_back();
    }

    /* $Sub(n) = value: true when text is one. */
    bool Assignment(const std::string& text, int file, int line)
    {
        const size_t close = Closing(text, 4);
        if (close == std::string::npos)
            return false;
        std::string_view rest = Trim(std::string_view(text).substr(close + 1));
        if (rest.empty() || rest[0] != '=')
            return false;
        std::string index = text.substr(5, close - 5);
        std::string value(Trim(rest.substr(1)));
        if ((index.find('$') != std::string::npos && !Substitute(index, file, line)) ||
            (value.find('$') != std::string::npos && !Substitute(value, file, line)))
            return true;
        int32_t n = 0;
        if (ParseLenientWhole(index, n) == Lenient::Unreadable || n < 0) {
            b_.Finding(file, line, FindingCode::Preprocessing,
                       "$Sub needs a whole number of 0 or more, not " + QuoteEscaped(index) + "; the simulator reads "
                       "past this assignment");
            return true;
        }
        subs_[n] = value;
        return true;
    }

    /* Replaces every $Chr, $Rnd and $Sub in text, innermost first; false when
       the expression is dropped, as the simulator drops what it cannot expand. */
    bool Substitute(std::string& text, int file, int line)
    {
        size_t from = text.size();
        while (from > 0) {
            const size_t at = text.rfind('$', from - 1);
            if (at == std::string::npos)
                break;
            const std::string_view rest = std::string_view(text).substr(at);
            const bool chr = StartsWithLower(rest, "$chr("), rnd = StartsWithLower(rest, "$rnd("),
                       sub = StartsWithLower(rest, "$sub(");
            if (!chr && !rnd && !sub) {
                from = at;
                continue;
            }
            const size_t close = text.find(')', at);
            if (close == std::string::npos) {
                b_.Finding(file, line, FindingCode::Preprocessing,
                           "\"" + text.substr(at, 4) + "(\" has no closing parenthesis; the simulator reads past "
                           "the expression");
                return false;
            }
            const std::string argument = text.substr(at + 5, close - at - 5);
            std::string value;
            if (chr) {
                int32_t c = 0;
                if (ParseLenientWhole(argument, c) == Lenient::Unreadable || c < 1) {
                    b_.Finding(file, line, FindingCode::Preprocessing,
                               "$Chr needs a character code of 1 or more, not " + QuoteEscaped(argument) +
                                   "; the simulator reads past the expression");
                    return false;
                }
                if (c > HIGHEST_CHR || (c >= FIRST_SURROGATE && c <= LAST_SURROGATE)) {
                    b_.Error(file, line, "$Chr(" + std::to_string(c) + ") is no character: the simulator stops "
                                         "loading the route here");
                    failed_ = true;
                    return false;
                }
                AppendUtf8(value, static_cast<uint32_t>(c));
            } else if (rnd) {
                if (!Random(argument, file, line, value))
                    return false;
            } else {
                int32_t n = 0;
                const auto found = ParseLenientWhole(argument, n) != Lenient::Unreadable ? subs_.find(n) : subs_.end();
                if (found == subs_.end())
                    b_.Finding(file, line, FindingCode::Preprocessing,
                               "$Sub(" + argument + ") has no value: no $Sub(" + argument +
                                   ") = ... comes before it; the simulator puts nothing in its place");
                else
                    value = found->second;
            }
            text.replace(at, close - at + 1, value);
            from = at;
        }
        text = std::string(Trim(text));
        return true;
    }

    /* $Rnd(lo; hi): lo + the whole part of a fraction times (hi - lo + 1), as the simulator draws it. */
    bool Random(const std::string& argument, int file, int line, std::string& value)
    {
        const std::vector<std::string> bounds = Arguments(argument, false);
        int32_t lo = 0, hi = 0;
        const bool loRead = !bounds.empty() && ParseLenientWhole(bounds[0], lo) != Lenient::Unreadable;
        if (bounds.size() == 1 && loRead) {
            b_.Finding(file, line, FindingCode::Preprocessing,
                       "$Rnd needs two whole numbers; with one, the simulator gives that one");
            value = std::to_string(lo);
            return true;
        }
        if (bounds.size() != 2 || !loRead || ParseLenientWhole(bounds[1], hi) == Lenient::Unreadable) {
            b_.Finding(file, line, FindingCode::Preprocessing,
                       "$Rnd needs two whole numbers, not " + QuoteEscaped(argument) +
                           "; the simulator reads past the expression");
            return false;
        }
        if (hi < lo)
            b_.Finding(file, line, FindingCode::Preprocessing,
                       "$Rnd(" + std::to_string(lo) + ";" + std::to_string(hi) + ") has its least number last");
        const double span = static_cast<double>(hi) - lo + 1;
        value = std::to_string(lo + static_cast<int64_t>(std::floor(random_.Fraction() * span)));
        return true;
    }

    /* $Include(file[:offset]; weight; file[:offset]; weight ...): one of the files, drawn by weight. */
    void Include(const std::string& argument, int file, int line, double offsetM)
    {
        auto drop = [&](const std::string& why) {
            b_.Finding(file, line, FindingCode::IncludeDropped, "$Include: " + why + "; the simulator reads past it");
        };
        const std::vector<std::string> args = Arguments(argument, false);
        struct Choice {
            std::string path;
            double      offset = 0;
            double      weight = 1;
        };
        std::vector<Choice> choices;
        double total = 0;
        for (size_t i = 0; i < args.size(); i += 2) {
            Choice c;
            std::string name = args[i];
            /* name:offset, the offset in metres; the first colon is the one */
            const size_t colon = name.find(':');
            if (colon != std::string::npos) {
                if (!ParseNumber(name.substr(colon + 1), c.offset)) {
                    drop("the offset " + QuoteEscaped(name.substr(colon + 1)) + " is not a number");
                    return;
                }
                name = std::string(Trim(name.substr(0, colon)));
            }
            if (i + 1 < args.size()) {
                const Lenient read = ParseLenient(args[i + 1], c.weight);
                if (read == Lenient::NotFinite) {
                    b_.Error(file, line, "$Include: the weight " + QuoteEscaped(args[i + 1]) + " is not finite");
                    return;
                }
                if (read == Lenient::Unreadable || c.weight <= 0) {
                    drop("the weight " + QuoteEscaped(args[i + 1]) + " is not a number above 0");
                    return;
                }
            }
            std::string why;
            bool casefold = false;
            if (!FindRouteFile(FolderOf(b_.RouteFile()), name, c.path, why, casefold)) {
                drop(QuoteEscaped(name) + " " + why);
                return;
            }
            if (!FileExists(c.path)) {
                drop(c.path + " cannot be found");
                return;
            }
            if (casefold)
                b_.Finding(file, line, FindingCode::LetterCase,
                           "$Include: " + QuoteEscaped(name) + " is found as " + c.path + ", in another letter case");
            total += c.weight;
            choices.push_back(c);
        }
        if (choices.empty()) {
            drop("it names no file");
            return;
        }
        size_t pick = 0;
        if (choices.size() > 1) {
            double r = random_.Fraction() * total;
            while (pick + 1 < choices.size() && r >= choices[pick].weight)
                r -= choices[pick++].weight;
        }
        const std::string& path = choices[pick].path;
        if (std::find(chain_.begin(), chain_.end(), path) != chain_.end()) {
            Fail(file, line, "$Include: " + path + " includes itself, so the route never ends");
            return;
        }
        if (depth_ + 1 > MAX_INCLUDE_DEPTH) {
            Fail(file, line, "$Include: included files nest more than " + std::to_string(MAX_INCLUDE_DEPTH) + " deep");
            return;
        }
        const int included = b_.File(path);
        std::string text, why;
        if (!ReadRouteText(b_, included, TextKind::Csv, text, why)) {
            drop(path + " " + why);
            return;
        }
        if (!budget_.Take(text.size(), why)) {
            Fail(file, line, "$Include: " + why);
            return;
        }
        ++depth_;
        chain_.push_back(path);
        Split(included, text, offsetM + choices[pick].offset);
        chain_.pop_back();
        --depth_;
    }

    static bool FileExists(const std::string& path)
    {
        std::error_code ec;
        return std::filesystem::exists(PathOf(path), ec);
    }

    void Fail(int file, int line, const std::string& message)
    {
        b_.Error(file, line, message);
        failed_ = true;
    }

    /* Step 3. A command split into its name and arguments. */
    struct Parsed {
        bool        command = false;  /* else a position, or nothing to read */
        bool        position = false;
        std::string name;             /* lower case, with the With prefix */
        std::string written;          /* as the route writes it, for messages */
        std::string arguments;
        std::string after;            /* text after a parenthesised argument list */
        bool        unclosed = false; /* a "(" with no ")" */
        bool        semicolon = false;/* the command's name ended with ";" */
    };

    Parsed Parse(const std::string& text) const
    {
        Parsed p;
        const char c0 = text[0];
        if ((c0 >= '0' && c0 <= '9') || c0 == '-' || c0 == '+' ||
            (c0 == '.' && text.size() > 1 && text[1] >= '0' && text[1] <= '9')) {
            p.position = true;
            return p;
        }
        size_t end = 0;
        while (end < text.size() && text[end] != '(' && !IsSpace(text[end]))
            ++end;
        p.written = text.substr(0, end);
        if (!p.written.empty() && p.written.back() == ';') {
            p.written.pop_back();
            p.semicolon = true;
        }
        p.name = Lower(p.written);
        if (!p.name.empty() && p.name[0] == '.')
            p.name = with_ + p.name;
        if (end < text.size() && text[end] == '(') {
            const size_t close = Closing(text, end);
            p.unclosed = close == std::string::npos;
            p.arguments = text.substr(end + 1, (close == std::string::npos ? text.size() : close) - end - 1);
            if (close != std::string::npos)
                p.after = std::string(Trim(std::string_view(text).substr(close + 1)));
        } else {
            p.arguments = text.substr(end);
        }
        p.command = true;
        return p;
    }

    /* The With prefix a "With Name" expression sets, when text is one. */
    bool With(const std::string& text)
    {
        if (!StartsWithLower(text, "with") || text.size() < 5 || !IsSpace(text[4]))
            return false;
        with_ = Lower(std::string(Trim(std::string_view(text).substr(5))));
        return true;
    }

    void ReadOptions()
    {
        with_.clear();
        for (const Expression& e : expressions_) {
            if (With(e.text))
                continue;
            const Parsed p = Parse(e.text);
            if (!p.command || p.name.rfind("options.", 0) != 0)
                continue;
            const std::vector<std::string> args = Arguments(p.arguments, rw_);
            if (p.name == "options.unitoflength")
                UnitOfLength(p, args, e);
            else if (p.name == "options.unitofspeed")
                UnitOfSpeed(p, args, e);
            else if (p.name == "options.blocklength")
                blockLength_ = e;
        }
        if (!blockLength_.text.empty()) {
            const Parsed p = Parse(blockLength_.text);
            const std::vector<std::string> args = Arguments(p.arguments, rw_);
            double m = 0;
            if (args.empty() || !Length(args[0], m, blockLength_) || !(m > 0))
                b_.Finding(blockLength_.file, blockLength_.line, FindingCode::OptionValue,
                           p.written + " needs one length above 0; the blocks stay 25 m");
            else
                b_.SetBlockLength(m);
        }
    }

    /* The factors of each part of a length, m; the last one holds for plain numbers. The
       simulator's own repairs: an empty factor is 1 when last, else 0; one that cannot be read
       is 1 when first, else 0; one of 0 or less is 1 when last, else 0. */
    void UnitOfLength(const Parsed& p, const std::vector<std::string>& args, const Expression& e)
    {
        std::vector<double> factors;
        for (size_t i = 0; i < args.size(); ++i) {
            const bool last = i + 1 == args.size();
            double f = 0;
            if (args[i].empty()) {
                f = last ? 1 : 0;
            } else {
                const Lenient read = ParseLenient(args[i], f);
                if (read == Lenient::NotFinite) {
                    b_.Error(e.file, e.line, p.written + ": the factor " + QuoteEscaped(args[i]) + " is not finite");
                    return;
                }
                if (read == Lenient::Unreadable) {
                    f = i == 0 ? 1 : 0;
                    b_.Finding(e.file, e.line, FindingCode::OptionValue,
                               p.written + ": the factor " + QuoteEscaped(args[i]) + " is not a number; the " +
                                   "simulator takes " + Shortest(f));
                } else if (f <= 0) {
                    f = last ? 1 : 0;
                    b_.Finding(e.file, e.line, FindingCode::OptionValue,
                               p.written + ": the factor " + QuoteEscaped(args[i]) + " is not above 0; the " +
                                   "simulator takes " + Shortest(f));
                } else {
                    NoteTrailing(read, p, args[i], f, e);
                }
            }
            factors.push_back(f);
        }
        if (!factors.empty())
            unitFactors_ = factors;
    }

    void UnitOfSpeed(const Parsed& p, const std::vector<std::string>& args, const Expression& e)
    {
        double f = 0;
        const Lenient read = args.empty() ? Lenient::Unreadable : ParseLenient(args[0], f);
        if (read == Lenient::NotFinite) {
            b_.Error(e.file, e.line, p.written + ": the factor " + QuoteEscaped(args[0]) + " is not finite");
        } else if (read == Lenient::Unreadable || f <= 0) {
            b_.Finding(e.file, e.line, FindingCode::OptionValue,
                       p.written + " needs one number of km/h above 0; the simulator reads speeds in km/h");
            kmhPerUnit_ = 1;
        } else {
            NoteTrailing(read, p, args[0], f, e);
            kmhPerUnit_ = f;
        }
    }

    /* A track position as the simulator reads one: a plain number in the last
       unit, else "a:b:c" with each part a whole number text weighed by its
       factor from the right. */
    bool Position(std::string_view s, double& metres) const
    {
        double plain = 0;
        if (ParsePlainNumber(s, plain)) {
            metres = plain * unitFactors_.back();
            return true;
        }
        return Parts(s, metres, false);
    }

    /* "a:b:c", each part strict, or, lenient, read by its leading number. */
    bool Parts(std::string_view s, double& metres, bool lenient) const
    {
        std::vector<std::string_view> parts;
        size_t start = 0;
        for (size_t i = 0; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == ':') {
                parts.push_back(s.substr(start, i - start));
                start = i + 1;
            }
        }
        if (parts.size() > unitFactors_.size())
            return false;
        metres = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            double v = 0;
            const Lenient read = ParseLenient(parts[i], v);
            if (lenient ? read == Lenient::NotFinite : WholeNotFinite(parts[i])) {
                /* A number past a double's range, "NaN" or "Infinity": read, but not finite. */
                metres = HUGE_VAL;
                return true;
            }
            if (lenient ? read == Lenient::Unreadable || read == Lenient::NotFinite : !ParseNumber(parts[i], v))
                return false;
            metres += v * unitFactors_[i + unitFactors_.size() - parts.size()];
        }
        return true;
    }

    /* A length argument in the route's unit, read leniently ("a:b" by the
       factors); false when it cannot be read, or after an error when it is
       not finite. */
    bool Length(const std::string& s, double& metres, const Expression& e)
    {
        double v = 0;
        const Lenient read = ParseLenient(s, v);
        if (read == Lenient::NotFinite) {
            b_.Error(e.file, e.line, QuoteEscaped(s) + " is not a finite length");
            return false;
        }
        if (s.find(':') != std::string::npos && Parts(s, metres, true)) {
            if (std::isfinite(metres))
                return true;
            b_.Error(e.file, e.line, QuoteEscaped(s) + " is not a finite length");
            return false;
        }
        if (read == Lenient::Unreadable)
            return false;
        metres = v * unitFactors_.back();
        if (!std::isfinite(metres)) {
            b_.Error(e.file, e.line, QuoteEscaped(s) + " is not a finite length");
            return false;
        }
        return true;
    }

    void NoteTrailing(Lenient read, const Parsed& p, const std::string& text, double value, const Expression& e)
    {
        if (read == Lenient::Trailing)
            b_.Finding(e.file, e.line, FindingCode::TrailingText,
                       p.written + ": " + QuoteEscaped(text) + " reads as " + Shortest(value) +
                           ", the number it begins with");
    }

    void ReadCommands()
    {
        with_.clear();
        double position = 0;
        for (size_t k = 0; k < expressions_.size(); ++k) {
            const Expression& e = expressions_[k];
            if (With(e.text))
                continue;
            const Parsed p = Parse(e.text);
            if (p.position) {
                double at = 0;
                if (!Position(e.text, at)) {
                    b_.Finding(e.file, e.line, FindingCode::NotAPosition,
                               QuoteEscaped(e.text) + " is not a track position; the simulator reads past it, and "
                               "what follows stays at " + Shortest(position) + " m");
                } else if (!std::isfinite(at + e.offsetM)) {
                    b_.Error(e.file, e.line, "the track position " + QuoteEscaped(e.text) + " is not finite");
                } else if (at + e.offsetM < 0) {
                    b_.Finding(e.file, e.line, FindingCode::NegativePosition,
                               "the track position " + QuoteEscaped(e.text) + " is before the route's start; the "
                               "simulator reads past it, and what follows stays at " + Shortest(position) + " m");
                } else {
                    position = at + e.offsetM;
                }
                continue;
            }
            const auto found = std::find_if(std::begin(COMMANDS), std::end(COMMANDS),
                                            [&](const CommandName& c) { return p.name == c.name; });
            if (found == std::end(COMMANDS)) {
                UnknownTrackCommand(p, e);
                continue;   /* concerns no plug-in */
            }
            if (!p.after.empty()) {
                b_.Finding(e.file, e.line, FindingCode::TextAfterArguments,
                           p.written + ": " + QuoteEscaped(p.after) + " follows its arguments, so the simulator "
                           "does not know the command and reads past it");
                continue;
            }
            if (p.unclosed || p.semicolon)
                b_.Finding(e.file, e.line, FindingCode::Parenthesis,
                           p.written + (p.unclosed ? ": its \"(\" has no \")\"; the simulator reads it as if it had"
                                                   : ": the \";\" after its name is read past"));
            const std::vector<std::string> args = Arguments(p.arguments, rw_);
            if (found->command == Command::Beacon && args.size() == 1 && k + 1 < expressions_.size() &&
                expressions_[k + 1].file == e.file && expressions_[k + 1].line == e.line &&
                Parse(expressions_[k + 1].text).position)
                b_.Finding(e.file, e.line, FindingCode::CommasForSemicolons,
                           p.written + " has one argument and numbers follow it after commas: its arguments are "
                           "separated by \";\" (commas begin new expressions, here track positions)");
            ReadCommand(found->command, p, args, e, position);
        }
    }

    void UnknownTrackCommand(const Parsed& p, const Expression& e)
    {
        if (p.name.rfind("track.", 0) != 0)
            return;
        const std::string command = p.name.substr(6);
        if (std::find(std::begin(TRACK_COMMANDS), std::end(TRACK_COMMANDS), command) == std::end(TRACK_COMMANDS))
            b_.Finding(e.file, e.line, FindingCode::UnknownCommand,
                       QuoteEscaped(p.written) + " is no command the simulator knows; it reads past it");
    }

    /* Argument i as a whole number: fallback when it is left out or cannot be read (with a
       warning); false only after an error. */
    bool Whole(const std::vector<std::string>& args, size_t i, const Parsed& p, const Expression& e, const char* what,
               int32_t fallback, int32_t& value, bool* readable = nullptr)
    {
        if (readable)
            *readable = true;
        value = fallback;
        if (i >= args.size() || args[i].empty())
            return true;
        double v = 0;
        if (ParseLenient(args[i], v) == Lenient::NotFinite) {
            b_.Error(e.file, e.line, p.written + ": the " + what + " " + QuoteEscaped(args[i]) + " is not finite");
            return false;
        }
        const Lenient read = ParseLenientWhole(args[i], value);
        if (read == Lenient::Unreadable) {
            value = fallback;
            if (readable)
                *readable = false;
            else
                b_.Finding(e.file, e.line, FindingCode::UnreadableArgument,
                           p.written + ": the " + what + " " + QuoteEscaped(args[i]) +
                               " is not a whole number; the simulator takes " + std::to_string(fallback));
            return true;
        }
        NoteTrailing(read, p, args[i], value, e);
        return true;
    }

    /* Argument i as a number or, when length, a length in the route's unit; as Whole. */
    bool Number(const std::vector<std::string>& args, size_t i, const Parsed& p, const Expression& e, const char* what,
                double fallback, bool length, double& value, bool* readable = nullptr)
    {
        if (readable)
            *readable = true;
        value = fallback;
        if (i >= args.size() || args[i].empty())
            return true;
        double v = 0;
        const Lenient read = ParseLenient(args[i], v);
        if (read == Lenient::NotFinite) {
            b_.Error(e.file, e.line, p.written + ": the " + what + " " + QuoteEscaped(args[i]) + " is not finite");
            return false;
        }
        const bool ok = length ? Length(args[i], v, e) : read != Lenient::Unreadable;
        if (!ok) {
            if (readable)
                *readable = false;
            else
                b_.Finding(e.file, e.line, FindingCode::UnreadableArgument,
                           p.written + ": the " + what + " " + QuoteEscaped(args[i]) + " is not a number; the "
                           "simulator takes " + Shortest(fallback));
            return true;
        }
        NoteTrailing(read, p, args[i], v, e);
        value = v;
        return true;
    }

    void Skipped(const Parsed& p, const Expression& e, const std::string& why)
    {
        b_.Finding(e.file, e.line, FindingCode::CommandSkipped, p.written + ": " + why + "; the simulator reads past it");
    }

    void ReadCommand(Command command, const Parsed& p, const std::vector<std::string>& args, const Expression& e,
                     double at)
    {
        switch (command) {
        case Command::Beacon: ReadBeacon(p, args, e, at); return;
        case Command::Transponder: {
            int32_t type = 0, signals = 0, data = 0;
            if (!Whole(args, 0, p, e, "type", 0, type) || !Whole(args, 1, p, e, "signal count", 0, signals) ||
                !Whole(args, 2, p, e, "switch", 0, data))
                return;
            if (signals < 0) {
                b_.Finding(e.file, e.line, FindingCode::UnreadableArgument,
                           p.written + ": the signal count " + std::to_string(signals) + " is below 0; the simulator "
                           "takes 0");
                signals = 0;
            }
            b_.Beacon(at, e.file, e.line, type, signals == INT32_MAX ? INT32_MAX : signals + 1, data);
            return;
        }
        case Command::AtsSn:
        case Command::AtsP:
            /* S-type and P-type transponders, each for the signal ahead. */
            b_.Beacon(at, e.file, e.line, command == Command::AtsSn ? 0 : 3, 1, 0);
            return;
        case Command::Section:
        case Command::SectionS: ReadSection(p, args, e, at, command == Command::SectionS); return;
        case Command::Signal: ReadSignal(p, args, e, at); return;
        case Command::Station: ReadStation(p, args, e, at); return;
        case Command::OldStation: ReadOldStation(p, args, e, at); return;
        case Command::Stop: {
            RouteStop stop;
            int32_t cars = 0;
            if (!Tolerance(args, 1, p, e, "backward tolerance", stop.backwardM) ||
                !Tolerance(args, 2, p, e, "forward tolerance", stop.forwardM) ||
                !Whole(args, 3, p, e, "car count", 0, cars))
                return;
            stop.cars = cars;
            b_.Stop(at, e.file, e.line, stop);
            return;
        }
        case Command::Limit: {
            double speed = 0;
            if (!Number(args, 0, p, e, "speed", 0, false, speed))
                return;
            if (speed < 0) {
                Skipped(p, e, "the speed " + Shortest(speed) + " is below 0");
                return;
            }
            if (!std::isfinite(speed * kmhPerUnit_)) {
                b_.Error(e.file, e.line, p.written + ": the speed " + QuoteEscaped(args[0]) + " is not finite");
                return;
            }
            b_.Limit(at, e.file, e.line, speed * kmhPerUnit_);
            return;
        }
        case Command::Rain: {
            int32_t intensity = 0;
            bool readable = true;
            if (!Whole(args, 0, p, e, "intensity", 0, intensity, &readable))
                return;
            if (!readable) {
                Skipped(p, e, "the intensity " + QuoteEscaped(args[0]) + " is not a whole number, so the rain "
                              "stays as it was");
                return;
            }
            b_.Rain(at, e.file, e.line, intensity);
            return;
        }
        }
    }

    /* Track.Beacon Type; Structure; Section; Data */
    void ReadBeacon(const Parsed& p, const std::vector<std::string>& args, const Expression& e, double at)
    {
        int32_t type = 0, section = 0, data = 0;
        bool readable = true;
        if (!Whole(args, 0, p, e, "type", 0, type, &readable))
            return;
        if (args.empty() || args[0].empty() || !readable) {
            Skipped(p, e, args.empty() || args[0].empty() ? "it needs a beacon type"
                                                          : "the type " + QuoteEscaped(args[0]) + " is not a whole number");
            return;
        }
        if (type < 0) {
            Skipped(p, e, "the type " + std::to_string(type) + " is below 0");
            return;
        }
        if (!Whole(args, 2, p, e, "section", 0, section) || !Whole(args, 3, p, e, "data", 0, data))
            return;
        if (section < NEXT_STOP_ASPECT) {
            b_.Finding(e.file, e.line, FindingCode::SectionBelowMinusOne,
                       p.written + ": the section " + std::to_string(section) + " is below -1; the simulator "
                       "reports the next section (1)");
            section = 1;
        }
        b_.Beacon(at, e.file, e.line, type, section, data);
    }

    void ReadSection(const Parsed& p, const std::vector<std::string>& args, const Expression& e, double at, bool valueBased)
    {
        if (args.empty()) {
            Skipped(p, e, "it needs at least one aspect");
            return;
        }
        std::vector<int> aspects;
        for (size_t i = 0; i < args.size(); ++i) {
            /* A missing comma before the next command: the simulator cuts the aspect at a "." before a letter. */
            const size_t point = args[i].find('.');
            const bool cut = point != std::string::npos &&
                             std::any_of(args[i].begin() + static_cast<std::ptrdiff_t>(point), args[i].end(),
                                         [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
            const std::vector<std::string> one = {cut ? args[i].substr(0, point) : args[i]};
            int32_t a = 0;
            bool readable = true;
            if (!Whole(one, 0, p, e, "aspect", -1, a, &readable))
                return;
            if (one[0].empty() || !readable || a < 0) {
                b_.Finding(e.file, e.line, FindingCode::UnreadableArgument,
                           p.written + ": aspect " + std::to_string(i + 1) + " " + QuoteEscaped(args[i]) +
                               " is not a whole number of 0 or more; the simulator makes it -1");
                a = -1;
            }
            aspects.push_back(a);
            if (cut)
                break;
        }
        b_.Section(at, e.file, e.line, std::move(aspects), valueBased);
    }

    /* Track.Signal Type; ...: a value-based section with the aspects of a built-in signal, as the
       simulator makes it: it shows the least of its aspects above the one of the section ahead. */
    void ReadSignal(const Parsed& p, const std::vector<std::string>& args, const Expression& e, double at)
    {
        int32_t type = DEFAULT_SIGNAL_TYPE;
        if (!Whole(args, 0, p, e, "signal type", DEFAULT_SIGNAL_TYPE, type))
            return;
        if (type == 0)
            type = DEFAULT_SIGNAL_TYPE;
        auto known = std::find_if(std::begin(SIGNAL_TYPES), std::end(SIGNAL_TYPES),
                                  [&](const SignalType& s) { return s.type == type; });
        if (known == std::end(SIGNAL_TYPES)) {
            const int32_t replaced = type == -1 ? 1 : type == -6 ? 6 : -4;
            b_.Finding(e.file, e.line, FindingCode::SignalTypeReplaced,
                       p.written + ": signal type " + std::to_string(type) + " is not one the simulator has; it "
                       "takes type " + std::to_string(replaced) + " (for a custom signal's aspects write the "
                       "section with Track.Section)");
            known = std::find_if(std::begin(SIGNAL_TYPES), std::end(SIGNAL_TYPES),
                                 [&](const SignalType& s) { return s.type == replaced; });
        }
        /* Track.Signal Type; (unused); X; ...: a signal at X offset 0 is drawn nowhere, and openBVE's train
           does not count its section as entered. */
        double x = 0;
        if (!Number(args, 2, p, e, "X offset", 0, false, x))
            return;
        b_.Section(at, e.file, e.line, known->aspects, true, x == 0);
    }

    bool Tolerance(const std::vector<std::string>& args, size_t i, const Parsed& p, const Expression& e,
                   const char* what, double& m)
    {
        bool readable = true;
        if (!Number(args, i, p, e, what, 5, true, m, &readable))
            return false;
        if (!readable || (i < args.size() && !args[i].empty() && m <= 0)) {
            b_.Finding(e.file, e.line, FindingCode::UnreadableArgument,
                       p.written + ": the " + what + " " + QuoteEscaped(args[i]) + " is not a length above 0; the "
                       "simulator takes 5 m");
            m = 5;
        }
        return true;
    }

    /* An arrival: a time; P or L every train passes, B the player's train passes; S it stops; "." none. */
    bool Arrival(const std::vector<std::string>& args, const Parsed& p, const Expression& e, RouteStation& s, bool old)
    {
        std::string arrival = args.size() > 1 ? Lower(args[1]) : std::string();
        if (arrival == "p" || arrival == "l" || arrival == "b" || arrival.rfind("b:", 0) == 0) {
            s.stops = false;
            return true;
        }
        if (arrival.empty() || (!old && (arrival == "." || arrival == "d")))
            return true;
        if (arrival.rfind("s:", 0) == 0)
            arrival = arrival.substr(2);
        if (arrival == "s")
            return true;
        double t = 0;
        if (ParseTime(arrival, t)) {
            s.arrivalS = t;
            return true;
        }
        b_.Finding(e.file, e.line, FindingCode::StationField,
                   p.written + ": the arrival " + QuoteEscaped(args[1]) + " is not a time (hh.mmss), P, L, B or S; "
                   "the simulator gives the station no arrival time");
        return true;
    }

    /* A departure: a time; T or = the journey ends here, C the train changes ends (so this run ends too). */
    void Departure(const std::vector<std::string>& args, const Parsed& p, const Expression& e, RouteStation& s)
    {
        std::string departure = args.size() > 2 ? Lower(args[2]) : std::string();
        if (departure == "t" || departure == "=" || departure == "c") {
            s.terminal = true;
            return;
        }
        if (departure.empty() || departure == ".")
            return;
        if (departure.rfind("t:", 0) == 0 || departure.rfind("c:", 0) == 0) {
            s.terminal = true;
            departure = departure.substr(2);
        }
        double t = 0;
        if (ParseTime(departure, t)) {
            s.departureS = t;
            return;
        }
        b_.Finding(e.file, e.line, FindingCode::StationField,
                   p.written + ": the departure " + QuoteEscaped(args[2]) + " is not a time (hh.mmss), T or C; the "
                   "simulator gives the station no departure time");
    }

    /* Track.Sta Name; Arrival; Departure; PassAlarm; Doors; ForcedRedSignal; System; ArrivalSound; StopDuration ... */
    void ReadStation(const Parsed& p, const std::vector<std::string>& args, const Expression& e, double at)
    {
        RouteStation s;
        s.atM = at;
        s.name = args.empty() ? "" : args[0];
        Arrival(args, p, e, s, false);
        Departure(args, p, e, s);
        /* Doors left out open on both sides. */
        s.doors = DOORS_BOTH;
        const std::string doors = args.size() > 4 ? Lower(args[4]) : std::string();
        if (!doors.empty()) {
            const auto found = std::find_if(std::begin(DOOR_NAMES), std::end(DOOR_NAMES),
                                            [&](const DoorName& d) { return doors == d.text; });
            if (found == std::end(DOOR_NAMES)) {
                b_.Finding(e.file, e.line, FindingCode::StationField,
                           p.written + ": the doors " + QuoteEscaped(args[4]) + " are not L, R, B or N; the simulator "
                           "opens both sides");
                s.doors = DOORS_BOTH;
            } else {
                s.doors = found->doors;
            }
        }
        int32_t forced = 0;
        if (!Whole(args, 5, p, e, "ForcedRedSignal", 0, forced) ||
            !Number(args, 8, p, e, "stop duration", 15, false, s.standS))
            return;
        /* The simulator stands a train at least 5 s. */
        if (s.standS < 5) {
            if (s.standS < 0)
                b_.Finding(e.file, e.line, FindingCode::StationField,
                           p.written + ": the stop duration " + Shortest(s.standS) + " is below 0; the simulator "
                           "stands the train 5 s");
            s.standS = 5;
        }
        s.forcedRedSignal = forced == 1;
        b_.Station(at, e.file, e.line, std::move(s));
    }

    /* Track.Station Name; Arrival; Departure; ForcedRedSignal; System; DepartureSound: the older
       station command, doors on both sides and a stand of 15 s. */
    void ReadOldStation(const Parsed& p, const std::vector<std::string>& args, const Expression& e, double at)
    {
        RouteStation s;
        s.atM = at;
        s.name = args.empty() ? "" : args[0];
        s.doors = DOORS_BOTH;
        Arrival(args, p, e, s, true);
        Departure(args, p, e, s);
        int32_t forced = 0;
        if (!Whole(args, 3, p, e, "ForcedRedSignal", 0, forced))
            return;
        s.forcedRedSignal = forced == 1;
        b_.Station(at, e.file, e.line, std::move(s));
    }

    RouteBuilder& b_;
    const bool rw_;
    IncludeBudget budget_;
    RouteRandom random_;
    std::map<int32_t, std::string> subs_;
    std::vector<Condition> conditions_;
    std::vector<Expression> expressions_;
    std::vector<std::string> chain_;      /* the files being read, the route first: an include of one is a loop */
    std::string rwSection_;               /* RW: the [Section] being read, lower case */
    std::string with_;                    /* the With prefix, lower case */
    std::vector<double> unitFactors_ = {1.0}; /* m per unit of each part of a length, the last for plain numbers */
    double kmhPerUnit_ = 1.0;
    Expression blockLength_;
    int depth_ = 0;
    bool failed_ = false;                 /* an error that ends the reading: nothing more is read */
};

} // namespace

void ReadCsvRoute(RouteBuilder& builder, int file, const std::string& text, bool rw)
{
    CsvReader(builder, rw, text.size()).Read(file, text);
}

} // namespace footplate
