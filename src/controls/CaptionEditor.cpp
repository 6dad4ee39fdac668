/*
 * Handles the caption dialog's memo events and supplies the dialog's layout as text. At start-up
 * Initialize_XPCapEditDlg converts that text to the binary form format and registers it as a
 * resource under the class name; this has to happen before the dialog is constructed, since
 * construction reads the resource.
 */
#include "controls/CaptionEditor.h"

#include <string>

#include "base/ClassRegistry.h"
#include "base/FormStreams.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "controls/Startup.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw {

// These names tie the members to the objects and handlers in cFormText, so a rename has to be made
// in both places.
QW_PUBLISHED(TXPCaptionEditForm, "XPCapEditDlg", Field("Bevel1", &TXPCaptionEditForm::Bevel1),
             Field("LineCount", &TXPCaptionEditForm::LineCount), Field("OKButton", &TXPCaptionEditForm::OKButton),
             Field("CancelButton", &TXPCaptionEditForm::CancelButton), Field("Memo", &TXPCaptionEditForm::Memo),
             Method("MemoChange", &TXPCaptionEditForm::MemoChange),
             Method("MemoKeyDown", &TXPCaptionEditForm::MemoKeyDown))

namespace {

/// The dialog's form, as a form file holds it.
constexpr const char* cFormText = R"(object XPCaptionEditForm: TXPCaptionEditForm
  Left = 0
  Top = 0
  ActiveControl = Memo
  BorderStyle = bsDialog
  BorderWidth = 8
  Caption = 'Caption Editor'
  ClientHeight = 265
  ClientWidth = 417
  Color = clBtnFace
  Position = poScreenCenter
  object Bevel1: TBevel
    Left = 0
    Top = 0
    Width = 417
    Height = 233
    Shape = bsFrame
  end
  object LineCount: TLabel
    Left = 8
    Top = 8
    Width = 60
    Height = 13
    Caption = '0 line(s)'
    Transparent = True
  end
  object OKButton: TButton
    Left = 256
    Top = 240
    Width = 75
    Height = 25
    Caption = '&OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
  object CancelButton: TButton
    Left = 336
    Top = 240
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 1
  end
  object Memo: TMemo
    Left = 8
    Top = 24
    Width = 401
    Height = 201
    ScrollBars = ssBoth
    TabOrder = 2
    WordWrap = False
    OnChange = MemoChange
    OnKeyDown = MemoKeyDown
  end
end
)";

std::string GFormResource;  // the resource points into it

}  // namespace

void TXPCaptionEditForm::MemoChange(TObject*) { LineCount->SetCaption(IntToStr(Memo->Lines()->Count()) + " line(s)"); }

void TXPCaptionEditForm::MemoKeyDown(TObject*, Word& Key, TShiftState) {
  // Ends the dialog as a press of the Cancel button does, with modal result 2.
  if (Key == VK_ESCAPE) CancelButton->Click();
}

void Initialize_XPCapEditDlg() {
  RegisterClass(TXPCaptionEditForm::StaticClass());
  // A later call stops here, because refilling the string could move the bytes already registered.
  if (!GFormResource.empty()) return;
  TStringStream Text(cFormText);
  TStringStream Binary("");
  // Form resources are read in binary form, so the readable text is converted once, before
  // registration.
  ObjectTextToBinary(&Text, &Binary);
  GFormResource = Binary.DataString();
  RegisterResource("TXPCaptionEditForm", RT_RCDATA,
                   {reinterpret_cast<const Byte*>(GFormResource.data()), GFormResource.size()});
}

}  // namespace qw
