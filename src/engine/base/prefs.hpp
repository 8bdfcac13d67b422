// PrefsStore: the game's key-value preference store of integers and strings. Every change goes to the
// backend at once; reads come from memory. A backend loads the whole map once and saves the whole map
// on each change, so a browser's local storage can stand in for the file later.
//
// FilePrefsBackend keeps one JSON object in <data dir>/prefs.json, pretty-printed with sorted keys so a
// person can read and edit it: integers as JSON numbers, strings as JSON strings. Saving writes
// prefs.json.tmp.<pid>, syncs it, renames it over prefs.json and syncs the folder, so a crash leaves
// the old or the new file and never a torn one. Leftover temporary files of a killed writer are removed
// at load.
//
// Choices where nothing else decides:
// - A file that is not valid JSON or not an object is renamed to prefs.json.corrupt-<N> (first free N)
//   with one error line, and the store starts empty. A single entry of another type (bool, array,
//   fraction, a number outside int32) is skipped with a warning and is gone after the next save.
//   An integral number such as 5.0 that fits int32 reads as an integer.
// - A failed save logs one error line per run of failures (again after a save has succeeded); the
//   value stays in memory and the old file is untouched.
// - A set always writes, even an unchanged value (so a later set retries after failures); deleting an
//   absent key writes nothing.
// - Text that is not valid UTF-8 cannot go into JSON as it is; it is saved with replacement
//   characters, with an error line the first time.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace fr {

class Log;

using PrefsValue = std::variant<int, std::string>;
using PrefsMap = std::map<std::string, PrefsValue>;

class PrefsBackend {
public:
    virtual ~PrefsBackend() = default;
    virtual PrefsMap load() = 0;
    virtual void save(const PrefsMap& all) = 0;
};

// Keeps the "stored" map in memory; tests read it to see what was saved.
class MemoryPrefsBackend : public PrefsBackend {
public:
    explicit MemoryPrefsBackend(PrefsMap initial = {}) : stored_(std::move(initial)) {}
    PrefsMap load() override { return stored_; }
    void save(const PrefsMap& all) override {
        stored_ = all;
        ++saves_;
    }
    const PrefsMap& stored() const { return stored_; }
    int saves() const { return saves_; }

private:
    PrefsMap stored_;
    int saves_ = 0;
};

class FilePrefsBackend : public PrefsBackend {
public:
    // The log must outlive the backend.
    FilePrefsBackend(std::filesystem::path data_dir, Log& log);
    PrefsMap load() override;
    void save(const PrefsMap& all) override;

    const std::filesystem::path& file() const { return file_; }
    std::filesystem::path temp_file() const;  // this process's temporary file

    // The JSON text saved for a map (exposed for tests and tools).
    static std::string to_text(const PrefsMap& all, bool* had_bad_utf8 = nullptr);

private:
    bool write_file(const std::string& text, std::string& why);
    void keep_aside(const std::string& what);

    std::filesystem::path dir_;
    std::filesystem::path file_;
    Log& log_;
    bool failing_ = false;
    bool bad_utf8_logged_ = false;
};

class PrefsStore {
public:
    explicit PrefsStore(std::unique_ptr<PrefsBackend> backend);

    bool has_key(const std::string& key) const;
    int get_int(const std::string& key, int fallback = 0) const;
    std::string get_string(const std::string& key, std::string fallback = "") const;
    void set_int(const std::string& key, int value);
    void set_string(const std::string& key, std::string value);
    void delete_key(const std::string& key);
    void delete_all();

private:
    void save() { backend_->save(values_); }

    std::unique_ptr<PrefsBackend> backend_;
    PrefsMap values_;
};

}  // namespace fr
