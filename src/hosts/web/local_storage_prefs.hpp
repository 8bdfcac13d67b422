// LocalStoragePrefsBackend: the preference store kept in the browser's local storage, so level, money
// and settings survive a reload of the page.
//
// One storage entry per key, named "frostrun:" + key, so every change is a single setItem, which the
// browser applies whole: a tab closed mid-save leaves each key old or new, never torn. The value is JSON
// text: an integer as a number ("3"), a string as a JSON string ("\"120\""), the same keys and values as
// the desktop's prefs.json.
//
// Choices where nothing else decides:
// - A save writes only the entries whose value changed since the last load or save, and removes the
//   entries of deleted keys.
// - An entry that is not valid JSON is skipped with a warning and removed at the next save. Valid JSON
//   that is neither a 32-bit integer nor a string (a fraction, a large number, a bool, ...) is kept as
//   its JSON text, as the file backend keeps it, and left in storage as it stands.
// - Storage that cannot be read or written (turned off, full, a sandboxed frame) logs one error line per
//   run of failures; the values stay in memory and play goes on, unsaved.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/prefs.hpp"

namespace fr {

// The few storage calls the backend needs; the page's local storage in the browser.
class KeyValueStorage {
public:
    virtual ~KeyValueStorage() = default;
    // Every (name, value) whose name starts with the prefix; empty when the storage cannot be read.
    virtual std::optional<std::vector<std::pair<std::string, std::string>>> entries(
        const std::string& prefix) = 0;
    virtual bool set(const std::string& name, const std::string& value) = 0;
    virtual bool remove(const std::string& name) = 0;
};

// The browser's window.localStorage.
std::unique_ptr<KeyValueStorage> make_local_storage();

class LocalStoragePrefsBackend : public PrefsBackend {
public:
    static constexpr const char* kPrefix = "frostrun:";

    // The log must outlive the backend.
    LocalStoragePrefsBackend(std::unique_ptr<KeyValueStorage> storage, Log& log);
    PrefsMap load() override;
    bool save(const PrefsMap& all, PrefsSave how) override;

    // The stored text of one value, and back (false for text that is neither).
    static std::string encode(const PrefsValue& value);
    static bool decode(const std::string& text, PrefsValue& out, std::string& why);

private:
    void failed(const std::string& what);

    std::unique_ptr<KeyValueStorage> storage_;
    Log& log_;
    PrefsMap saved_;                   // what the storage holds, as far as this backend knows
    std::vector<std::string> broken_;  // names of skipped entries, removed at the next save
    bool failing_ = false;
};

}  // namespace fr
