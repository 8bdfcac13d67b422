// PrefsStore: the game's key-value preference store of integers and strings. Reads come from memory;
// changes collect in memory and reach the backend in batches:
// - at the end of a frame in which something changed, but never sooner than kBatchSeconds of wall time
//   after the previous write (a pending change goes out at the first frame end once its second is up);
// - at once at the moments a player would not forgive losing: save_at_frame_end() writes at the end of
//   the current frame (so several moments in one frame cost one write), and the backend syncs it to the
//   disk promptly in its own time; save_now() (quit, a signal, pause, the window hidden) writes at once
//   and waits until it is on the disk; the destructor does the same with what is still pending.
// The wall clock only decides when to write; nothing the game reads depends on it, so replays stay bit
// for bit.
//
// FilePrefsBackend keeps one JSON object in <data dir>/prefs.json, pretty-printed with sorted keys so a
// person can read and edit it: integers as JSON numbers, strings as JSON strings. A write goes to
// prefs.json.tmp.<pid> and is renamed over prefs.json after the previous file has been linked to
// prefs.json.bak, so a crash leaves the old or the new file and never a torn one. A batched write goes
// to the disk behind the caller, on a WriteBehind thread (a rename can hold a frame for a millisecond or
// more); a failure there shows through lost_write(). A durable write waits for any write behind, is
// renamed into place at once and then synced, file and folder, by a FileSyncer thread; wait_synced()
// waits for it. The backend holds an exclusive lock (flock on frostrun.lock) on the
// folder for its life; another process's backend on the same folder reads and writes nothing and says
// so through folder_in_use().
//
// Choices where nothing else decides:
// - A file that cannot be read as a JSON object in any way (bad JSON, invalid UTF-8, a number beyond a
//   double, larger than kMaxFileBytes, not a regular file) is renamed to prefs.json.corrupt-<N> (first
//   free N) with one error line quoting the bad bytes escaped, and the store starts from prefs.json.bak
//   when that reads, else empty.
// - An entry that is neither a 32-bit integer nor a string (a fraction, a large number, a bool, null,
//   an array, an object) is kept as its JSON text, so nothing typed into the file is lost; reading it
//   (or any key) as the other kind warns once per key and gives the fallback.
// - A failed write logs one error line per run of failures (again after a write has succeeded); the
//   values stay in memory, pending, and the old file is untouched. unsaved() tells whether the last
//   changes are still not in the file.
// - Text that is not valid UTF-8 cannot go into JSON as it is; it is saved with replacement
//   characters, with an error line the first time.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "engine/base/file_syncer.hpp"
#include "engine/base/write_behind.hpp"

namespace fr {

class Log;

using PrefsValue = std::variant<int, std::string>;
using PrefsMap = std::map<std::string, PrefsValue>;

// How far a save must go: Batched is written and renamed into place (it survives the process being
// killed); Durable also goes on to the disk (it survives the machine losing power): promptly, in the
// backend's own time, and for certain once wait_synced() has returned true.
enum class PrefsSave { Batched, Durable };

class PrefsBackend {
public:
    virtual ~PrefsBackend() = default;
    virtual PrefsMap load() = 0;
    // Writes the whole map; false when it could not be written.
    virtual bool save(const PrefsMap& all, PrefsSave how) = 0;
    // Blocks until every durable save is on the disk; false when one could not be synced.
    virtual bool wait_synced() { return true; }
    // True, once, when a batched save that returned true was not written after all (a backend that
    // writes behind the caller finds out later); the store then keeps its changes pending.
    virtual bool lost_write() { return false; }
};

// Keeps the "stored" map in memory; tests read it to see what was saved.
class MemoryPrefsBackend : public PrefsBackend {
public:
    explicit MemoryPrefsBackend(PrefsMap initial = {}) : stored_(std::move(initial)) {}
    PrefsMap load() override { return stored_; }
    bool save(const PrefsMap& all, PrefsSave how) override {
        if (failing_) return false;
        stored_ = all;
        ++saves_;
        if (how == PrefsSave::Durable) ++durable_saves_;
        return true;
    }
    bool wait_synced() override { return !sync_failing_; }
    const PrefsMap& stored() const { return stored_; }
    int saves() const { return saves_; }
    int durable_saves() const { return durable_saves_; }
    void set_failing(bool on) { failing_ = on; }  // every save fails, as on a full disk
    void set_sync_failing(bool on) { sync_failing_ = on; }  // saves land, the disk never confirms them

private:
    PrefsMap stored_;
    int saves_ = 0;
    int durable_saves_ = 0;
    bool failing_ = false;
    bool sync_failing_ = false;
};

class FilePrefsBackend : public PrefsBackend {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
    static constexpr const char* kLockName = "frostrun.lock";

    // Takes the folder's lock at once. The log must outlive the backend.
    FilePrefsBackend(std::filesystem::path data_dir, Log& log);
    ~FilePrefsBackend() override;
    FilePrefsBackend(const FilePrefsBackend&) = delete;
    FilePrefsBackend& operator=(const FilePrefsBackend&) = delete;

    PrefsMap load() override;
    bool save(const PrefsMap& all, PrefsSave how) override;
    bool wait_synced() override;
    bool lost_write() override;

    // Another process holds this folder's lock: this backend leaves every file alone.
    bool folder_in_use() const { return folder_in_use_; }
    const std::filesystem::path& folder() const { return dir_; }
    const std::filesystem::path& file() const { return file_; }
    std::filesystem::path backup_file() const;
    std::filesystem::path temp_file() const;  // this process's temporary file

    // The JSON text saved for a map (exposed for tests and tools).
    static std::string to_text(const PrefsMap& all, bool* had_bad_utf8 = nullptr);
    // Reads the text of a file as the backend does; false with the reason when it is not a JSON object.
    static bool from_text(const std::string& text, PrefsMap& out, std::string& why);

private:
    enum class Read { Missing, Ok, Bad };
    Read read_file(const std::filesystem::path& path, PrefsMap& out, std::string& why) const;
    bool write_file(const std::string& text, PrefsSave how, std::string& why);
    std::string keep_aside();
    void take_lock();
    void remove_stale_temp_files();
    void report(const std::optional<std::string>& outcome);

    std::filesystem::path dir_;
    std::filesystem::path file_;
    Log& log_;
    int lock_fd_ = -1;
    bool folder_in_use_ = false;
    bool file_good_ = false;  // prefs.json is one this backend read or wrote: worth keeping as the backup
    bool failing_ = false;
    bool bad_utf8_logged_ = false;
    FileSyncer syncer_;    // it finishes its syncs before the rest goes
    WriteBehind behind_;  // last: its writes use everything above
};

class PrefsStore {
public:
    static constexpr double kBatchSeconds = 1.0;
    using WallClock = std::function<double()>;  // seconds, any origin

    // Without a clock the store reads the system's steady clock.
    explicit PrefsStore(std::unique_ptr<PrefsBackend> backend, WallClock clock = {});
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Where type warnings go; without a log they are not reported.
    void set_log(Log* log) { log_ = log; }

    bool has_key(const std::string& key) const;
    bool holds_int(const std::string& key) const;  // no warning either way
    // The value read as an integer; absent (with a warning once per key) when it is of the other kind.
    std::optional<int> read_int(const std::string& key) const;
    int get_int(const std::string& key, int fallback = 0) const;
    std::string get_string(const std::string& key, std::string fallback = "") const;
    void set_int(const std::string& key, int value);
    void set_string(const std::string& key, std::string value);
    void delete_key(const std::string& key);
    void delete_all();

    // The frame loop calls this once at the end of every frame.
    void end_frame();
    // Asks for the pending changes to be written at the end of this frame, and synced right after.
    void save_at_frame_end() { durable_requested_ = true; }
    // Writes the pending changes now and waits until they are on the disk; true when everything is.
    bool save_now();

    bool unsaved() const { return pending_; }  // changes the backend does not hold yet
    int writes() const { return writes_; }     // backend saves attempted

private:
    void changed() { pending_ = true; }
    bool write(PrefsSave how);
    void warn_kind(const std::string& key, const char* wanted) const;

    std::unique_ptr<PrefsBackend> backend_;
    WallClock clock_;
    Log* log_ = nullptr;
    PrefsMap values_;
    bool pending_ = false;
    bool unsynced_ = false;  // the last write was batched: a moment must still sync it
    bool durable_requested_ = false;
    bool wrote_once_ = false;
    double last_write_ = 0;
    int writes_ = 0;
    mutable std::set<std::string> warned_;
};

}  // namespace fr
