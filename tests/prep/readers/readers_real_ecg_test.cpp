// Real ECG through the CODAS and DSI Ponemah readers: the first minute of
// MIT-BIH record 100, decoded by the MIT core, is written at run time as a
// CODAS file, as DSI binary files of the two extended layouts and as a DSI
// ASCII export (360 Hz, both leads). Each reader must give back the samples
// of the MIT path (its lead times the gain 4), and the detector must find
// the annotated beats in what the reader converted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "prep/core/TestFolder.h"
#include "prep/readers/CodasFormat.h"
#include "prep/readers/DsiAsciiFormat.h"
#include "prep/readers/DsiFormat.h"
#include "prep/readers/FilterAndDetect.h"
#include "prep/readers/MitFormat.h"
#include "prep/readers/MitScoring.h"
#include "prep/readers/ReaderTestFiles.h"

namespace prep {
namespace {

const fs::path kMitdb = fs::path(SHARED_DATA_DIR) / "mitdb";
constexpr int kRate = 360;
constexpr int kFrames = 60 * kRate;
constexpr double kGain = 4;  // the MIT path's amplitude

// The two leads of the first minute as the MIT reader takes them (zero removed).
struct Minute {
  std::vector<std::int16_t> lead[2];
};

Minute ReadMinute() {
  Minute m;
  MitRecord rec;
  std::string error;
  EXPECT_TRUE(OpenMitRecord(kMitdb / "100.hea", rec, error)) << error;
  std::vector<int> initial;
  for (const auto& s : rec.header.signalHeaders) initial.push_back(s.initialValue);
  MitSignalFile f;
  EXPECT_TRUE(f.Open(rec.dataFile, rec.format, rec.header.signalCount, initial, error)) << error;
  std::vector<int> frame(static_cast<std::size_t>(rec.header.signalCount));
  while (m.lead[0].size() < kFrames && f.ReadFrame(frame))
    for (int s = 0; s < 2; ++s)
      m.lead[s].push_back(static_cast<std::int16_t>(
          MitReaderValue(frame[static_cast<std::size_t>(s)], rec.header.signalHeaders[s])));
  return m;
}

template <typename T>
void Put(std::string& b, std::size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}
template <typename T>
void Append(std::string& b, T v) {
  b.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// CODAS: both leads × 16, range byte 0 (5000 / 1), no markers.
std::string Codas(const Minute& m) {
  const std::size_t h = 110 + 2 * 36 + 2;
  std::string b(h, '\0');
  Put<std::uint16_t>(b, 0, 2);
  b[5] = 36;
  Put<std::uint16_t>(b, 6, static_cast<std::uint16_t>(h));
  Put<std::uint32_t>(b, 8, kFrames * 4);
  Put<double>(b, 28, 1.0 / kRate);
  Put<std::uint32_t>(b, 36, 1000000000);
  std::memcpy(b.data() + 110 + 24, "mV", 2);
  Put<std::uint16_t>(b, h - 2, 0x8001);
  for (int i = 0; i < kFrames; ++i)
    for (const auto& lead : m.lead)
      Append<std::int16_t>(b, static_cast<std::int16_t>(16 * lead[i]));
  return b;
}

// DSI binary, extended layouts (kind 2 or 3): both leads enabled, scale 1,
// blocks of one second.
std::string Dsi(const Minute& m, int kind) {
  const std::size_t shift = kind == 2 ? 0 : 8;
  std::string b(195 + shift, '\0');
  const unsigned char sig2[] = {0xA5, 0x55, 0x55, 0xAA}, sig3[] = {0xAA, 0x55, 0x55, 0xAA};
  std::memcpy(b.data(), kind == 2 ? sig2 : sig3, 4);
  b[4] = 5;
  b[5] = 3;
  Put<std::uint16_t>(b, 6, 2004);
  Put<float>(b, 180 + shift, static_cast<float>(kRate));
  Put<std::uint16_t>(b, 193 + shift, 2);
  for (int ch = 0; ch < 2; ++ch) {
    Append<std::uint8_t>(b, 1);
    Append<std::int8_t>(b, 0);
    Append<std::uint16_t>(b, 1);
    Append<float>(b, 0);
    Append<float>(b, 0);
  }
  for (int ch = 0; ch < 2; ++ch) {
    Append<std::int16_t>(b, 0);
    Append<std::int16_t>(b, 0);
    Append<float>(b, 1);
    b.append(ch == 0 ? "MLII" : "V5", ch == 0 ? 4 : 2).append(ch == 0 ? 5 : 7, '\0');
  }
  for (int start = 0; start < kFrames; start += kRate) {
    Append<std::uint32_t>(b, 0);
    Append<std::uint32_t>(b, 0);
    Append<std::uint64_t>(b, 0);
    Append<std::uint32_t>(b, kRate * 4);
    b.append(2 * 2 + 2, '\0');
    for (int i = start; i < start + kRate; ++i)
      for (const auto& lead : m.lead) Append<std::int16_t>(b, lead[i]);
  }
  Put<std::uint64_t>(b, 56, b.size());
  // One trailer record: the duration, 60 s in ns.
  Append<std::uint8_t>(b, 0);
  b.append(8, '\0');
  Append<std::uint64_t>(b, 60ULL * 1000000000ULL);
  b.append(8, '\0');
  return b;
}

// DSI ASCII: times and both leads in mV (200 counts per mV).
std::string DsiAscii(const Minute& m) {
  std::string t =
      "Ponemah export\r\nData Conversion: ASCII\r\nTime MLII V5\r\n(s) (mV) (mV)\r\n"
      "------\r\n";
  char line[96];
  for (int i = 0; i < kFrames; ++i) {
    std::snprintf(line, sizeof line, "%.9f  %.3f  %.3f\r\n", i / double(kRate),
                  m.lead[0][i] / 200.0, m.lead[1][i] / 200.0);
    t += line;
  }
  return t;
}

TEST(ReadersOnMitdb, FirstMinuteOfRecord100InCodasAndDsiFormats) {
  if (!fs::exists(kMitdb / "100.hea") || !fs::exists(kMitdb / "100.atr"))
    GTEST_SKIP() << "shared data missing: mitdb/100";
  const Minute m = ReadMinute();
  ASSERT_EQ(m.lead[0].size(), std::size_t(kFrames));
  std::vector<double> ref;
  for (auto s : test::ReadBeatAnnotations(kMitdb / "100.atr"))
    if (s < kFrames) ref.push_back(s / double(kRate));
  ASSERT_GT(ref.size(), 60u);

  test::TestFolder dir;
  const struct {
    const char* name;
    std::string bytes;
    std::unique_ptr<TRecordingReader> reader;
  } cases[] = {{"minute.wdq", Codas(m), std::make_unique<TCodasReader>()},
               {"minute2.raw", Dsi(m, 2), std::make_unique<TDsiReader>()},
               {"minute3.raw", Dsi(m, 3), std::make_unique<TDsiReader>()},
               {"minute.ascii", DsiAscii(m), std::make_unique<TDsiAsciiReader>()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir / c.name, c.bytes);
    TRecordingReader& r = *c.reader;
    ASSERT_TRUE(r.Check(dir / c.name).ok);
    std::string error;
    ASSERT_TRUE(r.Open(dir / c.name, error)) << error;
    ASSERT_EQ(r.ChannelCount(), 2);
    std::vector<std::vector<double>> preview;
    ASSERT_TRUE(r.ReadPreview(preview, error)) << error;
    for (int lead = 0; lead < 2; ++lead) {
      // The Ponemah readers scale by the preview's peak R: 1024 × g × x / R.
      // The gain that turns their x into the MIT path's counts:
      const double toCounts = std::string(c.name).ends_with(".ascii") ? 200.0 : 1.0;  // x per count
      const bool peakScaled = !std::string(c.name).ends_with(".wdq");
      TViewSettings view;
      view.gain = peakScaled ? kGain * r.Scale(lead + 1).fullScale / 4 / 1024 * toCounts : kGain;
      const auto w = test::Converted(r, lead + 1, view, dir / "Temp4.tmp", kRate);
      ASSERT_EQ(w.size(), std::size_t(kFrames));
      int wrong = 0;
      for (int i = 0; i < kFrames; ++i)
        wrong += w[static_cast<std::size_t>(i)] != kGain * m.lead[lead][i];
      EXPECT_EQ(wrong, 0) << "lead " << lead + 1;
      if (lead != 0) continue;
      const auto det = test::FilterAndDetect(dir.path(), kRate);
      const test::Score s = test::ScoreBeats(ref, det, 0.150, 10);
      std::printf("%s: %d of %d beats after 10 s found (Se %.2f %%, +P %.2f %%), %.1f ms after\n",
                  c.name, s.tp, s.tp + s.fn, s.Se(), s.PP(), s.MeanOffsetMs());
      EXPECT_GE(s.Se(), 98.0);
      EXPECT_GE(s.PP(), 98.0);
    }
  }
}

}  // namespace
}  // namespace prep
