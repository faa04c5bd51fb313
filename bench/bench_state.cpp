// Reading the user's files when something else filled them: a 60 MB "aliases.json" (a few hundred
// thousand apps with six words each) and a "recents.json" of a million paths, each alone in a data
// folder, read as a start reads them (FileStateStore::loadFiles). For comparison, the whole document
// the readers no longer build (StateFile::readJson). Each read's peak memory is measured in a child
// process of its own that does nothing else, against that of a child that reads nothing.

#include "core/fs/state_file.h"
#include "core/state/file_state_store.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace veyra {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t aliasesBytes = 60u << 20;
constexpr int recentsEntries = 1'000'000;

struct Folders {
    fs::path root;
    fs::path aliases() const { return root / "aliases"; }
    fs::path recents() const { return root / "recents"; }
};

Folders& folders()
{
    static Folders made = [] {
        char name[] = "/tmp/veyra-bench-state-XXXXXX";
        Folders f { ::mkdtemp(name) };
        fs::create_directories(f.aliases());
        fs::create_directories(f.recents());
        {
            std::string text = "{";
            for (int i = 0; text.size() < aliasesBytes; ++i)
                text += (i ? ",\"/usr/share/applications/app-" : "\"/usr/share/applications/app-")
                    + std::to_string(i)
                    + ".desktop\":[\"work\",\"office\",\"mail\",\"chat\",\"notes\",\"paint\"]";
            std::ofstream(f.aliases() / "aliases.json", std::ios::binary) << text << "}";
        }
        {
            std::string text = "[";
            for (int i = 0; i < recentsEntries; ++i)
                text += (i ? ",\"/usr/share/applications/app-" : "\"/usr/share/applications/app-")
                    + std::to_string(i) + ".desktop\"";
            std::ofstream(f.recents() / "recents.json", std::ios::binary) << text << "]";
        }
        return f;
    }();
    return made;
}

std::size_t readOnce(const fs::path& folder, bool wholeDocument)
{
    if (wholeDocument) {
        const auto document = StateFile::readJson(
            folder / (folder.filename() == "aliases" ? "aliases.json" : "recents.json"));
        return document ? document->size() : 0;
    }
    FileStateStore store(folder);
    const UserState read = store.loadFiles();
    return read.aliases.size() + read.recents.size();
}

// The peak resident memory (VmHWM) of this process, in MiB.
double ownPeakMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

// The peak resident memory, in MiB, of a fresh run of this program that reads `folder` once (or, with
// an empty folder, nothing), as it reports it: "--read-once <folder> <whole>". Its own report, since
// the kernel's account of a child starts from the size of the process that started it.
double childPeakMiB(const fs::path& folder, bool wholeDocument)
{
    static const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command
        = "'" + self + "' --read-once '" + folder.string() + "' " + (wholeDocument ? "1" : "0");
    FILE* child = ::popen(command.c_str(), "r");
    if (!child)
        return -1;
    double peak = -1;
    if (std::fscanf(child, "%lf", &peak) != 1)
        peak = -1;
    ::pclose(child);
    return peak;
}

void read(benchmark::State& state, const fs::path& folder, bool wholeDocument)
{
    const fs::path file = folder / (folder.filename() == "aliases" ? "aliases.json" : "recents.json");
    std::size_t kept = 0;
    for (auto _ : state) {
        kept = readOnce(folder, wholeDocument);
        benchmark::DoNotOptimize(kept);
    }
    const double idle = childPeakMiB({}, false);
    state.counters["peak_mib"] = childPeakMiB(folder, wholeDocument) - idle;
    state.counters["idle_mib"] = idle;
    state.counters["kept"] = double(kept);
    state.counters["file_mib"] = double(fs::file_size(file)) / double(1 << 20);
}

void BM_ReadAliases60MB(benchmark::State& state)
{
    read(state, folders().aliases(), false);
}
void BM_ReadAliases60MBWholeDocument(benchmark::State& state)
{
    read(state, folders().aliases(), true);
}
void BM_ReadMillionRecents(benchmark::State& state)
{
    read(state, folders().recents(), false);
}
void BM_ReadMillionRecentsWholeDocument(benchmark::State& state)
{
    read(state, folders().recents(), true);
}

BENCHMARK(BM_ReadAliases60MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadAliases60MBWholeDocument)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadMillionRecents)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadMillionRecentsWholeDocument)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace veyra

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--read-once") {
        if (*argv[2])
            veyra::readOnce(argv[2], std::string(argv[3]) == "1");
        std::printf("%.1f\n", veyra::ownPeakMiB());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(veyra::folders().root, ignored);
    return 0;
}
