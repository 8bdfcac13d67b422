// FileSyncer: makes files that are already in place durable (fsync of the file, then of its folder, so
// the rename that put it there survives a power loss too) on a thread of its own, so a save at a key
// moment costs the frame only its write and rename.
//
// Only the newest file matters: a file handed over while an older one still waits replaces it (the older
// one's name now points at the newer file). wait() blocks until everything handed over is synced.
//
// Choices: the thread starts at the first file and ends with the syncer, after syncing what waits; where
// no thread can be started the sync runs at once, in the caller. A failed sync is kept and reported by
// the next wait(), never dropped.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace fr {

class FileSyncer {
public:
    FileSyncer() = default;
    ~FileSyncer();  // syncs what waits, then stops the thread
    FileSyncer(const FileSyncer&) = delete;
    FileSyncer& operator=(const FileSyncer&) = delete;

    // Takes ownership of `fd`, open on a file just renamed into `folder`: synced, with the folder, soon.
    void sync_soon(int fd, std::filesystem::path folder);
    // Blocks until every file handed over is synced; false with the reason when a sync failed since the
    // last wait().
    bool wait(std::string& why);

private:
    struct Job {
        int fd = -1;
        std::filesystem::path folder;
    };
    void run();
    static std::string sync(const Job& job);  // empty when it worked, else why it did not
    void note(std::string failure);

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    Job next_;           // waiting; fd < 0: none
    bool busy_ = false;  // the thread is syncing a job it took
    bool stop_ = false;
    std::string failure_;
    std::thread thread_;
};

}  // namespace fr
