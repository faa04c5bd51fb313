#pragma once
// The one door to the user's files: everything the launcher keeps of the user (the layout, the hidden
// apps, recents, pins, launch counts, the grid's settings and the search aliases) is read through it once at
// start and written through it after every change. Implementations: `FileStateStore` (the real files, written
// in order off the calling thread) and `MemoryStateStore` (tests, and the snapshot, which writes nothing).
//
// Threads: every member is called from one thread (the main thread); implementations may write on a
// thread of their own.

#include "core/catalog/store.h"
#include "core/state/defaults_store.h"
#include "core/state/user_state.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veyra {

class StateStore {
public:
    virtual ~StateStore() = default;

    // Everything as stored now: loadFiles() with loadSettings().
    UserState load();
    // The parts kept in files (all but the settings, which are left as a UserState starts), as stored
    // now. Unlike the other members it may run on another thread, once, before any of the files' parts
    // is saved (a start reads the files on a worker while the event loop goes on).
    virtual UserState loadFiles() = 0;
    // The settings as stored now, into `state`.
    virtual void loadSettings(UserState& state) = 0;
    // Writes the named parts of `state` (copied before returning). Writes land in the order they were
    // asked for. A write that fails is kept, newest content per part, and tried again with the next
    // save, at `retrySaves` and at the store's end; `saveProblem` says what is still not on disk.
    virtual void save(StateParts parts, const UserState& state) = 0;
    // Returns once every write asked for so far is done.
    virtual void flush() = 0;
    // The parts someone else (another program, the user with an editor) changed since they were last
    // read or written here; their new contents are put into `state`, other parts are left alone. A part
    // with a write of ours still to come is not reported: that write wins.
    virtual StateParts refresh(UserState& state) = 0;
    // Folders whose changes may be another program changing the files (for a watcher to call
    // `refresh` when they change); none for a store of no files.
    virtual std::vector<std::string> watchedFolders() const { return {}; }

    // The first of the writes that failed and wait to be tried again; absent while every write asked
    // for has landed or is still on its way.
    virtual std::optional<SaveProblem> saveProblem() const { return std::nullopt; }
    // Tries the failed writes again (their newest content), off the calling thread.
    virtual void retrySaves() { }
    // `changed` is called whenever saveProblem() changes (a write failed, or the last failed one
    // landed), on the store's writer thread; an empty function stops the calls. Once this returns, the
    // function given before is no longer called.
    virtual void onSaveProblem(std::function<void()> changed) { (void)changed; }

    // The arrangements kept before the saves that dropped something, the imports and the restores
    // ("layout.json.previous", then ".1" … ".9"), newest first, read once every write asked for is
    // done. Each names its slot and when it was kept. Made of keptStamps and keptReading.
    struct Kept {
        int slot = 0;
        std::int64_t time = 0; // nanoseconds since the epoch
        Store::Reading reading;
        bool operator==(const Kept&) const = default;
    };
    std::vector<Kept> keptLayouts();
    // The same list without what each one holds: `identity` changes whenever that may have changed (a
    // file's device, inode, size and time), so a caller that keeps what it worked out of each one
    // reads again (keptReading) only those whose identity is new. An empty identity proves nothing.
    struct KeptStamp {
        int slot = 0;
        std::int64_t time = 0; // nanoseconds since the epoch
        std::string identity;
        bool operator==(const KeptStamp&) const = default;
    };
    virtual std::vector<KeptStamp> keptStamps() = 0;
    // What the kept arrangement listed as `stamp` holds, as keptLayouts would give it.
    virtual Store::Reading keptReading(const KeptStamp& stamp) = 0;
    // The newest kept arrangement; missing when none is kept.
    Store::Reading previousLayout();
    // Whether any arrangement is kept at all (a cheap look, for a menu).
    virtual bool keepsPreviousLayout() const = 0;
    // Writes `state.layout` as the layout, keeping the one it replaces as the newest kept arrangement
    // whatever it drops, so restoring that one again swaps the two back. A layout equal to the
    // current one changes nothing.
    virtual void saveKeepingPrevious(const UserState& state) = 0;

    // Whether the welcome was shown on this account, read from the store at each call (it is no part
    // of what the launcher shows, so it is neither held in a UserState nor reported by `refresh`).
    virtual bool didShowWelcome() = 0;
    virtual void setDidShowWelcome(bool value) = 0;
    // A settings file found unreadable since the last look, once (DefaultsStore::takeUnreadable);
    // always absent for a store of no file.
    virtual std::optional<DefaultsStore::Unreadable> takeUnreadableSettings() { return std::nullopt; }
};

// The state held in memory only. `changeBehind` stands in for another program writing the files.
class MemoryStateStore final : public StateStore {
public:
    MemoryStateStore() = default;
    explicit MemoryStateStore(UserState initial);

    UserState loadFiles() override;
    void loadSettings(UserState& state) override;
    void save(StateParts parts, const UserState& state) override;
    void flush() override { }
    StateParts refresh(UserState& state) override;
    std::vector<KeptStamp> keptStamps() override;
    Store::Reading keptReading(const KeptStamp& stamp) override;
    bool keepsPreviousLayout() const override { return !kept.empty(); }
    void saveKeepingPrevious(const UserState& state) override;
    bool didShowWelcome() override { return welcomeShown; }
    void setDidShowWelcome(bool value) override { welcomeShown = value; }

    // The newest kept arrangement as another run left it (none when `kept` is missing).
    void setPrevious(Store::Reading kept);
    // The kept arrangements as another run left them, newest first.
    void setKept(std::vector<Kept> all);

    // What was saved last, and how many times each part was written.
    const UserState& saved() const { return stored; }
    int writes(StatePart part) const;
    void changeBehind(StateParts parts, const UserState& state);

private:
    // loadFiles() may copy from another thread while this one saves.
    mutable std::mutex lock;
    UserState stored;
    std::vector<Kept> kept;
    // Stand in for the files' identities, one for each of `kept`: a new number whenever one is set.
    std::vector<std::uint64_t> keptIdentities;
    std::uint64_t nextIdentity = 1;
    std::int64_t keptClock = 0; // stands in for the files' times
    StateParts changed = 0;
    int writeCount[statePartCount] = {};
    bool welcomeShown = false;
};

// Copies the named parts from `from` into `to`.
void copyParts(StateParts parts, const UserState& from, UserState& to);

} // namespace veyra
