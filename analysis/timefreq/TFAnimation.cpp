/*
 * Advances an animated value by its step, reversing the step whenever the value would leave its
 * range.
 */
#include "analysis/timefreq/TFAnimation.h"

namespace belvaro {

TFAnimationStep AnimationTick(int value, int step, int low, int high) {
  int next = value + step;
  if (next < low || next > high) {
    step = -step;
    next = value + step;
  }
  return {next, step};
}

}  // namespace belvaro
