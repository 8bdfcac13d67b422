// Opening a link outside the game (the system's browser or the matching app).
//
// Only absolute http:// and https:// links with a host are opened; anything else is refused with a
// warning that names the refused scheme, or says that none could be read, and never repeats the text
// itself, which may be garbage. The link is handed on with its scheme in lower case. Where it goes: the
// opener hook of the UrlOpener service, which the desktop build sets to start the system opener
// without a shell (start_url_program) and the browser build to open a new tab; with no service or no
// hook (headless runs, tests) the link is only logged. A hook that cannot hand the link on says why;
// that is logged as a warning and reported as a failure, never as opened.
//
// Choices: a link is at most 2048 characters of printable ASCII; spaces, quotes of any kind,
// backslashes, angle brackets, braces, '|', '^' and malformed percent escapes are refused, as is a port
// above 65535. The service is only looked up, never created here: links are opened from button handlers
// that run inside the engine's service steps.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/engine.hpp"

namespace fr {

struct UrlCheck {
    bool ok = false;
    std::string reason;  // why it was refused; never contains the link beyond a valid scheme name
};

UrlCheck check_url(std::string_view url);

class UrlOpener : public EngineService {
public:
    // Hands a checked link on; returns the empty string once it is on its way, else what went wrong.
    using Hook = std::function<std::string(const std::string& url)>;
    explicit UrlOpener(Engine&) {}

    void set_hook(Hook hook) { hook_ = std::move(hook); }
    const Hook& hook() const { return hook_; }

private:
    Hook hook_;
};

enum class OpenUrlResult { Refused, Logged, Opened, Failed };

OpenUrlResult open_url(Engine& engine, std::string url);

// The desktop opener: starts `program` (looked up on PATH) with the link as its only argument, without
// a shell, and reaps it in the background. Returns the empty string once the program has started, else
// why it could not start. What the program does afterwards is its own affair.
std::string start_url_program(const std::string& program, const std::string& url);

}  // namespace fr
