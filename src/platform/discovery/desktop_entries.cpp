#include "platform/discovery/desktop_entries.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace veyra::DesktopEntries {

namespace {

// Real desktop entries are a few kilobytes, with every translation well under a megabyte.
constexpr std::int64_t maxEntryBytes = 4 << 20;
constexpr unsigned maxReaderThreads = 4;
// Below this many files per thread, starting a thread costs more than it saves.
constexpr std::size_t filesPerThread = 256;
constexpr std::size_t filesPerClaim = 32;
constexpr const char* desktopGroup = "Desktop Entry";

// The whole file, or nullopt. O_NONBLOCK: a FIFO put there after the listing must not stop us.
std::optional<std::string> readRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxEntryBytes) {
        std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t have = 0;
        bool failed = false;
        while (have < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break; // shrank while we read: take what is there
            have += static_cast<std::size_t>(n);
        }
        if (!failed) {
            bytes.resize(have);
            out = std::move(bytes);
        }
    }
    ::close(fd);
    return out;
}

// Whether programs exist, asked once per program in a scan: thousands of entries name the same
// few launchers (flatpak, env, sh).
class ProgramLookup {
public:
    bool exists(const std::string& program)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (auto it = known.find(program); it != known.end())
                return it->second;
        }
        gchar* found = g_find_program_in_path(program.c_str());
        const bool exists = found != nullptr;
        g_free(found);
        std::lock_guard<std::mutex> hold(lock);
        known.emplace(program, exists);
        return exists;
    }

private:
    std::mutex lock;
    std::unordered_map<std::string, bool> known;
};

// XDG_CURRENT_DESKTOP's names, read once per process as GIO reads them.
const std::vector<std::string>& currentDesktops()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        const char* value = std::getenv("XDG_CURRENT_DESKTOP");
        gchar** parts = g_strsplit(value ? value : "", ":", 0);
        for (gchar** p = parts; *p; ++p)
            if (**p)
                out.emplace_back(*p);
        g_strfreev(parts);
        return out;
    }();
    return names;
}

std::optional<std::string> stringValue(GKeyFile* keys, const char* key)
{
    if (!g_key_file_has_key(keys, desktopGroup, key, nullptr))
        return std::nullopt;
    gchar* value = g_key_file_get_string(keys, desktopGroup, key, nullptr);
    if (!value)
        return std::nullopt;
    std::string out = value;
    g_free(value);
    return out;
}

bool booleanValue(GKeyFile* keys, const char* key)
{
    return g_key_file_has_key(keys, desktopGroup, key, nullptr)
        && g_key_file_get_boolean(keys, desktopGroup, key, nullptr);
}

std::optional<std::vector<std::string>> listValue(GKeyFile* keys, const char* key)
{
    if (!g_key_file_has_key(keys, desktopGroup, key, nullptr))
        return std::nullopt;
    gchar** values = g_key_file_get_string_list(keys, desktopGroup, key, nullptr, nullptr);
    if (!values)
        return std::nullopt;
    std::vector<std::string> out;
    for (gchar** v = values; *v; ++v)
        out.emplace_back(*v);
    g_strfreev(values);
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// OnlyShowIn and NotShowIn against the current desktops, in GIO's order: the first desktop named in
// either list decides; with none named, only an entry without OnlyShowIn shows.
bool showsOnThisDesktop(GKeyFile* keys)
{
    const auto only = listValue(keys, "OnlyShowIn");
    const auto notIn = listValue(keys, "NotShowIn");
    for (const auto& desktop : currentDesktops()) {
        if (only && contains(*only, desktop))
            return true;
        if (notIn && contains(*notIn, desktop))
            return false;
    }
    return !only;
}

// The program an entry needs before it can be shown: TryExec when given, else Exec's first word.
// nullopt when Exec cannot be split as a shell would (GIO refuses such an entry).
std::optional<std::string> neededProgram(GKeyFile* keys)
{
    if (auto tryExec = stringValue(keys, "TryExec"); tryExec && !tryExec->empty())
        return tryExec;
    const auto exec = stringValue(keys, "Exec");
    if (!exec || exec->empty())
        return std::string();
    gint argc = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(exec->c_str(), &argc, &argv, nullptr))
        return std::nullopt;
    std::string program = argc > 0 ? argv[0] : "";
    g_strfreev(argv);
    return program;
}

// Launchers that run the real program: their names say nothing about the app.
constexpr std::string_view wrappers[] = { "env", "sh", "bash", "flatpak", "snap" };

// The names search finds an entry by besides its localized Name, without repeats: the untranslated
// Name, GenericName and Keywords localized then not, and the command.
std::vector<SearchRank::OtherName> otherNames(
    GKeyFile* keys, const std::string& shown, const std::string& program)
{
    using SearchRank::NameKind;
    std::vector<SearchRank::OtherName> out;
    auto add = [&](NameKind kind, std::string_view text) {
        if (text.empty() || text == shown
            || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
            return;
        if (std::none_of(out.begin(), out.end(), [&](const auto& o) { return o.text == text; }))
            out.push_back({ kind, std::string(text) });
    };
    auto addList = [&](NameKind kind, gchar** list) {
        for (gchar** w = list; w && *w; ++w)
            add(kind, *w);
        g_strfreev(list);
    };
    add(NameKind::otherName, stringValue(keys, "Name").value_or(""));
    if (gchar* generic = g_key_file_get_locale_string(keys, desktopGroup, "GenericName", nullptr, nullptr)) {
        add(NameKind::genericName, generic);
        g_free(generic);
    }
    add(NameKind::genericName, stringValue(keys, "GenericName").value_or(""));
    addList(NameKind::keyword,
        g_key_file_get_locale_string_list(keys, desktopGroup, "Keywords", nullptr, nullptr, nullptr));
    addList(NameKind::keyword, g_key_file_get_string_list(keys, desktopGroup, "Keywords", nullptr, nullptr));
    const std::string command = program.substr(program.rfind('/') + 1);
    if (std::find(std::begin(wrappers), std::end(wrappers), command) == std::end(wrappers))
        add(NameKind::command, command);
    return out;
}

CachedDesktopEntry readWith(
    const DesktopEntryListing::DesktopFile& file, const std::string& bytes, ProgramLookup& programs)
{
    CachedDesktopEntry entry;
    entry.identifier = file.identifier;
    entry.path = file.path;
    entry.stamp = file.stamp;
    GKeyFile* keys = g_key_file_new();
    // The rules of GIO's desktop app info and g_app_info_should_show, read from the keys GIO reads:
    // an application whose group comes first, whose program exists, not Hidden, not NoDisplay, and
    // shown on this desktop.
    if (g_key_file_load_from_data(keys, bytes.data(), bytes.size(), G_KEY_FILE_NONE, nullptr)) {
        gchar* first = g_key_file_get_start_group(keys);
        const bool isEntry = first && std::string_view(first) == desktopGroup;
        g_free(first);
        const auto program = isEntry ? neededProgram(keys) : std::nullopt;
        if (isEntry && stringValue(keys, "Type") == std::string("Application") && program) {
            entry.program = *program;
            entry.programFound = program->empty() || programs.exists(*program);
            entry.shown = entry.programFound && !booleanValue(keys, "Hidden")
                && !booleanValue(keys, "NoDisplay") && showsOnThisDesktop(keys);
        }
        if (entry.shown) {
            if (gchar* name = g_key_file_get_locale_string(keys, desktopGroup, "Name", nullptr, nullptr)) {
                entry.name = name;
                g_free(name);
            }
            entry.icon = stringValue(keys, "Icon").value_or("");
            entry.otherNames = otherNames(keys, entry.name, entry.program);
        }
    }
    g_key_file_free(keys);
    return entry;
}

} // namespace

std::optional<CachedDesktopEntry> read(const DesktopEntryListing::DesktopFile& file)
{
    ProgramLookup programs;
    const std::optional<std::string> bytes = readRegularFile(file.path);
    if (!bytes)
        return std::nullopt;
    return readWith(file, *bytes, programs);
}

Scan scan(const std::vector<std::string>& folders, const std::vector<CachedDesktopEntry>& previous)
{
    const auto files = DesktopEntryListing::list(folders);
    ProgramLookup programs;
    auto programExists = [&programs](const std::string& program) { return programs.exists(program); };
    // Both lists are sorted by ID, so matching them is one merge.
    std::vector<const CachedDesktopEntry*> known(files.size(), nullptr);
    std::vector<std::size_t> toRead;
    std::size_t p = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        while (p < previous.size() && previous[p].identifier < files[i].identifier)
            ++p;
        const CachedDesktopEntry* cached = p < previous.size() ? &previous[p] : nullptr;
        known[i]
            = IndexCache::reusable(cached, files[i].identifier, files[i].path, files[i].stamp, programExists);
        if (!known[i])
            toRead.push_back(i);
    }

    std::vector<std::optional<CachedDesktopEntry>> fresh(toRead.size());
    std::atomic<std::size_t> next { 0 };
    auto work = [&] {
        for (std::size_t start; (start = next.fetch_add(filesPerClaim)) < toRead.size();)
            for (std::size_t k = start; k < std::min(start + filesPerClaim, toRead.size()); ++k) {
                try {
                    const auto& file = files[toRead[k]];
                    if (const auto bytes = readRegularFile(file.path))
                        fresh[k] = readWith(file, *bytes, programs);
                } catch (const std::bad_alloc&) {
                    // Out of memory for this one entry: it is left out, the scan goes on.
                }
            }
    };
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const auto wanted = std::min<std::size_t>({ maxReaderThreads, hardware, toRead.size() / filesPerThread });
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < wanted; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the calling thread reads whatever the helpers do not
        }
    }
    work();
    for (auto& helper : helpers)
        helper.join();

    Scan out;
    out.filesRead = toRead.size();
    out.entries.reserve(files.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (known[i]) {
            out.entries.push_back(*known[i]);
        } else if (auto& entry = fresh[k++]) {
            out.entries.push_back(std::move(*entry));
        }
    }
    for (const auto& e : out.entries)
        if (e.shown)
            out.apps.push_back({ e.path, e.name, e.identifier, e.icon, e.otherNames });
    return out;
}

std::vector<DesktopApp> list(const std::vector<std::string>& folders)
{
    return scan(folders, {}).apps;
}

std::vector<DesktopApp> list()
{
    return list(DesktopEntryListing::applicationFolders());
}

std::string context(const std::vector<std::string>& folders)
{
    std::string out;
    for (const auto& folder : folders)
        out += folder + ":";
    // What GIO reads to pick the languages of names and the desktop of OnlyShowIn.
    for (const char* variable : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "XDG_CURRENT_DESKTOP" }) {
        const char* value = std::getenv(variable);
        out += std::string(";") + variable + "=" + (value ? value : "");
    }
    return out;
}

} // namespace veyra::DesktopEntries
