#pragma once
// Counts the objects that a library's class factory makes (effect data
// models and GUI objects) for as long as they live, so that ACFCanUnloadNow
// can tell the truth. Every such object holds one as a member.
#include <cstdint>

class AAX_CLiveObject
{
public:
  AAX_CLiveObject();
  AAX_CLiveObject(const AAX_CLiveObject&);
  AAX_CLiveObject& operator=(const AAX_CLiveObject&) = default;
  ~AAX_CLiveObject();

  /** How many are alive now, on any thread. */
  static int32_t Count();
};
