/*
 * Turns the program's arguments into a CommandLine record of what was asked; nothing is started or
 * written here. The argc form copies its strings into a vector and hands them to the vector form,
 * which walks them once from left to right. Options that take a value consume the next element as
 * well, and Qt's own are stepped over without being recorded. The walk stops at the first mistake,
 * leaving error and usageError set beside whatever was gathered before it. A repeated option
 * overwrites the earlier value.
 */
#include "core/shell/command_line.h"

#include <charconv>

namespace veyra {

namespace {
// Read before this parse, by the check mode.
bool knownElsewhere(const std::string& option)
{
    for (const char* known : { "--check" })
        if (option == known)
            return true;
    return false;
}

// Qt's own options, which QApplication takes out of the arguments: those followed by a value, and
// those that stand alone. Anything else that is not Veyra's is a mistyped command.
constexpr const char* qtOptionsWithValue[]
    = { "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
          "-qwindowtitle", "-session", "-display", "-geometry", "-style", "-stylesheet" };
constexpr const char* qtFlags[] = { "-reverse", "-widgetcount", "-nograb", "-dograb", "-sync" };
// These may also carry their value after "=" ("-style=fusion").
constexpr const char* qtJoinedOptions[] = { "-style=", "-stylesheet=", "-qmljsdebugger=" };

bool isQtOptionWithValue(const std::string& a)
{
    for (const char* option : qtOptionsWithValue)
        if (a == option)
            return true;
    return false;
}

bool isQtFlag(const std::string& a)
{
    for (const char* option : qtFlags)
        if (a == option)
            return true;
    // rfind with position 0 can match at the start alone, so it works as a prefix test:
    // "-style=fusion" passes, "x-style=fusion" does not.
    for (const char* prefix : qtJoinedOptions)
        if (a.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// An option that needs a value it was not given: shown with the usage, as an unknown one.
CommandLine missing(CommandLine c, std::string what)
{
    // c is a copy of the record so far, so options read before the faulty one stay set in the
    // result; look at error before using them.
    c.error = std::move(what);
    c.usageError = true;
    return c;
}

std::optional<int> edge(const std::string& text)
{
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is no digit, so "900px" leaves ptr short of end
    // and is refused. "+900" and " 900" fail outright, "-5" parses but falls below 1, and 8193
    // exceeds the largest edge.
    if (text.empty() || ec != std::errc() || ptr != end || value < 1 || value > CommandLine::maxSnapshotEdge)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<std::pair<int, int>> parseSize(const std::string& text)
{
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    // "1440x900" splits at index 4 into "1440" and "900". In "10x20x30" the second part is
    // "20x30", which edge refuses because of the letter left over; an empty side is refused too.
    const auto w = edge(text.substr(0, x)), h = edge(text.substr(x + 1));
    if (!w || !h)
        return std::nullopt;
    return std::make_pair(*w, *h);
}

CommandLine CommandLine::parse(const std::vector<std::string>& args)
{
    CommandLine c;
    // The first element is the program path.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--toggle") {
            c.toggle = true;
        } else if (a == "--preview") {
            c.preview = true;
        } else if (a == "--quiet") {
            c.quiet = true;
        } else if (a == loginMarker) {
            c.login = true;
        } else if (a == "--snapshot") {
            if (!hasValue)
                return missing(c, "--snapshot needs a file name: veyra --snapshot FILE.png [--size WxH]");
            // The next element is taken as it is, even when it starts with a dash: "--snapshot
            // --quiet" names a file "--quiet" and does not set quiet.
            c.snapshot = args[++i];
        } else if (a == "--size") {
            const auto size = hasValue ? parseSize(args[i + 1]) : std::nullopt;
            if (!size)
                return missing(c, "--size needs WIDTHxHEIGHT, such as 1440x900");
            ++i;
            c.snapshotWidth = size->first;
            c.snapshotHeight = size->second;
        } else if (a == "--appearance") {
            const auto mode = hasValue ? fromRaw<AppearanceMode>(args[i + 1]) : std::nullopt;
            if (!mode)
                return missing(c, "--appearance needs system, dark or light");
            ++i;
            c.appearance = mode;
        } else if (a == "--search") {
            if (!hasValue)
                return missing(c, "--search needs a text");
            c.search = args[++i];
        } else if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--version" || a == "-v") {
            c.version = true;
        } else if (a == "--export-layout" || a == "--import-layout") {
            if (!hasValue)
                return missing(c, a + " needs a file name");
            (a == "--export-layout" ? c.exportLayout : c.importLayout) = args[++i];
        } else if (isQtOptionWithValue(a)) {
            if (!hasValue)
                return missing(c, a + " needs a value");
            // Stepping over the value keeps "offscreen" in "-platform offscreen" from being
            // reported as an unexpected argument.
            ++i;
        } else if (isQtFlag(a) || knownElsewhere(a)) {
            continue;
        } else {
            c.error = (a.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + a;
            c.usageError = true;
            return c;
        }
    }
    return c;
}

const char* CommandLine::usage()
{
    // The login option is spelled out here, while parse compares with loginMarker; a change to the
    // marker has to be made in both places.
    return "usage: veyra [option]\n"
           "  (none)                  start, or show the running launcher\n"
           "  --toggle                show or hide the running launcher\n"
           "  --quiet                 start without showing the launcher\n"
           "  --login                 as the session starts it at login: quiet\n"
           "  --preview               the launcher in an ordinary window\n"
           "  --check                 list the apps found and exit\n"
           "  --snapshot FILE.png     render the launcher offscreen [--size WxH] [--appearance MODE]\n"
           "                          [--search TEXT]\n"
           "  --export-layout FILE    write the arrangement to FILE\n"
           "  --import-layout FILE    make FILE the arrangement (the current one is kept as\n"
           "                          layout.json.previous)\n"
           "  --help, -h              print this usage\n"
           "  --version, -v           print the version\n";
}

CommandLine CommandLine::parse(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    // Element 0 is copied too, because the vector form skips it as the program path. A null
    // pointer becomes an empty string, since a std::string must not be built from null.
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return parse(args);
}

} // namespace veyra
