#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

// Bit identity, except that any two NaNs count as equal.
inline bool sameBits(double a, double b)
{
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
