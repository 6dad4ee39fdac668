// Small helpers for the dialogs built in code: a dialog form and controls placed on it.
// Private to src/ui/.
#pragma once

#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

namespace qw::dialogkit {

/// A control of class T on Parent at the given bounds (owned by Parent's form).
template <class T>
T* Put(TWinControl* Parent, Integer Left, Integer Top, Integer Width, Integer Height, const char* Name = "") {
  TComponent* Owner = GetParentForm(Parent) ? static_cast<TComponent*>(GetParentForm(Parent)) : Parent;
  auto* C = new T(Owner);
  if (*Name) C->SetName(Name);
  C->SetParent(Parent);
  C->SetBounds(Left, Top, Width, Height);
  return C;
}

inline TLabel* PutLabel(TWinControl* Parent, Integer Left, Integer Top, const AnsiString& Caption,
                        TWinControl* Focus = nullptr) {
  auto* L = Put<TLabel>(Parent, Left, Top, 0, 0);
  L->SetCaption(Caption);
  L->SetFocusControl(Focus);
  return L;
}

inline TButton* PutButton(TWinControl* Parent, Integer Left, Integer Top, const AnsiString& Caption,
                          TModalResult Result, const char* Name, bool Default = false, bool Cancel = false) {
  auto* B = Put<TButton>(Parent, Left, Top, 75, 23, Name);
  B->SetCaption(Caption);
  B->SetModalResult(Result);
  B->SetDefault(Default);
  B->SetCancel(Cancel);
  return B;
}

/// A dialog-bordered form of the given client size, centred on the screen.
inline TForm* NewDialogForm(const AnsiString& Caption, Integer ClientWidth, Integer ClientHeight) {
  auto* F = new TForm(Application, 0);
  F->SetBorderStyle(bsDialog);
  F->SetCaption(Caption);
  F->SetPosition(poScreenCenter);
  F->SetClientWidth(ClientWidth);
  F->SetClientHeight(ClientHeight);
  return F;
}

}  // namespace qw::dialogkit
