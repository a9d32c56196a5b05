#pragma once
// The audio callback written plainly, sample by sample and step by step as the
// audio path is defined: the oracle that the plug-in's own ProcessBlock must
// match bit for bit.
#include <functional>

#include "VARNEL.h"

namespace reference
{
/** The sine soft clipper, written out. */
double SoftClip(double v);

/** One block through the plain form, on the plug-in's own members (same framework calls); the
    hook, if any, runs before each sample reads a copy. */
void ProcessBlock(VARNEL& plug, double** inputs, double** outputs, int nFrames,
                  const std::function<void(int frame)>& hook = {});

/** The reset, as what it must leave behind. */
void OnReset(VARNEL& plug);
} // namespace reference
