/*
 * Adapts the MIT record code to the reader interface. Open loads the record and builds one channel
 * per signal, and it must run before the other methods because they read record_. ReadPreview and
 * StreamChannel each open their own MitSignalFile through OpenSignals, starting from the first
 * frame. OutputValue applies the view settings, and the info rows present the header fields.
 */
#include "prep/readers/MitReader.h"

namespace prep {

TReaderCheck TMitReader::Check(const fs::path& file) const {
  const MitCheckResult r = CheckMitHeaderFile(file);
  TReaderCheck c;
  c.ok = r.ok;
  c.detail = r.detail;
  return c;
}

bool TMitReader::Open(const fs::path& file, std::string& error) {
  file_ = file;
  // Cleared before opening, so a failed open leaves no channels.
  channels_.clear();
  if (!OpenMitRecord(file, record_, error)) return false;
  for (const auto& s : record_.header.signalHeaders) {
    TReaderChannel c;
    c.id = s.description;
    // Every channel receives the same text, the record's first comment line.
    c.comment = record_.header.comments.empty() ? std::string() : record_.header.comments.front();
    c.rateHz = record_.header.samplingFrequency;
    c.sampleCount = record_.header.sampleCount;
    channels_.push_back(c);
  }
  return true;
}

bool TMitReader::OpenSignals(MitSignalFile& file, std::string& error) const {
  std::vector<int> initial;
  for (const auto& s : record_.header.signalHeaders) initial.push_back(s.initialValue);
  // The header's sample count becomes the declared frame count that ShortFileMessage compares
  // against.
  return file.Open(record_.dataFile, record_.format, record_.header.signalCount, initial, error,
                   record_.header.sampleCount);
}

bool TMitReader::ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) {
  MitSignalFile file;
  if (!OpenSignals(file, error)) return false;
  const auto n = static_cast<std::size_t>(ChannelCount());
  preview.assign(n, {});
  std::vector<int> frame(n);
  int read = 0;
  // Stops after PreviewLength frames or at the end of the file; a file with no frames leaves every
  // channel empty.
  for (; read < PreviewLength() && file.ReadFrame(frame); ++read)
    for (std::size_t s = 0; s < n; ++s)
      preview[s].push_back(MitReaderValue(frame[s], record_.header.signalHeaders[s]));
  // A record shorter than the preview repeats its last values to the end.
  for (auto& p : preview)
    if (!p.empty()) p.resize(static_cast<std::size_t>(PreviewLength()), p.back());
  return true;
}

bool TMitReader::StreamChannel(int channel, std::int64_t& total,
                               const std::function<void(double)>& sink, std::string& error) {
  channel = CheckedChannel(channel, ChannelCount());
  MitSignalFile file;
  if (!OpenSignals(file, error)) return false;
  total = record_.header.sampleCount;
  // The whole frame is read for each sample because all signals are interleaved in one file; only
  // entry s goes to the sink.
  const auto s = static_cast<std::size_t>(channel - 1);
  std::vector<int> frame(static_cast<std::size_t>(ChannelCount()));
  // Every frame the file holds, up to the header's count when it gives one.
  for (std::int64_t j = 0; (total <= 0 || j < total) && file.ReadFrame(frame); ++j)
    sink(MitReaderValue(frame[s], record_.header.signalHeaders[s]));
  // A data file cut short converts to a shorter record than the header and
  // the information window state; the user is told by how much.
  streamWarning_ = file.ShortFileMessage();
  // At 360 Hz, with 3600 frames read of 7200 declared, the text reports 10 s of 20 s. The hz > 0
  // test keeps the division defined.
  if (const double hz = record_.header.samplingFrequency; !streamWarning_.empty() && hz > 0)
    streamWarning_ += "\r\nThe converted recording lasts " +
                      DurationText(static_cast<double>(file.FramesRead()) / hz) + " of the " +
                      DurationText(static_cast<double>(total) / hz) + " declared.";
  return true;
}

// Scales the raw value by the view gain. Only format 8 adds the zero adjustment, taken as a
// percentage of the channel's full scale: with an adjustment of 10 and a full scale of 2000, 200
// is added. The sign is then inverted if the view asks for it.
double TMitReader::OutputValue(double raw, int channel, const TViewSettings& view) const {
  const auto& s = record_.header.signalHeaders.at(Index(channel));
  double y = raw * view.gain;
  if (s.format == 8) y += view.zeroAdjust * Scale(channel).fullScale / 100.0;
  return view.invert ? -y : y;
}

std::vector<TInfoRow> TMitReader::FileInfoRows() const {
  const auto& h = record_.header;
  return {{"Created (date)", h.baseDate},
          {"Created (time)", h.baseTime},
          {"Number of channels", std::to_string(h.signalCount)},
          {"Sampling frequency", NumberText(h.samplingFrequency) + " Hz"}};
}

// The duration is the sample count over the frequency, for example 720000 samples at 360 Hz give
// 2000 s. It is 0 when the frequency is not positive.
std::vector<TInfoRow> TMitReader::ChannelInfoRows(int channel) const {
  const auto& h = record_.header;
  const auto& s = h.signalHeaders.at(Index(channel));
  const std::string type = s.format == 212 ? "Format212" : "Format " + std::to_string(s.format);
  return {{"Channel ID", s.description},
          {"ADC gain", s.adcGain},
          {"Resolution", s.resolution + " bit"},
          {"Number of samples", std::to_string(h.sampleCount)},
          {"Data type", type},
          {"Duration (h:m:s)",
           DurationText(h.samplingFrequency > 0 ? h.sampleCount / h.samplingFrequency : 0)}};
}

}  // namespace prep
