#pragma once
// One host parameter of an effect: identifier, name, normalised value, and
// the taper and display delegates that turn it into a real value and a text.
#include <atomic>
#include <memory>
#include <string>

#include "AAX_IParameter.h"

/** A straight line from minimum to maximum. */
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate
{
public:
  AAX_CLinearTaperDelegate(double minValue, double maxValue) : mMin(minValue), mMax(maxValue) {}
  double GetMinimumValue() const override { return mMin; }
  double GetMaximumValue() const override { return mMax; }
  double ConstrainRealValue(double value) const override;
  double NormalizedToReal(double normalizedValue) const override;
  double RealToNormalized(double realValue) const override;

private:
  double mMin;
  double mMax;
};

/** Two texts, for values below and from 0.5. */
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate
{
public:
  AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText) : mFalse(falseText), mTrue(trueText) {}
  bool ValueToString(double realValue, std::string* text) const override;

private:
  std::string mFalse;
  std::string mTrue;
};

class AAX_CParameter : public AAX_IParameter
{
public:
  AAX_CParameter(const char* identifier, const char* name, double defaultNormalizedValue,
                 std::unique_ptr<AAX_ITaperDelegate> taper, std::unique_ptr<AAX_IDisplayDelegate> display,
                 int32_t numberOfSteps, bool automatable);

  AAX_CParamID Identifier() const override { return mIdentifier.c_str(); }
  const char* Name() const override { return mName.c_str(); }
  double GetNormalizedValue() const override { return mNormalizedValue.load(std::memory_order_relaxed); }
  double GetNormalizedDefaultValue() const override { return mDefault; }
  int32_t GetNumberOfSteps() const override { return mNumberOfSteps; }
  bool Automatable() const override { return mAutomatable; }
  const AAX_ITaperDelegate& GetTaperDelegate() const override { return *mTaper; }
  bool GetValueString(double normalizedValue, std::string* text) const override;

  /** Stores a normalised value, limited to 0..1. */
  void SetNormalizedValue(double normalizedValue);
  double GetValueAsDouble() const { return mTaper->NormalizedToReal(GetNormalizedValue()); }

private:
  std::string mIdentifier;
  std::string mName;
  double mDefault;
  std::unique_ptr<AAX_ITaperDelegate> mTaper;
  std::unique_ptr<AAX_IDisplayDelegate> mDisplay;
  int32_t mNumberOfSteps;
  bool mAutomatable;
  std::atomic<double> mNormalizedValue;
};
