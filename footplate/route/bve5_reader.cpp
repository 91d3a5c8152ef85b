/*
** Reading BVE 5 map files. A map is a list of statements, each ended by ";",
** case-insensitive, with "//" and "#" comments to the line's end:
**
**   1250;                     an expression alone sets the current distance, m
**   $base = 1000;             sets a variable (a number or a text)
**   include 'more.txt';       reads another map file here, with the same
**                             variables and distance
**   Beacon.Put(44000, 1, 0);  a command: element, optional [key], function
**
** Expressions have numbers, 'texts', variables, distance (the current one),
** + - * / % with the usual precedence and parentheses, and the functions
** abs, atan2, ceil, cos, exp, floor, log, pow, rand, sin, sqrt, tan.
**
** The commands that concern a plug-in are evaluated and handed to the builder
** at the current distance: Beacon.Put, Section.Begin (and its older name
** BeginNew), Station[key].Put with the station list of Station.Load, and
** every SpeedLimit statement. Every other statement of the grammar is read
** past unevaluated, but for Signal.Load and Signal[key].Put, which decide
** whether the simulator can load the map at all; one the grammar does not
** have is read past with a finding, as the simulator reads past it.
**
** As the simulator reads a map: an undefined variable is 0, an argument left
** out or of the wrong kind is 0, a statement with more than it takes keeps
** what it takes, a statement that runs into the next keyword without its ";"
** ends the reading of its file, and a map without a station list gives no
** route. Each is a finding. Only what makes the simulator refuse the map is
** an error: a header it cannot read, an include it cannot find, a statement
** with fewer arguments than it takes, a signal put with no signal list
** loaded, and a place that is not finite.
*/
#include "readers.h"

#include "common/files.h"
#include "common/text.h"
#include "route_file.h"
#include "common/numbers.h"
#include "route_syntax.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_set>

namespace footplate {

namespace {

/* The deepest an expression may nest: far beyond any map, well within the stack. */
constexpr int MAX_NESTING = 200;

/* The map versions of BVE 5 and BVE 6; the simulator reads any other with the later grammar. */
const char* const MAP_VERSIONS[] = {"1.00", "2.00", "2.01", "2.02"};

/* How far before its stop point a BVE 5 station begins, m. */
constexpr double STATION_LENGTH_M = 200;
/* The shortest stand the simulator gives a BVE 5 station, and the one it gives when the list has none, s. */
constexpr double SHORTEST_STAND_S = 5, DEFAULT_STAND_S = 15;

/* Every statement of the map grammar, its element first, keys left out ("track.cant.begin" is
   Track[key].Cant.Begin). A statement of another element or function is read past. */
const char* const MAP_STATEMENTS[] = {
    "curve.setgauge", "curve.gauge", "curve.setcenter", "curve.setfunction", "curve.begintransition", "curve.begin",
    "curve.begincircular", "curve.end", "curve.interpolate", "curve.change", "gradient.begintransition",
    "gradient.begin", "gradient.beginconst", "gradient.end", "gradient.interpolate", "track.x.interpolate",
    "track.y.interpolate", "track.position", "track.cant.setgauge", "track.cant.setcenter", "track.cant.setfunction",
    "track.cant.begintransition", "track.cant.begin", "track.cant.end", "track.cant.interpolate", "track.gauge",
    "structure.load", "structure.put", "structure.put0", "structure.putbetween", "repeater.begin", "repeater.begin0",
    "repeater.end", "background.change", "station.load", "station.put", "section.begin", "section.beginnew",
    "section.setspeedlimit", "signal.speedlimit", "signal.load", "signal.put", "beacon.put", "speedlimit.begin",
    "speedlimit.end", "speedlimit.setsignal", "pretrain.pass", "light.ambient", "light.diffuse", "light.direction",
    "fog.interpolate", "fog.set", "drawdistance.change", "cabilluminance.interpolate", "cabilluminance.set",
    "irregularity.change", "adhesion.change", "sound.load", "sound.play", "sound3d.load", "sound3d.put",
    "rollingnoise.change", "flangenoise.change", "jointnoise.play", "train.add", "train.load", "train.enable",
    "train.stop", "train.settrack", "legacy.fog", "legacy.curve", "legacy.pitch", "legacy.turn", "gauge.set",
};

/* The functions that may begin an expression, and so a statement. */
const char* const STATEMENT_FUNCTIONS[] = {"abs", "atan2", "ceil", "cos", "exp", "floor", "log", "pow", "rand",
                                           "sin", "sqrt"};

/* Whether name is a map element: the first word of a statement. */
bool IsElement(const std::string& name)
{
    static const std::unordered_set<std::string> elements = [] {
        std::unordered_set<std::string> e;
        for (const char* s : MAP_STATEMENTS)
            e.emplace(s, static_cast<size_t>(std::strchr(s, '.') - s));
        return e;
    }();
    return elements.count(name) > 0;
}

/* Whether name is a statement of the grammar ("curve.begin"). */
bool IsMapStatement(const std::string& name)
{
    static const std::unordered_set<std::string> statements(std::begin(MAP_STATEMENTS), std::end(MAP_STATEMENTS));
    return statements.count(name) > 0;
}

enum class Token { Number, Text, Name, Variable, Punct, End };

struct Tok {
    Token       kind;
    std::string text;      /* Name, Variable: lower case, Variable without "$"; Text: its contents; Punct: the mark */
    double      number = 0;
    int         line;
};

struct Value {
    bool        isText = false;
    double      number = 0;
    std::string text;
    bool        null = false;   /* an argument left out: 0 to a number, "" to a text */
    std::string Text() const { return isText ? text : Shortest(number); }
};

/* A statement the simulator refuses the map for: the message of its error. */
struct Unreadable {
    std::string message;
};

/* A statement the simulator reads past: the finding. */
struct Dropped {
    FindingCode code;
    std::string message;
};


bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

class Bve5Reader {
public:
    Bve5Reader(RouteBuilder& b, size_t routeBytes) : b_(b), budget_(routeBytes) {}

    void Read(int file, const std::string& text)
    {
        const std::string_view t(text);
        /* The first line: "BveTs Map" and a version in its tenth to thirteenth characters. */
        const std::string_view first = t.substr(0, t.find('\n'));
        if (first.size() < 14 || !StartsWithLower(first, "bvets map")) {
            b_.Error(file, 1, "the first line is not a map's header \"BveTs Map 2.02\": the simulator cannot read "
                              "the map");
            return;
        }
        const std::string version(Trim(first.substr(10, 4)));
        if (std::find(std::begin(MAP_VERSIONS), std::end(MAP_VERSIONS), version) == std::end(MAP_VERSIONS))
            b_.Finding(file, 1, FindingCode::MapVersion,
                       "map version " + QuoteEscaped(version) + " is not one of BVE 5's or 6's (1.00, 2.00, 2.01, 2.02); "
                       "the simulator reads it as " + (version.size() > 0 && (version[0] == '0' || version[0] == '1')
                                                           ? "a 1.00 map" : "a 2.00 map"));
        chain_.push_back(b_.FileName(file));
        ReadMap(file, t, true);
        if (!failed_ && signalPut_ && !signalLoad_)
            b_.Error(signalPut_->first, signalPut_->second,
                     "Signal[key].Put with no Signal.Load in the map: the simulator fails to load the map (it has no "
                     "signal list to draw the signal from)");
        if (!failed_ && !stationLoad_) {
            b_.Finding(file, 0, FindingCode::NoStationList,
                       "the map loads no station list (Station.Load): the simulator then makes nothing of it, no "
                       "sections, beacons, stations or limits");
            b_.DropCommands();
        }
    }

private:
    /* Where the reading of one map file stands. */
    struct Lexer {
        std::string_view text;
        size_t           i;
        int              line;
    };
    enum class Next { Statement, End, Error };

    /* The tokens of the next statement into out, without its ";": Statement;
       End at the file's end, with any tokens left that no ";" ended; Error after
       a token that cannot be read. */
    Next NextStatement(int file, Lexer& lx, std::vector<Tok>& out)
    {
        const std::string_view text = lx.text;
        size_t& i = lx.i;
        int& line = lx.line;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\n') {
                ++line;
                ++i;
            } else if (IsSpace(c)) {
                ++i;
            } else if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
                while (i < text.size() && text[i] != '\n')
                    ++i;
            } else if (c == ';') {
                ++i;
                return Next::Statement;
            } else if (c == '\'') {
                const size_t close = text.find('\'', i + 1);
                if (close == std::string_view::npos || text.substr(i + 1, close - i - 1).find('\n') != std::string_view::npos) {
                    b_.Finding(file, line, FindingCode::RestOfFileLost,
                               "this text has no closing quote ('); the simulator reads nothing after it in this file");
                    return Next::Error;
                }
                out.push_back(Tok{Token::Text, std::string(text.substr(i + 1, close - i - 1)), 0, line});
                i = close + 1;
            } else if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')) {
                size_t end = i;
                while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
                    ++end;
                if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
                    size_t exp = end + 1;
                    if (exp < text.size() && (text[exp] == '+' || text[exp] == '-'))
                        ++exp;
                    if (exp < text.size() && text[exp] >= '0' && text[exp] <= '9') {
                        end = exp;
                        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                            ++end;
                    }
                }
                Tok t{Token::Number, std::string(text.substr(i, end - i)), 0, line};
                if (double v = 0; ParseLenient(t.text, v) == Lenient::NotFinite) {
                    b_.Error(file, line, QuoteEscaped(t.text) + " is not a finite number");
                    failed_ = true;
                    return Next::Error;
                }
                if (!ParseNumber(t.text, t.number)) {
                    b_.Finding(file, line, FindingCode::RestOfFileLost,
                               QuoteEscaped(t.text) + " is not a number; the simulator reads nothing after it in this file");
                    return Next::Error;
                }
                out.push_back(std::move(t));
                i = end;
            } else if (c == '$' || IsNameStart(c)) {
                size_t end = i + 1;
                while (end < text.size() && IsNameChar(text[end]))
                    ++end;
                const bool variable = c == '$';
                out.push_back(Tok{variable ? Token::Variable : Token::Name,
                                  Lower(std::string(text.substr(variable ? i + 1 : i, end - i - (variable ? 1 : 0)))), 0, line});
                i = end;
            } else {
                /* Any other mark is a token of its own; only an evaluated statement may object to it. */
                size_t n = 1;
                while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
                    ++n;
                out.push_back(Tok{Token::Punct, std::string(text.substr(i, n)), 0, line});
                i += n;
            }
        }
        return Next::End;
    }

    /* Reads one map file statement by statement, after its header line when it has one. */
    void ReadMap(int file, std::string_view text, bool header)
    {
        const int outer = file_;
        file_ = file;
        ReadStatements(file, text, header);
        file_ = outer;
    }

    void ReadStatements(int file, std::string_view text, bool header)
    {
        Lexer lx{text, header ? std::min(text.find('\n'), text.size()) : 0, 1};
        std::vector<Tok> tokens;
        for (;;) {
            tokens.clear();
            const Next next = NextStatement(file, lx, tokens);
            if (next == Next::Error)
                return;
            if (next == Next::End) {
                if (!tokens.empty())
                    b_.Finding(file, tokens[0].line, FindingCode::RestOfFileLost,
                               "this statement has no \";\" at its end; the simulator reads past it");
                return;
            }
            if (tokens.empty())
                continue;
            /* An end mark after the statement, so that looking one token ahead never runs off it. */
            tokens.push_back(Tok{Token::End, "", 0, tokens.back().line});
            try {
                Statement(file, tokens, 0, tokens.size() - 1);
            } catch (const Unreadable& u) {
                b_.Error(file, tokens[0].line, u.message);
                failed_ = true;
            } catch (const Dropped& d) {
                b_.Finding(file, tokens[0].line, d.code, d.message);
                if (d.code == FindingCode::RestOfFileLost)
                    return;
            }
            if (failed_)
                return;
        }
    }

    void Statement(int file, const std::vector<Tok>& tokens, size_t begin, size_t end)
    {
        const Tok& first = tokens[begin];
        tokens_ = &tokens;
        end_ = end;
        if (first.kind == Token::Name && first.text == "include") {
            pos_ = begin + 1;
            const Value name = Expression();
            Finished("include");
            Include(name.Text(), first.line);
            return;
        }
        if (first.kind == Token::Variable && end > begin + 1 && IsPunct(tokens[begin + 1], "=")) {
            pos_ = begin + 2;
            const Value v = Expression();
            Finished("$" + first.text + " = ...");
            variables_[first.text] = v;
            return;
        }
        if (first.kind == Token::Name && !CanBeginStatement(first)) {
            /* An element the simulator does not know: it passes over the tokens up to the first
               that can begin a statement, and reads from there to the ";" as one. */
            size_t next = begin + 1;
            while (next < end && !CanBeginStatement(tokens[next]))
                ++next;
            b_.Finding(file, first.line, FindingCode::UnknownStatement,
                       QuoteEscaped(first.text) + " is not a map element; the simulator reads past " +
                           (next < end ? "it up to " + QuoteEscaped((tokens[next].kind == Token::Variable ? "$" : "") + tokens[next].text) +
                                                 " and reads the rest as a statement"
                                       : "the statement"));
            if (next < end)
                Statement(file, tokens, next, end);
            return;
        }
        const bool command = first.kind == Token::Name && end > begin + 1 &&
                             (IsPunct(tokens[begin + 1], ".") || IsPunct(tokens[begin + 1], "["));
        if (!command) {
            pos_ = begin;
            const Value v = Expression();
            Finished("the distance");
            if (v.isText)
                throw Dropped{FindingCode::ArgumentType, "the distance " + QuoteEscaped(v.text) + " is a text, not a number; "
                              "the simulator reads past it"};
            Finite(v.number, "the distance");
            if (v.number < 0)
                throw Dropped{FindingCode::NegativeDistance, "the distance " + Shortest(v.number) +
                              " is before the route's start; what follows stays at " + Shortest(distance_) + " m"};
            distance_ = v.number;
            return;
        }
        Command(file, tokens, begin, end);
    }

    /* A token a statement can begin with: a keyword, a value, or a mark that begins an expression. */
    static bool CanBeginStatement(const Tok& t)
    {
        switch (t.kind) {
        case Token::Number:
        case Token::Text:
        case Token::Variable: return true;
        case Token::Punct: return t.text == "(" || t.text == "+" || t.text == "-";
        case Token::Name:
            return t.text == "include" || t.text == "distance" || IsElement(t.text) ||
                   std::find(std::begin(STATEMENT_FUNCTIONS), std::end(STATEMENT_FUNCTIONS), t.text) !=
                       std::end(STATEMENT_FUNCTIONS);
        case Token::End: break;
        }
        return false;
    }

    /* A value a place, speed or count is taken from must be finite. */
    static void Finite(double v, const std::string& what)
    {
        if (!std::isfinite(v))
            throw Unreadable{what + " is not finite"};
    }

    /* Element[key].Function: the name in lower case ("station.put"), where the key
       begins (when there is one), and the index of the token after the name. */
    static size_t CommandName(const std::vector<Tok>& tokens, size_t begin, size_t end, std::string& name,
                              std::optional<size_t>& keyAt)
    {
        size_t i = begin;
        while (i < end && tokens[i].kind == Token::Name) {
            name += (name.empty() ? "" : ".") + tokens[i].text;
            ++i;
            if (i < end && IsPunct(tokens[i], "[")) {
                keyAt = i + 1;
                int level = 0;
                for (; i < end; ++i) {
                    if (IsPunct(tokens[i], "["))
                        ++level;
                    else if (IsPunct(tokens[i], "]") && --level == 0)
                        break;
                }
                ++i;
            }
            if (i < end && IsPunct(tokens[i], "."))
                ++i;
            else
                break;
        }
        return i;
    }

    /* The arguments between the parentheses at i; an argument left out is null. Leaves pos_ after the ")". */
    std::vector<Value> ArgumentList(size_t i, const std::string& written)
    {
        const std::vector<Tok>& tokens = *tokens_;
        if (i >= end_ || !IsPunct(tokens[i], "("))
            throw Unreadable{written + " needs its arguments in parentheses"};
        pos_ = i + 1;
        std::vector<Value> args;
        if (At(")")) {
            ++pos_;
            return args;
        }
        for (;;) {
            if (At(",") || At(")")) {
                Value null;
                null.null = true;
                args.push_back(null);
            } else {
                args.push_back(Expression());
            }
            if (At(",")) {
                ++pos_;
                continue;
            }
            break;
        }
        if (!At(")"))
            throw Dropped{FindingCode::ExtraDropped, written + ": " + Near() + " where a \",\" or \")\" belongs; the "
                          "simulator reads past the statement"};
        ++pos_;
        return args;
    }

    /* What follows a command's ")" before its ";": a keyword means its ";" was left out and the
       simulator reads nothing after it in the file; anything else it deletes. */
    void AfterArguments(const std::string& written)
    {
        if (pos_ >= end_)
            return;
        const Tok& t = Peek();
        if (t.kind == Token::Name)
            throw Dropped{FindingCode::RestOfFileLost,
                          written + ": " + QuoteEscaped(t.text) + " follows it with no \";\" between: the simulator reads "
                          "nothing after this in the file"};
        extra_ = written + ": " + QuoteEscaped(t.text) + " is more than it takes; the simulator deletes it";
    }

    /* One command's arguments, for reading them as the simulator does. */
    struct Call {
        const std::string&        written;
        const std::vector<Value>& args;
        int                       file, line;
    };

    /* Element[key].Function(arguments): only the commands that concern a plug-in are evaluated. */
    void Command(int file, const std::vector<Tok>& tokens, size_t begin, size_t end)
    {
        std::string name;
        std::optional<size_t> keyAt;
        const size_t i = CommandName(tokens, begin, end, name, keyAt);
        const int line = tokens[begin].line;
        if (name.rfind("track.", 0) == 0 && !keyAt)
            throw Dropped{FindingCode::RestOfFileLost, "Track with no [key]: the simulator reads nothing after this in "
                          "the file"};
        if (!IsMapStatement(name)) {
            b_.Finding(file, line, FindingCode::UnknownStatement,
                       QuoteEscaped(name.substr(name.find('.') + 1)) + " is not a function of " +
                           QuoteEscaped(tokens[begin].text) + "; the simulator reads past the statement");
            return;
        }
        if (name == "signal.load") {
            signalLoad_ = true;
            return;
        }
        if (name == "signal.put" && keyAt) {
            if (!signalPut_)
                signalPut_ = std::make_pair(file, line);
            return;
        }
        static const char* const CONCERNED[] = {"beacon.put", "section.begin", "section.beginnew", "station.load",
                                                "station.put"};
        const bool speedLimit = name.rfind("speedlimit.", 0) == 0;
        if (!speedLimit && std::find(std::begin(CONCERNED), std::end(CONCERNED), name) == std::end(CONCERNED))
            return;
        const std::string written = Written(name, keyAt.has_value());
        extra_.clear();
        const std::vector<Value> args = ArgumentList(i, written);
        AfterArguments(written);
        std::string key;
        if (keyAt) {
            const size_t after = pos_;
            pos_ = *keyAt;
            const Value k = Expression();
            key = Lower(k.Text());
            pos_ = after;
        }
        const Call call{written, args, file, line};
        if (name == "beacon.put")
            PutBeacon(call);
        else if (name == "section.begin" || name == "section.beginnew")
            BeginSection(call);
        else if (speedLimit)
            SetSpeedLimit(call, name);
        else if (name == "station.load")
            LoadStations(call);
        else if (!keyAt)
            throw Unreadable{written + " needs the station's key: Station['key'].Put(...)"};
        else
            PutStation(call, key);
        if (!extra_.empty())
            b_.Finding(file, line, FindingCode::ExtraDropped, extra_);
    }

    void TakesAtMost(const Call& c, size_t n)
    {
        if (c.args.size() > n)
            b_.Finding(c.file, c.line, FindingCode::ExtraDropped,
                       c.written + " takes " + (n == 1 ? std::string("1 argument") : std::to_string(n) + " arguments") +
                           ", not " + std::to_string(c.args.size()) + "; the simulator reads past the others");
    }

    /* Argument n as a number: 0 when null, or (with a finding) a text; fewer
       arguments than the statement takes make the simulator refuse the map. */
    double NumberArgument(const Call& c, size_t n, const char* what)
    {
        if (n >= c.args.size())
            throw Unreadable{c.written + " needs its " + what + ": the simulator fails to load a map with a statement "
                             "short of its arguments"};
        const Value& v = c.args[n];
        if (v.null)
            return 0;
        if (v.isText) {
            double parsed = 0;
            if (ParseNumber(v.text, parsed))
                return parsed;
            b_.Finding(c.file, c.line, FindingCode::ArgumentType,
                       c.written + ": the " + what + " " + QuoteEscaped(v.text) + " is not a number; the simulator takes 0");
            return 0;
        }
        Finite(v.number, c.written + ": the " + what);
        return v.number;
    }

    /* Argument n as a whole number, rounded half to even as the simulator converts it. */
    int32_t WholeArgument(const Call& c, size_t n, const char* what)
    {
        const double v = NumberArgument(c, n, what);
        const double rounded = std::nearbyint(v);
        if (!(rounded >= INT32_MIN && rounded <= INT32_MAX))
            throw Unreadable{c.written + ": the " + what + " " + Shortest(v) + " is outside the whole numbers the "
                             "simulator holds: it fails to load the map"};
        if (rounded != v)
            b_.Finding(c.file, c.line, FindingCode::ArgumentType,
                       c.written + ": the " + what + " " + Shortest(v) + " is not a whole number; the simulator "
                       "takes " + Shortest(rounded));
        return static_cast<int32_t>(rounded);
    }

    void PutBeacon(const Call& c)
    {
        TakesAtMost(c, 3);
        const int32_t type = WholeArgument(c, 0, "beacon type");
        int32_t section = WholeArgument(c, 1, "section");
        const int32_t data = WholeArgument(c, 2, "data");
        if (section < NEXT_STOP_ASPECT) {
            b_.Finding(c.file, c.line, FindingCode::Bve5SectionBelow,
                       c.written + ": the section " + std::to_string(section) + " is below -1; the simulator reports "
                       "the next section (1)");
            section = 1;
        }
        b_.Beacon(distance_, c.file, c.line, type, section, data);
    }

    void BeginSection(const Call& c)
    {
        std::vector<int> aspects;
        for (size_t n = 0; n < c.args.size(); ++n) {
            /* The simulator cuts an aspect to its whole part. */
            const double a = std::trunc(NumberArgument(c, n, "aspect"));
            if (!(a >= INT32_MIN && a <= INT32_MAX))
                throw Unreadable{c.written + ": the aspect " + Shortest(a) + " is outside the whole numbers"};
            aspects.push_back(static_cast<int>(a));
        }
        if (aspects.empty())
            throw Dropped{FindingCode::ExtraDropped, c.written + " has no aspect; the simulator reads past it"};
        b_.Section(distance_, c.file, c.line, std::move(aspects), false);
    }

    /* Every SpeedLimit function sets the limit from its first argument: none, or 0 or less, lifts it. */
    void SetSpeedLimit(const Call& c, const std::string& name)
    {
        const double kmh = c.args.empty() || c.args[0].null ? 0 : NumberArgument(c, 0, "speed");
        if (name == "speedlimit.begin" && kmh <= 0)
            b_.Finding(c.file, c.line, FindingCode::SpeedLimitQuirk,
                       c.written + " with no speed above 0 lifts the limit, as SpeedLimit.End() does");
        else if (name != "speedlimit.begin" && kmh > 0)
            b_.Finding(c.file, c.line, FindingCode::SpeedLimitQuirk,
                       c.written + " sets the limit to " + Shortest(kmh) + " km/h: the simulator reads every "
                       "SpeedLimit statement as SpeedLimit.Begin");
        TakesAtMost(c, 1);
        b_.Limit(distance_, c.file, c.line, kmh > 0 ? kmh : 0);
    }

    void PutStation(const Call& c, const std::string& key)
    {
        TakesAtMost(c, 3);
        const int32_t door = WholeArgument(c, 0, "door side");
        const double margin1 = NumberArgument(c, 1, "backward margin");
        const double margin2 = NumberArgument(c, 2, "forward margin");
        const auto found = stations_.find(key);
        if (found == stations_.end()) {
            b_.Finding(c.file, c.line, FindingCode::UnknownStation,
                       c.written + ": the station list has no station " + QuoteEscaped(key) + "; the simulator makes no "
                       "station here");
            return;
        }
        RouteStation s = found->second;
        s.doors = door < 0 ? DOORS_LEFT : door > 0 ? DOORS_RIGHT : DOORS_NONE;
        RouteStop stop;
        stop.atM = distance_;
        stop.backwardM = std::fabs(margin1);
        stop.forwardM = margin2;
        s.stopPoints.push_back(stop);
        /* The station begins 200 m before its stop point, not before the route. */
        b_.Station(std::max(0.0, distance_ - STATION_LENGTH_M), c.file, c.line, std::move(s));
    }

    /* A command's name as a message shows it: Station[key].Put. */
    static std::string Written(const std::string& name, bool keyed)
    {
        static const std::pair<const char*, const char*> NAMES[] = {
            {"beacon.put", "Beacon.Put"},          {"section.begin", "Section.Begin"},
            {"section.beginnew", "Section.BeginNew"}, {"station.load", "Station.Load"},
            {"station.put", "Station[key].Put"},  {"speedlimit.begin", "SpeedLimit.Begin"},
            {"speedlimit.end", "SpeedLimit.End"}};
        for (const auto& [lower, shown] : NAMES)
            if (name == lower)
                return keyed || name != "station.put" ? shown : "Station.Put";
        return name;
    }

    /* The station list: its first line (a header) passed over, then one station a line: key,
       name, arrival, departure, stand, timetable time, signal flag, ... Rows are read as the
       simulator reads them: quotes trimmed, "#" and "//" begin a comment, a row of fewer than
       two fields or without a key or name is passed over. Each Station.Load begins the list
       afresh. */
    void LoadStations(const Call& c)
    {
        TakesAtMost(c, 1);
        if (c.args.empty() || c.args[0].null)
            throw Unreadable{c.written + " needs the station list's file"};
        stationLoad_ = true;
        stations_.clear();
        const std::string name = c.args[0].Text();
        /* As written, from the working folder, else from the root map's folder. */
        std::string path, why;
        bool casefold = false;
        std::error_code ec;
        if (!FindRouteFile("", name, path, why, casefold) || !std::filesystem::is_regular_file(PathOf(path), ec)) {
            if (!FindRouteFile(FolderOf(b_.RouteFile()), name, path, why, casefold)) {
                b_.Finding(c.file, c.line, FindingCode::StationListMissing,
                           c.written + ": " + QuoteEscaped(name) + " " + why + "; the map has no stations");
                return;
            }
        }
        const int file = b_.File(path);
        std::string text;
        if (!ReadRouteText(b_, file, TextKind::Bve5List, text, why)) {
            b_.Finding(c.file, c.line, FindingCode::StationListMissing,
                       c.written + ": " + path + " " + why + "; the map has no stations");
            return;
        }
        if (casefold)
            b_.Finding(c.file, c.line, FindingCode::LetterCase,
                       c.written + ": " + QuoteEscaped(name) + " is found as " + path + ", in another letter case");
        const std::string_view t(text);
        int n = 1;
        for (size_t start = t.find('\n'); start != std::string_view::npos && start < t.size();) {
            ++start;
            const size_t endLine = t.find('\n', start);
            std::string_view l = t.substr(start, endLine == std::string_view::npos ? std::string_view::npos : endLine - start);
            start = endLine;
            ++n;
            StationRow(file, n, l);
        }
    }

    static std::string_view TrimQuotes(std::string_view s, const char* quotes)
    {
        while (!s.empty() && std::strchr(quotes, s.front()))
            s.remove_prefix(1);
        while (!s.empty() && std::strchr(quotes, s.back()))
            s.remove_suffix(1);
        return Trim(s);
    }

    /* A time of a station list, "h:m:s" or a whole number of seconds. */
    static bool ListTime(const std::string& s, double& seconds)
    {
        int32_t whole = 0;
        if (ParseWhole(s, whole) && whole >= 0) {
            seconds = whole;
            return true;
        }
        return std::count(s.begin(), s.end(), ':') == 2 && ParseColonClock(s, 3, seconds);
    }

    void StationRow(int file, int n, std::string_view l)
    {
        l = Trim(TrimQuotes(l, "\""));
        l = l.substr(0, std::min(l.find('#'), l.find("//")));
        while (!l.empty() && (l.back() == ',' || IsSpace(l.back())))
            l.remove_suffix(1);
        if (l.empty())
            return;
        std::vector<std::string> fields;
        for (size_t s = 0;;) {
            const size_t comma = l.find(',', s);
            fields.emplace_back(TrimQuotes(l.substr(s, comma == std::string_view::npos ? std::string_view::npos : comma - s),
                                           "\"'"));
            if (comma == std::string_view::npos)
                break;
            s = comma + 1;
        }
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) {
            b_.Finding(file, n, FindingCode::StationRowSkipped,
                       "this row has no key or no name; the simulator passes over it");
            return;
        }
        RouteStation st;
        auto field = [&](size_t k) { return k < fields.size() ? Lower(fields[k]) : std::string(); };
        st.name = fields[1];
        const std::string arrival = field(2), departure = field(3);
        double t = 0;
        if (arrival == "p")
            st.stops = false;
        else if (!arrival.empty() && !ListTime(arrival, t))
            b_.Finding(file, n, FindingCode::StationListField,
                       "the arrival " + QuoteEscaped(fields[2]) + " is not a time (hh:mm:ss) or P; the simulator gives the "
                       "station no arrival time");
        else if (!arrival.empty())
            st.arrivalS = t;
        if (departure == "t")
            st.terminal = true;
        else if (!departure.empty() && !ListTime(departure, t))
            b_.Finding(file, n, FindingCode::StationListField,
                       "the departure " + QuoteEscaped(fields[3]) + " is not a time (hh:mm:ss) or T; the simulator gives "
                       "the station no departure time");
        else if (!departure.empty())
            st.departureS = t;
        st.standS = DEFAULT_STAND_S;
        if (!field(4).empty()) {
            double stand = 0;
            const Lenient read = ParseLenient(field(4), stand);
            if (read == Lenient::Unreadable || read == Lenient::NotFinite)
                b_.Finding(file, n, FindingCode::StationListField,
                           "the stand " + QuoteEscaped(fields[4]) + " is not a number of seconds; the simulator takes 15 s");
            else
                st.standS = stand;
        }
        st.standS = std::max(st.standS, SHORTEST_STAND_S);
        st.forcedRedSignal = field(6) == "1";
        const std::string key = Lower(fields[0]);
        if (stations_.count(key))
            b_.Finding(file, n, FindingCode::StationListField,
                       "the key " + QuoteEscaped(key) + " is in the list already; this row takes its place");
        stations_[key] = std::move(st);
    }

    /* include 'file': found from the root map's folder, whichever file names it. */
    void Include(const std::string& name, int line)
    {
        std::string path, why;
        bool casefold = false;
        if (!FindRouteFile(FolderOf(b_.RouteFile()), name, path, why, casefold))
            throw Unreadable{"include: " + QuoteEscaped(name) + " " + why + ": the simulator fails to load the map"};
        if (std::find(chain_.begin(), chain_.end(), path) != chain_.end())
            throw Unreadable{"include: " + path + " includes itself, so the map never ends"};
        if (static_cast<int>(chain_.size()) > MAX_INCLUDE_DEPTH)
            throw Unreadable{"include: included files nest more than " + std::to_string(MAX_INCLUDE_DEPTH) + " deep"};
        const int file = b_.File(path);
        std::string text;
        if (!ReadRouteText(b_, file, TextKind::Bve5Map, text, why))
            throw Unreadable{"include: " + path + " " + why + ": the simulator fails to load the map (it finds "
                             "includes from the main map's folder)"};
        if (!budget_.Take(text.size(), why))
            throw Unreadable{"include: " + why};
        if (casefold)
            b_.Finding(file_, line, FindingCode::LetterCase,
                       "include: " + QuoteEscaped(name) + " is found as " + path + ", in another letter case");
        /* An included file may begin with its own header line; without one its first line is a statement.
           Its distance changes stay inside it. */
        const std::string_view t(text);
        const double distance = distance_;
        chain_.push_back(path);
        ReadMap(file, t, StartsWithLower(Trim(t.substr(0, t.find('\n'))), "bvets map"));
        chain_.pop_back();
        distance_ = distance;
    }

    /* The expression evaluator, over tokens_[pos_ .. end_). */
    static bool IsPunct(const Tok& t, const char* mark) { return t.kind == Token::Punct && t.text == mark; }

    const Tok& Peek() const { return (*tokens_)[std::min(pos_, end_)]; }
    bool At(const char* mark) const { return pos_ < end_ && IsPunct(Peek(), mark); }

    std::string Near() const { return pos_ < end_ ? QuoteEscaped(Peek().text) : "the statement's end"; }

    void Finished(const std::string& what) const
    {
        if (pos_ < end_)
            throw Dropped{FindingCode::ExtraDropped, what + ": " + Near() + " is more than it takes; the simulator "
                          "reads past the statement"};
    }

    /* Bounds the evaluator's recursion, so that no file can exhaust the stack. */
    struct Nesting {
        explicit Nesting(int& depth) : depth_(depth)
        {
            if (++depth_ > MAX_NESTING)
                throw Unreadable{"parentheses or signs nest more than " + std::to_string(MAX_NESTING) + " deep"};
        }
        ~Nesting() { --depth_; }
        int& depth_;
    };

    Value Expression()
    {
        const Nesting nesting(depth_);
        Value v = Term();
        while (At("+") || At("-")) {
            const bool plus = At("+");
            ++pos_;
            const Value r = Term();
            if (plus && (v.isText || r.isText)) {
                v = Value{true, 0, v.Text() + r.Text()};
                continue;
            }
            Numbers(v, r, plus ? "+" : "-");
            v.number = plus ? v.number + r.number : v.number - r.number;
        }
        return v;
    }

    Value Term()
    {
        Value v = Unary();
        while (At("*") || At("/") || At("%")) {
            const std::string op = Peek().text;
            ++pos_;
            const Value r = Unary();
            Numbers(v, r, op);
            if (op != "*" && r.number == 0)
                throw Unreadable{"division by zero"};
            v.number = op == "*" ? v.number * r.number : op == "/" ? v.number / r.number : std::fmod(v.number, r.number);
        }
        return v;
    }

    static void Numbers(const Value& a, const Value& b, const std::string& op)
    {
        if (a.isText || b.isText)
            throw Dropped{FindingCode::ArgumentType, "\"" + op + "\" takes numbers, not the text " + QuoteEscaped(a.isText ? a.text : b.text)};
    }

    Value Unary()
    {
        if (At("-") || At("+")) {
            const Nesting nesting(depth_);
            const bool minus = At("-");
            ++pos_;
            Value v = Unary();
            if (v.isText)
                throw Dropped{FindingCode::ArgumentType, "a sign before the text " + QuoteEscaped(v.text)};
            if (minus)
                v.number = -v.number;
            return v;
        }
        return Primary();
    }

    Value Primary()
    {
        if (pos_ >= end_)
            throw Dropped{FindingCode::ArgumentType, "a value is missing at the statement's end"};
        const Tok& t = (*tokens_)[pos_++];
        switch (t.kind) {
        case Token::Number: return Value{false, t.number, {}};
        case Token::Text: return Value{true, 0, t.text};
        case Token::Variable: {
            const auto found = variables_.find(t.text);
            if (found == variables_.end()) {
                b_.Finding(file_, t.line, FindingCode::UndefinedVariable,
                           "$" + t.text + " has no value: no \"$" + t.text + " = ...;\" comes before it; the simulator "
                           "reads it as 0");
                return Value{false, 0, {}};
            }
            return found->second;
        }
        case Token::Name:
            if (t.text == "distance")
                return Value{false, distance_, {}};
            return Function(t.text);
        case Token::Punct:
            if (t.text == "(") {
                Value v = Expression();
                if (!At(")"))
                    throw Dropped{FindingCode::ArgumentType, Near() + " where \")\" belongs"};
                ++pos_;
                return v;
            }
            throw Dropped{FindingCode::ArgumentType, QuoteEscaped(t.text) + " where a value belongs"};
        case Token::End: break;
        }
        throw Dropped{FindingCode::ArgumentType, "a value is missing at the statement's end"};
    }

    Value Function(const std::string& name)
    {
        if (!At("("))
            throw Dropped{FindingCode::ArgumentType, QuoteEscaped(name) + " is no value: a text goes in quotes ('...'), a variable begins with $"};
        ++pos_;
        std::vector<double> args;
        while (!At(")")) {
            const Value v = Expression();
            if (v.isText)
                throw Dropped{FindingCode::ArgumentType, name + "() takes numbers, not the text " + QuoteEscaped(v.text)};
            args.push_back(v.number);
            if (At(","))
                ++pos_;
            else if (!At(")"))
                throw Dropped{FindingCode::ArgumentType, Near() + " where \",\" or \")\" belongs"};
        }
        ++pos_;
        using F1 = double (*)(double);
        static const std::pair<const char*, F1> ONE[] = {
            {"abs", [](double x) { return std::fabs(x); }},   {"ceil", [](double x) { return std::ceil(x); }},
            {"cos", [](double x) { return std::cos(x); }},    {"exp", [](double x) { return std::exp(x); }},
            {"floor", [](double x) { return std::floor(x); }}, {"log", [](double x) { return std::log(x); }},
            {"sin", [](double x) { return std::sin(x); }},    {"sqrt", [](double x) { return std::sqrt(x); }},
            {"tan", [](double x) { return std::tan(x); }}};
        double r = 0;
        bool known = true;
        if (name == "rand" && args.empty()) {
            r = random_.Fraction();
        } else if (name == "rand" && args.size() == 1) {
            /* rand(n): a whole number from 0 up to, not including, n */
            if (!(args[0] >= 1 && args[0] <= INT32_MAX))
                throw Dropped{FindingCode::ArgumentType, "rand() needs a number of 1 or more"};
            r = static_cast<double>(random_.Between(0, static_cast<int64_t>(args[0]) - 1));
        } else if ((name == "atan2" || name == "pow") && args.size() == 2) {
            r = name == "pow" ? std::pow(args[0], args[1]) : std::atan2(args[0], args[1]);
        } else {
            known = false;
            for (const auto& [n, f] : ONE)
                if (name == n && args.size() == 1) {
                    r = f(args[0]);
                    known = true;
                }
        }
        if (!known)
            throw Dropped{FindingCode::ArgumentType, name + "() with " + std::to_string(args.size()) + " arguments is no function of a map"};
        if (!std::isfinite(r))
            throw Unreadable{name + "() gives no finite number here"};
        return Value{false, r, {}};
    }

    RouteBuilder& b_;
    RouteRandom random_;
    std::map<std::string, Value> variables_;         /* by lower-case name, without "$" */
    std::map<std::string, RouteStation> stations_;   /* the station lists' stations, by lower-case key */
    std::vector<std::string> chain_;                 /* the files being read, the route first */
    double distance_ = 0;                            /* m */
    IncludeBudget budget_;
    int file_ = 0;                                   /* the file being read */
    bool failed_ = false;                            /* the simulator refuses the map: nothing more is read */
    bool stationLoad_ = false, signalLoad_ = false;
    std::optional<std::pair<int, int>> signalPut_;   /* the first Signal[key].Put: file and line */
    std::string extra_;                              /* what a command had after its arguments */
    const std::vector<Tok>* tokens_ = nullptr;
    size_t pos_ = 0, end_ = 0;
    int depth_ = 0;                                  /* of the expression being evaluated */
};

} // namespace

void ReadBve5Route(RouteBuilder& builder, int file, const std::string& text)
{
    Bve5Reader(builder, text.size()).Read(file, text);
}

} // namespace footplate
