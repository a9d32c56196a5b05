/*
 * Converts a parameter's normalised value to its real value and its text. The constructor and
 * SetNormalizedValue both limit what they store, so the kept value stays within 0..1. Text takes
 * two steps, taper then display. The value is a relaxed atomic, which orders no other data between
 * threads.
 */
#include "AAX_CParameter.h"

#include <algorithm>
#include <cmath>

namespace
{
// NaN needs its own test: comparisons with it are false, so clamp would return it unchanged.
double Clamp01(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }
} // namespace

double AAX_CLinearTaperDelegate::ConstrainRealValue(double value) const
{
  // std::clamp requires low <= high, while mMin may exceed mMax.
  return std::clamp(value, std::min(mMin, mMax), std::max(mMin, mMax));
}

double AAX_CLinearTaperDelegate::NormalizedToReal(double normalizedValue) const
{
  // A falling range works too: from 10 to -10, 0.25 gives 10 + 0.25 * -20 = 5.
  return mMin + Clamp01(normalizedValue) * (mMax - mMin);
}

double AAX_CLinearTaperDelegate::RealToNormalized(double realValue) const
{
  // Equal ends would divide by zero below.
  if (mMax == mMin) return 0.0;
  return Clamp01((realValue - mMin) / (mMax - mMin));
}

bool AAX_CBinaryDisplayDelegate::ValueToString(double realValue, std::string* text) const
{
  if (!text) return false;
  *text = realValue >= 0.5 ? mTrue : mFalse;
  return true;
}

AAX_CParameter::AAX_CParameter(const char* identifier, const char* name, double defaultNormalizedValue,
                               std::unique_ptr<AAX_ITaperDelegate> taper,
                               std::unique_ptr<AAX_IDisplayDelegate> display, int32_t numberOfSteps,
                               bool automatable)
: mIdentifier(identifier ? identifier : "")
, mName(name ? name : "")
, mDefault(Clamp01(defaultNormalizedValue))
, mTaper(taper ? std::move(taper) : std::make_unique<AAX_CLinearTaperDelegate>(0.0, 1.0))
, mDisplay(std::move(display))
, mNumberOfSteps(numberOfSteps)
, mAutomatable(automatable)
, mNormalizedValue(mDefault)
{
}

bool AAX_CParameter::GetValueString(double normalizedValue, std::string* text) const
{
  if (!text) return false;
  const double real = mTaper->NormalizedToReal(normalizedValue);
  if (mDisplay) return mDisplay->ValueToString(real, text);
  *text = std::to_string(real);
  return true;
}

void AAX_CParameter::SetNormalizedValue(double normalizedValue)
{
  mNormalizedValue.store(Clamp01(normalizedValue), std::memory_order_relaxed);
}
