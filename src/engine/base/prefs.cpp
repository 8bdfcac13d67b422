#include "engine/base/prefs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/base/log.hpp"

namespace fr {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string errno_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// Reads an entry as an int32 when it is one; otherwise says why not.
bool entry_as_int(const json& v, int& out, std::string& why) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(hi)) {
            out = static_cast<int>(u);
            return true;
        }
    } else if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i >= lo && i <= hi) {
            out = static_cast<int>(i);
            return true;
        }
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::isfinite(d) && std::floor(d) == d && d >= lo && d <= hi) {
            out = static_cast<int>(d);
            return true;
        }
    } else {
        why = std::string("a ") + v.type_name() + " is neither an integer nor a string";
        return false;
    }
    why = "the number " + v.dump() + " is not a 32-bit integer";
    return false;
}

std::string parse_message(const json::parse_error& e) {
    // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
    std::string s = e.what();
    auto p = s.find("] ");
    return p == std::string::npos ? s : s.substr(p + 2);
}

}  // namespace

// ---- FilePrefsBackend ----

FilePrefsBackend::FilePrefsBackend(fs::path data_dir, Log& log)
    : dir_(std::move(data_dir)), file_(dir_ / "prefs.json"), log_(log) {}

fs::path FilePrefsBackend::temp_file() const {
    return fs::path(file_.string() + ".tmp." + std::to_string(::getpid()));
}

PrefsMap FilePrefsBackend::load() {
    std::error_code ec;
    fs::create_directories(dir_, ec);  // a failure shows up, with its reason, at the first save

    // A killed writer may have left its temporary file behind; it never holds the current state.
    const std::string tmp_prefix = file_.filename().string() + ".tmp";
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(tmp_prefix, 0) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }

    PrefsMap out;
    if (!fs::exists(fs::symlink_status(file_, ec))) return out;

    if (!fs::is_regular_file(file_, ec)) {
        keep_aside("is not a regular file");
        return out;
    }
    errno = 0;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        keep_aside("cannot be read (" + errno_text(errno ? errno : EIO) + ")");
        return out;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        keep_aside("cannot be read (read error)");
        return out;
    }

    json doc;
    try {
        doc = json::parse(text.str());
    } catch (const json::parse_error& e) {
        keep_aside("is not valid JSON (" + parse_message(e) + ")");
        return out;
    }
    if (!doc.is_object()) {
        keep_aside(std::string("holds a JSON ") + doc.type_name() + " instead of an object");
        return out;
    }

    for (const auto& [key, v] : doc.items()) {
        if (v.is_string()) {
            out[key] = v.get<std::string>();
            continue;
        }
        int i = 0;
        std::string why;
        if (entry_as_int(v, i, why)) {
            out[key] = i;
        } else {
            log_.warning("Preferences file '" + file_.string() + "': skipped key '" + key + "': " + why);
        }
    }
    return out;
}

void FilePrefsBackend::keep_aside(const std::string& what) {
    std::string msg = "Preferences file '" + file_.string() + "' " + what + "; ";
    bool kept = false;
    for (int n = 1; n < 100000 && !kept; ++n) {
        fs::path aside(file_.string() + ".corrupt-" + std::to_string(n));
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file_, aside, ec);
        if (ec) {
            msg += "could not keep it aside (" + ec.message() + "); ";
        } else {
            msg += "kept it as '" + aside.string() + "'; ";
        }
        kept = true;
    }
    log_.error(msg + "starting from defaults");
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
    try {
        return doc.dump(4) + "\n";
    } catch (const json::type_error&) {
        if (had_bad_utf8) *had_bad_utf8 = true;
        return doc.dump(4, ' ', false, json::error_handler_t::replace) + "\n";
    }
}

bool FilePrefsBackend::write_file(const std::string& text, std::string& why) {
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
        why = step + " '" + tmp.string() + "': " + errno_text(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };

    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("cannot sync");
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot close");
    if (::rename(tmp.c_str(), file_.c_str()) != 0) return fail("cannot rename");

    // Make the rename itself durable. Some file systems refuse to sync a folder; the file is in place
    // either way, so that is not a failed save.
    int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void FilePrefsBackend::save(const PrefsMap& all) {
    bool bad_utf8 = false;
    std::string text = to_text(all, &bad_utf8);
    if (bad_utf8 && !bad_utf8_logged_) {
        bad_utf8_logged_ = true;
        log_.error("Preferences hold text that is not valid UTF-8; saved it with replacement characters");
    }
    std::string why;
    if (write_file(text, why)) {
        failing_ = false;
        return;
    }
    if (!failing_) {
        log_.error("Could not save preferences to '" + file_.string() + "' (" + why +
                   "); keeping changes in memory");
    }
    failing_ = true;
}

// ---- PrefsStore ----

PrefsStore::PrefsStore(std::unique_ptr<PrefsBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<MemoryPrefsBackend>();
    values_ = backend_->load();
}

bool PrefsStore::has_key(const std::string& key) const {
    return values_.count(key) > 0;
}

int PrefsStore::get_int(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

std::string PrefsStore::get_string(const std::string& key, std::string fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

void PrefsStore::set_int(const std::string& key, int value) {
    values_[key] = value;
    save();
}

void PrefsStore::set_string(const std::string& key, std::string value) {
    values_[key] = std::move(value);
    save();
}

void PrefsStore::delete_key(const std::string& key) {
    if (values_.erase(key) > 0) save();
}

void PrefsStore::delete_all() {
    if (values_.empty()) return;
    values_.clear();
    save();
}

}  // namespace fr
