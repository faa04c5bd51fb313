#pragma once
// The user's files as a StateStore: "layout.json", "hidden.json", "recents.json", "pinned.json" and
// "launch-counts.json" in the data folder, and the grid's settings through Preferences.
//
// Files are read once by `load` and written by one writer thread of the store's own, in the order the
// changes were made; a write still waiting when a newer one of the same file comes is replaced by it
// (the file only ever needs its newest content). Each write is atomic and durable, and an unreadable
// file is kept aside before the first write over it (StateFile). A write that fails (a full disk) is
// held, newest content per file, until it is tried again: with the next save of any part, at
// `retrySaves`, and once more when the store ends. Settings go to the settings store on
// the calling thread: that store keeps its values in memory and is shared with the rest of the program.
//
// Threads: construct, call and destroy on one thread (the main thread). The destructor waits for the
// writes asked for.

#include "core/state/state_store.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace veyra {

class FileStateStore final : public StateStore {
public:
    // The files of `folder` (the data folder as it is now unless given).
    explicit FileStateStore(std::filesystem::path folder = {});
    ~FileStateStore() override;
    FileStateStore(const FileStateStore&) = delete;
    FileStateStore& operator=(const FileStateStore&) = delete;

    // Reads everything without a store: what `load` of a new store would give.
    static UserState read(const std::filesystem::path& folder = {});

    // Reads the files without touching the settings store, so it may run on a worker (see StateStore).
    UserState loadFiles() override;
    void loadSettings(UserState& state) override;
    void save(StateParts parts, const UserState& state) override;
    void flush() override;
    StateParts refresh(UserState& state) override;
    // The data folder and the settings folder.
    std::vector<std::string> watchedFolders() const override;
    std::vector<KeptStamp> keptStamps() override;
    Store::Reading keptReading(const KeptStamp& stamp) override;
    bool keepsPreviousLayout() const override;
    void saveKeepingPrevious(const UserState& state) override;
    // The welcome mark and the settings file's state, from the settings store (Preferences).
    bool didShowWelcome() override;
    void setDidShowWelcome(bool value) override;
    std::optional<DefaultsStore::Unreadable> takeUnreadableSettings() override;

    std::optional<SaveProblem> saveProblem() const override;
    void retrySaves() override;
    void onSaveProblem(std::function<void()> changed) override;

    std::filesystem::path fileOf(StatePart part) const;

private:
    struct Job {
        StatePart part;
        UserState values; // only the member of `part` is filled
        bool keepPrevious = false; // a layout that replaces the current one keeps it as the previous
    };
    void enqueue(Job job);
    // Puts the failed writes back in the queue; under `lock`.
    void requeueFailed();
    void run();
    // 0 when the write took effect, else why not (an errno value).
    int write(const Job& job);
    void tellProblem();
    std::string signatureOf(StatePart part) const;
    void readPart(StatePart part, UserState& into) const;

    std::filesystem::path folder;
    GridSettings knownSettings;
    LauncherSettings knownLauncher;

    mutable std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> queue;
    bool writing = false;
    bool stopping = false;
    int pending[statePartCount] = {}; // writes asked for and not yet done (failed ones too), per file part
    std::optional<Job> failed[statePartCount]; // the newest write of each part that failed
    int failure[statePartCount] = {}; // and why
    std::optional<SaveProblem> problem; // what saveProblem() answers

    std::mutex listenerLock; // held while the listener runs, so replacing it waits for that
    std::function<void()> listener;
    std::string signatures[statePartCount]; // what each file looked like when last read or written here
    std::thread writer;
    // The kept arrangements as last read, by path, with the identity of the file they were read from:
    // the menu lists them every time it opens, and they rarely change. At most one for each kept file.
    std::vector<std::pair<Store::KeptFile, Store::Reading>> keptCache;
};

} // namespace veyra
