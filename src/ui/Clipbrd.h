// The clipboard object of the class library over the window system's clipboard: text, components
// (as binary form streams) and the formats on offer. Open and Close nest; every operation opens
// the clipboard for itself when it is not open.
#pragma once

#include "base/Persistent.h"

namespace qw {

class TComponent;

class TClipboard : public TPersistent {
  QW_CLASS(TClipboard, TPersistent)
public:
  ~TClipboard() override;

  virtual void Open();
  virtual void Close();
  /// Empties the clipboard.
  virtual void Clear();
  bool HasFormat(Word Format) const;
  Integer FormatCount() const;
  /// The Index-th format on offer (0 past the last).
  Word Formats(Integer Index) const;
  AnsiString AsText();
  void SetAsText(const AnsiString& Value);
  /// Puts Component on the clipboard as a form stream (with its owned components).
  void SetComponent(TComponent* Component);
  /// A new component read from the clipboard, owned by Owner and with Parent as its parent
  /// (for controls); nil when the clipboard holds none.
  TComponent* GetComponent(TComponent* Owner, TComponent* Parent);

private:
  Integer FOpenRefCount = 0;
  bool FEmptied = false;
};

/// The clipboard format numbers of pictures and components; a program may set its own.
Word& CF_PICTURE();
Word& CF_COMPONENT();

/// The application's clipboard object, made on first use.
TClipboard* Clipboard();
/// Installs NewClipboard (nil: a new one on next use) and answers the one it replaced, which the
/// caller then owns.
TClipboard* SetClipboard(TClipboard* NewClipboard);

}  // namespace qw
