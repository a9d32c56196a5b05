#include "Meters.h"

#include "VARNEL.h"

namespace cli
{
std::optional<MeterValues> ReadMeters(const host::HostedInstance& instance)
{
  // A diagnostic of this host, built from the same sources as the bundle.
  const VARNEL* plug = static_cast<const VARNEL*>(instance.Plugin());
  if (!plug) return std::nullopt;
  return MeterValues{plug->meterValueInt.load(std::memory_order_relaxed),
                     plug->meterValueIntExt.load(std::memory_order_relaxed)};
}
} // namespace cli
