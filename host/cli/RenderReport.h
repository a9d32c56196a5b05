#pragma once
// What the render's summary reports about the stages: which stages compress
// under the current settings (only then a needle shows gain reduction), and
// the lowest needle value of each.
#include <limits>
#include <string>
#include <vector>

#include "HostedInstance.h"

namespace cli
{
/** The settings that decide whether a stage runs, read through the host's road by identifiers found once. */
class StageWatch
{
public:
  StageWatch(const host::HostedInstance& instance, const std::vector<host::HostParameter>& params);

  /** Reads the settings again (after a change). */
  void Refresh();
  bool Bypassed() const { return mBypassed; }
  /** Whether the stage compresses: not bypassed, Power on and one of its characters on. */
  bool IntActive() const { return mIntActive; }
  bool IntExtActive() const { return mIntExtActive; }
  bool ExternalSideChainOn() const { return mExternalSideChain; }

private:
  bool On(const std::string& id) const;

  const host::HostedInstance& mInstance;
  std::string mBypass, mPower, mExternal;
  std::vector<std::string> mIntCharacters, mIntExtCharacters;
  bool mBypassed = false, mIntActive = false, mIntExtActive = false, mExternalSideChain = false;
};

/** The lowest needle value of one stage over the blocks in which it ran. */
class StageMeter
{
public:
  void Note(bool active, double value)
  {
    if (!active) return;
    mRan = true;
    if (value < mLowest) mLowest = value;
  }
  /** "-12.34 dB"; "off" for a stage that never ran, "bypassed" when the render never ran unbypassed. */
  std::string Text(bool everUnbypassed) const;

private:
  bool mRan = false;
  double mLowest = std::numeric_limits<double>::infinity();
};
} // namespace cli
