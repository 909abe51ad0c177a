// The checks of the Dyna-Vision and Custo med handlers: the exact tag on
// line 2, the quoted version on line 3, and the size of a Custo med file in
// whole 4-byte units.
#include <gtest/gtest.h>

#include <fstream>

#include "prep/core/TestFolder.h"
#include "prep/readers/UndescribedFormats.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) {
  // The stream is opened in binary mode, so the bytes go to disk as given, without newline
  // translation.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(DynaVisionCheck, VersionIsTheFirstQuotedText) {
  EXPECT_EQ(prep::DynaVersion("<version v=\"1.01\"/>"), "1.01");
  // The version is the text after the first quote, up to the next quote or the end. An empty first
  // pair gives an empty version even when later quoted text follows, and text without a quote
  // gives an empty version too.
  EXPECT_EQ(prep::DynaVersion("v=\"1.01"), "1.01");
  EXPECT_EQ(prep::DynaVersion("v=\"\" x=\"1.01\""), "");
  EXPECT_EQ(prep::DynaVersion("no quote"), "");
}

TEST(DynaVisionCheck, TagAndVersion) {
  const std::string ver = "a Dyna-Vision\u2122 XML ver. 1.01 format";
  struct Case {
    std::string text;
    bool ok;
    std::string phrase;  // empty: the kind's own
  } cases[] = {
      {"<?xml?>\n<rstechmedic>\n<v a=\"1.01\">\n", true, ""},
      {"<?xml?>\r\n<rstechmedic>\r\n<v a=\"1.01\">\r\n<data/>", true, ""},
      {"<?xml?>\n<rstechmedic>\n<v a=\"1.01", true, ""},
      {"<?xml?>\n  <rstechmedic>\n<v a=\"1.01\">\n", false, ""},
      {"<?xml?>\n<RSTECHMEDIC>\n<v a=\"1.01\">\n", false, ""},
      {"<?xml?>\n<rstechmedic> \n<v a=\"1.01\">\n", false, ""},
      {"<?xml?>\n<rstechmedic>\n<v a=\"1.011\">\n", false, ver},
      {"<?xml?>\n<rstechmedic>\n<v a=1.01>\n", false, ver},
      {"<?xml?>\n<rstechmedic>\n", false, ver},
      {"<?xml?>\n", false, ""},
      {"", false, ""},
      {std::string(100000, 'x') + "\n<rstechmedic>\n\"1.01\"", true, ""},
  };
  prep::test::TestFolder dir;
  prep::TDynaVisionReader reader;
  for (const Case& c : cases) {
    Write(dir / "a.xml", c.text);
    const prep::TReaderCheck r = reader.Check(dir / "a.xml");
    EXPECT_EQ(r.ok, c.ok) << c.text.substr(0, 60);
    if (!c.ok) {
      // Every refusal of a file that exists shows the box of kind -1 with the phrase; the missing
      // file below gives kind 0 and a message.
      EXPECT_EQ(r.boxKind, -1);
      EXPECT_EQ(r.phrase, c.phrase) << c.text.substr(0, 60);
    }
  }
  const prep::TReaderCheck missing = reader.Check(dir / "none.xml");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.boxKind, 0);
  EXPECT_FALSE(missing.message.empty());
}

TEST(CustoMedCheck, UnitCount) {
  const std::string tooShort = "The selected Custo med\u2122 record is too short!";
  const std::int64_t n = prep::kCustoMinUnits;
  struct Case {
    std::int64_t bytes;
    bool ok;
    std::string message;  // empty with a refusal: the incompatible-file box
  } cases[] = {
      {4 * n, true, ""},
      {4 * n + 1, true, ""},
      {4 * n + 3, true, ""},
      {4 * (n + 1), false, ""},
      {4 * (n - 9), false, tooShort},
      {0, false, tooShort},
      {4 * 9 + 2, false, tooShort},
      {5, false, ""},
  };
  prep::test::TestFolder dir;
  prep::TCustoMedReader reader;
  for (const Case& c : cases) {
    fs::path file = dir / "a.bin";
    { std::ofstream(file, std::ios::binary); }
    fs::resize_file(file, static_cast<std::uintmax_t>(c.bytes));
    const prep::TReaderCheck r = reader.Check(file);
    EXPECT_EQ(r.ok, c.ok) << c.bytes;
    if (!c.ok) {
      EXPECT_EQ(r.message, c.message) << c.bytes;
      EXPECT_EQ(r.boxKind, c.message.empty() ? -1 : 0) << c.bytes;
    }
  }
}

TEST(UndescribedReaders, NothingIsReadOrWritten) {
  prep::test::TestFolder dir;
  Write(dir / "a.bin", std::string(64, '\0'));
  prep::TCustoMedReader reader;
  std::string error;
  EXPECT_FALSE(reader.Open(dir / "a.bin", error));
  EXPECT_EQ(error, prep::kUndescribedFormatLine);
  // With Open refused, conversion fails and creates no output file.
  const auto result = prep::ConvertChannel(reader, 1, {}, dir / "Temp1.tmp", {});
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(fs::exists(dir / "Temp1.tmp"));
}

}  // namespace
