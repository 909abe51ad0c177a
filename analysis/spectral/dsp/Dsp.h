#pragma once
// Array routines of the signal-analysis components.
#include <cmath>
#include <cstddef>
#include <vector>

namespace belvaro::dsp {

// Whole-number rounding of the components: halves go to the even neighbour.
inline long long RoundEven(double x) { return static_cast<long long>(std::nearbyint(x)); }

// Angle of (re, im) in degrees in [0, 360), from the arc tangent of im / re.
inline double AngleDegrees(double re, double im) {
  if (re != 0 && im != 0) {
    double a = std::atan(im / re) * 57.29577951308232;
    if (re < 0)
      a += 180;
    else if (im < 0)
      a += 360;
    return a;
  }
  if (re == 0) return im > 0 ? 90 : im < 0 ? 270 : 0;
  return re >= 0 ? 0 : 180;
}

// a reduced into [0, 360).
inline double Reduce360(double a) {
  // Spectrum phases arrive in [0, 720): one exact subtraction (both operands
  // within a factor of two) gives what fmod gives, at a fraction of its cost.
  if (a >= 0 && a < 720) return a >= 360 ? a - 360 : a;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360;
  return a >= 360 ? 0 : a;
}

// re[k] := src[2k], im[k] := src[2k + 1] for k = 0 .. n-1.
void SplitComplex(int n, const double* src, double* re, double* im);

// Each element is replaced by its square root (NaN for a negative one), two
// at a time where the processor has it: std::sqrt stays scalar for the sake
// of errno. Correctly rounded either way: the same bits as std::sqrt.
void SqrtValues(std::size_t n, double* a);

// Each element is rounded to single precision, then squared; power spectra
// keep that precision so that their numbers match the amplitude they came from.
void SquareValues(int n, double* a);

// Modified Bessel function of order 0 by its power series.
double BesselI0(double x);

// Chebyshev window of n points by the three-term recursion, x = attenuation in
// dB / (12 n). Returns false when the recursion cannot produce a window (fewer
// than 5 points, or a value that is not finite); gain = n / sum of w.
bool ChebyshevWindow(int n, double& gain, double* w, double x);

}  // namespace belvaro::dsp
