#pragma once
// The lane forms that tests hold against each other: the scalar form everywhere, the SSE2 form
// where the build has it; with readable names for typed test suites.
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "PairedLanes.h"

namespace audiotest
{
#if VARNEL_HAVE_SSE2_LANES
using LaneForms = ::testing::Types<varnel::ScalarLanes, varnel::Sse2Lanes>;
#else
using LaneForms = ::testing::Types<varnel::ScalarLanes>;
#endif

struct LaneFormName
{
  template <class T>
  static std::string GetName(int)
  {
    return std::is_same_v<T, varnel::ScalarLanes> ? "Scalar" : "Sse2";
  }
};
} // namespace audiotest
