/*
 * Turns a false result from the instance's meter read into an empty optional.
 */
#include "Meters.h"

namespace cli
{
std::optional<MeterValues> ReadMeters(const host::HostedInstance& instance)
{
  MeterValues values;
  if (!instance.ReadMeters(values.intStage, values.intExtStage)) return std::nullopt;
  return values;
}
} // namespace cli
