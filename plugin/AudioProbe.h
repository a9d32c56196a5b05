#pragma once
// The audio block is a template on its probe: the math-library calls it makes per sample and a
// call before each sample reads its copies. The shipped plug-in's probe is the math library and
// nothing else; tests change copies between samples through theirs, and the benchmark lists the
// math calls of a path.
#include "LibraryMath.h"

namespace varnel
{
struct ShippedProbe : LibraryMath
{
  static void beforeSample(int /*frame*/) {}
};
} // namespace varnel
