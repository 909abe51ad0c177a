// The program: its arguments, the steps of a run and how a run ends.
#include <exception>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/Parallel.h"
#include "programs/lomb/Lomb.h"
#include "programs/lomb/LombFft.h"
#include "programs/lomb/LombSteps.h"

namespace lomb {
namespace {

using detail::DensityOf;
using detail::LombDensity;
using detail::OldOutputRemoval;
using detail::ReadInput;
using detail::StreamedOutput;

const char* const kHelp =
    R"(Usage: add1 [-P] [-s] INPUT

Lomb periodogram of an RR interval series. Reads INPUT (always the last
argument) and writes the periodogram to "templ.tmp" in the working directory.

INPUT   one line per beat, "T R": T the running time and R the RR interval,
        both in milliseconds (whole numbers as written by the analysis
        program; CR LF or LF line ends). T must be positive and increasing,
        R positive; at least 3 and at most 1,000,001 beats, spanning at
        least 1 ms; T at most 1e11 ms; lines at most 4,096 characters.
-P      power: each value times 1000 is the one-sided power spectral density
        in s*s/Hz. Without -P, amplitude: each value times 10 is the square
        root of that density, in s/sqrt(Hz).
-s      smooth: adjacent frequencies are averaged with the triangular weights
        1 2 3 4 3 2 1 (/16), mirrored at both ends, which keeps the total power.
Empty arguments before INPUT are ignored.

Output: one line per frequency, "f value", CR LF; f in Hz on a uniform grid
f = step, 2 step, ... with step = 1 / (4 x span of T), up to 1 Hz or twice the
mean Nyquist frequency (beats / (2 x span)), whichever is higher; at most
1,000,000 lines (the step is widened for longer series). The periodogram is
that of Lomb and Scargle for the RR values with their mean removed, computed
with the fast method of Press and Rybicki. Integrated up to the mean Nyquist
frequency, the density gives close to the variance of the RR values. The
file is written whole or not at all.

Cache: what the FFT planner learns is kept for the next run in
$XDG_CACHE_HOME/Veltrasin/add1/fft-wisdom (without XDG_CACHE_HOME in
~/.cache/...). It saves time and never changes the output; it is read only
when it is a regular file and is replaced whole. It may be deleted at any
time; with XDG_CACHE_HOME=/dev/null the program runs without it.

Exit status: 0 done; 1 input missing, unreadable or invalid; 2 wrong
arguments; 3 the periodogram or the output file could not be made. On any
error a message goes to standard error and no "templ.tmp" is left behind.
)";

int Fail(int code, const std::string& message, std::string* err) {
  *err += "add1: " + message + "\n";
  // A periodogram from an earlier run must not pass for the result of this one.
  std::error_code ec;
  std::filesystem::remove(kOutputName, ec);
  return code;
}

}  // namespace

int RunGuarded(const std::function<int()>& body, std::string* err) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(kExitFailed, "not enough memory for the periodogram.", err);
  } catch (const std::exception& e) {
    return Fail(kExitFailed, std::string("the periodogram could not be made (") + e.what() + ").",
                err);
  }
}

int RunAdd1(const std::vector<std::string>& args, std::string* out, std::string* err,
            bool ownProcess) {
  return RunGuarded(
      [&] {
        for (const std::string& a : args) {
          if (a == "--help" || a == "-h") {
            *out += kHelp;
            return kExitOk;
          }
        }
        if (args.empty() || args.back().empty())
          return Fail(kExitUsage, "no input file given (try --help).", err);
        LombOptions options;
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
          if (args[i] == "-P")
            options.power = true;
          else if (args[i] == "-s")
            options.smooth = true;
          else if (!args[i].empty())
            return Fail(kExitUsage, "unknown option \"" + args[i] + "\" (try --help).", err);
        }
        OldOutputRemoval removal;
        LombSeries series;
        std::string error;
        if (!ReadInput(args.back(), &series, &error, true)) {
          removal.Wait();
          return Fail(kExitBadInput, error, err);
        }
        // The lines of ComputeLomb's spectrum, each formed from the density
        // as it is written, while its later values are still being computed:
        // no arrays of frequencies and values.
        StreamedOutput output(options.power, removal);
        // Values are final only after both grids are filled: the beats are
        // not needed any more, and their memory makes room for the output's.
        const LombDensity density = DensityOf(
            series.timeMs, series.rrMs, options.smooth,
            [&output, &series](const LombGrid& grid, const double* values, std::size_t ready) {
              if (series.timeMs.capacity() > 0) series = LombSeries();
              output.Publish(grid, values, ready);
            });
        removal.Wait();
        if (!density.valid) {
          output.Abandon();
          return Fail(kExitFailed, density.status, err);
        }
        // Unmapping the transforms' tens of megabytes would otherwise hold up
        // the exit that the window waits for.
        bool written = false;
        platform::ForEachPart(ownProcess ? 2 : 1, [&](int part) {
          if (part == 0)
            written = output.Finish(&error);
          else
            ReleaseFftMemory();
        });
        if (!written) return Fail(kExitFailed, error, err);
        return kExitOk;
      },
      err);
}

}  // namespace lomb
