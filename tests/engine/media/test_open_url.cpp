/*
 * Tests the gate that links pass on their way out of the game. check_url judges the text alone and
 * gives a reason for each refusal; open_url applies it, then either logs the link or hands it to
 * the hook set on UrlOpener, and reports which of these happened. The last test uses a hook that
 * starts a program, to cover an opener that fails.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/media/open_url.hpp"

namespace fr {
namespace {

TEST(CheckUrl, AcceptsOnlyAbsoluteHttpAndHttpsLinks) {
    // Between them these cover an upper-case scheme, a port, a bracketed IPv6 host, a query with a
    // percent escape, and a fragment.
    const char* good[] = {
        "http://example.com",
        "https://www.example.com/studio?hl=en",
        "HTTPS://EXAMPLE.COM/Page",
        "https://play.example.com/store/apps/details?id=com.example.game&x=%20y#top",
        "http://localhost:8080/",
        "https://[::1]:443/a",
    };
    for (const char* url : good) EXPECT_TRUE(check_url(url).ok) << url;

    // The reasons are compared word for word. They name the problem and at most the scheme, in
    // lower case, so "FTP" is reported as "ftp", and they do not repeat the rest of the link. Port
    // 99999 is malformed because ports end at 65535. The last link has 20 + 2100 = 2120
    // characters, over the limit of 2048.
    const std::pair<std::string, std::string> bad[] = {
        {"javascript:alert(1)",
         "Refused to open a link with the scheme \"javascript\": only http and https are opened"},
        {"file:///etc/passwd",
         "Refused to open a link with the scheme \"file\": only http and https are opened"},
        {"FTP://example.com",
         "Refused to open a link with the scheme \"ftp\": only http and https are opened"},
        {"http:/x", "Refused to open an http link that is not absolute"},
        {"https:example.com", "Refused to open an https link that is not absolute"},
        {"https://", "Refused to open an https link that has no host"},
        {"https:///path", "Refused to open an https link that has no host"},
        {"https://exa mple.com", "Refused to open an https link that contains a space"},
        {"https://example.com/\nrm -rf", "Refused to open an https link that contains a control character"},
        {"https://example.com/\"onload", "Refused to open an https link that contains a quote"},
        {"https://example.com/'x'", "Refused to open an https link that contains a quote"},
        {"https://example.com/`id`", "Refused to open an https link that contains a quote"},
        {"https://example.com/a\\b",
         "Refused to open an https link that contains a character not allowed in a link"},
        {"https://example.com/%zz", "Refused to open an https link that contains a malformed percent escape"},
        {"https://exa_mple.com", "Refused to open an https link that has a malformed host"},
        {"https://example.com:99999", "Refused to open an https link that has a malformed port"},
        {"https://example.com:", "Refused to open an https link that has an empty port"},
        {"https://caf\xc3\xa9.com", "Refused to open an https link that contains a character outside ASCII"},
        {"", "Refused to open an empty link"},
        {"example.com", "Refused to open a link without a readable scheme"},
        {"\x01\x02garbage:\x7f", "Refused to open a link without a readable scheme"},
        {"://example.com", "Refused to open a link without a readable scheme"},
        {"https://example.com/" + std::string(2100, 'a'),
         "Refused to open a link longer than 2048 characters"},
    };
    for (auto& [url, reason] : bad) {
        const UrlCheck check = check_url(url);
        EXPECT_FALSE(check.ok) << url;
        EXPECT_EQ(check.reason, reason) << url;
    }
}

TEST(OpenUrl, RefusesWithAWarningLogsWhenHeadlessAndOtherwiseHandsToTheHook) {
    Engine engine;
    engine.log().set_echo(false);

    EXPECT_EQ(open_url(engine, "javascript:alert(document.cookie)"), OpenUrlResult::Refused);
    ASSERT_EQ(engine.log().lines().size(), 1u);
    EXPECT_EQ(engine.log().lines()[0].level, LogLevel::Warning);
    // The warning must not quote the refused link, and "cookie" occurs only in the link's body.
    EXPECT_EQ(engine.log().lines()[0].text.find("cookie"), std::string::npos);

    EXPECT_EQ(open_url(engine, "HTTPS://example.com/Studio"), OpenUrlResult::Logged);
    // With no hook set the link is just logged. Its scheme comes out in lower case, while the path
    // keeps its capital S, since paths can be case-sensitive.
    EXPECT_TRUE(engine.log().contains("Open URL: https://example.com/Studio"));

    std::vector<std::string> opened;
    // A hook answers with an error text, and an empty string means success, so this one reports
    // that it opened the link.
    engine.service<UrlOpener>().set_hook([&](const std::string& url) {
        opened.push_back(url);
        return std::string();
    });
    EXPECT_EQ(open_url(engine, "https://example.com/store"), OpenUrlResult::Opened);
    EXPECT_EQ(open_url(engine, "file:///tmp/x"), OpenUrlResult::Refused);
    // The file link was refused before the hook was called, so just the store link arrives.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/store"});
}

TEST(OpenUrl, AnOpenerThatCannotStartIsLoggedAndReportedAsAFailure) {
    Engine engine;
    engine.log().set_echo(false);
    // No program has this name, so the start fails and its error text becomes the hook's answer.
    engine.service<UrlOpener>().set_hook(
        [](const std::string& url) { return start_url_program("frostrun-no-such-opener", url); });
    EXPECT_EQ(open_url(engine, "https://example.com/store"), OpenUrlResult::Failed);
    ASSERT_EQ(engine.log().lines().size(), 1u);
    EXPECT_EQ(engine.log().lines()[0].level, LogLevel::Warning);
    // The warning has to name the program, so that a reader of the log can tell which opener
    // failed.
    EXPECT_NE(engine.log().lines()[0].text.find("frostrun-no-such-opener"), std::string::npos)
        << engine.log().lines()[0].text;

    // A program that starts is success, whatever it then does.
    EXPECT_EQ(start_url_program("true", "https://example.com/store"), "");
}

}  // namespace
}  // namespace fr
