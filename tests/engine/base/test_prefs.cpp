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
#include <set>
#include <thread>

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"

namespace fr {
namespace {

namespace fs = std::filesystem;

TEST(PrefsStore, TypedReadsFallBackAndWarnOncePerKeyOfTheOtherKind) {
    Log log;
    log.set_echo(false);
    PrefsStore store(std::make_unique<MemoryPrefsBackend>(PrefsMap{{"Last_Level", 4}, {"score", "12.5"}}));
    store.set_log(&log);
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
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(store.has_key(c.key), c.has);
            EXPECT_EQ(store.get_int(c.key, -1), c.as_int);
            EXPECT_EQ(store.get_string(c.key, "fb"), c.as_str);
        }
    }
    // One warning for each key read as the other kind, however often it is read.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "Preference 'Last_Level' holds the integer 4 where text is read; using the default");
    EXPECT_EQ(log.lines()[1].text, "Preference 'score' holds the text \"12.5\" where an integer is read; using the default");
    EXPECT_TRUE(store.holds_int("Last_Level"));
    EXPECT_FALSE(store.holds_int("score"));
    EXPECT_FALSE(store.read_int("score"));
    EXPECT_EQ(log.lines().size(), 3u);

    store.set_string("Last_Level", "now text");  // a key changes type when written with the other kind
    EXPECT_EQ(store.get_int("Last_Level", 9), 9);
    EXPECT_EQ(store.get_string("Last_Level"), "now text");
}

// A wall clock the test moves by hand.
struct FakeClock {
    double now = 100;
    PrefsStore::WallClock fn() {
        return [this] { return now; };
    }
};

TEST(PrefsStore, ChangesReachTheBackendInBatchesAtMostOnceASecond) {
    FakeClock clock;
    auto owned = std::make_unique<MemoryPrefsBackend>();
    MemoryPrefsBackend& backend = *owned;
    PrefsStore store(std::move(owned), clock.fn());

    store.end_frame();  // nothing changed: nothing written
    EXPECT_EQ(backend.saves(), 0);
    for (int i = 1; i <= 1000; ++i) store.set_int("coins", i);
    EXPECT_EQ(backend.saves(), 0);  // a change waits for the end of its frame
    EXPECT_TRUE(store.unsaved());
    store.end_frame();
    EXPECT_EQ(backend.saves(), 1);
    EXPECT_EQ(backend.durable_saves(), 0);
    EXPECT_EQ(backend.stored(), (PrefsMap{{"coins", 1000}}));
    EXPECT_FALSE(store.unsaved());

    // Within the second: frames go by, the change waits; once the second is up it is written.
    store.set_int("coins", 1001);
    for (int frame = 0; frame < 59; ++frame) {
        clock.now += 1.0 / 60;
        store.end_frame();
    }
    EXPECT_EQ(backend.saves(), 1);
    clock.now += 1.0 / 60 + 1e-9;
    store.end_frame();
    EXPECT_EQ(backend.saves(), 2);
    EXPECT_EQ(backend.stored(), (PrefsMap{{"coins", 1001}}));

    // A moment writes and syncs at the end of its frame, within the second or not; several moments in
    // one frame cost one write.
    store.set_string("score", "5");
    store.save_at_frame_end();
    store.save_at_frame_end();
    store.end_frame();
    EXPECT_EQ(backend.saves(), 3);
    EXPECT_EQ(backend.durable_saves(), 1);
    store.save_at_frame_end();  // all synced already: nothing to do
    store.end_frame();
    EXPECT_EQ(backend.saves(), 3);

    // save_now writes at once; a batched write still waiting for its sync is synced by the next moment.
    store.delete_key("nothing");
    EXPECT_FALSE(store.unsaved());
    store.delete_key("coins");
    EXPECT_TRUE(store.save_now());
    EXPECT_EQ(backend.stored(), (PrefsMap{{"score", "5"}}));
    EXPECT_EQ(backend.durable_saves(), 2);
    clock.now += 5;
    store.set_int("a", 1);
    store.end_frame();
    EXPECT_EQ(backend.durable_saves(), 2);
    EXPECT_TRUE(store.save_now());
    EXPECT_EQ(backend.durable_saves(), 3);
}

TEST(PrefsStore, FailedWritesStayPendingAndAreRetriedEachSecond) {
    FakeClock clock;
    auto owned = std::make_unique<MemoryPrefsBackend>();
    MemoryPrefsBackend& backend = *owned;
    PrefsStore store(std::move(owned), clock.fn());
    backend.set_failing(true);
    store.set_int("Last_Level", 2);
    store.end_frame();
    EXPECT_EQ(store.writes(), 1);
    EXPECT_TRUE(store.unsaved());
    store.end_frame();  // not every frame: the disk is not hammered
    EXPECT_EQ(store.writes(), 1);
    EXPECT_FALSE(store.save_now());
    backend.set_failing(false);
    clock.now += 1;
    store.end_frame();
    EXPECT_FALSE(store.unsaved());
    EXPECT_EQ(backend.stored(), (PrefsMap{{"Last_Level", 2}}));

    // Written but never confirmed on the disk: not a success, and the next moment writes it again.
    backend.set_sync_failing(true);
    store.set_int("Last_Level", 3);
    EXPECT_FALSE(store.save_now());
    backend.set_sync_failing(false);
    const int durable = backend.durable_saves();
    EXPECT_TRUE(store.save_now());
    EXPECT_EQ(backend.durable_saves(), durable + 1);
}

// Saves into a map the test owns, so what it holds can be read after the store is gone.
class OutsideBackend : public PrefsBackend {
public:
    explicit OutsideBackend(PrefsMap& into) : into_(into) {}
    PrefsMap load() override { return into_; }
    bool save(const PrefsMap& all, PrefsSave) override {
        into_ = all;
        return true;
    }

private:
    PrefsMap& into_;
};

TEST(PrefsStore, PendingChangesAreSavedWhenTheStoreCloses) {
    PrefsMap outside;
    {
        PrefsStore store(std::make_unique<OutsideBackend>(outside));
        store.set_int("x", 3);
        EXPECT_TRUE(outside.empty());
    }
    EXPECT_EQ(outside, (PrefsMap{{"x", 3}}));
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
        auto store = std::make_unique<PrefsStore>(std::make_unique<FilePrefsBackend>(d, log));
        store->set_log(&log);
        return store;
    }
    std::unique_ptr<PrefsStore> open_store() { return open_store(dir); }
    // What a file holds, read as the backend reads it.
    static PrefsMap stored(const fs::path& p) {
        PrefsMap out;
        std::string why;
        EXPECT_TRUE(FilePrefsBackend::from_text(read_text(p), out, why)) << why;
        return out;
    }
    int count_level(LogLevel level) const {
        int n = 0;
        for (const auto& l : log.lines()) n += l.level == level;
        return n;
    }
    std::set<std::string> names_in(const fs::path& d) const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(d)) out.insert(e.path().filename().string());
        return out;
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
    EXPECT_EQ(names_in(nested), (std::set<std::string>{"prefs.json", "frostrun.lock"}));  // nothing else
}

TEST_F(FilePrefs, FileIsReadableSortedJsonAndThePreviousOneIsTheBackup) {
    auto store = open_store();
    store->set_string("score", "7");
    store->set_int("Last_Level", 3);
    store->set_int("IsSoundOn", 1);
    store->save_now();
    EXPECT_EQ(read_text(file),
              "{\n"
              "    \"IsSoundOn\": 1,\n"
              "    \"Last_Level\": 3,\n"
              "    \"score\": \"7\"\n"
              "}\n");
    EXPECT_FALSE(fs::exists(dir / "prefs.json.bak"));
    store->set_int("Last_Level", 4);
    store->save_now();
    EXPECT_EQ(stored(dir / "prefs.json.bak").at("Last_Level"), PrefsValue(3));
    EXPECT_EQ(stored(file).at("Last_Level"), PrefsValue(4));
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"prefs.json", "prefs.json.bak", "frostrun.lock"}));
}

// Every way a file can fail to read goes down one path: kept aside, one escaped error line, defaults.
TEST_F(FilePrefs, UnreadableFileIsKeptAsideWithAnEscapedPreview) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string bad_files[] = {"{\"Last_Level\": 3,", "", "[1, 2]", "42", "\"text\"", "{} trailing",
                                     "{\"a\": \"\xff\"}", "{\"x\": 1e999}", "{\"x\": -1e999, \"Last_Level\": 3}",
                                     std::string("{\"a\": 1,\0\x01\x1b[31m}", 16), deep,
                                     "{\"" + std::string(FilePrefsBackend::kMaxFileBytes, 'k') + "\": 1}"};
    write_text(dir / "prefs.json.corrupt-2", "older kept file");
    int n = 0;
    for (const std::string& bad : bad_files) {
        SCOPED_TRACE(bad.substr(0, 40));
        log.clear();
        write_text(file, bad);
        {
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
            EXPECT_NE(line.text.find("starting from defaults"), std::string::npos) << line.text;
            EXPECT_LT(line.text.size(), 1000u);
            for (unsigned char c : line.text) ASSERT_TRUE(c >= 0x20 && c < 0x7f) << line.text;

            store->set_int("Last_Level", 2);  // play goes on and saves normally
        }
        EXPECT_EQ(open_store()->get_int("Last_Level"), 2);
        fs::remove(file);
        fs::remove(dir / "prefs.json.bak");
    }
    EXPECT_EQ(read_text(dir / "prefs.json.corrupt-2"), "older kept file");
}

TEST_F(FilePrefs, OversizedFileAndHugeNumberNameTheirFault) {
    write_text(file, "{\"pad\": \"" + std::string(2 * FilePrefsBackend::kMaxFileBytes, ' ') + "\"}");
    open_store();
    ASSERT_EQ(count_level(LogLevel::Error), 1);
    EXPECT_NE(log.lines()[0].text.find("larger than the 1048576"), std::string::npos) << log.lines()[0].text;
    EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt-1"));

    log.clear();
    write_text(file, "{\"x\": 1e999}");
    open_store();
    ASSERT_EQ(count_level(LogLevel::Error), 1);
    EXPECT_NE(log.lines()[0].text.find("holds a number out of range (number overflow parsing '1e999')"),
              std::string::npos)
        << log.lines()[0].text;
}

TEST_F(FilePrefs, CorruptFileStartsFromTheBackupAndSaysSo) {
    {
        auto store = open_store();
        store->set_int("Last_Level", 7);
        store->save_now();
        store->set_int("Last_Level", 8);
        store->set_string("score", "40");
    }
    write_text(file, "{\"Last_Level\": 8, \"name\": \"\xc3\x28\"}");  // one bad byte
    {
        auto store = open_store();
        EXPECT_EQ(store->get_int("Last_Level"), 7);
        ASSERT_EQ(count_level(LogLevel::Error), 1);
        const std::string& text = log.lines()[0].text;
        EXPECT_NE(text.find("starting from the backup '" + (dir / "prefs.json.bak").string() + "'"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("\\xC3("), std::string::npos) << text;  // the bad bytes, escaped
        store->set_int("Last_Level", 9);
    }
    EXPECT_EQ(stored(file).at("Last_Level"), PrefsValue(9));
    EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt-1"));

    // Neither reads: defaults, and the message says why the backup did not help.
    log.clear();
    write_text(file, "{");
    write_text(dir / "prefs.json.bak", "}");
    EXPECT_FALSE(open_store()->has_key("Last_Level"));
    ASSERT_EQ(count_level(LogLevel::Error), 1);
    EXPECT_NE(log.lines()[0].text.find("the backup"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("starting from defaults"), std::string::npos);
}

TEST_F(FilePrefs, SomethingOtherThanAFileIsKeptAsideToo) {
    fs::create_directory(file);
    write_text(file / "inside", "x");
    {
        auto store = open_store();
        EXPECT_EQ(count_level(LogLevel::Error), 1);
        EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt-1" / "inside"));
        store->set_int("Last_Level", 3);
    }
    EXPECT_EQ(open_store()->get_int("Last_Level"), 3);
}

TEST_F(FilePrefs, EntriesOfOtherTypesAreKeptAsTheirText) {
    write_text(file, R"({
        "int": 1, "float_int": 5.0, "neg": -2147483648, "str": "s",
        "bool": true, "fraction": 2.5, "too_big": 3000000000, "huge": 1e300, "too_small": -2147483649,
        "null": null, "array": [1], "object": {"x": 1}
    })");
    {
        auto store = open_store();
        EXPECT_EQ(store->get_int("int"), 1);
        EXPECT_EQ(store->get_int("float_int"), 5);
        EXPECT_EQ(store->get_int("neg"), INT_MIN);
        EXPECT_EQ(store->get_string("str"), "s");
        const std::pair<const char*, const char*> kept[] = {
            {"bool", "true"}, {"fraction", "2.5"}, {"too_big", "3000000000"}, {"huge", "1e+300"},
            {"too_small", "-2147483649"}, {"null", "null"}, {"array", "[1]"}, {"object", "{\"x\":1}"}};
        for (const auto& [key, text] : kept) EXPECT_EQ(store->get_string(key), text) << key;
        EXPECT_EQ(store->get_int("bool", -1), -1);
        EXPECT_EQ(count_level(LogLevel::Warning), 1);
        EXPECT_EQ(count_level(LogLevel::Error), 0);
        store->set_int("int", 2);
    }
    EXPECT_EQ(stored(file).at("object"), PrefsValue("{\"x\":1}"));  // still there after a save
}

TEST_F(FilePrefs, FailedWriteLogsOnceKeepsValueAndOldFile) {
    auto store = open_store();
    store->set_int("Last_Level", 1);
    store->save_now();
    const std::string old_text = read_text(file);

    // A directory where the temporary file goes makes every write fail, even for root.
    const fs::path tmp = file.string() + ".tmp." + std::to_string(::getpid());
    fs::create_directory(tmp);
    store->set_int("Last_Level", 2);
    EXPECT_FALSE(store->save_now());
    store->set_string("score", "10");
    EXPECT_FALSE(store->save_now());
    EXPECT_EQ(count_level(LogLevel::Error), 1);
    EXPECT_TRUE(store->unsaved());
    EXPECT_EQ(store->get_int("Last_Level"), 2);
    EXPECT_EQ(read_text(file), old_text);

    // Once writing works again the whole in-memory state lands; a later failure is reported again.
    fs::remove(tmp);
    EXPECT_TRUE(store->save_now());
    EXPECT_EQ(stored(file), (PrefsMap{{"Last_Level", 2}, {"score", "10"}}));
    fs::create_directory(tmp);
    store->set_int("IsMusicOn", 1);
    EXPECT_FALSE(store->save_now());
    EXPECT_EQ(count_level(LogLevel::Error), 2);
    fs::remove(tmp);
}

// A batched write fails behind the frame: the store learns it at a later frame end, logs it once and keeps
// the change pending until a write lands.
TEST_F(FilePrefs, BatchedWriteFailingBehindTheFrameStaysPending) {
    double now = 0;
    PrefsStore store(std::make_unique<FilePrefsBackend>(dir, log), [&] { return now; });
    store.set_int("Last_Level", 1);
    ASSERT_TRUE(store.save_now());
    const std::string old_text = read_text(file);

    const fs::path tmp = file.string() + ".tmp." + std::to_string(::getpid());
    fs::create_directory(tmp);
    store.set_int("Last_Level", 2);
    now += 2;
    store.end_frame();
    EXPECT_EQ(store.writes(), 2);
    for (int i = 0; i < 1000 && !store.unsaved(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        store.end_frame();
    }
    EXPECT_TRUE(store.unsaved());
    EXPECT_EQ(count_level(LogLevel::Error), 1);
    EXPECT_EQ(read_text(file), old_text);

    fs::remove(tmp);
    EXPECT_TRUE(store.save_now());
    EXPECT_FALSE(store.unsaved());
    EXPECT_EQ(stored(file), (PrefsMap{{"Last_Level", 2}}));
}

// A folder that is a file, a read-only folder: play goes on, one error line, and the store knows its
// changes are not saved.
TEST_F(FilePrefs, UnsaveableFolders) {
    write_text(root / "a_file", "x");
    {
        auto store = open_store(root / "a_file" / "data");
        store->set_int("Last_Level", 5);
        store->set_int("Last_Level", 6);
        EXPECT_FALSE(store->save_now());
        EXPECT_FALSE(store->save_now());
        EXPECT_EQ(store->get_int("Last_Level"), 6);
        EXPECT_TRUE(store->unsaved());
        ASSERT_EQ(count_level(LogLevel::Error), 1);
        EXPECT_NE(log.lines()[0].text.find("a_file"), std::string::npos);
    }
    if (::geteuid() == 0) return;  // root ignores folder permissions
    log.clear();
    {
        auto store = open_store();
        store->set_int("Last_Level", 1);
    }
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    {
        auto store = open_store();
        store->set_int("Last_Level", 2);
        EXPECT_FALSE(store->save_now());
        EXPECT_EQ(store->get_int("Last_Level"), 2);
        EXPECT_EQ(count_level(LogLevel::Error), 1);
    }
    EXPECT_EQ(open_store()->get_int("Last_Level"), 1);
}

// One backend holds a folder at a time; a second reads and writes nothing there, not even the first
// one's temporary file, until the first is gone.
TEST_F(FilePrefs, SecondBackendOnTheSameFolderLeavesItAlone) {
    auto first = open_store();
    first->set_int("Last_Level", 4);
    first->save_now();
    write_text(file.string() + ".tmp.1", "a live writer's file");  // pid 1 is alive
    {
        FilePrefsBackend second(dir, log);
        EXPECT_TRUE(second.folder_in_use());
        EXPECT_TRUE(second.load().empty());
        EXPECT_FALSE(second.save({{"Last_Level", 1}}, PrefsSave::Durable));
    }
    EXPECT_EQ(stored(file), (PrefsMap{{"Last_Level", 4}}));
    EXPECT_TRUE(log.lines().empty());
    first.reset();
    FilePrefsBackend later(dir, log);
    EXPECT_FALSE(later.folder_in_use());
    EXPECT_EQ(later.load(), (PrefsMap{{"Last_Level", 4}}));
    EXPECT_TRUE(fs::exists(file.string() + ".tmp.1"));  // its writer may still be running
}

TEST_F(FilePrefs, OnlyTemporaryFilesOfGoneProcessesAreRemoved) {
    write_text(file, "{\"Last_Level\": 7}");
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = "prefs.json.tmp." + std::to_string(gone);
    const std::string stale_bak = "prefs.json.bak.tmp." + std::to_string(gone);
    const std::string live = "prefs.json.tmp." + std::to_string(::getppid());
    for (const std::string& name : {stale, stale_bak, live, std::string("prefs.json.tmp")})
        write_text(dir / name, "{\"Last_Level\": 8");
    auto store = open_store();
    EXPECT_EQ(store->get_int("Last_Level"), 7);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fs::exists(dir / stale));
    EXPECT_FALSE(fs::exists(dir / stale_bak));
    EXPECT_TRUE(fs::exists(dir / live));
    EXPECT_TRUE(fs::exists(dir / "prefs.json.tmp"));  // no owner named: cannot be proved stale
}

TEST_F(FilePrefs, TextThatIsNotUtf8IsSavedReplacedNotThrown) {
    {
        auto store = open_store();
        store->set_string("name", "ok\xff");
        store->set_string("other", "\xc3");
        store->save_now();
        EXPECT_EQ(count_level(LogLevel::Error), 1);
        EXPECT_EQ(store->get_string("name"), "ok\xff");  // memory keeps what was given
    }
    auto reread = open_store();
    EXPECT_EQ(reread->get_string("name"), "ok\xef\xbf\xbd");
    EXPECT_TRUE(reread->has_key("other"));
}

std::string text_for(int n) {
    return std::to_string(n) + ":" + std::string(2000 + n % 5000, 'x');
}

int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A moment's write is in place when save() returns (what a killed process leaves), never overtaken by
// a batched one still being written behind; the sync follows on the syncer's thread, and waiting for it
// leaves no file open.
TEST_F(FilePrefs, DurableSaveIsInPlaceAtOnceAndSyncedByTheWait) {
    const int before = open_descriptors();
    {
        FilePrefsBackend backend(dir, log);
        for (int n = 1; n <= 40; ++n) {
            const bool durable = n % 2;
            ASSERT_TRUE(backend.save({{"Last_Level", n}}, durable ? PrefsSave::Durable : PrefsSave::Batched));
            const int in_file = std::get<int>(stored(file).at("Last_Level"));
            if (durable) {
                EXPECT_EQ(in_file, n);
            } else {
                EXPECT_TRUE(in_file == n - 1 || in_file == n) << in_file;  // written behind, whole
            }
        }
        EXPECT_TRUE(backend.wait_synced());
        EXPECT_EQ(open_descriptors(), before + 1);  // the folder's lock
        ASSERT_TRUE(backend.save({{"Last_Level", 41}}, PrefsSave::Durable));
    }  // closing syncs what waits
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(stored(file), (PrefsMap{{"Last_Level", 41}}));
    EXPECT_TRUE(log.lines().empty());
}

// A writer killed at any moment leaves a prefs.json that parses and holds the old or the new state.
// Each frame writes the text for n, then the counter n, so a whole file always has text n or n + 1; the
// child's clock runs a second a frame so that every frame writes.
TEST_F(FilePrefs, KilledWriterNeverLeavesATornFile) {
    int last = 0;
    for (int round = 0; round < 30; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log child_log;
            child_log.set_echo(false);
            double t = 0;
            PrefsStore store(std::make_unique<FilePrefsBackend>(dir, child_log), [&t] { return t += 1; });
            for (int n = store.get_int("counter") + 1;; ++n) {
                store.set_string("text", text_for(n));
                store.end_frame();
                store.set_int("counter", n);
                if (n % 3 == 0) store.save_at_frame_end();  // a moment: synced by the syncer's thread
                store.end_frame();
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
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "prefs.json" || name == "prefs.json.bak" || name == "frostrun.lock") << name;
    }
}

}  // namespace
}  // namespace fr
