/*
 * Checks the in-memory registry: typed and text values under one key, fallbacks when a value is
 * missing or unreadable, and subkeys that stay apart from the root and from each other.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

namespace {

using platform::MemoryRegistry;

TEST(Registry, TypedValuesOverTextValues) {
  MemoryRegistry reg;
  // A fresh registry has no key until the first write creates it.
  EXPECT_FALSE(reg.KeyExists());
  reg.WriteString("ProgramDir", "/opt/belvaro/");
  reg.WriteInteger("Ainst", 1);
  reg.WriteString("Left", "not a number");
  EXPECT_EQ(reg.ReadString("ProgramDir"), "/opt/belvaro/");
  EXPECT_EQ(reg.ReadString("Product version", "none"), "none");
  // A value written as an integer still reads back as its text, while text that is not a number
  // gives the caller's default on an integer read.
  EXPECT_EQ(reg.ReadString("Ainst"), "1");
  EXPECT_EQ(reg.ReadInteger("Ainst", 0), 1);
  EXPECT_EQ(reg.ReadInteger("Left", 5), 5);
  EXPECT_TRUE(reg.KeyExists());
  reg.DeleteValue("Ainst");
  EXPECT_FALSE(reg.ValueExists("Ainst"));
}

TEST(Registry, SubKeysAreSeparate) {
  MemoryRegistry reg;
  // The third argument names a subkey, and "/" nests one subkey inside another.
  reg.WriteString("File1", "/data/a.rri", "HistoryList");
  reg.WriteString("File1", "other", "HistoryList/Old");
  reg.WriteString("State", "2");
  EXPECT_FALSE(reg.ValueExists("File1"));
  // Only the direct values of HistoryList are listed, not those of HistoryList/Old.
  EXPECT_EQ(reg.ValueNames("HistoryList"), std::vector<std::string>{"File1"});
  // Deleting a key also removes its nested subkeys but leaves the root's values alone.
  reg.DeleteKey("HistoryList");
  EXPECT_FALSE(reg.KeyExists("HistoryList"));
  EXPECT_FALSE(reg.KeyExists("HistoryList/Old"));
  EXPECT_EQ(reg.ReadString("State"), "2");
}

}  // namespace
