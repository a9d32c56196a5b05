/*
 * Builds the parameter slots, none for a negative count, and pushes their real values to the
 * controls when the editor opens.
 */
#include "IPlugEditorDelegate.h"

namespace iplug
{
IEditorDelegate::IEditorDelegate(int nParams)
{
  mParams.reserve(static_cast<size_t>(nParams > 0 ? nParams : 0));
  for (int i = 0; i < nParams; ++i) mParams.push_back(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

void IEditorDelegate::OnUIOpen()
{
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
}
} // namespace iplug
