// The shipped help documents of the file-preparation program say what the
// program does: its file names, units, mouse buttons, Rescale advice and the
// MIT reader's signal bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "prep/core/DetectionRun.h"
#include "prep/core/RRIOutput.h"
#include "prep/core/Variable.h"
#include "prep/detect/Turbulence.h"
#include "prep/readers/MitFormat.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of the section that starts with the heading of id `id`, up to the
// next second-level heading.
std::string Section(const std::string& text, const std::string& id) {
  const auto start = text.find("<h2 id=\"" + id + "\"");
  if (start == std::string::npos) return {};
  const auto end = text.find("<h2", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The unit at the end of a slope text ("TS [5] = 1.0000 ms/s" gives "ms/s").
std::string UnitOf(const std::string& slopeText) {
  return slopeText.substr(slopeText.rfind(' ') + 1);
}

class HelpDocument : public ::testing::TestWithParam<char> {
 protected:
  void SetUp() override {
    prep::ResetVariables();
    prep::SetEdition(GetParam());
    const fs::path shipped = fs::path(FIXTURE_DIR) / "../../../data";
    path_ = prep::HelpDocumentPath(shipped.string());
    text_ = ReadAll(path_);
    ASSERT_FALSE(text_.empty()) << path_;
  }
  std::string path_, text_;
};

// The example of the saving section names the file the program writes for
// that recording.
TEST_P(HelpDocument, NamesTheRRIFileTheProgramWrites) {
  prep::SourceFileName = "/recordings/rec.acq";
  prep::RROutputFolder = "/rr";
  prep::NameRunOutputs(nullptr);
  const std::string written = fs::path(prep::RRIFileName).filename().string();
  EXPECT_EQ(written, "rec.rri");
  const std::string saving = Section(text_, "saving");
  EXPECT_NE(saving.find("<code>rec.acq</code> gives <code>" + written + "</code>"),
            std::string::npos)
      << path_;
}

// Every slope unit of the turbulence section is one the panel shows, and both
// of the close-up's units are named.
TEST_P(HelpDocument, TurbulenceSlopeUnitsAreThePanels) {
  const std::set<std::string> shown = {UnitOf(prep::CloseUpSlopeText(5, 1.0)),
                                       UnitOf(prep::CloseUpBeatSlopeText(5, 1.0)),
                                       UnitOf(prep::AverageSlopeText(1.0))};
  EXPECT_EQ(shown, (std::set<std::string>{"ms/s", "ms/beat"}));
  const std::string section = Section(text_, "turbulence");
  ASSERT_FALSE(section.empty());
  const std::regex unit("ms/[a-z]+");
  std::set<std::string> named;
  for (auto it = std::sregex_iterator(section.begin(), section.end(), unit);
       it != std::sregex_iterator(); ++it)
    named.insert(it->str());
  EXPECT_EQ(named, shown) << path_;
}

// The mouse buttons as the charts take them: a right click on the RR series
// moves the cursor (a left click there starts the zoom rectangle); on the
// editor's ECG a left click inserts a beat and a right click deletes one.
TEST_P(HelpDocument, MouseButtonsAreTheCharts) {
  const std::string editing = Section(text_, "editing");
  ASSERT_FALSE(editing.empty());
  EXPECT_EQ(editing.find("Click the RR series"), std::string::npos) << path_;
  EXPECT_NE(editing.find("<b>right click</b> on the RR series moves the cursor"), std::string::npos)
      << path_;
  EXPECT_NE(editing.find("<b>left click</b> on the ECG inserts a beat"), std::string::npos)
      << path_;
  EXPECT_NE(editing.find("<b>right click</b> on the ECG deletes the beat nearest"),
            std::string::npos)
      << path_;
}

// A large Rescale makes the preview run off its chart without clipping a
// converted sample; the document sends the user to the program's own
// clipping message instead of the preview.
TEST_P(HelpDocument, RescaleAdviceFollowsTheClippingMessage) {
  const std::string detection = Section(text_, "detection");
  ASSERT_FALSE(detection.empty());
  EXPECT_EQ(detection.find("clipped in the preview, lower it"), std::string::npos) << path_;
  EXPECT_NE(detection.find("lower <b>Rescale</b> when it says so"), std::string::npos) << path_;
}

// The MIT format's paragraph gives the number of signals a record may hold
// as the reader checks it.
TEST_P(HelpDocument, MitSignalBoundIsTheReaders) {
  const auto at = text_.find("id=\"format-12\"");
  ASSERT_NE(at, std::string::npos) << path_;
  const std::string mit = text_.substr(at, text_.find("</p>", at) - at);
  EXPECT_NE(mit.find("up to " + std::to_string(prep::MaxMitSignals) + " signals"),
            std::string::npos)
      << mit;
  EXPECT_EQ(mit.find("any number"), std::string::npos) << mit;
}

INSTANTIATE_TEST_SUITE_P(Editions, HelpDocument, ::testing::Values('a', 'b', 'f', 'g'));

}  // namespace
