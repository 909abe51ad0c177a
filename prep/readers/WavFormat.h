#pragma once
// Heart-sound WAV recordings: the samples are averaged down to 500 Hz, turned
// into a smoothed amplitude envelope, and the beats are found on that
// envelope. The envelope becomes the sample file (without trailer) and the
// beats the RR temp file, so the detection run skips its own detector.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "prep/readers/ReaderFrame.h"

namespace prep {

struct TWavHeader {
  int rateHz = 0;              // fs
  int blockLength = 0;         // k = fs div 500
  int resampledRate = 0;       // r = fs div k
  std::int64_t samples = 0;    // N, limited to the samples the file holds
  std::int64_t declared = 0;   // the samples the data chunk's size gives
  std::int64_t dataStart = 0;  // bytes
  std::int64_t DurationS() const { return rateHz > 0 ? samples / rateHz : 0; }
};

// Checks the header; 0 when accepted, else the failed check's code 1..6
// ("Code=1".."Code=6" in the box).
int ReadWavHeader(const fs::path& file, TWavHeader& header);

// The beat-search settings in resampled samples; windows below 1 take the
// shipped values.
struct TWavSearch {
  int smooth = 10;  // S, the half-width of the smoothing triangle
  int window1 = 1000, window2 = 500, window3 = 150;
  static TWavSearch FromSettings(int smooth, int w1, int w2, int w3);
};

// Block means of k samples (a partial last block is dropped), at most `count`.
std::vector<std::int16_t> WavBlockMeans(const fs::path& file, const TWavHeader& header,
                                        std::int64_t count, std::string& error);

// The envelope e(m) for m = S … while the whole triangle lies in x;
// element i holds e(S + i).
std::vector<std::int16_t> WavEnvelope(const std::vector<std::int16_t>& x, int smooth);

struct TWavBeat {
  std::int64_t position = 0;  // envelope position m
  int amplitude = 0;
};

// The first beat on an envelope (element i = e(S + i)); false when the
// envelope holds none.
bool WavFirstBeat(const std::vector<std::int16_t>& envelope, const TWavSearch& search,
                  TWavBeat& first);
// The beats after `first` up to position `endPosition` (exclusive).
std::vector<TWavBeat> WavFurtherBeats(const std::vector<std::int16_t>& envelope,
                                      const TWavSearch& search, const TWavBeat& first,
                                      std::int64_t endPosition);

// The preview: 11 s of block means, their envelope and its beats.
struct TWavPreview {
  std::vector<std::int16_t> means;     // 11 s
  std::vector<std::int16_t> envelope;  // e(S + i) over the 11 s
  int largestPositive = 0, largestNegative = 0;
  bool beatFound = false;
  TWavBeat first;
  std::vector<TWavBeat> beats;  // after the first, within the preview
};
bool ReadWavPreview(const fs::path& file, const TWavHeader& header, const TWavSearch& search,
                    TWavPreview& preview, std::string& error);

// Writes the envelope of the whole recording into `sampleFile` (no trailer)
// and the beat list into `beatFile` ("time interval" in ms, one blank), each
// whole or not at all. `displayDivisor` receives Round(E / 2048) + 1. The
// recording is read in one pass a piece at a time, in memory that does not
// grow with its length.
struct TWavConversion {
  bool ok = false;
  std::string message;
  std::int64_t envelopeSamples = 0;
  std::int64_t beats = 0;
  double displayDivisor = 1;
  std::string warning;  // a file that ends inside its data
};
TWavConversion ConvertWav(const fs::path& file, const TWavHeader& header, const TWavSearch& search,
                          const fs::path& sampleFile, const fs::path& beatFile,
                          const ProgressFn& progress);

// Hours:minutes:seconds without leading zeros ("1:46:40").
std::string WavDurationText(std::int64_t seconds);

}  // namespace prep
