// The field link and the single-field data-aware controls.
#include "dbui/DBCtrls.h"

#include <algorithm>

#include "base/Streams.h"
#include "dbui/Published.h"
#include "base/ClassRegistry.h"
#include "platform/Window.h"
#include "ui/Clipbrd.h"

namespace qw {

// Connects edit, label, memo, picture, list, combo, check box and radio controls to one field of a
// dataset's current record. Each control owns a TFieldDataLink, which looks the field up by name
// and calls back: OnDataChange fills the control from the field, OnUpdateData stores the control's
// value in it. A user's change first asks Edit() for edit mode and then marks the link modified;
// leaving an editable control calls UpdateRecord, and an unmodified link writes nothing. Flags
// such as FLoading, FSetting and FInSetValue keep a control's own filling from counting as a
// user's change.
QW_CLASS_IMPL(TFieldDataLink, "DBCtrls")
QW_CLASS_IMPL(TDataSourceLink, "DBCtrls")
QW_CLASS_IMPL(TListSourceLink, "DBCtrls")

QW_PUBLISHED(TDBEdit, "DBCtrls", QW_DB_FIELD_PROPS(TDBEdit), Property("AutoSelect"), Property("BorderStyle"),
             Property("CharCase"), Property("Color"), Property("MaxLength"), Property("PasswordChar"),
             QW_DB_CONTROL_PROPS, QW_DB_TAB_PROPS, Event("OnChange"), QW_DB_EVENTS)
QW_PUBLISHED(TDBText, "DBCtrls", QW_DB_LINK_PROPS(TDBText), Property("Alignment"), Property("AutoSize").Default(false),
             Property("Color"), Property("Transparent"), Property("WordWrap"), QW_DB_CONTROL_PROPS, QW_DB_MOUSE_EVENTS)
QW_PUBLISHED(TDBMemo, "DBCtrls", QW_DB_FIELD_PROPS(TDBMemo),
             Property("AutoDisplay", &TDBMemo::AutoDisplay, &TDBMemo::SetAutoDisplay).Default(true),
             Property("Alignment"), Property("BorderStyle"), Property("Color"), Property("MaxLength"),
             Property("ScrollBars"), Property("WantReturns"), Property("WantTabs"), Property("WordWrap"),
             QW_DB_CONTROL_PROPS, QW_DB_TAB_PROPS, Event("OnChange"), QW_DB_EVENTS)
QW_PUBLISHED(TDBRichEdit, "DBCtrls", QW_DB_FIELD_PROPS(TDBRichEdit),
             Property("AutoDisplay", &TDBRichEdit::AutoDisplay, &TDBRichEdit::SetAutoDisplay).Default(true),
             Property("Alignment"), Property("BorderStyle"), Property("Color"), Property("PlainText"),
             Property("ScrollBars"), Property("WantReturns"), Property("WantTabs"), Property("WordWrap"),
             QW_DB_CONTROL_PROPS, QW_DB_TAB_PROPS, Event("OnChange"), QW_DB_EVENTS)
QW_PUBLISHED(TDBImage, "DBCtrls", QW_DB_FIELD_PROPS(TDBImage),
             Property("AutoDisplay", &TDBImage::AutoDisplay, &TDBImage::SetAutoDisplay).Default(true),
             Property("Center", &TDBImage::Center, &TDBImage::SetCenter).Default(true),
             Property("Stretch", &TDBImage::Stretch, &TDBImage::SetStretch).Default(false), Property("Color"),
             QW_DB_CONTROL_PROPS, QW_DB_TAB_PROPS, QW_DB_EVENTS)
QW_PUBLISHED(TDBListBox, "DBCtrls", QW_DB_FIELD_PROPS(TDBListBox), Property("BorderStyle"), Property("Color"),
             Property("ItemHeight"), Property("Items"), Property("Sorted"), Property("Style"), QW_DB_CONTROL_PROPS,
             QW_DB_TAB_PROPS, QW_DB_EVENTS)
QW_PUBLISHED(TDBComboBox, "DBCtrls", QW_DB_FIELD_PROPS(TDBComboBox), Property("CharCase"), Property("Color"),
             Property("DropDownCount"), Property("ItemHeight"), Property("Items"), Property("MaxLength"),
             Property("Sorted"), Property("Style"), QW_DB_CONTROL_PROPS, QW_DB_TAB_PROPS, Event("OnChange"),
             Event("OnDropDown"), QW_DB_EVENTS)
QW_PUBLISHED(TDBCheckBox, "DBCtrls", QW_DB_FIELD_PROPS(TDBCheckBox), Property("Alignment"),
             Property("AllowGrayed"), Property("Caption"), Property("Color"),
             Property("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked),
             Property("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked),
             QW_DB_CONTROL_PROPS, QW_DB_TAB_PROPS, QW_DB_EVENTS)
QW_PUBLISHED(TDBRadioGroup, "DBCtrls", QW_DB_FIELD_PROPS(TDBRadioGroup), Property("Caption"), Property("Color"),
             Property("Columns"), Property("Items"), Property("Values", &TDBRadioGroup::Values, &TDBRadioGroup::SetValues),
             QW_DB_CONTROL_PROPS, QW_DB_TAB_PROPS, Event("OnChange", &TDBRadioGroup::OnChange), QW_DB_EVENTS)

// ---- TFieldDataLink

void TFieldDataLink::SetFieldName(const AnsiString& Value) {
  if (FFieldName == Value) return;
  FFieldName = Value;
  UpdateField();
}

// Looks the field up again from its name. An inactive link, a missing dataset or an empty name
// gives a null field, which SetField passes on so that the control stops showing old data.
void TFieldDataLink::UpdateField() {
  TField* F = nullptr;
  if (Active() && DataSet() && !FFieldName.empty()) F = DataSet()->FindField(FFieldName);
  SetField(F);
}

void TFieldDataLink::SetField(TField* Value) {
  if (FField == Value) return;
  FField = Value;
  // The editing state depends on FField through CanModify, so it is settled before the control is
  // told to show the new field; its OnDataChange then sees the right state.
  UpdateEditing();
  RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && FField && FField->CanModify(); }

// FEditing is true only when the dataset is in edit mode and this very field can be modified.
// Callbacks run only when the combined value flips, and each flip drops the modified mark, since a
// pending change belongs to the edit that has just begun or ended.
void TFieldDataLink::UpdateEditing() {
  const bool Value = TDataLink::Editing() && CanModify();
  if (FEditing == Value) return;
  FEditing = Value;
  FModified = false;
  if (OnEditingChange) OnEditingChange();
}

// Asks for edit mode and reports whether this field is now editable. The answer is FEditing, which
// UpdateEditing maintains, not the result of the inherited call; callers drop the keystroke or the
// choice when it is false.
bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return FEditing;
}

// Throws away what the user entered: a null field means the whole record changed, so the control
// reloads from the field and the modified mark is cleared.
void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::EditingChanged() { UpdateEditing(); }

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* Field) {
  // A null Field stands for any field of the record; a change to some other field does not concern
  // this control.
  if (Field && Field != FField) return;
  if (OnDataChange) OnDataChange();
  // Cleared after the callback, not before: filling a control can run its Change method, which
  // calls Modified(), and that mark must not survive as if the user had typed.
  FModified = false;
}

// Stores the control's value only if it was changed. OnUpdateData runs only with a field present,
// so the controls' UpdateData methods use Field() without a null check. If the callback throws,
// FModified stays set and the value is still pending for the next attempt.
void TFieldDataLink::UpdateData() {
  if (!FModified) return;
  if (FField && OnUpdateData) OnUpdateData();
  FModified = false;
}

// Moves the focus to the control when the request names this link's field. *Field is set to null
// first, which marks the request as taken, so another link given the same pointer finds no match
// and leaves the focus alone.
void TFieldDataLink::FocusControl(TField** Field) {
  if (!Field || *Field != FField || !FField) return;
  if (auto* C = dynamic_cast<TWinControl*>(FControl); C && C->CanFocus()) {
    *Field = nullptr;
    C->SetFocus();
  }
}

// ---- TDataSourceLink

void TDataSourceLink::ActiveChanged() {
  // Unlike the field link, this link looks up no field and filters nothing: it hands its dataset
  // events to whoever set the callbacks, and a callback that is not set is skipped.
  if (OnActiveChange) OnActiveChange();
}
void TDataSourceLink::LayoutChanged() {
  if (OnLayoutChange) OnLayoutChange();
}
void TDataSourceLink::RecordChanged(TField* Field) {
  if (OnRecordChange) OnRecordChange(Field);
}
void TDataSourceLink::DataSetChanged() {
  if (OnDataChange) OnDataChange();
}

// ---- Shared by the single-field controls

namespace dbui {

/// A new field link owned by Control, its callbacks the control's members.
std::unique_ptr<TFieldDataLink> MakeLink(TComponent* Control, std::function<void()> OnDataChange) {
  // The callbacks capture the control's raw pointer. This holds because the control owns the link
  // and destroys it in its own destructor.
  auto L = std::make_unique<TFieldDataLink>();
  L->SetControl(Control);
  L->OnDataChange = std::move(OnDataChange);
  return L;
}

/// Points Link at Value and tells Owner to hear of the source's going away.
void SetLinkSource(TComponent* Owner, TDataLink* Link, TDataSource* Value) {
  // The old source is released before the new one is registered. If both are the same object, the
  // registration is removed and then made again, so it ends up in place.
  if (Link->DataSource()) Link->DataSource()->RemoveFreeNotification(Owner);
  Link->SetDataSource(Value);
  if (Value) Value->FreeNotification(Owner);
}

/// Forgets a data source that is being destroyed.
void ForgetSource(TDataLink* Link, TComponent* AComponent, TOperation Operation) {
  // Link is tested because a control's destructor resets its link, and a notification may still
  // arrive after that.
  if (Operation == opRemove && Link && AComponent == Link->DataSource()) Link->SetDataSource(nullptr);
}

/// Writes the control's value into the record on leaving it; a value the field refuses keeps
/// the focus in the control.
void UpdateOnExit(TWinControl* Control, TFieldDataLink* Link) {
  try {
    // A link without changes writes nothing here, so merely tabbing through a control leaves the
    // record as it was.
    Link->UpdateRecord();
  } catch (...) {
    if (Control->CanFocus()) Control->SetFocus();
    // Passing the exception on also skips the rest of the caller's DoExit. In TDBEdit, for
    // example, FFocused stays true, which matches the focus being put back.
    throw;
  }
}

/// Escape drops the typed value, Delete and Shift+Insert put the dataset into edit mode first.
void EditKeys(TFieldDataLink* Link, Word& Key, TShiftState Shift) {
  // Escape is consumed only while editing; otherwise it passes on, for example to a dialog that
  // closes on it.
  if (Key == VK_ESCAPE && Link->Editing()) {
    Link->Reset();
    Key = 0;
  } else if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) {
    // A key set to 0 is treated as handled, so a record that cannot be edited keeps its text.
    // Insert without Shift is not touched, as it changes nothing in the field.
    if (!Link->Edit()) Key = 0;
  }
}

/// A character typed into a field editor: one the field refuses, or any while the dataset cannot
/// be edited, is dropped.
void EditChar(TFieldDataLink* Link, WideChar& Key) {
  TField* F = Link->Field();
  // Only characters 32 to 127 are put to the field, since the cast to char could not carry a
  // larger code unit faithfully. Those from 128 up go straight to the edit-mode test below.
  if (Key >= 32 && Key < 128 && F && !F->IsValidChar(char(Key))) {
    Key = 0;
    return;
  }
  if (Key == 27) return;
  // Besides printable characters, the codes that alter text need edit mode: 8 is Backspace, 13
  // Enter, 22 Ctrl+V and 24 Ctrl+X. Ctrl+C, code 3, matches none of the tests, so copying works in
  // a field that cannot be edited.
  if ((Key >= 32 || Key == 8 || Key == 13 || Key == 22 || Key == 24) && !Link->Edit()) Key = 0;
}

}  // namespace dbui

using namespace dbui;

// ---- TDBEdit

TDBEdit::TDBEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner), FDataLink(MakeLink(this, [this] { DataChange(); })) {
  FDataLink->OnEditingChange = [this] { EditingChange(); };
  FDataLink->OnUpdateData = [this] { UpdateData(); };
  // The edit starts read-only and is opened by EditingChange. A keystroke reaches Edit() through
  // KeyDown or KeyPress, and the resulting callback lifts the read-only state.
  SetReadOnly(true);
}

// The link goes first, while the members and base class its callbacks use are still whole. The
// other controls here do the same.
TDBEdit::~TDBEdit() { FDataLink.reset(); }

void TDBEdit::SetDataSource(TDataSource* Value) { SetLinkSource(this, FDataLink.get(), Value); }

void TDBEdit::SetDBReadOnly(bool Value) {
  FDataLink->SetReadOnly(Value);
  EditingChange();
}

void TDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  ForgetSource(FDataLink.get(), AComponent, Operation);
}

// Shows the field, or its absence: at design time an unlinked edit shows its own name, at run time
// nothing.
void TDBEdit::DataChange() {
  TField* F = FDataLink->Field();
  if (!F) {
    SetText(ComponentState().Contains(csDesigning) ? Name() : AnsiString());
  } else {
    // The mask is set before the text, so that the text is laid out by the mask of the field it
    // comes from.
    if (F->EditMask() != EditMask()) SetEditMask(F->EditMask());
    // A focused edit that may be modified gets the field's editing form, any other the formatted
    // one. A currency field might show 1234.5 while edited and $1,234.50 otherwise.
    SetText(FFocused && FDataLink->CanModify() ? F->Text() : F->DisplayText());
  }
  SetModified(false);
}

void TDBEdit::EditingChange() { SetReadOnly(!FDataLink->Editing()); }

void TDBEdit::UpdateData() {
  // Validation comes before the field is touched, so text rejected with an exception never reaches
  // the record. UpdateOnExit then puts the focus back.
  ValidateEdit();
  FDataLink->Field()->SetText(Text());
}

void TDBEdit::Change() {
  FDataLink->Modified();
  TCustomMaskEdit::Change();
}

void TDBEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  EditKeys(FDataLink.get(), Key, Shift);
  // Key is 0 here after Escape restored the field's text or after edit mode was refused; selecting
  // everything lets the next typed character replace the whole value.
  if (Key == 0) SelectAll();
}

void TDBEdit::KeyPress(WideChar& Key) {
  TCustomMaskEdit::KeyPress(Key);
  if (Key == 13 && FDataLink->Editing()) {
    // Enter writes the text into the record.
    FDataLink->UpdateRecord();
    return;
  }
  EditChar(FDataLink.get(), Key);
}

void TDBEdit::DoEnter() {
  // Set before DataChange, which reads it to choose between the editing and the formatted text.
  FFocused = true;
  // Nothing is refreshed while the dataset is already editing, as that would replace the contents
  // of an edit in progress.
  if (FDataLink->Field() && FDataLink->CanModify() && !FDataLink->Editing()) DataChange();
  TCustomMaskEdit::DoEnter();
}

void TDBEdit::DoExit() {
  // The value is written first, while the edit still holds what the user typed; only then may
  // DataChange replace it with the formatted text.
  UpdateOnExit(this, FDataLink.get());
  FFocused = false;
  if (!FDataLink->Editing()) DataChange();
  TCustomMaskEdit::DoExit();
}

// ---- TDBText

TDBText::TDBText(TComponent* AOwner) : TCustomLabel(AOwner), FDataLink(MakeLink(this, [this] { DataChange(); })) {
  SetAutoSize(false);
  // With accelerators off, an ampersand in the field's data is shown as it stands and does not
  // underline the next letter.
  SetShowAccelChar(false);
}

TDBText::~TDBText() { FDataLink.reset(); }

void TDBText::SetDataSource(TDataSource* Value) { SetLinkSource(this, FDataLink.get(), Value); }

void TDBText::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomLabel::Notification(AComponent, Operation);
  ForgetSource(FDataLink.get(), AComponent, Operation);
}

void TDBText::DataChange() {
  TField* F = FDataLink->Field();
  SetCaption(F ? F->DisplayText() : ComponentState().Contains(csDesigning) ? Name() : AnsiString());
}

// ---- TDBMemo and TDBRichEdit: one implementation over either memo

namespace dbui {

/// The memo controls' shared work; M is TDBMemo or TDBRichEdit.
template <class M>
struct TMemoLink {
  // Fills the memo from the field once per record: Loaded makes further calls do nothing until
  // DataChange clears it. Loading is true during the fill, so the memo's Change does not mark the
  // link modified, and it is reset on the exception path too, or later typing would go unnoticed.
  static void Load(M* Memo, TFieldDataLink* Link, bool& Loaded, bool& Loading, bool Rich) {
    TField* F = Link->Field();
    if (Loaded || !F) return;
    Loading = true;
    try {
      if (Rich) {
        // Rich text is stored in the field as a string of formatted text, so it is read through a
        // stream that the editor parses; SetText would show the markup itself.
        TStringStream Stream(F->AsString());
        Memo->Lines()->LoadFromStream(&Stream);
      } else {
        Memo->SetText(F->AsString());
      }
    } catch (...) {
      Loading = false;
      throw;
    }
    Loading = false;
    // Set only after success, so a memo whose loading threw still counts as not loaded and cannot
    // be written back.
    Loaded = true;
    Memo->SetModified(false);
  }
  static void DataChange(M* Memo, TFieldDataLink* Link, bool& Loaded, bool AutoDisplay) {
    TField* F = Link->Field();
    // Must come before LoadMemo, which returns at once while Loaded is true. It also keeps the
    // placeholder set below from counting as an edit, since the memos' Change ignores text that is
    // not loaded.
    Loaded = false;
    if (!F) {
      Memo->SetText(Memo->ComponentState().Contains(csDesigning) ? Memo->Name() : AnsiString());
    } else if (AutoDisplay || (Link->Editing() && Loaded)) {
      Memo->LoadMemo();
    } else {
      Memo->SetText("(" + F->DisplayName() + ")");
    }
  }
  static void KeyDown(M* Memo, TFieldDataLink* Link, bool Loaded, Word& Key, TShiftState Shift) {
    // What is visible is only the field's name in parentheses, so a deleting key has nothing of
    // the record to work on and is dropped.
    if (!Loaded && (Key == VK_DELETE || Key == VK_BACK)) {
      Key = 0;
      return;
    }
    EditKeys(Link, Key, Shift);
    (void)Memo;
  }
  static void KeyPress(M* Memo, TFieldDataLink* Link, bool Loaded, WideChar& Key) {
    if (!Loaded) {
      // Enter loads a memo that is not shown yet.
      if (Key == 13) Memo->LoadMemo();
      // Each character is swallowed while the memo is not loaded, including the Enter that loads
      // it, which would otherwise also insert a line break.
      Key = 0;
      return;
    }
    if (Key == 27) {
      if (Link->Editing()) Link->Reset();
      Key = 0;
      return;
    }
    // As in EditChar, keys that change text need edit mode first; code 9 is added because a memo
    // can take a tab as text. The field's IsValidChar is not asked here.
    if (Link->Field() && (Key >= 32 || Key == 8 || Key == 13 || Key == 9 || Key == 22 || Key == 24) && !Link->Edit())
      Key = 0;
  }
};

}  // namespace dbui

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner), FDataLink(MakeLink(this, [this] { DataChange(); })) {
  FDataLink->OnEditingChange = [this] { EditingChange(); };
  FDataLink->OnUpdateData = [this] { UpdateData(); };
  SetReadOnly(true);
}

TDBMemo::~TDBMemo() { FDataLink.reset(); }

void TDBMemo::SetDataSource(TDataSource* Value) { SetLinkSource(this, FDataLink.get(), Value); }

void TDBMemo::SetDBReadOnly(bool Value) {
  FDataLink->SetReadOnly(Value);
  EditingChange();
}

void TDBMemo::SetAutoDisplay(bool Value) {
  if (FAutoDisplay == Value) return;
  FAutoDisplay = Value;
  // Switching on loads the current record at once. Switching off leaves the loaded text in place
  // until the next DataChange.
  if (Value) LoadMemo();
}

void TDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMemo::Notification(AComponent, Operation);
  ForgetSource(FDataLink.get(), AComponent, Operation);
}

void TDBMemo::LoadMemo() { TMemoLink<TDBMemo>::Load(this, FDataLink.get(), FMemoLoaded, FLoading, false); }

void TDBMemo::DataChange() { TMemoLink<TDBMemo>::DataChange(this, FDataLink.get(), FMemoLoaded, FAutoDisplay); }

// Writing needs both edit mode and a loaded memo. Without the second test the user could type into
// the placeholder.
void TDBMemo::EditingChange() { SetReadOnly(!(FDataLink->Editing() && FMemoLoaded)); }

void TDBMemo::UpdateData() { FDataLink->Field()->SetAsString(Text()); }

void TDBMemo::Change() {
  // Text put in by Load or by the placeholder branch of DataChange is not the user's, and the two
  // flags cover one case each.
  if (!FLoading && FMemoLoaded) FDataLink->Modified();
  TCustomMemo::Change();
}

void TDBMemo::KeyDown(Word& Key, TShiftState Shift) {
  TCustomMemo::KeyDown(Key, Shift);
  TMemoLink<TDBMemo>::KeyDown(this, FDataLink.get(), FMemoLoaded, Key, Shift);
}

void TDBMemo::KeyPress(WideChar& Key) {
  TCustomMemo::KeyPress(Key);
  TMemoLink<TDBMemo>::KeyPress(this, FDataLink.get(), FMemoLoaded, Key);
}

void TDBMemo::DoExit() {
  UpdateOnExit(this, FDataLink.get());
  TCustomMemo::DoExit();
}

void TDBMemo::DblClick() {
  if (!FMemoLoaded) LoadMemo();
  else TCustomMemo::DblClick();
}

TDBRichEdit::TDBRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner), FDataLink(MakeLink(this, [this] { DataChange(); })) {
  FDataLink->OnEditingChange = [this] { EditingChange(); };
  FDataLink->OnUpdateData = [this] { UpdateData(); };
  SetReadOnly(true);
}

TDBRichEdit::~TDBRichEdit() { FDataLink.reset(); }

void TDBRichEdit::SetDataSource(TDataSource* Value) { SetLinkSource(this, FDataLink.get(), Value); }

void TDBRichEdit::SetDBReadOnly(bool Value) {
  FDataLink->SetReadOnly(Value);
  EditingChange();
}

void TDBRichEdit::SetAutoDisplay(bool Value) {
  if (FAutoDisplay == Value) return;
  FAutoDisplay = Value;
  if (Value) LoadMemo();
}

void TDBRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomRichEdit::Notification(AComponent, Operation);
  ForgetSource(FDataLink.get(), AComponent, Operation);
}

void TDBRichEdit::LoadMemo() {
  // Plain text mode takes the field's string as it is. UpdateData makes the same choice, so the
  // two must stay in step or a value would be read in one form and written in the other.
  TMemoLink<TDBRichEdit>::Load(this, FDataLink.get(), FMemoLoaded, FLoading, !PlainText());
}

void TDBRichEdit::DataChange() {
  TMemoLink<TDBRichEdit>::DataChange(this, FDataLink.get(), FMemoLoaded, FAutoDisplay);
}

void TDBRichEdit::EditingChange() { SetReadOnly(!(FDataLink->Editing() && FMemoLoaded)); }

void TDBRichEdit::UpdateData() {
  if (PlainText()) return FDataLink->Field()->SetAsString(Text());
  // Saving the lines to a stream keeps the formatting, which Text() alone would lose.
  TStringStream Stream("");
  Lines()->SaveToStream(&Stream);
  FDataLink->Field()->SetAsString(Stream.DataString());
}

void TDBRichEdit::Change() {
  if (!FLoading && FMemoLoaded) FDataLink->Modified();
  TCustomRichEdit::Change();
}

void TDBRichEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomRichEdit::KeyDown(Key, Shift);
  TMemoLink<TDBRichEdit>::KeyDown(this, FDataLink.get(), FMemoLoaded, Key, Shift);
}

void TDBRichEdit::KeyPress(WideChar& Key) {
  TCustomRichEdit::KeyPress(Key);
  TMemoLink<TDBRichEdit>::KeyPress(this, FDataLink.get(), FMemoLoaded, Key);
}

void TDBRichEdit::DoExit() {
  UpdateOnExit(this, FDataLink.get());
  TCustomRichEdit::DoExit();
}

// ---- TDBImage

TDBImage::TDBImage(TComponent* AOwner)
    : TCustomControl(AOwner), FDataLink(MakeLink(this, [this] { DataChange(); })), FPicture(std::make_unique<TPicture>()) {
  FDataLink->OnUpdateData = [this] { UpdateData(); };
  // From here on a new graphic reaches PictureChanged, which treats it as user input unless
  // FLoading is set.
  FPicture->OnChange = TNotifyEvent(&TDBImage::PictureChanged, this);
  // Paint fills the entire client area itself, so the background need not be drawn first, which
  // avoids flicker.
  FControlStyle.Include(csOpaque);
  FWidth = 105;
  FHeight = 105;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
}

TDBImage::~TDBImage() { FDataLink.reset(); }

void TDBImage::SetDataSource(TDataSource* Value) { SetLinkSource(this, FDataLink.get(), Value); }
void TDBImage::SetDBReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }

void TDBImage::SetAutoDisplay(bool Value) {
  if (FAutoDisplay == Value) return;
  FAutoDisplay = Value;
  if (Value) LoadPicture();
}

void TDBImage::SetStretch(bool Value) {
  if (FStretch == Value) return;
  FStretch = Value;
  Invalidate();
}

void TDBImage::SetCenter(bool Value) {
  if (FCenter == Value) return;
  FCenter = Value;
  Invalidate();
}

void TDBImage::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  ForgetSource(FDataLink.get(), AComponent, Operation);
}

// Decodes the field's bytes as a bitmap, at most once per record. Fields that are not blobs are
// left alone. FLoading makes PictureChanged ignore the graphic set here; without it, just showing
// a record would put the dataset into edit mode.
void TDBImage::LoadPicture() {
  TField* F = FDataLink->Field();
  if (FPictureLoaded || !F || !F->IsBlob()) return;
  FLoading = true;
  try {
    const AnsiString Bytes = F->AsString();
    if (Bytes.empty()) {
      // An empty field counts as loaded too: it shows no picture, and no placeholder either.
      FPicture->SetGraphic(nullptr);
    } else {
      TStringStream Stream(Bytes);
      TBitmap Bitmap;
      Bitmap.LoadFromStream(&Stream);
      FPicture->SetGraphic(&Bitmap);
    }
  } catch (...) {
    FLoading = false;
    throw;
  }
  FLoading = false;
  // Not reached when decoding throws, so the picture stays marked as not loaded.
  FPictureLoaded = true;
}

void TDBImage::DataChange() {
  FPicture->SetGraphic(nullptr);
  FPictureLoaded = false;
  if (FAutoDisplay) LoadPicture();
  Invalidate();
}

void TDBImage::UpdateData() {
  TField* F = FDataLink->Field();
  TGraphic* G = FPicture->Graphic();
  // No picture is stored as null, not as an empty string of bytes.
  if (!G || G->Empty()) return F->Clear();
  TStringStream Stream("");
  G->SaveToStream(&Stream);
  F->SetAsString(Stream.DataString());
}

void TDBImage::PictureChanged(TObject*) {
  if (FLoading) return;
  // A picture assigned by the program or pasted is the field's new value.
  if (FDataLink->Field() && FDataLink->Edit()) {
    // The new picture replaces whatever the field held, so it counts as loaded. Otherwise Enter or
    // a double click would load the old value over it.
    FPictureLoaded = true;
    FDataLink->Modified();
  }
  Invalidate();
}

void TDBImage::Paint() {
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  TGraphic* G = FPicture->Graphic();
  // The field's name stands in for a picture that was not loaded because AutoDisplay is off. It is
  // centred: in a width of 105, a text 45 wide starts at (105 - 45) / 2 = 30.
  if (!FPictureLoaded && FDataLink->Field() && !FAutoDisplay) {
    C->SetFont(Font());
    const AnsiString S = "(" + FDataLink->Field()->DisplayName() + ")";
    C->TextOut((R.Width() - C->TextWidth(S)) / 2, (R.Height() - C->TextHeight(S)) / 2, S);
  } else if (G && !G->Empty()) {
    // Stretch wins over Center; with neither, the picture is drawn at its own size from the top
    // left. Centred example: a 25 by 45 picture in a 105 by 105 area gets Left 40, Top 30, Right
    // 65 and Bottom 75. A picture larger than the area gets negative offsets and is cut on both
    // sides.
    TRect D{0, 0, G->Width(), G->Height()};
    if (FStretch) D = R;
    else if (FCenter) D = {(R.Width() - D.Right) / 2, (R.Height() - D.Bottom) / 2, 0, 0}, D.Right = D.Left + G->Width(),
                      D.Bottom = D.Top + G->Height();
    C->StretchDraw(D, G);
  }
  if (Focused()) C->DrawFocusRect(R);
}

void TDBImage::CopyToClipboard() {
  TGraphic* G = FPicture->Graphic();
  if (!G || G->Empty()) return;
  TStringStream Stream("");
  // The bytes are made before the clipboard is opened and cleared, so a failure while saving
  // leaves its old contents untouched.
  G->SaveToStream(&Stream);
  const AnsiString Bytes = Stream.DataString();
  TClipboard* Clip = Clipboard();
  Clip->Open();
  try {
    Clip->Clear();
    SetClipboardData(CF_PICTURE(), Bytes.data(), Bytes.size());
  } catch (...) {
    // The clipboard is shared by all programs, so it is closed on the failure path as well; left
    // open, it would block them.
    Clip->Close();
    throw;
  }
  Clip->Close();
}

void TDBImage::CutToClipboard() {
  if (!FPicture->Graphic() || !FDataLink->Field()) return;
  // Edit mode is asked for before copying, so a refused cut changes neither the picture nor the
  // clipboard.
  if (!FDataLink->Edit()) return;
  CopyToClipboard();
  // Removing the graphic fires PictureChanged, which marks the link modified; UpdateData later
  // stores null.
  FPicture->SetGraphic(nullptr);
}

void TDBImage::PasteFromClipboard() {
  // The format is tested first, so pasting with no picture on the clipboard does not put the
  // dataset into edit mode.
  if (!Clipboard()->HasFormat(CF_PICTURE()) || !FDataLink->Edit()) return;
  TClipboard* Clip = Clipboard();
  Clip->Open();
  std::string Bytes;
  try {
    Bytes = GetClipboardData(CF_PICTURE());
  } catch (...) {
    Clip->Close();
    throw;
  }
  Clip->Close();
  TStringStream Stream(Bytes);
  TBitmap Bitmap;
  Bitmap.LoadFromStream(&Stream);
  // FLoading is false here, so PictureChanged takes the pasted bitmap as the field's new value.
  FPicture->SetGraphic(&Bitmap);
}

void TDBImage::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  const bool Ctrl = Shift.Contains(ssCtrl), ShiftKey = Shift.Contains(ssShift);
  // The order of the tests decides when both modifiers are held: Ctrl+Shift+Insert copies, because
  // the Ctrl case comes before the paste case. A key that matches no case returns with Key
  // unchanged.
  if ((Key == 'C' && Ctrl) || (Key == VK_INSERT && Ctrl)) CopyToClipboard();
  else if ((Key == 'X' && Ctrl) || (Key == VK_DELETE && ShiftKey)) CutToClipboard();
  else if ((Key == 'V' && Ctrl) || (Key == VK_INSERT && ShiftKey)) PasteFromClipboard();
  else if (Key == VK_ESCAPE) FDataLink->Reset();
  else if (Key == VK_RETURN) LoadPicture();
  else return;
  Key = 0;
}

void TDBImage::DoExit() {
  UpdateOnExit(this, FDataLink.get());
  TCustomControl::DoExit();
}

void TDBImage::DblClick() {
  LoadPicture();
  TCustomControl::DblClick();
}

// ---- TDBListBox

TDBListBox::TDBListBox(TComponent* AOwner) : TCustomListBox(AOwner), FDataLink(MakeLink(this, [this] { DataChange(); })) {
  FDataLink->OnUpdateData = [this] { UpdateData(); };
}

TDBListBox::~TDBListBox() { FDataLink.reset(); }

void TDBListBox::SetDataSource(TDataSource* Value) { SetLinkSource(this, FDataLink.get(), Value); }

void TDBListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  ForgetSource(FDataLink.get(), AComponent, Operation);
}

void TDBListBox::DataChange() {
  TField* F = FDataLink->Field();
  // A value that is not among the items gives -1 and leaves nothing selected; the field itself is
  // not changed by that.
  SetItemIndex(F ? Items()->IndexOf(F->Text()) : -1);
}

void TDBListBox::UpdateData() {
  const Integer I = ItemIndex();
  FDataLink->Field()->SetText(I >= 0 ? Items()->Strings(I) : AnsiString());
}

void TDBListBox::Click() {
  // A click has already moved the selection, so edit mode is asked for afterwards and a refusal is
  // answered by restoring the field's item.
  if (FDataLink->Edit()) {
    FDataLink->Modified();
    TCustomListBox::Click();
  } else {
    // The dataset cannot take the choice: show the field's value again.
    DataChange();
  }
}

void TDBListBox::KeyDown(Word& Key, TShiftState Shift) {
  TCustomListBox::KeyDown(Key, Shift);
  switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
      // These keys move the selection, which here means changing the field's value, so they are
      // dropped when the record cannot be edited.
      if (!FDataLink->Edit()) Key = 0;
      break;
    case VK_ESCAPE:
      FDataLink->Reset();
      Key = 0;
      break;
    default: break;
  }
}

void TDBListBox::KeyPress(WideChar& Key) {
  TCustomListBox::KeyPress(Key);
  // A printable character can select an item by its first letter, so it needs edit mode just like
  // the arrow keys.
  if (Key >= 32 && !FDataLink->Edit()) Key = 0;
  else if (Key == 27) FDataLink->Reset();
}

void TDBListBox::DoExit() {
  UpdateOnExit(this, FDataLink.get());
  TCustomListBox::DoExit();
}

// ---- TDBComboBox

TDBComboBox::TDBComboBox(TComponent* AOwner) : TCustomComboBox(AOwner), FDataLink(MakeLink(this, [this] { DataChange(); })) {
  FDataLink->OnEditingChange = [this] { EditingChange(); };
  FDataLink->OnUpdateData = [this] { UpdateData(); };
}

TDBComboBox::~TDBComboBox() { FDataLink.reset(); }

void TDBComboBox::SetDataSource(TDataSource* Value) { SetLinkSource(this, FDataLink.get(), Value); }

void TDBComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  ForgetSource(FDataLink.get(), AComponent, Operation);
}

// Shows Value without marking the link modified: FSetting makes Change skip that step. Styles
// without an edit part can show only one of their items, so the value is looked up and an unknown
// one leaves nothing selected; the other styles show any text.
void TDBComboBox::SetComboText(const AnsiString& Value) {
  FSetting = true;
  if (Style() == csDropDownList || Style() == csOwnerDrawFixed || Style() == csOwnerDrawVariable) {
    SetItemIndex(Value.empty() ? -1 : Items()->IndexOf(Value));
  } else {
    SetText(Value);
  }
  FSetting = false;
}

void TDBComboBox::DataChange() {
  TField* F = FDataLink->Field();
  SetComboText(F ? F->Text() : ComponentState().Contains(csDesigning) ? Name() : AnsiString());
}

void TDBComboBox::EditingChange() {}

void TDBComboBox::UpdateData() {
  // The same split of styles as in SetComboText: a list-only combo stores its selected item, or an
  // empty text with none selected, and the others store what is in the edit part.
  const bool ListOnly = Style() == csDropDownList || Style() == csOwnerDrawFixed || Style() == csOwnerDrawVariable;
  const Integer I = ItemIndex();
  FDataLink->Field()->SetText(ListOnly ? (I >= 0 ? Items()->Strings(I) : AnsiString()) : Text());
}

void TDBComboBox::Change() {
  if (!FSetting) FDataLink->Modified();
  TCustomComboBox::Change();
}

void TDBComboBox::Select() {
  if (FDataLink->Edit()) {
    FDataLink->Modified();
    TCustomComboBox::Select();
  } else {
    // With edit mode refused, the chosen item is replaced by the field's value again.
    DataChange();
  }
}

void TDBComboBox::DropDown() {
  // The result is not needed: the list opens even for a record that cannot be edited, and Select
  // undoes a choice made there.
  FDataLink->Edit();
  TCustomComboBox::DropDown();
}

void TDBComboBox::KeyDown(Word& Key, TShiftState Shift) {
  TCustomComboBox::KeyDown(Key, Shift);
  // Up and Down are included because they change the selected item even with the list closed.
  if (Key == VK_BACK || Key == VK_DELETE || Key == VK_UP || Key == VK_DOWN ||
      (Key == VK_INSERT && Shift.Contains(ssShift))) {
    if (!FDataLink->Edit()) Key = 0;
  } else if (Key == VK_ESCAPE && FDataLink->Editing()) {
    FDataLink->Reset();
    Key = 0;
  }
}

void TDBComboBox::KeyPress(WideChar& Key) {
  TCustomComboBox::KeyPress(Key);
  EditChar(FDataLink.get(), Key);
}

void TDBComboBox::DoExit() {
  UpdateOnExit(this, FDataLink.get());
  TCustomComboBox::DoExit();
}

// ---- TDBCheckBox

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner), FDataLink(MakeLink(this, [this] { DataChange(); })) {
  FDataLink->OnUpdateData = [this] { UpdateData(); };
  SetState(cbUnchecked);
}

TDBCheckBox::~TDBCheckBox() { FDataLink.reset(); }

void TDBCheckBox::SetDataSource(TDataSource* Value) { SetLinkSource(this, FDataLink.get(), Value); }

void TDBCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomCheckBox::Notification(AComponent, Operation);
  ForgetSource(FDataLink.get(), AComponent, Operation);
}

void TDBCheckBox::SetValueChecked(const AnsiString& Value) {
  FValueChecked = Value;
  // The same field value may now mean another state, so the box is worked out again at once.
  DataChange();
}

void TDBCheckBox::SetValueUnchecked(const AnsiString& Value) {
  FValueUnchecked = Value;
  DataChange();
}

namespace {

/// Whether Text is one of the semicolon-separated Values (case ignored).
bool OneOf(const AnsiString& Text, const AnsiString& Values) {
  size_t Start = 0;
  // The test is <= so that an empty item after a last semicolon is compared too. For "Y;Yes", the
  // first pass compares "Y" and sets Start to 2, the second compares "Yes" with End at 5, and
  // Start becomes 6, which ends the loop.
  while (Start <= Values.size()) {
    // With no further semicolon, find returns npos, the largest size_t, and min turns that into
    // the end of the string.
    const size_t End = std::min(Values.find(';', Start), Values.size());
    if (SameText(Values.substr(Start, End - Start), Text)) return true;
    Start = End + 1;
  }
  return false;
}

// For "Y;Yes" this is "Y". Without a semicolon find gives npos and substr returns the whole
// string.
AnsiString FirstOf(const AnsiString& Values) { return Values.substr(0, Values.find(';')); }

}  // namespace

// Derives the box's state from the field. Null, no field, or a text found in neither list shows as
// grayed. The checked list is tried first, so a text present in both lists counts as checked.
TCheckBoxState TDBCheckBox::FieldState() const {
  TField* F = FDataLink->Field();
  if (!F || F->IsNull()) return cbGrayed;
  if (F->DataType() == ftBoolean) return F->AsBoolean() ? cbChecked : cbUnchecked;
  const AnsiString Text = F->Text();
  if (OneOf(Text, FValueChecked)) return cbChecked;
  if (OneOf(Text, FValueUnchecked)) return cbUnchecked;
  return cbGrayed;
}

void TDBCheckBox::DataChange() { SetState(FieldState()); }

void TDBCheckBox::UpdateData() {
  TField* F = FDataLink->Field();
  // Grayed is the display of null, so it is written back as null.
  if (State() == cbGrayed) return F->Clear();
  if (F->DataType() == ftBoolean) return F->SetAsBoolean(Checked());
  // Several texts may be read as checked, but one must be chosen for writing: with ValueChecked
  // "Y;Yes", a box the user checks stores "Y".
  F->SetText(FirstOf(Checked() ? FValueChecked : FValueUnchecked));
}

void TDBCheckBox::Toggle() {
  // Edit mode is obtained before the state changes, so a box on a record that cannot be edited
  // stays as it is.
  if (!FDataLink->Edit()) return;
  TCustomCheckBox::Toggle();
  FDataLink->Modified();
}

void TDBCheckBox::KeyPress(WideChar& Key) {
  TCustomCheckBox::KeyPress(Key);
  if (Key == ' ') FDataLink->Edit();
  else if (Key == 27) FDataLink->Reset();
}

void TDBCheckBox::DoExit() {
  UpdateOnExit(this, FDataLink.get());
  TCustomCheckBox::DoExit();
}

// ---- TDBRadioGroup

TDBRadioGroup::TDBRadioGroup(TComponent* AOwner)
    : TCustomRadioGroup(AOwner), FDataLink(MakeLink(this, [this] { DataChange(); })), FValues(std::make_unique<TStringList>()) {
  FDataLink->OnUpdateData = [this] { UpdateData(); };
}

TDBRadioGroup::~TDBRadioGroup() { FDataLink.reset(); }

void TDBRadioGroup::SetDataSource(TDataSource* Value) { SetLinkSource(this, FDataLink.get(), Value); }

void TDBRadioGroup::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomRadioGroup::Notification(AComponent, Operation);
  ForgetSource(FDataLink.get(), AComponent, Operation);
}

// The value a button stands for: its entry in Values, or its caption where that entry is missing
// or empty. With Items "Red" and "Blue" and Values holding just "R", button 0 gives "R" and button
// 1 gives "Blue". Index must not be negative.
AnsiString TDBRadioGroup::ButtonValue(Integer Index) const {
  if (Index < FValues->Count() && !FValues->Strings(Index).empty()) return FValues->Strings(Index);
  return Index < Items()->Count() ? Items()->Strings(Index) : AnsiString();
}

// Selects the first button standing for Value. FInSetValue makes Click return at once should
// changing the selection fire it, so a value from the record is not taken for a user's choice.
void TDBRadioGroup::SetValue(const AnsiString& Value) {
  if (FValue == Value) return;
  FInSetValue = true;
  Integer Found = -1;
  for (Integer I = 0; I < Items()->Count() && Found < 0; ++I)
    if (ButtonValue(I) == Value) Found = I;
  SetItemIndex(Found);
  FInSetValue = false;
  // Kept even when no button matches and the selection is -1, so the group still holds the field's
  // real value. It is set before Change, so handlers read the new one.
  FValue = Value;
  Change();
}

void TDBRadioGroup::DataChange() {
  TField* F = FDataLink->Field();
  SetValue(F ? F->Text() : AnsiString());
}

void TDBRadioGroup::UpdateData() { FDataLink->Field()->SetText(FValue); }

// More than a query: it puts the dataset into edit mode where that is possible.
bool TDBRadioGroup::CanModify() { return FDataLink->Edit(); }

void TDBRadioGroup::Click() {
  if (FInSetValue) return;
  TCustomRadioGroup::Click();
  if (ItemIndex() >= 0) {
    // Keeping FValue in step with the button matters for Escape or a record change: SetValue
    // compares against it, and a stale value would make it return without moving the selection
    // back.
    FValue = ButtonValue(ItemIndex());
    Change();
  }
  FDataLink->Modified();
}

void TDBRadioGroup::Change() { OnChange(this); }

void TDBRadioGroup::DoExit() {
  UpdateOnExit(this, FDataLink.get());
  TCustomRadioGroup::DoExit();
}

// ---- Routines

bool OkToChangeFieldAlignment(TField* AField, TAlignment Alignment) {
  // Numbers and dates keep their alignment in a right-to-left form; text follows the form.
  if (!AField || Alignment == taCenter) return true;
  switch (AField->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
    case ftDate: case ftTime: case ftDateTime: case ftAutoInc: case ftLargeint: case ftTimeStamp:
      return false;
    default: return true;
  }
}

bool DBUseRightToLeftAlignment(TControl* AControl, TField* AField) {
  // Passing taLeftJustify avoids the shortcut for centred text, so the field's type alone decides.
  // With no field, a right-to-left control gives true; with no control the result is false.
  return AControl && AControl->BiDiMode() == bdRightToLeft && OkToChangeFieldAlignment(AField, taLeftJustify);
}

}  // namespace qw
