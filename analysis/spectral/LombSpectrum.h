#pragma once
// The Lomb periodogram window's core: the beat file the outside program
// "add1" reads, its arguments and exit codes, the check of its output, the
// scaling, the band pass (the Lomb walk, shared with the FFT pass), the
// window's settings and slots, its axis scale rules and every text of its
// chart, grid and files.
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/Launchers.h"
#include "analysis/core/PreferenceSlots.h"
#include "analysis/spectral/FFTScale.h"
#include "analysis/spectral/FFTSpectrum.h"

namespace belvaro {

// The exchange files are LombInputName and LombOutputName (Startup.h).
inline constexpr const char* LombProgramName = "add1";
inline constexpr int LombMaxLines = 1000000;

// ---- Settings (common slots) ------------------------------------------------------
// The Lomb window shows its results box and saves its files by the
// autoregressive window's slots; these are their names in the Lomb window.
inline constexpr TCommonSlot LombShowResultsSlot = Common::AR::ShowResults;
inline constexpr TCommonSlot LombFileTypeSlot = Common::AR::FileType;

struct TLombSettings {
  double FreqMin = 0, FreqMax = 0.5;  // slots 298, 297 (x 100)
  double AmpMin = 0, AmpMax = 0;      // slots 294, 293 (x 10,000,000)
  double AmpNuMin = 0, AmpNuMax = 0;  // slots 296, 295
  double PowMin = 0, PowMax = 0;      // slots 302, 301 (x 10,000,000)
  double PowNuMin = 0, PowNuMax = 0;  // slots 304, 303
  double NuLowLimit = 0;              // Hz, slot 71
  bool AreaShown = true;              // slot 305
  bool LineShown = true;              // slot 308 (any value but 0)
  bool SmoothShown = false;           // slot 306
  bool ResultsShown = true;           // slot 82
  int SmoothIndex = 10;               // slot 307, 1..100
  int AreaSource = 0;                 // slot 309: 0 original, 1 smoothed
};
TLombSettings ReadLombSettings();
// What the display update writes back (305, 306, 308 when shown, 309).
void WriteLombViewSlots(const TLombSettings& s);
bool LombLeftAxisAutomatic(bool power, bool normalized);  // 290, 291, 299, 300
bool LombBottomAxisAutomatic();                           // 292
std::pair<double, double> LombLeftAxisRange(const TLombSettings& s, bool power, bool normalized);

// ---- The outside program -------------------------------------------------------------
// The beat file: per beat of the stretch its running time and RR interval,
// ms, whole numbers (halves away from zero), CR LF.
std::string LombInputText(const TSpectralStretch& stretch);
// The mean Nyquist frequency of the stretch, beats / (2 x span), span the
// time from the first to the last beat (s); 0 when it cannot be formed.
double LombMeanNyquist(const TSpectralStretch& stretch);
// The highest frequency of add1's output for a stretch of this mean Nyquist
// frequency, Hz: its grid reaches the higher of 1 Hz and twice the mean
// Nyquist frequency (the last line at most one step above).
double LombTopFrequency(double meanNyquist);
// add1's arguments: the places of unset options stay as empty arguments.
std::vector<std::string> LombArguments(bool power, bool smooth, const std::string& inputPath);
// What an exit code of add1 means to the user; nothing for 0.
std::optional<std::string> LombExitText(int exitCode, const std::string& programMessage);
// Why add1 is not started on a stretch that holds RR intervals of 0 ms or
// less (it needs every beat later than the one before): the message, which
// names the series' intervals of 0 ms or less as every window's warning
// does. Empty when the stretch holds none.
std::string LombNonPositiveText(const TSpectralStretch& stretch);

// ---- The output file -------------------------------------------------------------------
// Reading scale of the values: power 1000 (x 1e6 small-animal), amplitude 10
// (10000 small-animal).
double LombValueScale(bool power, bool smallAnimal);
struct TLombRead {
  std::vector<double> Frequency, Value;  // Value scaled
  std::string Error;                     // empty when the file is usable
};
// Each line: frequency, value, anything after them ignored. At least 2 and at
// most 1,000,000 lines, every line two numbers, a positive frequency step
// and a total that is not zero.
TLombRead ParseLombOutput(const std::string& text, double scale);

// ---- The computation pass -------------------------------------------------------------
struct TLombPassInput {
  bool NormalizedUnits = false;
  bool SmallAnimal = false;
  double NuLowLimit = 0;
  double MeanNyquist = 0;  // Hz; 0: no upper limit of the n.u. total
  int SmoothIndex = 10;
  int AreaSource = 0;
  std::array<double, BandCount> Low{}, High{};
  std::array<bool, BandCount> Enabled{};
};
TLombPassInput LombPassInputOf(const TLombSettings& s, double meanNyquist);
struct TLombPass {
  TSpectrumData Spectrum;
  TFFTPass Pass;  // shown, smoothed line, areas, results
  TSpectrumResults Results;
};
// What the row of a band above the mean Nyquist frequency says in place of
// its peak frequency, in the grid, the text files and the report.
inline constexpr const char* LombAboveNyquistText = "over Nyquist";
TBandNotes LombBandNotes(const TLombPass& pass);
TLombPass ComputeLombPass(const TLombRead& read, const TLombPassInput& in);

// ---- Texts ---------------------------------------------------------------------------------
std::string LombChartTitle(const TFFTTimeTexts& t);
std::string LombChartFoot(int points, double resolution, int decimals = 8);
std::string LombLeftAxisTitle(bool power, bool normalized);
std::vector<std::array<std::string, 6>> LombGridCells(const TSpectrumResults& r, bool power,
                                                      const TBandNotes& notes = {});
struct TLombExportInput {
  const TLombPass* Pass = nullptr;
  TFFTTimeTexts Times;
  bool Power = true;
  bool NormalizedUnits = false;
  double MeanRR = 0;
};
inline constexpr const char* LombExportFilter = FFTExportFilter;
// Save As while the window shows no periodogram: no file is asked for or written.
inline constexpr const char* LombNothingToSaveText =
    "There is no Lomb periodogram to save: the last run gave none.\r\nNothing was saved.";
std::string LombSpectrumFileText(const TLombExportInput& in);
std::string LombBandTableText(const TLombExportInput& in, bool header);

// ---- Axis-scale dialog rules --------------------------------------------------------------
// Row 0 of the entry is the amplitude spectrum, row 1 the power spectrum.
TFFTScaleEntry LoadLombScale(const TLombSettings& s);
std::optional<std::string> CheckLombScale(const TFFTScaleEntry& e);
void StoreLombScale(const TFFTScaleEntry& e, TLombSettings& s);

}  // namespace belvaro
