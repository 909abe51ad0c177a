// The EDF reader against EDFlib: files EDFlib writes with known samples and
// the public EDF+ files, sample by sample; the header checks; the two
// encodings; the offset; and the conversion into the sample file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PeakMemory.h"
#include "prep/core/TestFolder.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/EdfFormat.h"
#include "prep/readers/EdfTestFiles.h"
#include "prep/readers/PhysicalValues.h"

namespace {

namespace fs = std::filesystem;
using prep::test::EdflibSignal;
using prep::test::RawEdf;
// Shared public EDF files; the tests that need them skip when they are absent.
const fs::path kEdf = fs::path(SHARED_DATA_DIR) / "edf";

// Compares with EDFlib's physical values; a digital value beyond ±32760 is
// limited by this reader, so those samples are left out and counted.
void ExpectSameAsEdflib(const fs::path& file, double relTol) {
  std::vector<std::vector<double>> ref;
  // EDFlib gives one vector of physical values per signal, and ours are read signal by signal with
  // 1-based channel numbers.
  ASSERT_TRUE(prep::test::ReadWithEdflib(file, ref)) << file;
  prep::TEdfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  std::vector<std::vector<double>> ours;
  for (int s = 1; s <= static_cast<int>(ref.size()); ++s)
    ours.push_back(prep::test::PhysicalValues(r, s));
  std::size_t compared = 0;
  for (std::size_t s = 0; s < ref.size(); ++s) {
    ASSERT_EQ(ours[s].size(), ref[s].size()) << "signal " << s + 1;
    const auto& c = r.Channel(static_cast<int>(s + 1));
    // The tolerance is relative to the channel's full scale, so signals with large and small
    // physical ranges are held to the same fraction.
    const double span = std::abs(r.Scale(static_cast<int>(s + 1)).fullScale);
    for (std::size_t i = 0; i < ref[s].size(); ++i) {
      // A physical value further than 32760 × |scale| from the offset came from a digital value
      // beyond ±32760; for a scale of 0.1 that is 3276 units.
      const double limit = 32760 * std::abs(c.scale);
      if (std::abs(ref[s][i] - c.offset) > limit) continue;
      ASSERT_NEAR(ours[s][i], ref[s][i], relTol * span) << "signal " << s + 1 << " sample " << i;
      ++compared;
    }
  }
  // At least one sample must be compared, so a file whose samples are all skipped cannot pass
  // unchecked.
  EXPECT_GT(compared, 0u);
}

TEST(EdfReader, FilesWrittenByEdflibReadSampleBySample) {
  prep::test::TestFolder dir;
  // Three rates in records of half a second, an asymmetric physical range
  // and the annotation signal EDFlib adds as the fourth.
  const std::vector<EdflibSignal> signals = {
      {250, -5000, 5000, -32768, 32767, "ECG",
       [](long long i) { return static_cast<int>(std::lround(20000 * std::sin(i * 0.05))); }},
      {64, 0, 100, -2048, 2047, "Resp",
       [](long long i) { return static_cast<int>(i % 4096) - 2048; }},
      {1, -10, 10, -100, 100, "Slow", [](long long i) { return static_cast<int>(i % 201) - 100; }}};
  const fs::path file = dir / "known.edf";
  // 40 records of 0.5 s, so the per-record counts 250, 64 and 1 become rates of 500, 128 and 2 Hz.
  ASSERT_TRUE(prep::test::WriteWithEdflib(file, signals, 40, 0.5));

  ExpectSameAsEdflib(file, 1e-9);
  prep::TEdfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  // The three signals plus the annotation signal EDFlib adds make four channels.
  EXPECT_EQ(r.ChannelCount(), 4);
  EXPECT_DOUBLE_EQ(r.Header().recordDuration, 0.5);
  EXPECT_DOUBLE_EQ(r.Channel(1).rateHz, 500);
  EXPECT_DOUBLE_EQ(r.Channel(2).rateHz, 128);
  EXPECT_DOUBLE_EQ(r.Channel(3).rateHz, 2);
  // 40 records × 250 samples gives 10000.
  EXPECT_EQ(r.Channel(1).sampleCount, 40 * 250);
  EXPECT_EQ(r.Channel(1).id, "ECG");
  EXPECT_EQ(r.RecordingDateText(), "01/03/24");
  EXPECT_EQ(r.RecordingTimeText(), "08:15:00");
  // The preview keeps the first values of each signal, in order.
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  // Resp holds 40 × 64 = 2560 samples; since i < 4096, its value i is i - 2048.
  ASSERT_EQ(preview[1].size(), 40u * 64u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(preview[1][static_cast<std::size_t>(i)], i - 2048);
}

TEST(EdfReader, PublicFilesMatchEdflib) {
  for (const char* name : {"test_generator.edf", "test_subsecond.edf"}) {
    if (!fs::exists(kEdf / name)) GTEST_SKIP() << "shared data missing: edf/" << name;
    SCOPED_TRACE(name);
    ExpectSameAsEdflib(kEdf / name, 1e-9);
  }
}

TEST(EdfReader, HeaderChecksAndMessages) {
  prep::test::TestFolder dir;
  // Each case changes a valid RawEdf; passesCheck is the expected Check result and opens the
  // expected Open result, and the error text must be empty exactly when Open succeeds.
  struct Case {
    const char* name;
    std::function<void(RawEdf&)> change;
    bool passesCheck, opens;
  };
  // Fields are set from std::string: GCC 12 warns falsely (-Wrestrict) on short literals here.
  const Case cases[] = {
      {"valid", [](RawEdf&) {}, true, true},
      {"36 signals", [](RawEdf& e) { e.ns = 36; }, true, true},
      {"37 signals", [](RawEdf& e) { e.ns = 37; }, false, false},
      {"version 51", [](RawEdf& e) { e.version = "51"; }, false, true},
      {"header size wrong", [](RawEdf& e) { e.headerBytes = "1024"; }, false, false},
      {"no signals", [](RawEdf& e) { e.signalCount = std::string("0"); }, false, false},
      {"digital range empty", [](RawEdf& e) { e.digMin = e.digMax = std::string("100"); }, true,
       false},
      {"digital range zero", [](RawEdf& e) { e.digMin = e.digMax = std::string("0"); }, true, true},
      {"no samples per record", [](RawEdf& e) { e.samplesPerRecord = std::string("0"); }, true,
       false},
      {"samples not a number", [](RawEdf& e) { e.samplesPerRecord = std::string("12x"); }, true,
       false},
      {"duration not a number", [](RawEdf& e) { e.duration = "abc"; }, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawEdf e;
    e.dataBytes = 200 * 10;
    c.change(e);
    const fs::path file = dir / "case.edf";
    ASSERT_TRUE(e.Write(file));
    prep::TEdfReader r;
    EXPECT_EQ(r.Check(file).ok, c.passesCheck);
    std::string error;
    EXPECT_EQ(r.Open(file, error), c.opens);
    EXPECT_EQ(error.empty(), c.opens) << error;
  }
  // A file cut inside its header is refused with a message.
  RawEdf e;
  e.ns = 4;
  ASSERT_TRUE(e.Write(dir / "cut.edf"));
  // With ns 4 the header is 256 × (4 + 1) = 1280 bytes, so 600 bytes cut it short.
  fs::resize_file(dir / "cut.edf", 600);
  prep::TEdfReader r;
  std::string error;
  EXPECT_FALSE(r.Open(dir / "cut.edf", error));
  EXPECT_FALSE(error.empty());
}

TEST(EdfReader, RejectionBoxFollowsTheExtension) {
  prep::test::TestFolder dir;
  // The content is never EDF, so Check fails, and the box kind depends only on the extension: .EDF
  // gives 4, .rec 10 and .dat 0.
  for (auto [name, box] : {std::pair{"a.EDF", 4}, std::pair{"b.rec", 10}, std::pair{"c.dat", 0}}) {
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    std::fputs("not an EDF file", f);
    std::fclose(f);
    const auto check = prep::TEdfReader().Check(dir / name);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.boxKind, box) << name;
  }
}

// EDF+ annotation signals hold text: the channel choice passes over them,
// the information rows name them, and a file of nothing else is refused.
TEST(EdfReader, AnnotationSignalsAreNotOfferedForConversion) {
  struct Case {
    const char* file;
    int channels, annotation;
    int stepUpFromLast, stepDownFromFirst;
    const char* row;
  };
  const Case cases[] = {
      {"test_generator.edf", 12, 12, 1, 11, "channel 12 (not converted)"},
      {"test_subsecond.edf", 2, 2, 1, 1, "channel 2 (not converted)"},
  };
  for (const Case& c : cases) {
    if (!fs::exists(kEdf / c.file)) GTEST_SKIP() << "shared data missing: edf/" << c.file;
    SCOPED_TRACE(c.file);
    prep::TEdfReader r;
    std::string error;
    ASSERT_TRUE(r.Open(kEdf / c.file, error)) << error;
    ASSERT_EQ(r.ChannelCount(), c.channels);
    for (int ch = 1; ch <= c.channels; ++ch) {
      EXPECT_EQ(r.IsAnnotation(ch), ch == c.annotation) << ch;
      EXPECT_EQ(r.Selectable(ch), ch != c.annotation) << ch;
    }
    EXPECT_EQ(r.ShownChannel(c.annotation), 1);  // a saved choice of it shows channel 1
    // Stepping up from the last selectable channel passes over the annotation channel and wraps to
    // 1; stepping down from 1 wraps to the last selectable channel.
    EXPECT_EQ(r.StepChannel(c.annotation - 1, 1), c.stepUpFromLast);
    EXPECT_EQ(r.StepChannel(1, -1), c.stepDownFromFirst);
    const auto rows = r.FileInfoRows();
    // Seven rows, the last one naming the annotation channels.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows.back().title, "Annotation signals");
    EXPECT_EQ(rows.back().value, c.row);
  }

  prep::test::TestFolder dir;
  RawEdf e;
  e.ns = 3;
  e.labels = {"ECG", "EDF Annotations", "EDF Annotations"};
  e.dataBytes = 3 * 100 * 2 * 50;
  ASSERT_TRUE(e.Write(dir / "two.edf"));
  prep::TEdfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(dir / "two.edf", error)) << error;
  // Channels 2 and 3 are both annotations, so stepping up from 1 comes back to 1.
  EXPECT_EQ(r.StepChannel(1, 1), 1);
  EXPECT_EQ(r.FileInfoRows().back().value, "channels 2, 3 (not converted)");
  // A plain EDF file has no such row.
  e.labels = {"ECG", "Resp", "Pleth"};
  ASSERT_TRUE(e.Write(dir / "plain.edf"));
  ASSERT_TRUE(r.Open(dir / "plain.edf", error)) << error;
  // Without annotation signals there are 6 rows, and stepping up from channel 3 wraps to 1.
  EXPECT_EQ(r.FileInfoRows().size(), 6u);
  EXPECT_EQ(r.StepChannel(3, 1), 1);

  e.ns = 1;
  e.labels = {"EDF Annotations"};
  e.dataBytes = 100 * 2 * 50;
  ASSERT_TRUE(e.Write(dir / "only.edf"));
  EXPECT_FALSE(r.Open(dir / "only.edf", error));
  // A file of annotation signals alone has nothing to convert and is refused with this text.
  EXPECT_NE(error.find("only EDF+ annotation signals"), std::string::npos) << error;
}

// A file cut short: the whole records there are converted, and the warning
// says how many samples of how many the header declares.
TEST(EdfReader, CutFileIsConvertedWithAWarning) {
  prep::test::TestFolder dir;
  const std::vector<EdflibSignal> signals = {
      {250, -5000, 5000, -32768, 32767, "ECG",
       [](long long i) { return static_cast<int>(i % 1000); }},
      {50, -10, 10, -100, 100, "Resp",
       [](long long i) { return static_cast<int>(i % 201) - 100; }}};
  const fs::path file = dir / "cut.edf";
  ASSERT_TRUE(prep::test::WriteWithEdflib(file, signals, 40, 0.5));
  prep::TEdfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  ASSERT_EQ(r.DeclaredRecords(), 40);
  // The whole file converts with no warning before any cutting.
  EXPECT_EQ(prep::ConvertChannel(r, 1, {}, dir / "Temp1.tmp", {}).streamWarning, "");

  const std::int64_t header = r.Header().headerBytes;
  // A record: 250 + 50 samples of the two signals and 57 bytes' worth (rounded
  // up to words) of the annotation signal EDFlib adds.
  const std::int64_t record = r.Header().recordSamples * 2;
  struct Case {
    const char* what;
    std::int64_t bytes;
    double offsetS;
    int channel;
    std::string warning;
  };
  // Cut after 20 whole records: 20 × 250 = 5000 of 40 × 250 = 10000 ECG samples. After 30 records
  // on Resp: 30 × 50 = 1500 of 2000. Skipping 5 s (10 records of 0.5 s) declares 30 × 250 = 7500
  // and converts (30 - 10) × 250 = 5000.
  const Case cases[] = {
      {"inside record 21", header + 20 * record + 100, 0, 1,
       "The file cut.edf ends inside its data: 5000 of 10000 samples were converted."},
      {"after record 30", header + 30 * record, 0, 2,
       "The file cut.edf ends inside its data: 1500 of 2000 samples were converted."},
      {"with 5 s skipped", header + 30 * record, 5, 1,
       "The file cut.edf ends inside its data: 5000 of 7500 samples were converted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // resize_file also grows the file with zero bytes, so the second case's file is longer than
    // the first's; only the record counts matter to the warning.
    fs::resize_file(file, static_cast<std::uintmax_t>(c.bytes));
    // offsetS is read by Open, so it must be set before the file is opened again.
    r.offsetS = c.offsetS;
    ASSERT_TRUE(r.Open(file, error)) << error;
    const auto res = prep::ConvertChannel(r, c.channel, {}, dir / "Temp1.tmp", {});
    ASSERT_TRUE(res.ok) << res.message;
    EXPECT_EQ(res.streamWarning, c.warning);
  }

  // Without a record count in the header ("-1"), only a broken last record tells.
  RawEdf e;
  e.dataBytes = 100 * 2 * 50 + 30;
  ASSERT_TRUE(e.Write(dir / "open.edf"));
  prep::TEdfReader open;
  ASSERT_TRUE(open.Open(dir / "open.edf", error)) << error;
  // A record count of -1 means unknown, so only a last record left incomplete can tell that the
  // file is cut.
  EXPECT_EQ(open.DeclaredRecords(), -1);
  // 30 bytes beyond 50 whole records give this warning; the exact multiple below gives none.
  EXPECT_EQ(prep::ConvertChannel(open, 1, {}, dir / "Temp1.tmp", {}).streamWarning,
            "The file open.edf ends inside a data record: the 50 whole records before it were "
            "converted.");
  e.dataBytes = 100 * 2 * 50;
  ASSERT_TRUE(e.Write(dir / "open.edf"));
  ASSERT_TRUE(open.Open(dir / "open.edf", error)) << error;
  EXPECT_EQ(prep::ConvertChannel(open, 1, {}, dir / "Temp1.tmp", {}).streamWarning, "");
}

TEST(EdfReader, BigEncodingIsTwelveBitOffsetBinary) {
  // Twelve-bit offset binary, high byte first: 0x800 is 0, 0xFFF is 2047 and 0x000 is -2048;
  // 0xFFFF lies far above that range and is limited to 32760.
  EXPECT_EQ(prep::EdfBigSample(0x08, 0x00), 0);
  EXPECT_EQ(prep::EdfBigSample(0x0F, 0xFF), 2047);
  EXPECT_EQ(prep::EdfBigSample(0x00, 0x00), -2048);
  EXPECT_EQ(prep::EdfBigSample(0xFF, 0xFF), 32760);  // limited
  // The little-endian form puts the low byte first: 0x34, 0x12 gives 0x1234, while 0x8000 (-32768)
  // is limited to -32760.
  EXPECT_EQ(prep::EdfLittleSample(0x00, 0x80), -32760);
  EXPECT_EQ(prep::EdfLittleSample(0x34, 0x12), 0x1234);
}

TEST(EdfReader, OffsetSkipsWholeRecordsAndMovesTheStartTime) {
  prep::test::TestFolder dir;
  const std::vector<EdflibSignal> signals = {
      {10, -3276.8, 3276.7, -32768, 32767, "ECG",
       [](long long i) { return static_cast<int>(i % 30000); }}};
  const fs::path file = dir / "long.edf";
  ASSERT_TRUE(prep::test::WriteWithEdflib(file, signals, 3800));
  prep::TEdfReader r;
  r.offsetS = 3725;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  // The records here are one second long, so an offset of 3725 s skips 3725 whole records.
  EXPECT_EQ(r.SkippedRecords(), 3725);
  // 3725 s is 1:02:05, so the start time moves by that much, to 9:17:05.
  EXPECT_EQ(r.ShiftedStartTime(), "9:17:05");
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  // The first value kept is sample 3725 × 10 = 37250, and the generator gives 37250 % 30000 =
  // 7250.
  EXPECT_EQ(preview[0].front(), 37250 % 30000);
  std::int64_t total = 0;
  std::vector<double> v;
  ASSERT_TRUE(r.StreamChannel(
      1, total, [&](double raw) { v.push_back(raw); }, error));
  // 3800 - 3725 = 75 records remain, × 10 samples = 750.
  EXPECT_EQ(total, 75 * 10);
  EXPECT_EQ(v.front(), 37250 % 30000);
}

TEST(EdfReader, PreviewSkipsTheRestOfALongBlock) {
  prep::test::TestFolder dir;
  const std::vector<EdflibSignal> signals = {
      {5000, -1000, 1000, -32768, 32767, "Fast", [](long long) { return 7; }},
      {100, -1000, 1000, -32768, 32767, "ECG", [](long long i) { return static_cast<int>(i); }}};
  const fs::path file = dir / "fast.edf";
  ASSERT_TRUE(prep::test::WriteWithEdflib(file, signals, 3));
  prep::TEdfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error));
  // The fast signal is capped at 4000 of its 15000 samples, while all 300 ECG values arrive in
  // order, so the rest of each long block is skipped correctly.
  ASSERT_EQ(preview[0].size(), 4000u);
  ASSERT_EQ(preview[1].size(), 300u);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(preview[1][static_cast<std::size_t>(i)], i);
}

// A record's size comes from the header: a recording in one long record, or a
// header whose blocks (at most 99,999,999 samples each) add up to more than 2
// or 4 GiB over a sparse file, is read a piece of one signal at a time.
// Opening, the preview and the conversion of the ECG grow the peak memory by
// at most 64 MB and give the samples written.
TEST(EdfReader, LongRecordsAreReadAPieceOfOneSignalAtATime) {
  prep::test::TestFolder dir;
  struct Case {
    const char* what;
    std::vector<std::int64_t> samples;  // per record, of each signal
    int ecg;                            // the signal converted
  };
  // Builds the per-signal counts: `blocks` entries of `other` with the ECG inserted at 1-based
  // position `at`; withEcg(2, 7, …) gives 8 signals with the ECG second.
  auto withEcg = [](int at, int blocks, std::int64_t ecg, std::int64_t other) {
    std::vector<std::int64_t> v(static_cast<std::size_t>(blocks), other);
    v.insert(v.begin() + at - 1, ecg);
    return v;
  };
  const Case cases[] = {
      {"eight signals in one record of 600 s, the ECG at 250 Hz, the others at 20 kHz",
       withEcg(2, 7, 150000, 12000000), 2},
      {"the ECG before eleven blocks of 99,999,999 samples (2.05 GiB)",
       withEcg(1, 11, 500, 99999999), 1},
      {"the ECG after 22 blocks of 99,999,999 samples (4.1 GiB)", withEcg(23, 22, 500, 99999999),
       23},
  };
  // Every value of the ECG is written, the first 4000 of each other signal.
  auto value = [](int s, std::int64_t i) {
    // Values depend only on the signal and the index and stay within -12000..11999, so any
    // misplaced read shows as a mismatch.
    return static_cast<std::int16_t>((i * 37 + s * 1000) % 24000 - 12000);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int ns = static_cast<int>(c.samples.size());
    RawEdf e;
    e.ns = ns;
    // The record lasts the ECG's sample count / 250 s, which makes the ECG rate 250 Hz: 150000 /
    // 250 = 600 s and 500 / 250 = 2 s.
    e.duration = std::to_string(c.samples[static_cast<std::size_t>(c.ecg - 1)] / 250);
    for (std::int64_t n : c.samples) e.samplesOf.push_back(std::to_string(n));
    const fs::path file = dir / "long.edf";
    ASSERT_TRUE(e.Write(file));
    // The header is 256 bytes plus 256 for each signal.
    const std::int64_t header = 256 * (ns + 1);
    std::int64_t at = header;
    std::FILE* f = std::fopen(file.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    for (int s = 1; s <= ns; ++s) {
      const std::int64_t n = c.samples[static_cast<std::size_t>(s - 1)];
      // Only the ECG is written in full; each other signal gets its first 4000 values, and the
      // rest of its block is left unwritten.
      std::vector<std::int16_t> block(static_cast<std::size_t>(s == c.ecg ? n : 4000));
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = value(s, i);
      ASSERT_EQ(fseeko(f, at, SEEK_SET), 0);
      ASSERT_EQ(std::fwrite(block.data(), 2, block.size(), f), block.size());
      // The position advances by the whole block of n samples, whatever was written.
      at += 2 * n;
    }
    ASSERT_EQ(std::fclose(f), 0);
    // Sets the length to the full single record, so the unwritten gaps read as zeros.
    fs::resize_file(file, static_cast<std::uintmax_t>(at));

    prep::TEdfReader r;
    std::string error;
    std::vector<std::vector<double>> preview;
    prep::TConversionResult result;
    // An ASSERT inside the lambda only leaves the lambda, so the checks after it still run.
    const auto cost = test_support::MeasureWork([&] {
      ASSERT_TRUE(r.Open(file, error)) << error;
      ASSERT_TRUE(r.ReadPreview(preview, error)) << error;
      result = prep::ConvertChannel(r, c.ecg, {}, dir / "Temp1.tmp", nullptr);
    });
    std::printf("%s: %.3f s, peak +%.1f MB\n", c.what, cost.seconds, cost.peakGrowthMb);
    // Only a non-negative measurement is held to the 64 MB limit.
    if (cost.peakGrowthMb >= 0) {
      EXPECT_LE(cost.peakGrowthMb, 64);
    }
    ASSERT_EQ(preview.size(), static_cast<std::size_t>(ns));
    for (int s = 1; s <= ns; ++s) {
      const auto& p = preview[static_cast<std::size_t>(s - 1)];
      ASSERT_EQ(p.size(), std::min<std::size_t>(4000, c.samples[static_cast<std::size_t>(s - 1)]))
          << "signal " << s;
      for (std::size_t i = 0; i < p.size(); ++i)
        ASSERT_EQ(p[i], value(s, i)) << "signal " << s << " value " << i;
    }
    ASSERT_TRUE(result.ok) << result.message;
    const std::int64_t n = c.samples[static_cast<std::size_t>(c.ecg - 1)];
    ASSERT_EQ(result.samples, n);
    EXPECT_EQ(result.samplingRateHz, 250);
    // The sample file holds n words plus four trailing words, and Read must fill all of them.
    std::vector<std::int16_t> words(static_cast<std::size_t>(n + 4));
    prep::SampleFileReader in;
    ASSERT_TRUE(in.Open(dir / "Temp1.tmp", error)) << error;
    ASSERT_EQ(in.Read(words), words.size());
    for (std::int64_t i = 0; i < n; ++i) {
      // Each written word is the reader's output value clamped to ±32760 and then rounded.
      const double y = std::clamp(r.OutputValue(value(c.ecg, i), c.ecg, {}), -32760.0, 32760.0);
      ASSERT_EQ(words[static_cast<std::size_t>(i)], std::nearbyint(y)) << "sample " << i;
    }
  }
}

TEST(EdfReader, ConversionMapsThePreviewSpanTo4096) {
  prep::test::TestFolder dir;
  const std::vector<EdflibSignal> signals = {
      {200, -1000, 1000, -32768, 32767, "ECG",
       [](long long i) { return i == 5 ? 32767 : static_cast<int>(i % 100) * 100; }}};
  const fs::path file = dir / "ecg.edf";
  ASSERT_TRUE(prep::test::WriteWithEdflib(file, signals, 30));
  prep::TEdfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  prep::TViewSettings view;
  view.gain = 2;
  view.zeroAdjust = 10;
  view.invert = true;
  const auto result = prep::ConvertChannel(r, 1, view, dir / "Temp1.tmp", nullptr);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.samples, 30 * 200);
  EXPECT_EQ(result.samplingRateHz, 200);
  std::vector<std::int16_t> words(static_cast<std::size_t>(result.samples + 4));
  prep::SampleFileReader in;
  ASSERT_TRUE(in.Open(dir / "Temp1.tmp", error));
  ASSERT_EQ(in.Read(words), words.size());
  const auto& c = r.Channel(1);
  for (int i : {0, 1, 37, 99, 150}) {
    const double raw = i % 100 * 100;
    // Inversion negates raw, the gain 2 multiplies, and a zero adjustment of 10 adds 10 % of the
    // 2000-unit physical range -1000..1000, with that range mapped to 4096.
    const double expected = 4096 * ((-raw * c.scale + c.offset) * 2 + 0.1 * 2000) / 2000;
    EXPECT_EQ(words[static_cast<std::size_t>(i)], std::nearbyint(expected)) << i;
  }
  // The trailer of the rate.
  EXPECT_EQ(words[words.size() - 4], 200);
  // Fixed words 11 and 111 close the trailer.
  EXPECT_EQ(words[words.size() - 2], 11);
  EXPECT_EQ(words[words.size() - 1], 111);
}

// The reader's output mapping, a value or a block at a time, gives the
// common mapping's value to the last bit for every view, on channels with
// different scales, offsets and full scales, and for a channel number
// outside the recording (channel 1 is meant).
TEST(EdfReader, OutputValuesAreTheCommonMappingToTheLastBit) {
  prep::test::TestFolder dir;
  const std::vector<EdflibSignal> signals = {
      {200, -1000, 1000, -32768, 32767, "ECG", [](long long i) { return int(i % 100); }},
      {100, -3.3, 7.9, -2048, 2047, "Resp", [](long long i) { return int(i % 50); }}};
  const fs::path file = dir / "two.edf";
  ASSERT_TRUE(prep::test::WriteWithEdflib(file, signals, 2));
  prep::TEdfReader r;
  std::string error;
  ASSERT_TRUE(r.Open(file, error)) << error;
  struct View {
    double gain;
    int zeroAdjust;
    bool invert;
  } views[] = {
      {1, 0, false}, {2, 10, true}, {0.37, -100, false}, {13.5, 100, true}, {0, 55, false}};
  for (const auto& v : views) {
    prep::TViewSettings view;
    view.gain = v.gain;
    view.zeroAdjust = v.zeroAdjust;
    view.invert = v.invert;
    for (int channel : {1, 2, 0, 3}) {
      const std::vector<double> raws = {0.0, 1.0, -1.0, 32767.0, -32768.0, 123.456, -0.001};
      std::vector<double> block(raws.size());
      // The block form converts the whole array in one call and must equal OutputValue element by
      // element.
      r.OutputValues(raws.data(), raws.size(), channel, view, block.data());
      for (std::size_t i = 0; i < raws.size(); ++i) {
        const double raw = raws[i];
        const double ours = r.OutputValue(raw, channel, view);
        // The qualified call skips the reader's override and runs the common TRecordingReader
        // mapping for comparison.
        const double common = r.prep::TRecordingReader::OutputValue(raw, channel, view);
        // memcmp compares the bit patterns, so even 0.0 against -0.0, or a last-bit rounding
        // difference, fails where EXPECT_EQ would pass.
        EXPECT_EQ(std::memcmp(&ours, &common, sizeof ours), 0)
            << "channel " << channel << " raw " << raw << " gain " << v.gain;
        EXPECT_EQ(std::memcmp(&block[i], &common, sizeof ours), 0)
            << "block: channel " << channel << " raw " << raw << " gain " << v.gain;
      }
    }
  }
}

}  // namespace
