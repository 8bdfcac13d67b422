/*
 * Checks a link and hands it to the host's opener. open_url runs check_url before anything else,
 * so a hook only gets text that passed, and a refusal, a missing hook and a hook's error each end
 * in their own result. check_url goes from the whole to the parts: length, scheme, characters,
 * then host and port. start_url_program reports as a hook does, with an empty string for success,
 * so a hook can return its answer directly.
 */
#include "engine/media/open_url.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;
#endif

namespace fr {

namespace {

constexpr std::size_t kMaxLength = 2048;
constexpr std::size_t kMaxSchemeLength = 32;

// Plain ranges instead of std::isalpha, so the locale has no say and a negative char is no
// problem.
bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

UrlCheck refuse(std::string reason) {
    return {false, std::move(reason)};
}

// Empty when every character may stand in a link, else what is wrong.
std::string bad_character(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c == ' ') return "contains a space";
        if (c < 0x20 || c == 0x7f) return "contains a control character";
        if (c >= 0x80) return "contains a character outside ASCII";
        if (c == '"' || c == '\'' || c == '`') return "contains a quote";
        if (std::string_view("\\<>{}|^").find(static_cast<char>(c)) != std::string_view::npos) {
            return "contains a character not allowed in a link";
        }
        // The length test comes first, so the two reads after it stay in range: "%41" passes,
        // while "%4" at the end is malformed.
        if (c == '%' && (i + 2 >= url.size() || !is_hex(url[i + 1]) || !is_hex(url[i + 2]))) {
            return "contains a malformed percent escape";
        }
    }
    return {};
}

// host[:port], where host is a name or a bracketed IPv6 address; any user part before '@' is skipped.
std::string bad_authority(std::string_view authority) {
    // The last '@' counts: "a@b@host:80" leaves "host:80".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        // A bracket closing at index 1 means "[]", an address with nothing in it.
        if (close == std::string_view::npos || close == 1) return "has a malformed address";
        const auto inside = host.substr(1, close - 1);
        if (!std::all_of(inside.begin(), inside.end(),
                         [](char c) { return is_hex(c) || c == ':' || c == '.'; })) {
            return "has a malformed address";
        }
        port = host.substr(close + 1);
        // The host keeps its brackets, which exempts it from the name check below: "[::1]:80"
        // splits into "[::1]" and "80".
        host = host.substr(0, close + 1);
        if (!port.empty() && port.front() != ':') return "has a malformed address";
        if (!port.empty()) port.remove_prefix(1);
    } else if (auto colon = host.find(':'); colon != std::string_view::npos) {
        // Split at the first colon, so in "a:1:2" the port is "1:2" and fails the digit test.
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (port.empty()) return "has an empty port";
    }
    if (host.empty()) return "has no host";
    if (host.front() != '[' && !std::all_of(host.begin(), host.end(), [](char c) {
            return is_alpha(c) || is_digit(c) || c == '-' || c == '.';
        })) {
        return "has a malformed host";
    }
    if (!port.empty()) {
        // The order matters: at most five characters, all digits, means std::stoi can neither
        // throw nor overflow.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit) ||
            std::stoi(std::string(port)) > 65535) {
            return "has a malformed port";
        }
    }
    return {};
}

}  // namespace

UrlCheck check_url(std::string_view url) {
    if (url.empty()) return refuse("Refused to open an empty link");
    if (url.size() > kMaxLength) return refuse("Refused to open a link longer than 2048 characters");

    const auto colon = url.find(':');
    // Without a colon the whole text counts as the scheme here, and the next test refuses it.
    const std::string_view scheme = url.substr(0, std::min(colon, url.size()));
    const bool readable = colon != std::string_view::npos && !scheme.empty() &&
                          scheme.size() <= kMaxSchemeLength && is_alpha(scheme.front()) &&
                          std::all_of(scheme.begin(), scheme.end(), [](char c) {
                              return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
                          });
    if (!readable) return refuse("Refused to open a link without a readable scheme");
    const std::string name = lower(scheme);
    if (name != "http" && name != "https") {
        // The name is quoted only after passing the test above, so at most 32 plain characters of
        // it reach the log.
        return refuse("Refused to open a link with the scheme \"" + name +
                      "\": only http and https are opened");
    }
    const std::string prefix = "Refused to open an " + name + " link that ";
    // A colon at the very end is fine for substr, which then yields an empty string and a refusal.
    if (url.substr(colon + 1, 2) != "//") return refuse(prefix + "is not absolute");
    if (auto bad = bad_character(url); !bad.empty()) return refuse(prefix + bad);
    const std::string_view rest = url.substr(colon + 3);
    if (auto bad = bad_authority(rest.substr(0, rest.find_first_of("/?#"))); !bad.empty()) {
        return refuse(prefix + bad);
    }
    return {true, {}};
}

OpenUrlResult open_url(Engine& engine, std::string url) {
    const UrlCheck check = check_url(url);
    if (!check.ok) {
        engine.log().warning(check.reason);
        return OpenUrlResult::Refused;
    }
    const auto colon = url.find(':');
    // Only the scheme is lowered, as case can matter in a path or query; the check above
    // guarantees the colon.
    std::transform(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), url.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto* opener = engine.find_service<UrlOpener>();
    if (!opener || !opener->hook()) {
        engine.log().info("Open URL: " + url);
        return OpenUrlResult::Logged;
    }
    if (const std::string problem = opener->hook()(url); !problem.empty()) {
        engine.log().warning("Could not open a link: " + problem);
        return OpenUrlResult::Failed;
    }
    return OpenUrlResult::Opened;
}

std::string start_url_program(const std::string& program, const std::string& url) {
#ifdef __EMSCRIPTEN__
    (void)url;
    return "no program such as " + program + " can be started in a browser";
#else
    // argv wants writable strings, so both arguments are copied into locals that outlive the call.
    std::string name = program;
    std::string link = url;
    char* argv[] = {name.data(), link.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno.
    if (const int err = posix_spawnp(&pid, name.c_str(), nullptr, nullptr, argv, environ); err != 0) {
        return "cannot start " + program + ": " + std::generic_category().message(err);
    }
    // A finished child stays a zombie until it is waited for; a detached thread does that without
    // holding up the caller. The exit status is dropped.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return {};
#endif
}

}  // namespace fr
