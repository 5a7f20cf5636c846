/*
 * Checks that a folder lock excludes a second holder of the same name, while another name in the
 * same folder stays free. Take returns an empty string on success and a reason otherwise.
 */
#include "runtime/devices/folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

TEST(FolderLock, OneHolderAtATimeAndTheSecondIsToldWhichFolder) {
  // A random suffix keeps runs from meeting in one folder.
  const fs::path folder = fs::temp_directory_path() / ("folder-lock-" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  {
    runtime::FolderLock first;
    ASSERT_EQ(first.Take(folder, "companion"), "");
    EXPECT_TRUE(first.held());
    runtime::FolderLock second;
    const std::string refused = second.Take(folder, "companion");
    EXPECT_EQ(refused, "the data folder " + folder.string() + " is in use by another companion");
    EXPECT_FALSE(second.held());
    runtime::FolderLock other;
    EXPECT_EQ(other.Take(folder, "companion-server"), "") << "each program has a lock of its own";
  }
  // Leaving the block destroyed the earlier holders, which releases their locks.
  runtime::FolderLock after;
  EXPECT_EQ(after.Take(folder, "companion"), "") << "the lock ends with its holder";
  runtime::FolderLock missing;
  EXPECT_NE(missing.Take(folder / "no-such-folder", "companion"), "");
  fs::remove_all(folder);
}

}  // namespace
