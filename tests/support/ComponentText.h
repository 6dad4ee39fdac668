// Test helpers: a component as the text of the form stream it writes, a component read from
// another's stream, and form-stream text as a class's form resource.
#pragma once

#include <map>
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

/// Into, read from the form stream that From writes.
inline void CopyThroughFormStream(TComponent* From, TComponent* Into) {
  TMemoryStream Stream;
  Stream.WriteComponent(From);
  Stream.SetPosition(0);
  Stream.ReadComponent(Into);
}

/// Form-stream text ("object Name: TClass ... end") in its binary form.
inline std::string FormTextToBinary(std::string_view Text) {
  TStringStream In(Text), Out;
  ObjectTextToBinary(&In, &Out);
  return Out.DataString();
}

/// Registers the form-stream text ("object Name: TClass ... end") in binary as the form resource of
/// ClassName, once: a second call for the same class keeps the first text.
inline void RegisterFormText(const std::string& ClassName, const std::string& Text) {
  static std::map<std::string, std::string> Binaries;  // the resources point into these
  if (Binaries.count(ClassName)) return;
  TStringStream In(Text);
  TStringStream Out;
  ObjectTextToBinary(&In, &Out);
  const std::string& Binary = Binaries[ClassName] = Out.DataString();
  RegisterResource(ClassName, RT_RCDATA, {reinterpret_cast<const Byte*>(Binary.data()), Binary.size()});
}

}  // namespace qw
