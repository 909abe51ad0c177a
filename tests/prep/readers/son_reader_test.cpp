// SON recordings: the generator's files (make_son_fixtures.py) with known
// samples, damaged chains and headers, and the first minute of a real ECG
// written as SON and taken through conversion, filter and detection.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "NumberLocales.h"
#include "prep/core/TestFolder.h"
#include "prep/detect/IIRFILDelf.h"
#include "prep/detect/RWaveDetector.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/MitReader.h"
#include "prep/readers/MitScoring.h"
#include "prep/readers/PhysicalValues.h"
#include "prep/readers/ReaderTestFiles.h"
#include "prep/readers/SonFormat.h"
#include "shared/Numbers.h"

namespace prep {
namespace {

const fs::path kSon = fs::path(FIXTURE_DIR) / "son";

// The generator's samples (channel 1 and 4 of standard.smr).
std::int16_t Sample(std::int64_t i, int channel) {
  // Sample 0 of channel 1 is set apart at 6553; every other sample follows the formula, which
  // stays within -10000 to 10000 and so fits an int16, e.g. i = 1 on channel 4 gives 4037 % 20001
  // - 10000 = -5963.
  if (channel == 1 && i == 0) return 6553;
  return static_cast<std::int16_t>((i * 37 + channel * 1000) % 20001 - 10000);
}

std::vector<std::int16_t> Raw(TSonReader& r, int channel, std::string* warning = nullptr) {
  std::vector<std::int16_t> v;
  std::int64_t total = 0;
  std::string error;
  // The warning is cleared before streaming, so the one handed back belongs to this channel's
  // stream alone and not to an earlier call on the same reader.
  r.ClearStreamWarning();
  // The visitor gets each raw value as a double and casts it back to int16, which gives the stored
  // words exactly as the generator wrote them.
  EXPECT_TRUE(r.StreamChannel(
      channel, total, [&](double raw) { v.push_back(static_cast<std::int16_t>(raw)); }, error))
      << error;
  if (warning) *warning = r.StreamWarning();
  return v;
}

TEST(SonReader, CheckWantsTheIdentificationOf87) {
  // Only standard.smr passes the check; ced86.smr is refused, and so is a path that does not
  // exist.
  EXPECT_TRUE(TSonReader().Check(kSon / "standard.smr").ok);
  EXPECT_FALSE(TSonReader().Check(kSon / "ced86.smr").ok);
  EXPECT_FALSE(TSonReader().Check(kSon / "missing.smr").ok);
}

TEST(SonReader, HeaderDateRatesAndChannels) {
  TSonReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kSon / "standard.smr", error)) << error;
  EXPECT_EQ(r.DateText(), "3-5-2004");
  EXPECT_EQ(r.TimeText(), "9:5:7");
  EXPECT_EQ(r.FileComment(), "generated");
  ASSERT_EQ(r.ChannelCount(), 4);
  EXPECT_EQ(r.WaveformCount(), 2);
  // Divide 10, time unit 1, 10 per ADC step: 10 kHz; divide 20: 5 kHz.
  EXPECT_DOUBLE_EQ(r.Channel(1).rateHz, 10000);
  EXPECT_DOUBLE_EQ(r.Channel(4).rateHz, 5000);
  EXPECT_EQ(r.Channel(1).id, "ECG");
  EXPECT_EQ(r.Channel(1).comment, "lead II");
  EXPECT_EQ(r.Channel(4).units, "V");
  const TPreviewScale s = r.Scale(4);
  // With scale 2.5 and offset 0.5, the axis spans the offset ± 12.5, and fullScale is the 25
  // between the -12 and 13 shown as the channel's range.
  EXPECT_DOUBLE_EQ(s.axisMin, 0.5 - 12.5);
  EXPECT_DOUBLE_EQ(s.axisMax, 0.5 + 12.5);
  EXPECT_DOUBLE_EQ(s.fullScale, 13 + 12);

  // Divide 0 takes the ideal rate.
  TSonReader ideal;
  ASSERT_TRUE(ideal.Open(kSon / "ideal_rate.smr", error)) << error;
  EXPECT_FLOAT_EQ(static_cast<float>(ideal.Channel(1).rateHz), 360.0f);
}

TEST(SonReader, TheSpinStepsOverChannelsWithoutWaveform) {
  TSonReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kSon / "standard.smr", error)) << error;
  // Stepping in either direction moves between the waveform channels 1 and 4 only, skipping the
  // event and marker channels 2 and 3 and wrapping at both ends.
  EXPECT_EQ(r.StepChannel(1, 1), 4);
  EXPECT_EQ(r.StepChannel(4, 1), 1);
  EXPECT_EQ(r.StepChannel(1, -1), 4);
  EXPECT_EQ(r.StepChannel(4, -1), 1);
  // A stored event or marker channel, or one the file lacks, shows the first waveform.
  for (int stored : {2, 3, 0, -1, 9}) EXPECT_EQ(r.ShownChannel(stored), 1) << stored;
  EXPECT_EQ(r.ShownChannel(4), 4);
}

TEST(SonReader, BlocksAreReadInChainOrder) {
  TSonReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kSon / "standard.smr", error)) << error;
  for (int ch : {1, 4}) {
    std::string warning;
    const auto v = Raw(r, ch, &warning);
    // Channel 1 holds 5000 samples at 10 kHz and channel 4 holds 2500 at 5 kHz, both read back
    // sample for sample through their block chains.
    ASSERT_EQ(v.size(), ch == 1 ? 5000u : 2500u);
    for (std::size_t i = 0; i < v.size(); ++i)
      ASSERT_EQ(v[i], Sample(static_cast<std::int64_t>(i), ch)) << ch << " " << i;
    // A complete chain leaves the stream warning empty.
    EXPECT_EQ(warning, "");
  }
  // The preview: the first 4000 of channel 1, all 2500 of channel 4, none of the others.
  std::vector<std::vector<double>> preview;
  ASSERT_TRUE(r.ReadPreview(preview, error)) << error;
  // The preview has one vector per channel, so its size is the channel count of 4, with empty
  // vectors at the non-waveform indices.
  ASSERT_EQ(preview.size(), 4u);
  ASSERT_EQ(preview[0].size(), 4000u);
  EXPECT_EQ(preview[3].size(), 2500u);
  EXPECT_TRUE(preview[1].empty());
  for (std::size_t i = 0; i < 4000; ++i)
    ASSERT_EQ(preview[0][i], Sample(static_cast<std::int64_t>(i), 1)) << i;
  // Physical values: sample × scale × 10 / 65535 + offset.
  const auto p = test::PhysicalValues(r, 4);
  // For example, Sample(0, 4) = -6000 gives -6000 × 25 / 65535 + 0.5 ≈ -1.789.
  EXPECT_NEAR(p[0], Sample(0, 4) * 2.5 * 10 / 65535 + 0.5, 1e-12);
}

TEST(SonReader, ConversionMapsTheCalibratedRange) {
  test::TestFolder dir;
  TSonReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kSon / "standard.smr", error)) << error;
  TViewSettings view;
  auto w = test::Converted(r, 1, view, dir / "Temp1.tmp", 10000);
  ASSERT_EQ(w.size(), 5000u);
  // Scale 1, offset 0, gain 1: 6553 gives 4096 × 0.99995 / 10.
  EXPECT_EQ(w[0], 410);
  for (std::size_t i = 0; i < w.size(); ++i)
    ASSERT_EQ(w[i], Round(4096.0 * Sample(static_cast<std::int64_t>(i), 1) * 10 / 65535 / 10));
  // Gain, inversion and the zero line (R = 25 on channel 4, offset 0.5 not gained).
  view.gain = 2;
  view.invert = true;
  view.zeroAdjust = 10;
  w = test::Converted(r, 4, view, dir / "Temp1.tmp", 5000);
  ASSERT_EQ(w.size(), 2500u);
  for (std::size_t i = 0; i < w.size(); i += 97) {
    // Gain 2 multiplies the inverted sample only; the 0.5 offset and the zero line of 10 % of 25
    // (2.5) are added after it. At i = 0: 2 × 2.2889 + 3 = 7.5777, and 4096 × 7.5777 / 25 ≈
    // 1241.5, which rounds to 1242.
    const double y = 2 * -Sample(static_cast<std::int64_t>(i), 4) * 2.5 * 10 / 65535 + 0.5 + 2.5;
    EXPECT_EQ(w[i], Round(4096 * y / 25)) << i;
  }
}

// A chain that returns to an earlier block must end (ctest also guards this
// test with a timeout of its own).
TEST(SonChain, DamagedChainsEndWithAWarningAndKeepTheSamplesBefore) {
  const struct {
    const char* file;
    std::size_t samples;
    const char* warning;
  } cases[] = {
      {"cyclic.smr", 4000, "returns to the block at byte"},
      {"leads_out.smr", 3000, "leads to byte 99999999, outside the data of the file"},
      {"into_headers.smr", 2000, "leads to byte 100, outside the data of the file"},
      {"huge_items.smr", 2000, "claims 30000 samples; the channel holds at most 1000"},
      {"cut_data.smr", 3123, "The file ends inside a data block of channel 1."},
  };
  for (const auto& c : cases) {
    test::TestFolder dir;
    TSonReader r;
    std::string error;
    ASSERT_TRUE(r.Open(kSon / c.file, error)) << c.file << ": " << error;
    std::vector<std::vector<double>> preview;
    ASSERT_TRUE(r.ReadPreview(preview, error)) << c.file;
    // The preview keeps the samples read before the damage, capped at its 4000.
    EXPECT_EQ(preview[0].size(), std::min<std::size_t>(c.samples, 4000)) << c.file;
    // Conversion with default settings still succeeds; the damage is only reported in
    // streamWarning.
    const TConversionResult res = ConvertChannel(r, 1, {}, dir / "Temp1.tmp", {});
    ASSERT_TRUE(res.ok) << c.file << ": " << res.message;
    EXPECT_EQ(res.samples, static_cast<std::int64_t>(c.samples)) << c.file;
    EXPECT_NE(res.streamWarning.find(c.warning), std::string::npos)
        << c.file << ": " << res.streamWarning;
    EXPECT_NE(res.streamWarning.find(std::to_string(c.samples) + " samples before it"),
              std::string::npos)
        << res.streamWarning;
    const auto w = test::ReadWords(dir / "Temp1.tmp");
    // The written file holds four words beyond the samples that were converted.
    ASSERT_EQ(w.size(), c.samples + 4);
    for (std::size_t i = 0; i < c.samples; ++i)
      ASSERT_EQ(w[i], Round(4096.0 * Sample(static_cast<std::int64_t>(i), 1) / 65535)) << i;
  }
}

TEST(SonReader, DamagedHeadersAndCountsGiveAMessageAndNoSampleFile) {
  const struct {
    const char* file;
    const char* message;
  } opens[] = {
      {"cut_file_header.smr", "The SON file ends inside its file header."},
      {"cut_channel_header.smr", "The SON file ends inside its channel headers."},
      {"zero_channels.smr", "The SON file header names 0 channels; a SON file holds 1 to 32."},
      {"huge_channels.smr", "The SON file header names 1000 channels; a SON file holds 1 to 32."},
      {"no_waveform.smr", "The SON file holds no waveform channel to show or convert."},
  };
  for (const auto& c : opens) {
    TSonReader r;
    std::string error;
    // Each of these headers is refused at Open with the exact message, before any sample is read.
    EXPECT_FALSE(r.Open(kSon / c.file, error)) << c.file;
    EXPECT_EQ(error, c.message) << c.file;
  }
  const struct {
    const char* file;
    const char* message;
  } conversions[] = {
      {"huge_first.smr", "The recording holds no samples of this channel to convert."},
      {"scale0.smr", "The scale of channel 1 is 0 or no number: its samples cannot be converted."},
  };
  for (const auto& c : conversions) {
    test::TestFolder dir;
    // A file from earlier work stands at the output path, so the check below shows that a refused
    // conversion leaves no file there at all.
    test::WriteFile(dir / "Temp1.tmp", "an earlier recording");
    TSonReader r;
    std::string error;
    ASSERT_TRUE(r.Open(kSon / c.file, error)) << c.file << ": " << error;
    const TConversionResult res = ConvertChannel(r, 1, {}, dir / "Temp1.tmp", {});
    EXPECT_FALSE(res.ok) << c.file;
    EXPECT_EQ(res.message, c.message) << c.file;
    EXPECT_FALSE(fs::exists(dir / "Temp1.tmp")) << c.file;
  }
}

TEST(SonReader, InformationWindowRows) {
  TSonReader r;
  std::string error;
  ASSERT_TRUE(r.Open(kSon / "standard.smr", error)) << error;
  EXPECT_EQ(r.InfoCaption(), "SMR File Information - standard.smr");
  const auto rows = r.FileInfoRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].title, "Created (Date/Time)");
  // The creation row's value holds a run of seven blanks.
  EXPECT_NE(rows[0].value.find("       "), std::string::npos);
  EXPECT_EQ(rows[1].value, "generated");
  EXPECT_EQ(rows[2].value, "4");
  // The numbers keep their '.' in a decimal-comma locale.
  for (const char* locale : test_support::kNumberLocales) {
    ENTER_NUMBER_LOCALE(locale);
    const auto memo = r.InfoComments();
    // Ten lines per channel for four channels: channel 2 starts at index 10, so its data type is
    // at 13; channel 3's is at 23; channel 4's scale and offset are at 36 and 37.
    ASSERT_EQ(memo.size(), 40u);
    EXPECT_EQ(memo[0], "Channel: \t\t1");
    EXPECT_EQ(memo[4], "Sampling rate: \t10000.00 Hz");
    EXPECT_EQ(memo[13], "Data Type: \tEventRise");
    EXPECT_EQ(memo[23], "Data Type: \tMarker");
    EXPECT_EQ(memo[36], "Scale: \t\t2.5");
    EXPECT_EQ(memo[37], "Offset: \t\t0.5");
    // Offset 0.5 ± 12.5 gives the range -12 to 13.
    EXPECT_EQ(memo[38], "Range: \t\t-12 to 13 V");
  }
}

// ---- Real ECG: the first minute of MIT-BIH record 100 written as SON ----

void Put(std::string& s, std::size_t at, const void* v, std::size_t n) {
  std::memcpy(s.data() + at, v, n);  // the build machine is little-endian, as the file
}
template <typename T>
void Put(std::string& s, std::size_t at, T v) {
  // The assertion stops the build on a big-endian machine, where copying the value's bytes would
  // put them in the wrong order for the file.
  static_assert(std::endian::native == std::endian::little);
  Put(s, at, &v, sizeof v);
}

// One waveform channel at the ideal rate (divide 0), scale 1, in blocks of
// 1000 samples stored in reverse, so the chain runs backwards through the file.
std::string SonFile(const std::vector<std::int16_t>& samples, float rateHz) {
  const std::size_t perBlock = 1000, blocks = (samples.size() + perBlock - 1) / perBlock;
  // The channel header of the one channel starts at byte 512, and the data blocks follow these 652
  // bytes.
  std::string f(512 + 140, '\0');
  Put<std::int16_t>(f, 0, 5);
  // This is the identification text that Check looks for.
  Put(f, 2, "(C) CED 87", 10);
  Put<std::uint16_t>(f, 20, 1);
  Put<std::uint16_t>(f, 22, 1);
  Put<std::int16_t>(f, 30, 1);
  std::vector<std::size_t> at(blocks);
  std::size_t p = f.size();
  // The loop counts b down from blocks - 1 to 0, so the last block is placed first, straight after
  // the headers.
  for (std::size_t b = blocks; b-- > 0;) {
    at[b] = p;
    // Each block takes a 20-byte header plus 2 bytes per sample. For one minute at 360 Hz, 21600
    // samples make 22 blocks; block 21 holds 600 samples and sits at 652, and block 20 follows at
    // 1872.
    p += 20 + 2 * std::min(perBlock, samples.size() - b * perBlock);
  }
  f.resize(p);
  const std::size_t h = 512;
  // The header is given block 0 (the last in the file) and block blocks - 1 (the first after the
  // headers).
  Put<std::int32_t>(f, h + 6, static_cast<std::int32_t>(at[0]));
  Put<std::int32_t>(f, h + 10, static_cast<std::int32_t>(at[blocks - 1]));
  Put<std::int16_t>(f, h + 14, static_cast<std::int16_t>(blocks));
  Put<std::int16_t>(f, h + 24, static_cast<std::int16_t>(perBlock));
  // A length byte of 4 goes before the four characters, which the reader returns as the channel
  // id.
  Put<std::uint8_t>(f, h + 108, 4);
  Put(f, h + 109, "MLII", 4);
  Put<float>(f, h + 118, rateHz);
  Put<std::int16_t>(f, h + 122, 1);
  Put<float>(f, h + 124, 1.0f);
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t n = std::min(perBlock, samples.size() - b * perBlock);
    // Each block links back to the block before it in chain order and forward to the next, with -1
    // at both ends. Starting from the header's block 0, the forward links lead toward the start of
    // the file.
    Put<std::int32_t>(f, at[b], b ? static_cast<std::int32_t>(at[b - 1]) : -1);
    Put<std::int32_t>(f, at[b] + 4, b + 1 < blocks ? static_cast<std::int32_t>(at[b + 1]) : -1);
    Put<std::int16_t>(f, at[b] + 18, static_cast<std::int16_t>(n));
    Put(f, at[b] + 20, samples.data() + b * perBlock, 2 * n);
  }
  return f;
}

TEST(SonReader, FirstMinuteOfMitdb100IsDetected) {
  const fs::path mitdb = fs::path(SHARED_DATA_DIR) / "mitdb";
  // Without the shared MIT-BIH files the test is skipped rather than failed.
  if (!fs::exists(mitdb / "100.hea") || !fs::exists(mitdb / "100.atr"))
    GTEST_SKIP() << "shared data missing: mitdb/100";
  test::TestFolder dir;
  // The MIT reader's values of MLII (ADC zero removed), first minute.
  TMitReader mit;
  std::string error;
  ASSERT_TRUE(mit.Open(mitdb / "100.hea", error)) << error;
  std::vector<std::int16_t> minute;
  std::int64_t total = 0;
  ASSERT_TRUE(mit.StreamChannel(
      1, total,
      [&](double v) {
        // Streaming continues to the end of the record, but only the first 60 × 360 = 21600 values
        // are kept.
        if (minute.size() < 60 * 360) minute.push_back(static_cast<std::int16_t>(v));
      },
      error));
  ASSERT_EQ(minute.size(), 60u * 360);
  test::WriteFile(dir / "100.smr", SonFile(minute, 360));

  TSonReader son;
  ASSERT_TRUE(son.Check(dir / "100.smr").ok);
  ASSERT_TRUE(son.Open(dir / "100.smr", error)) << error;
  EXPECT_EQ(son.Channel(1).id, "MLII");
  // The MIT path converts at gain 4; SON's gain 64 maps one step to 64 × 4096 / 65535 ≈ 4.
  TViewSettings view;
  view.gain = 64;
  const auto w = test::Converted(son, 1, view, dir / "Temp4.tmp", 360);
  ASSERT_EQ(w.size(), minute.size());
  int off = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    ASSERT_EQ(w[i], Round(64 * 4096.0 * minute[i] / 65535)) << i;
    // Since 64 × 4096 / 65535 ≈ 4.00006, each word stays within 1 of 4 × raw over this record's
    // values; e.g. raw -200 gives -800.01, which rounds to -800.
    off += std::abs(w[i] - 4 * minute[i]) > 1;
  }
  EXPECT_EQ(off, 0);

  auto st =
      FilterTempFile(FilterType::BandPass, 0, 0.5, 40, dir / "Temp4.tmp", dir / "Temp1.tmp", 500);
  ASSERT_TRUE(st.Filtered) << st.Message;
  DetectionOptions opt;
  opt.settings = DefaultStandardDetector(false);
  // 360 / 500 = 0.72, the recording's rate over the 500 passed to the filter.
  opt.rateFactor = 360 / 500.0;
  const auto result = Data2RR(dir / "Temp1.tmp", dir / "Temp.tmp", opt);
  ASSERT_TRUE(result.ok) << result.message;
  RRFileContent rr;
  ASSERT_TRUE(ReadRRTempFile(dir / "Temp.tmp", false, rr, error)) << error;
  std::vector<double> det, ref;
  for (const auto& l : rr.lines) det.push_back(l.timeMs / 1000.0);
  for (auto s : test::ReadBeatAnnotations(mitdb / "100.atr"))
    if (s < 60 * 360) ref.push_back(static_cast<double>(s) / 360.0);
  // The printed line reads the 10 as seconds, after which beats are scored.
  const test::Score score = test::ScoreBeats(ref, det, 0.150, 10);
  std::printf(
      "MIT-BIH 100, first minute as SON: %zu reference beats, %zu detected; after 10 s "
      "Se %.2f %%, +P %.2f %% (%d of %d)\n",
      ref.size(), det.size(), score.Se(), score.PP(), score.tp, score.tp + score.fn);
  EXPECT_GE(score.Se(), 98.0);
  EXPECT_GE(score.PP(), 98.0);
}

}  // namespace
}  // namespace prep
