#pragma once
// The per-user settings store: the user's own values above an in-memory registration layer that
// supplies what a never-set key reads as. Typed reads coerce like a defaults store: a number reads as a
// boolean when non-zero, "YES"/"true"/"1" read as true, a numeric string reads as its integer, a number
// read as a string gives its text. Reads see the process's own writes at once. Main thread.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace veyra {

class DefaultsStore {
public:
    using Value = nlohmann::json; // a boolean, a number or a string

    virtual ~DefaultsStore() = default;

    // The user's value, ignoring the registration layer.
    virtual std::optional<Value> userValue(const std::string& key) const = 0;
    virtual void setUserValue(const std::string& key, const Value& value) = 0;

    // A settings file found unreadable: where its copy is kept ("<name>.unreadable"; made before the
    // first write over it, if not already), and whether the values read before it broke stay in use
    // (else the registered defaults do, as at a start with such a file).
    struct Unreadable {
        std::filesystem::path copy;
        bool keptPrevious = false;
        bool operator==(const Unreadable&) const = default;
    };
    // Answers an unreadable file once, at the first look after it became so; absent otherwise, and
    // always for stores of no file.
    virtual std::optional<Unreadable> takeUnreadable() { return std::nullopt; }

    void registerDefaults(const std::map<std::string, Value>& defaults);
    int registrationCount() const { return registrations; }

    // The user's value, else the registered one, else absent.
    std::optional<Value> object(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;

    void setBool(const std::string& key, bool value) { setUserValue(key, value); }
    void setInteger(const std::string& key, std::int64_t value) { setUserValue(key, value); }
    void setString(const std::string& key, const std::string& value) { setUserValue(key, value); }

private:
    std::map<std::string, Value> registered;
    int registrations = 0;
};

class MemoryDefaultsStore final : public DefaultsStore {
public:
    std::optional<Value> userValue(const std::string& key) const override;
    void setUserValue(const std::string& key, const Value& value) override;

private:
    std::map<std::string, Value> values;
};

// A JSON object of key to value in one file, written atomically after every change, always whole.
// Re-read when the file changes on disk, so another process's writes are seen too. A file edited into
// something that is not a JSON object while the program runs leaves the values read before in use; at
// the first read it leaves the registered defaults. Either way it is kept aside before the first write
// over it, and takeUnreadable() tells of it once.
class JsonDefaultsStore final : public DefaultsStore {
public:
    explicit JsonDefaultsStore(std::filesystem::path file);

    // "settings.json" in the config folder.
    static std::filesystem::path defaultFile();

    std::optional<Value> userValue(const std::string& key) const override;
    void setUserValue(const std::string& key, const Value& value) override;
    std::optional<Unreadable> takeUnreadable() override;

private:
    void refresh() const;

    std::filesystem::path file;
    mutable nlohmann::json values = nlohmann::json::object();
    mutable std::string signature; // identity of the file content last read (inode, size, time)
    mutable bool loaded = false;
    mutable bool unreadable = false; // the file as last read could not be
    mutable std::optional<Unreadable> untold; // for takeUnreadable()
};

} // namespace veyra
