// Saves of the real executable under what a player's machine does: a kill at any frame, a second game
// on the same folder, a stop signal, a folder that cannot be written, a save that cannot be read.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>

#include "test_headless_support.hpp"

namespace fr::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A game started in the background: its stdout on a pipe, its log in background.log of the data folder
// (run_game's stderr.txt is another game's).
struct Background {
    pid_t pid = -1;
    int out = -1;
    std::string text;  // stdout read so far

    Background(const DataDir& data, const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 1);
            const int err = ::open(data.file("background.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            ::close(fds[0]);
            std::vector<std::string> all = {FROSTRUN_EXE, "--headless", "--data-dir", data.path().string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out = fds[0];
        ::fcntl(out, F_SETFL, O_NONBLOCK);
    }
    ~Background() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }
    // Reads what stdout holds now; false once it is closed.
    bool read_some() {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n > 0) {
                text.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            return n < 0;
        }
    }
    // Sends the signal and waits; the wait status.
    int stop(int sig) {
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        while (read_some() && errno != EAGAIN) {
        }
        read_some();
        return status;
    }
};

// True while some process holds the folder's lock.
bool folder_locked(const DataDir& data) {
    const int fd = ::open(data.file("frostrun.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

std::vector<Result> results_in(const std::string& out) {
    std::vector<Result> rs;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("result ", 0) != 0 || line.back() == '\r') continue;
        auto f = fields(line);
        if (!f.count("seconds")) continue;  // cut off by the kill
        Result r;
        r.level = std::stoi(f["level"]);
        r.total = f["total"];
        rs.push_back(r);
    }
    return rs;
}

std::string last_line(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const auto nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

// The autopilot plays on and is killed at a random moment, again and again on the same folder. After
// each kill prefs.json parses, its level is not behind any panel the game reported and its money is
// not below the total reported with it, and neither ever goes back.
TEST(Saves, KilledAtRandomFramesKeepsEveryShownPanel) {
    DataDir data;
    data.save_level(2);
    std::mt19937 random(20261224);
    const int kills = quick() ? 6 : 16;
    int stored_level = 2;
    double stored_money = 0;
    int panels = 0;
    int wanted_panels = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE(testing::Message() << "kill " << k);
        Background game(data, {"--autopilot", "--levels", "100000", "--seed", std::to_string(k + 1)});
        // Some kills land before any panel, the others after one or two, each at a random moment on.
        const int panels_first = k % 3;
        wanted_panels += panels_first;
        const auto give_up = Clock::now() + std::chrono::seconds(120);
        while (results_in(game.text).size() < static_cast<std::size_t>(panels_first) && Clock::now() < give_up) {
            game.read_some();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto until = Clock::now() + std::chrono::milliseconds(std::uniform_int_distribution(0, 1000)(random));
        while (Clock::now() < until) {
            game.read_some();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const int status = game.stop(SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(status)) << data.read("background.log");

        const auto doc = nlohmann::json::parse(data.read("prefs.json"), nullptr, false);
        ASSERT_TRUE(doc.is_object()) << data.read("prefs.json");
        const int level = doc.value("Last_Level", 1);
        const double money = doc.contains("score") ? std::stod(doc["score"].get<std::string>()) : 0.0;
        EXPECT_GE(level, stored_level);
        EXPECT_GE(money, stored_money);
        for (const Result& r : results_in(game.text)) {
            ++panels;
            EXPECT_GE(level, r.level) << game.text;
            EXPECT_GE(money, std::stod(r.total)) << game.text;
        }
        stored_level = level;
        stored_money = money;
        const std::string log = data.read("background.log");
        EXPECT_EQ(log.find("Preferences"), std::string::npos) << log;  // nothing set aside, no failed save
    }
    EXPECT_GE(panels, wanted_panels);
    for (const auto& e : fs::directory_iterator(data.path())) {
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    }
}

// A second game on a folder in use says which folder and stops at once, touching nothing; the first,
// stopped by SIGTERM, saves and exits with 128 + 15.
TEST(Saves, SecondGameOnTheSameFolderStopsAndTheFirstSavesOnSigterm) {
    DataDir data;
    data.save_level(3);
    Background first(data, {"--autopilot", "--levels", "100000", "--seed", "5"});
    for (int i = 0; i < 2000 && !folder_locked(data); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(folder_locked(data));

    const GameRun second = run_game(data, {"--autopilot", "--levels", "1"});
    EXPECT_EQ(second.status, 3) << second.log;
    EXPECT_NE(second.log.find("the data folder \"" + data.path().string() + "\" is in use by another frostrun game"),
              std::string::npos)
        << second.log;
    EXPECT_TRUE(second.results.empty());

    const auto give_up = Clock::now() + std::chrono::seconds(120);
    while (results_in(first.text).empty() && Clock::now() < give_up) {
        first.read_some();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int status = first.stop(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_NE(first.text.find("summary "), std::string::npos) << first.text;
    const auto results = results_in(first.text);
    ASSERT_FALSE(results.empty()) << first.text;
    const auto doc = nlohmann::json::parse(data.read("prefs.json"), nullptr, false);
    ASSERT_TRUE(doc.is_object());
    EXPECT_GE(doc.value("Last_Level", 0), results.back().level);
}

// Where nothing can be saved the run still plays, then ends with status 4 and says so last.
TEST(Saves, RunThatCouldSaveNothingEndsWithItsOwnStatus) {
    DataDir data;
    data.write("a_file", "x");
    std::vector<std::pair<std::string, fs::path>> folders = {{"a file", data.file("a_file")},
                                                             {"under a file", data.file("a_file") / "data"}};
    const fs::path read_only = data.file("read_only");
    fs::create_directory(read_only);
    std::ofstream(read_only / "prefs.json") << "{\"Last_Level\": 4}\n";
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() != 0) folders.emplace_back("read-only", read_only);

    for (const auto& [what, folder] : folders) {
        SCOPED_TRACE(what);
        DataDir logs;
        const fs::path err = logs.file("stderr.txt");
        const std::string command = quoted(FROSTRUN_EXE) + " --headless --autopilot --levels 1 --seed 3 --data-dir " +
                                    quoted(folder.string()) + " >/dev/null 2>" + quoted(err.string());
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 4);
        const std::string log = logs.read("stderr.txt");
        EXPECT_EQ(last_line(log).rfind("frostrun: progress was not saved", 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n') < 40, true) << log;  // one line, not one a save
    }
    EXPECT_FALSE(fs::exists(read_only / "analytics.jsonl"));
    fs::permissions(read_only, fs::perms::owner_all);
}

// Bad saves from the field: the game starts, from the backup where there is one.
TEST(Saves, UnreadableSaveStartsFromTheBackup) {
    const std::string bad[] = {"{\"x\": 1e999, \"Last_Level\": 9}", "{\"name\": \"\xff\"}",
                               "{\"pad\": \"" + std::string(1100000, ' ') + "\"}"};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 30));
        DataDir data;
        data.write("prefs.json", text);
        data.write("prefs.json.bak", "{\"Last_Level\": 6, \"score\": \"120\"}");
        const GameRun run = run_game(data, {"--autopilot", "--levels", "1", "--seed", "4"});
        ASSERT_EQ(run.status, 0) << run.log;
        ASSERT_EQ(run.results.size(), 1u);
        EXPECT_EQ(run.results[0].level, 6);
        EXPECT_EQ(run.count("starting from the backup"), 1) << run.log;
        EXPECT_TRUE(fs::exists(data.file("prefs.json.corrupt-1")));
    }
}

}  // namespace
}  // namespace fr::e2e
