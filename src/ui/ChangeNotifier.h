// What a font or a picture tells an object that stands for it elsewhere (an embedded control's
// font or picture object): the adapter's Changed is called whenever the font or picture changes.
#pragma once

#include "base/Com.h"

namespace qw {

class TFont;
class TPicture;
class TPersistent;

struct IChangeNotifier : IInterface {
  static constexpr GUID IID{"{1FB62321-44A7-11D0-9E93-0020AF3D82DA}"};
  virtual void Changed() = 0;
};

/// The adapter told of the font's or picture's changes (nil: none). Setting one holds a
/// reference to it until another is set or the font or picture goes.
ComPtr<IChangeNotifier> FontAdapter(const TFont* Font);
void SetFontAdapter(const TFont* Font, IChangeNotifier* Value);
ComPtr<IChangeNotifier> PictureAdapter(const TPicture* Picture);
void SetPictureAdapter(const TPicture* Picture, IChangeNotifier* Value);

/// Called by the font and the picture: tells the adapter of Owner, if it has one, of a change.
void NotifyChangeAdapter(const TPersistent* Owner);
/// Called as the font or picture goes: lets go of its adapter.
void DropChangeAdapter(const TPersistent* Owner);

}  // namespace qw
