/*
 * Gives every recording reader its shared behaviour and holds the routines the reader window and
 * the conversion run around it. The channel helpers step through channels and fall back to the
 * first that Selectable allows. The default output mapping applies scale, offset, gain, zero line
 * and a factor taken from the preview's full scale. DisplayBuffer and PreviewCurve prepare what
 * the window draws. ConvertChannel deletes the old target, streams one channel through the reader
 * into a SampleFileWriter a block at a time, clips and rounds, then appends the rate trailer and
 * commits; TBlockReader gives readers buffered, bounds-checked reads.
 */
#include "prep/readers/ReaderFrame.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "prep/core/Variable.h"
#include "prep/handover/HandOverFiles.h"
#include "shared/Numbers.h"

namespace prep {

// Every channel gets the same rate and count, with units, comment, scale 1 and offset 0 at their
// defaults; a count below 1 gives an empty list.
std::vector<TReaderChannel> NumberedChannels(int count, double rateHz, std::int64_t samples) {
  std::vector<TReaderChannel> channels;
  for (int c = 1; c <= count; ++c) {
    TReaderChannel ch;
    ch.id = std::to_string(c);
    ch.rateHz = rateHz;
    ch.sampleCount = samples;
    channels.push_back(ch);
  }
  return channels;
}

bool TRecordingReader::LongEnough() const {
  // Only channel 1 is measured, against the reader's own PreviewLength.
  return ChannelCount() > 0 && Channel(1).sampleCount >= PreviewLength();
}

int TRecordingReader::FirstSelectable() const {
  for (int ch = 1; ch <= ChannelCount(); ++ch)
    if (Selectable(ch)) return ch;
  // 0 means no channel may be chosen; ShownChannel then falls back to 1.
  return 0;
}

int TRecordingReader::ShownChannel(int channel) const {
  return Selectable(channel) ? channel : std::max(1, FirstSelectable());
}

int TRecordingReader::StepChannel(int channel, int step) const {
  // Bounded by the channel count, so a file with nothing to choose cannot spin forever.
  int ch = channel;
  for (int i = 0; i < ChannelCount(); ++i) {
    // Example with 3 channels where only 2 may be chosen, stepping up from 3: 3 wraps to 1
    // (refused), then 2 is returned; after ChannelCount tries with no hit, the shown channel is
    // kept.
    ch = step > 0 ? NextChannel(ch, ChannelCount()) : PreviousChannel(ch, ChannelCount());
    if (Selectable(ch)) return ch;
  }
  return ShownChannel(channel);
}

double TRecordingReader::OutputFactor(int channel) const {
  // The top of the preview axis becomes 2048 in the sample file.
  const double f = Scale(channel).fullScale;
  // A zero full scale leaves values unscaled instead of dividing by zero; the default fullScale
  // 4096 gives a factor of 0.5.
  return f != 0 ? 2048.0 / f : 1.0;
}

double TRecordingReader::OutputValue(double raw, int channel, const TViewSettings& view) const {
  const TReaderChannel& c = Channel(channel);
  // Inversion negates raw only, before scale and offset, so the offset is never negated.
  const double v = (view.invert ? -raw : raw) * c.scale + c.offset;
  // The zero line is a percent of full scale, added after the gain so the gain never moves it:
  // zeroAdjust 25 with fullScale 4096 adds 1024 before the factor.
  const double zero = view.zeroAdjust * Scale(channel).fullScale / 100.0;
  return (v * view.gain + zero) * OutputFactor(channel);
}

void TRecordingReader::OutputValues(const double* raw, std::size_t n, int channel,
                                    const TViewSettings& view, double* out) const {
  // ConvertChannel calls only this block form, so a reader that overrides it must give the same
  // values OutputValue would.
  for (std::size_t i = 0; i < n; ++i) out[i] = OutputValue(raw[i], channel, view);
}

// By default there are no markers, so nothing is written and no warning is returned.
std::string TRecordingReader::WriteMarkers(const fs::path&, int) { return {}; }

std::vector<TInfoRow> TRecordingReader::HeaderFacts(int channel) const {
  std::vector<TInfoRow> rows{{"Num. of channels:", ""},
                             {"Sampling rate:", ""},
                             {"Channel ID:", ""},
                             {"Units text:", ""},
                             {"Comment text:", ""}};
  // With no channels the captions come back with empty values, so the grid keeps its five rows.
  if (ChannelCount() == 0) return rows;
  const TReaderChannel& c = Channel(channel);
  rows[0].value = std::to_string(ChannelCount());
  rows[1].value = NumberText(c.rateHz) + " Hz";
  rows[2].value = c.id;
  rows[3].value = c.units;
  rows[4].value = c.comment;
  return rows;
}

std::vector<double> DisplayBuffer(const std::vector<double>& raw, const TReaderChannel& channel,
                                  bool filter, double lowCutoff, double highCutoff) {
  std::vector<double> out(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) out[i] = raw[i] * channel.scale;
  // Without filtering, values, or a positive rate to derive the sample interval from, the scaled
  // values are returned as they are.
  if (!filter || out.empty() || channel.rateHz <= 0) return out;
  // Only the first FilterPreviewCapacity values pass the filter; any beyond keep their scaled
  // values.
  const int n = static_cast<int>(std::min<std::size_t>(out.size(), FilterPreviewCapacity));
  // The filter delivers whole 16-bit steps; the values are brought to half
  // that range for it, so a step is far below what the preview can show.
  double peak = 0;
  for (int i = 0; i < n; ++i) peak = std::max(peak, std::abs(out[i]));
  // Example: peak 8192 gives k = 2, so values reach ±16384; a zero or non-finite peak leaves k at
  // 1.
  const double k = peak > 0 && std::isfinite(peak) ? 16384.0 / peak : 1.0;
  // The filter's input and output arrays are used from index 1, hence i + 1.
  for (int i = 0; i < n; ++i) FilterInput[static_cast<std::size_t>(i + 1)] = out[i] * k;
  const FilterStatus st =
      FilterBuffer(FilterType::BandPass, n, 0, lowCutoff, highCutoff, 1.0 / channel.rateHz);
  // When the filter reports no result, out keeps the unfiltered scaled values.
  if (st.Filtered)
    for (int i = 0; i < n; ++i) out[i] = FilterOutput[static_cast<std::size_t>(i + 1)] / k;
  return out;
}

TPreviewCurve PreviewCurve(const TRecordingReader& reader, int channel,
                           const std::vector<double>& display, const TViewSettings& view) {
  TPreviewCurve curve;
  const TReaderChannel& c = reader.Channel(channel);
  // A missing rate falls back to 1 Hz so the times stay finite.
  const double rate = c.rateHz > 0 ? c.rateHz : 1;
  curve.zeroLine = view.zeroAdjust * reader.Scale(channel).fullScale / 100.0;
  // The zero line spans the whole preview length even when fewer values are drawn.
  curve.endS = reader.PreviewLength() / rate;
  const std::size_t stride = static_cast<std::size_t>(std::max(1, reader.PreviewStride()));
  // A preview of whole blocks may hold more than is drawn.
  const std::size_t drawn =
      std::min(display.size(), static_cast<std::size_t>(std::max(0, reader.PreviewLength())));
  for (std::size_t i = 0; i < drawn; i += stride) {
    const double v = view.invert ? -display[i] : display[i];
    // Times start at 1 / rate, not at zero: at 500 Hz the first value sits at 0.002 s.
    curve.x.push_back(static_cast<double>(i + 1) / rate);
    curve.y.push_back((v + c.offset) * view.gain + curve.zeroLine);
  }
  return curve;
}

int CheckedChannel(int channel, int channelCount) {
  // A stored channel of 0 or below, or beyond the recording, shows channel 1.
  return channel < 1 || channel > channelCount ? 1 : channel;
}

// With 4 channels, 4 gives 1; a count of 0 also gives 1.
int NextChannel(int channel, int channelCount) { return channel >= channelCount ? 1 : channel + 1; }

int PreviousChannel(int channel, int channelCount) {
  // Channel 1 wraps to the last channel, and a count of 0 or below still gives 1.
  return channel <= 1 ? std::max(1, channelCount) : channel - 1;
}

int StepZeroAdjust(int zeroAdjust, int step) {
  // A step of any size moves by exactly one; at ±100 the value stays.
  if (step > 0 && zeroAdjust < 100) return zeroAdjust + 1;
  if (step < 0 && zeroAdjust > -100) return zeroAdjust - 1;
  return zeroAdjust;
}

std::string TConversionResult::ClipWarning() const {
  // Without clipping the text is empty, so the window shows no warning.
  if (clipped == 0) return {};
  return std::to_string(clipped) + " of " + std::to_string(samples) +
         " samples were beyond the range of the sample file after scaling and were clipped.\r\n"
         "Lower the Rescale value to keep the whole signal.";
}

TConversionResult ConvertChannel(TRecordingReader& reader, int channel, const TViewSettings& view,
                                 const fs::path& target, const ProgressFn& progress) {
  TConversionResult r;
  if (reader.ChannelCount() == 0) {
    r.message = "The recording has no channel to convert.";
    return r;
  }
  const TReaderChannel& c = reader.Channel(channel);
  std::array<std::int16_t, TrailerWords> trailer{};
  // MakeTrailer may refuse the rate and fill the message; nothing is deleted or written then.
  if (!MakeTrailer(c.rateHz, trailer, r.message)) return r;
  // The trailer's first word is the rate as written, and it is reported as the sample file's rate.
  r.samplingRateHz = trailer[0];
  // An earlier recording's sample file must not survive a failed conversion.
  if (auto e = DeleteHandOverFile(target); !e.empty()) {
    r.message = e;
    return r;
  }
  // The work-folder sample file is made again from the recording after a
  // system crash: written whole through its temporary, but not fsynced.
  SampleFileWriter out;
  if (!out.Open(target, r.message, false)) return r;
  const double limit = reader.OutputLimit();
  // Raw values are gathered and mapped a block at a time: the reader takes
  // its channel's values once a block, not once a sample.
  constexpr std::size_t BlockSize = 8192;
  std::vector<double> raws, values(BlockSize);
  raws.reserve(BlockSize);
  std::vector<std::int16_t> block(BlockSize);
  // Maps the gathered raws in one OutputValues call, sets non-finite values to 0, counts and
  // clamps values beyond the limit, and rounds into 16-bit words: with limit 32767, 40000.2 counts
  // one clip and is written as 32767.
  auto flush = [&] {
    const std::size_t n = raws.size();
    reader.OutputValues(raws.data(), n, channel, view, values.data());
    for (std::size_t i = 0; i < n; ++i) {
      double y = values[i];
      if (!std::isfinite(y)) y = 0;
      if (y > limit || y < -limit) {
        ++r.clipped;
        y = std::clamp(y, -limit, limit);
      }
      // The second clamp keeps the int16 cast in range whatever OutputLimit a reader returns.
      block[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(Round(y), -32768, 32767));
    }
    out.Write(std::span<const std::int16_t>(block.data(), n));
    // Emptying raws lets the sink fill the next block from its start.
    raws.clear();
  };
  std::int64_t total = 0;
  // The start shows 0 %; the sample count at which the shown percentage
  // next moves is kept, so most samples cost a comparison, not a division.
  int shown = 0;
  std::int64_t nextShown = 0;
  if (progress) progress(0);
  // Flushes every full block of 8192, and recomputes the percentage only once the count reaches
  // nextShown: total 1000 at p 3 gives nextShown (4 × 1000 + 99) / 100 = 40, the first count at
  // which p becomes 4.
  auto sink = [&](double raw) {
    raws.push_back(raw);
    ++r.samples;
    if (raws.size() == BlockSize) flush();
    // A total of 0 skips the percentage and so the division by it.
    if (progress && total > 0 && r.samples >= nextShown) {
      const int p = static_cast<int>(std::min<std::int64_t>(100, r.samples * 100 / total));
      if (p > shown) {
        shown = p;
        progress(p);
      }
      nextShown = ((p + 1) * total + 99) / 100;
    }
  };
  // Cleared first so a warning from an earlier stream is not reported with this one.
  reader.ClearStreamWarning();
  if (!reader.StreamChannel(channel, total, sink, r.message)) return r;
  r.streamWarning = reader.StreamWarning();
  // An empty channel returns before Commit is reached.
  if (r.samples == 0) {
    r.message = "The recording holds no samples of this channel to convert.";
    return r;
  }
  // Writes the last, partial block; when the count was an exact multiple of 8192 it writes no
  // words.
  flush();
  // The trailer follows the samples and is not counted in r.samples.
  out.Write(trailer);
  if (!out.Commit(r.message)) return r;
  // 100 % is reported only after a successful commit.
  if (progress) progress(100);
  r.ok = true;
  return r;
}

// The name as it is on disk: on a case-sensitive file system another
// spelling names another file.
std::string DeleteSourceQuestion(const fs::path& source) {
  return "Do you really want to delete " + source.filename().string() + "?";
}

std::string CutDataWarning(const fs::path& file, std::int64_t converted, std::int64_t expected) {
  return "The file " + file.filename().string() +
         " ends inside its data: " + std::to_string(converted) + " of " + std::to_string(expected) +
         " samples were converted.";
}

std::string DurationText(double seconds) {
  // Negative or non-finite durations show as zero.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // The day's remainder is taken before the cast: a duration from a file's
  // header can be far beyond what an integer holds.
  double total = std::floor(seconds * 1000 + 0.5);
  if (!std::isfinite(total)) total = 0;
  // Only the time within one day is shown: 90000 s gives 01 : 00 : 00.000.
  const auto ms = static_cast<std::int64_t>(std::fmod(total, 86400000.0));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld : %02lld : %02lld.%03lld",
                static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
  return text;
}

// ---- Block reader ----

TBlockReader::~TBlockReader() {
  if (file_) std::fclose(file_);
}

bool TBlockReader::Open(const fs::path& path) {
  // Reopening closes the previous file first, so one reader can serve several opens.
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  // A size that cannot be read becomes 0, so every later Read of data and any Seek past 0 fail.
  size_ = ec ? 0 : static_cast<std::int64_t>(size);
  buffer_.resize(1 << 16);
  // Both buffer indices reset so no bytes of an earlier file are served.
  pos_ = end_ = 0;
  position_ = 0;
  return true;
}

bool TBlockReader::Seek(std::int64_t position) {
  if (!file_ || position < 0 || position > size_) return false;
  if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) return false;
  // The buffered bytes are dropped so the next Read refills from the new position.
  pos_ = end_ = 0;
  position_ = position;
  return true;
}

bool TBlockReader::Read(void* out, std::size_t count) {
  auto* dst = static_cast<unsigned char*>(out);
  // A read that would pass the size found at Open fails before anything is copied, so a partial
  // frame is never returned.
  if (!file_ || position_ + static_cast<std::int64_t>(count) > size_) return false;
  while (count > 0) {
    if (pos_ == end_) {
      end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
      pos_ = 0;
      if (end_ == 0) return false;
    }
    const std::size_t n = std::min(count, end_ - pos_);
    std::copy_n(buffer_.data() + pos_, n, dst);
    pos_ += n;
    dst += n;
    count -= n;
    position_ += static_cast<std::int64_t>(n);
  }
  return true;
}

bool TBlockReader::Skip(std::int64_t count) {
  if (count < 0) return false;
  const auto inBuffer = static_cast<std::int64_t>(end_ - pos_);
  // A skip within the buffered bytes only moves the indices; a longer one goes through Seek, which
  // also checks the end of the file.
  if (count <= inBuffer) {
    pos_ += static_cast<std::size_t>(count);
    position_ += count;
    return true;
  }
  return Seek(position_ + count);
}

}  // namespace prep

#include <sys/stat.h>

#include <ctime>
#include <fstream>

namespace prep {

bool FileStampText(const fs::path& file, std::string& date, std::string& time) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  std::tm tm{};
  // The modification time is shown in the local time zone.
  if (!localtime_r(&st.st_mtime, &tm)) return false;
  char d[16], t[16];
  std::strftime(d, sizeof d, "%d.%m.%Y", &tm);
  std::strftime(t, sizeof t, "%H:%M:%S", &tm);
  date = d;
  time = t;
  return true;
}

std::string ReadFileStart(const fs::path& file, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  std::string s(count, '\0');
  in.read(s.data(), static_cast<std::streamsize>(count));
  // A shorter file, or one that cannot be opened, yields only the bytes actually read, possibly
  // none.
  s.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  return s;
}

std::string NumberText(double value) { return FloatToStrDot(value); }

std::string QuotedName(const fs::path& file) {
  std::string text = "\"";
  text += file.filename().string();
  text += '"';
  return text;
}

}  // namespace prep
