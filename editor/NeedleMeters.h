#pragma once
// The needle update of every redraw tick: the two published meter values
// into the needles bound to the meter slots.
class VARNEL;

struct NeedleUpdate
{
  VARNEL* plugin;
  void operator()() const;
};

/** A meter value as the needle takes it: clamped to 0..1 (a value that is not a number as 0). */
double NeedleValue(double meterValue);
