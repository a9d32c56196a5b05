/*
 * Writes the editor's state first and the parameters second, and reads them back in that order,
 * passing on the position between them.
 */
#include "VARNEL.h"

bool VARNEL::SerializeState(iplug::IByteChunk& chunk) const
{
  iplug::igraphics::IGEditorDelegate::SerializeEditorState(chunk);
  iplug::IPluginBase::SerializeParams(chunk);
  return true;
}

int VARNEL::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  const int pos = iplug::igraphics::IGEditorDelegate::UnserializeEditorState(chunk, startPos);
  return iplug::IPluginBase::UnserializeParams(chunk, pos);
}
