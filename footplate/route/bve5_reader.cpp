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
** SpeedLimit.Begin and End. Every other statement is read past unevaluated.
*/
#include "readers.h"

#include "route_file.h"
#include "route_syntax.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace footplate {

namespace {

/* The deepest an expression may nest: far beyond any map, well within the stack. */
constexpr int MAX_NESTING = 200;

/* The map versions read here: from BVE 5's first to BVE 6's. */
const char* const MAP_VERSIONS[] = {"1.00", "2.00", "2.01", "2.02"};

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
    std::string Text() const { return isText ? text : NumberText(number); }
};

/* A statement that cannot be evaluated: the message of its error. */
struct Unreadable {
    std::string message;
};

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

/* The text after a "BveTs ..." header line, or nullopt when line is no such header. */
std::optional<std::string> HeaderVersion(std::string_view line, std::string_view kind)
{
    line = Trim(line);
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line = Trim(line.substr(3));
    if (!StartsWithLower(line, kind))
        return std::nullopt;
    std::string_view rest = line.substr(kind.size());
    rest = rest.substr(0, rest.find(':'));   /* the encoding after the colon is not needed: text is read as UTF-8 */
    return std::string(Trim(rest));
}

class Bve5Reader {
public:
    explicit Bve5Reader(RouteBuilder& b) : b_(b) {}

    void Read(int file, const std::string& bytes)
    {
        totalBytes_ = bytes.size();
        const std::string_view text(bytes);
        const std::optional<std::string> version = HeaderVersion(text.substr(0, text.find('\n')), "bvets map");
        if (!version || std::find(std::begin(MAP_VERSIONS), std::end(MAP_VERSIONS), *version) == std::end(MAP_VERSIONS)) {
            b_.Error(file, 1, "map version " + Quoted(version.value_or("")) +
                                  " is not one Footplate reads (1.00, 2.00, 2.01 or 2.02)");
            return;
        }
        chain_.push_back(b_.FileName(file));
        ReadMap(file, text, true);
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
                    b_.Error(file, line, "this text has no closing quote (')");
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
                if (!ParseNumber(t.text, t.number)) {
                    b_.Error(file, line, Quoted(t.text) + " is not a number");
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
                                  Lower(text.substr(variable ? i + 1 : i, end - i - (variable ? 1 : 0))), 0, line});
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
        Lexer lx{text, header ? std::min(text.find('\n'), text.size()) : 0, 1};
        std::vector<Tok> tokens;
        for (;;) {
            tokens.clear();
            const Next next = NextStatement(file, lx, tokens);
            if (next == Next::Error)
                return;
            if (next == Next::End) {
                if (!tokens.empty())
                    b_.Error(file, tokens[0].line, "this statement has no \";\" at its end");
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
            }
        }
    }

    void Statement(int file, const std::vector<Tok>& tokens, size_t begin, size_t end)
    {
        const Tok& first = tokens[begin];
        if (first.kind == Token::Name && first.text == "include") {
            pos_ = begin + 1;
            end_ = end;
            tokens_ = &tokens;
            const Value name = Expression();
            Finished("include");
            Include(file, name.Text());
            return;
        }
        if (first.kind == Token::Variable && end > begin + 1 && IsPunct(tokens[begin + 1], "=")) {
            pos_ = begin + 2;
            end_ = end;
            tokens_ = &tokens;
            const Value v = Expression();
            Finished("$" + first.text + " = ...");
            variables_[first.text] = v;
            return;
        }
        const bool command = first.kind == Token::Name && end > begin + 1 &&
                             (IsPunct(tokens[begin + 1], ".") || IsPunct(tokens[begin + 1], "["));
        tokens_ = &tokens;
        end_ = end;
        if (!command) {
            pos_ = begin;
            const Value v = Expression();
            Finished("the distance");
            if (v.isText)
                throw Unreadable{"the distance " + Quoted(v.text) + " is a text, not a number"};
            if (v.number < 0)
                throw Unreadable{"the distance " + NumberText(v.number) + " is before the route's start"};
            distance_ = v.number;
            return;
        }
        Command(file, tokens, begin, end);
    }

    /* Element[key].Function(arguments): only the commands that concern a plug-in are evaluated. */
    void Command(int file, const std::vector<Tok>& tokens, size_t begin, size_t end)
    {
        std::string name;
        std::optional<size_t> keyAt;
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
        static const char* const CONCERNED[] = {"beacon.put", "section.begin", "section.beginnew", "station.load",
                                                "station.put", "speedlimit.begin", "speedlimit.end"};
        if (std::find(std::begin(CONCERNED), std::end(CONCERNED), name) == std::end(CONCERNED))
            return;
        const std::string written = Written(name, keyAt.has_value());
        if (i >= end || !IsPunct(tokens[i], "("))
            throw Unreadable{written + " needs its arguments in parentheses"};
        pos_ = i + 1;
        std::vector<Value> args;
        if (!IsPunct(tokens[pos_], ")")) {
            for (;;) {
                args.push_back(Expression());
                if (pos_ < end_ && IsPunct(tokens[pos_], ",")) {
                    ++pos_;
                    continue;
                }
                break;
            }
        }
        if (pos_ >= end_ || !IsPunct(tokens[pos_], ")"))
            throw Unreadable{written + ": " + Near() + " where a \",\" or \")\" belongs"};
        ++pos_;
        Finished(written);
        std::string key;
        if (keyAt) {
            pos_ = *keyAt;
            const Value k = Expression();
            key = Lower(k.Text());
        }
        const int line = tokens[begin].line;

        auto whole = [&](size_t n, const char* what, int32_t lo) -> int32_t {
            if (n >= args.size())
                throw Unreadable{written + " needs its " + what};
            const Value& v = args[n];
            if (v.isText || v.number != std::floor(v.number) || v.number < INT32_MIN || v.number > INT32_MAX)
                throw Unreadable{written + ": the " + what + " " + Quoted(v.Text()) + " is not a whole number"};
            if (v.number < lo)
                throw Unreadable{written + ": the " + what + " " + v.Text() + " is below " + std::to_string(lo) +
                                 (lo == NEXT_STOP_ASPECT ? " (-1 is the next section showing a stop aspect)" : "")};
            return static_cast<int32_t>(v.number);
        };
        auto number = [&](size_t n, const char* what) -> double {
            if (n >= args.size())
                throw Unreadable{written + " needs its " + what};
            if (args[n].isText)
                throw Unreadable{written + ": the " + what + " " + Quoted(args[n].text) + " is not a number"};
            return args[n].number;
        };
        auto count = [&](size_t n) {
            if (args.size() > n)
                throw Unreadable{written + " takes " +
                                 (n == 0 ? "no arguments" : n == 1 ? "1 argument" : std::to_string(n) + " arguments") +
                                 ", not " + std::to_string(args.size())};
        };

        if (name == "beacon.put") {
            count(3);
            const int32_t type = whole(0, "beacon type", 0);
            const int32_t section = whole(1, "section", NEXT_STOP_ASPECT);
            const int32_t data = whole(2, "data", INT32_MIN);
            b_.Beacon(distance_, file, line, type, section, data);
        } else if (name == "section.begin" || name == "section.beginnew") {
            if (args.empty())
                throw Unreadable{written + " needs at least one aspect"};
            std::vector<int> aspects;
            for (size_t n = 0; n < args.size(); ++n)
                aspects.push_back(whole(n, "aspect", 0));
            b_.Section(distance_, file, line, std::move(aspects), false);
        } else if (name == "speedlimit.begin") {
            count(1);
            const double kmh = number(0, "speed");
            if (!(kmh > 0))
                throw Unreadable{written + ": the speed " + NumberText(kmh) + " is not above 0; SpeedLimit.End() lifts a limit"};
            b_.Limit(distance_, file, line, kmh);
        } else if (name == "speedlimit.end") {
            count(0);
            b_.Limit(distance_, file, line, 0);
        } else if (name == "station.load") {
            count(1);
            if (args.empty())
                throw Unreadable{written + " needs the station list's file"};
            LoadStations(file, args[0].Text());
        } else if (!keyAt) {
            throw Unreadable{written + " needs the station's key: Station['key'].Put(...)"};
        } else {
            count(3);
            const auto found = stations_.find(key);
            if (found == stations_.end())
                throw Unreadable{written + ": no station list loaded before it has the station " + Quoted(key)};
            const int32_t door = whole(0, "door side", INT32_MIN);
            const double margin1 = number(1, "backward margin");
            const double margin2 = number(2, "forward margin");
            RouteStation s = found->second;
            s.doors = door < 0 ? DOORS_LEFT : door > 0 ? DOORS_RIGHT : DOORS_NONE;
            RouteStop stop;
            stop.atM = distance_;
            stop.backwardM = std::fabs(margin1);
            stop.forwardM = std::fabs(margin2);
            s.stopPoints.push_back(stop);
            b_.Station(distance_, file, line, std::move(s));
        }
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

    /* The station list: "BveTs Station List", then key, name, arrival, departure, stand, default time, signal, ... */
    void LoadStations(int from, const std::string& name)
    {
        const std::string path = BesideFile(b_.FileName(from), name);
        std::string bytes, why;
        if (!ReadRouteFile(path, bytes, why))
            throw Unreadable{"Station.Load: " + path + " " + why};
        const int file = b_.File(path);
        std::string_view text(bytes);
        if (!HeaderVersion(text.substr(0, text.find('\n')), "bvets station list")) {
            b_.Error(file, 1, "a station list begins with \"BveTs Station List\"");
            return;
        }
        int n = 1;
        for (size_t start = text.find('\n'); start != std::string_view::npos && start < text.size();) {
            ++start;
            size_t endLine = text.find('\n', start);
            std::string_view l = text.substr(start, endLine == std::string_view::npos ? std::string_view::npos
                                                                                        : endLine - start);
            start = endLine;
            ++n;
            const size_t comment = std::min(l.find('#'), l.find("//"));
            l = Trim(l.substr(0, comment));
            if (l.empty())
                continue;
            std::vector<std::string> fields;
            for (size_t s = 0;;) {
                const size_t comma = l.find(',', s);
                fields.emplace_back(Trim(l.substr(s, comma == std::string_view::npos ? std::string_view::npos : comma - s)));
                if (comma == std::string_view::npos)
                    break;
                s = comma + 1;
            }
            if (fields[0].empty()) {
                b_.Error(file, n, "this station has no key");
                continue;
            }
            RouteStation st;
            auto field = [&](size_t k) { return k < fields.size() ? Lower(fields[k]) : std::string(); };
            st.name = fields.size() > 1 ? fields[1] : fields[0];
            const std::string arrival = field(2), departure = field(3);
            double t = 0;
            if (arrival == "p")
                st.stops = false;
            else if (!arrival.empty() && !ParseColonClock(arrival, 3, t))
                b_.Error(file, n, "the arrival " + Quoted(fields[2]) + " is not a time (hh:mm:ss) or P");
            else if (!arrival.empty())
                st.arrivalS = t;
            if (departure == "t")
                st.terminal = true;
            else if (!departure.empty() && !ParseColonClock(departure, 3, t))
                b_.Error(file, n, "the departure " + Quoted(fields[3]) + " is not a time (hh:mm:ss) or T");
            else if (!departure.empty())
                st.departureS = t;
            if (!field(4).empty() && (!ParseNumber(field(4), st.standS) || st.standS < 0))
                b_.Error(file, n, "the stand " + Quoted(fields[4]) + " is not a number of seconds");
            const std::string signal = field(6);
            if (signal == "1")
                st.forcedRedSignal = true;
            else if (!signal.empty() && signal != "0")
                b_.Error(file, n, "the signal flag " + Quoted(fields[6]) + " is not 0 or 1");
            stations_[Lower(fields[0])] = std::move(st);
        }
    }

    void Include(int from, const std::string& name)
    {
        const std::string path = BesideFile(b_.FileName(from), name);
        if (std::find(chain_.begin(), chain_.end(), path) != chain_.end())
            throw Unreadable{"include: " + path + " includes itself"};
        if (static_cast<int>(chain_.size()) > MAX_INCLUDE_DEPTH)
            throw Unreadable{"include: included files nest more than " + std::to_string(MAX_INCLUDE_DEPTH) + " deep"};
        std::string bytes, why;
        if (!ReadRouteFile(path, bytes, why))
            throw Unreadable{"include: " + path + " " + why};
        if (totalBytes_ + bytes.size() > MAX_ROUTE_BYTES)
            throw Unreadable{"include: the route with its included files is larger than " +
                             std::to_string(MAX_ROUTE_BYTES >> 20) + " MiB"};
        totalBytes_ += bytes.size();
        const int file = b_.File(path);
        /* An included file may begin with its own header line; without one its first line is a statement. */
        const std::string_view text(bytes);
        chain_.push_back(path);
        ReadMap(file, text, HeaderVersion(text.substr(0, text.find('\n')), "bvets map").has_value());
        chain_.pop_back();
    }

    /* The expression evaluator, over tokens_[pos_ .. end_). */
    static bool IsPunct(const Tok& t, const char* mark) { return t.kind == Token::Punct && t.text == mark; }

    const Tok& Peek() const { return (*tokens_)[std::min(pos_, end_)]; }
    bool At(const char* mark) const { return pos_ < end_ && IsPunct(Peek(), mark); }

    std::string Near() const { return pos_ < end_ ? Quoted(Peek().text) : "the statement's end"; }

    void Finished(const std::string& what) const
    {
        if (pos_ < end_)
            throw Unreadable{what + ": " + Near() + " is more than it takes"};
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
            throw Unreadable{"\"" + op + "\" takes numbers, not the text " + Quoted(a.isText ? a.text : b.text)};
    }

    Value Unary()
    {
        if (At("-") || At("+")) {
            const Nesting nesting(depth_);
            const bool minus = At("-");
            ++pos_;
            Value v = Unary();
            if (v.isText)
                throw Unreadable{"a sign before the text " + Quoted(v.text)};
            if (minus)
                v.number = -v.number;
            return v;
        }
        return Primary();
    }

    Value Primary()
    {
        if (pos_ >= end_)
            throw Unreadable{"a value is missing at the statement's end"};
        const Tok& t = (*tokens_)[pos_++];
        switch (t.kind) {
        case Token::Number: return Value{false, t.number, {}};
        case Token::Text: return Value{true, 0, t.text};
        case Token::Variable: {
            const auto found = variables_.find(t.text);
            if (found == variables_.end())
                throw Unreadable{"$" + t.text + " has no value: no \"$" + t.text + " = ...;\" comes before it"};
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
                    throw Unreadable{Near() + " where \")\" belongs"};
                ++pos_;
                return v;
            }
            throw Unreadable{Quoted(t.text) + " where a value belongs"};
        case Token::End: break;
        }
        throw Unreadable{"a value is missing at the statement's end"};
    }

    Value Function(const std::string& name)
    {
        if (!At("("))
            throw Unreadable{Quoted(name) + " is no value: a text goes in quotes ('...'), a variable begins with $"};
        ++pos_;
        std::vector<double> args;
        while (!At(")")) {
            const Value v = Expression();
            if (v.isText)
                throw Unreadable{name + "() takes numbers, not the text " + Quoted(v.text)};
            args.push_back(v.number);
            if (At(","))
                ++pos_;
            else if (!At(")"))
                throw Unreadable{Near() + " where \",\" or \")\" belongs"};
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
                throw Unreadable{"rand() needs a number of 1 or more"};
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
            throw Unreadable{name + "() with " + std::to_string(args.size()) + " arguments is no function of a map"};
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
    size_t totalBytes_ = 0;
    const std::vector<Tok>* tokens_ = nullptr;
    size_t pos_ = 0, end_ = 0;
    int depth_ = 0;                                  /* of the expression being evaluated */
};

} // namespace

void ReadBve5Route(RouteBuilder& builder, int file, const std::string& bytes)
{
    Bve5Reader(builder).Read(file, bytes);
}

} // namespace footplate
