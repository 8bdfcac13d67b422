/*
 * Checks that a failed sync is reported by one wait only and that the syncer closes the
 * descriptors handed to it, whether the sync worked or not.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/file_syncer.hpp"

namespace fr {
namespace {

namespace fs = std::filesystem;

bool is_open(int fd) {
    // Reading the descriptor flags fails on a closed descriptor and changes nothing on an open
    // one.
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(FileSyncer, AFailedSyncIsReportedOnceByTheNextWaitAndItsFileClosed) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    FileSyncer syncer;
    syncer.sync_soon(ends[0], fs::temp_directory_path());  // a pipe cannot be synced
    std::string why;
    EXPECT_FALSE(syncer.wait(why));
    EXPECT_NE(why.find("cannot sync"), std::string::npos) << why;
    EXPECT_FALSE(is_open(ends[0]));

    const fs::path file = fs::temp_directory_path() / ("frostrun-sync-" + std::to_string(::getpid()));
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Reusing the same syncer shows that the earlier failure does not leak into this wait.
    syncer.sync_soon(fd, file.parent_path());
    std::string none;
    EXPECT_TRUE(syncer.wait(none)) << none;
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(is_open(fd));
    fs::remove(file);
}

}  // namespace
}  // namespace fr
