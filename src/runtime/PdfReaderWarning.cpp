/*
 * Builds a small modal warning in code and remembers in the registry whether it may appear again.
 * ShowAcrobatReaderWarning asks IsEnabled, shows the form, then reads the check box and lets
 * DisableFurtherWarnings store false. Reader and writer share one key and one value name, so a
 * change to either must reach both.
 */
#include "runtime/PdfReaderWarning.h"

#include <memory>

#include "base/Registry.h"
#include "runtime/SpecialFolders.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TAcrobatReaderWarning, "Form_AcrobatReaderWarning")

namespace {

constexpr std::string_view FlagName = "EnableAcrobatVersionPopup";

// SpecialKey_SoftwareVerdaneAppKelvo has no leading backslash, so it is added here; with the
// default location the key is "\Software\Verdane2004\Orrery\Forms".
AnsiString FormsKey() { return "\\" + SpecialKey_SoftwareVerdaneAppKelvo() + "\\Forms"; }

template <class T>
T* Place(TAcrobatReaderWarning* Form, const char* Name, Integer Left, Integer Top, Integer Width, Integer Height) {
  auto* C = new T(Form);
  C->SetName(Name);
  C->SetParent(Form);
  C->SetBounds(Left, Top, Width, Height);
  return C;
}

}  // namespace

TAcrobatReaderWarning::TAcrobatReaderWarning(TComponent* AOwner) : TForm(AOwner, 0) {
  SetName("AcrobatReaderWarning");
  SetBorderStyle(bsDialog);
  SetCaption("Warning");
  SetPosition(poScreenCenter);
  SetClientWidth(400);
  SetClientHeight(150);
  // The controls keep a right margin of 12 in the client width of 400: the labels end at 56 + 332
  // = 388, the button at 313 + 75 = 388.
  Image1 = Place<TImage>(this, "Image1", 12, 12, 32, 32);
  Label1 = Place<TLabel>(this, "Label1", 56, 12, 332, 40);
  Label1->SetWordWrap(true);
  Label1->SetCaption(
      "Some features of the documentation system need a newer version of Acrobat Reader. "
      "Version 6.0 or higher is recommended.");
  Label2 = Place<TLabel>(this, "Label2", 56, 60, 332, 30);
  Label2->SetWordWrap(true);
  Label2->SetCaption("The latest version can be downloaded from the Acrobat vendor's web site.");
  CheckBox1 = Place<TCheckBox>(this, "CheckBox1", 12, 116, 200, 17);
  CheckBox1->SetCaption("&Don't show this again");
  ButtonOK = Place<TButton>(this, "ButtonOK", 313, 112, 75, 25);
  ButtonOK->SetCaption("OK");
  ButtonOK->SetDefault(true);
  ButtonOK->SetModalResult(mrOk);
}

bool TAcrobatReaderWarning::IsEnabled() {
  TRegistry Reg(KEY_READ);
  // A missing key or value counts as enabled, so a fresh installation shows the warning.
  if (!Reg.OpenKeyReadOnly(FormsKey()) || !Reg.ValueExists(FlagName)) return true;
  return Reg.ReadBool(FlagName);
}

void TAcrobatReaderWarning::DisableFurtherWarnings() {
  TRegistry Reg;
  if (Reg.OpenKey(FormsKey(), true)) Reg.WriteBool(FlagName, false);
}

void ShowAcrobatReaderWarning() {
  std::unique_ptr<TAcrobatReaderWarning> Form(new TAcrobatReaderWarning(nullptr));
  if (!TAcrobatReaderWarning::IsEnabled()) return;
  Form->ShowModal();
  // The result of ShowModal is not looked at: a ticked box counts however the dialog was closed.
  if (Form->CheckBox1->Checked()) TAcrobatReaderWarning::DisableFurtherWarnings();
}

}  // namespace qw
