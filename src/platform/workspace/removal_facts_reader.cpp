/*
 * Collects what the removal rule judges by, without deciding or changing anything itself. places()
 * finds this system's application folders and tools, while read() looks at one path and, for a
 * desktop entry, at the program it starts. Folders and files are reduced to their real locations
 * by realPathOf, so links do not make one place look like two, and a location that does not
 * resolve becomes an empty string or an absent value.
 */
#include "platform/workspace/removal_facts_reader.h"

#include "core/arrange/removal_rule.h"
#include "platform/discovery/system_app_sources.h"

#include <QtCore/QStandardPaths>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace veyra::RemovalFactsReader {

namespace {

constexpr const char* flatpakTool = "flatpak";
constexpr const char* snapTool = "snap";

std::string absoluteFromEnv(const char* name)
{
    const char* value = std::getenv(name);
    // A relative value counts as unset, since its meaning would depend on the working directory.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string realPathOf(const std::string& path)
{
    if (path.empty())
        return {};
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string joined(const std::string& folder, const std::string& rest)
{
    // An unknown folder stays unknown: joining an empty home would otherwise give "/.local/share",
    // a real-looking path at the root.
    return folder.empty() ? std::string() : folder + "/" + rest;
}

std::optional<std::string> tool(const char* name)
{
    // Looked up on PATH as a shell would, but run later by its absolute path.
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (found.isEmpty())
        return std::nullopt;
    return found.toStdString();
}

std::optional<std::string> stringKey(GKeyFile* file, const char* key)
{
    // Null when the group or the key is missing. The text belongs to GLib's allocator, hence the
    // copy and g_free.
    gchar* value = g_key_file_get_string(file, entryGroup, key, nullptr);
    if (!value)
        return std::nullopt;
    std::string text(value);
    g_free(value);
    return text;
}

// The program an Exec line starts: its first word, unquoted as GIO does before launching it.
std::optional<std::string> execProgram(const std::string& exec)
{
    gint argc = 0;
    gchar** argv = nullptr;
    // Fails on empty text or an unclosed quote. For example, "/opt/My App/run" in quotes followed
    // by %U gives /opt/My App/run, while "env A=1 tool" gives just env.
    if (!g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr))
        return std::nullopt;
    std::optional<std::string> program;
    if (argc > 0 && argv[0] && *argv[0])
        program = std::string(argv[0]);
    g_strfreev(argv);
    return program;
}

void readEntry(RemovalFacts& facts)
{
    const auto slash = facts.path.rfind('/');
    // For "/a.desktop" the slash is at 0 and substr would give an empty string, so the root is
    // named outright. read() lets only absolute paths through, so a slash is always found.
    facts.entryFolder = realPathOf(slash == 0 ? std::string("/") : facts.path.substr(0, slash));
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_file(file, facts.path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        facts.flatpakID = stringKey(file, flatpakKey);
        facts.snapInstance = stringKey(file, snapKey);
        if (const auto exec = stringKey(file, execKey))
            facts.execProgram = execProgram(*exec);
    } else {
        // What cannot be read cannot be judged: no file, no ×.
        facts.file.reset();
    }
    g_key_file_free(file);
    // Only an absolute program is looked up as a file; a bare name stays in execProgram and
    // execFile remains absent.
    if (facts.execProgram && facts.execProgram->starts_with('/'))
        facts.execFile = fileFacts(*facts.execProgram);
}

} // namespace

std::optional<FileFacts> fileFacts(const std::string& path)
{
    const std::string real = realPathOf(path);
    struct stat info { };
    if (real.empty() || ::stat(real.c_str(), &info) != 0)
        return std::nullopt;
    // Owner and type are those of the file a link leads to, not of the link.
    return FileFacts { real, info.st_uid == ::geteuid(), S_ISREG(info.st_mode) };
}

RemovalPlaces places()
{
    RemovalPlaces p;
    const std::string home = SystemAppSources::homeFolder();
    std::string dataHome = absoluteFromEnv("XDG_DATA_HOME");
    // Each fallback builds on the one before: with home "/home/u" and no variables set, the data
    // folder is /home/u/.local/share and the user's Flatpak folder is
    // /home/u/.local/share/flatpak.
    if (dataHome.empty())
        dataHome = joined(home, ".local/share");
    std::string userFlatpak = absoluteFromEnv("FLATPAK_USER_DIR");
    if (userFlatpak.empty())
        userFlatpak = joined(dataHome, "flatpak");
    std::string systemFlatpak = absoluteFromEnv("FLATPAK_SYSTEM_DIR");
    if (systemFlatpak.empty())
        systemFlatpak = flatpakSystemDefault;
    p.homeApplications = realPathOf(joined(home, "Applications"));
    p.userEntries = realPathOf(joined(dataHome, "applications"));
    p.userFlatpakExports = realPathOf(joined(userFlatpak, exportedEntries));
    p.systemFlatpakExports = realPathOf(joined(systemFlatpak, exportedEntries));
    p.snapEntries = realPathOf(snapEntriesFolder);
    p.flatpak = tool(flatpakTool);
    p.snap = tool(snapTool);
    return p;
}

RemovalFacts read(const std::string& path)
{
    RemovalFacts facts;
    facts.path = path;
    if (path.empty() || path[0] != '/')
        return facts;
    facts.file = fileFacts(path);
    // An absent `file` covers both a path that is gone and a link leading nowhere; the other facts
    // then keep their defaults.
    if (!facts.file)
        return facts;
    if (path.ends_with(RemovalRule::desktopEntrySuffix)) {
        readEntry(facts);
    } else {
        struct stat info { };
        const std::string receipt = facts.file->realPath + "/" + RemovalRule::receiptPath;
        // Only the receipt's presence counts; its contents are not read.
        facts.hasStoreReceipt = ::stat(receipt.c_str(), &info) == 0;
    }
    return facts;
}

} // namespace veyra::RemovalFactsReader
