#include "VARNEL.h"

// Replaced by the plug-in class.
VARNEL::VARNEL(const iplug::InstanceInfo& info) : iplug::IPlugAAX(info, iplug::Config{}) {}
VARNEL::~VARNEL() = default;
void VARNEL::OnParamChange(int) {}
bool VARNEL::SerializeState(iplug::IByteChunk&) const { return true; }
int VARNEL::UnserializeState(const iplug::IByteChunk&, int startPos) { return startPos; }
