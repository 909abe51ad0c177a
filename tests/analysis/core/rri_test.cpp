/*
 * Tests reading, loading, checking and writing of RRI text files, where each data line holds an
 * elapsed time and an RR interval. ReadRRIFile returns an RRIRecording and a status without
 * touching the analysis globals. LoadRRIFile reads the file named by CurrentFileName straight into
 * the globals RRIntervals, BeatTimes, LastBeatIndex and the header variables, and
 * ApplyRRIRecording copies a recording into those same globals. SaveRRIFile and WriteRRIFile write
 * the data back out, and most write tests read the result again. Tests that load into the globals
 * call ResetVariables first, so that nothing left by an earlier test decides the outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/core/OpenFile.h"
#include "analysis/core/RRIFile.h"
#include "analysis/core/TempFiles.h"
#include "analysis/core/Variable.h"
#include "shared/Numbers.h"

using namespace belvaro;

namespace {

// Turns a clock time into a fraction of a day, the unit used by headerStartTime, HeaderStartTime
// and ParseTimeOfDay; for example Clock(10, 30, 15) is 37815 / 86400, about 0.43767.
double Clock(int h, int m, int s) { return (h * 3600.0 + m * 60.0 + s) / 86400.0; }

// The example recordings are found relative to the fixture folder: three levels up, then
// data/RRIsamples.
std::string ExampleFile(const char* name) {
  return std::string(FIXTURE_DIR) + "/../../../data/RRIsamples/" + name;
}

}  // namespace

// Adds nothing to TempFolder, so the reader tests share its helpers: Write, which creates a file
// and returns its path, PathOf, Read, FileCount and dir_.
class RRIRead : public TempFolder {};

TEST_F(RRIRead, LinesAndHeaders) {
  // The expected header fields and intervals for one whole file text. clock expects data lines
  // written in the h:mm:ss.mmm form, and rr lists the intervals in file order. The cases show that
  // lines before the first positive interval are skipped, while zeros after that interval are
  // kept.
  struct Case {
    const char* what;
    std::string text;
    bool header;
    std::string date, time;
    double start;
    bool clock;
    std::vector<float> rr;
  } cases[] = {
      {"date TAB time, TAB data",
       "12.03.2005\t10:30:15\r\n1834.50\t812.25\r\n2646.75\t790.50\r\n",
       true,
       "12.03.2005",
       "10:30:15",
       Clock(10, 30, 15),
       false,
       {812.25f, 790.5f}},
      {"time blank date",
       "10:30:15 12/03/05\r\n1834.50 812.25\r\n2646.75 790.50\r\n",
       true,
       "12/03/05",
       "10:30:15",
       Clock(10, 30, 15),
       false,
       {812.25f, 790.5f}},
      // The date passes the first test but is no time: the date-first layout stands.
      {"date like a time",
       "01.02.05\t10:30:15\r\n0\t800\r\n800\t810\r\n",
       true,
       "01.02.05",
       "10:30:15",
       Clock(10, 30, 15),
       false,
       {800, 810}},
      {"column titles skipped",
       "Time RR\r\n0 0\r\n-1 -5\r\n0 800\r\n800 0\r\n800 810\r\n",
       false,
       "",
       "",
       0,
       false,
       {800, 0, 810}},
      {"three fields are data",
       "1 1834.50 812.25\r\n2 2646.75 790.50\r\n",
       false,
       "",
       "",
       0,
       false,
       {812.25f, 790.5f}},
      {"three TAB fields are data",
       "1\t1834.50\t812.25\r\n2\t2646.75\t790.50\r\n",
       false,
       "",
       "",
       0,
       false,
       {812.25f, 790.5f}},
      {"LF line ends", "0\t800\n800\t810\n", false, "", "", 0, false, {800, 810}},
      {"no line end at the end", "0\t800\r\n800\t810", false, "", "", 0, false, {800, 810}},
      {"final empty line dropped",
       "0\t800\r\n800\t810\r\n\r\n",
       false,
       "",
       "",
       0,
       false,
       {800, 810}},
      {"two final zeros leave one",
       "0\t800\r\n800\t0\r\n800\t0\r\n",
       false,
       "",
       "",
       0,
       false,
       {800, 0}},
      {"decimal comma ends the number",
       "0\t812,25\r\n812\t790,75\r\n",
       false,
       "",
       "",
       0,
       false,
       {812, 790}},
      {"trailing text after a number",
       "0\t81.2x\r\n81\t800ms\r\n",
       false,
       "",
       "",
       0,
       false,
       {81.2f, 800}},
      {"line ending in a TAB reads 0",
       "0\t800\r\n800\t810\t\r\n1610\t790\r\n",
       false,
       "",
       "",
       0,
       false,
       {800, 0, 790}},
      {"blanks around fields",
       "  0    800  \r\n 800  810\r\n",
       false,
       "",
       "",
       0,
       false,
       {800, 810}},
      {"sign and exponent",
       "0\t+8.0e2\r\n800\t-5\r\n795\t8.1E2\r\n",
       false,
       "",
       "",
       0,
       false,
       {800, -5, 810}},
      {"clock form",
       "0:00:00.812 790.50\r\n0:00:01.603 791.00\r\n",
       false,
       "",
       "",
       0,
       true,
       {790.5f, 791}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "12.03.2005\t10:30:15\r\n0\t800\r\n",
       true,
       "12.03.2005",
       "10:30:15",
       Clock(10, 30, 15),
       false,
       {800}},
  };
  // Every case reuses the name case.rri, so each one depends only on its own text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RRIReadResult r = ReadRRIFile(Write("case.rri", c.text));
    ASSERT_TRUE(r.status.ok) << r.status.message;
    // Every text here is readable as it stands; the cases that do produce warnings are in
    // FirstLineOfDateAndTime.
    EXPECT_TRUE(r.status.warnings.empty());
    const RRIRecording& rec = r.recording;
    EXPECT_EQ(rec.hasHeaderLine, c.header);
    EXPECT_EQ(rec.headerDateText, c.date);
    EXPECT_EQ(rec.headerTimeText, c.time);
    EXPECT_NEAR(rec.headerStartTime, c.start, 1e-12);
    EXPECT_EQ(rec.hasClockTimes, c.clock);
    EXPECT_EQ(rec.rrIntervals, c.rr);
    // Only the number of beat times is checked here; how their values build up is tested in
    // BeatTimesAccumulateInSinglePrecision.
    ASSERT_EQ(rec.beatTimes.size(), c.rr.size());
  }
}

// A first line of a date and a time is a header line even when the time is
// no valid clock time: it is skipped with a warning and never becomes a beat.
TEST_F(RRIRead, FirstLineOfDateAndTime) {
  // line1 is the first line of the file, and two data lines giving 800 and 810 always follow it.
  // rr gains a leading 790 only when line1 is itself a data line.
  struct Case {
    const char* what;
    std::string line1;
    bool header;
    double start;
    bool warned;
    std::vector<float> rr;
  } cases[] = {
      {"valid header", "1/1/00\t9:45:00", true, Clock(9, 45, 0), false, {800, 810}},
      {"time first", "9:45:00 1/1/00", true, Clock(9, 45, 0), false, {800, 810}},
      {"invalid minutes", "1/1/00\t9:75:0", false, 0, true, {800, 810}},
      {"hour past the day", "12.03.2005\t25:30:15", false, 0, true, {800, 810}},
      {"fraction of a second", "12.03.2005\t10:30:15.250", false, 0, true, {800, 810}},
      {"invalid time first", "9:75:0 2005-03-12", false, 0, true, {800, 810}},
      {"date only", "12.03.2005", false, 0, false, {800, 810}},
      {"plain data", "0\t790", false, 0, false, {790, 800, 810}},
      {"clock-form data", "0:00:00.790\t790", false, 0, false, {790, 800, 810}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The header globals carry over from one load to the next, so each case starts from cleared
    // variables.
    ResetVariables();
    // LoadRRIFile takes no path; it reads the file that CurrentFileName names.
    CurrentFileName = Write("h.rri", c.line1 + "\r\n800\t800\r\n1600\t810\r\n");
    const FileStatus status = LoadRRIFile();
    ASSERT_TRUE(status.ok) << status.message;
    EXPECT_EQ(HasHeaderLine, c.header);
    EXPECT_NEAR(HeaderStartTime, c.start, 1e-12);
    // RecordStartTime follows the header start, and it stays at 0 when the first line is not taken
    // as a header.
    EXPECT_EQ(RecordStartTime, HeaderStartTime);
    if (!c.header) {
      EXPECT_EQ(HeaderDateText, "");
    }
    // Only an invalid header time warns. A line holding just a date is skipped without any
    // warning, as the date-only case shows.
    ASSERT_EQ(status.warnings.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_NE(status.warnings[0].find("is not a valid time"), std::string::npos);
      EXPECT_NE(status.warnings[0].find("skipped"), std::string::npos);
    }
    // LastBeatIndex is the index of the last beat, not a count, so the arrays hold LastBeatIndex +
    // 1 beats starting at index 0.
    std::vector<float> rr(std::size_t(LastBeatIndex) + 1);
    std::copy_n(RRIntervals.begin(), rr.size(), rr.begin());
    EXPECT_EQ(rr, c.rr);
  }
  // The warning quotes the time as the file holds it.
  CurrentFileName = Write("h.rri", "1/1/00\t9:75:0\r\n800\t800\r\n");
  // rfind at position 0 is a prefix test: the warning must open with the time quoted as written,
  // followed by CR LF.
  EXPECT_EQ(LoadRRIFile().warnings.at(0).rfind("'9:75:0' is not a valid time!\r\n", 0), 0u);
}

TEST_F(RRIRead, BlankAndTabSeparatorsGiveTheSameBeats) {
  RRIReadResult blank = ReadRRIFile(Write("b.rri", "0 812.25\r\n812.25 790.50\r\n"));
  RRIReadResult tab = ReadRRIFile(Write("t.rri", "0\t812.25\r\n812.25\t790.50\r\n"));
  ASSERT_TRUE(blank.status.ok && tab.status.ok);
  EXPECT_EQ(blank.recording.rrIntervals, tab.recording.rrIntervals);
  EXPECT_EQ(blank.recording.beatTimes, tab.recording.beatTimes);
}

// Each beat time is the previous float time plus the interval divided by 1000, computed in double
// and rounded back to float. The first beat stays at 0 whatever its interval (800.1 here).
TEST_F(RRIRead, BeatTimesAccumulateInSinglePrecision) {
  RRIReadResult r = ReadRRIFile(Write("z.rri", "0\t800.1\r\n0\t0\r\n0\t810.7\r\n0\t333.3\r\n"));
  ASSERT_TRUE(r.status.ok);
  const auto& bt = r.recording.beatTimes;
  ASSERT_EQ(bt.size(), 4u);
  float expected = 0;
  EXPECT_EQ(bt[0], expected);
  // The expected value is rounded to float after each of the three additions, in file order. This
  // is the step-by-step rounding the reader must reproduce exactly, since EXPECT_EQ compares the
  // floats without any tolerance.
  for (double v : {0.0, 810.7, 333.3}) {
    expected = static_cast<float>(double(expected) + v / 1000.0);
  }
  EXPECT_EQ(bt[1], bt[0]);  // a zero RR keeps the previous beat's time
  EXPECT_EQ(bt[3], expected);
}

// Reading the lines after the first beat in chunks side by side gives the
// recording of reading them one by one, bit for bit, and the same status,
// however the file is split: beat times that depend on digits a single cannot
// hold, empty lines (beats of 0), a second CR, headers, a late first beat, a
// line beyond the bound, the capacity with and without a final 0.
namespace {

// Files that the chunked reading and the line-by-line reading must read
// alike: both separators, header lines, beats that start late, lines beyond
// the bound, a recording filled to capacity, a final 0 and beats past the
// capacity; with the chunk sizes to read them in.
struct ChunkCase {
  // name is the file name for Write, text is the whole file, and chunks lists the chunk sizes, in
  // bytes, to read it in.
  const char* name;
  std::string text;
  std::vector<std::size_t> chunks;
};

std::vector<ChunkCase> ChunkCases() {
  // Builds data lines whose value has 9 fraction digits, more than a float holds. For example, i =
  // 0 gives "0" sep "600.100000007" end. When i % 97 == 5 a CR goes before the line end, and when
  // i % 89 == 3 an empty line follows.
  auto lines = [](int count, const char* sep, const char* end) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += std::to_string(i) + sep;
      text += std::to_string(600 + i * 7919 % 500) + "." + std::to_string(100000007 + i * 31);
      text += i % 97 == 5 ? "\r" : "";
      text += i % 89 == 3 ? std::string(end) : "";  // an empty line: a beat of 0
      text += end;
    }
    return text;
  };
  // The most beats a recording holds, MaxBeats + 1, since indices run from 0 to MaxBeats.
  const std::size_t capacity = std::size_t(MaxBeats) + 1;
  std::string full;
  // Each line is "0", TAB, a value from 300 to 1299 and LF, so 6 or 7 characters; reserving 9 per
  // line covers that.
  full.reserve(capacity * 9);
  for (std::size_t i = 0; i < capacity; ++i) full += "0\t" + std::to_string(300 + i % 1000) + "\n";
  // Sizes as small as 1 byte put chunk borders inside numbers, inside CR LF pairs and inside
  // header lines.
  const std::vector<std::size_t> small{1, 7, 64, 4096};
  // blank.rri ends on "1 2 " with no line end, late.rri has its first positive beat only after
  // lines of 0, 0 and -3, and badheader.rri has 75 minutes in its header time. long.rri holds one
  // line of 5 MiB of digits, so its read fails part of the way through. full.rri, finalzero.rri
  // and over.rri reach the capacity and then end on an empty line, on a final 0, or on extra
  // beats.
  return {
      {"tab.rri", "12.03.2005\t10:30:15\r\n" + lines(3000, "\t", "\r\n"), small},
      {"blank.rri", lines(3000, "  ", "\n") + "1 2 ", small},
      {"late.rri", "0\t0\r\n0\t0\r\n0\t-3\r\n" + lines(2000, "\t", "\r\n"), small},
      {"badheader.rri", "12.03.2005\t10:75:15\r\n" + lines(2000, "\t", "\r\n"), small},
      {"long.rri",
       lines(2000, "\t", "\n") + "0\t" + std::string(5 << 20, '8') + "\n0\t1\n",
       {4096, 1 << 16}},
      {"full.rri", full + "\n", {1 << 16}},
      {"finalzero.rri", full + "0\t0", {1 << 16}},
      {"over.rri", full + "0\t0\n0\t5\n", {1 << 16}},
  };
}

// Compares bit patterns rather than values: with ==, a NaN never equals itself and -0 equals +0.
// memcpy is skipped when n is 0, because the pointer of an empty vector may be null.
std::vector<std::uint32_t> Bits(const float* v, std::size_t n) {
  std::vector<std::uint32_t> b(n);
  if (n > 0) std::memcpy(b.data(), v, n * sizeof(float));
  return b;
}

}  // namespace

// The read with -1 and 0 is the reference that every combination of worker count and chunk size is
// held to.
TEST_F(RRIRead, ChunksGiveTheRecordingOfOneByOne) {
  auto bits = [](const std::vector<float>& v) { return Bits(v.data(), v.size()); };
  for (const ChunkCase& c : ChunkCases()) {
    const std::string path = Write(c.name, c.text);
    RRIRecording expected, got;
    // got is reused for every read, so each read must replace its contents; if data from an
    // earlier read stayed behind, the arrays would differ from expected.
    const FileStatus one = ReadRRIFile(path, expected, -1, 0);
    for (int workers : {1, 2, 5}) {
      for (std::size_t chunk : c.chunks) {
        const FileStatus chunked = ReadRRIFile(path, got, workers, chunk);
        const std::string at = std::string(c.name) + " workers " + std::to_string(workers) +
                               " chunk " + std::to_string(chunk);
        EXPECT_EQ(chunked.ok, one.ok) << at;
        EXPECT_EQ(chunked.message, one.message) << at;
        EXPECT_EQ(chunked.warnings, one.warnings) << at;
        EXPECT_EQ(got.fileLines, expected.fileLines) << at;
        EXPECT_EQ(got.hasHeaderLine, expected.hasHeaderLine) << at;
        EXPECT_EQ(got.headerTimeText, expected.headerTimeText) << at;
        // A failed read is checked only on its status, line count and header fields; its arrays
        // are not compared.
        if (!one.ok) continue;
        EXPECT_EQ(bits(got.rrIntervals), bits(expected.rrIntervals)) << at;
        EXPECT_EQ(bits(got.beatTimes), bits(expected.beatTimes)) << at;
      }
    }
  }
}

// With no recording loaded the beats are read straight into the analysis
// arrays: the same recording as a read and its copy into them, and a read
// that fails part way (a line beyond the bound, found after other chunks are
// in) leaves every value 0 and the next file reads as if it came first.
TEST_F(RRIRead, LoadWithNoRecordingGivesTheRecordingOfAReadOrNothing) {
  // Zero counts as empty, the state that the tail of the global arrays must be left in.
  const auto nonzero = [](float v) { return v != 0.0f; };
  for (const ChunkCase& c : ChunkCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.text);
    RRIRecording expected;
    const FileStatus read = ReadRRIFile(path, expected);
    ResetVariables();
    CurrentFileName = path;
    // -2 is neither a line count nor the -1 that a failed load reports, so the check below shows
    // that the load wrote the value.
    long long lines = -2;
    const FileStatus loaded = LoadRRIFile(&lines);
    EXPECT_EQ(loaded.ok, read.ok);
    EXPECT_EQ(loaded.message, read.message);
    EXPECT_EQ(loaded.warnings, read.warnings);
    // The loaded line count must match the read's on failure as well as on success.
    EXPECT_EQ(lines, expected.fileLines);
    // On failure no beat counts as loaded, so the zero check below covers the whole of both
    // arrays.
    const std::size_t n = read.ok ? expected.rrIntervals.size() : 0;
    if (read.ok) {
      ASSERT_EQ(std::size_t(LastBeatIndex) + 1, n);
      EXPECT_EQ(Bits(RRIntervals.data(), n), Bits(expected.rrIntervals.data(), n));
      EXPECT_EQ(Bits(BeatTimes.data(), n), Bits(expected.beatTimes.data(), n));
      EXPECT_EQ(HasHeaderLine, expected.hasHeaderLine);
      EXPECT_EQ(HeaderTimeText, expected.headerTimeText);
    } else {
      // A failed load into an empty state leaves a single beat index, 0, rather than part of the
      // file.
      EXPECT_EQ(LastBeatIndex, 0);
    }
    // Everything past the loaded beats must be zero, because the resampling looks one value past
    // the last beat.
    EXPECT_TRUE(std::none_of(RRIntervals.begin() + n, RRIntervals.end(), nonzero));
    EXPECT_TRUE(std::none_of(BeatTimes.begin() + n, BeatTimes.end(), nonzero));
  }
}

// Every value reads as the correctly rounded number of its text, whatever its
// form: the usual two decimals, many digits, exponents, trailing characters.
TEST_F(RRIRead, ValuesReadAsTheirCorrectlyRoundedNumbers) {
  // value is the exact double that each text should read as, and the reader is held to that value
  // rounded to float. "812,50" stops at the comma, "2.5e" ignores an exponent with no digits, and
  // values beyond the largest float read as 0.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"812.25", 812.25},
      {"0.1", 0.1},
      {".5", 0.5},
      {"812.", 812},
      {"000812.2500", 812.25},
      {"812.5x", 812.5},
      {"812,50", 812},
      {"1e3", 1000},
      {"1.5E2", 150},
      {"2.5e", 2.5},
      {"-812.25", -812.25},
      {"123456789012345", 123456789012345.0},
      {"1234567890123456789", 1234567890123456789.0},
      {"0.123456789012345", 0.123456789012345},
      {"0.1234567890123456789", 0.1234567890123456789},
      {"9007199254740993", 9007199254740993.0},
      {"3.4e38", 3.4e38},
      {"3.4028235e38", 0},  // just beyond the largest single
      {"1e39", 0},
  };
  // Random texts of 1 to 18 digits with up to as many decimals.
  std::mt19937 random(17);
  // The generator was seeded with 17 just above, so the random texts are the same on every run.
  std::vector<std::string> texts;
  std::vector<double> values;
  for (const Case& c : cases) {
    texts.push_back(c.text);
    values.push_back(c.value);
  }
  for (int k = 0; k < 20000; ++k) {
    // 1 to 18 digits, of which 0 up to all may be decimals.
    const int digits = 1 + static_cast<int>(random() % 18);
    // The '.' goes before the last decimals digits. For example, 3 digits with 1 decimal give
    // "12.3", all decimals gives ".123", and no decimals leaves no point at all.
    const int decimals = static_cast<int>(random() % (digits + 1));
    std::string text;
    for (int d = 0; d < digits; ++d) {
      if (d == digits - decimals) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    double v = 0;
    // from_chars gives the correctly rounded double, which later becomes the expected float.
    std::from_chars(text.data(), text.data() + text.size(), v);
    texts.push_back(text);
    values.push_back(v);
  }
  // A positive first line makes sure no test value is skipped as a line before the first beat. The
  // closing 800 keeps a value that reads as 0 from being dropped as a final zero.
  std::string file = "0\t800\r\n";
  for (const std::string& t : texts) file += "0\t" + t + "\r\n";
  file += "0\t800\r\n";
  RRIReadResult r = ReadRRIFile(Write("values.rri", file));
  ASSERT_TRUE(r.status.ok);
  // The two 800 lines add two intervals to the values under test.
  ASSERT_EQ(r.recording.rrIntervals.size(), texts.size() + 2);
  float time = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    // Index i + 1 skips the leading 800.
    EXPECT_EQ(r.recording.rrIntervals[i + 1], static_cast<float>(values[i]));
    // The expected time builds up exactly as the reader does it, with the leading 800 at time 0.
    time = static_cast<float>(double(time) + values[i] / 1000.0);
    EXPECT_EQ(r.recording.beatTimes[i + 1], time);
  }
}

// No beat at all in each text: an empty file, titles followed by a zero, lines holding a single
// field, and an interval that is only negative.
TEST_F(RRIRead, FilesWithoutBeatsFailWithAMessage) {
  for (const std::string& text : {std::string(""), std::string("Time RR\r\n0 0\r\n"),
                                  std::string("812\r\n790\r\n"), std::string("0\t-800\r\n")}) {
    RRIReadResult r = ReadRRIFile(Write("none.rri", text));
    EXPECT_FALSE(r.status.ok) << text;
    EXPECT_NE(r.status.message.find("no RR intervals"), std::string::npos) << r.status.message;
  }
  // PathOf names a file that is never written, so the file does not exist.
  RRIReadResult missing = ReadRRIFile(PathOf("absent.rri"));
  EXPECT_FALSE(missing.status.ok);
  EXPECT_NE(missing.status.message.find("Cannot open file"), std::string::npos);
  EXPECT_FALSE(ReadRRIFile(dir_.string()).status.ok);  // a folder
  std::string binary(4096, '\0');
  // Fills the buffer with varying bytes, NULs included. The only check is that reading it does not
  // fail fatally; whether it is accepted is not checked.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 131 % 256);
  EXPECT_NO_FATAL_FAILURE(ReadRRIFile(Write("noise.rri", binary)));
}

// LooksLikeRRIFile judges a file by its second line. A single line fails because its second line
// is empty, and words in that line fail too.
TEST_F(RRIRead, OpenCheckLooksAtTheSecondLine) {
  struct Case {
    const char* text;
    bool rri;
  } cases[] = {
      {"12.03.2005\t10:30:15\r\n1834.50\t812.25\r\n", true},   // field 1
      {"0:00:00.000 812.25\r\n0:00:00.812 790.50\r\n", true},  // field 2
      {"0\t812,25\r\n812\t790,75\r\n", true},
      {"0\t812.25\r\n", false},  // one line: the second is empty
      {"Time\tRR\r\nfirst\tsecond\r\n", false},
      {"", false},
  };
  // The cases reuse the name c.rri; the absent file also gives false.
  for (const auto& c : cases) EXPECT_EQ(LooksLikeRRIFile(Write("c.rri", c.text)), c.rri) << c.text;
  EXPECT_FALSE(LooksLikeRRIFile(PathOf("absent.rri")));
}

TEST_F(RRIRead, LoadKeepsTheCurrentRecordingOnFailure) {
  ResetVariables();
  CurrentFileName = Write("good.rri", "12.03.2005\t10:30:15\r\n0\t800\r\n800\t810\r\n");
  ASSERT_TRUE(LoadRRIFile().ok);
  // Two data lines give beats 0 and 1.
  EXPECT_EQ(LastBeatIndex, 1);
  EXPECT_FLOAT_EQ(RRIntervals[1], 810);
  // The second beat's time is its own interval, 810 ms, added to the first beat at 0 s.
  EXPECT_FLOAT_EQ(BeatTimes[1], 0.81f);
  EXPECT_TRUE(HasHeaderLine);
  EXPECT_DOUBLE_EQ(RecordStartTime, Clock(10, 30, 15));

  CurrentFileName = Write("bad.rri", "no beats here\r\n");
  EXPECT_FALSE(LoadRRIFile().ok);
  EXPECT_EQ(LastBeatIndex, 1);
  // The failed load left the previous recording in place: index 0 still holds good.rri's 800.
  EXPECT_FLOAT_EQ(RRIntervals[0], 800);

  // A shorter file leaves nothing of the longer one behind.
  CurrentFileName = Write("short.rri", "0 700\r\n");
  ASSERT_TRUE(LoadRRIFile().ok);
  // A one-line file leaves index 1 at zero and clears the header state of the longer file.
  EXPECT_EQ(LastBeatIndex, 0);
  EXPECT_EQ(RRIntervals[1], 0);
  EXPECT_FALSE(HasHeaderLine);
  EXPECT_EQ(HeaderDateText, "");
  EXPECT_EQ(RecordStartTime, 0);
}

// The reader's line count is the one GetFileInfo gives, so that opening a
// file need not read it twice: line ends of either kind, a last line without
// its end, empty lines, lines before the first beat and header lines.
TEST_F(RRIRead, CountsTheFilesLinesAsFileInfoDoes) {
  // lines is the count that both GetFileInfo and the reader must report for text.
  struct Case {
    const char* what;
    std::string text;
    long long lines;
  } cases[] = {
      {"CR LF", "0\t800\r\n0\t810\r\n", 2},
      {"LF, no end on the last line", "0\t800\n0\t810\n0\t820", 3},
      {"empty lines at the end", "0\t800\n0\t810\n\n\r\n", 4},
      {"header and lines before the first beat", "12.03.2005\t10:30:15\r\nx\r\n0\t0\r\n0\t800\r\n",
       4},
      {"CR alone ends no line", "0\t800\r0\t810\r", 1},
      {"one line", "0 800", 1},
  };
  // Each case checks three routes for the same file: the read, GetFileInfo and the load.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("count.rri", c.text);
    const RRIReadResult r = ReadRRIFile(path);
    ASSERT_TRUE(r.status.ok) << r.status.message;
    EXPECT_EQ(r.recording.fileLines, c.lines);
    std::string lines, date, time;
    // GetFileInfo gives the count as text, so it is compared with the number as a string.
    ASSERT_TRUE(GetFileInfo(path, lines, date, time));
    EXPECT_EQ(lines, std::to_string(c.lines));
    CurrentFileName = path;
    long long loaded = -2;
    ASSERT_TRUE(LoadRRIFile(&loaded).ok);
    EXPECT_EQ(loaded, c.lines);
  }
  // A failed read counts nothing: the caller counts the file itself.
  long long loaded = -2;
  CurrentFileName = Write("none.rri", "x\ny\n");
  EXPECT_FALSE(LoadRRIFile(&loaded).ok);
  // A failed load writes -1 in place of a count.
  EXPECT_EQ(loaded, -1);
}

TEST_F(RRIRead, CapacityStopsWithAWarning) {
  const std::size_t capacity = std::size_t(MaxBeats) + 1;
  // Writes lines data lines, each "0", TAB, a value from 300 to 1299 and LF, and then tail.
  auto file = [&](std::size_t lines, const char* tail) {
    std::string text;
    text.reserve(lines * 8 + 16);
    for (std::size_t i = 0; i < lines; ++i) {
      text += "0\t";
      text += std::to_string(300 + i % 1000);
      text += "\n";
    }
    return Write("big.rri", text + tail);
  };
  // Exactly full, with a final empty line: no warning.
  RRIReadResult full = ReadRRIFile(file(capacity, "\n"));
  ASSERT_TRUE(full.status.ok);
  EXPECT_TRUE(full.status.warnings.empty());
  EXPECT_EQ(full.recording.rrIntervals.size(), capacity);
  EXPECT_EQ(full.recording.fileLines, static_cast<long long>(capacity) + 1);

  // One beat more: the first `capacity` beats and a warning.
  RRIReadResult over = ReadRRIFile(file(capacity, "0\t999\n0\t998\n"));
  ASSERT_TRUE(over.status.ok);
  ASSERT_EQ(over.status.warnings.size(), 1u);
  // The warning names the capacity, MaxBeats + 1, as 1000001.
  EXPECT_NE(over.status.warnings[0].find("1000001"), std::string::npos);
  ASSERT_EQ(over.recording.rrIntervals.size(), capacity);
  // The last beat kept is the value of the last line that fits: 300 + (capacity - 1) % 1000.
  EXPECT_EQ(over.recording.rrIntervals.back(), float(300 + (capacity - 1) % 1000));
  // The lines past the beats kept still count.
  EXPECT_EQ(over.recording.fileLines, static_cast<long long>(capacity) + 2);

  ResetVariables();
  // A recording filled to capacity puts its last beat at index MaxBeats.
  ApplyRRIRecording(over.recording);
  EXPECT_EQ(LastBeatIndex, MaxBeats);
}

// A shorter recording after a longer one (and after one filled to capacity)
// leaves no beat of the earlier one behind: the resampling looks one value
// past the last beat.
TEST(RRIApply, NothingOfTheEarlierRecordingStaysPastTheNewEnd) {
  // Builds a recording in memory with intervals cycling from 800 to 806 and times of 0.8 s per
  // beat, without any file.
  auto recording = [](std::size_t beats) {
    RRIRecording rec;
    for (std::size_t i = 0; i < beats; ++i) {
      rec.rrIntervals.push_back(800.0f + float(i % 7));
      rec.beatTimes.push_back(0.8f * float(i));
    }
    return rec;
  };
  const std::size_t capacity = std::size_t(MaxBeats) + 1;
  ResetVariables();
  // The sizes alternate between shrinking and growing, with a full recording in the middle. Each
  // shrink must clear every value that the larger recording before it left past the new end.
  for (std::size_t beats : {std::size_t(5000), std::size_t(1200), capacity, std::size_t(3),
                            std::size_t(1), std::size_t(40)}) {
    ApplyRRIRecording(recording(beats));
    // One beat gives LastBeatIndex 0.
    ASSERT_EQ(std::size_t(LastBeatIndex), beats - 1) << beats;
    EXPECT_EQ(RRIntervals[beats - 1], 800.0f + float((beats - 1) % 7)) << beats;
    const auto nonzero = [](float v) { return v != 0.0f; };
    EXPECT_TRUE(std::none_of(RRIntervals.begin() + beats, RRIntervals.end(), nonzero)) << beats;
    EXPECT_TRUE(std::none_of(BeatTimes.begin() + beats, BeatTimes.end(), nonzero)) << beats;
  }
}

TEST(RRIHeaderTime, TestAndParse) {
  struct Case {
    const char* text;
    bool passes;
  } tests[] = {{"10:30:15", true},      {"01.02.2005", false}, {"01.02.05", true},
               {"10:30:15.250", false}, {"812.25", false},     {"", false},
               {"RR", false},           {"12/03/05", false},   {"9:5", true}};
  // PassesHeaderTimeTest is a loose first test: "01.02.05" and "9:5" pass, while "12/03/05" and
  // times with a fraction of a second fail. A date such as "01.02.05" can therefore pass it, which
  // LinesAndHeaders covers.
  for (const auto& c : tests) EXPECT_EQ(PassesHeaderTimeTest(c.text), c.passes) << c.text;

  // days is the expected result as a fraction of a day. A 12-hour time takes AM or PM, with or
  // without a blank before it, and "12:00 AM" is midnight. An hour of 24, 60 minutes, an empty
  // field, or 13 with PM are all rejected.
  struct Parse {
    const char* text;
    bool ok;
    double days;
  } parses[] = {{"10:30:15", true, Clock(10, 30, 15)},
                {"0:00", true, 0},
                {"23:59:59", true, Clock(23, 59, 59)},
                {"12:00 AM", true, 0},
                {"12:30PM", true, Clock(12, 30, 0)},
                {"24:00:00", false, 0},
                {"10:60", false, 0},
                {"01.02.05", false, 0},
                {"10::15", false, 0},
                {"13:00 PM", false, 0}};
  for (const auto& c : parses) {
    // days starts at -1 and is only checked when parsing succeeds.
    double days = -1;
    EXPECT_EQ(ParseTimeOfDay(c.text, days), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(days, c.days, 1e-12) << c.text;
    }
  }
  // '-' and '/' between the fields become ':', and the AM part is kept.
  EXPECT_EQ(NormaliseHeaderTime("10-30/15 AM"), "10:30:15 AM");
  // With true, the form is h:mm:ss.mmm, with no leading zero on the hour.
  EXPECT_EQ(FormatClockTime(Clock(9, 5, 3) + 0.25 / 86400, true), "9:05:03.250");
  // 23:59:59.9996 rounds to the next whole second and wraps round to midnight.
  EXPECT_EQ(FormatClockTime(Clock(23, 59, 59) + 0.9996 / 86400, true), "0:00:00.000");
  EXPECT_EQ(FormatClockTime(Clock(10, 30, 15), false), "10:30:15");
}

class RRIWrite : public TempFolder {
 protected:
  // Four beats, one of them 0 ms, with times built the way the reader builds them. That gives 0,
  // 0.7905, 0.7905 and 1.79425 s, so a round trip can compare the floats exactly.
  void SetUp() override {
    TempFolder::SetUp();
    ResetVariables();
    const float rr[] = {812.25f, 790.5f, 0, 1003.75f};
    float t = 0;
    for (int i = 0; i < 4; ++i) {
      RRIntervals[i] = rr[i];
      // The first beat stays at time 0, and later times add their own interval in double before
      // rounding to float.
      if (i > 0) t = static_cast<float>(double(t) + rr[i] / 1000.0);
      BeatTimes[i] = t;
    }
    LastBeatIndex = 3;
  }
};

// header writes the date and start time first; clock writes each time as h:mm:ss.mmm; elapsed
// writes each time in ms with two decimals. In every form the second column is the interval with
// two decimals.
TEST_F(RRIWrite, ThreeFormsRoundTrip) {
  struct Case {
    const char* what;
    bool header, clock;
    std::string expected;
  } cases[] = {
      {"header", true, false,
       "12.03.2005 10:30:15\r\n0.00 812.25\r\n790.50 790.50\r\n790.50 0.00\r\n1794.25 1003.75\r\n"},
      {"clock", false, true,
       "0:00:00.000 812.25\r\n0:00:00.790 790.50\r\n0:00:00.790 0.00\r\n0:00:01.794 "
       "1003.75\r\n"},
      {"elapsed", false, false,
       "0.00 812.25\r\n790.50 790.50\r\n790.50 0.00\r\n1794.25 1003.75\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // These globals choose which form SaveRRIFile writes.
    HasHeaderLine = c.header;
    HasClockTimes = c.clock;
    HeaderDateText = c.header ? "12.03.2005" : "";
    HeaderStartTime = c.header ? Clock(10, 30, 15) : 0;
    // PathOf only names the file; SaveRRIFile creates it.
    const std::string path = PathOf("out.rri");
    ASSERT_TRUE(SaveRRIFile(path).ok);
    EXPECT_EQ(Read(path), c.expected);

    RRIReadResult r = ReadRRIFile(path);
    ASSERT_TRUE(r.status.ok) << r.status.message;
    EXPECT_EQ(r.recording.hasHeaderLine, c.header);
    EXPECT_EQ(r.recording.hasClockTimes, c.clock);
    // The header date and start time read back must equal the globals the save wrote from.
    EXPECT_EQ(r.recording.headerDateText, HeaderDateText);
    EXPECT_DOUBLE_EQ(r.recording.headerStartTime, HeaderStartTime);
    // The whole record comes back, first and last beat included.
    ASSERT_EQ(r.recording.rrIntervals.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r.recording.rrIntervals[i], RRIntervals[i]);
      EXPECT_EQ(r.recording.beatTimes[i], BeatTimes[i]);
    }
  }
}

// WriteRRIFile takes the times in seconds and the intervals in ms and writes both in ms, separated
// by TABs.
TEST_F(RRIWrite, TabFormWithHeaderAsThePreparationProgramWritesIt) {
  RRIWriteOptions options;
  options.writeHeader = true;
  options.headerDateText = "12.03.2005";
  // The header time is this start time plus the first beat time: 8:00:00 plus 1.0 s gives 8:00:01.
  options.startTime = Clock(8, 0, 0);
  const float times[] = {1.0f, 1.8f};
  const float rr[] = {800, 800};
  const std::string path = PathOf("tab.rri");
  ASSERT_TRUE(WriteRRIFile(path, times, rr, options).ok);
  // The header carries the clock of the first written beat.
  EXPECT_EQ(Read(path), "12.03.2005\t8:00:01\r\n1000.00\t800.00\r\n1800.00\t800.00\r\n");
  RRIReadResult r = ReadRRIFile(path);
  ASSERT_TRUE(r.status.ok);
  EXPECT_EQ(r.recording.headerTimeText, "8:00:01");
  EXPECT_EQ(r.recording.rrIntervals, (std::vector<float>{800, 800}));
}

TEST_F(RRIWrite, FailedSaveLeavesTheOldFileIntact) {
  const std::string path = Write("keep.rri", "0 700\r\n");
  // Index 20000 means 20001 lines to write, far more than the 4096-byte limit below allows.
  LastBeatIndex = 20000;  // about 300 kB to write
  {
    // The limit object lives only inside this block.
    FileSizeLimit limit(4096);
    FileStatus s = SaveRRIFile(path);
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.message.empty());
  }
  EXPECT_EQ(Read(path), "0 700\r\n");
  // The folder holds only keep.rri afterwards.
  EXPECT_EQ(FileCount(), 1u);  // no temporary left behind
  // The path names a subfolder that does not exist, so this save fails too.
  FileStatus folder = SaveRRIFile(PathOf("missing/x.rri"));
  EXPECT_FALSE(folder.ok);
}

TEST_F(RRIWrite, ExampleRecordingRoundTrips) {
  const std::string example = ExampleFile("100.RRI");
  RRIReadResult original = ReadRRIFile(example);
  ASSERT_TRUE(original.status.ok) << original.status.message;
  // 2272 beats, with the last one about 30.075 min after the first.
  ASSERT_EQ(original.recording.rrIntervals.size(), 2272u);
  EXPECT_NEAR(original.recording.beatTimes.back() / 60, 30.075, 0.001);  // minutes
  // Saving works from the globals, so the example is applied to them first.
  ApplyRRIRecording(original.recording);
  for (bool clock : {false, true}) {
    // Both the elapsed and the clock form must bring back exactly the intervals and times that
    // were read.
    HasClockTimes = clock;
    const std::string copy = PathOf(clock ? "clock.rri" : "copy.rri");
    ASSERT_TRUE(SaveRRIFile(copy).ok);
    RRIReadResult back = ReadRRIFile(copy);
    ASSERT_TRUE(back.status.ok);
    EXPECT_EQ(back.recording.rrIntervals, original.recording.rrIntervals);
    EXPECT_EQ(back.recording.beatTimes, original.recording.beatTimes);
  }
  RRIReadResult longOne = ReadRRIFile(ExampleFile("14046.RRI"));
  ASSERT_TRUE(longOne.status.ok) << longOne.status.message;
  // A long example: 115277 beats spanning about 23.5 hours.
  EXPECT_EQ(longOne.recording.rrIntervals.size(), 115277u);
  EXPECT_NEAR(longOne.recording.beatTimes.back() / 3600, 23.5, 0.01);  // hours
}

// Intervals of 0 ms or less inside a series are kept as read, and the open
// path names how many there are and where the first one is.
TEST_F(RRIRead, IntervalsOfZeroOrLessAreCountedAndNamed) {
  // Thirty minutes of beats around 1 s with a 0.1 Hz swing.
  auto series = [](int beats) {
    std::vector<std::string> lines;
    double t = 0;
    for (int i = 0; i < beats; ++i) {
      // Intervals swing by 50 ms around 1000 ms, so every interval in this series is positive.
      const double rr = 1000 + 50 * std::sin(2 * M_PI * 0.1 * t);
      t += rr / 1000;
      // The first column is the elapsed time in whole ms, taken after this beat's interval has
      // been added.
      lines.push_back(std::to_string(int(t * 1000)) + "\t" + std::to_string(rr));
    }
    return lines;
  };
  auto text = [](const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
  };
  // 1800 beats of about 1 s each make roughly thirty minutes.
  std::vector<std::string> clean = series(1800);
  std::vector<std::string> zeros = clean;
  // Three zero lines after beat 900, as the detector writes after a gap.
  zeros.insert(zeros.begin() + 900, 3, "0\t0.00");
  // Puts a single negative interval at index 1200.
  std::vector<std::string> oneNegative = clean;
  oneNegative[1200] = "0\t-812.5";
  // A single trailing 0 is dropped by the reader; of two trailing zeros, one stays as beat 1800.
  std::vector<std::string> zeroAtEnd = clean, twoZerosAtEnd = clean;
  zeroAtEnd.push_back("0\t0");
  twoZerosAtEnd.insert(twoZerosAtEnd.end(), 2, "0\t0");
  // firstBeat is a 0-based index, -1 when there is none, while the texts name the beat 1-based, as
  // firstBeat + 1. message and line are prefixes of the two texts.
  struct Case {
    const char* what;
    std::string text;
    int64_t count, firstBeat;
    std::string message, line;
  } cases[] = {
      {"clean series", text(clean), 0, -1, "", ""},
      {"three zeros after beat 900", text(zeros), 3, 900,
       "The series holds 3 RR intervals of 0 ms or less; the first is at beat 901, ",
       "3 RR intervals of 0 ms or less (the first at beat 901, "},
      {"one negative interval", text(oneNegative), 1, 1200,
       "The series holds 1 RR interval of 0 ms or less, at beat 1201, ",
       "1 RR interval of 0 ms or less (at beat 1201, "},
      // The reader drops a zero on the last line, once.
      {"zero on the last line", text(zeroAtEnd), 0, -1, "", ""},
      {"zeros on the last two lines", text(twoZerosAtEnd), 1, 1800,
       "The series holds 1 RR interval of 0 ms or less, at beat 1801, ",
       "1 RR interval of 0 ms or less (at beat 1801, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetVariables();
    CurrentFileName = Write("z.rri", c.text);
    ASSERT_TRUE(LoadRRIFile().ok);
    // Counts the intervals in the loaded globals, not in the file.
    const TNonPositiveIntervals found = CurrentNonPositiveIntervals();
    EXPECT_EQ(found.Count, c.count);
    EXPECT_EQ(found.FirstBeat, c.firstBeat);
    const std::string message = NonPositiveIntervalsMessage(found);
    const std::string line = NonPositiveIntervalsLine(found);
    // rfind at 0 tests that the text starts with the expected prefix; an empty prefix always
    // passes.
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
    if (c.count == 0) continue;
    // Where: the beat time of the first one, as the data editor's time axis has it.
    const std::string at = FloatStr(BeatTimes[size_t(c.firstBeat)], 0, 2) + " s";
    EXPECT_NE(message.find(at), std::string::npos) << message;
    EXPECT_NE(line.find(at), std::string::npos) << line;
    // The wording follows the count: "it is" for one interval, "they are" for more.
    EXPECT_NE(message.find("until " + std::string(c.count == 1 ? "it is" : "they are") +
                           " corrected in the data editor."),
              std::string::npos)
        << message;
    // The line form holds no CR.
    EXPECT_EQ(line.find("\r"), std::string::npos);
  }
}
