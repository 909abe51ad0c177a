// The Lomb program as the Lomb window runs it: its own process, an argument
// list (never a shell), the working directory set to the folder of its files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "programs/lomb/Lomb.h"
#include "support/FileSizeLimit.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int exitCode = -1;
  int endedBySignal = 0;  // the signal that ended the run, where one did
  std::string stdOut, stdErr;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class Add1 : public ::testing::Test {
 protected:
  void SetUp() override {
    for (fs::path* dir : {&dir_, &cache_}) {
      std::string pattern = (fs::temp_directory_path() / "add1_XXXXXX").string();
      ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
      *dir = pattern;
    }
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove_all(cache_);
  }

  // Starts BIN_DIR/add1 with args in dir_ and waits for it; fileLimit, when
  // set, is the largest file the program may write (a disk that fills, a
  // file-size limit), with SIGXFSZ at its default, which ends a process. A
  // run still going after `limit` is killed and gives the exit code -2.
  RunResult Run(const std::vector<std::string>& args, rlim_t fileLimit = 0,
                std::chrono::seconds limit = std::chrono::seconds(600)) {
    const std::string program = BIN_DIR "/add1";
    const fs::path outPath = dir_ / ".stdout", errPath = dir_ / ".stderr";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    RunResult r;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
          ::chdir(dir_.c_str()) != 0 || ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1) != 0)
        ::_exit(127);
      for (const auto& [name, value] : environment_)
        if (value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1))
          ::_exit(127);
      if (fileLimit > 0 && !test_support::LimitFileSizeForProgram(fileLimit)) ::_exit(127);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + limit;
    pid_t done = 0;
    while (pid > 0 && (done = ::waitpid(pid, &status, WNOHANG)) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        r.exitCode = -2;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (done == pid && WIFSIGNALED(status)) r.endedBySignal = WTERMSIG(status);
    r.stdOut = ReadText(outPath);
    r.stdErr = ReadText(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return r;
  }

  // The files left in dir_ (names only).
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::pair<double, double>> ReadOutput() const {
    std::vector<std::pair<double, double>> lines;
    std::ifstream in(dir_ / "templ.tmp");
    std::string line;
    while (std::getline(in, line)) {
      EXPECT_TRUE(!line.empty() && line.back() == '\r') << "CR LF line ends";
      std::istringstream ls(line);
      double f, v;
      EXPECT_TRUE(ls >> f >> v) << line;
      lines.emplace_back(f, v);
    }
    return lines;
  }

  // Five minutes of beats around 800 ms, written as the analysis program does.
  std::string BeatFile() const {
    std::string text;
    double t = 0;
    for (int i = 0; i < 375; ++i) {
      const double rr = 800 + 40 * std::sin(0.9 * i) + 25 * std::sin(0.11 * i);
      t += rr;
      text += std::to_string(std::lround(t)) + " " + std::to_string(std::lround(rr)) + "\r\n";
    }
    return text;
  }

  fs::path dir_;
  // The user's cache folder of the runs (the transform's wisdom file).
  fs::path cache_;
  // Set in the runs' environment after that, or removed where "".
  std::vector<std::pair<std::string, std::string>> environment_;
};

TEST_F(Add1, WritesTheSpectrumIntoTheWorkingFolder) {
  // A name with blanks and shell characters reaches the program unchanged.
  const std::string input = "templ $(x); rm -rf y.$$$";
  WriteText(dir_ / input, BeatFile());
  const RunResult r = Run({"-P", "-s", (dir_ / input).string()});
  ASSERT_EQ(r.exitCode, 0) << r.stdErr;
  EXPECT_EQ(r.stdErr, "");
  EXPECT_EQ(Files(), (std::vector<std::string>{input, "templ.tmp"}));

  const auto lines = ReadOutput();
  ASSERT_GE(lines.size(), 2u);
  ASSERT_LE(lines.size(), lomb::kMaxLines);
  const double step = lines[1].first - lines[0].first;
  EXPECT_NEAR(lines[0].first, step, 1e-12);
  for (std::size_t k = 1; k < lines.size(); ++k)
    ASSERT_NEAR(lines[k].first - lines[k - 1].first, step, 1e-9 * step) << k;
  EXPECT_GE(lines.back().first, 1.0);

  // The same numbers as the computation in this process.
  lomb::LombSeries series;
  std::string error;
  ASSERT_TRUE(lomb::ParseLombInput(BeatFile(), &series, &error));
  const lomb::LombSpectrum s = lomb::ComputeLomb(series, {true, true});
  ASSERT_EQ(s.value.size(), lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k)
    ASSERT_NEAR(lines[k].second, s.value[k], 1e-9 * std::fabs(s.value[k]) + 1e-300) << k;
}

TEST_F(Add1, FileIsTheTextOfTheComputationForEveryOption) {
  // Two hours of beats: about 36,000 lines, several slices of the writer,
  // which forms each line from the density as it writes.
  std::string text;
  double t = 0;
  for (int i = 0; t < 7200000; ++i) {
    const double rr = 810 + 50 * std::sin(0.8 * i) + 30 * std::sin(0.013 * i);
    t += rr;
    text += std::to_string(std::lround(t)) + " " + std::to_string(std::lround(rr)) + "\r\n";
  }
  WriteText(dir_ / "templ.$$$", text);
  lomb::LombSeries series;
  std::string error;
  ASSERT_TRUE(lomb::ParseLombInput(text, &series, &error)) << error;
  struct Case {
    std::vector<std::string> args;
    lomb::LombOptions options;
  };
  const std::string input = (dir_ / "templ.$$$").string();
  const Case cases[] = {{{input}, {false, false}},
                        {{"-P", input}, {true, false}},
                        {{"-s", input}, {false, true}},
                        {{"-P", "-s", input}, {true, true}}};
  for (const Case& c : cases) {
    const RunResult r = Run(c.args);
    ASSERT_EQ(r.exitCode, 0) << r.stdErr;
    const std::string expected = lomb::FormatLombOutput(lomb::ComputeLomb(series, c.options));
    ASSERT_GT(expected.size(), 30000u * 20);
    EXPECT_TRUE(ReadText(dir_ / "templ.tmp") == expected) << c.args.size();
  }
}

TEST_F(Add1, AmplitudeIsTheRootOfPower) {
  WriteText(dir_ / "templ.$$$", BeatFile());
  const std::string input = (dir_ / "templ.$$$").string();
  ASSERT_EQ(Run({"-P", "", input}).exitCode, 0);
  const auto power = ReadOutput();
  // Both options off: the window passes empty arguments in their places.
  ASSERT_EQ(Run({"", "", input}).exitCode, 0);
  const auto amplitude = ReadOutput();
  ASSERT_EQ(Run({input}).exitCode, 0);
  EXPECT_EQ(ReadOutput(), amplitude);
  ASSERT_EQ(power.size(), amplitude.size());
  for (std::size_t k = 0; k < power.size(); ++k) {
    EXPECT_EQ(power[k].first, amplitude[k].first);
    // value * 10 = sqrt(value_power * 1000), both in seconds.
    EXPECT_NEAR(amplitude[k].second * 10, std::sqrt(power[k].second * 1000),
                1e-8 * amplitude[k].second * 10);
  }
}

TEST_F(Add1, HelpDescribesTheContract) {
  const RunResult r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* text : {"Usage: add1 [-P] [-s] INPUT", "templ.tmp", "-P", "-s", "Exit status",
                           "Veltrasin/add1/fft-wisdom", "XDG_CACHE_HOME=/dev/null"})
    EXPECT_NE(r.stdOut.find(text), std::string::npos) << text;
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

// Every failure: a message, a non-zero exit code and no output file, not even
// the one an earlier run left.
TEST_F(Add1, FailuresLeaveNoOutput) {
  WriteText(dir_ / "good.txt", BeatFile());
  WriteText(dir_ / "two.txt", "800 800\r\n1600 800\r\n");
  WriteText(dir_ / "bad.txt", "800 800\r\n1600 800\r\n1500 800\r\n");
  WriteText(dir_ / "junk.txt", "800 800\r\nhello\r\n2400 800\r\n");
  fs::create_directory(dir_ / "folder");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  const std::string d = dir_.string() + "/";
  const Case cases[] = {
      {{}, lomb::kExitUsage, "no input file"},
      {{"-P", "-x", d + "good.txt"}, lomb::kExitUsage, "unknown option \"-x\""},
      {{d + "missing.txt"}, lomb::kExitBadInput, "cannot read the beat file"},
      {{d + "folder"}, lomb::kExitBadInput, "cannot read the beat file"},
      {{d + "two.txt"}, lomb::kExitBadInput, "At least 3 beats"},
      {{d + "bad.txt"}, lomb::kExitBadInput, "line 3: the time must be later"},
      {{"-P", d + "junk.txt"}, lomb::kExitBadInput, "line 2: expected a time"},
  };
  for (const Case& c : cases) {
    WriteText(dir_ / "templ.tmp", "0.1 1\r\n0.2 2\r\n");  // left by an earlier run
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.stdErr;
    EXPECT_NE(r.stdErr.find(c.message), std::string::npos) << r.stdErr;
    EXPECT_FALSE(fs::exists(dir_ / "templ.tmp")) << r.stdErr;
  }
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"bad.txt", "folder", "good.txt", "junk.txt", "two.txt"}));
}

// Inputs outside the program's bounds end like any bad input: exit code 1, a
// message, and no output file (not an old one either).
TEST_F(Add1, InputsOutsideTheBoundsAreRefused) {
  std::string tooMany;
  for (std::size_t i = 1; i <= lomb::kMaxBeats + 1; ++i) tooMany += std::to_string(i) + " 1\n";
  WriteText(dir_ / "many.txt", tooMany);
  WriteText(dir_ / "subnormal.txt", "1e-320 1\n2e-320 1\n3e-320 1\n");
  WriteText(dir_ / "narrow.txt", "1 1\n1.2 1\n1.5 1\n");
  WriteText(dir_ / "far.txt", "1 1\n2 1\n1e200 1\n");
  WriteText(dir_ / "huge.txt", "801 800\n1600 800\n2400 820\n3400 8.1e235\n6400 8000\n");
  WriteText(dir_ / "longest.txt", "1 1\n2 1\n3 100000000001\n");
  WriteText(dir_ / "long.txt", "1 1\n2 1\n" + std::string(lomb::kMaxLineBytes * 3, ' ') + "3 1\n");
  WriteText(dir_ / "endless.txt", "1 1\n" + std::string(3 << 20, '7'));
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"many.txt", "line 1000002: more than 1000001 beats"},
      {"subnormal.txt", "span less than 1 ms"},
      {"narrow.txt", "span less than 1 ms"},
      {"far.txt", "line 3: the time lies beyond"},
      {"huge.txt", "line 4: the RR interval lies beyond"},
      {"longest.txt", "line 3: the RR interval lies beyond"},
      {"long.txt", "line 3: the line is longer than 4096"},
      {"endless.txt", "line 2: the line is longer than 4096"},
  };
  for (const auto& c : cases) {
    WriteText(dir_ / "templ.tmp", "0.1 1\r\n");
    const RunResult r = Run({"-P", (dir_ / c.file).string()});
    EXPECT_EQ(r.exitCode, lomb::kExitBadInput) << c.file << ": " << r.stdErr;
    EXPECT_NE(r.stdErr.find(c.message), std::string::npos) << r.stdErr;
    EXPECT_FALSE(fs::exists(dir_ / "templ.tmp")) << c.file;
  }
}

// An exception anywhere in the run (out of memory, a length error) gives the
// failure exit code and a message, and removes an old output file.
TEST_F(Add1, ExceptionsEndAsFailures) {
  const auto cwd = fs::current_path();
  fs::current_path(dir_);
  const struct {
    std::function<int()> body;
    const char* message;
  } cases[] = {
      {[]() -> int { throw std::bad_alloc(); }, "not enough memory"},
      {[]() -> int { throw std::length_error("vector::reserve"); }, "vector::reserve"},
      {[] { return std::vector<int>(std::size_t(-1) / 2).empty() ? 0 : 1; }, "could not be made"},
  };
  for (const auto& c : cases) {
    WriteText(dir_ / "templ.tmp", "0.1 1\r\n");
    std::string err;
    EXPECT_EQ(lomb::RunGuarded(c.body, &err), lomb::kExitFailed);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "templ.tmp"));
  }
  fs::current_path(cwd);
}

// However the beat file is laid out and however it is read (a regular file
// read whole, a pipe read in blocks), the output is the text of the
// computation. Blank lines make the count of lines differ from the beats, so
// the transform planned ahead for that count is given up.
TEST_F(Add1, EveryFormOfTheBeatFileGivesTheSameOutput) {
  const std::string crlf = BeatFile();
  std::string lf, blank, unterminated = crlf;
  for (char c : crlf)
    if (c != '\r') lf += c;
  std::size_t lines = 0;
  for (char c : crlf) {
    blank += c;
    if (c == '\n' && ++lines % 50 == 0) blank += "\r\n \t\r\n";
  }
  unterminated.resize(unterminated.size() - 2);
  lomb::LombSeries series;
  std::string error;
  ASSERT_TRUE(lomb::ParseLombInput(crlf, &series, &error)) << error;
  const std::string expected = lomb::FormatLombOutput(lomb::ComputeLomb(series, {true, true}));
  const struct {
    const char* name;
    const std::string& text;
    bool pipe;
  } cases[] = {{"crlf.txt", crlf, false},
               {"lf.txt", lf, false},
               {"blank.txt", blank, false},
               {"unterminated.txt", unterminated, false},
               {"pipe", crlf, true}};
  for (const auto& c : cases) {
    const fs::path input = dir_ / c.name;
    std::thread feeder;
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
      feeder = std::thread([&] { WriteText(input, c.text); });
    } else {
      WriteText(input, c.text);
    }
    const RunResult r = Run({"-P", "-s", input.string()});
    if (feeder.joinable()) feeder.join();
    ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.stdErr;
    EXPECT_TRUE(ReadText(dir_ / "templ.tmp") == expected) << c.name;
  }
}

// The output of an earlier run is replaced; a link in its place stays a link
// to the new output, and a read-only one is refused (and removed, as on any
// failure).
TEST_F(Add1, TheOutputOfAnEarlierRunIsReplaced) {
  WriteText(dir_ / "templ.$$$", BeatFile());
  const std::string input = (dir_ / "templ.$$$").string();
  ASSERT_EQ(Run({"-P", input}).exitCode, 0);
  const std::string expected = ReadText(dir_ / "templ.tmp");

  WriteText(dir_ / "templ.tmp", "0.1 1\r\n");
  ASSERT_EQ(Run({"-P", input}).exitCode, 0);
  EXPECT_TRUE(ReadText(dir_ / "templ.tmp") == expected);

  fs::remove(dir_ / "templ.tmp");
  WriteText(dir_ / "kept.txt", "0.1 1\r\n");
  fs::create_symlink("kept.txt", dir_ / "templ.tmp");
  ASSERT_EQ(Run({"-P", input}).exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "templ.tmp"));
  EXPECT_TRUE(ReadText(dir_ / "kept.txt") == expected);

  fs::remove(dir_ / "templ.tmp");
  WriteText(dir_ / "templ.tmp", "0.1 1\r\n");
  fs::permissions(dir_ / "templ.tmp", fs::perms::owner_read | fs::perms::group_read);
  const RunResult r = Run({"-P", input});
  EXPECT_EQ(r.exitCode, lomb::kExitFailed);
  EXPECT_NE(r.stdErr.find("read-only"), std::string::npos) << r.stdErr;
  EXPECT_FALSE(fs::exists(dir_ / "templ.tmp"));
}

// A disk that fills while the output is written (it is written while the
// periodogram is still being finished), here a file-size limit, which would
// end the program by its signal were the program's start not to ignore it:
// the failure exit code the Lomb window reads, a message naming the file
// and why, no output and no temporary left behind, in the cache folder
// neither.
TEST_F(Add1, AFullDiskLeavesNoOutput) {
  std::string text;
  double t = 0;
  for (int i = 0; t < 7200000; ++i) {
    const double rr = 810 + 50 * std::sin(0.8 * i);
    t += rr;
    text += std::to_string(std::lround(t)) + " " + std::to_string(std::lround(rr)) + "\r\n";
  }
  WriteText(dir_ / "templ.$$$", text);
  for (const char* option : {"-P", "-s"}) {
    WriteText(dir_ / "templ.tmp", "0.1 1\r\n");
    const RunResult r = Run({option, (dir_ / "templ.$$$").string()}, 200000);
    EXPECT_EQ(r.endedBySignal, 0) << "ended by a signal";
    EXPECT_EQ(r.exitCode, lomb::kExitFailed) << r.stdErr;
    EXPECT_NE(r.stdErr.find("templ.tmp: " + std::string(std::strerror(EFBIG))), std::string::npos)
        << r.stdErr;
    EXPECT_EQ(Files(), std::vector<std::string>{"templ.$$$"});
    for (const auto& e : fs::recursive_directory_iterator(cache_))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

// The output text of the real series is the one the program has always
// written, to the last digit.
TEST_F(Add1, OutputOfTheRealSeriesIsUnchanged) {
  const std::string fixtures = FIXTURE_DIR;
  const struct {
    std::vector<std::string> options;
    const char* expected;
  } cases[] = {
      {{"-P", "-s"}, "add1_real_power_smoothed.txt"},
      {{}, "add1_real_amplitude.txt"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(fixtures + "/lomb_real_input.txt");
    const RunResult r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.stdErr;
    EXPECT_TRUE(ReadText(dir_ / "templ.tmp") == ReadText(fixtures + "/" + c.expected))
        << c.expected;
  }
}

// The planner's wisdom is kept in the user's cache folder between runs; the
// output of a run that plans from it is the same to the byte, and a damaged
// file is replaced.
TEST_F(Add1, TheWisdomOfAnEarlierRunLeavesTheOutputAsItWas) {
  WriteText(dir_ / "templ.$$$", BeatFile());
  const fs::path wisdom = cache_ / "Veltrasin" / "add1" / "fft-wisdom";
  std::string first;
  for (const char* before : {"", "kept", "(damaged"}) {
    if (*before == '(') WriteText(wisdom, before);
    const RunResult r = Run({"-P", (dir_ / "templ.$$$").string()});
    ASSERT_EQ(r.exitCode, 0) << r.stdErr;
    const std::string output = ReadText(dir_ / "templ.tmp");
    if (first.empty()) first = output;
    EXPECT_EQ(output, first) << "wisdom file: " << (*before ? before : "none");
    EXPECT_EQ(ReadText(wisdom).rfind("FFT wisdom of fftw-", 0), 0u);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"templ.$$$", "templ.tmp"}));
}

// The wisdom file is the program's own: the folders made for it are open to
// the user alone; a link at its place is replaced by the file, never written
// through (to a file of the user's or to where a dangling link leads); a FIFO
// there is neither waited on nor replaced. The output stays as it was.
TEST_F(Add1, TheWisdomFileIsReadAndWrittenOnlyAsAFileOfItsOwn) {
  WriteText(dir_ / "templ.$$$", BeatFile());
  const fs::path folder = cache_ / "Veltrasin" / "add1", wisdom = folder / "fft-wisdom";
  const fs::path notes = cache_ / "notes.txt", missing = cache_ / "missing.txt";
  const auto run = [&] {
    const RunResult r = Run({"-P", (dir_ / "templ.$$$").string()}, 0, std::chrono::seconds(60));
    EXPECT_EQ(r.exitCode, 0) << r.stdErr;
    return ReadText(dir_ / "templ.tmp");
  };
  const std::string output = run();
  for (const fs::path& made : {cache_ / "Veltrasin", folder})
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  EXPECT_EQ(ReadText(wisdom).rfind("FFT wisdom of fftw-", 0), 0u);

  const struct {
    const char* what;
    std::function<void()> make;
    fs::file_type left;
  } cases[] = {
      {"a link to the user's file",
       [&] {
         WriteText(notes, "my notes\n");
         fs::create_symlink(notes, wisdom);
       },
       fs::file_type::regular},
      {"a dangling link", [&] { fs::create_symlink(missing, wisdom); }, fs::file_type::regular},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(wisdom.c_str(), 0600), 0); }, fs::file_type::fifo},
  };
  for (const auto& c : cases) {
    fs::remove(wisdom);
    c.make();
    EXPECT_TRUE(run() == output) << c.what;
    EXPECT_EQ(fs::symlink_status(wisdom).type(), c.left) << c.what;
    if (c.left == fs::file_type::regular) {
      EXPECT_EQ(ReadText(wisdom).rfind("FFT wisdom of fftw-", 0), 0u) << c.what;
    }
  }
  EXPECT_EQ(ReadText(notes), "my notes\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
}

// Root (sudo -E) keeps its plans only in a cache folder no other user can
// change: in another user's home, or their cache folder, also one named
// through a link of root's and ".." (which leads out of where the link
// leads), it reads and writes nothing and leaves every file and folder there
// as it was, computing the same output; in a folder of root's alone (also
// one its group may write) it keeps them as any user does, and makes nothing
// another user could write, whatever its umask.
TEST_F(Add1, RootKeepsNoPlansWhereAnotherUserCouldChangeTheFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give folders to another user";
  WriteText(dir_ / "templ.$$$", BeatFile());
  const auto run = [&] {
    const RunResult r = Run({"-P", (dir_ / "templ.$$$").string()}, 0, std::chrono::seconds(60));
    EXPECT_EQ(r.exitCode, 0) << r.stdErr;
    return ReadText(dir_ / "templ.tmp");
  };
  environment_ = {{"XDG_CACHE_HOME", "/dev/null"}};
  const std::string output = run();
  const fs::path home = cache_ / "home";
  constexpr uid_t kUser = 64101;
  // Everything under a folder: kind, owner, mode, time and content.
  const auto state = [](const fs::path& folder) {
    std::string text;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      struct stat st {};
      ::lstat(e.path().c_str(), &st);
      text += e.path().string() + " " + std::to_string(st.st_uid) + " " +
              std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
              std::to_string(st.st_mtim.tv_nsec) + " " +
              (S_ISREG(st.st_mode) ? ReadText(e.path()) : "") + "\n";
    }
    return text;
  };
  const struct {
    const char* what;
    std::function<void()> make;
    std::vector<std::pair<std::string, std::string>> environment;
  } theirs[] = {
      {"another user's home without a cache folder",
       [] {},
       {{"HOME", home}, {"XDG_CACHE_HOME", ""}}},
      {"another user's cache folder",
       [&] {
         fs::create_directory(home / ".cache");
         ASSERT_EQ(::chown((home / ".cache").c_str(), kUser, kUser), 0);
       },
       {{"HOME", home}, {"XDG_CACHE_HOME", ""}}},
      {"a folder of root's in another user's home",
       [&] { fs::create_directories(home / ".cache" / "Veltrasin" / "add1"); },
       {{"XDG_CACHE_HOME", home / ".cache"}}},
      {"another user's home, through a link of root's and \"..\"",
       [&] {
         fs::create_directory(home / "sub");
         fs::create_directory(cache_ / "r");
         fs::create_directory_symlink(home / "sub", cache_ / "r" / "lnk");
       },
       {{"XDG_CACHE_HOME", (cache_ / "r" / "lnk" / "..").string()}}},
  };
  for (const auto& c : theirs) {
    fs::create_directory(home);
    ASSERT_EQ(::chown(home.c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
    c.make();
    const std::string before = state(cache_);
    environment_ = c.environment;
    EXPECT_TRUE(run() == output) << c.what;
    EXPECT_EQ(state(cache_), before) << c.what;
    fs::remove_all(home);
    fs::remove_all(cache_ / "r");
  }
  // Root's own home, and a cache folder of root's that root's group may write.
  const fs::path roots = cache_ / "root";
  fs::create_directory(roots);
  ASSERT_EQ(::chmod(roots.c_str(), 0700), 0);
  environment_ = {{"HOME", roots}, {"XDG_CACHE_HOME", ""}};
  EXPECT_TRUE(run() == output);
  EXPECT_EQ(ReadText(roots / ".cache/Veltrasin/add1/fft-wisdom").rfind("FFT wisdom of fftw-", 0),
            0u);
  const fs::path groups = cache_ / "groups";
  fs::create_directory(groups);
  ASSERT_EQ(::chmod(groups.c_str(), 0775), 0);
  environment_ = {{"XDG_CACHE_HOME", groups}};
  const mode_t umask = ::umask(0);
  EXPECT_TRUE(run() == output);
  ::umask(umask);
  EXPECT_TRUE(fs::is_regular_file(groups / "Veltrasin/add1/fft-wisdom"));
  for (const fs::path& made : {dir_ / "templ.tmp", groups / "Veltrasin", groups / "Veltrasin/add1",
                               groups / "Veltrasin/add1/fft-wisdom"}) {
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
    EXPECT_EQ(st.st_mode & S_IWOTH, 0u) << made;
  }
}

}  // namespace
