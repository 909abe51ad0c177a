/*
 * Tests the DSP buffers. TSpectrumPoint owns a TTimeSignal and a TSpectrum and sizes both from one
 * length and one sample time. TTimeSignal handles sample arithmetic such as mean, derivative,
 * integral, reversal and complex packing. TSpectrum handles decibel and polar conversion and the
 * extremes search. A mark list is tested for ordering and index checks. Most tests set the length
 * and sample time before writing samples, because changing the length hands back zeroed arrays.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/spectral/dsp/Dsp.h"
#include "analysis/spectral/dsp/DspErrors.h"
#include "analysis/spectral/dsp/MeasuringPoint.h"

using namespace belvaro::dsp;

namespace {

// The length rounds up to a power of two, and a real signal gets half as many spectrum bins. For
// example, 257 becomes 512 samples and 256 bins, while 1 sample keeps 1 bin.
TEST(SpectrumPoint, LengthRoundsUpToAPowerOfTwoAndSizesTheSpectrum) {
  struct Case {
    int requested, samples, bins;
  };
  for (const Case c : {Case{1, 1, 1}, Case{3, 4, 2}, Case{256, 256, 128}, Case{257, 512, 256}}) {
    TSpectrumPoint p;
    p.SetLength(c.requested);
    EXPECT_EQ(p.Length(), c.samples) << c.requested;
    EXPECT_EQ(p.TimeSignal()->Length(), c.samples) << c.requested;
    EXPECT_EQ(p.Spectrum()->Length(), c.bins) << c.requested;
  }
  TSpectrumPoint p;
  p.SetLength(0);
  EXPECT_EQ(p.Length(), 0);
  EXPECT_EQ(p.TimeSignal()->Length(), 0);

  // For a complex point, 100 rounds to 128, the spectrum keeps all 128 bins, and an imaginary
  // sample array is allocated.
  TSpectrumPoint complexPoint;
  complexPoint.SetComplex(true);
  complexPoint.SetLength(100);
  EXPECT_EQ(complexPoint.TimeSignal()->Length(), 128);
  EXPECT_EQ(complexPoint.Spectrum()->Length(), 128);
  EXPECT_NE(complexPoint.TimeSignal()->ImagSamples(), nullptr);
}

// The exception message carries the refused value, and the earlier length of 64 is kept.
TEST(SpectrumPoint, NegativeLengthIsRefusedAndNothingChanges) {
  TSpectrumPoint p;
  p.SetLength(64);
  EXPECT_THROW(p.SetLength(-5), EInvalidParameter);
  EXPECT_EQ(p.Length(), 64);
  TTimeSignal s;
  try {
    s.SetLength(-3);
    FAIL();
  } catch (const EInvalidParameter& e) {
    EXPECT_STREQ(e.what(), "Invalid memory size: -3");
  }
  TSpectrum sp;
  EXPECT_THROW(sp.SetLength(-1), EInvalidParameter);
  EXPECT_EQ(sp.Length(), 0);
}

// 102.4 s over 512 samples gives 0.2 s per sample, that is 5 Hz. The span is half of that, 2.5 Hz,
// and the step is 1 / 102.4 Hz.
TEST(SpectrumPoint, SampleTimeGivesTheFrequencyGrid) {
  TSpectrumPoint p;
  p.SetLength(512);
  p.SetSampleTime(102.4);
  const TSpectrum& s = *p.Spectrum();
  EXPECT_DOUBLE_EQ(s.FrequencyStep(), 1 / 102.4);
  EXPECT_DOUBLE_EQ(s.FrequencySpan(), 2.5);
  EXPECT_DOUBLE_EQ(s.SampleRate(), 5);
  EXPECT_DOUBLE_EQ(s.StartFrequency(), 0);
  EXPECT_DOUBLE_EQ(p.TimeSignal()->SampleInterval(), 0.2);
  EXPECT_DOUBLE_EQ(p.TimeSignal()->SampleRate(), 5);

  // Zero or negative: ignored by the time signal, clears the spectrum's grid.
  p.SetSampleTime(0);
  EXPECT_DOUBLE_EQ(p.TimeSignal()->SampleTime(), 102.4);
  // s is a reference into the point, so it shows the cleared grid directly.
  EXPECT_EQ(s.FrequencySpan(), 0);
  EXPECT_EQ(s.FrequencyStep(), 0);
  EXPECT_EQ(s.SampleRate(), 0);
  p.SetSampleTime(-1);
  EXPECT_DOUBLE_EQ(p.TimeSignal()->SampleTime(), 102.4);
}

// SetSampleTime(4) over 8 samples gives 0.5 s per sample. Growing the length to 16 keeps that
// interval, so the sample time becomes 8 s.
TEST(TimeSignal, ChangingTheLengthKeepsTheIntervalAndGivesZeroedArrays) {
  TTimeSignal s;
  s.SetLength(8);
  s.SetSampleTime(4);  // 0.5 s per sample
  for (int i = 0; i < 8; ++i) s.Samples()[i] = i + 1;
  s.SetLength(8);  // same length: samples stay
  EXPECT_EQ(s.Samples()[7], 8);
  s.SetLength(16);
  EXPECT_DOUBLE_EQ(s.SampleTime(), 8);
  EXPECT_DOUBLE_EQ(s.SampleInterval(), 0.5);
  // The check reads four places past the length, and the test expects those places to exist and be
  // zero; the spectrum check below does the same.
  for (int i = 0; i < 16 + 4; ++i) EXPECT_EQ(s.Samples()[i], 0) << i;

  TSpectrum sp;
  sp.SetLength(4);
  sp.SetSampleTime(2);
  sp.SetLength(8);
  EXPECT_DOUBLE_EQ(sp.SampleTime(), 4);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(sp.Values()[i], 0);
    EXPECT_EQ(sp.Phases()[i], 0);
  }
}

// CopyReversed fills the tail of a longer destination and leaves its first places as they were: 3
// samples into 5 land in places 2 to 4.
TEST(TimeSignal, ReversedCopyAndPackingMoveTheRightElements) {
  TTimeSignal src, dst;
  src.SetLength(3);
  for (int i = 0; i < 3; ++i) src.Samples()[i] = 10 + i;
  dst.SetLength(5);
  dst.Samples()[0] = -1;
  dst.Samples()[1] = -2;
  dst.CopyReversed(src);
  const double expected[] = {-1, -2, 12, 11, 10};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dst.Samples()[i], expected[i]);

  TTimeSignal c;
  c.SetComplex(true);
  c.SetLength(3);
  for (int i = 0; i < 3; ++i) {
    c.Samples()[i] = i;
    c.ImagSamples()[i] = -i;
  }
  TTimeSignal packed;
  packed.SetLength(6);
  // Packing interleaves the real and imaginary parts, so 3 complex samples fill 6 reals; unpacking
  // splits them back.
  packed.PackComplex(c);
  const double pairs[] = {0, 0, 1, -1, 2, -2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(packed.Samples()[i], pairs[i]);
  TTimeSignal unpacked;
  unpacked.SetComplex(true);
  unpacked.SetLength(3);
  unpacked.UnpackComplex(packed);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(unpacked.Samples()[i], i);
    EXPECT_EQ(unpacked.ImagSamples()[i], -i);
  }
}

// An empty signal gives 0 for both mean and maximum. For 3, -1, 7, 3 the mean is 3, so removing it
// turns 7 into 4, and scaling by 2 turns -1 into (-1 - 3) × 2 = -8.
TEST(TimeSignal, MeanExtremesAndScaling) {
  TTimeSignal s;
  s.CalcMean();
  EXPECT_EQ(s.Mean, 0);
  s.FindMaxMin();
  EXPECT_EQ(s.MaxValue, 0);
  s.SetLength(4);
  const double v[] = {3, -1, 7, 3};
  for (int i = 0; i < 4; ++i) s.Samples()[i] = v[i];
  s.CalcMean();
  EXPECT_DOUBLE_EQ(s.Mean, 3);
  s.FindMaxMin();
  EXPECT_EQ(s.MaxValue, 7);
  EXPECT_EQ(s.MinValue, -1);
  s.RemoveMean();
  EXPECT_EQ(s.Samples()[2], 4);
  s.ScaleSamples(2);
  EXPECT_EQ(s.Samples()[1], -8);
}

TEST(TimeSignal, DerivativeAndIntegralOfALine) {
  TTimeSignal s;
  s.SetLength(6);
  s.SetSampleTime(6);  // d = 1
  for (int i = 0; i < 6; ++i) s.Samples()[i] = 2.0 * i;
  s.Differentiate();
  // Central difference stored one place late: slope 2 from place 2 on.
  for (int i = 2; i < 6; ++i) EXPECT_DOUBLE_EQ(s.Samples()[i], 2);
  EXPECT_DOUBLE_EQ(s.Samples()[1], 1);  // (x1 - 0) / 2
  EXPECT_DOUBLE_EQ(s.Samples()[0], 0);

  TTimeSignal c;
  c.SetLength(4);
  c.SetSampleTime(4);
  for (int i = 0; i < 4; ++i) c.Samples()[i] = 1;
  // With a step of 1 and all ones, the running sums are 5/6, 11/6, 17/6 and 22/6: the end places
  // add 5/6 and the inner places add 1.
  c.Integrate();
  EXPECT_DOUBLE_EQ(c.Samples()[0], 5.0 / 6);
  EXPECT_DOUBLE_EQ(c.Samples()[1], 5.0 / 6 + 1);
  EXPECT_DOUBLE_EQ(c.Samples()[2], 5.0 / 6 + 2);
  EXPECT_DOUBLE_EQ(c.Samples()[3], 5.0 / 6 + 2 + 5.0 / 6);

  // Block-wise with a carry gives the same as one long block.
  TTimeSignal whole, first, second;
  // The carry holds the last two samples of the previous block, starting at zero. With it,
  // second[0] = (16 - 4) / 2 = 6, which matches whole[4].
  whole.SetLength(8);
  whole.SetSampleTime(8);
  first.SetLength(4);
  first.SetSampleTime(4);
  second.SetLength(4);
  second.SetSampleTime(4);
  for (int i = 0; i < 8; ++i) whole.Samples()[i] = i * i;
  for (int i = 0; i < 4; ++i) {
    first.Samples()[i] = i * i;
    second.Samples()[i] = (i + 4) * (i + 4);
  }
  std::array<double, 2> carry{0, 0};
  whole.Differentiate();
  first.Differentiate(&carry);
  second.Differentiate(&carry);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(first.Samples()[i], whole.Samples()[i]);
    EXPECT_DOUBLE_EQ(second.Samples()[i], whole.Samples()[i + 4]);
  }
}

TEST(Spectrum, DecibelsFloorsAndStops) {
  TSpectrum s;
  s.SetLength(4);
  s.FindMaxMin();
  // Zeroed values in relative mode all fall to the floor of -60.
  s.ToDecibel(true, 60, 10);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.Values()[i], -60);

  const double v[] = {10, 1, 0, 1e-5};
  for (int i = 0; i < 4; ++i) s.Values()[i] = v[i];
  s.FindMaxMin();
  s.ToDecibel(true, 60, 10);
  // Relative mode puts the maximum at 0 dB, so 10 and 1 give 0 and -20.
  EXPECT_DOUBLE_EQ(s.Values()[0], 0);
  EXPECT_DOUBLE_EQ(s.Values()[1], -20);
  EXPECT_DOUBLE_EQ(s.Values()[2], -60);
  EXPECT_DOUBLE_EQ(s.Values()[3], -60);  // -120 floored

  for (int i = 0; i < 4; ++i) s.Values()[i] = v[i];
  s.FindMaxMin();
  s.ToDecibel(false, 30, 10);  // floor 20 - 30 = -10
  EXPECT_DOUBLE_EQ(s.Values()[0], 20);
  EXPECT_DOUBLE_EQ(s.Values()[1], 0);
  EXPECT_DOUBLE_EQ(s.Values()[2], -10);
  EXPECT_DOUBLE_EQ(s.Values()[3], -10);

  // A negative value ends the conversion; the bins before it stay converted.
  const double w[] = {100, 10, -1, 10};
  for (int i = 0; i < 4; ++i) s.Values()[i] = w[i];
  s.FindMaxMin();
  s.ToDecibel(true, 120, 10);
  EXPECT_DOUBLE_EQ(s.Values()[0], 0);
  EXPECT_DOUBLE_EQ(s.Values()[1], -20);
  EXPECT_EQ(s.Values()[2], -1);
  EXPECT_EQ(s.Values()[3], 10);
}

TEST(Spectrum, ConversionsBetweenComplexAndPolar) {
  TSpectrum s;
  s.SetLength(4);
  s.SetSampleTime(8);
  // (re, im) pairs in all four quadrants and on the axes.
  const double re[] = {3, -1, 0, 1}, im[] = {4, 1, -2, -1};
  for (int i = 0; i < 4; ++i) {
    s.Values()[i] = re[i];
    s.Phases()[i] = im[i];
  }
  // (3, 4) gives amplitude 5 and (0, -2) gives 2; the phase offset is 180 / 4 = 45 degrees per
  // bin.
  s.ComplexToAmplitude();
  EXPECT_DOUBLE_EQ(s.Values()[0], 5);
  EXPECT_DOUBLE_EQ(s.Values()[2], 2);
  // Phase: 450 - angle + i * 180 / Length, reduced into [0, 360).
  const double angle[] = {std::atan(4.0 / 3) * 57.29577951308232, 135, 270, 315};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(s.Phases()[i], std::fmod(450 - angle[i] + i * 45.0, 360.0), 1e-9) << i;

  s.Values()[0] = 2;
  s.Phases()[0] = 90;
  // Amplitude 2 at phase 90 goes back to the pair (0, 2).
  s.AmplitudeToComplex();
  EXPECT_NEAR(s.Values()[0], 0, 1e-15);
  EXPECT_NEAR(s.Phases()[0], 2, 1e-15);
}

// The amplitudes alone are those of the full conversion to the bit, at odd
// and even lengths (pairs and a last single bin).
TEST(Spectrum, AmplitudesWithoutPhasesAreTheSameBits) {
  for (int n : {1, 2, 5, 64}) {
    TSpectrum full, only;
    for (TSpectrum* s : {&full, &only}) {
      s->SetLength(n);
      s->SetSampleTime(8);
      for (int i = 0; i < n; ++i) {
        s->Values()[i] = std::sin(1.3 * i) * 1e3 - 0.1 * i;
        s->Phases()[i] = i % 3 == 0 ? 0.0 : std::cos(0.7 * i) * 1e-2;
      }
    }
    full.ComplexToAmplitude();
    // The faster variant must reproduce the amplitudes exactly, compared bit for bit, and it sets
    // every phase to zero.
    only.ComplexToAmplitudeOnly();
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(only.Values()[i], full.Values()[i]) << n << " " << i;
      EXPECT_EQ(only.Phases()[i], 0.0) << n << " " << i;
    }
  }
}

// Maximum and minimum as one pass of "if (v > max) max = v" gives them,
// whatever the length: NaNs passed over (or kept when first), the first of
// equal zeros kept.
TEST(Spectrum, MaxMinAsOnePassFindsThem) {
  const double nan = std::nan("");
  const std::vector<std::vector<double>> cases = {
      {7},
      {1, 2},
      {2, 1, 3},
      {-5, -1, -9, -2, -7},
      {1, nan, 4, nan, -2, 3},
      {nan, 1, 2, 3},
      {0.0, -0.0, 0.0},
      {-0.0, 0.0, -0.0, 0.0, 1},
      {-0.0, 0.0, -1, -0.0},
      {1, 5, -0.0, 0.0, 7},
      {-1, -5, 0.0, -0.0, -7},
      {3, 3, 3, 3},
      {1e300, -1e300, 5e-324, -5e-324, 0.5, 9, 8, 7, 6, 5, 4},
  };
  for (const auto& v : cases) {
    TSpectrum s;
    s.SetLength(static_cast<int>(v.size()));
    std::copy(v.begin(), v.end(), s.Values());
    s.FindMaxMin();
    double max = v[0], min = v[0];
    for (double x : v) {
      if (x > max) max = x;
      if (x < min) min = x;
    }
    // Bits are compared, so -0.0 and 0.0 count as different; any two NaNs count as equal.
    const auto same = [](double a, double b) {
      return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
             (std::isnan(a) && std::isnan(b));
    };
    EXPECT_TRUE(same(s.MaxValue, max)) << v.size() << " " << s.MaxValue << " " << max;
    EXPECT_TRUE(same(s.MinValue, min)) << v.size() << " " << s.MinValue << " " << min;
  }
}

TEST(Spectrum, SmallRoutines) {
  double a[] = {0.1, -3};
  // Each square equals that of the value rounded to float: 0.1 gives float(0.1)², not 0.01.
  SquareValues(2, a);
  const float f = 0.1f;
  EXPECT_EQ(a[0], double(f) * double(f));
  EXPECT_NE(a[0], 0.01);
  EXPECT_EQ(a[1], 9);

  TSpectrum s;
  s.SetLength(2);
  s.Values()[0] = std::numeric_limits<double>::quiet_NaN();
  s.ScaleValues(1);
  EXPECT_TRUE(std::isnan(s.Values()[0]));

  // The peak width is kept between 2 and 100.
  s.SetPeakWidth(1);
  EXPECT_EQ(s.PeakWidth(), 2);
  s.SetPeakWidth(500);
  EXPECT_EQ(s.PeakWidth(), 100);

  for (double x : {0.0, 0.5, 3.0, 12.0})
    EXPECT_NEAR(BesselI0(x), std::cyl_bessel_i(0.0, x), 1e-14 * std::cyl_bessel_i(0.0, x));

  double re[2], im[2];
  const double src[] = {1, 2, 3, 4};
  SplitComplex(2, src, re, im);
  EXPECT_EQ(re[1], 3);
  EXPECT_EQ(im[1], 4);
}

TEST(MarkList, OrderCopyAndOutOfRangeIndexes) {
  TMarkList list;
  for (double f : {3.0, 1.0, 2.0}) {
    TSpectrumMark m;
    m.Frequency = f;
    m.Amplitude = 10 - f;
    list.Add(m);
  }
  // The default key orders the marks by ascending frequency; after SetSortKey(1), frequency 3
  // (amplitude 7) comes first.
  list.SortMarks();
  EXPECT_EQ(list[0].Frequency, 1);
  list.SetSortKey(1);
  list.SortMarks();
  EXPECT_EQ(list[0].Frequency, 3);
  TSpectrumMark got;
  got.Frequency = -1;
  // An out-of-range index returns false and leaves the output untouched, and deleting index 7
  // removes nothing.
  EXPECT_FALSE(list.GetMark(3, got));
  EXPECT_EQ(got.Frequency, -1);
  list.Delete(7);
  EXPECT_EQ(list.Count(), 3);
  TMarkList copy;
  // The copy still has its three marks after the source list is cleared.
  copy.CopyFrom(list);
  list.Clear();
  EXPECT_EQ(copy.Count(), 3);

  TTimeSignal s;
  s.SelectMarks(2);
  // The second call, with 5, leaves the mark index at 2.
  s.SelectMarks(5);
  EXPECT_EQ(s.MarkIndex(), 2);
}

TEST(SpectrumPoint, AssignCopiesSettingsNotSamples) {
  TSpectrumPoint a, b;
  a.SetLength(16);
  a.SetSampleTime(8);
  a.SetSensorUnits("ms");
  a.TimeSignal()->Samples()[3] = 5;
  // Assign takes the length, sample time and units but hands back zeroed samples; CopyData then
  // copies the samples themselves.
  b.Assign(a);
  EXPECT_EQ(b.Length(), 16);
  EXPECT_DOUBLE_EQ(b.TimeSignal()->SampleTime(), 8);
  EXPECT_EQ(b.SensorUnits(), "ms");
  EXPECT_EQ(b.TimeSignal()->Samples()[3], 0);
  b.CopyData(a);
  EXPECT_EQ(b.TimeSignal()->Samples()[3], 5);
}

}  // namespace
