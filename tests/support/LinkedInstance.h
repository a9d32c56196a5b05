#pragma once
// A hosted instance of the plug-in that is linked into the test program:
// made by the framework's creation procedure (or a test's own), driven
// through the host's road like any instance, rendered straight through the
// framework's render call, and open to the test as the plug-in object.
#include "HostedInstance.h"
#include "IPlugAAX.h"

namespace testsupport
{
class LinkedInstance : public host::HostedInstance
{
public:
  /** By default the linked plug-in's creation procedure, which calls its MakePlug. */
  explicit LinkedInstance(CreateProc create = &iplug::IPlugAAX::Create);

  /** The instance as the framework's AAX plug-in. */
  iplug::IPlugAAX* Plugin() const;
};
} // namespace testsupport
