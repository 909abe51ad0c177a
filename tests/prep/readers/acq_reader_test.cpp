// The AcqKnowledge reader: the public files against reference values from
// their own header arithmetic (make_acq_reference.py), and hand-built files
// for the checks, the interleave of int16 and double channels, and markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "PeakMemory.h"
#include "prep/core/TestFolder.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/AcqFormat.h"
#include "prep/readers/PhysicalValues.h"

namespace {

namespace fs = std::filesystem;
// Tests on the public files skip rather than fail when this folder or a file named in the
// reference is absent.
const fs::path kAcq = fs::path(SHARED_DATA_DIR) / "acq";

using prep::test::PhysicalValues;

// Reads the raw bytes, so the "\r\n" line ends of the marker file are compared exactly.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The reference is read line by line. A "file" line opens a new reader, and "channel" lines give a
// count, rate and sum. "sample" lines give single values, and "marker" lines build the expected
// marker file. Each file's markers are compared when the next "file" line or the end of the
// reference is reached, and at least 501 sample lines must have been checked.
TEST(AcqReader, PublicFilesMatchTheReference) {
  std::ifstream ref(fs::path(FIXTURE_DIR) / "acq_reference.txt");
  ASSERT_TRUE(ref.good());
  std::string line;
  std::unique_ptr<prep::TAcqReader> r;
  std::map<int, std::vector<double>> values;
  std::vector<std::string> expectedMarkers;
  std::string name;
  int checked = 0;
  prep::test::TestFolder dir;
  // Before the first "file" line there is no reader and nothing to compare.
  auto finishFile = [&] {
    if (!r) return;
    // The markers after the data, as the marker file holds them.
    const std::string warning = r->WriteMarkers(dir.path(), 1000);
    EXPECT_TRUE(warning.empty()) << warning;
    std::string expected;
    for (const auto& m : expectedMarkers) expected += m + "\r\n";
    EXPECT_EQ(ReadText(dir / "Temp.ema"), expected) << name;
    expectedMarkers.clear();
  };
  while (std::getline(ref, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "file") {
      finishFile();
      int channels = 0;
      double rate = 0;
      std::string w;
      in >> name >> w >> channels >> w >> rate;
      // GTEST_SKIP ends the whole test, so files listed after a missing one go unchecked.
      if (!fs::exists(kAcq / name)) GTEST_SKIP() << "shared data missing: acq/" << name;
      r = std::make_unique<prep::TAcqReader>();
      std::string error;
      ASSERT_TRUE(r->Check(kAcq / name).ok) << name;
      ASSERT_TRUE(r->Open(kAcq / name, error)) << error;
      EXPECT_EQ(r->ChannelCount(), channels);
      values.clear();
    } else if (kind == "channel") {
      int c = 0;
      std::int64_t count = 0;
      double rate = 0, sum = 0;
      std::string w;
      in >> c >> w >> count >> w >> rate >> w >> sum;
      // Kept per channel number so that the "sample" lines that follow can index the values.
      values[c] = PhysicalValues(*r, c);
      EXPECT_EQ(static_cast<std::int64_t>(values[c].size()), count) << name << " channel " << c;
      EXPECT_DOUBLE_EQ(r->Channel(c).rateHz, rate);
      double ours = 0;
      for (double v : values[c]) ours += v;
      // A relative tolerance: a reference sum of 5e6 allows a difference of 5e-3, while sums under
      // 1 allow 1e-9.
      EXPECT_NEAR(ours, sum, 1e-9 * std::max(1.0, std::abs(sum)));
    } else if (kind == "sample") {
      int c = 0;
      std::size_t i = 0;
      double v = 0;
      in >> c >> i >> v;
      ASSERT_LT(i, values[c].size());
      EXPECT_NEAR(values[c][i], v, 1e-12 * std::max(1.0, std::abs(v)))
          << name << " " << c << " " << i;
      ++checked;
    } else if (kind == "marker") {
      std::string time, text;
      in >> time;
      // Takes the rest of the line after the time with leading blanks dropped, so a marker text
      // may contain spaces.
      std::getline(in >> std::ws, text);
      expectedMarkers.push_back(time + "\t" + text);
    }
  }
  finishFile();
  EXPECT_GT(checked, 500);
}

TEST(AcqReader, TheOtherByteOrderIsRefusedByTheCheck) {
  if (!fs::exists(kAcq / "r35_test.acq")) GTEST_SKIP() << "shared data missing: acq/r35_test.acq";
  // Refused with what is wrong, not with the box whose note advises an older
  // export: the byte order is not what the export changes.
  const prep::TReaderCheck c = prep::TAcqReader().Check(kAcq / "r35_test.acq");
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.boxKind, 0);
  EXPECT_EQ(c.message, prep::AcqBigEndianMessage);
  EXPECT_NE(c.message.find("other byte order"), std::string::npos);
  EXPECT_NE(c.message.find("not read"), std::string::npos);
  EXPECT_TRUE(prep::IsBigEndianAcq(kAcq / "r35_test.acq"));
}

// Each header is 2 zero bytes, 4 version bytes (35 or 60 in one byte order or the other), 4 zero
// bytes and 2 channel-count bytes. Only a version 3.5 in the other byte order with a nonzero
// channel count is called big-endian. Only that file gets box kind 0 and a message; the others get
// -1 and no message.
TEST(AcqReader, OnlyAFileThatPassesInTheOtherByteOrderIsCalledSo) {
  prep::test::TestFolder dir;
  struct Case {
    const char* name;
    std::string bytes;  // the first 12 bytes
    bool bigEndian;
  };
  auto head = [](std::string versionBytes, std::string channelBytes) {
    return std::string(2, '\0') + versionBytes + std::string(4, '\0') + channelBytes;
  };
  const std::string le35("\x23\0\0\0", 4), be35("\0\0\0\x23", 4), le60("\x3c\0\0\0", 4);
  const Case cases[] = {
      {"big-endian 3.5, 2 channels", head(be35, std::string("\0\x02", 2)), true},
      {"little-endian 3.5, 2 channels", head(le35, std::string("\x02\0", 2)), false},
      {"version 4 and later", head(le60, std::string("\x02\0", 2)), false},
      {"big-endian, no channels", head(be35, std::string("\0\0", 2)), false},
      {"too short", std::string(8, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 100 padding bytes keep file length from deciding the outcome; the "too short" case then
    // rewrites the file with its 8 bytes alone.
    std::ofstream(dir / "f.acq", std::ios::binary) << c.bytes << std::string(100, '\0');
    if (std::string(c.name) == "too short")
      std::ofstream(dir / "f.acq", std::ios::binary) << c.bytes;
    EXPECT_EQ(prep::IsBigEndianAcq(dir / "f.acq"), c.bigEndian);
    const prep::TReaderCheck check = prep::TAcqReader().Check(dir / "f.acq");
    EXPECT_EQ(check.boxKind, c.bigEndian ? 0 : -1);
    EXPECT_EQ(check.message.empty(), !c.bigEndian);
  }
}

// A little-endian AcqKnowledge file built byte by byte.
struct AcqBuilder {
  std::int32_t version = 35;
  double intervalMs = 2;  // 500 Hz
  std::int32_t channelHeaderLength = 160;
  struct Channel {
    // Values of a 2-byte channel are truncated to int16 when written; those of an 8-byte channel
    // are written as doubles.
    int size = 2;  // 2: int16, 8: double
    std::vector<double> values;
    double ascale = 0.5, aoffset = 1, vscale = 100, voffset = 0;
    std::string comment = "ECG lead II", units = "mV";
    // Its two bytes go at offset 250 of the channel header.
    std::int16_t divider = 0;  // written when above 0 (needs a channel header of 252 bytes)
  };
  std::vector<Channel> channels;
  struct Marker {
    std::int32_t sample;
    std::string text;
  };
  std::vector<Marker> markers;
  // Left filled after Write so a test can damage the bytes and write them again.
  std::string bytes;

  template <typename T>
  void Put(T v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void PutText(const std::string& s, std::size_t width) {
    std::string t = s;
    t.resize(width, '\0');
    bytes += t;
  }
  // The fixed header's 24 bytes are padded to 256. Then come the channel headers, each padded with
  // 0x7f to `channelHeaderLength`. Then follow the foreign-data block, one size/type pair per
  // channel, the interleaved samples, and the marker section.
  bool Write(const fs::path& path) {
    bytes.clear();
    const std::int32_t ehl = 256;
    Put<std::int16_t>(0);
    Put<std::int32_t>(version);
    Put<std::int32_t>(ehl);
    Put<std::int16_t>(static_cast<std::int16_t>(channels.size()));
    Put<std::int32_t>(0);
    Put<double>(intervalMs);
    bytes.resize(ehl, '\0');
    for (std::size_t i = 0; i < channels.size(); ++i) {
      const auto& c = channels[i];
      const std::size_t start = bytes.size();
      Put<std::int32_t>(channelHeaderLength);
      Put<std::int16_t>(static_cast<std::int16_t>(i + 1));
      PutText(c.comment, 40);
      bytes.append(6, '\0');
      Put<double>(c.voffset);
      Put<double>(c.vscale);
      PutText(c.units, 20);
      Put<std::int32_t>(static_cast<std::int32_t>(c.values.size()));
      Put<double>(c.ascale);
      Put<double>(c.aoffset);
      // The fields written above take 108 bytes, so a shorter header length cuts them off, as the
      // case with 60 does.
      bytes.resize(start + static_cast<std::size_t>(channelHeaderLength), '\x7f');
      if (c.divider > 0) std::memcpy(&bytes[start + 250], &c.divider, sizeof c.divider);
    }
    // 12 is this block's length: its two int16 words and the 8 zero bytes.
    Put<std::int16_t>(12);  // foreign data
    Put<std::int16_t>(0);
    bytes.append(8, '\0');
    for (const auto& c : channels) {
      Put<std::int16_t>(static_cast<std::int16_t>(c.size));
      Put<std::int16_t>(c.size == 8 ? 1 : 2);
    }
    // At each tick every channel whose divider (1 when none) divides it gives
    // its next value, until every channel has given all of them.
    std::vector<std::size_t> next(channels.size(), 0);
    // A channel with divider 1024 gives values at ticks 0, 1024 and 2048. Without dividers,
    // channels of 5000 and 4500 values leave ticks 4500 to 4999 to the first channel alone.
    for (std::int64_t tick = 0;; ++tick) {
      bool more = false;
      for (std::size_t i = 0; i < channels.size(); ++i) {
        const auto& c = channels[i];
        if (next[i] >= c.values.size()) continue;
        more = true;
        if (tick % std::max<int>(1, c.divider) != 0) continue;
        const double v = c.values[next[i]++];
        if (c.size == 2)
          Put<std::int16_t>(static_cast<std::int16_t>(v));
        else
          Put<double>(v);
      }
      if (!more) break;
    }
    // Each marker record is sample, 6 zero bytes, text length, text and a closing zero: 13 +
    // length bytes.
    Put<std::int32_t>(0);
    Put<std::int32_t>(static_cast<std::int32_t>(markers.size()));
    for (const auto& m : markers) {
      Put<std::int32_t>(m.sample);
      bytes.append(6, '\0');
      Put<std::uint16_t>(static_cast<std::uint16_t>(m.text.size()));
      bytes += m.text;
      bytes += '\0';
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return true;
  }
};

// The first channel's int16 values cycle through -500 to 499, and the second holds doubles of
// sin(i / 10). The reader numbers them 1 and 2.
AcqBuilder TwoChannels(std::size_t n) {
  AcqBuilder b;
  AcqBuilder::Channel a, d;
  for (std::size_t i = 0; i < n; ++i) {
    a.values.push_back(static_cast<double>(i % 1000) - 500);
    d.values.push_back(std::sin(static_cast<double>(i) / 10));
  }
  d.size = 8;
  d.comment = std::string(40, 'C');  // a comment of the whole 40 bytes
  d.units = std::string(20, 'U');
  b.channels = {a, d};
  return b;
}

// Sample 1234 is 234 − 500 = −266 raw, so (−266 × 0.5) + 1 = −132. The double channel comes back
// without its scale applied.
TEST(AcqReader, InterleavedIntegerAndDoubleChannelsWithMarkers) {
  prep::test::TestFolder dir;
  AcqBuilder b = TwoChannels(5000);
  b.markers = {{2500, "Start #1"}, {10, std::string(300, 'x')}, {4999, "End\tof\ntest"}};
  ASSERT_TRUE(b.Write(dir / "two.acq"));
  prep::TAcqReader r;
  std::string error;
  ASSERT_TRUE(r.Check(dir / "two.acq").ok);
  ASSERT_TRUE(r.Open(dir / "two.acq", error)) << error;
  EXPECT_EQ(r.Channel(2).comment, std::string(40, 'C'));
  EXPECT_EQ(r.Channel(2).units, std::string(20, 'U'));
  EXPECT_EQ(r.Channel(1).comment, "ECG lead II");
  EXPECT_DOUBLE_EQ(r.Channel(1).rateHz, 500);
  const auto ints = PhysicalValues(r, 1);
  const auto doubles = PhysicalValues(r, 2);
  ASSERT_EQ(ints.size(), 5000u);
  EXPECT_DOUBLE_EQ(ints[1234], (234 - 500) * 0.5 + 1);
  EXPECT_DOUBLE_EQ(doubles[4321], std::sin(432.1));
  // A marker at sample 2500 of 500 Hz is at 5000 ms; a text of 300 bytes
  // keeps 256 and the next marker stays in step; a line break in a text
  // cannot split its line.
  EXPECT_TRUE(r.WriteMarkers(dir.path(), 500).empty());
  // Markers keep the order of the file, not of time. Tab and newline both become spaces.
  EXPECT_EQ(ReadText(dir / "Temp.ema"),
            "5000\tStart #1\r\n20\t" + std::string(256, 'x') + "\r\n9998\tEnd of test\r\n");
}

// The second channel is 500 values short of the first and no divider accounts for it; the markers
// are then dropped without a warning and no marker file is made.
TEST(AcqReader, ChannelsOfDifferentLengthsWithoutDividersConvertWithoutMarkers) {
  prep::test::TestFolder dir;
  AcqBuilder b = TwoChannels(5000);
  b.channels[1].values.resize(4500);
  b.markers = {{100, "lost"}};
  ASSERT_TRUE(b.Write(dir / "uneven.acq"));
  prep::TAcqReader r;
  std::string error;
  ASSERT_TRUE(r.Open(dir / "uneven.acq", error)) << error;
  EXPECT_EQ(PhysicalValues(r, 1).size(), 5000u);
  EXPECT_TRUE(r.WriteMarkers(dir.path(), 500).empty());
  EXPECT_FALSE(fs::exists(dir / "Temp.ema"));
}

// 126 channels at the base rate and two at 1/1024 and 1/1023 of it repeat
// their interleave only after 1,047,552 ticks: it is followed tick by tick,
// never laid out, so opening, the preview and reading the channels grow the
// peak memory by at most 64 MB.
TEST(AcqReader, DividersOfALongCycleAreFollowedTickByTick) {
  prep::test::TestFolder dir;
  AcqBuilder b;
  b.version = 38;
  b.channelHeaderLength = 260;
  auto value = [](int c, int i) { return c * 100 + i % 50 - 6000; };
  for (int c = 1; c <= 128; ++c) {
    AcqBuilder::Channel ch;
    ch.divider = static_cast<std::int16_t>(c == 127 ? 1024 : c == 128 ? 1023 : 1);
    for (int i = 0; i < (ch.divider == 1 ? 3000 : 3); ++i) ch.values.push_back(value(c, i));
    b.channels.push_back(ch);
  }
  ASSERT_TRUE(b.Write(dir / "cycle.acq"));
  prep::TAcqReader r;
  std::string error;
  std::vector<std::vector<double>> preview;
  std::vector<double> first, slow, slower;
  const auto cost = test_support::MeasureWork([&] {
    ASSERT_TRUE(r.Open(dir / "cycle.acq", error)) << error;
    ASSERT_TRUE(r.ReadPreview(preview, error)) << error;
    first = PhysicalValues(r, 1);
    slow = PhysicalValues(r, 127);
    slower = PhysicalValues(r, 128);
  });
  // A negative growth means the peak could not be measured, and the limit is not checked.
  if (cost.peakGrowthMb >= 0) {
    EXPECT_LE(cost.peakGrowthMb, 64);
  }
  // The base rate of 500 Hz divided by 1024.
  EXPECT_DOUBLE_EQ(r.Channel(127).rateHz, 500.0 / 1024);
  ASSERT_EQ(preview.size(), 128u);
  EXPECT_EQ(preview[0].size(), 3000u);
  EXPECT_EQ(preview[127].size(), 3u);
  // The preview is indexed from 0 while channels are numbered from 1, so row 126 is channel 127.
  EXPECT_EQ(preview[126][2], value(127, 2));
  ASSERT_EQ(first.size(), 3000u);
  ASSERT_EQ(slow.size(), 3u);
  ASSERT_EQ(slower.size(), 3u);
  for (int i = 0; i < 3000; ++i)
    ASSERT_EQ(first[static_cast<std::size_t>(i)], value(1, i) * 0.5 + 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(slow[static_cast<std::size_t>(i)], value(127, i) * 0.5 + 1);
    EXPECT_EQ(slower[static_cast<std::size_t>(i)], value(128, i) * 0.5 + 1);
  }
}

// The check looks only at the start of a file. A version outside 2.0 to 3.x fails the check but
// still opens, while damage in the headers or data passes the check and fails on opening. An error
// message is expected exactly when opening fails.
TEST(AcqReader, ChecksAndDamagedFilesEndInMessages) {
  prep::test::TestFolder dir;
  struct Case {
    const char* name;
    std::function<void(AcqBuilder&)> change;
    std::function<void(std::string&)> damage;
    bool passesCheck, opens;
  };
  const Case cases[] = {
      {"valid", [](AcqBuilder&) {}, nullptr, true, true},
      {"version 4 and later", [](AcqBuilder& b) { b.version = 61; }, nullptr, false, true},
      {"version before 2.0", [](AcqBuilder& b) { b.version = 29; }, nullptr, false, true},
      {"channel header too short", [](AcqBuilder& b) { b.channelHeaderLength = 60; }, nullptr, true,
       false},
      {"channel header beyond the file", [](AcqBuilder&) {},
       [](std::string& bytes) {
         // Overwrites the first channel's header length, which starts right after the 256-byte
         // fixed header.
         const std::int32_t huge = 1 << 30;
         std::memcpy(bytes.data() + 256, &huge, 4);
       },
       true, false},
      {"zero interval", [](AcqBuilder& b) { b.intervalMs = 0; }, nullptr, true, false},
      {"negative interval", [](AcqBuilder& b) { b.intervalMs = -2; }, nullptr, true, false},
      {"unknown sample size", [](AcqBuilder& b) { b.channels[1].size = 4; }, nullptr, true, false},
      {"truncated data", [](AcqBuilder&) {},
       [](std::string& bytes) { bytes.resize(bytes.size() - 9000); }, true, false},
      {"cut in the headers", [](AcqBuilder&) {}, [](std::string& bytes) { bytes.resize(300); },
       true, false},
      {"too short to check", [](AcqBuilder&) {}, [](std::string& bytes) { bytes.resize(8); }, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AcqBuilder b = TwoChannels(4000);
    c.change(b);
    const fs::path file = dir / "case.acq";
    // The undamaged file is written first; damaged cases then overwrite it from the kept bytes.
    b.Write(file);
    if (c.damage) {
      c.damage(b.bytes);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << b.bytes;
    }
    prep::TAcqReader r;
    EXPECT_EQ(r.Check(file).ok, c.passesCheck);
    std::string error;
    EXPECT_EQ(r.Open(file, error), c.opens);
    EXPECT_EQ(error.empty(), c.opens) << error;
  }
}

TEST(AcqReader, DamagedMarkerCountEndsInAMessage) {
  prep::test::TestFolder dir;
  AcqBuilder b = TwoChannels(4000);
  b.markers = {{1, "a"}};
  b.Write(dir / "m.acq");
  // The count claims a million markers.
  const std::size_t countAt = b.bytes.size() - (4 + 6 + 2 + 1 + 1) - 4;
  const std::int32_t many = 1000000;
  std::memcpy(b.bytes.data() + countAt, &many, 4);
  std::ofstream(dir / "m.acq", std::ios::binary | std::ios::trunc) << b.bytes;
  prep::TAcqReader r;
  std::string error;
  // Opening succeeds because markers are only read by WriteMarkers, which then returns a warning
  // and writes no file.
  ASSERT_TRUE(r.Open(dir / "m.acq", error)) << error;
  EXPECT_FALSE(r.WriteMarkers(dir.path(), 500).empty());
  EXPECT_FALSE(fs::exists(dir / "Temp.ema"));
}

// Both expected spans fit |2 × vscale + voffset|: 2 × 100 + 0 = 200 and |18 − 112| = 94. A
// negative sum still gives a positive span.
TEST(AcqReader, SpanComesFromTheVoltScaleAndNeverTurnsTheSignalOver) {
  prep::test::TestFolder dir;
  AcqBuilder b = TwoChannels(4000);
  b.channels[0].vscale = 9;
  b.channels[0].voffset = -112;
  b.Write(dir / "s.acq");
  prep::TAcqReader r;
  std::string error;
  ASSERT_TRUE(r.Open(dir / "s.acq", error)) << error;
  EXPECT_DOUBLE_EQ(r.Scale(1).fullScale, 94);
  EXPECT_DOUBLE_EQ(r.Scale(2).fullScale, 200);
  prep::TViewSettings view;
  // (v × scale + offset) × gain, mapped so that the span is 2048.
  EXPECT_DOUBLE_EQ(r.OutputValue(100, 2, view), 100 * 2048.0 / 200);
  EXPECT_DOUBLE_EQ(r.OutputValue(100, 1, view), (100 * 0.5 + 1) * 2048.0 / 94);
}

}  // namespace
