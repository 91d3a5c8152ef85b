/*
** Reading openBVE's CSV and RW routes. Both come in three steps:
**
**   1. Lines to expressions. CSV splits each line at the commas outside
**      parentheses; an expression that begins with ";" is a comment to the
**      line's end. RW keeps the description above its first [Section],
**      cuts comments at ";", splits each [Railway] line at its "@" commands
**      (each becomes the CSV command Track.Name) and turns [Options] lines
**      "Key = Value" into Options.Key Value.
**   2. Preprocessing, expression by expression in file order: $If, $Else and
**      $EndIf choose what is read; $Chr, $Rnd and $Sub are replaced innermost
**      first; $Sub(n) = value assigns; $Include reads another file in place,
**      as if its text stood there.
**   3. Commands. The options that change how places and speeds are read
**      (Options.UnitOfLength, UnitOfSpeed, BlockLength) hold for the whole
**      route, wherever they stand, so they are read first; then every bare
**      number sets the track position and the commands that concern a plug-in
**      go to the builder at it. Every other command is read past.
*/
#include "readers.h"

#include "route_file.h"
#include "route_syntax.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace footplate {

namespace {

/* The highest character $Chr gives: ASCII, so a route reads the same whatever its encoding. */
constexpr int32_t HIGHEST_CHR = 127;
/* The highest rain intensity, as the plug-in reads rain beacons. */
constexpr int32_t HIGHEST_RAIN = 100;

/* Aspects of the sections a built-in signal type begins. */
struct SignalType {
    int32_t          type;
    std::vector<int> aspects;
};
const SignalType SIGNAL_TYPES[] = {
    {2, {0, 2}},          {-2, {0, 4}},         {3, {0, 2, 4}},          {-3, {0, 2, 4}},          {4, {0, 1, 2, 4}},
    {-4, {0, 2, 3, 4}},   {5, {0, 1, 2, 3, 4}}, {-5, {0, 2, 3, 4, 5}},   {6, {0, 1, 2, 3, 4, 5}},
};
const char SIGNAL_TYPE_LIST[] = "2, -2, 3, -3, 4, -4, 5, -5 or 6";

/* Door sides of Track.Sta, by letter or number. */
struct DoorName {
    const char* text;
    int         doors;
};
const DoorName DOOR_NAMES[] = {{"l", DOORS_LEFT}, {"-1", DOORS_LEFT}, {"r", DOORS_RIGHT}, {"1", DOORS_RIGHT},
                               {"b", DOORS_BOTH}, {"n", DOORS_NONE},  {"0", DOORS_NONE}};

/* One expression after preprocessing: a position, a command, or something read past. */
struct Expression {
    std::string text;
    int         file = 0;
    int         line = 0;
    double      offsetM = 0; /* what an $Include added to the places of its file, in the route's unit of length */
};

/* The commands that concern a plug-in. */
enum class Command { Beacon, Transponder, AtsSn, AtsP, Section, SectionS, Signal, Station, Stop, Limit, Rain };
struct CommandName {
    const char* name;
    Command     command;
};
const CommandName COMMANDS[] = {
    {"track.beacon", Command::Beacon},   {"track.transponder", Command::Transponder},
    {"track.tr", Command::Transponder},  {"track.atssn", Command::AtsSn},
    {"track.atsp", Command::AtsP},       {"track.section", Command::Section},
    {"track.sections", Command::SectionS}, {"track.signal", Command::Signal},
    {"track.sig", Command::Signal},      {"track.sta", Command::Station},
    {"track.stop", Command::Stop},       {"track.limit", Command::Limit},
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

/* Splits arguments at ";" (and in RW also at ","), each trimmed. */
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
    return args;
}

/* A time of day hh.mmss (the digits after the point read as minutes then
   seconds, missing ones as 0), or hh:mm[:ss]; s since midnight. */
bool ParseTime(std::string_view s, double& seconds)
{
    s = Trim(s);
    if (s.find(':') != std::string_view::npos)
        return ParseColonClock(s, 2, seconds);
    const size_t point = s.find('.');
    int32_t hours = 0;
    if (!ParseWhole(s.substr(0, point), hours) || hours < 0 || s.substr(0, point).find('-') != std::string_view::npos)
        return false;
    seconds = hours * 3600.0;
    if (point == std::string_view::npos)
        return true;
    std::string digits(s.substr(point + 1));
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    digits.resize(std::max<size_t>(digits.size(), 4), '0');
    const int minutes = (digits[0] - '0') * 10 + (digits[1] - '0');
    double secs = 0;
    ParseNumber(digits.substr(2, 2) + "." + (digits.size() > 4 ? digits.substr(4) : "0"), secs);
    seconds += minutes * 60 + secs;
    return true;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

class CsvReader {
public:
    CsvReader(RouteBuilder& b, bool rw) : b_(b), rw_(rw) {}

    void Read(int file, const std::string& bytes)
    {
        totalBytes_ = bytes.size();
        chain_.push_back(b_.FileName(file));
        Split(file, bytes, 0.0);
        chain_.pop_back();
        for (const Condition& c : conditions_)
            b_.Error(c.file, c.line, "$If has no $EndIf");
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
    void Split(int file, const std::string& bytes, double offsetM)
    {
        std::string_view text(bytes);
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        /* RW: the route's description comes before its first [Section], in the main file only. */
        bool description = rw_ && depth_ == 0;
        int line = 0;
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view l = text.substr(start, end - start);
            start = end + 1;
            ++line;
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
        for (size_t i = 0; i <= l.size(); ++i) {
            if (i < l.size() && l[i] == '(')
                ++level;
            else if (i < l.size() && l[i] == ')')
                level = std::max(0, level - 1);
            else if (i == l.size() || (l[i] == ',' && level == 0)) {
                std::string piece(Trim(l.substr(start, i - start)));
                /* A comment runs to the line's end, commas and all. */
                if (!piece.empty() && piece[0] == ';')
                    return;
                Take(std::move(piece), file, line, offsetM);
                start = i + 1;
            }
        }
    }

    void SplitRwLine(std::string_view l, int file, int line, double offsetM)
    {
        /* A comment runs from a ";" outside parentheses to the line's end. */
        int level = 0;
        for (size_t i = 0; i < l.size(); ++i) {
            if (l[i] == '(')
                ++level;
            else if (l[i] == ')')
                level = std::max(0, level - 1);
            else if (l[i] == ';' && level == 0) {
                l = Trim(l.substr(0, i));
                break;
            }
        }
        if (l.empty())
            return;
        if (l[0] == '[' && l.find(']') != std::string_view::npos) {
            rwSection_ = Lower(Trim(l.substr(1, l.find(']') - 1)));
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
        if (text.empty())
            return;
        const bool taken = conditions_.empty() || conditions_.back().Taken();
        if (text[0] == '$') {
            if (!taken) {
                /* Only the nesting counts in text not read; nothing in it is evaluated. */
                if (StartsWithLower(text, "$if"))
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
        if (text.empty() || text[0] != '$') {
            expressions_.push_back(Expression{std::move(text), file, line, offsetM});
            return;
        }
        const std::string lower = Lower(text);
        std::string argument;
        const size_t open = text.find('(');
        if (open != std::string::npos && Closing(text, open) != std::string::npos)
            argument = text.substr(open + 1, Closing(text, open) - open - 1);
        const std::string name = Lower(Trim(std::string_view(text).substr(0, open)));
        if (name == "$if") {
            double v = 0;
            if (!ParseNumber(argument, v)) {
                b_.Error(file, line, "$If needs a number, not " + Quoted(argument));
                v = 0;
            }
            conditions_.push_back(Condition{true, v != 0, false, file, line});
        } else if (name == "$else") {
            Else(file, line);
        } else if (name == "$endif") {
            EndIf(file, line);
        } else if (name == "$include") {
            Include(argument, file, line, offsetM);
        } else {
            b_.Error(file, line, Quoted(text) + " is no directive a route may hold");
        }
    }

    void Else(int file, int line)
    {
        if (conditions_.empty() || conditions_.back().inElse)
            b_.Error(file, line, "$Else without an $If before it");
        else
            conditions_.back().inElse = true;
    }

    void EndIf(int file, int line)
    {
        if (conditions_.empty())
            b_.Error(file, line, "$EndIf without an $If before it");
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
        if (!ParseWhole(index, n) || n < 0) {
            b_.Error(file, line, "$Sub needs a whole number of 0 or more, not " + Quoted(index));
            return true;
        }
        subs_[n] = value;
        return true;
    }

    /* Replaces every $Chr, $Rnd and $Sub in text, innermost first; false after an error. */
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
                b_.Error(file, line, "\"" + text.substr(at, 4) + "(\" has no closing parenthesis");
                return false;
            }
            const std::string argument = text.substr(at + 5, close - at - 5);
            std::string value;
            if (chr) {
                int32_t c = 0;
                if (!ParseWhole(argument, c) || c < 1 || c > HIGHEST_CHR) {
                    b_.Error(file, line, "$Chr needs a character code from 1 to 127, not " + Quoted(argument));
                    return false;
                }
                value = std::string(1, static_cast<char>(c));
            } else if (rnd) {
                const std::vector<std::string> bounds = Arguments(argument, false);
                int32_t lo = 0, hi = 0;
                if (bounds.size() != 2 || !ParseWhole(bounds[0], lo) || !ParseWhole(bounds[1], hi) || lo > hi) {
                    b_.Error(file, line, "$Rnd needs two whole numbers, the least first, not " + Quoted(argument));
                    return false;
                }
                value = std::to_string(random_.Between(lo, hi));
            } else {
                int32_t n = 0;
                const auto found = ParseWhole(argument, n) ? subs_.find(n) : subs_.end();
                if (found == subs_.end()) {
                    b_.Error(file, line, "$Sub(" + argument + ") has no value: no $Sub(" + argument +
                                             ") = ... comes before it");
                    return false;
                }
                value = found->second;
            }
            text.replace(at, close - at + 1, value);
            from = at;
        }
        text = std::string(Trim(text));
        return true;
    }

    /* $Include(file[:offset]; weight; file[:offset]; weight ...): one of the files, drawn by weight. */
    void Include(const std::string& argument, int file, int line, double offsetM)
    {
        const std::vector<std::string> args = Arguments(argument, false);
        struct Choice {
            std::string name;
            double      offset = 0;
            double      weight = 1;
        };
        std::vector<Choice> choices;
        double total = 0;
        for (size_t i = 0; i < args.size(); i += 2) {
            Choice c;
            c.name = args[i];
            /* name:offset, where the offset is a number and the colon is not a drive's */
            const size_t colon = c.name.rfind(':');
            double offset = 0;
            if (colon != std::string::npos && colon > 1 && ParseNumber(c.name.substr(colon + 1), offset)) {
                c.offset = offset;
                c.name = std::string(Trim(c.name.substr(0, colon)));
            }
            if (i + 1 < args.size() && (!ParseNumber(args[i + 1], c.weight) || c.weight < 0)) {
                b_.Error(file, line, "$Include: the weight " + Quoted(args[i + 1]) + " is not a number of 0 or more");
                return;
            }
            if (c.name.empty()) {
                b_.Error(file, line, "$Include names no file");
                return;
            }
            total += c.weight;
            choices.push_back(c);
        }
        if (choices.empty() || total <= 0) {
            b_.Error(file, line, choices.empty() ? "$Include names no file" : "$Include: every weight is 0");
            return;
        }
        size_t pick = 0;
        if (choices.size() > 1) {
            double r = random_.Fraction() * total;
            while (pick + 1 < choices.size() && r >= choices[pick].weight)
                r -= choices[pick++].weight;
        }
        const std::string path = BesideFile(b_.FileName(file), choices[pick].name);
        if (std::find(chain_.begin(), chain_.end(), path) != chain_.end()) {
            b_.Error(file, line, "$Include: " + path + " includes itself");
            return;
        }
        if (depth_ + 1 > MAX_INCLUDE_DEPTH) {
            b_.Error(file, line, "$Include: included files nest more than " + std::to_string(MAX_INCLUDE_DEPTH) +
                                     " deep");
            return;
        }
        std::string bytes, why;
        if (!ReadRouteFile(path, bytes, why)) {
            b_.Error(file, line, "$Include: " + path + " " + why);
            return;
        }
        if (totalBytes_ + bytes.size() > MAX_ROUTE_BYTES) {
            b_.Error(file, line, "$Include: the route with its included files is larger than " +
                                     std::to_string(MAX_ROUTE_BYTES >> 20) + " MiB");
            return;
        }
        totalBytes_ += bytes.size();
        const int included = b_.File(path);
        ++depth_;
        chain_.push_back(path);
        Split(included, bytes, offsetM + choices[pick].offset);
        chain_.pop_back();
        --depth_;
    }

    /* Step 3. A command split into its name and arguments. */
    struct Parsed {
        bool        command = false;  /* else a position, or nothing to read */
        bool        position = false;
        std::string name;             /* lower case, with the With prefix */
        std::string written;          /* as the route writes it, for messages */
        std::string arguments;
        std::string after;            /* text after a parenthesised argument list */
    };

    Parsed Parse(const std::string& text) const
    {
        Parsed p;
        if (text.empty() || text[0] == ';')
            return p;   /* a comment */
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
        p.name = Lower(p.written);
        if (!p.name.empty() && p.name[0] == '.')
            p.name = with_ + p.name;
        if (end < text.size() && text[end] == '(') {
            const size_t close = Closing(text, end);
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
        with_ = Lower(Trim(std::string_view(text).substr(5)));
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
            if (p.name == "options.unitoflength") {
                std::vector<double> factors;
                for (const std::string& a : args) {
                    double f = 0;
                    if (!ParseNumber(a, f) || f <= 0) {
                        b_.Error(e.file, e.line, p.written + ": the factor " + Quoted(a) +
                                                     " is not a number of metres above 0");
                        factors.clear();
                        break;
                    }
                    factors.push_back(f);
                }
                if (!factors.empty())
                    unitFactors_ = factors;
            } else if (p.name == "options.unitofspeed") {
                double f = 0;
                if (args.size() != 1 || !ParseNumber(args[0], f) || f <= 0)
                    b_.Error(e.file, e.line, p.written + " needs one number of km/h above 0");
                else
                    kmhPerUnit_ = f;
            } else if (p.name == "options.blocklength") {
                blockLength_ = e;
            }
        }
        if (!blockLength_.text.empty()) {
            const Parsed p = Parse(blockLength_.text);
            const std::vector<std::string> args = Arguments(p.arguments, rw_);
            double m = 0;
            if (args.size() != 1 || !Length(args[0], m) || m <= 0)
                b_.Error(blockLength_.file, blockLength_.line, p.written + " needs one length above 0");
            else
                b_.SetBlockLength(m);
        }
    }

    /* A length in the route's unit: "a:b:c" weighs each part by its factor, the last part by the last. */
    bool Length(std::string_view s, double& metres) const
    {
        double plain = 0;
        if (ParseNumber(s, plain)) {
            metres = plain * unitFactors_.back();
            return true;
        }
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
            if (!ParseNumber(parts[i], v))
                return false;
            metres += v * unitFactors_[i + unitFactors_.size() - parts.size()];
        }
        return std::isfinite(metres);
    }

    void ReadCommands()
    {
        with_.clear();
        double position = 0;
        for (const Expression& e : expressions_) {
            if (With(e.text))
                continue;
            const Parsed p = Parse(e.text);
            if (p.position) {
                double at = 0;
                if (!Length(e.text, at))
                    b_.Error(e.file, e.line, Quoted(e.text) + " is not a track position");
                else if (at + e.offsetM * unitFactors_.back() < 0)
                    b_.Error(e.file, e.line, "the track position " + Quoted(e.text) + " is before the route's start");
                else
                    position = at + e.offsetM * unitFactors_.back();
                continue;
            }
            if (!p.command)
                continue;
            const auto found = std::find_if(std::begin(COMMANDS), std::end(COMMANDS),
                                            [&](const CommandName& c) { return p.name == c.name; });
            if (found == std::end(COMMANDS))
                continue;   /* concerns no plug-in */
            if (!p.after.empty()) {
                b_.Error(e.file, e.line, p.written + ": " + Quoted(p.after) + " follows its arguments");
                continue;
            }
            ReadCommand(found->command, p, Arguments(p.arguments, rw_), e, position);
        }
    }

    /* Argument i as a whole number from lo to hi, fallback when it is left out; false after an error. */
    bool Whole(const std::vector<std::string>& args, size_t i, const Parsed& p, const Expression& e, const char* what,
               int32_t fallback, int32_t lo, int32_t hi, int32_t& value, const char* why = nullptr)
    {
        if (i >= args.size() || args[i].empty()) {
            value = fallback;
            return true;
        }
        if (!ParseWhole(args[i], value)) {
            b_.Error(e.file, e.line, p.written + ": the " + what + " " + Quoted(args[i]) + " is not a whole number");
            return false;
        }
        if (value < lo || value > hi) {
            std::string range = hi == INT32_MAX ? "below " + std::to_string(lo)
                                                : "outside " + std::to_string(lo) + " to " + std::to_string(hi);
            b_.Error(e.file, e.line, p.written + ": the " + what + " " + std::to_string(value) + " is " + range +
                                         (why ? why : ""));
            return false;
        }
        return true;
    }

    bool Number(const std::vector<std::string>& args, size_t i, const Parsed& p, const Expression& e, const char* what,
                double fallback, bool length, double& value)
    {
        if (i >= args.size() || args[i].empty()) {
            value = fallback;
            return true;
        }
        if (!(length ? Length(args[i], value) : ParseNumber(args[i], value)) || value < 0) {
            b_.Error(e.file, e.line, p.written + ": the " + what + " " + Quoted(args[i]) + " is not a number of 0 or more");
            return false;
        }
        return true;
    }

    void ReadCommand(Command command, const Parsed& p, const std::vector<std::string>& args, const Expression& e,
                     double at)
    {
        int32_t type = 0, section = 0, data = 0;
        switch (command) {
        case Command::Beacon:
            if (args.empty() || args[0].empty()) {
                b_.Error(e.file, e.line, p.written + " needs a beacon type");
                return;
            }
            if (Whole(args, 0, p, e, "type", 0, 0, INT32_MAX, type) &&
                Whole(args, 2, p, e, "section", 0, NEXT_STOP_ASPECT, INT32_MAX, section,
                      " (-1 is the next section showing a stop aspect)") &&
                Whole(args, 3, p, e, "data", 0, INT32_MIN, INT32_MAX, data))
                b_.Beacon(at, e.file, e.line, type, section, data);
            return;
        case Command::Transponder: {
            int32_t signals = 0;
            if (args.empty() || args[0].empty()) {
                b_.Error(e.file, e.line, p.written + " needs a transponder type");
                return;
            }
            if (Whole(args, 0, p, e, "type", 0, 0, INT32_MAX, type) &&
                Whole(args, 1, p, e, "signal count", 0, -1, INT32_MAX - 1, signals) &&
                Whole(args, 2, p, e, "switch", 0, INT32_MIN, INT32_MAX, data))
                b_.Beacon(at, e.file, e.line, type, signals + 1, data);
            return;
        }
        case Command::AtsSn:
        case Command::AtsP:
            /* S-type and P-type transponders, each for the signal ahead. */
            b_.Beacon(at, e.file, e.line, command == Command::AtsSn ? 0 : 3, 1, 0);
            return;
        case Command::Section:
        case Command::SectionS: {
            std::vector<int> aspects;
            for (size_t i = 0; i < args.size(); ++i) {
                int32_t a = 0;
                if (!Whole(args, i, p, e, "aspect", -1, 0, INT32_MAX, a))
                    return;
                if (a < 0) {
                    b_.Error(e.file, e.line, p.written + ": aspect " + std::to_string(i + 1) + " is left out");
                    return;
                }
                aspects.push_back(a);
            }
            if (aspects.empty()) {
                b_.Error(e.file, e.line, p.written + " needs at least one aspect");
                return;
            }
            b_.Section(at, e.file, e.line, std::move(aspects), command == Command::SectionS);
            return;
        }
        case Command::Signal: {
            if (args.empty() || args[0].empty()) {
                b_.Error(e.file, e.line, p.written + " needs a signal type (" + SIGNAL_TYPE_LIST + ")");
                return;
            }
            if (!Whole(args, 0, p, e, "signal type", 0, INT32_MIN, INT32_MAX, type))
                return;
            const auto known = std::find_if(std::begin(SIGNAL_TYPES), std::end(SIGNAL_TYPES),
                                            [&](const SignalType& s) { return s.type == type; });
            if (known == std::end(SIGNAL_TYPES)) {
                b_.Error(e.file, e.line, p.written + ": signal type " + std::to_string(type) + " is not one of " +
                                             SIGNAL_TYPE_LIST + "; give a custom signal's section with Track.Section");
                return;
            }
            /* Track.Signal Aspects; (unused); X; ...: a signal at X offset 0 is drawn nowhere. */
            double x = 0;
            if (args.size() > 2 && !args[2].empty() && !ParseNumber(args[2], x)) {
                b_.Error(e.file, e.line, p.written + ": the X offset " + Quoted(args[2]) + " is not a number");
                return;
            }
            b_.Section(at, e.file, e.line, known->aspects, false, x == 0);
            return;
        }
        case Command::Station:
            ReadStation(p, args, e, at);
            return;
        case Command::Stop: {
            RouteStop stop;
            int32_t cars = 0;
            if (Number(args, 1, p, e, "backward tolerance", 5, true, stop.backwardM) &&
                Number(args, 2, p, e, "forward tolerance", 5, true, stop.forwardM) &&
                Whole(args, 3, p, e, "car count", 0, 0, INT32_MAX, cars)) {
                stop.cars = cars;
                b_.Stop(at, e.file, e.line, stop);
            }
            return;
        }
        case Command::Limit: {
            double speed = 0;
            if (Number(args, 0, p, e, "speed", 0, false, speed))
                b_.Limit(at, e.file, e.line, speed * kmhPerUnit_);
            return;
        }
        case Command::Rain:
            if (Whole(args, 0, p, e, "intensity", 0, 0, HIGHEST_RAIN, data))
                b_.Rain(at, e.file, e.line, data);
            return;
        }
    }

    /* Track.Sta Name; Arrival; Departure; PassAlarm; Doors; ForcedRedSignal; System; ArrivalSound; StopDuration ... */
    void ReadStation(const Parsed& p, const std::vector<std::string>& args, const Expression& e, double at)
    {
        RouteStation s;
        s.atM = at;
        auto arg = [&](size_t i) { return i < args.size() ? Lower(args[i]) : std::string(); };
        s.name = args.empty() ? "" : args[0];

        /* Arrival: a time; P or L every train passes, B the player's train passes; S it stops. */
        std::string arrival = arg(1);
        if (arrival == "p" || arrival == "l" || arrival == "b") {
            s.stops = false;
        } else if (!arrival.empty()) {
            if (arrival.rfind("s:", 0) == 0)
                arrival = arrival.substr(2);
            double t = 0;
            if (arrival != "s" && !ParseTime(arrival, t)) {
                b_.Error(e.file, e.line, p.written + ": the arrival " + Quoted(args[1]) +
                                             " is not a time (hh.mmss), P, L, B or S");
                return;
            }
            if (arrival != "s")
                s.arrivalS = t;
        }
        /* Departure: a time; T or = the journey ends here, C the train changes ends (so this run ends too). */
        std::string departure = arg(2);
        if (departure == "t" || departure == "=" || departure == "c") {
            s.terminal = true;
        } else if (!departure.empty()) {
            if (departure.rfind("t:", 0) == 0 || departure.rfind("c:", 0) == 0) {
                s.terminal = true;
                departure = departure.substr(2);
            }
            double t = 0;
            if (!ParseTime(departure, t)) {
                b_.Error(e.file, e.line, p.written + ": the departure " + Quoted(args[2]) +
                                             " is not a time (hh.mmss), T or C");
                return;
            }
            s.departureS = t;
        }
        const std::string doors = arg(4);
        if (!doors.empty()) {
            const auto found = std::find_if(std::begin(DOOR_NAMES), std::end(DOOR_NAMES),
                                            [&](const DoorName& d) { return doors == d.text; });
            if (found == std::end(DOOR_NAMES)) {
                b_.Error(e.file, e.line, p.written + ": the doors " + Quoted(args[4]) + " are not L, R, B or N");
                return;
            }
            s.doors = found->doors;
        }
        int32_t forced = 0;
        if (!Whole(args, 5, p, e, "ForcedRedSignal", 0, 0, 1, forced) ||
            !Number(args, 8, p, e, "stop duration", 15, false, s.standS))
            return;
        s.forcedRedSignal = forced == 1;
        b_.Station(at, e.file, e.line, std::move(s));
    }

    RouteBuilder& b_;
    const bool rw_;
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
    size_t totalBytes_ = 0;
    int depth_ = 0;
};

} // namespace

void ReadCsvRoute(RouteBuilder& builder, int file, const std::string& bytes, bool rw)
{
    CsvReader(builder, rw).Read(file, bytes);
}

} // namespace footplate
