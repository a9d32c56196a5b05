#include "VARNEL.h"

// Replaced by the audio callback.
void VARNEL::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  (void)inputs;
  (void)outputs;
  (void)nFrames;
}

void VARNEL::OnReset() {}
