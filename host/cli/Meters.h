#pragma once
// The needle values an instance published after its last block: what the
// renderer writes with --meters and sums up at the end.
#include <optional>

#include "HostedInstance.h"

namespace cli
{
struct MeterValues
{
  double intStage = 0.0;
  double intExtStage = 0.0;
};

/** The instance's published needle values; none when the bundle does not give them. */
std::optional<MeterValues> ReadMeters(const host::HostedInstance& instance);
} // namespace cli
