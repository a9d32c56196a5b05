#include "NeedleMeters.h"

#include <algorithm>
#include <cmath>

#include "VARNEL.h"

double NeedleValue(double meterValue)
{
  if (std::isnan(meterValue)) return 0.0;
  return std::clamp(meterValue, 0.0, 1.0);
}

void NeedleUpdate::operator()() const
{
  // One load each; the two need not come from the same block.
  const double intValue = plugin->meterValueInt.load(std::memory_order_relaxed);
  const double intExtValue = plugin->meterValueIntExt.load(std::memory_order_relaxed);
  plugin->SendParameterValueFromDelegate(kMeterInt, NeedleValue(intValue), false);
  plugin->SendParameterValueFromDelegate(kMeterIntExt, NeedleValue(intExtValue), false);
}
