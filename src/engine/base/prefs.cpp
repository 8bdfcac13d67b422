/*
 * Keeps preferences as a map in memory and saves them as a JSON object through a backend.
 * PrefsStore answers reads from values_, and end_frame decides when a change is written: batched
 * at intervals, durable on request. FilePrefsBackend writes a temporary file, links the old file
 * as backup and renames the new one into place; batched writes go through behind_, durable ones
 * run in the caller and leave the sync to syncer_. A failed batched write comes back through
 * lost_write, which makes the store pending again. A backend that finds its folder locked by
 * another neither loads nor saves.
 */
#include "engine/base/prefs.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/base/log.hpp"

namespace fr {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string errno_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// Up to 16 bytes either side of a position, escaped.
std::string preview_at(const std::string& text, std::size_t pos) {
    pos = std::min(pos, text.size());
    const std::size_t from = pos > 16 ? pos - 16 : 0;
    const std::size_t to = std::min(text.size(), pos + 16);
    return escaped_for_log(std::string_view(text).substr(from, to - from));
}

// Reads an entry as an int32 when it is one.
bool entry_as_int(const json& v, int& out) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // Unsigned comes first because is_number_integer is true for unsigned values too, and one
    // above the int64 range would come out wrong in the signed read.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i < lo || i > hi) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // A whole float counts as an integer, so 3.0 gives 3, while 2.5 and 3e9 are refused and
        // become text in from_text. The range is tested before the cast, which is undefined for
        // values int cannot hold.
        if (!(std::isfinite(d) && std::floor(d) == d && d >= lo && d <= hi)) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// The pid in a temporary file's name ("prefs.json.tmp.<pid>"), or 0.
pid_t temp_owner(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size()) return 0;
    pid_t pid = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        // The bound is tested before the multiplication: from at most 100000000 the next step
        // gives at most 1000000009, which still fits 32 bits. One character that is no digit makes
        // the whole suffix invalid.
        if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

double steady_seconds() {
    // A steady clock, so changing the system time neither holds back nor hurries a batched save.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- FilePrefsBackend ----

FilePrefsBackend::FilePrefsBackend(fs::path data_dir, Log& log)
    : dir_(std::move(data_dir)), file_(dir_ / "prefs.json"), log_(log) {
    take_lock();
}

FilePrefsBackend::~FilePrefsBackend() {
    wait_synced();
    if (lock_fd_ >= 0) ::close(lock_fd_);  // closing releases the lock; the lock file stays
}

fs::path FilePrefsBackend::temp_file() const {
    return fs::path(file_.string() + ".tmp." + std::to_string(::getpid()));
}

fs::path FilePrefsBackend::backup_file() const {
    return fs::path(file_.string() + ".bak");
}

// Ends in one of three states: the lock is held (lock_fd_ >= 0), another holder has it
// (folder_in_use_), or locking did not work here, in which case saves are still tried but stale
// files are left alone.
void FilePrefsBackend::take_lock() {
    std::error_code ec;
    fs::create_directories(dir_, ec);  // a failure shows up, with its reason, at the first save
    const fs::path lock = dir_ / kLockName;
    lock_fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_fd_ < 0) lock_fd_ = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder
    if (lock_fd_ < 0) return;  // nothing can be saved here either; saves report why
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) folder_in_use_ = true;
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
}

void FilePrefsBackend::remove_stale_temp_files() {
    // Only with the lock held: then no other game writes here. A temporary file is stale when the
    // process named in it is gone (or is this one); a live writer that takes no lock keeps its file.
    if (lock_fd_ < 0) return;
    const std::string names[] = {file_.filename().string() + ".tmp.", file_.filename().string() + ".bak.tmp."};
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const std::string& prefix : names) {
            if (name.rfind(prefix, 0) != 0) continue;
            const pid_t pid = temp_owner(name, prefix);
            // 0 means no readable pid, and kill(0, 0) would ask about the caller's own process
            // group instead.
            if (pid <= 0) continue;
            // Signal 0 sends nothing and only asks whether the process exists. ESRCH says it is
            // gone; another error such as EPERM means it lives, so its file stays. A file with
            // this process's own pid was left by an earlier one of the same number, as the store
            // loads before it writes.
            if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) {
                std::error_code ignored;
                fs::remove(it->path(), ignored);
            }
        }
    }
}

bool FilePrefsBackend::from_text(const std::string& text, PrefsMap& out, std::string& why) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // e.byte counts from 1, so 1 is taken off to index the text; the test for 0 keeps that
        // from wrapping round.
        why = "is not valid JSON (" + json_error_for_log(e.what()) + "; bytes near there: \"" + preview_at(text, e.byte ? e.byte - 1 : 0) + "\")";
        return false;
    } catch (const json::out_of_range& e) {
        why = "holds a number out of range (" + json_error_for_log(e.what()) + ")";
        return false;
    } catch (const json::exception& e) {
        why = "cannot be read as JSON (" + json_error_for_log(e.what()) + ")";
        return false;
    } catch (const std::exception& e) {
        why = std::string("cannot be read as JSON (") + escaped_for_log(e.what()) + ")";
        return false;
    }
    if (!doc.is_object()) {
        why = std::string("holds a JSON ") + doc.type_name() + " instead of an object";
        return false;
    }
    out.clear();
    // Whole numbers within int32 stay integers; 2.5 is kept as the text "2.5", for which get_int
    // gives its fallback.
    for (const auto& [key, v] : doc.items()) {
        int i = 0;
        if (v.is_string()) {
            out[key] = v.get<std::string>();
        } else if (entry_as_int(v, i)) {
            out[key] = i;
        } else {
            // Kept as its text: a fraction or a large number stays readable as money, and nothing a
            // person typed is dropped.
            out[key] = v.dump();
        }
    }
    return true;
}

FilePrefsBackend::Read FilePrefsBackend::read_file(const fs::path& path, PrefsMap& out, std::string& why) const {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and is then
    // refused as no regular file, instead of passing for a missing one.
    const auto status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return Read::Missing;
    if (!fs::is_regular_file(path, ec)) {
        why = "is not a regular file";
        return Read::Bad;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot be read (" + errno_text(errno) + ")";
        return Read::Bad;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        why = "is " + std::to_string(st.st_size) + " bytes, larger than the " + std::to_string(kMaxFileBytes) +
              " a preferences file may be";
        return Read::Bad;
    }
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "cannot be read (" + errno_text(errno) + ")";
            ::close(fd);
            return Read::Bad;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kMaxFileBytes) {  // grew while being read
            ::close(fd);
            why = "is larger than the " + std::to_string(kMaxFileBytes) + " bytes a preferences file may be";
            return Read::Bad;
        }
    }
    ::close(fd);
    return from_text(text, out, why) ? Read::Ok : Read::Bad;
}

PrefsMap FilePrefsBackend::load() {
    PrefsMap out;
    if (folder_in_use_) return out;
    remove_stale_temp_files();

    std::string why;
    const Read read = read_file(file_, out, why);
    // Marks the file in place as fit to become the backup. After a bad read it stays false, so the
    // next write cannot put a damaged file over a good backup.
    if (read == Read::Ok) file_good_ = true;
    // A missing file is an ordinary start with an empty map; the backup is read only when the file
    // is bad.
    if (read != Read::Bad) return out;

    std::string msg = "Preferences file '" + file_.string() + "' " + why + "; " + keep_aside();
    std::string backup_why;
    PrefsMap backup;
    switch (read_file(backup_file(), backup, backup_why)) {
        case Read::Ok:
            log_.error(msg + "; starting from the backup '" + backup_file().string() + "'");
            return backup;
        case Read::Bad:
            msg += "; the backup '" + backup_file().string() + "' " + backup_why;
            break;
        case Read::Missing:
            break;
    }
    log_.error(msg + "; starting from defaults");
    return {};
}

std::string FilePrefsBackend::keep_aside() {
    for (int n = 1; n < 100000; ++n) {
        fs::path aside(file_.string() + ".corrupt-" + std::to_string(n));
        std::error_code ec;
        // The name must be free because rename would replace a file kept earlier; symlink_status
        // also counts a dangling link as taken.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file_, aside, ec);
        if (ec) return "could not keep it aside (" + ec.message() + ")";
        return "kept it as '" + aside.string() + "'";
    }
    return "could not keep it aside (no free name)";
}

std::string FilePrefsBackend::to_text(const PrefsMap& all, bool* had_bad_utf8) {
    json doc = json::object();  // std::map inside: keys come out sorted
    for (const auto& [key, v] : all) {
        if (const int* i = std::get_if<int>(&v)) {
            doc[key] = *i;
        } else {
            doc[key] = std::get<std::string>(v);
        }
    }
    if (had_bad_utf8) *had_bad_utf8 = false;
    // dump throws type_error on text that is not valid UTF-8; the second dump puts replacement
    // characters where the bad bytes were, so the rest is still saved.
    try {
        return doc.dump(4) + "\n";
    } catch (const json::type_error&) {
        if (had_bad_utf8) *had_bad_utf8 = true;
        return doc.dump(4, ' ', false, json::error_handler_t::replace) + "\n";
    }
}

// Writes all of `text` under a temporary name in the same folder, then renames it over prefs.json,
// so a reader sees the old file or the new one and never a half. When a step after opening fails,
// the temporary file is removed and `why` holds the reason.
bool FilePrefsBackend::write_file(const std::string& text, PrefsSave how, std::string& why) {
    std::error_code ec;
    if (!fs::is_directory(dir_, ec)) {
        fs::create_directories(dir_, ec);
        if (ec) {
            why = "cannot create the folder: " + ec.message();
            return false;
        }
    }

    const fs::path tmp = temp_file();
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot create '" + tmp.string() + "': " + errno_text(errno);
        return false;
    }
    auto fail = [&](const std::string& step) {
        // Built first, because close and unlink may change errno.
        why = step + " '" + tmp.string() + "': " + errno_text(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };

    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write may take fewer bytes than asked: if 60 of 100 go first, p and left move on for the
        // other 40.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return fail("cannot write");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // A durable write keeps its file open for the syncer, which syncs it once it is in place.
    if (how == PrefsSave::Batched) {
        // close can report a write error that came late. fd is cleared before fail runs, so the
        // same number, which may by then belong to another file, is not closed twice.
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) return fail("cannot close");
    }

    // The file in place becomes the backup: linked to a temporary name, then renamed over the old
    // backup, so prefs.json and prefs.json.bak each stay whole at every moment.
    if (file_good_) {
        const fs::path bak_tmp(backup_file().string() + ".tmp." + std::to_string(::getpid()));
        ::unlink(bak_tmp.c_str());
        // A failure here, as on a file system without hard links, costs only the backup; the save
        // goes on.
        if (::link(file_.c_str(), bak_tmp.c_str()) == 0) {
            if (::rename(bak_tmp.c_str(), backup_file().c_str()) != 0) ::unlink(bak_tmp.c_str());
        }
    }
    if (::rename(tmp.c_str(), file_.c_str()) != 0) return fail("cannot rename");
    file_good_ = true;
    // In place, so a killed process leaves it; the syncer makes it survive a power loss too.
    if (fd >= 0) syncer_.sync_soon(fd, dir_);
    return true;
}

bool FilePrefsBackend::wait_synced() {
    std::string why;
    if (syncer_.wait(why)) return true;
    log_.error("Could not save preferences to '" + file_.string() + "' for good (" + why +
               "); a power loss could lose them");
    return false;
}

void FilePrefsBackend::report(const std::optional<std::string>& outcome) {
    // No value means no finished write to report, an empty string that one worked, other text why
    // it failed. Only the first of a run of failures is logged, until a success clears failing_.
    if (!outcome) return;
    if (outcome->empty()) {
        failing_ = false;
        return;
    }
    if (!failing_) {
        log_.error("Could not save preferences to '" + file_.string() + "' (" + *outcome +
                   "); keeping changes in memory");
    }
    failing_ = true;
}

bool FilePrefsBackend::save(const PrefsMap& all, PrefsSave how) {
    if (folder_in_use_) return false;
    bool bad_utf8 = false;
    std::string text = to_text(all, &bad_utf8);
    if (bad_utf8 && !bad_utf8_logged_) {
        bad_utf8_logged_ = true;
        log_.error("Preferences hold text that is not valid UTF-8; saved it with replacement characters");
    }
    if (how == PrefsSave::Batched) {
        // An earlier write that failed behind us needs no retry: this one carries its changes too.
        report(behind_.take_outcome());
        behind_.post([this, text = std::move(text)] {
            std::string why;
            write_file(text, PrefsSave::Batched, why);
            return why;
        });
        // Says only that the write was handed over; its outcome is fetched by lost_write or by the
        // next save.
        return true;
    }
    // In order: no older write lands over this one.
    behind_.drain();
    report(behind_.take_outcome());
    std::string why;
    const bool ok = write_file(text, how, why);
    report(why);
    return ok;
}

bool FilePrefsBackend::lost_write() {
    if (!behind_.has_outcome()) return false;  // asked every frame; a write finishes about once a second
    const std::optional<std::string> outcome = behind_.take_outcome();
    report(outcome);
    return outcome && !outcome->empty();
}

// ---- PrefsStore ----

PrefsStore::PrefsStore(std::unique_ptr<PrefsBackend> backend, WallClock clock)
    : backend_(std::move(backend)), clock_(std::move(clock)) {
    if (!backend_) backend_ = std::make_unique<MemoryPrefsBackend>();
    if (!clock_) clock_ = steady_seconds;
    values_ = backend_->load();
}

PrefsStore::~PrefsStore() {
    save_now();
}

bool PrefsStore::has_key(const std::string& key) const {
    return values_.count(key) > 0;
}

bool PrefsStore::holds_int(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<int>(it->second);
}

void PrefsStore::warn_kind(const std::string& key, const char* wanted) const {
    // The log is tested first, so without one nothing enters warned_ and the key can still be
    // reported later. insert refuses a known key, which limits this to one warning per key.
    if (!log_ || !warned_.insert(key).second) return;
    const auto& v = values_.at(key);
    const std::string held = std::holds_alternative<int>(v)
                                 ? "the integer " + std::to_string(std::get<int>(v))
                                 : "the text \"" + escaped_for_log(std::get<std::string>(v).substr(0, 40)) + "\"";
    log_->warning("Preference '" + escaped_for_log(key) + "' holds " + held + " where " + wanted +
                  " is read; using the default");
}

std::optional<int> PrefsStore::read_int(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    warn_kind(key, "an integer");
    return std::nullopt;
}

int PrefsStore::get_int(const std::string& key, int fallback) const {
    return read_int(key).value_or(fallback);
}

std::string PrefsStore::get_string(const std::string& key, std::string fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // An integer is not turned into text: a key holding 5 gives the fallback.
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    warn_kind(key, "text");
    return fallback;
}

void PrefsStore::set_int(const std::string& key, int value) {
    values_[key] = value;
    changed();
}

void PrefsStore::set_string(const std::string& key, std::string value) {
    values_[key] = std::move(value);
    changed();
}

void PrefsStore::delete_key(const std::string& key) {
    if (values_.erase(key) > 0) changed();
}

void PrefsStore::delete_all() {
    if (values_.empty()) return;
    values_.clear();
    changed();
}

bool PrefsStore::write(PrefsSave how) {
    ++writes_;
    // Noted before the outcome is known, so end_frame spaces out batched retries after a failure
    // instead of trying every frame.
    last_write_ = clock_();
    wrote_once_ = true;
    if (!backend_->save(values_, how)) return false;  // still pending: retried when its second is up
    pending_ = false;
    // A batched write is in place but not synced, so the next durable request writes again even
    // without a new change.
    unsynced_ = how == PrefsSave::Batched;
    return true;
}

void PrefsStore::end_frame() {
    // write() cleared pending_ when the batched write was handed over; a failure learned now sets
    // it again before the checks below use it.
    if (backend_->lost_write()) pending_ = true;
    // A durable request skips the interval, and writes even when only the sync of an earlier
    // batched write is lacking.
    if (durable_requested_) {
        durable_requested_ = false;
        if (pending_ || unsynced_) write(PrefsSave::Durable);  // the backend syncs it in its own time
        return;
    }
    if (!pending_) return;
    // The first write does not wait; later changes gather. Were kBatchSeconds 1 and the last write
    // at 10.0, a change at 10.3 would go out in the first frame from 11.0 on.
    if (wrote_once_ && clock_() - last_write_ < kBatchSeconds) return;
    write(PrefsSave::Batched);
}

bool PrefsStore::save_now() {
    durable_requested_ = false;
    if ((pending_ || unsynced_) && !write(PrefsSave::Durable)) return false;
    // Needed even when nothing was written here: a durable write made by end_frame may still be
    // syncing.
    if (backend_->wait_synced()) return true;
    unsynced_ = true;  // written, not known to be on the disk: the next moment writes it again
    return false;
}

}  // namespace fr
