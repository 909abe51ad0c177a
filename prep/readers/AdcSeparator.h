#pragma once
// Multichannel ADC recordings: headerless interleaved 16-bit words whose
// channel count is the last character of the file's name. The separator
// writes one file per channel (word div 16, the ECG channel optionally
// inverted), each without header or trailer.
#include <array>
#include <cstdint>
#include <string>

#include "prep/readers/ReaderFrame.h"

namespace prep {

inline constexpr int kAdcMaxChannels = 8;
inline constexpr std::int64_t kAdcMinimumWords = 4000;
inline constexpr std::size_t kAdcBlockBytes = 10080;  // whole frames for 1..8 channels

// The channel count from the name's last character; 0 when it is not 1..8.
int AdcChannelCount(const fs::path& adc);
// The name without folder and without its last three characters ("rec." of "rec.ch2").
std::string AdcStem(const fs::path& adc);
// A word of channel data: word div 16 toward zero, negated first when inverted.
inline std::int16_t AdcSample(std::int16_t word, bool invert) {
  const int w = invert ? -static_cast<int>(word) : word;
  return static_cast<std::int16_t>(w / 16);
}

struct TAdcSplitResult {
  bool ok = false;
  std::string message;
  std::int64_t frames = 0;  // written to every channel file
};

// Splits `adc` into targets[1..channels]; the channel `ecgChannel` (1-based)
// is negated when `invert`. A last partial frame is dropped. Every channel
// file is written whole or not at all; nothing is written when a target is
// the ADC file itself or its folder does not exist.
TAdcSplitResult SeparateAdcFile(const fs::path& adc,
                                const std::array<fs::path, kAdcMaxChannels + 1>& targets,
                                int channels, int ecgChannel, bool invert,
                                const ProgressFn& progress);

}  // namespace prep
