#pragma once
// A choice between two values made with bit operations instead of a branch, for comparisons
// that flip unpredictably while a detector or a needle follows a signal (a mispredicted branch
// costs more than the arithmetic around it). The result is the chosen value, bit for bit.
#include <bit>
#include <cstdint>

inline double selectBranchless(bool condition, double ifTrue, double ifFalse)
{
  const std::uint64_t mask = std::uint64_t{0} - static_cast<std::uint64_t>(condition);
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(ifTrue) & mask) |
                               (std::bit_cast<std::uint64_t>(ifFalse) & ~mask));
}
