/*
 * Checks parsing of a memory report of "Name: value kB" lines into byte totals, the fallback when
 * no available figure is listed, the invalid result for a missing file, and the program version
 * string.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include "platform/TempFolder.h"

namespace {

using namespace platform;

TEST(SystemInfo, ReadsTheMemoryReport) {
  TempFolder t;
  TempFolder::Write(t / "meminfo",
                    "MemTotal:       16303412 kB\nMemFree:          512000 kB\n"
                    "MemAvailable:    8151706 kB\nBuffers: 1 kB\n");
  const MemoryStatus status = ReadMemoryStatus(t / "meminfo");
  EXPECT_TRUE(status.valid);
  // Values are in kB and scaled by 1024 to bytes.
  EXPECT_EQ(status.totalBytes, 16303412ull * 1024);
  EXPECT_EQ(status.availableBytes, 8151706ull * 1024);

  TempFolder::Write(t / "old", "MemTotal: 1000 kB\nMemFree: 10 kB\n");
  // Without MemAvailable, MemFree is taken as available: 10 kB is 10240 bytes.
  EXPECT_EQ(ReadMemoryStatus(t / "old").availableBytes, 10240u);
  EXPECT_FALSE(ReadMemoryStatus(t / "missing").valid);
}

TEST(SystemInfo, ThisMachineAndVersion) {
  // With no path the report of this machine is read.
  const MemoryStatus status = ReadMemoryStatus();
  EXPECT_TRUE(status.valid);
  EXPECT_GT(status.totalBytes, 0u);
  EXPECT_LE(status.availableBytes, status.totalBytes);
  // The version holds only digits and dots.
  EXPECT_EQ(ProgramVersion().find_first_not_of("0123456789."), std::string::npos);
  EXPECT_FALSE(ProgramVersion().empty());
}

}  // namespace
