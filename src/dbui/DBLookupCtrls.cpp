// The lookup list and combo boxes, and the window-class control.
#include "dbui/DBCtrls.h"
#include "dbui/Published.h"
#include "base/ClassRegistry.h"
#include "data/ADODB.h"
#include "data/DBClient.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "ui/Forms.h"

namespace qw {

// Implements a lookup list box and a drop-down combo box that choose a record of a list dataset by
// its key, and a small control that holds a window of a given class. The shared base keeps the
// chosen key in FKeyValue: a change in the bound field arrives through DataLinkRecordChanged and
// SetKeyValue, which calls KeyValueChanged to refresh the shown text. A choice by the user goes
// the other way, through SelectKeyValue into the field. The combo box builds its popup list on the
// first drop-down, copies its list settings to it at each one, and takes the list's key back in
// CloseUp.
#define QW_LOOKUP_PROPS(C)                                                                                  \
  QW_DB_FIELD_PROPS(C), Property("KeyField", &C::KeyField, &C::SetKeyField),                               \
      Property("ListField", &C::ListField, &C::SetListField),                                              \
      Property("ListFieldIndex", &C::ListFieldIndex, &C::SetListFieldIndex).Default(0),                    \
      Property("ListSource", &C::ListSource, &C::SetListSource), Property("Color"),       \
      QW_DB_CONTROL_PROPS, QW_DB_TAB_PROPS, QW_DB_EVENTS

QW_CLASS_IMPL(TDBLookupControl, "DBCtrls")
QW_CLASS_IMPL(TPopupDataList, "DBCtrls")
QW_CLASS_IMPL(TPaintControl, "DBCtrls")
QW_PUBLISHED(TDBLookupListBox, "DBCtrls", QW_LOOKUP_PROPS(TDBLookupListBox),
             Property("RowCount", &TDBLookupListBox::RowCount, &TDBLookupListBox::SetRowCount).Default(7))
QW_PUBLISHED(TDBLookupComboBox, "DBCtrls", QW_LOOKUP_PROPS(TDBLookupComboBox),
             Property("DropDownRows", &TDBLookupComboBox::DropDownRows, &TDBLookupComboBox::SetDropDownRows).Default(7),
             Property("DropDownWidth", &TDBLookupComboBox::DropDownWidth, &TDBLookupComboBox::SetDropDownWidth)
                 .Default(0),
             Event("OnDropDown", &TDBLookupComboBox::OnDropDown), Event("OnCloseUp", &TDBLookupComboBox::OnCloseUp))

namespace {

// Points a link at a new source and moves the owner's free notification with it. The old source
// must be released first, because after SetDataSource the link no longer knows it. The
// notification is what lets Notification clear the link when the source is destroyed.
void SetSource(TComponent* Owner, TDataLink* Link, TDataSource* Value) {
  if (Link->DataSource()) Link->DataSource()->RemoveFreeNotification(Owner);
  Link->SetDataSource(Value);
  if (Value) Value->FreeNotification(Owner);
}

}  // namespace

// ---- TDBLookupControl

TDBLookupControl::TDBLookupControl(TComponent* AOwner)
    : TCustomControl(AOwner), FDataLink(std::make_unique<TFieldDataLink>()),
      FListLink(std::make_unique<TListSourceLink>()) {
  FControlStyle = {csOpaque, csDoubleClicks, csCaptureMouse};
  FWidth = 145;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  // Null stands for no choice: LocateKey and KeyText find nothing for it, and the list box
  // highlights no row.
  FKeyValue = Null();
  FDataLink->SetControl(this);
  // These handlers capture this, so the links must not outlive the control's own state; the
  // destructor drops them first for that reason.
  FDataLink->OnDataChange = [this] { DataLinkRecordChanged(); };
  FDataLink->OnActiveChange = [this] { UpdateDataFields(); };
  FListLink->OnActiveChange = [this] { UpdateListFields(); };
  FListLink->OnLayoutChange = [this] { UpdateListFields(); };
  FListLink->OnDataChange = [this] { ListLinkDataChanged(); };
  FListLink->OnRecordChange = [this](TField*) { ListLinkDataChanged(); };
}

TDBLookupControl::~TDBLookupControl() {
  // The resets leave both pointers null, which is why Notification tests them before it uses them.
  FListLink.reset();
  FDataLink.reset();
}

void TDBLookupControl::SetDataSource(TDataSource* Value) { SetSource(this, FDataLink.get(), Value); }
void TDBLookupControl::SetListSource(TDataSource* Value) { SetSource(this, FListLink.get(), Value); }

void TDBLookupControl::SetDataField(const AnsiString& Value) {
  FDataLink->SetFieldName(Value);
  // The new field may hold another key, so the key is read again at once.
  UpdateDataFields();
}

void TDBLookupControl::SetKeyField(const AnsiString& Value) {
  if (FKeyFieldName == Value) return;
  FKeyFieldName = Value;
  UpdateListFields();
}

void TDBLookupControl::SetListField(const AnsiString& Value) {
  if (FListFieldName == Value) return;
  FListFieldName = Value;
  UpdateListFields();
}

void TDBLookupControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // One source may serve both links, so the two tests are independent and a single removal can
  // clear both.
  if (FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
  if (FListLink && AComponent == FListLink->DataSource()) FListLink->SetDataSource(nullptr);
}

void TDBLookupControl::SetKeyValue(const Variant& Value) {
  // The second test makes a step between null and a value that VarSameValue would call equal still
  // count as a change. An unchanged key returns here without a refresh.
  if (VarSameValue(FKeyValue, Value) && VarIsNull(FKeyValue) == VarIsNull(Value)) return;
  FKeyValue = Value;
  KeyValueChanged();
}

void TDBLookupControl::DataLinkRecordChanged() {
  TField* F = FDataLink->Field();
  // Without a field the key becomes null, so the control shows no choice rather than the last one.
  SetKeyValue(F ? F->Value() : Null());
}

void TDBLookupControl::UpdateDataFields() { DataLinkRecordChanged(); }

// Resolves the key and list field names against the list dataset. The cached field pointers are
// cleared first, so an inactive link or an unknown name leaves the control inactive instead of
// holding fields of an earlier layout.
void TDBLookupControl::UpdateListFields() {
  FListActive = false;
  FKeyField = FListField = nullptr;
  FListFields.clear();
  TDataSet* D = FListLink->Active() ? FListLink->DataSet() : nullptr;
  if (D) {
    FKeyField = FKeyFieldName.empty() ? nullptr : D->FindField(FKeyFieldName);
    if (!FListFieldName.empty()) D->GetFieldList(FListFields, FListFieldName);
    // With no list field given, the key itself is shown.
    if (FListFields.empty() && FKeyField) FListFields.push_back(FKeyField);
    // The index is clamped to the fields found: with three fields, 5 picks the last (2) and -1
    // picks the first (0).
    if (!FListFields.empty())
      FListField = FListFields[size_t(std::clamp(FListFieldIndex, 0, Integer(FListFields.size()) - 1))];
    // Code that has checked FListActive may use FKeyField and FListField without testing them for
    // null.
    FListActive = FKeyField && FListField;
  }
  // Called even though the key is the same, because the text shown for it depends on the fields
  // just resolved.
  KeyValueChanged();
}

// A control with no data source may still change, since the choice then lives only in FKeyValue.
// With a source set, a field must be found and must itself allow the change.
bool TDBLookupControl::CanModify() {
  if (!FListActive || FDataLink->ReadOnly()) return false;
  if (!FDataLink->DataSource()) return true;
  return FDataLink->Field() && FDataLink->Field()->CanModify();
}

Integer TDBLookupControl::GetBorderSize() { return 2; }

Integer TDBLookupControl::GetTextHeight() {
  TCanvas* C = Canvas();
  // Measuring sets the canvas font as a side effect. The result is the row height for both
  // painting and hit testing in the list box, so the two agree.
  C->SetFont(Font());
  return C->TextHeight("0");
}

// Moves the list dataset to the record of the current key. A null key, an inactive list and an
// exception from Locate all come back as false, so callers need only handle "not found".
bool TDBLookupControl::LocateKey() {
  if (!FListActive || VarIsNull(FKeyValue) || VarIsEmpty(FKeyValue)) return false;
  try {
    return ListDataSet()->Locate(FKeyFieldName, FKeyValue, {});
  } catch (const Exception&) {
    return false;
  }
}

// Looks the display text up by key, so it doesn't depend on which list record is current. A key
// with no match gives an empty text.
AnsiString TDBLookupControl::KeyText() const {
  if (!FListActive || VarIsNull(FKeyValue) || VarIsEmpty(FKeyValue)) return {};
  const Variant V = ListDataSet()->Lookup(FKeyFieldName, FKeyValue, FListField->FieldName());
  return VarIsNull(V) || VarIsEmpty(V) ? AnsiString() : VarToStr(V);
}

// Reads the current record of the list, unlike KeyText; in Paint that is the row made active just
// before the call.
AnsiString TDBLookupControl::ListText() const { return FListField ? FListField->DisplayText() : AnsiString(); }

// Collects typed characters and searches after each one: "s" then "m" looks for "s", then "sm",
// and a backspace looks for "s" again. Escape (27) empties the text without moving, and other
// control characters are ignored.
void TDBLookupControl::ProcessSearchKey(WideChar Key) {
  if (!FListActive) return;
  if (Key == 27) {
    FSearchText.clear();
    return;
  }
  if (Key == 8) {
    if (!FSearchText.empty()) FSearchText.pop_back();
  } else if (Key >= 32) {
    FSearchText += char(Key);
  } else {
    return;
  }
  if (FSearchText.empty() || !CanModify()) return;
  // The first record whose list text starts with what was typed.
  TDataSet* D = ListDataSet();
  // An exception from the search is swallowed, so the typed text stays and the choice is
  // unchanged.
  try {
    if (D->Locate(FListField->FieldName(), Variant(FSearchText), {loCaseInsensitive, loPartialKey}))
      SelectKeyValue(FKeyField->Value());
  } catch (const Exception&) {
  }
}

// Carries out a choice by the user. With a bound field the value goes into the record, and
// FKeyValue follows through DataLinkRecordChanged; without one it is stored directly. If the
// dataset refuses to enter edit mode, nothing changes and no click is raised.
void TDBLookupControl::SelectKeyValue(const Variant& Value) {
  if (TField* F = FDataLink->Field()) {
    if (!FDataLink->Edit()) return;
    F->SetValue(Value);
  } else {
    SetKeyValue(Value);
  }
  Repaint();
  // Comes last, so a click handler runs after the value has been written.
  Click();
}

// ---- TDBLookupListBox

TDBLookupListBox::TDBLookupListBox(TComponent* AOwner) : TDBLookupControl(AOwner) {
  FHeight = 97;
  FControlStyle.Include(csClickEvents);
}

TDBLookupListBox::~TDBLookupListBox() = default;

// Sets at least one row and lets the link buffer as many records. The height follows only once
// there is a parent: 7 rows of 13 pixels give 7 * 13 + 2 * 2 = 95, from which Resize gets 7 rows
// back.
void TDBLookupListBox::SetRowCount(Integer Value) {
  FRowCount = std::max(1, Value);
  ListLink()->SetBufferCount(FRowCount);
  if (Parent()) SetHeight(FRowCount * GetTextHeight() + 2 * GetBorderSize());
}

void TDBLookupListBox::Resize() {
  TDBLookupControl::Resize();
  const Integer H = std::max(1, GetTextHeight());
  // The inverse of SetRowCount, counting whole rows only: a height of 97 with 13-pixel text gives
  // 93 / 13 = 7.
  FRowCount = std::max(1, (Height() - 2 * GetBorderSize()) / H);
  ListLink()->SetBufferCount(FRowCount);
  Invalidate();
}

void TDBLookupListBox::UpdateListFields() {
  TDBLookupControl::UpdateListFields();
}

void TDBLookupListBox::KeyValueChanged() {
  FSelectedItem = KeyText();
  Invalidate();
}

void TDBLookupListBox::ListLinkDataChanged() { Invalidate(); }

void TDBLookupListBox::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  const TRect R = ClientRect();
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  const Integer B = GetBorderSize(), H = GetTextHeight();
  if (FListActive) {
    // The window of records the list's link holds, the chosen one highlighted.
    TListSourceLink* L = ListLink();
    // Field reads follow the link's active record, so painting moves it row by row. It must be put
    // back afterwards, also when a read throws, or the link would be left on a painted row.
    const Integer Old = L->ActiveRecord();
    try {
      for (Integer Row = 0; Row < std::min(FRowCount, L->RecordCount()); ++Row) {
        L->SetActiveRecord(Row);
        const Integer Y = B + Row * H;
        // The null test keeps a record with a null key from being highlighted when nothing is
        // chosen.
        const bool Chosen = !VarIsNull(FKeyValue) && VarSameValue(FKeyField->Value(), FKeyValue);
        C->Brush()->SetColor(Chosen ? clHighlight : Color());
        C->Font()->SetColor(Chosen ? clHighlightText : Font()->Color());
        C->FillRect({B, Y, R.Right - B, Y + H});
        C->TextOut(B + 2, Y, ListText());
      }
    } catch (...) {
      L->SetActiveRecord(Old);
      throw;
    }
    L->SetActiveRecord(Old);
  }
  C->Brush()->SetColor(clBtnShadow);
  C->FrameRect(R);
  if (Focused()) C->DrawFocusRect({B, B, R.Right - B, R.Bottom - B});
}

// Row counts from the top of the buffered window, so the dataset moves by the difference: with
// record 2 active, a click on row 5 moves it by 3. Rows below the last record are ignored.
void TDBLookupListBox::SelectRow(Integer Row) {
  if (!FListActive || !CanModify()) return;
  if (Row >= ListLink()->RecordCount()) return;
  ListLink()->MoveBy(Row - ListLink()->ActiveRecord());
  SelectKeyValue(FKeyField->Value());
  FSelectedItem = ListText();
  OnClickItem(this);
  // Must follow the selection, because in a popup list it closes the combo box, which then reads
  // this list's key.
  RecordChosen();
}

void TDBLookupListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // A drop-down list (no tab stop) leaves the focus with its combo box.
  if (TabStop() && CanFocus()) SetFocus();
  TDBLookupControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const Integer H = std::max(1, GetTextHeight());
  // With 13-pixel rows, a click at Y = 30 gives (30 - 2) / 13, row 2.
  const Integer Row = (Y - GetBorderSize()) / H;
  if (Row >= 0 && Row < FRowCount) SelectRow(Row);
}

void TDBLookupListBox::KeyDown(Word& Key, TShiftState Shift) {
  TDBLookupControl::KeyDown(Key, Shift);
  if (!FListActive || !CanModify()) return;
  Integer Delta = 0;
  switch (Key) {
    case VK_UP: Delta = -1; break;
    case VK_DOWN: Delta = 1; break;
    case VK_PRIOR: Delta = -FRowCount; break;
    case VK_NEXT: Delta = FRowCount; break;
    // Home and End move the dataset themselves and leave Delta at 0, which skips the relative move
    // below.
    case VK_HOME: ListDataSet()->First(); break;
    case VK_END: ListDataSet()->Last(); break;
    default: return;
  }
  if (Delta) {
    // The dataset may stand on another record than the chosen one, so the step starts from the
    // chosen key; if that isn't found, it starts from the current record.
    LocateKey();
    ListDataSet()->MoveBy(Delta);
  }
  SelectKeyValue(FKeyField->Value());
  FSelectedItem = ListText();
  // Marks the key as handled; keys not listed above return earlier with Key untouched.
  Key = 0;
}

void TDBLookupListBox::KeyPress(WideChar& Key) {
  TDBLookupControl::KeyPress(Key);
  ProcessSearchKey(Key);
}

// Without a tab stop, MouseDown doesn't take the focus. If it did, the combo box would lose it and
// its DoExit would close the list without accepting the choice.
TPopupDataList::TPopupDataList(TComponent* AOwner) : TDBLookupListBox(AOwner) { FTabStop = false; }

TDBLookupComboBox* TPopupDataList::Combo() const { return dynamic_cast<TDBLookupComboBox*>(Owner()); }

void TPopupDataList::RecordChosen() {
  if (TDBLookupComboBox* C = Combo()) C->CloseUp(true);
}

// ---- TDBLookupComboBox

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner) : TDBLookupControl(AOwner) { FHeight = 21; }

TDBLookupComboBox::~TDBLookupComboBox() = default;

void TDBLookupComboBox::KeyValueChanged() {
  FText = KeyText();
  Invalidate();
}

// Moving through the list needs no repaint here, because the text shown comes from the key and not
// from the current list record.
void TDBLookupComboBox::ListLinkDataChanged() {}

void TDBLookupComboBox::UpdateListFields() { TDBLookupControl::UpdateListFields(); }

void TDBLookupComboBox::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  const TRect R = ClientRect();
  // The button is square up to 17 pixels: a height of 21 gives 17, a height of 12 gives 12.
  const Integer Button = std::min(R.Height(), 17);
  C->Brush()->SetColor(Focused() && !FListVisible ? clHighlight : Color());
  C->Font()->SetColor(Focused() && !FListVisible ? clHighlightText : Font()->Color());
  C->FillRect({R.Left, R.Top, R.Right - Button, R.Bottom});
  C->TextOut(R.Left + 3, (R.Height() - C->TextHeight(FText)) / 2, FText);
  // The drop-down button with its arrow.
  const TRect BR{R.Right - Button, R.Top, R.Right, R.Bottom};
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(BR);
  TRect E = BR;
  DrawEdge(C->Handle(), E, FListVisible ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  C->Brush()->SetColor(Enabled() ? clBlack : clGray);
  C->Pen()->SetColor(Enabled() ? clBlack : clGray);
  const Integer X = (BR.Left + BR.Right) / 2, Y = (BR.Top + BR.Bottom) / 2;
  const TPoint Arrow[] = {{X - 3, Y - 1}, {X + 3, Y - 1}, {X, Y + 2}};
  C->Polygon(Arrow);
  C->Brush()->SetColor(clBtnShadow);
  C->FrameRect(R);
}

void TDBLookupComboBox::DropDown() {
  if (FListVisible || !FListActive) return;
  // Fires before the list settings are copied, so changes a handler makes to them apply to this
  // drop-down.
  OnDropDown(this);
  TCustomForm* Form = GetParentForm(this);
  if (!Form) return;
  if (!FDataList) {
    FDataList = new TPopupDataList(this);
    FDataList->SetVisible(false);
  }
  FDataList->SetListSource(ListSource());
  FDataList->SetKeyField(KeyField());
  FDataList->SetListField(ListField());
  FDataList->SetListFieldIndex(ListFieldIndex());
  // The list is a child of the form, not of the combo box, so it can reach beyond the combo's
  // bounds. Its position is therefore converted through screen coordinates into the form's.
  FDataList->SetParent(Form);
  const TPoint P = Form->ScreenToClient(ClientToScreen({0, Height()}));
  const Integer W = FDropDownWidth > 0 ? FDropDownWidth : Width();
  Integer X = P.X;
  // A list wider than the combo grows to the left: for widths of 145 and 200, right alignment
  // shifts X by -55 and centring by -27.
  if (FDropDownAlign == daRight) X = P.X + Width() - W;
  else if (FDropDownAlign == daCenter) X = P.X + (Width() - W) / 2;
  FDataList->SetBounds(X, P.Y, W, FDropDownRows * GetTextHeight() + 2 * FDataList->GetBorderSize());
  FDataList->SetRowCount(FDropDownRows);
  // The list shows from its first record, the chosen one marked.
  ListDataSet()->First();
  // The popup is given no data source, so choices in it change only its own key until CloseUp
  // accepts them.
  FDataList->SetKeyValue(FKeyValue);
  FDataList->BringToFront();
  FDataList->SetVisible(true);
  FListVisible = true;
  Invalidate();
}

// Hides the list and, when accepting, writes its key into the field. A null key in the list writes
// nothing, and a call with the list already closed returns without raising OnCloseUp.
void TDBLookupComboBox::CloseUp(bool Accept) {
  if (!FListVisible) return;
  FDataList->SetVisible(false);
  // Cleared before the selection, so a CloseUp reached from a handler during it returns at once.
  FListVisible = false;
  if (Accept && FListActive && !VarIsNull(FDataList->KeyValue())) SelectKeyValue(FDataList->KeyValue());
  Invalidate();
  OnCloseUp(this);
}

void TDBLookupComboBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (CanFocus()) SetFocus();
  TDBLookupControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // A click on the combo box while the list is open closes it without accepting.
  if (FListVisible) CloseUp(false);
  else DropDown();
}

void TDBLookupComboBox::KeyDown(Word& Key, TShiftState Shift) {
  TDBLookupControl::KeyDown(Key, Shift);
  const bool Alt = Shift.Contains(ssAlt);
  // Alt+Down, Alt+Up and F4 toggle the list; closing it this way accepts the list's key, unlike a
  // mouse click.
  if ((Key == VK_DOWN && Alt) || (Key == VK_UP && Alt) || Key == VK_F4) {
    if (FListVisible) CloseUp(true);
    else DropDown();
  } else if (FListVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    CloseUp(Key == VK_RETURN);
  } else if (FListVisible) {
    // The open list handles the key and zeroes it if used, so this returns without touching Key
    // again.
    FDataList->KeyDown(Key, Shift);
    return;
  } else if ((Key == VK_UP || Key == VK_DOWN) && FListActive && CanModify()) {
    // Steps through the list's records without dropping it down.
    if (!LocateKey()) ListDataSet()->First();
    else ListDataSet()->MoveBy(Key == VK_UP ? -1 : 1);
    // With the list closed there is no later accept step, so each arrow key writes the new key at
    // once.
    SelectKeyValue(FKeyField->Value());
  } else {
    return;
  }
  Key = 0;
}

void TDBLookupComboBox::KeyPress(WideChar& Key) {
  TDBLookupControl::KeyPress(Key);
  // Enter and Escape belong to closing the list in KeyDown and are kept out of the search.
  if (Key == 13 || Key == 27) return;
  ProcessSearchKey(Key);
}

void TDBLookupComboBox::DoExit() {
  // Leaving the combo box discards a choice not yet accepted; with the list closed this does
  // nothing.
  CloseUp(false);
  TDBLookupControl::DoExit();
}

// ---- TPaintControl

TPaintControl::TPaintControl(TWinControl* AOwner, const AnsiString& ClassName)
    : FOwner(AOwner, "The control of this paint control has been freed"), FClassName(ClassName) {}

TPaintControl::~TPaintControl() { DestroyHandle(); }

void TPaintControl::SetCtl3DButton(bool Value) {
  if (FCtl3DButton == Value) return;
  FCtl3DButton = Value;
  // Drops the window, so the next call of Handle creates a new one; a handle fetched earlier must
  // not be used after this.
  DestroyHandle();
}

// Creates the window on first use, as a zero-sized child of the owner's window without the visible
// style. With no owner and no window made yet, the result is null.
HWND TPaintControl::Handle() {
  if (!FHandle && FOwner)
    FHandle = CreateWindowEx(0, FClassName.c_str(), "", WS_CHILD, 0, 0, 0, 0, FOwner->Handle(), 0, 0, nullptr);
  return FHandle;
}

void TPaintControl::DestroyHandle() {
  if (FHandle) DestroyWindow(FHandle);
  // Zeroing the handle makes a second call harmless and lets Handle create the window again.
  FHandle = 0;
}

void Initialize_DBCtrls() {
  // TPopupDataList isn't registered here; the combo box creates it directly in DropDown.
  RegisterClasses({TDBEdit::StaticClass(), TDBText::StaticClass(), TDBMemo::StaticClass(),
                   TDBRichEdit::StaticClass(), TDBImage::StaticClass(), TDBListBox::StaticClass(),
                   TDBComboBox::StaticClass(), TDBCheckBox::StaticClass(), TDBRadioGroup::StaticClass(),
                   TDBNavigator::StaticClass(), TDBLookupListBox::StaticClass(), TDBLookupComboBox::StaticClass()});
  // The data-access components a designed data form holds beside its controls.
  RegisterClasses({TDataSource::StaticClass(), TClientDataSet::StaticClass(), TADOConnection::StaticClass(),
                   TADOCommand::StaticClass(), TADODataSet::StaticClass(), TADOTable::StaticClass(),
                   TADOQuery::StaticClass(), TADOStoredProc::StaticClass()});
}

}  // namespace qw
