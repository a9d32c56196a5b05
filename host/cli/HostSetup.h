#pragma once
// What the command line needs from the host side: one place that creates an
// instance, parameter lookup by name or identifier, and files that appear
// only once completely written.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "HostedInstance.h"

namespace cli
{
/** Creates one plug-in instance and initialises it as a host does; null with a message on failure. */
std::unique_ptr<host::HostedInstance> CreateInstance(host::Layout layout, double sampleRate, bool sideChain,
                                                     std::string& error);

/** A host parameter by its identifier, its exact name, or its name in any letter case; null if none. */
const host::HostParameter* FindParameter(const std::vector<host::HostParameter>& params, const std::string& idOrName);

/** "Threshold Int (1), Threshold Int/Ext (2), ...": the names to choose from. */
std::string ParameterNames(const std::vector<host::HostParameter>& params);

/** A file written to a temporary beside its target and renamed over it by Commit. */
class AtomicFile
{
public:
  AtomicFile() = default;
  ~AtomicFile(); // removes an uncommitted temporary
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Open(const std::string& target, std::string& error);
  std::FILE* Stream() const { return mStream; }
  bool Commit(std::string& error);
  void Abort();

private:
  std::FILE* mStream = nullptr;
  std::string mTarget;
  std::string mTempPath;
};

/** Reads a whole file; false with a message naming it. */
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& error);
} // namespace cli
