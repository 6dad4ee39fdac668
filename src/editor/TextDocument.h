// What a text document of the text editor answers besides the host's document interfaces: its
// whole current text. The symbol information reads an open unit's text through it.
#pragma once

#include "base/Com.h"

namespace qw {

struct ITextDocument : IInterface {
  static constexpr GUID IID{"{69AC64DC-4D50-48F9-9D70-590F20FCED70}"};
  /// The document's whole current text, its lines joined by CR LF.
  virtual HRESULT GetTextBuffer(AnsiString* Text) = 0;
};

}  // namespace qw
