// The adapters of fonts and pictures, kept beside them.
#include "ui/ChangeNotifier.h"

#include "ui/AttachedInterfaces.h"

namespace qw {

namespace {

TAttachedInterfaces& Adapters() {
  // Never destroyed: fonts of static objects may go after it when the process exits.
  static auto* A = new TAttachedInterfaces;
  return *A;
}

}  // namespace

ComPtr<IChangeNotifier> FontAdapter(const TFont* Font) { return AttachedAs<IChangeNotifier>(Adapters(), Font); }
void SetFontAdapter(const TFont* Font, IChangeNotifier* Value) { Adapters().Set(Font, Value); }
ComPtr<IChangeNotifier> PictureAdapter(const TPicture* Picture) {
  return AttachedAs<IChangeNotifier>(Adapters(), Picture);
}
void SetPictureAdapter(const TPicture* Picture, IChangeNotifier* Value) { Adapters().Set(Picture, Value); }

void NotifyChangeAdapter(const TPersistent* Owner) {
  if (ComPtr<IChangeNotifier> N = AttachedAs<IChangeNotifier>(Adapters(), Owner)) N->Changed();
}

void DropChangeAdapter(const TPersistent* Owner) { Adapters().Drop(Owner); }

}  // namespace qw
