#pragma once
// The steps of the time-frequency window's three animations: a value moves by
// its step each tick and turns back at the ends of its range. Pure functions,
// so the timers only apply what they return.
namespace belvaro {

struct TFAnimationStep {
  int Value;
  int Step;
};

// One tick: next := value + step; outside [low, high] the step turns and
// next := value + the turned step.
TFAnimationStep AnimationTick(int value, int step, int low, int high);

// The rotation animations of the surface and waterfall views, degrees.
inline constexpr int RotationLow = 270, RotationHigh = 345;
inline TFAnimationStep RotationTick(int rotation, int step) {
  return AnimationTick(rotation, step, RotationLow, RotationHigh);
}
// The contour level animation.
inline constexpr int LevelsLow = 2, LevelsHigh = 50;
inline TFAnimationStep LevelsTick(int levels, int step) {
  return AnimationTick(levels, step, LevelsLow, LevelsHigh);
}

// Timer intervals, ms: the rotations at about a screen frame, the levels at a
// pace the eye can count.
inline constexpr int RotationIntervalMs = 16;
inline constexpr int LevelsIntervalMs = 200;

}  // namespace belvaro
