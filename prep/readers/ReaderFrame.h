#pragma once
// The frame every recording reader fills: a reader parses its file's header,
// reads a preview of every channel, streams one channel for the conversion
// and names its markers; the frame turns preview values into what the reader
// window draws and streamed values into the temporary sample file, with the
// user's gain, zero-line offset and inversion. GUI-free: the reader window
// (prep/readers/qt/ReaderWindow.h) shows what these routines compute.
//
// A new format is one class derived from TRecordingReader (header, preview,
// stream, optional markers and information rows) and one row of the reader
// table in prep/readers/qt/RegisterReaders.cpp.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace prep {

namespace fs = std::filesystem;

// One channel as the window shows it. The value the window draws is
// raw × scale + offset ("physical"); inversion negates raw × scale.
struct TReaderChannel {
  std::string id;       // "Channel ID"
  std::string comment;  // "Comment text"
  std::string units;    // "Units text"
  double rateHz = 0;
  std::int64_t sampleCount = 0;
  double scale = 1;
  double offset = 0;
};
// Channels "1" .. "count", each at `rateHz` with `samples` samples: the
// columns of a recording that names none.
std::vector<TReaderChannel> NumberedChannels(int count, double rateHz, std::int64_t samples);

// The preview axis and the full scale F from which the zero-line offset is
// taken (offset = percent × F / 100).
struct TPreviewScale {
  double axisMin = -2048, axisMax = 2048;
  double fullScale = 4096;
};

// The user's settings while the window is open.
struct TViewSettings {
  double gain = 1;
  int zeroAdjust = 0;  // percent, -100..100
  bool invert = false;
  bool filter = false;
};

// One row of a file-information grid.
struct TInfoRow {
  std::string title, value;
};

// The result of the check a format-open handler makes before its window opens.
struct TReaderCheck {
  bool ok = false;
  std::string detail;  // the extra line of the information box, may be empty
  // Which kind's phrase and examples the box names (0: show no box).
  int boxKind = -1;  // -1: the handler's own kind
  // Replaces the kind's phrase in the box when set ("a ... ver. 1.01 format").
  std::string phrase;
  // With boxKind 0: an information box after the warning sound instead.
  std::string message;
};

// A channel number from the settings that the recording does not have
// becomes 1.
int CheckedChannel(int channel, int channelCount);

// Called with 0..100 while a conversion runs.
using ProgressFn = std::function<void(int percent)>;

class TRecordingReader {
 public:
  virtual ~TRecordingReader() = default;

  // The window's caption before the file name ("European Data Format - ").
  virtual std::string Title() const = 0;
  // The check of the format-open handler (only what is needed to decide).
  virtual TReaderCheck Check(const fs::path& file) const = 0;
  // Parses the header; false with a message.
  virtual bool Open(const fs::path& file, std::string& error) = 0;

  // The channels Open found; a number out of range is channel 1.
  int ChannelCount() const { return static_cast<int>(channels_.size()); }
  const TReaderChannel& Channel(int channel) const { return channels_.at(Index(channel)); }
  // Whether the user may choose the channel for a conversion; a format whose
  // files hold channels of other kinds (events, annotations) says no to those.
  virtual bool Selectable(int channel) const { return channel >= 1 && channel <= ChannelCount(); }
  // The first channel that may be chosen (0: none).
  int FirstSelectable() const;
  // A channel number as the window shows it: one that may not be chosen, or
  // lies beyond the file, becomes the first that may.
  int ShownChannel(int channel) const;
  // The next (step > 0) or previous channel that may be chosen, wrapping around.
  int StepChannel(int channel, int step) const;
  virtual TPreviewScale Scale(int channel) const = 0;

  // Preview frames per channel and every how many values one is drawn.
  virtual int PreviewLength() const { return 4000; }
  virtual int PreviewStride() const { return 1; }
  // True when the recording is long enough for a preview.
  virtual bool LongEnough() const;
  // Raw values of the first PreviewLength frames of every channel
  // (preview[channel - 1]); a channel may hold fewer.
  virtual bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) = 0;

  // Streams the raw values of one channel from its start (after any offset
  // the reader applies); `total` receives the expected count first.
  virtual bool StreamChannel(int channel, std::int64_t& total,
                             const std::function<void(double raw)>& sink, std::string& error) = 0;

  // The sample-file value of a raw value before rounding; the common mapping
  // is ((±raw × scale + offset) × gain + zero line) × OutputFactor.
  virtual double OutputValue(double raw, int channel, const TViewSettings& view) const;
  // OutputValue of raw[0..n) into out[0..n), bit for bit: the conversion maps
  // a block at a time, so a reader may take its channel's values once.
  virtual void OutputValues(const double* raw, std::size_t n, int channel,
                            const TViewSettings& view, double* out) const;
  virtual double OutputFactor(int channel) const;
  // The largest magnitude a sample-file value may take; beyond it is clipped.
  virtual double OutputLimit() const { return 32767; }

  // Writes the format's marker file after a conversion (rate in Hz of the
  // sample file). Returns a warning text, empty when all went well.
  virtual std::string WriteMarkers(const fs::path& workFolder, int samplingRateHz);
  // The marker file the handler loads afterwards; empty when the format has none.
  virtual std::string MarkerFileName() const { return {}; }

  // The file the "Delete Source File" rule acts on.
  virtual fs::path SourceToDelete() const { return file_; }

  // The header facts beside the preview, caption and value, at most five
  // rows; the common ones are the channel count, rate, id, units and comment.
  virtual std::vector<TInfoRow> HeaderFacts(int channel) const;

  // File information window.
  virtual std::string InfoCaption() const = 0;
  // The name above the first grid: the file's name unless the format has its own.
  virtual std::string InfoName() const { return file_.filename().string(); }
  virtual std::vector<TInfoRow> FileInfoRows() const = 0;
  virtual std::vector<TInfoRow> ChannelInfoRows(int channel) const = 0;
  virtual std::vector<std::string> InfoComments() const { return {}; }
  // The heading above those lines.
  virtual std::string InfoCommentsHeading() const { return "Comment:"; }

  const fs::path& File() const { return file_; }
  // What the last StreamChannel found wrong in the data it still converted
  // (a file cut inside its data, values it had to repeat); empty when nothing.
  const std::string& StreamWarning() const { return streamWarning_; }
  void ClearStreamWarning() { streamWarning_.clear(); }

 protected:
  // The 0-based place of a channel number in the reader's tables.
  std::size_t Index(int channel) const {
    return static_cast<std::size_t>(CheckedChannel(channel, ChannelCount()) - 1);
  }

  fs::path file_;
  std::vector<TReaderChannel> channels_;  // filled by Open
  std::string streamWarning_;             // set by StreamChannel, cleared before each conversion
};

// ---- Preview ----
// The displayed values of a channel: raw × scale, through the band-pass of
// the preferences when `filter` is set.
std::vector<double> DisplayBuffer(const std::vector<double>& raw, const TReaderChannel& channel,
                                  bool filter, double lowCutoff, double highCutoff);

struct TPreviewCurve {
  std::vector<double> x, y;  // s, drawn units
  double zeroLine = 0;       // the zero-line offset
  double endS = 0;           // the zero line's end
};
// The curve the window draws: (±v + offset) × gain + zero line, at i / rate.
TPreviewCurve PreviewCurve(const TRecordingReader& reader, int channel,
                           const std::vector<double>& display, const TViewSettings& view);

// The next and previous channel, wrapping around.
int NextChannel(int channel, int channelCount);
int PreviousChannel(int channel, int channelCount);
// The zero-line offset one step up or down, held within -100..100.
int StepZeroAdjust(int zeroAdjust, int step);

// ---- Conversion ----
struct TConversionResult {
  bool ok = false;
  std::string message;       // why not
  std::int64_t samples = 0;  // written, trailer not counted
  std::int64_t clipped = 0;  // values that left the sample range
  int samplingRateHz = 0;
  std::string streamWarning;  // the reader's note on damaged data it converted
  // The warning the window shows when values were clipped; empty otherwise.
  std::string ClipWarning() const;
};

// Converts one channel into `target` (written whole or not at all) with the
// trailer of its rate. A failure leaves no sample file behind and never
// touches the source.
TConversionResult ConvertChannel(TRecordingReader& reader, int channel, const TViewSettings& view,
                                 const fs::path& target, const ProgressFn& progress);

// The question of the "Ask me!" choice.
std::string DeleteSourceQuestion(const fs::path& source);

// ---- Helpers for the readers ----
// The stream warning of a file that ends inside its data.
std::string CutDataWarning(const fs::path& file, std::int64_t converted, std::int64_t expected);
// A duration in seconds as "hh : nn : ss.zzz".
std::string DurationText(double seconds);
// Reads a file in blocks; a short read is reported, never filled in.
class TBlockReader {
 public:
  TBlockReader() = default;
  ~TBlockReader();
  TBlockReader(const TBlockReader&) = delete;
  TBlockReader& operator=(const TBlockReader&) = delete;
  bool Open(const fs::path& path);
  bool Seek(std::int64_t position);
  // False at the end of the file (nothing is read then).
  bool Read(void* out, std::size_t count);
  bool Skip(std::int64_t count);
  std::int64_t Size() const { return size_; }
  std::int64_t Position() const { return position_; }

 private:
  std::FILE* file_ = nullptr;
  std::vector<unsigned char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  std::int64_t size_ = 0, position_ = 0;
};

}  // namespace prep

namespace prep {
// The file's modification date ("dd.mm.yyyy") and time ("hh:mm:ss"); false
// when the file cannot be reached.
bool FileStampText(const fs::path& file, std::string& date, std::string& time);
// The first `count` bytes of a file (fewer when it is shorter).
std::string ReadFileStart(const fs::path& file, std::size_t count);
// A number as the information windows show it ("360", "0.5").
std::string NumberText(double value);
// A file's name without its folder, in double quotes, as messages name it.
std::string QuotedName(const fs::path& file);
}  // namespace prep
