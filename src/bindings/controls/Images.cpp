// The compressed bitmap and image list for scripts.
#include "bindings/Binding.h"
#include "controls/Images.h"
#include "bindings/controls/Units.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Class<TCompressedBitmap>(),
    Class<TXPImageList>(),
};

}  // namespace

const bind::TUnit& XPImages_imp() {
  static const bind::TUnit Unit{"XPImages_imp", cEntries};
  return Unit;
}

}  // namespace qw
