// Placeholder until the blocks land; remove when dsp has its own sources.
