#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"

namespace fr {
namespace {

namespace fs = std::filesystem;

TEST(PrefsStore, TypedReadsFallBackOnMissingOrOtherType) {
    PrefsStore store(std::make_unique<MemoryPrefsBackend>(PrefsMap{{"Last_Level", 4}, {"score", "12.5"}}));
    store.set_int("IsSoundOn", 0);

    struct Case {
        const char* key;
        bool has;
        int as_int;          // with fallback -1
        const char* as_str;  // with fallback "fb"
    };
    const Case cases[] = {
        {"Last_Level", true, 4, "fb"}, {"score", true, -1, "12.5"}, {"IsSoundOn", true, 0, "fb"},
        {"missing", false, -1, "fb"},  {"", false, -1, "fb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.has_key(c.key), c.has);
        EXPECT_EQ(store.get_int(c.key, -1), c.as_int);
        EXPECT_EQ(store.get_string(c.key, "fb"), c.as_str);
    }
    EXPECT_EQ(store.get_int("missing"), 0);
    EXPECT_EQ(store.get_string("missing"), "");

    store.set_string("Last_Level", "now text");  // a key changes type when written with the other kind
    EXPECT_EQ(store.get_int("Last_Level", 9), 9);
    EXPECT_EQ(store.get_string("Last_Level"), "now text");
}

TEST(PrefsStore, EveryChangeReachesTheBackendAtOnce) {
    auto owned = std::make_unique<MemoryPrefsBackend>();
    MemoryPrefsBackend& backend = *owned;
    PrefsStore store(std::move(owned));

    store.set_int("a", 1);
    EXPECT_EQ(backend.saves(), 1);
    EXPECT_EQ(backend.stored(), (PrefsMap{{"a", 1}}));
    store.set_string("b", "x");
    store.set_int("a", 1);  // same value: still written
    EXPECT_EQ(backend.saves(), 3);
    store.delete_key("a");
    EXPECT_FALSE(store.has_key("a"));
    EXPECT_EQ(backend.stored(), (PrefsMap{{"b", "x"}}));
    store.delete_key("nothing");  // no change, no write
    EXPECT_EQ(backend.saves(), 4);
    store.delete_all();
    EXPECT_TRUE(backend.stored().empty());
    EXPECT_FALSE(store.has_key("b"));
    EXPECT_EQ(backend.saves(), 5);
}

// ---- the file backend ----

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

class FilePrefs : public testing::Test {
protected:
    void SetUp() override {
        log.set_echo(false);
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root =
            fs::temp_directory_path() / ("frostrun-prefs-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root);
        dir = root / "data";
        fs::create_directories(dir);
        file = dir / "prefs.json";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    std::unique_ptr<PrefsStore> open_store(const fs::path& d) {
        return std::make_unique<PrefsStore>(std::make_unique<FilePrefsBackend>(d, log));
    }
    std::unique_ptr<PrefsStore> open_store() { return open_store(dir); }
    int count_level(LogLevel level) const {
        int n = 0;
        for (const auto& l : log.lines()) n += l.level == level;
        return n;
    }

    Log log;
    fs::path root, dir, file;
};

TEST_F(FilePrefs, RestartReadsBackWhatWasWritten) {
    const fs::path nested = root / "not" / "yet" / "there";
    const std::string utf8_key = "cl\xc3\xa9 \xf0\x9f\x94\x91 \"quoted\"\n/../x";
    {
        auto store = open_store(nested);
        store->set_int("Last_Level", 12);
        store->set_int("low", INT_MIN);
        store->set_int("high", INT_MAX);
        store->set_string("score", "1234.5");
        store->set_string("empty", "");
        store->set_string(utf8_key, "v\xc3\xa4lue\twith\nbreaks");
        store->set_int("gone", 1);
        store->delete_key("gone");
    }
    auto again = open_store(nested);
    EXPECT_EQ(again->get_int("Last_Level"), 12);
    EXPECT_EQ(again->get_int("low"), INT_MIN);
    EXPECT_EQ(again->get_int("high"), INT_MAX);
    EXPECT_EQ(again->get_string("score"), "1234.5");
    EXPECT_TRUE(again->has_key("empty"));
    EXPECT_EQ(again->get_string(utf8_key), "v\xc3\xa4lue\twith\nbreaks");
    EXPECT_FALSE(again->has_key("gone"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(fs::directory_iterator(nested)->path().filename(), "prefs.json");  // nothing else left
}

TEST_F(FilePrefs, FileIsReadableSortedJson) {
    auto store = open_store();
    store->set_string("score", "7");
    store->set_int("Last_Level", 3);
    store->set_int("IsSoundOn", 1);
    EXPECT_EQ(read_text(file),
              "{\n"
              "    \"IsSoundOn\": 1,\n"
              "    \"Last_Level\": 3,\n"
              "    \"score\": \"7\"\n"
              "}\n");
}

TEST_F(FilePrefs, CorruptFileIsKeptAsideAndPlayStartsFromDefaults) {
    const char* bad_files[] = {"{\"Last_Level\": 3,", "", "[1, 2]", "42", "\"text\"", "{} trailing",
                               "{\"a\": \"\xff\"}"};
    write_text(dir / "prefs.json.corrupt-2", "older kept file");
    int n = 0;
    for (const char* bad : bad_files) {
        SCOPED_TRACE(bad);
        log.clear();
        write_text(file, bad);
        auto store = open_store();
        EXPECT_FALSE(store->has_key("Last_Level"));
        EXPECT_FALSE(fs::exists(file));

        ++n;
        if (n == 2) ++n;  // corrupt-2 was taken before
        const fs::path aside = dir / ("prefs.json.corrupt-" + std::to_string(n));
        EXPECT_EQ(read_text(aside), bad);
        ASSERT_EQ(log.lines().size(), 1u);
        const LogLine& line = log.lines()[0];
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_NE(line.text.find("'" + file.string() + "'"), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(aside.filename().string()), std::string::npos) << line.text;

        store->set_int("Last_Level", 2);  // play goes on and saves normally
        EXPECT_EQ(open_store()->get_int("Last_Level"), 2);
        fs::remove(file);
    }
    EXPECT_EQ(read_text(dir / "prefs.json.corrupt-2"), "older kept file");
}

TEST_F(FilePrefs, SomethingOtherThanAFileIsKeptAsideToo) {
    fs::create_directory(file);
    write_text(file / "inside", "x");
    auto store = open_store();
    EXPECT_EQ(count_level(LogLevel::Error), 1);
    EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt-1" / "inside"));
    store->set_int("Last_Level", 3);
    EXPECT_EQ(open_store()->get_int("Last_Level"), 3);
}

TEST_F(FilePrefs, EntriesOfOtherTypesAreSkippedOneByOne) {
    write_text(file, R"({
        "int": 1, "float_int": 5.0, "neg": -2147483648, "str": "s",
        "bool": true, "fraction": 2.5, "too_big": 3000000000, "huge": 1e300, "too_small": -2147483649,
        "null": null, "array": [1], "object": {"x": 1}
    })");
    auto store = open_store();
    EXPECT_EQ(store->get_int("int"), 1);
    EXPECT_EQ(store->get_int("float_int"), 5);
    EXPECT_EQ(store->get_int("neg"), INT_MIN);
    EXPECT_EQ(store->get_string("str"), "s");
    for (const char* key : {"bool", "fraction", "too_big", "huge", "too_small", "null", "array", "object"}) {
        EXPECT_FALSE(store->has_key(key)) << key;
    }
    EXPECT_EQ(count_level(LogLevel::Warning), 8);
    EXPECT_EQ(count_level(LogLevel::Error), 0);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(FilePrefs, FailedWriteLogsOnceKeepsValueAndOldFile) {
    auto store = open_store();
    store->set_int("Last_Level", 1);
    const std::string old_text = read_text(file);

    // A directory where the temporary file goes makes every write fail, even for root.
    const fs::path tmp = FilePrefsBackend(dir, log).temp_file();
    fs::create_directory(tmp);
    store->set_int("Last_Level", 2);
    store->set_string("score", "10");
    EXPECT_EQ(count_level(LogLevel::Error), 1);
    EXPECT_EQ(store->get_int("Last_Level"), 2);
    EXPECT_EQ(store->get_string("score"), "10");
    EXPECT_EQ(read_text(file), old_text);

    // Once writing works again the whole in-memory state lands; a later failure is reported again.
    fs::remove(tmp);
    store->set_int("IsMusicOn", 0);
    auto reread = open_store();
    EXPECT_EQ(reread->get_int("Last_Level"), 2);
    EXPECT_EQ(reread->get_string("score"), "10");
    fs::create_directory(tmp);
    store->set_int("IsMusicOn", 1);
    EXPECT_EQ(count_level(LogLevel::Error), 2);
}

TEST_F(FilePrefs, FolderThatCannotBeCreated) {
    write_text(root / "a_file", "x");
    auto store = open_store(root / "a_file" / "data");
    store->set_int("Last_Level", 5);
    store->set_int("Last_Level", 6);
    EXPECT_EQ(store->get_int("Last_Level"), 6);
    ASSERT_EQ(count_level(LogLevel::Error), 1);
    EXPECT_NE(log.lines()[0].text.find("a_file"), std::string::npos);
}

TEST_F(FilePrefs, ReadOnlyFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    open_store()->set_int("Last_Level", 1);
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    auto store = open_store();
    store->set_int("Last_Level", 2);
    EXPECT_EQ(store->get_int("Last_Level"), 2);
    EXPECT_EQ(count_level(LogLevel::Error), 1);
    EXPECT_EQ(open_store()->get_int("Last_Level"), 1);
}

TEST_F(FilePrefs, LeftoverTemporaryFilesAreIgnoredAndRemoved) {
    write_text(file, "{\"Last_Level\": 7}");
    write_text(dir / "prefs.json.tmp.99999", "{\"Last_Level\": 8");
    write_text(dir / "prefs.json.tmp", "garbage");
    auto store = open_store();
    EXPECT_EQ(store->get_int("Last_Level"), 7);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp.99999"));
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
}

TEST_F(FilePrefs, TextThatIsNotUtf8IsSavedReplacedNotThrown) {
    auto store = open_store();
    store->set_string("name", "ok\xff");
    store->set_string("other", "\xc3");
    EXPECT_EQ(count_level(LogLevel::Error), 1);
    EXPECT_EQ(store->get_string("name"), "ok\xff");  // memory keeps what was given
    auto reread = open_store();
    EXPECT_EQ(reread->get_string("name"), "ok\xef\xbf\xbd");
    EXPECT_TRUE(reread->has_key("other"));
}

std::string text_for(int n) {
    return std::to_string(n) + ":" + std::string(2000 + n % 5000, 'x');
}

// A writer killed at any moment leaves a prefs.json that parses and holds the old or the new state.
// Each step writes the text for n, then the counter n, so a whole file always has text n or n + 1.
TEST_F(FilePrefs, KilledWriterNeverLeavesATornFile) {
    int last = 0;
    for (int round = 0; round < 30; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log child_log;
            child_log.set_echo(false);
            PrefsStore store(std::make_unique<FilePrefsBackend>(dir, child_log));
            for (int n = store.get_int("counter") + 1;; ++n) {
                store.set_string("text", text_for(n));
                store.set_int("counter", n);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300 + (round * 7919) % 15000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        if (!fs::exists(file)) {
            ASSERT_EQ(last, 0) << "prefs.json vanished in round " << round;
            continue;
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        auto doc = nlohmann::json::parse(read_text(file), nullptr, false);
        ASSERT_TRUE(doc.is_object());
        ASSERT_TRUE(doc["text"].is_string());
        const int counter = doc.contains("counter") ? doc["counter"].get<int>() : 0;
        ASSERT_GE(counter, last);
        const std::string text = doc["text"].get<std::string>();
        EXPECT_TRUE(text == text_for(counter) || text == text_for(counter + 1));
        last = counter;
    }
    EXPECT_GT(last, 0) << "the writer never got to write";

    auto store = open_store();
    EXPECT_EQ(store->get_int("counter"), last);
    EXPECT_TRUE(log.lines().empty());
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "prefs.json");
}

}  // namespace
}  // namespace fr
