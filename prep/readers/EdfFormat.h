#pragma once
// European Data Format recordings (EDF, EDF+ and the older EDF90 ".REC"
// files): the header as read, the two sample encodings, the preview and the
// conversion of one signal. EDF+ annotation signals hold text, not samples:
// they are named in the information rows and never offered for conversion.
#include <array>
#include <string>
#include <vector>

#include "prep/readers/ReaderFrame.h"

namespace prep {

inline constexpr int EdfMaxSignals = 36;

struct EdfSignal {
  std::string label, transducer, dimension, prefiltering;
  std::string physicalMin, physicalMax, digitalMin, digitalMax;  // as written
  int samplesPerRecord = 0;
};

struct EdfHeader {
  int version = 0;
  std::string patient, recording, startDate, startTime, reserved, recordCountText;
  std::string signalCountText;  // the four characters as written
  std::int64_t headerBytes = 0;
  double recordDuration = 0;  // s; EDF+ allows fractions
  int signalCount = 0;
  std::vector<EdfSignal> signalHeaders;
  std::int64_t recordSamples = 0;  // samples of all signals in one record
};

// The handler's check: version 0..50, 1..36 signals, and a header of
// 256 × (signals + 1) bytes.
bool CheckEdfHeader(const fs::path& file);
// Parses the whole header; false with a message for a file this reader
// cannot convert.
bool ReadEdfHeader(const fs::path& file, EdfHeader& header, std::string& error);

// A sample of the "Big" encoding: offset binary of 12 bits, most significant
// byte first, limited to the 16-bit range. Both encodings are then limited to
// -32760..32760.
int EdfBigSample(unsigned char b1, unsigned char b2);
int EdfLittleSample(unsigned char b1, unsigned char b2);

class TEdfReader : public TRecordingReader {
 public:
  // Settings that change what is read.
  bool littleEndian = true;
  double offsetS = 0;  // skip from the start of the data, s

  std::string Title() const override { return "European Data Format - "; }
  TReaderCheck Check(const fs::path& file) const override;
  bool Open(const fs::path& file, std::string& error) override;
  TPreviewScale Scale(int channel) const override;
  bool Selectable(int channel) const override;
  int PreviewStride() const override { return 2; }
  bool LongEnough() const override { return RecordCount() > 0; }
  bool ReadPreview(std::vector<std::vector<double>>& preview, std::string& error) override;
  bool StreamChannel(int channel, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override;
  double OutputFactor(int channel) const override;
  void OutputValues(const double* raw, std::size_t n, int channel, const TViewSettings& view,
                    double* out) const override;
  double OutputLimit() const override { return 32760; }
  std::string InfoCaption() const override { return "EDF File Information"; }
  std::vector<TInfoRow> FileInfoRows() const override;
  std::vector<TInfoRow> ChannelInfoRows(int channel) const override;

  const EdfHeader& Header() const { return header_; }
  // Whole records skipped by the offset, and the seconds they span.
  std::int64_t SkippedRecords() const;
  double SkippedSeconds() const {
    return static_cast<double>(SkippedRecords()) * header_.recordDuration;
  }
  // Whole records in the file after the header.
  std::int64_t RecordCount() const;
  // The records the header declares (-1: not given, as while recording).
  std::int64_t DeclaredRecords() const;
  // An EDF+ annotation signal ("EDF Annotations").
  bool IsAnnotation(int channel) const;
  // The start time shifted by the skipped seconds, "h:mm:ss".
  std::string ShiftedStartTime() const;
  // RecordingDate and RecordingStartTime as the header gives them.
  std::string RecordingDateText() const;
  std::string RecordingTimeText() const;

 private:
  static TPreviewScale HeaderScale(const EdfSignal& s);
  EdfHeader header_;
  std::vector<TPreviewScale> scales_;  // per signal, from the header
  std::vector<double> spanFactors_;    // per signal, SpanFactor of its full scale
  std::int64_t fileSize_ = 0;
};

}  // namespace prep
