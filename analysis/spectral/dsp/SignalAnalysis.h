#pragma once
// Analysis components over a measuring channel: the windowed real FFT with its
// scaling, averaging, peaks and distortion measures (TFFTAnalysis), time-domain
// processing (TTimeAnalysis) and a test-signal generator (TSignal).
//
// Each component takes its options through setters (or one ApplyOptions call),
// computes in AnalyzeData and leaves its results in its own buffers. Errors are
// thrown as the classes of DspErrors.h with their fixed texts; TryAnalyzeData
// catches them instead and leaves Valid() false with the text in StatusText().
#include <array>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "analysis/spectral/dsp/MeasuringPoint.h"
#include "platform/SignalLib.h"

namespace belvaro::dsp {

// ---- Enumerations, each with a name table and a count ----------------------------

enum TTimeWindow {
  wtRectangular,
  wtHanning,
  wtHamming,
  wtFlatTop,
  wtBartlet,
  wtBlackman,
  wtBlackmanHarris,
  wtBlackmanExact,
  wtCosineTappered,
  wtKaiser,
  wtChebyshev,
  wtExponent
};
inline constexpr int TTimeWindowCount = 12;
inline constexpr std::array<const char*, TTimeWindowCount> TTimeWindowNames = {
    "Rectangular",     "Hanning",        "Hamming",        "Flat Top", "Bartlett",  "Blackman",
    "Blackman-Harris", "Blackman Exact", "Cosine Tapered", "Kaiser",   "Chebyshev", "Exponential"};

enum TSpectrumType { stAmplt, stRMS, stPower, stComplex, stPhase, stReal, stImaginary };
inline constexpr int TSpectrumTypeCount = 7;
inline constexpr std::array<const char*, TSpectrumTypeCount> TSpectrumTypeNames = {
    "Amplitude", "RMS", "Power", "Complex", "Phase", "Real", "Imaginary"};

enum TLogType { ltAbsolute, ltRelative };
inline constexpr int TLogTypeCount = 2;
inline constexpr std::array<const char*, TLogTypeCount> TLogTypeNames = {"Absolute", "Relative"};

enum TLogSpan { ls30, ls60, ls90, ls120, ls150, ls200, ls350 };
inline constexpr int TLogSpanCount = 7;
inline constexpr std::array<const char*, TLogSpanCount> TLogSpanNames = {
    "30 dB", "60 dB", "90 dB", "120 dB", "150 dB", "200 dB", "350 dB"};
inline constexpr std::array<int, TLogSpanCount> TLogSpanDb = {30, 60, 90, 120, 150, 200, 350};

enum TAveraging {
  avNone,
  avInfiniteLinear,
  avInfiniteExponential,
  avFiniteLinear,
  avPeakHold,
  avInfinitePeakHold
};
inline constexpr int TAveragingCount = 6;
inline constexpr std::array<const char*, TAveragingCount> TAveragingNames = {
    "None",          "Infinite linear", "Infinite exponential",
    "Finite linear", "Peak hold",       "Infinite peak hold"};

enum TPeakTrace { ptNone, ptCurrent, ptLargest };
inline constexpr int TPeakTraceCount = 3;
inline constexpr std::array<const char*, TPeakTraceCount> TPeakTraceNames = {"None", "Current",
                                                                             "Largest"};

enum TInterpolation {
  itNone,
  itNumeric,
  itQuadratic,
  itBarycentric,
  itQuinnFirst,
  itQuinnSecond,
  itJain
};
inline constexpr int TInterpolationCount = 7;
inline constexpr std::array<const char*, TInterpolationCount> TInterpolationNames = {
    "None", "Numeric", "Quadratic", "Barycentric", "Quinn first", "Quinn second", "Jain"};

enum TIntegration { inNone, inOnce, inTwice, diffOnce, diffTwice };
inline constexpr int TIntegrationCount = 5;
inline constexpr std::array<const char*, TIntegrationCount> TIntegrationNames = {
    "None", "Integrate once", "Integrate twice", "Differentiate once", "Differentiate twice"};

enum TAutoCorrType { ctNormal, ctBiased, ctUnbiased };
inline constexpr int TAutoCorrTypeCount = 3;
inline constexpr std::array<const char*, TAutoCorrTypeCount> TAutoCorrTypeNames = {
    "Normal", "Biased", "Unbiased"};

enum TTimeTransform { ttWindow, ttAutoCorr, ttCrossCorr, ttDct, ttInverseDct, ttCepstrum };
inline constexpr int TTimeTransformCount = 6;
inline constexpr std::array<const char*, TTimeTransformCount> TTimeTransformNames = {
    "Window", "Autocorrelation", "Cross-correlation", "DCT", "Inverse DCT", "Cepstrum"};

enum TSignalType {
  stSine,
  stImpuls,
  stTriangle,
  stSquare,
  stChirp,
  stMultiply,
  stDelta,
  stRandomNoise,
  stGaussNoise,
  stCenteredDelta
};
inline constexpr int TSignalTypeCount = 10;
inline constexpr std::array<const char*, TSignalTypeCount> TSignalTypeNames = {
    "Sine",     "Impulse", "Triangle",     "Square",         "Chirp",
    "Multiply", "Delta",   "Random noise", "Gaussian noise", "Centered delta"};

// Fixed amplitude corrections of the windows whose gain does not depend on the
// length; the Kaiser, Chebyshev and cosine-tapered gains come from the vector.
double FixedWindowGain(TTimeWindow window);

// Kaiser beta for a sidelobe attenuation in dB.
double KaiserBetaFor(double sidelobeAtt);

// The mean square of a window's weights (1 for no window).
double WindowPower(const std::vector<double>& weights);

// The weights w(0..n-1) of a time window and its amplitude gain. Returns false
// when the window cannot be built for n (for example an exponential window of
// one point). Rectangular gives all ones.
bool ComputeTimeWindow(TTimeWindow window, int n, double kaiserBeta, double sidelobeAtt,
                       std::vector<double>& w, double& gain);
// ComputeTimeWindow for the analyses: an allocation failure becomes
// EOutOfMemory, a window that cannot be built EFloatingPointErr(failText).
std::vector<double> BuildTimeWindow(TTimeWindow window, int n, double kaiserBeta,
                                    double sidelobeAtt, double& gain, const std::string& failText);
// Throws when the signal library reports an error for the last call.
void CheckLibrary(const char* what);

// ---- TAnalysis -------------------------------------------------------------------

class TAnalysis : public TChannelListener {
 public:
  TAnalysis() = default;
  TAnalysis(const TAnalysis&) = delete;
  TAnalysis& operator=(const TAnalysis&) = delete;
  virtual ~TAnalysis();

  bool Dirty() const { return dirty_; }
  void SetDirty(bool b) { dirty_ = b; }
  bool Active() const { return active_; }
  void SetActive(bool b) { active_ = b; }
  TMeasuringPoint* MPoint() const { return mpoint_; }
  virtual void SetMPoint(TMeasuringPoint* value);
  TTimeSignal* Signal() const { return signal_; }

  virtual void AnalyzeData() = 0;
  // AnalyzeData with its errors caught: returns Valid().
  bool TryAnalyzeData();
  bool Valid() const { return valid_; }
  const std::string& StatusText() const { return statusText_; }

  void ChannelRemoved(TMeasuringPoint* channel) override;

 protected:
  bool dirty_ = true, active_ = true;
  bool valid_ = false;
  std::string statusText_;
  TMeasuringPoint* mpoint_ = nullptr;
  TTimeSignal* signal_ = nullptr;
};

// Options of a spectrum in one call (the windows' working copy).
struct TFFTOptions {
  TTimeWindow Window = wtRectangular;
  TSpectrumType SpectrumType = stAmplt;
  bool DCDump = true;
  bool Logarithmic = false;
  TLogType LogType = ltAbsolute;
  TLogSpan LogSpan = ls120;
  double ScaleFactor = 1.0;
  double SidelobeAtt = 40.0;
  int ZeroPadding = 1;
  TIntegration Integration = inNone;
  // Off: amplitude, RMS and power spectra leave their phases at 0. The arc
  // tangent of every bin is most of the cost of a short spectrum, wasted on
  // callers that read only the values.
  bool Phases = true;
};

// ---- TFFTAnalysis ----------------------------------------------------------------

class TFFTAnalysis : public TAnalysis {
 public:
  TFFTAnalysis();
  ~TFFTAnalysis() override;

  // Distortion-measure flags and parameters.
  bool SINAD() const { return sinad_; }
  void SetSINAD(bool b) { sinad_ = b; }
  bool SFDR() const { return sfdr_; }
  void SetSFDR(bool b) { sfdr_ = b; }
  bool SNR() const { return snr_; }
  void SetSNR(bool b) { snr_ = b; }
  int THDHarmonics() const { return thdHarmonics_; }
  void SetTHDHarmonics(int h) { thdHarmonics_ = h < 2 ? 2 : h; }
  bool THD() const { return thd_; }
  void SetTHD(bool b) { thd_ = b; }
  bool THDNoise() const { return thdNoise_; }
  void SetTHDNoise(bool b) { thdNoise_ = b; }
  bool NF() const { return nf_; }
  void SetNF(bool b) { nf_ = b; }
  int LargestPeaks() const { return largestPeaks_; }
  void SetLargestPeaks(int n) { largestPeaks_ = n < 0 ? 0 : n; }
  double TraceInterval() const { return traceInterval_; }  // percent of the span
  void SetTraceInterval(double p);
  TPeakTrace PeakTrace() const { return peakTrace_; }
  void SetPeakTrace(TPeakTrace p) { peakTrace_ = p; }
  int ZeroPadding() const { return zeroPadding_; }
  void SetZeroPadding(int z);
  TInterpolation Interpolation() const { return interpolation_; }
  void SetInterpolation(TInterpolation i) { interpolation_ = i; }
  unsigned Averaged() const { return averaged_; }
  void SetAveraged(unsigned n);
  unsigned Averages() const { return averages_; }
  void SetAverages(unsigned n) { averages_ = n; }
  TAveraging Averaging() const { return averaging_; }
  void SetAveraging(TAveraging a);
  int ExponentialDecay() const { return exponentialDecay_; }
  void SetExponentialDecay(int k);

  TTimeWindow Window() const { return window_; }
  void SetWindow(TTimeWindow w);
  TSpectrumType SpectrumType() const { return spectrumType_; }
  void SetSpectrumType(TSpectrumType t);
  TLogType LogType() const { return logType_; }
  void SetLogType(TLogType t);
  bool Logarithmic() const { return logarithmic_; }
  // Re-derives the view from the stored linear spectrum; no new transform.
  void SetLogarithmic(bool b);
  TLogSpan LogSpan() const { return logSpan_; }
  void SetLogSpan(TLogSpan s);
  bool DCDump() const { return dcDump_; }
  void SetDCDump(bool b);
  double ScaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(double f);
  double SidelobeAtt() const { return sidelobeAtt_; }  // dB
  void SetSidelobeAtt(double a);
  bool AutoCalculate() const { return autoCalculate_; }
  void SetAutoCalculate(bool b) { autoCalculate_ = b; }
  TIntegration Integration() const { return integration_; }
  void SetIntegration(TIntegration i);
  bool StandardDeviation() const { return standardDeviation_; }
  void SetStandardDeviation(bool b) { standardDeviation_ = b; }
  bool GetStandardDeviation() const { return getStandardDeviation_; }
  void SetGetStandardDeviation(bool b);
  bool Phases() const { return phases_; }
  void SetPhases(bool b) { phases_ = b; }

  void ApplyOptions(const TFFTOptions& o);

  void SetMPoint(TMeasuringPoint* value) override;
  void AnalyzeData() override;
  void AnalyzeData1();
  void Assign(const TFFTAnalysis& source);

  // Peaks, averaging and measures.
  void AnalyzePeaks();
  void ResetAveraging();
  void InitPeakAnalysis();
  void Trace();
  void FindPeak(double& f);
  void FindLargestPeaks();
  double PeakApproximate(double f);
  double Amplt(double f);
  double Phase(double f);
  void Complex(double f, std::complex<double>& x);
  void FilterPeak(int i);
  void FilterPeaks();
  void Inverse();
  void UpdateMarks();

  // Amplitude correction of the current window.
  double WindowGain() const;
  double KaiserBeta() const { return kaiserBeta_; }
  const std::vector<double>& WindowVector() const { return windowVector_; }
  // WindowPower of WindowVector, worked out once per built window: a run of
  // thousands of segments shares one window.
  double WindowVectorPower() const;
  int LogSpanDb() const { return logSpanDb_; }
  int WorkLength() const { return workLength_; }
  double WorkDuration() const { return workDuration_; }
  int ErrorStatus() const { return errorStatus_; }
  const std::string& ErrorText() const { return errorText_; }
  // Number of table preparations (transform-length changes) so far.
  int TablePreparations() const { return tablePreparations_; }

  TSpectrum ResultSpectrum, AverageSpectrum, DeviationSpectrum, PreviousAverage;
  TTimeSignal WorkSignal, FftOutput, ComplexWork;

 private:
  void Recalculate() {
    if (autoCalculate_) AnalyzeData();
  }
  bool PrepareWork();  // steps up to the sizing of the result; false: nothing to do
  void BuildWindow(int n);
  bool WindowCurrent(int n) const;
  void ApplyWindow(int m);
  void ApplyIntegration();
  void Average();
  void ApplyLogView();
  double BinValue(const double* a, double f) const;

  bool sinad_ = false, sfdr_ = false, snr_ = false;
  int thdHarmonics_ = 25;
  bool thd_ = false, thdNoise_ = false, nf_ = false;
  int largestPeaks_ = 1;
  double traceInterval_ = 0;
  TPeakTrace peakTrace_ = ptNone;
  int zeroPadding_ = 1;
  TInterpolation interpolation_ = itNone;
  unsigned averaged_ = 0, averages_ = 0;
  TAveraging averaging_ = avNone;
  int exponentialDecay_ = 5;
  TTimeWindow window_ = wtRectangular;
  TSpectrumType spectrumType_ = stAmplt;
  TLogType logType_ = ltAbsolute;
  bool logarithmic_ = false;
  TLogSpan logSpan_ = ls120;
  bool dcDump_ = true;
  double scaleFactor_ = 1.0;
  double sidelobeAtt_ = 40.0;
  bool autoCalculate_ = false;
  TIntegration integration_ = inNone;
  bool standardDeviation_ = false, getStandardDeviation_ = false;
  bool phases_ = true;

  std::vector<double> windowVector_;
  int builtWindow_ = -1;  // the window and attenuation windowVector_ was built for
  double builtAtt_ = 0;
  mutable double windowPower_ = 1;
  mutable bool windowPowerKnown_ = false;  // windowPower_ is that of windowVector_
  int workLength_ = 0;
  double workDuration_ = 0;
  bool isComplex_ = false;
  int lastFftLength_ = 0;
  int tablePreparations_ = 0;
  int errorStatus_ = 0;
  std::string errorText_;
  int logSpanDb_ = 120;
  double kaiserBeta_ = 0, kaiserGain_ = 1, taperGain_ = 1, chebyshevGain_ = 1;
  platform::NSPDGoertzState realGoertz_;
  platform::NSPZGoertzState complexGoertz_;
  bool realReady_ = false, complexReady_ = false;
};

// ---- TTimeAnalysis ---------------------------------------------------------------

class TTimeAnalysis : public TAnalysis {
 public:
  TTimeAnalysis();
  ~TTimeAnalysis() override;

  TMeasuringPoint* SPoint() const { return spoint_; }
  void SetSPoint(TMeasuringPoint* p);
  TTimeSignal& ResultData() { return resultData_; }
  bool RemoveDC() const { return removeDC_; }
  void SetRemoveDC(bool b) { removeDC_ = b; }
  TAutoCorrType AutoCorrType() const { return autoCorrType_; }
  void SetAutoCorrType(TAutoCorrType t) { autoCorrType_ = t; }
  int CorrTaps1() const { return corrTaps1_; }
  void SetCorrTaps1(int n);
  int CorrTaps2() const { return corrTaps2_; }
  void SetCorrTaps2(int n);
  double SidelobeAtt() const { return sidelobeAtt_; }
  void SetSidelobeAtt(double a);
  TAveraging Averaging() const { return averaging_; }
  void SetAveraging(TAveraging a) { averaging_ = a; }
  int Averages() const { return averages_; }
  void SetAverages(int n);
  bool mSecs() const { return msecs_; }
  void SetmSecs(bool b) { msecs_ = b; }
  double ScaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(double f) { scaleFactor_ = f; }
  TTimeWindow Window() const { return window_; }
  void SetWindow(TTimeWindow w);
  TTimeTransform Transform() const { return transform_; }
  void SetTransform(TTimeTransform t) { transform_ = t; }
  TIntegration Integration() const { return integration_; }
  void SetIntegration(TIntegration i) { integration_ = i; }
  int WindowSize() const { return windowSize_; }
  void SetWindowSize(int n) { windowSize_ = n < 8 ? 8 : n; }
  const std::vector<double>& WindowVector() const { return windowVector_; }

  void AnalyzeData() override;
  void ProcessData() { AnalyzeData(); }
  void ApplyWindow();
  void ResetAveraging();
  void Maximum(double& t);
  void Minimum(double& t);
  void ZeroCrossing(double& t, double& v);
  void Assign(const TTimeAnalysis& source);

  void ChannelRemoved(TMeasuringPoint* channel) override;

 private:
  void PrepareCopy(const TMeasuringPoint& channel, TTimeSignal& copy);
  void BuildWindow(int n);
  void Extreme(double& t, bool maximum);

  TMeasuringPoint* spoint_ = nullptr;
  TTimeSignal resultData_;
  bool removeDC_ = false;
  TAutoCorrType autoCorrType_ = ctNormal;
  int corrTaps1_ = 100, corrTaps2_ = 0;
  double sidelobeAtt_ = 40.0;
  double kaiserBeta_ = 0;
  TAveraging averaging_ = avNone;
  int averages_ = 0;
  bool msecs_ = true;
  double scaleFactor_ = 1.0;
  TTimeWindow window_ = wtRectangular;
  TTimeTransform transform_ = ttWindow;
  TIntegration integration_ = inNone;
  int windowSize_ = 0;
  double spare_ = 10.0;  // kept through Assign only
  std::vector<double> windowVector_;
  int builtWindow_ = -1;
  double builtAtt_ = 0;
  TTimeSignal mCopy_, sCopy_, spare1_;
  std::unique_ptr<TSpectrumPoint> cepstrumPoint_;
  std::unique_ptr<TFFTAnalysis> cepstrumFft_;
};

// ---- TSignal ---------------------------------------------------------------------

class TSignal : public TAnalysis {
 public:
  TSignal() = default;

  bool ParameterError() const { return parameterError_; }
  bool RealTime() const { return realTime_; }
  void SetRealTime(bool b);
  bool AdjustPhase() const { return adjustPhase_; }
  void SetAdjustPhase(bool b) { Set(adjustPhase_, b); }
  double FDV() const { return fdv_; }
  void SetFDV(double v) { Set(fdv_, v == 0 ? 1.0 : v); }
  // Component k = 1..3: frequency (Hz), phase (degrees), amplitude, offset.
  double SF(int k) const { return sf_[Index(k)]; }
  double SP(int k) const { return sp_[Index(k)]; }
  double SA(int k) const { return sa_[Index(k)]; }
  double DC(int k) const { return dc_[Index(k)]; }
  void SetSF(int k, double v) { Set(sf_[Index(k)], v); }
  void SetSP(int k, double v) { Set(sp_[Index(k)], v); }
  void SetSA(int k, double v) { Set(sa_[Index(k)], v); }
  void SetDC(int k, double v) { Set(dc_[Index(k)], v); }
  bool Harmonic() const { return harmonic_; }
  void SetHarmonic(bool b) { Set(harmonic_, b); }
  TSignalType SignalType() const { return signalType_; }
  void SetSignalType(TSignalType t) { Set(signalType_, t); }
  long long RunningSample() const { return t0_; }

  void Initialize();
  void ProcessData();
  void AnalyzeData() override { ProcessData(); }

 private:
  static std::size_t Index(int k) {
    return static_cast<std::size_t>(k < 1 ? 0 : k > 3 ? 2 : k - 1);
  }
  template <typename T>
  void Set(T& field, T value) {
    field = value;
    dirty_ = true;
  }
  void Generate(TTimeSignal& x);

  bool parameterError_ = false, realTime_ = false, adjustPhase_ = false;
  double fdv_ = 1;
  std::array<double, 3> sf_{1, 0, 0}, sp_{0, 0, 0}, sa_{1, 0, 0}, dc_{0, 0, 0};
  bool harmonic_ = false;
  TSignalType signalType_ = stSine;
  long long t0_ = 0;
  platform::NSPDRandUniState uniState_;
  platform::NSPDRandGausState gausState_;
};

}  // namespace belvaro::dsp
