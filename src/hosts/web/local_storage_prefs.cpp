/*
 * Keeps preferences in the browser's local storage by comparing each save with what storage is
 * believed to hold. Small JavaScript functions do the storage calls and turn exceptions into
 * return values; BrowserStorage wraps them behind KeyValueStorage, and the backend converts
 * between values and JSON text. load() fills saved_ and broken_, and save() works from both, so
 * load() has to run first for entries already in storage to be recognised. saved_ changes only
 * after the matching storage call has succeeded.
 */
#include "hosts/web/local_storage_prefs.hpp"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"

namespace fr {

namespace {

using json = nlohmann::json;

// Local storage throws when it is turned off or full; every call reports that instead.
// clang-format off
EM_JS(char*, fr_storage_entries, (const char* prefix), {
    try {
        // All entries cross to C++ in one JSON text, an array of [name, text] pairs, so names and
        // values may contain any separator. With no matching entry the text is "[]", which stays
        // distinct from the null pointer returned when storage throws.
        const p = UTF8ToString(prefix);
        const out = [];
        for (let i = 0; i < localStorage.length; ++i) {
            const name = localStorage.key(i);
            if (name !== null && name.startsWith(p)) out.push([name, localStorage.getItem(name)]);
        }
        const text = JSON.stringify(out);
        // lengthBytesUTF8 leaves out the terminating zero, so one byte is added; stringToUTF8
        // writes no more than size bytes with the zero included. The caller owns the block and
        // must free it.
        const size = lengthBytesUTF8(text) + 1;
        const ptr = _malloc(size);
        stringToUTF8(text, ptr, size);
        return ptr;
    } catch (e) {
        return 0;
    }
});
EM_JS(int, fr_storage_set, (const char* name, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(name), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(int, fr_storage_remove, (const char* name), {
    try {
        localStorage.removeItem(UTF8ToString(name));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

class BrowserStorage : public KeyValueStorage {
public:
    std::optional<std::vector<std::pair<std::string, std::string>>> entries(
        const std::string& prefix) override {
        char* raw = fr_storage_entries(prefix.c_str());
        if (!raw) return std::nullopt;
        // With exceptions turned off, a failed parse gives a discarded value, which is not an
        // array and so ends as an empty list. The parsed value holds its own copies, so the raw
        // text can be freed straight away.
        const json list = json::parse(raw, nullptr, false);
        std::free(raw);
        std::vector<std::pair<std::string, std::string>> out;
        if (!list.is_array()) return out;
        for (const json& item : list) {
            if (item.is_array() && item.size() == 2 && item[0].is_string() && item[1].is_string()) {
                out.emplace_back(item[0].get<std::string>(), item[1].get<std::string>());
            }
        }
        return out;
    }
    bool set(const std::string& name, const std::string& value) override {
        return fr_storage_set(name.c_str(), value.c_str()) != 0;
    }
    bool remove(const std::string& name) override { return fr_storage_remove(name.c_str()) != 0; }
};

}  // namespace

std::unique_ptr<KeyValueStorage> make_local_storage() {
    return std::make_unique<BrowserStorage>();
}

LocalStoragePrefsBackend::LocalStoragePrefsBackend(std::unique_ptr<KeyValueStorage> storage, Log& log)
    : storage_(std::move(storage)), log_(log) {}

// Integers and strings stay distinguishable: the integer 7 is stored as 7, the string "7" with its
// quotes. Without the replace handler, dump would throw on invalid UTF-8.
std::string LocalStoragePrefsBackend::encode(const PrefsValue& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    // Text that is not valid UTF-8 is kept with replacement characters, as in the desktop's file.
    return json(std::get<std::string>(value)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Fails only for text that is not JSON, and sets why only then. Strings come back as they are,
// whole numbers within 32 bits as int, and everything else as its JSON text: 5.0 becomes the
// integer 5, while 5.5, true and 3000000000 become strings.
bool LocalStoragePrefsBackend::decode(const std::string& text, PrefsValue& out, std::string& why) {
    const json v = json::parse(text, nullptr, false);
    if (v.is_discarded()) {
        why = "not valid JSON";
        return false;
    }
    if (v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    // A double holds both 32-bit limits exactly, so comparing against them loses nothing.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (v.is_number()) {
        // An integral number such as 5.0 reads as an integer, as the file backend does.
        const double d = v.get<double>();
        // An unsigned number past int64 must not wrap into range.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)) {
            out = static_cast<int>(v.get<std::uint64_t>());
            return true;
        }
        // The library also reports unsigned numbers as integers, hence the explicit exclusion.
        // Parsed integers without a minus sign are unsigned, so this branch serves the negative
        // ones, such as -3.
        if (!v.is_number_unsigned() && v.is_number_integer() && v.get<std::int64_t>() >= lo &&
            v.get<std::int64_t>() <= hi) {
            out = static_cast<int>(v.get<std::int64_t>());
            return true;
        }
        // The range is checked before the cast, since converting an out-of-range double to int is
        // undefined.
        if (v.is_number_float() && std::isfinite(d) && std::floor(d) == d && d >= lo && d <= hi) {
            out = static_cast<int>(d);
            return true;
        }
    }
    // Kept as its text: money typed as a number stays readable, and nothing is dropped.
    out = v.dump();
    return true;
}

// Starts from a clean record of storage. If reading fails, saved_ stays empty, so the next save
// treats every key as new and tries to write it.
PrefsMap LocalStoragePrefsBackend::load() {
    saved_.clear();
    broken_.clear();
    const auto entries = storage_->entries(kPrefix);
    if (!entries) {
        failed("cannot be read");
        return {};
    }
    const std::size_t prefix_length = std::string(kPrefix).size();
    for (const auto& [name, text] : *entries) {
        // entries() returns only names that start with the prefix, so substr cannot run past the
        // end. A name equal to the bare prefix leaves an empty key and is skipped below.
        const std::string key = name.substr(prefix_length);
        PrefsValue value;
        std::string why;
        if (key.empty() || !decode(text, value, why)) {
            log_.warning("Local storage: skipped entry '" + name + "': " + (key.empty() ? "no key" : why));
            broken_.push_back(name);
            continue;
        }
        saved_[key] = std::move(value);
    }
    return saved_;
}

bool LocalStoragePrefsBackend::save(const PrefsMap& all, PrefsSave /*how*/) {
    // The browser writes local storage through on its own; there is nothing more to sync.
    bool ok = true;
    // remove() stands before && so that it is called for each name even after an earlier one has
    // failed.
    for (const std::string& name : broken_) ok = storage_->remove(name) && ok;
    if (ok) broken_.clear();
    for (auto it = saved_.begin(); it != saved_.end();) {
        if (!all.count(it->first)) {
            // When removal fails, the key stays in saved_ and the next save tries it again. erase
            // returns the following iterator, so the loop advances by hand in each branch.
            if (!storage_->remove(kPrefix + it->first)) {
                ok = false;
                ++it;
                continue;
            }
            it = saved_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [key, value] : all) {
        const auto known = saved_.find(key);
        // An unchanged value costs no storage call.
        if (known != saved_.end() && known->second == value) continue;
        if (!storage_->set(kPrefix + key, encode(value))) {
            ok = false;
            continue;
        }
        // Recorded only after the write went through; a refused value still differs from saved_
        // and is tried again at the next save.
        saved_[key] = value;
    }
    if (!ok) {
        failed("cannot be written");
        return false;
    }
    // Only a save that succeeds throughout re-arms the error message; a successful load does not.
    failing_ = false;
    return true;
}

void LocalStoragePrefsBackend::failed(const std::string& what) {
    if (failing_) return;
    failing_ = true;
    log_.error("Local storage " + what + "; settings and progress are kept only until the page closes");
}

}  // namespace fr
