/*
 * Interprets and produces the text of a desktop autostart entry, working on strings alone. parse
 * turns the text into lines that keep their raw form beside key and value; state and olderState
 * judge from them whose entry it is and whether it is on, and rewrite puts them back with only the
 * chosen keys changed. Commands carry two layers, word quoting inside desktop entry string
 * escapes: execValue adds them in that order and execWords takes them off in reverse.
 */
#include "core/shell/autostart_entry.h"

#include <algorithm>
#include <sstream>

namespace veyra::AutostartEntry {

namespace {
constexpr const char* mainGroup = "[Desktop Entry]";
constexpr const char* iconName = "local.qol.vorela";
constexpr const char* programName = "veyra";
// Characters that make an Exec word need quotes.
constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`";

// One line of the file. text stays as read, so rewrite can give back comments, spacing and unknown
// keys unchanged; key and value are trimmed.
struct Line {
    std::string text;
    bool inMain = false; // inside the [Desktop Entry] group
    std::string key; // empty for comments, groups and blank lines
    std::string value;
};

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<Line> parse(const std::string& content)
{
    std::vector<Line> lines;
    std::istringstream in(content);
    std::string text;
    bool inMain = false, seenMain = false;
    while (std::getline(in, text)) {
        Line line { text, false, {}, {} };
        const std::string t = trim(text);
        if (!t.empty() && t.front() == '[') {
            // Only the first [Desktop Entry] group counts; a repeated one is not valid.
            inMain = t == mainGroup && !seenMain;
            // Stays true once the group was seen, so lines under a second [Desktop Entry] header
            // get no key and are neither read nor replaced.
            seenMain = seenMain || inMain;
        } else if (inMain && !t.empty() && t.front() != '#') {
            // Split at the first = only: "Exec=app --mode=x" has the value "app --mode=x". A line
            // without = keeps an empty key.
            const auto eq = t.find('=');
            if (eq != std::string::npos) {
                line.key = trim(t.substr(0, eq));
                line.value = trim(t.substr(eq + 1));
            }
        }
        line.inMain = inMain;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The first of repeated keys wins, and rewrite likewise puts its new value there and removes the
// rest. A key with an empty value is still found.
std::optional<std::string> valueOf(const std::vector<Line>& lines, const std::string& key)
{
    for (const auto& l : lines)
        if (l.inMain && l.key == key)
            return l.value;
    return std::nullopt;
}

bool hasMainGroup(const std::vector<Line>& lines)
{
    for (const auto& l : lines)
        if (l.inMain)
            return true;
    return false;
}

// Undoes the string escapes of a desktop entry value (\s, \n, \t, \r, \\).
std::string unescapeValue(const std::string& v)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const char c = v[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::string quoteWord(const std::string& word)
{
    std::string out;
    // An empty word needs quotes or it would vanish from the command. Every character escaped
    // below is also in reserved, so a word holding one is always quoted.
    const bool quote = word.empty() || word.find_first_of(reserved) != std::string::npos;
    if (quote)
        out += '"';
    for (char c : word) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
        // A lone % would be read as a field code.
        if (c == '%')
            out += '%';
    }
    if (quote)
        out += '"';
    return out;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

bool hasMarker(const std::vector<Line>& lines)
{
    return valueOf(lines, markerKey) == "true";
}

bool isOurs(const std::vector<Line>& lines)
{
    // The marker settles it whatever Exec runs. Otherwise the last path component decides:
    // "/opt/Veyra/Veyra" becomes "veyra" and is ours, "veyra-helper" is not.
    if (hasMarker(lines))
        return true;
    const auto exec = valueOf(lines, "Exec");
    if (!exec)
        return false;
    std::string program = execProgram(*exec);
    const auto slash = program.rfind('/');
    if (slash != std::string::npos)
        program = program.substr(slash + 1);
    return lower(program) == programName;
}

// `lines` with `key` set to `value` in the main group (added at its end when missing) and every line
// of `drop` removed from it.
std::string rewrite(const std::vector<Line>& lines,
    const std::vector<std::pair<std::string, std::string>>& set, const std::vector<std::string>& drop)
{
    // Marks the pairs of set already written: the first line with such a key takes the new value,
    // later duplicates vanish, and pairs never met are added at the group's end.
    std::vector<bool> written(set.size(), false);
    std::string out;
    // Last line of the main group, blank lines and comments included. Missing keys must go here,
    // because after the next header they would belong to another group.
    std::size_t lastMain = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].inMain)
            lastMain = i;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        bool replaced = false;
        if (l.inMain && !l.key.empty()) {
            for (const auto& d : drop)
                replaced = replaced || l.key == d;
            for (std::size_t k = 0; k < set.size() && !replaced; ++k)
                if (l.key == set[k].first) {
                    if (!written[k])
                        out += set[k].first + "=" + set[k].second + "\n";
                    written[k] = true;
                    replaced = true;
                }
        }
        if (!replaced)
            out += l.text + "\n";
        if (i == lastMain)
            for (std::size_t k = 0; k < set.size(); ++k)
                if (!written[k]) {
                    out += set[k].first + "=" + set[k].second + "\n";
                    written[k] = true;
                }
    }
    return out;
}
} // namespace

std::optional<std::string> execValue(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string exec;
    std::vector<std::string> words { program };
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (const auto& w : words) {
        if (w.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
            return std::nullopt;
        // quoteWord turns an empty word into a pair of quotes, so exec is empty only before the
        // first word.
        if (!exec.empty())
            exec += ' ';
        exec += quoteWord(w);
    }
    // The value itself is a desktop entry string: its backslashes are escaped once more.
    std::string value;
    // One backslash in a word thus becomes four: a\b is quoted as "a\\b" and stored as "a\\\\b".
    for (char c : exec) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

std::vector<std::string> execWords(const std::string& exec)
{
    const std::string v = unescapeValue(exec);
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (quoted) {
            if (c == '\\' && i + 1 < v.size())
                word += v[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            // inWord is set at the opening quote so that "" yields an empty word instead of
            // nothing.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '%' && i + 1 < v.size() && v[i + 1] == '%') {
            word += '%';
            inWord = true;
            ++i;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string execProgram(const std::string& exec)
{
    auto words = execWords(exec);
    return words.empty() ? std::string() : std::move(words.front());
}

namespace {
// Expects an entry already known to be ours. Either key alone switches it off, and only the exact
// lower-case values count.
State switchOf(const std::vector<Line>& lines)
{
    if (valueOf(lines, "Hidden") == "true" || valueOf(lines, gnomeEnabledKey) == "false")
        return State::switchedOff;
    return State::enabled;
}
} // namespace

State state(const std::optional<std::string>& content)
{
    if (!content)
        return State::absent;
    const auto lines = parse(*content);
    if (!hasMainGroup(lines) || !isOurs(lines))
        return State::foreign;
    return switchOf(lines);
}

State olderState(
    const std::optional<std::string>& content, const std::string& program, const std::string& loginMarker)
{
    if (!content)
        return State::absent;
    const auto lines = parse(*content);
    if (!hasMainGroup(lines))
        return State::foreign;
    if (hasMarker(lines))
        return switchOf(lines);
    // Without the marker only the exact command earlier versions wrote proves the file ours; a program
    // that merely shares the name ("Veyra Tracker" of someone else) does not.
    const auto exec = valueOf(lines, "Exec");
    if (!exec || program.empty())
        return State::foreign;
    const auto words = execWords(*exec);
    // The whole path must match, unlike the bare name that isOurs compares, and the login marker
    // is looked for only after the program itself.
    const bool ourProgram
        = !words.empty() && (words.front() == program || words.front() == program + " (deleted)");
    const bool atLogin
        = words.size() > 1 && std::find(words.begin() + 1, words.end(), loginMarker) != words.end();
    return ourProgram && atLogin ? switchOf(lines) : State::foreign;
}

std::string movedContent(const std::string& older)
{
    // Exec stays as it was, and a marker line with another value is replaced rather than doubled.
    // Ownership is not checked here; olderState answers that.
    return rewrite(parse(older), { { markerKey, "true" } }, {});
}

std::string enabledContent(const std::optional<std::string>& current, const std::string& exec)
{
    // The switch key only has to be present, whatever its value. Hidden is dropped because
    // Hidden=true would still read as switched off beside it. In all other cases the fresh text
    // below replaces the whole file.
    if (current) {
        const auto lines = parse(*current);
        if (hasMainGroup(lines) && isOurs(lines) && valueOf(lines, gnomeEnabledKey))
            return rewrite(lines, { { "Exec", exec }, { gnomeEnabledKey, "true" }, { markerKey, "true" } },
                { "Hidden" });
    }
    std::string out;
    out += std::string(mainGroup) + "\n";
    out += "Type=Application\n";
    out += "Name=Veyra\n";
    // Written as it stands, so exec must already be quoted and escaped, as execValue returns it.
    out += "Exec=" + exec + "\n";
    out += std::string("Icon=") + iconName + "\n";
    out += "Terminal=false\n";
    // The fresh entry carries the marker but no switch key, so disabledContent answers with
    // removal unless that key has been added since.
    out += std::string(markerKey) + "=true\n";
    return out;
}

std::optional<std::string> disabledContent(const std::optional<std::string>& current)
{
    if (!current)
        return std::nullopt;
    // Hidden is left alone, as the entry is off either way. A missing or foreign file also gives
    // nullopt; state tells these cases apart.
    const auto lines = parse(*current);
    if (hasMainGroup(lines) && isOurs(lines) && valueOf(lines, gnomeEnabledKey))
        return rewrite(lines, { { gnomeEnabledKey, "false" } }, {});
    return std::nullopt;
}

} // namespace veyra::AutostartEntry
