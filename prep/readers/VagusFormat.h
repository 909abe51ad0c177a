#pragma once
// Recordings of a battery of autonomic tests: a header of fixed layout (the
// tests with their codes and sizes, the channel names), then interleaved
// signed 16-bit frames at 256 Hz. An event file beside the recording counts
// the events of each test; every test becomes a marker at its start.
#include <cstdint>
#include <string>
#include <vector>

#include "prep/handover/HandOverFiles.h"
#include "prep/readers/ReaderFrame.h"

namespace prep {

// The name of a test code as the marker lines and the information window
// show it, padded with blanks to its stored length; empty for codes without
// a name.
std::string VagusTestName(int code);

struct VagusTest {
  std::string code;  // decimal, at most 3 characters
  std::string name;  // padded
  double sizeS = 0;
  int events = 0;
};

struct VagusHeader {
  std::string product;  // 12 characters as stored
  std::string patient;  // without #0, "|" as a blank
  std::string battery;  // without #0
  int channelCount = 0;
  std::vector<VagusTest> tests;
  std::vector<std::string> channelNames;
  std::int64_t frames = 0;  // whole frames
  bool partialFrame = false;
};

bool ReadVagusHeader(const fs::path& file, VagusHeader& header, std::string& error);

// The event counts of `tests` tests from the runs of equal test numbers in
// the event file (all 0 when it cannot be read; runs past the tests are
// ignored). False when there is no event file.
bool CountVagusEvents(const fs::path& eventFile, std::vector<VagusTest>& tests);

// The event file of a recording: its name without the last three characters,
// then "evn".
fs::path VagusEventFile(const fs::path& recording);

class TVagusReader : public TRecordingReader {
 public:
  static constexpr int kRateHz = 256;
  static constexpr int kDataStart = 629;
  static constexpr int kMaxChannels = 16;
  static constexpr int kMaxTests = 16;

  std::string Title() const override { return "VAGUS Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  // Parses the header and counts the events.
  bool Open(const fs::path& file, std::string& error) override;
  TPreviewScale Scale(int) const override { return {-5, 5, 5}; }
  int PreviewStride() const override { return 2; }
  // No minimum length: a short recording shows what it holds.
  bool LongEnough() const override { return header_.frames > 0; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  // The sample file holds the scaled values themselves, not mapped to 2048.
  double OutputValue(double raw, int channel, const TViewSettings& view) const override;
  // One marker per test at its start, into both marker files.
  std::string WriteMarkers(const fs::path& workFolder, int samplingRateHz) override;
  std::string MarkerFileName() const override;

  std::string InfoCaption() const override;
  std::vector<TInfoRow> FileInfoRows() const override;
  std::vector<TInfoRow> ChannelInfoRows(int channel) const override;
  std::vector<std::string> InfoComments() const override;

  const VagusHeader& Header() const { return header_; }
  // The marker lines of the tests (time in ms, label).
  std::vector<MarkerLine> MarkerLines() const;

 private:
  // Streams `frames` frames from the first: one channel, or with channel 0
  // every sample in frame order.
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error, std::int64_t frames);

  VagusHeader header_;
  bool eventFile_ = false;
};

}  // namespace prep
