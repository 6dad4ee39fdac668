// What the small input dialogs share: a dialog of the module laid out on a panel, with labelled
// edits and the "OK" (default, no modal result of its own) and "Cancel" buttons; OK closes the
// dialog only when the dialog's required fields are filled (not blank), else the first blank
// field gets the focus.
#pragma once

#include <initializer_list>
#include <memory>

#include "server/ModuleForms.h"

namespace qw {

class TPanel;
class TRadioGroup;
class TXPBitBtn;
class TXPEdit;
class TXPLabel;

/// A control of class T made with Owner, named, on Parent within the given bounds.
template <class T>
T* PlaceControl(TComponent* Owner, TWinControl* Parent, const char* Name, Integer Left, Integer Top, Integer Width,
                Integer Height) {
  auto* C = new T(Owner);
  C->SetName(Name);
  C->SetParent(Parent);
  C->SetBounds(Left, Top, Width, Height);
  return C;
}

class TInputDialog : public TServerDialog {
  QW_CLASS(TInputDialog, TServerDialog)
public:
  explicit TInputDialog(TComponent* AOwner);

  /// The dialog's OK: closes with mrOk when FieldsFilled.
  void OKButtonClick(TObject* Sender);

  TPanel* Panel = nullptr;
  TXPBitBtn* OKButton = nullptr;
  TXPBitBtn* CancelButton = nullptr;

protected:
  /// Whether OK may close the dialog; the first blank required field gets the focus.
  virtual bool FieldsFilled() = 0;
  /// False, with the focus in Edit, when Edit's text is empty after trimming blanks.
  bool Required(TXPEdit* Edit);
  TXPLabel* AddLabel(const char* Name, const AnsiString& Caption, Integer Top);
  TXPEdit* AddEdit(const char* Name, Integer Top);
  /// The left and right edits with their labels, as the delimiter dialogs lay them out.
  void AddLeftRight(const AnsiString& LeftCaption, const AnsiString& RightCaption, TXPLabel*& LeftLabel,
                    TXPEdit*& LeftEdit, TXPLabel*& RightLabel, TXPEdit*& RightEdit);
  /// A radio group below the edits with Items, and the buttons below it.
  TRadioGroup* AddKindGroup(const char* Name, const AnsiString& Caption, std::initializer_list<const char*> Items);
  /// Puts the buttons below Top and fits the dialog around its content.
  void PlaceButtons(Integer Top);
  /// The fields come first in the tab order, the buttons last: the dialog opens in its first field.
  void DoShow() override;
};

/// A dialog of class T made with Owner (and freed with Free when the pointer goes).
template <class T>
using TDialogPtr = std::unique_ptr<T, void (*)(TObject*)>;
template <class T, class... A>
TDialogPtr<T> NewDialog(TComponent* Owner, A&&... Args) {
  TDialogPtr<T> D(new T(Owner, std::forward<A>(Args)...), &Free);
  D->AfterConstruction();
  return D;
}

}  // namespace qw
