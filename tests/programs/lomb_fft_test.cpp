#include <fftw3.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Fft.h"
#include "platform/TempFolder.h"
#include "programs/lomb/LombFft.h"

namespace {

// The bins of a pair of transforms on the layer's own buffers, of inputs a
// and b. What keep leaves in the spare array must still be there in use.
struct PairBins {
  std::vector<std::complex<double>> first, second;
  bool spareKept = true;
};

bool Pair(std::size_t n, const std::vector<double>& a, const std::vector<double>& b, PairBins* bins,
          std::string* error = nullptr) {
  return lomb::RealForwardFftPairWith(
      n,
      [&](int which, double* in) {
        const std::vector<double>& x = which == 0 ? a : b;
        std::copy(x.begin(), x.end(), in);
      },
      [&](const std::complex<double>* out, double* spare) {
        bins->first.assign(out, out + n / 2 + 1);
        for (std::size_t j = 0; j < n; ++j) spare[j] = static_cast<double>(j) - 0.5;
      },
      [&](const std::complex<double>* out, const double* spare) {
        bins->second.assign(out, out + n / 2 + 1);
        for (std::size_t j = 0; j < n; ++j)
          bins->spareKept = bins->spareKept && spare[j] == static_cast<double>(j) - 0.5;
      },
      error);
}

std::vector<std::complex<double>> Copying(const std::vector<double>& x) {
  std::vector<std::complex<double>> out(x.size() / 2 + 1);
  EXPECT_TRUE(platform::RealForwardFft(x.data(), out.data(), x.size()));
  return out;
}

// The bins of a pair whose two inputs are both x: the same for both.
std::vector<std::complex<double>> TwiceTheSame(const std::vector<double>& x) {
  PairBins bins;
  EXPECT_TRUE(Pair(x.size(), x, x, &bins));
  EXPECT_TRUE(bins.second == bins.first);
  return bins.first;
}

// Inputs a and b of length n, different from each other.
std::vector<double> Input(std::size_t n, double w) {
  std::vector<double> x(n);
  for (std::size_t j = 0; j < n; ++j) x[j] = std::sin(w * j) + 0.01 * j;
  return x;
}

// A pair on the layer's own buffers gives the copying form's bins of each
// input to the last bit, with a plan new to it (its inputs then filled side
// by side while it is made) and with the plan it made; the spare array keeps
// what it is given.
TEST(LombFft, PairOnTheLayersBuffersEqualsTheCopyingForm) {
  lomb::ReleaseFftMemory();  // its lengths planned here, whatever ran before
  for (std::size_t n : {7u, 999u, 4862u, 1u << 20}) {  // from fftw_malloc and mapped
    const std::vector<double> a = Input(n, 0.37), b = Input(n, 0.011);
    for (int run = 0; run < 2; ++run) {
      const std::size_t plans = lomb::FftPlanCount();
      PairBins bins;
      ASSERT_TRUE(Pair(n, a, b, &bins)) << n;
      EXPECT_EQ(lomb::FftPlanCount(), plans + (run == 0 ? 1 : 0)) << n;
      EXPECT_TRUE(bins.first == Copying(a)) << n << " " << run;
      EXPECT_TRUE(bins.second == Copying(b)) << n << " " << run;
      EXPECT_TRUE(bins.spareKept) << n << " " << run;
    }
  }
  std::string error;
  PairBins bins;
  EXPECT_FALSE(Pair(0, {}, {}, &bins, &error));
  EXPECT_FALSE(error.empty());
}

// A pair whose plan is new writes its second input beside the first, on a
// worker that earlier pairs started: twenty new lengths start no thread each.
TEST(LombFft, NewPairsWriteTheirSecondInputOnTheSameWorkers) {
  std::set<pid_t> writers;
  for (std::size_t n = 3000; n < 3040; n += 2) {
    std::string error;
    ASSERT_TRUE(lomb::RealForwardFftPairWith(
        n,
        [&](int which, double* in) {
          in[1] = 1;
          if (which == 1) writers.insert(static_cast<pid_t>(::syscall(SYS_gettid)));
        },
        [](const std::complex<double>*, double*) {},
        [](const std::complex<double>*, const double*) {}, &error))
        << n << " " << error;
  }
  EXPECT_LE(writers.size(), 2u);
}

// An input writer that throws, on either input and whether the plan is new
// (the second input then written on another thread) or made, ends the pair
// with its exception and leaves the layer working.
TEST(LombFft, PairWhoseInputWriterThrowsLeavesTheLayerWorking) {
  for (int thrower = 0; thrower < 2; ++thrower) {
    const std::size_t n = thrower == 0 ? 3888 : 3750;
    for (int pass = 0; pass < 2; ++pass) {  // the plan new, then made
      EXPECT_THROW(lomb::RealForwardFftPairWith(
                       n,
                       [&](int which, double*) {
                         if (which == thrower) throw std::runtime_error("no input");
                       },
                       [](const std::complex<double>*, double*) {},
                       [](const std::complex<double>*, const double*) {}),
                   std::runtime_error)
          << n << " " << pass;
    }
    const std::vector<double> a = Input(n, 0.2), b = Input(n, 0.9);
    PairBins bins;
    ASSERT_TRUE(Pair(n, a, b, &bins));
    EXPECT_TRUE(bins.first == Copying(a)) << n;
    EXPECT_TRUE(bins.second == Copying(b)) << n;
  }
}

// The inputs are handed over as zeros every time, also when the buffers held
// the last inputs of that length: a fill may add into them.
TEST(LombFft, TheInputsAreZerosEveryTime) {
  for (std::size_t n : {100u, 1u << 20}) {  // the layer's own buffers and mapped ones
    const auto addSpike = [n](int which, double* in) {
      in[3] += 1.0;
      in[n - 1] += 2.0 + which;
    };
    // The second input is new after the run that made the plan, then used again.
    for (int run = 0; run < 3; ++run) {
      std::complex<double> bin1[2];
      ASSERT_TRUE(lomb::RealForwardFftPairWith(
          n, addSpike,
          [&](const std::complex<double>* out, double* spare) {
            EXPECT_EQ(out[0], std::complex<double>(3, 0));
            bin1[0] = out[1];
            std::fill(spare, spare + n, 1.0);  // not zeros for the next run's first input
          },
          [&](const std::complex<double>* out, const double*) {
            EXPECT_EQ(out[0], std::complex<double>(4, 0));
            bin1[1] = out[1];
          }));
      const double w = -2 * std::acos(-1.0) / static_cast<double>(n);
      for (int which = 0; which < 2; ++which) {
        EXPECT_NEAR(bin1[which].real(), std::cos(3 * w) + (2 + which) * std::cos((n - 1.0) * w),
                    1e-12)
            << n;
        EXPECT_NEAR(bin1[which].imag(), std::sin(3 * w) + (2 + which) * std::sin((n - 1.0) * w),
                    1e-12)
            << n;
      }
    }
  }
}

// A plan begun ahead serves the transform of its length; one begun for a
// length that is then not used is given up, not kept.
TEST(LombFft, PlanBegunAheadServesItsLengthOrIsGivenUp) {
  const auto transform = [](std::size_t n) {
    const std::vector<double> a = Input(n, 0.21), b = Input(n, 0.5);
    PairBins bins;
    EXPECT_TRUE(Pair(n, a, b, &bins));
    EXPECT_TRUE(bins.first == Copying(a)) << n;
    EXPECT_TRUE(bins.second == Copying(b)) << n;
  };
  std::size_t plans = lomb::FftPlanCount();
  lomb::PlanRealForwardFftAhead(5400);
  transform(5400);
  EXPECT_EQ(lomb::FftPlanCount(), plans + 1);
  lomb::PlanRealForwardFftAhead(5400);  // made already: nothing begins
  EXPECT_EQ(lomb::FftPlanCount(), plans + 1);

  plans = lomb::FftPlanCount();
  lomb::PlanRealForwardFftAhead(7290);
  transform(7200);
  EXPECT_EQ(lomb::FftPlanCount(), plans + 1);  // 7200 only
  lomb::PlanRealForwardFftAhead(9720);
  lomb::PlanRealForwardFftAhead(9000);  // the guess changes before any use
  transform(9000);
  EXPECT_EQ(lomb::FftPlanCount(), plans + 2);
  // The shared FFT layer plans while a plan is begun ahead, which then
  // serves its length.
  lomb::PlanRealForwardFftAhead(6000);
  const std::size_t shared = platform::FftPlanCount();
  std::vector<double> x(6000, 1.0), y(6000);
  ASSERT_TRUE(platform::RealDct(x.data(), y.data(), 6000, false));
  EXPECT_EQ(platform::FftPlanCount(), shared + 1);
  transform(6000);
  EXPECT_EQ(lomb::FftPlanCount(), plans + 3);
}

// Once the layer's memory is handed back no plan is left, and the transforms
// that follow are planned again and give the same bins to the last bit.
TEST(LombFft, TransformsAfterTheMemoryIsHandedBackAreTheSame) {
  const std::size_t n = 1u << 20;  // mapped buffers
  std::vector<double> x(n);
  for (std::size_t j = 0; j < n; ++j) x[j] = std::sin(0.013 * j) + 1e-6 * j;
  const auto transform = [&] { return TwiceTheSame(x); };
  const auto before = transform();
  lomb::PlanRealForwardFftAhead(n + 2);  // pending: given up as well
  lomb::ReleaseFftMemory();
  EXPECT_EQ(lomb::FftPlanCount(), 0u);
  lomb::ReleaseFftMemory();  // nothing held: nothing to do
  EXPECT_TRUE(transform() == before);
  EXPECT_EQ(lomb::FftPlanCount(), 1u);
}

// The wisdom of a plan of length n made with FFTW_MEASURE: what a planner
// that times its candidates learns. The planner forgets it again.
std::string MeasuredWisdom(std::size_t n) {
  std::lock_guard<std::mutex> lock(platform::FftwPlannerLock());
  double* in = fftw_alloc_real(n);
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  fftw_destroy_plan(fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_MEASURE));
  fftw_free(in);
  fftw_free(out);
  char* text = fftw_export_wisdom_to_string();
  std::string wisdom = text;
  std::free(text);
  fftw_forget_wisdom();
  return wisdom;
}

// What the planner learnt is kept in the wisdom file and serves the next plan
// of the length once the layer has forgotten it (as a new process would):
// the bins stay the same to the last bit, and a file that already holds the
// plan is not written again. A damaged file, or one written for another
// build, processor or planning, only costs the search and is replaced; the
// plans of a more thorough planning in it are not taken up.
TEST(LombFft, WisdomFileServesTheNextPlanWithTheSameBins) {
  // The planner lists what it knows in an order of its own.
  const auto Lines = [](const std::string& text) {
    std::multiset<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.insert(line);
    return lines;
  };
  TempFolder folder;
  const std::filesystem::path file = folder / "cache" / "fft-wisdom";
  const std::size_t n = 3 * 5 * 4096;
  std::vector<double> x(n);
  for (std::size_t j = 0; j < n; ++j) x[j] = std::sin(0.007 * j) + 1e-7 * j;
  const auto transform = [&] { return TwiceTheSame(x); };
  const auto inode = [&] {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  lomb::ReleaseFftMemory();
  lomb::KeepFftWisdomIn(file);
  const auto bins = transform();
  const std::string written = TempFolder::Read(file);
  const std::string identity = written.substr(0, written.find('\n'));
  EXPECT_EQ(identity.rfind("FFT wisdom of fftw-", 0), 0u) << identity;
  EXPECT_NE(written.find("fftw_wisdom"), std::string::npos);

  lomb::ReleaseFftMemory();
  const ino_t before = inode();
  EXPECT_TRUE(transform() == bins);
  EXPECT_EQ(inode(), before) << "the plan was in the file: nothing to write";

  // The first line without its planning flags, as an earlier version wrote
  // it, and with other flags.
  const std::string planned = ", planned FFTW_ESTIMATE";
  const std::size_t flags = identity.rfind(planned);
  EXPECT_NE(flags, std::string::npos) << identity;
  const std::string unplanned = identity.substr(0, flags);
  const std::string measured = MeasuredWisdom(1000);
  for (const std::string& bad :
       {std::string("(fftw-3 fftw_wisdom #x1 damaged"), identity + "\n(garbage",
        "FFT wisdom of another build\n" + written.substr(identity.size() + 1),
        unplanned + "\n" + measured, unplanned + ", planned FFTW_MEASURE\n" + measured}) {
    TempFolder::Write(file, bad);
    lomb::ReleaseFftMemory();
    EXPECT_TRUE(transform() == bins);
    EXPECT_EQ(Lines(TempFolder::Read(file)), Lines(written)) << "replaced: " << bad.substr(0, 80);
  }
  lomb::ReleaseFftMemory();
  lomb::KeepFftWisdomIn({});
}

}  // namespace
