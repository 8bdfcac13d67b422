// Running the real frostrun executable headless from a test: a fresh data folder per run, the command line,
// stdout and the log (stderr) captured, and the result lines read back.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fr::e2e {

namespace fs = std::filesystem;

// The CI's sanitizer pass sets FROSTRUN_E2E_QUICK=1: the long statistical runs play fewer levels.
inline bool quick() {
    const char* q = std::getenv("FROSTRUN_E2E_QUICK");
    return q && *q && std::string(q) != "0";
}

// A data folder of its own, removed afterwards.
class DataDir {
public:
    DataDir() {
        std::string pattern = (fs::temp_directory_path() / "frostrun-e2e-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~DataDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path file(const std::string& name) const { return path_ / name; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A saved game that starts at `level`.
    void save_level(int level) const {
        write("prefs.json", "{\"Last_Level\": " + std::to_string(level) + "}\n");
    }

private:
    fs::path path_;
};

struct Result {
    int level = 0;
    bool won = false;
    int pieces = 0;
    int coins = 0;
    std::string total;
    double seconds = 0.0;
};

struct GameRun {
    int status = -1;
    std::string out;  // stdout
    std::string log;  // stderr: the game's log
    std::vector<Result> results;
    std::map<std::string, std::string> summary;  // key -> value of the summary line

    int won() const {
        int n = 0;
        for (const Result& r : results) n += r.won;
        return n;
    }
    int count(const std::string& text) const {
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
};

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        const auto eq = word.find('=');
        if (eq != std::string::npos) out[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return out;
}

// Runs frostrun --headless with `args` (and --data-dir of `data`).
inline GameRun run_game(const DataDir& data, const std::vector<std::string>& args) {
    std::string command = quoted(FROSTRUN_EXE) + " --headless --data-dir " + quoted(data.path().string());
    for (const auto& a : args) command += " " + quoted(a);
    const fs::path log_file = data.file("stderr.txt");
    command += " 2>" + quoted(log_file.string());
    GameRun run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.log = data.read("stderr.txt");
    std::error_code ec;
    fs::remove(log_file, ec);
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("result ", 0) == 0) {
            auto f = fields(line);
            Result r;
            r.level = std::stoi(f["level"]);
            r.won = f["outcome"] == "won";
            r.pieces = std::stoi(f["pieces"]);
            r.coins = std::stoi(f["coins"]);
            r.total = f["total"];
            r.seconds = std::stod(f["seconds"]);
            run.results.push_back(r);
        } else if (line.rfind("summary ", 0) == 0) {
            run.summary = fields(line);
        }
    }
    return run;
}

// Runs jobs on a few threads at once (each job starts its own process); results in job order.
template <class Job>
auto run_all(const std::vector<Job>& jobs) {
    using R = decltype(jobs[0]());
    const unsigned width = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<R> out(jobs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < width; ++w) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < jobs.size(); i = next++) out[i] = jobs[i]();
        });
    }
    for (auto& t : workers) t.join();
    return out;
}

// The data folder's path as the log writes it, replaced, so two runs' logs can be compared.
inline std::string without(const std::string& text, const std::string& path) {
    std::string out = text;
    for (std::size_t at = out.find(path); at != std::string::npos; at = out.find(path, at))
        out.replace(at, path.size(), "<data>");
    return out;
}

}  // namespace fr::e2e
