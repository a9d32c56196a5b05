#pragma once
// Needle ballistics: 99 % of a step in 0.3 s.

class VUClass
{
public:
  inline double Process(double in, double sampleRate);

  double level;
};
