// The extended dialogs unit for scripts: the picture and text-file open and save dialogs.
#include "bindings/Binding.h"
#include "bindings/Units.h"
#include "ui/ExtDlgs.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cEntries[] = {
    Method<TOpenPictureDialog, &TOpenPictureDialog::PreviewClick>("PreviewClick", "procedure(Sender: TObject)"),

    Class<TOpenPictureDialog>(),
    Class<TOpenTextFileDialog>(),
    Class<TSavePictureDialog>(),
    Class<TSaveTextFileDialog>(),
};

}  // namespace

const bind::TUnit& ExtDlgs_2007() {
  static const bind::TUnit Unit{"ExtDlgs_2007", cEntries};
  return Unit;
}

}  // namespace qw
