/*
 * Serves one channel whose samples are the `values` vector, through the TRecordingReader
 * interface. Open only records the path and takes the sample count from the vector, so tests fill
 * `values` before opening. ReadPreview hands back the whole vector as its single row, and
 * StreamChannel passes every value to the sink in order. Setting `failAfterHalf` or `atHalf` lets
 * a test make the stream fail, or run its own code, when it reaches the middle sample.
 */
#pragma once
// A one-channel recording reader of values held in memory, for tests of the
// reader frame and the reader windows.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "prep/readers/ReaderFrame.h"

namespace prep::test {

class MemoryReader : public prep::TRecordingReader {
 public:
  std::vector<double> values;
  // Half way through the stream: the read fails, or `atHalf` is called.
  bool failAfterHalf = false;
  std::function<void()> atHalf;

  MemoryReader() { channels_.resize(1); }
  prep::TReaderChannel& channel() { return channels_[0]; }

  std::string Title() const override { return "Memory - "; }
  prep::TReaderCheck Check(const std::filesystem::path&) const override {
    return {true, {}, -1, {}, {}};
  }
  bool Open(const std::filesystem::path& f, std::string&) override {
    file_ = f;
    channels_[0].sampleCount = static_cast<std::int64_t>(values.size());
    return true;
  }
  prep::TPreviewScale Scale(int) const override { return {-1000, 1000, 1000}; }
  bool ReadPreview(std::vector<std::vector<double>>& p, std::string&) override {
    p = {values};
    return true;
  }
  bool StreamChannel(int, std::int64_t& total, const std::function<void(double)>& sink,
                     std::string& error) override {
    total = static_cast<std::int64_t>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The hook runs before the middle value reaches the sink. For 5 values it fires at index 2,
      // after two values were passed on. For an empty vector it never fires.
      if (i == values.size() / 2) {
        if (failAfterHalf) {
          error = "Cannot read the recording.";
          return false;
        }
        if (atHalf) atHalf();
      }
      sink(values[i]);
    }
    return true;
  }
  std::string InfoCaption() const override { return ""; }
  std::vector<prep::TInfoRow> FileInfoRows() const override { return {}; }
  std::vector<prep::TInfoRow> ChannelInfoRows(int) const override { return {}; }
};

}  // namespace prep::test
