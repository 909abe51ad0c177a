#pragma once
// Resampling of the RR series onto an even time grid by natural cubic splines
// fitted on overlapping windows of the recording.
#include <cstdint>
#include <string>
#include <vector>

namespace belvaro {

// Largest number of knots of one spline window.
inline constexpr int MaxWindowKnots = 1601;

struct TResampleStatus {
  bool Complete = true;  // false: the series was cut short (Message says where and why)
  std::string Message;
};

// Resamples RRIntervals[1 .. LastBeatIndex] with grid step dt seconds into
// ResampledRR / ResampledCount. Sample k lies at the k-th grid time at or after
// the first beat time.
TResampleStatus ResampleRR(double dt);
// The same with the windows shared out among `parts` parts that run side by
// side (0: as many as the processors and the length of the series call for).
// The series and the status are the same bit for bit whatever the parts.
TResampleStatus ResampleRR(double dt, int parts);

// Spline piece on one knot interval: a + b u + c u^2 + d u^3, u = t - X[i].
struct TSplineCoef {
  float a = 0, b = 0, c = 0, d = 0;
};

// One row of the tridiagonal system of the spline's second-derivative terms.
struct TTridiagonalRow {
  float diag = 0, super = 0, rhs = 0, sub = 0;
};

// Natural cubic spline through the knots 0 .. n (n >= 0; one knot gives a
// constant). Coef gets n + 1 entries; entry n stays zero.
void SplineSetup(const float* X, const float* Y, int n, std::vector<TSplineCoef>& Coef);

// Solves rows 1 .. m of Rows (index 0 unused) into C[1 .. m].
void SolveTridiagonal(std::vector<TTridiagonalRow>& Rows, int m, std::vector<float>& C);

// Value of the spline at t. Found is false when t lies on no knot interval
// [X[i], X[i+1]) (before the first knot or at/after the last); Value is then 0.
float SplineEval(const float* X, const std::vector<TSplineCoef>& Coef, int n, float t, bool& Found);

// a + u (b + u (c + u d)), each step rounded to single precision.
float PolyEval(const TSplineCoef& Coef, float u);

}  // namespace belvaro
