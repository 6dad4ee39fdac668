/*
 * Sets up what the picture and text-file dialogs offer when created: the picture dialogs get a
 * filter built from the graphic classes, the text dialogs a list of encoding names.
 */
#include "ui/ExtDlgs.h"

#include "base/Published.h"
#include "base/Strings.h"
#include "ui/Graphics.h"

namespace qw {

QW_CLASS_IMPL(TOpenPictureDialog, "ExtDlgs")
QW_CLASS_IMPL(TSavePictureDialog, "ExtDlgs")
QW_PUBLISHED(
    TOpenTextFileDialog, "ExtDlgs",
    Property("Encodings", &TOpenTextFileDialog::Encodings, &TOpenTextFileDialog::SetEncodings),
    Property("EncodingIndex", &TOpenTextFileDialog::EncodingIndex, &TOpenTextFileDialog::SetEncodingIndex).Default(0),
    Property("ShowEncodingList", &TOpenTextFileDialog::ShowEncodingList, &TOpenTextFileDialog::SetShowEncodingList)
        .Default(true))
QW_CLASS_IMPL(TSaveTextFileDialog, "ExtDlgs")

TOpenPictureDialog::TOpenPictureDialog(TComponent* AOwner) : TOpenDialog(AOwner) {
  SetFilter(TPicture::GraphicFilter(TGraphic::StaticClass()));
}

TOpenTextFileDialog::TOpenTextFileDialog(TComponent* AOwner)
    : TOpenDialog(AOwner), FEncodings(std::make_unique<TStringList>()) {
  // The quotes keep "Big Endian Unicode" one entry, as comma text also splits at spaces; counting
  // from 0, UTF-8 is item 4.
  FEncodings->SetCommaText("ANSI,ASCII,Unicode,\"Big Endian Unicode\",UTF-8,UTF-7");
}

TOpenTextFileDialog::~TOpenTextFileDialog() = default;

}  // namespace qw
