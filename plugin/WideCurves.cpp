/*
 * Fills the table of widened curves once, during static initialisation, before main or while the
 * library loads.
 */
#include "WideCurves.h"

#include <initializer_list>

namespace varnel
{
namespace
{
WideCurves Widen()
{
  // Zeroed first, because the loops write only entries 0 to 399 of each row.
  WideCurves w{};
  for (const Character character : {Character::VCA, Character::FET, Character::Opto})
  {
    const CurvePair curves = curvesOf(character);
    double* row = w.rows[static_cast<int>(character)];
    for (int i = 0; i < WideCurves::kSetSide; ++i)
    {
      row[i] = static_cast<double>(curves.clear[i]);
      row[WideCurves::kSetSide + i] = static_cast<double>(curves.set[i]);
    }
  }
  return w;
}
} // namespace

const WideCurves kWideCurves = Widen();
} // namespace varnel
