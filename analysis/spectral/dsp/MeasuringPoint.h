#pragma once
// A measuring channel with its time-signal and spectrum buffers. SampleTime is
// the duration of the whole record (samples x sampling interval), not the
// interval between samples, so a spectrum's frequency step is 1 / SampleTime.
// Buffers hold Length + 4 Doubles; new arrays start zeroed.
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace belvaro::dsp {

struct TSpectrumMark {
  double Frequency = 0;  // Hz
  double Amplitude = 0;
  double Value3 = 0;  // carried and copied, never computed here
  double Phase = 0;   // degrees
  double Value5 = 0;
  double Value6 = 0;
};

class TMarkList {
 public:
  explicit TMarkList(int sortKey = 0) : SortKey(sortKey) {}
  int Count() const { return static_cast<int>(marks_.size()); }
  const TSpectrumMark& operator[](int i) const { return marks_[static_cast<std::size_t>(i)]; }
  void Add(const TSpectrumMark& mark) { marks_.push_back(mark); }
  void Delete(int i);  // ignored when i is out of range
  void Clear() { marks_.clear(); }
  void CopyFrom(const TMarkList& list) { marks_ = list.marks_; }
  // Copies record i into mark when 0 <= i < Count; false (mark unchanged) otherwise.
  bool GetMark(int i, TSpectrumMark& mark) const;
  void ReplaceMark(int i, const TSpectrumMark& mark);  // ignored when i is out of range
  void SetSortKey(int key) { SortKey = key; }
  // Ascending by Frequency (key 0), Amplitude (1), Phase (2) or Value6 (3);
  // other keys leave the order.
  void SortMarks();

  int SortKey;

 private:
  std::vector<TSpectrumMark> marks_;
};

// The three mark lists a buffer carries, one of them selected.
struct TMarkSet {
  explicit TMarkSet(int sortKey)
      : Lists{TMarkList(sortKey), TMarkList(sortKey), TMarkList(sortKey)} {}
  std::array<TMarkList, 3> Lists;
  int MarkIndex = 0;
  TMarkList& Marks() { return Lists[static_cast<std::size_t>(MarkIndex)]; }
  const TMarkList& Marks() const { return Lists[static_cast<std::size_t>(MarkIndex)]; }
  void SelectMarks(int i) {
    if (i >= 0 && i <= 2) MarkIndex = i;
  }
  void CopyFrom(const TMarkSet& other) {
    for (std::size_t i = 0; i < 3; ++i) Lists[i].CopyFrom(other.Lists[i]);
  }
};

class TSpectrum;

class TTimeSignal {
 public:
  TTimeSignal() = default;
  TTimeSignal(const TTimeSignal&) = delete;
  TTimeSignal& operator=(const TTimeSignal&) = delete;

  int Length() const { return length_; }
  double SampleTime() const { return sampleTime_; }          // s, the whole record
  double SampleRate() const { return sampleRate_; }          // 1/s
  double SampleInterval() const { return sampleInterval_; }  // s
  double DisplayTime() const { return displayTime_; }
  bool Complex() const { return complex_; }
  double* Samples() { return samples_.data(); }
  const double* Samples() const { return samples_.data(); }
  // nullptr unless Complex.
  double* ImagSamples() { return complex_ ? imag_.data() : nullptr; }
  const double* ImagSamples() const { return complex_ ? imag_.data() : nullptr; }

  // Resizes to n samples (n < 0 refused with "Invalid memory size: n"); a
  // changed length gives fresh zeroed arrays and keeps the sampling interval.
  void SetLength(int n);
  void SetSampleTime(double t);  // t <= 0 is ignored
  void SetComplex(bool b);
  void SetDisplayTime(double d) { displayTime_ = d; }
  void SelectMarks(int i) { marks.SelectMarks(i); }
  TMarkList& Marks() { return marks.Marks(); }
  int MarkIndex() const { return marks.MarkIndex; }

  void CopySamples(const TTimeSignal* src);
  // Work copy for the transform: src occupies the last min(Length, src.Length)
  // places in reverse order; the first places are left as they were.
  void CopyReversed(const TTimeSignal& src);
  void PackComplex(const TTimeSignal& src);
  void PackSpectrum(const TSpectrum& s);
  void UnpackComplex(const TTimeSignal& src);
  void ClearSamples();
  void CalcMean();
  void RemoveMean();
  void FindMaxMin();
  void ScaleSamples(double f);
  // Block-wise derivative (central difference stored one place late) and
  // Simpson-weighted running integral. carry passes the end of one block to
  // the next: for Differentiate the last two inputs (x[-2], x[-1]), for
  // Integrate the last input and the running sum; nullptr means zeros.
  void Differentiate(std::array<double, 2>* carry = nullptr,
                     std::array<double, 2>* imagCarry = nullptr);
  void Integrate(std::array<double, 2>* carry = nullptr,
                 std::array<double, 2>* imagCarry = nullptr);
  // Settings, extremes, means and marks of src; not the samples.
  void Assign(const TTimeSignal& src);

  double Mean = 0, ImagMean = 0;
  double MinValue = 0, MaxValue = 0;
  double Spare1 = 0, Spare2 = 0;  // kept through Assign only
  std::array<std::string, 4> Texts;
  TMarkSet marks{3};

 private:
  int length_ = 0;
  double sampleTime_ = 0, sampleRate_ = 0, sampleInterval_ = 0, displayTime_ = 0;
  bool complex_ = false;
  std::vector<double> samples_, imag_;
};

class TSpectrum {
 public:
  TSpectrum() = default;
  TSpectrum(const TSpectrum&) = delete;
  TSpectrum& operator=(const TSpectrum&) = delete;
  virtual ~TSpectrum() = default;

  int Length() const { return length_; }
  double SampleTime() const { return sampleTime_; }
  double FrequencyStep() const { return frequencyStep_; }  // Hz
  double SampleRate() const { return sampleRate_; }        // 2 Length / SampleTime
  double FrequencySpan() const { return frequencySpan_; }  // Hz, frequency of bin Length
  double StartFrequency() const { return startFrequency_; }
  int PeakWidth() const { return peakWidth_; }
  double* Values() { return values_.data(); }
  const double* Values() const { return values_.data(); }
  double* Phases() { return phases_.data(); }
  const double* Phases() const { return phases_.data(); }

  void SetLength(int n);  // n < 0 refused; a changed length gives zeroed arrays
  void SetSampleTime(double t);
  void CopyValues(const TSpectrum& src);
  void Assign(const TSpectrum& src);
  void FindMaxMin();
  void ScaleValues(double f);
  void ScaleValuesBoth(double f);
  void SqrtValues();
  void SelectMarks(int i) { marks.SelectMarks(i); }
  TMarkList& Marks() { return marks.Marks(); }
  int MarkIndex() const { return marks.MarkIndex; }
  void SetPeakWidth(int w);

  virtual void PowerToComplex();
  virtual void AmplitudeToComplex();
  virtual void RMSToComplex();
  virtual void ComplexToPower();
  virtual void ComplexToAmplitude();
  virtual void ComplexToRMS();
  // The amplitudes of ComplexToAmplitude; the phases are set to 0.
  void ComplexToAmplitudeOnly();
  virtual void Integrate();
  // In place; Base 10 for decibels. RelativeToMax: 20 log(v / MaxValue) with a
  // floor of -spanDb; else 20 log(v) with a floor of 20 log(MaxValue) - spanDb.
  // A value that cannot be converted ends the conversion; earlier bins stay.
  virtual void ToDecibel(bool relativeToMax, double spanDb, double base);
  virtual void Differentiate();
  virtual void CalcTHD(int harmonics);
  virtual void CalcTHDNoise();
  void CalcSNR();
  void CalcSINAD();
  void CalcSFDR();
  void CalcNoiseFloor();

  double MaxValue = 0, MinValue = 0;
  unsigned AverageCount = 0;
  double THDValue = 0, THDNoiseValue = 0;                                   // percent
  double SNRValue = 0, SINADValue = 0, SFDRValue = 0, NoiseFloorValue = 0;  // dB
  double Spare1 = 0, Spare2 = 0, Spare3 = 0;  // kept through Assign only
  unsigned char Flag1 = 0, Flag2 = 0;
  std::array<std::string, 4> Texts;
  TMarkSet marks{0};

 private:
  void ComplexToPolar(bool power);
  void PolarToComplex(double amplitudeFactor, bool fromPower);

  int length_ = 0;
  double sampleTime_ = 0, frequencyStep_ = 0, sampleRate_ = 0, frequencySpan_ = 0;
  double startFrequency_ = 0;
  int peakWidth_ = 8;
  std::vector<double> values_, phases_;
};

class TMeasuringPoint;

// Told when a channel it is linked to goes away.
class TChannelListener {
 public:
  virtual void ChannelRemoved(TMeasuringPoint* channel) = 0;

 protected:
  ~TChannelListener() = default;
};

class TMeasuringPoint {
 public:
  TMeasuringPoint() = default;
  TMeasuringPoint(const TMeasuringPoint&) = delete;
  TMeasuringPoint& operator=(const TMeasuringPoint&) = delete;
  virtual ~TMeasuringPoint();

  const std::string& SensorUnits() const { return sensorUnits_; }
  void SetSensorUnits(const std::string& s) { sensorUnits_ = s; }
  int Length() const { return length_; }
  double SampleTime() const { return sampleTime_; }
  bool Active() const { return active_; }
  void SetActive(bool b) { active_ = b; }
  bool Dirty() const { return dirty_; }
  void SetDirty(bool b) { dirty_ = b; }
  bool Complex() const { return complex_; }
  void SetComplex(bool b);

  virtual void SetSampleTime(double value) = 0;
  virtual void SetLength(int value) = 0;
  virtual void Refresh() = 0;
  virtual void CopyData(const TMeasuringPoint& source);
  virtual void Assign(const TMeasuringPoint& source);

  TSpectrum* Spectrum() const { return spectrum_.get(); }
  TTimeSignal* TimeSignal() const { return timeSignal_.get(); }

  void FreeNotification(TChannelListener* listener);
  void RemoveFreeNotification(TChannelListener* listener);

 protected:
  std::string sensorUnits_;
  int length_ = 0;
  double sampleTime_ = 0;
  bool active_ = true, dirty_ = false, complex_ = false;
  std::unique_ptr<TSpectrum> spectrum_;
  std::unique_ptr<TTimeSignal> timeSignal_;

 private:
  std::vector<TChannelListener*> listeners_;
};

class TSpectrumPoint : public TMeasuringPoint {
 public:
  TSpectrumPoint();
  ~TSpectrumPoint() override;
  // Rounds up to a power of two (at most 200000000 before rounding); 0 changes
  // nothing; a negative value is refused.
  void SetLength(int value) override;
  void SetSampleTime(double value) override;
  void Refresh() override {}
};

}  // namespace belvaro::dsp
