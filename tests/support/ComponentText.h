// Test helper: a component as the text of the form stream it writes.
#pragma once

#include <string>

#include "base/Component.h"
#include "base/FormStreams.h"
#include "base/Streams.h"

namespace qw {

/// Instance written with WriteComponent, as form-stream text ("object Name: TClass ... end").
inline std::string ComponentText(TComponent* Instance) {
  TMemoryStream Binary;
  Binary.WriteComponent(Instance);
  Binary.SetPosition(0);
  TStringStream Text;
  ObjectBinaryToText(&Binary, &Text);
  return Text.DataString();
}

}  // namespace qw
