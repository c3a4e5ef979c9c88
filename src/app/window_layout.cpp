#include "window_layout.h"

namespace {

// Truncation toward zero, so that halves are dropped and -0.5 becomes 0.
int Trunc(double value) { return static_cast<int>(value); }

}  // namespace

WindowLayout ComputeWindowLayout(int outerHeight) {
    const double half = outerHeight / 2.0;
    return {Trunc(half - 45), Trunc(half - 46), Trunc(half - 41), Trunc(half - 41), Trunc(half - 41)};
}
