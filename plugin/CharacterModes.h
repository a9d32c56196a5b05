#pragma once
// The detector characters of a stage: each switch stores its character's code while on, and the
// sum of a stage's three codes is its mode. One table row per mode: its chain of curves, the
// gain after the band-pass and the knee map's output range.
#include <cstdint>

#include "ShapingCurves.h"

namespace varnel
{
inline constexpr int32_t kVCACode = 1;
inline constexpr int32_t kFETCode = 5;
inline constexpr int32_t kOptoCode = 10;

/** A stage with no character switched on: no detector step. */
inline constexpr int32_t kModeNone = 0;

/** +12 dB on the Opto curve's result. */
inline constexpr double kOptoGain = 3.9810717055349722;

/** The ratios at which a stage's knee map gives the ends of its mode's knee range. */
inline constexpr double kKneeLowRatio = 1.0;
inline constexpr double kKneeHighRatio = 20.0;

/** The knee factor's range: the result at kKneeLowRatio and at kKneeHighRatio. */
struct KneeRange
{
  double outMin;
  double outMax;
};

struct CharacterMode
{
  int32_t code;
  /** The curves from the high-pass output on, in order: Opto (with kOptoGain), then FET, then VCA. */
  Character chain[3];
  int chainLength;
  /** The gain after the band-pass; 1.0 for a mode without one, which then multiplies nothing. */
  double detectorGain;
  KneeRange knee;
};

inline constexpr CharacterMode kCharacterModes[] = {
    {kVCACode, {Character::VCA}, 1, 1.0, {1.0, 0.0}},
    {kFETCode, {Character::FET}, 1, 1.2589254117941673, {0.8, 0.0}},                               // +2 dB
    {kFETCode + kVCACode, {Character::FET, Character::VCA}, 2, 1.7782794100389228, {0.8, 0.0}},  // +5 dB
    {kOptoCode, {Character::Opto}, 1, 1.0, {0.9, 0.3}},
    {kOptoCode + kVCACode, {Character::Opto, Character::VCA}, 2, 1.333521432163324, {1.0, 0.3}}, // +2.5 dB
    {kOptoCode + kFETCode, {Character::Opto, Character::FET}, 2, 1.8836490894898006, {0.8, 0.3}}, // +5.5 dB
    {kOptoCode + kFETCode + kVCACode, {Character::Opto, Character::FET, Character::VCA}, 3, 2.2387211385683394,
     {1.0, 0.1}}, // +7 dB
};

namespace mode_detail
{
inline constexpr int32_t kHighestCode = kOptoCode + kFETCode + kVCACode;

struct ModeIndex
{
  const CharacterMode* byCode[kHighestCode + 1] = {};
  constexpr ModeIndex()
  {
    for (const CharacterMode& mode : kCharacterModes) byCode[mode.code] = &mode;
  }
};
inline constexpr ModeIndex kModeIndex{};
} // namespace mode_detail

/** The row of a mode; nullptr for kModeNone and for a sum no set of switches makes. */
constexpr const CharacterMode* findMode(int32_t code)
{
  return code >= 0 && code <= mode_detail::kHighestCode ? mode_detail::kModeIndex.byCode[code] : nullptr;
}

/** A mode known at compile time, for code that is specialised on it. */
template <int32_t Code>
struct ModeConstant
{
  static constexpr const CharacterMode& row = *findMode(Code);
};

/** Calls f(ModeConstant<code>{}) for a mode other than kModeNone. */
template <class F>
[[gnu::always_inline]] inline void withModeConstant(int32_t code, F&& f)
{
  switch (code)
  {
    case kVCACode: f(ModeConstant<kVCACode>{}); break;
    case kFETCode: f(ModeConstant<kFETCode>{}); break;
    case kFETCode + kVCACode: f(ModeConstant<kFETCode + kVCACode>{}); break;
    case kOptoCode: f(ModeConstant<kOptoCode>{}); break;
    case kOptoCode + kVCACode: f(ModeConstant<kOptoCode + kVCACode>{}); break;
    case kOptoCode + kFETCode: f(ModeConstant<kOptoCode + kFETCode>{}); break;
    default: f(ModeConstant<kOptoCode + kFETCode + kVCACode>{}); break;
  }
}

/** One curve step of a chain on a pair of samples. */
template <class Lanes>
[[gnu::always_inline]] inline typename Lanes::Pair shapeStep(Character character, typename Lanes::Pair x)
{
  const typename Lanes::Pair y = Lanes::shape(character, x);
  return character == Character::Opto ? Lanes::mul(Lanes::broadcast(kOptoGain), y) : y;
}

/** A mode's chain on a pair of samples. */
template <class Lanes>
inline typename Lanes::Pair shapeChain(const CharacterMode& mode, typename Lanes::Pair x)
{
  for (int k = 0; k < mode.chainLength; ++k) x = shapeStep<Lanes>(mode.chain[k], x);
  return x;
}

/** The chain of a mode known at compile time, unrolled. */
template <class Lanes, class Mode>
[[gnu::always_inline]] inline typename Lanes::Pair shapeChain(typename Lanes::Pair x)
{
  constexpr const CharacterMode& mode = Mode::row;
  if constexpr (mode.chainLength > 0) x = shapeStep<Lanes>(mode.chain[0], x);
  if constexpr (mode.chainLength > 1) x = shapeStep<Lanes>(mode.chain[1], x);
  if constexpr (mode.chainLength > 2) x = shapeStep<Lanes>(mode.chain[2], x);
  return x;
}
} // namespace varnel
