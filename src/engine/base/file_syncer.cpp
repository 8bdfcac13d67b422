#include "engine/base/file_syncer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace fr {

FileSyncer::~FileSyncer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();  // the thread syncs what waits before it ends
}

std::string FileSyncer::sync(const Job& job) {
    std::string why;
    if (::fsync(job.fd) != 0)
        why = "cannot sync it to the disk: " + std::error_code(errno, std::generic_category()).message();
    if (::close(job.fd) != 0 && why.empty())
        why = "cannot close it: " + std::error_code(errno, std::generic_category()).message();
    // Makes the rename itself durable. Some file systems refuse to sync a folder; the file is in place
    // either way, so that is no failure.
    const int dir = ::open(job.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return why;
}

void FileSyncer::note(std::string failure) {
    if (!failure.empty() && failure_.empty()) failure_ = std::move(failure);
}

void FileSyncer::sync_soon(int fd, std::filesystem::path folder) {
    if (fd < 0) return;
    std::unique_lock lock(mutex_);
    if (next_.fd >= 0) ::close(next_.fd);  // replaced by the newer file before its turn came
    next_ = Job{fd, std::move(folder)};
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            const Job job = next_;
            next_ = Job{};
            note(sync(job));
            return;
        }
    }
    lock.unlock();
    wake_.notify_one();
}

bool FileSyncer::wait(std::string& why) {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return next_.fd < 0 && !busy_; });
    if (failure_.empty()) return true;
    why = std::move(failure_);
    failure_.clear();
    return false;
}

void FileSyncer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || next_.fd >= 0; });
        if (next_.fd < 0) return;  // stopping, nothing waits
        const Job job = next_;
        next_ = Job{};
        busy_ = true;
        lock.unlock();
        std::string failure = sync(job);
        lock.lock();
        busy_ = false;
        note(std::move(failure));
        idle_.notify_all();
    }
}

}  // namespace fr
