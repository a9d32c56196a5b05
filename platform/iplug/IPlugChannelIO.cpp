#include "IPlugProcessor.h"

namespace iplug
{
// Replaced by the channel-I/O parser.
int IPlugProcessor::ParseChannelIOStr(const char*, WDL_PtrList<IOConfig>&, int&, int&, int&, int&) { return 0; }
} // namespace iplug
