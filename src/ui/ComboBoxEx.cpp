/*
 * Holds an extended combo box's contents twice, as a collection of items with images, indent and
 * data and as the plain strings of the base combo box, and keeps the two lists matched by
 * position. A change to an item passes through the collection's Update to ItemsExChanged, which
 * rewrites the strings; a change to the strings comes through three hooks set in the constructor,
 * which add, delete or rename items. FSyncing is shared by both directions and stops one side's
 * update from echoing back. TComboBoxExStrings stores no text of its own but reads and writes the
 * collection. Painting takes its measurements from ImageSpace and its pictures from DrawItemImage,
 * for the list rows and the edit alike.
 */
#include "ui/ComboBoxEx.h"

#include <algorithm>

#include "base/Published.h"
#include "base/Strings.h"
#include "ui/ControlProps.h"
#include "ui/ImgList.h"
#include "ui/TextEditing.h"

namespace qw {

// These defaults repeat the initial values of the item's fields, -1 for the three images and 0 for
// Indent, so change both together.
QW_PUBLISHED(
    TComboExItem, "ComCtrls", Property("Caption", &TComboExItem::Caption, &TComboExItem::SetCaption),
    Property("ImageIndex", &TComboExItem::ImageIndex, &TComboExItem::SetImageIndex).Default(-1),
    Property("Indent", &TComboExItem::Indent, &TComboExItem::SetIndent).Default(0),
    Property("OverlayImageIndex", &TComboExItem::OverlayImageIndex, &TComboExItem::SetOverlayImageIndex).Default(-1),
    Property("SelectedImageIndex", &TComboExItem::SelectedImageIndex, &TComboExItem::SetSelectedImageIndex).Default(-1))
QW_CLASS_IMPL(TComboExItems, "ComCtrls")
QW_CLASS_IMPL(TComboBoxExStrings, "ComCtrls")
QW_CLASS_IMPL(TComboBoxExActionLink, "ComCtrls")
QW_PUBLISHED(
    TCustomComboBoxEx, "ComCtrls",
    Property("AutoCompleteOptions", &TCustomComboBoxEx::AutoCompleteOptions, &TCustomComboBoxEx::SetAutoCompleteOptions)
        .Default(TAutoCompleteOptions{acoAutoAppend})
        .Unpublished(),
    Property("Images", &TCustomComboBoxEx::Images, &TCustomComboBoxEx::SetImages).Unpublished(),
    Property("ItemsEx", &TCustomComboBoxEx::ItemsEx, &TCustomComboBoxEx::SetItemsEx).Unpublished(),
    Property("Style", &TCustomComboBoxEx::Style, &TCustomComboBoxEx::SetStyle).Default(csExDropDown).Unpublished(),
    Property("StyleEx", &TCustomComboBoxEx::StyleEx, &TCustomComboBoxEx::SetStyleEx)
        .Default(TComboBoxExStyles{})
        .Unpublished(),
    Message(WM_PAINT, &TCustomComboBoxEx::WMPaint))
QW_PUBLISHED(TComboBoxEx, "ComCtrls", Property("Align"), Property("AutoCompleteOptions"),
             Property("AutoSize").Default(true), Property("Color"), Property("DropDownCount"), Property("Images"),
             Property("ItemIndex"), Property("MaxLength"), Property("Style"), Property("StyleEx"), Property("Text"),
             QW_CONTROL_PROPS, Property("ParentColor").Default(false), QW_TAB_PROPS(true), Event("OnChange"),
             Event("OnCloseUp"), Event("OnDropDown"), Event("OnSelect"), QW_MOUSE_EVENTS, QW_KEY_EVENTS,
             // The items come last: ItemIndex is kept until they are read.
             Property("ItemsEx"))

// ---- TComboExItem

void TComboExItem::Assign(TPersistent* Source) {
  auto* From = dynamic_cast<TComboExItem*>(Source);
  if (!From) return TCollectionItem::Assign(Source);
  // The fields are copied directly instead of through the setters, so the whole copy ends in a
  // single change notice.
  FCaption = From->FCaption;
  FData = From->FData;
  FImageIndex = From->FImageIndex;
  FIndent = From->FIndent;
  FOverlayImageIndex = From->FOverlayImageIndex;
  FSelectedImageIndex = From->FSelectedImageIndex;
  Changed(false);
}

AnsiString TComboExItem::GetDisplayName() { return FCaption.empty() ? TCollectionItem::GetDisplayName() : FCaption; }

void TComboExItem::SetCaption(const AnsiString& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(false);
}

void TComboExItem::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Changed(false);
}

void TComboExItem::SetIndent(Integer Value) {
  // Clamping comes before the comparison: -3 on an item with no indent becomes 0, equals the old
  // value and sends no notice.
  Value = std::max(0, Value);
  if (FIndent == Value) return;
  FIndent = Value;
  Changed(false);
}

void TComboExItem::SetOverlayImageIndex(Integer Value) {
  if (FOverlayImageIndex == Value) return;
  FOverlayImageIndex = Value;
  Changed(false);
}

void TComboExItem::SetSelectedImageIndex(Integer Value) {
  if (FSelectedImageIndex == Value) return;
  FSelectedImageIndex = Value;
  Changed(false);
}

// ---- TComboExItems

TComboExItems::TComboExItems(TCustomComboBoxEx* Owner) : TCollection(TComboExItem::StaticClass()), FCombo(Owner) {}

TPersistent* TComboExItems::GetOwner() { return FCombo; }

TComboExItem* TComboExItems::AddItem(const AnsiString& Caption, Integer ImageIndex, Integer SelectedImageIndex,
                                     Integer OverlayImageIndex, Integer Indent, Pointer Data) {
  // While the scope is open, Update passes nothing on, so the combo box does not react to each
  // setter with a half-filled item.
  TUpdateScope<TCollection> Scope(*this);
  TComboExItem* Item = Add();
  Item->SetCaption(Caption);
  Item->SetImageIndex(ImageIndex);
  Item->SetSelectedImageIndex(SelectedImageIndex);
  Item->SetOverlayImageIndex(OverlayImageIndex);
  Item->SetIndent(Indent);
  // Unlike the setters above, SetData sends no change notice; data alone does not alter what is
  // drawn.
  Item->SetData(Data);
  return Item;
}

void TComboExItems::SetItem(Integer Index) {
  // An index out of range is ignored, not raised as an error.
  if (Index >= 0 && Index < Count()) Update(Items(Index));
}

void TComboExItems::Update(TCollectionItem* Item) {
  // A null Item stands for a change to the whole collection, and ItemsExChanged then compares the
  // full lists.
  if (FCombo && !UpdateCount()) FCombo->ItemsExChanged(static_cast<TComboExItem*>(Item));
}

// ---- TComboBoxExStrings

TComboBoxExStrings::TComboBoxExStrings(TCustomComboBoxEx* Owner)
    : FCombo(Owner, "The combo box of these strings has been freed") {}

// The members below reach the items through this call, so it is also where a list whose combo box
// is gone refuses.
TComboExItems* TComboBoxExStrings::ItemsEx() const { return FCombo->ItemsEx(); }
void TComboBoxExStrings::SetItemsEx(TComboExItems* Value) { ItemsEx()->Assign(Value); }

AnsiString TComboBoxExStrings::Get(Integer Index) {
  return static_cast<TComboExItem*>(ItemsEx()->Items(Index))->Caption();
}
Integer TComboBoxExStrings::GetCount() { return ItemsEx()->Count(); }

TObject* TComboBoxExStrings::GetObject(Integer Index) {
  // The item's data pointer doubles as the string's object, so a pointer stored through AddItem
  // must really be a TObject* if it is read back here.
  return static_cast<TObject*>(static_cast<TComboExItem*>(ItemsEx()->Items(Index))->Data());
}

void TComboBoxExStrings::Put(Integer Index, const AnsiString& S) {
  static_cast<TComboExItem*>(ItemsEx()->Items(Index))->SetCaption(S);
}

void TComboBoxExStrings::PutObject(Integer Index, TObject* AObject) {
  static_cast<TComboExItem*>(ItemsEx()->Items(Index))->SetData(AObject);
}

void TComboBoxExStrings::Clear() { ItemsEx()->Clear(); }
void TComboBoxExStrings::Delete(Integer Index) { ItemsEx()->Delete(Index); }
void TComboBoxExStrings::Insert(Integer Index, const AnsiString& S) { InsertObject(Index, S, nullptr); }

void TComboBoxExStrings::InsertObject(Integer Index, const AnsiString& S, TObject* AObject) {
  TComboExItems* Items = ItemsEx();
  // Index may equal the count, which appends: with 3 items, 0 to 3 are accepted, while -1 and 4
  // raise the error before anything is changed.
  if (Index < 0 || Index > Items->Count()) throw EListError("List index out of bounds (%d)", {Index});
  TComboExItem* Item;
  {
    TUpdateScope<TCollection> Scope(*Items);
    Item = Index == Items->Count() ? Items->Add() : Items->Insert(Index);
    Item->SetCaption(S);
    Item->SetData(AObject);
  }
  // With a sort type set, the sort decides the final place; the requested Index then matters just
  // between items that compare equal.
  if (FSortType != stNone) SetSortType(FSortType);
}

TComboExItem* TComboBoxExStrings::AddItem(const AnsiString& Caption, Integer ImageIndex, Integer SelectedImageIndex,
                                          Integer OverlayImageIndex, Integer Indent, Pointer Data) {
  TComboExItem* Item = ItemsEx()->AddItem(Caption, ImageIndex, SelectedImageIndex, OverlayImageIndex, Indent, Data);
  if (FSortType != stNone) SetSortType(FSortType);
  // The pointer still holds after sorting, which moves items by index and does not make new ones.
  return Item;
}

void TComboBoxExStrings::SetSortType(TListItemsSortType Value) {
  FSortType = Value;
  // stNone leaves the items in their present order and merely ends the sorting after later
  // inserts.
  if (Value == stNone) return;
  TComboExItems* Items = ItemsEx();
  std::vector<TComboExItem*> Order;
  for (Integer I = 0; I < Items->Count(); ++I) Order.push_back(Items->ComboItems(I));
  // stText stops at the caption, stData skips it, and stBoth goes on to the data pointer when the
  // captions tie. std::less is used because a plain < on unrelated pointers has no guaranteed
  // order.
  auto Less = [Value](const TComboExItem* A, const TComboExItem* B) {
    if (Value != stData) {
      const int C = AnsiCompareText(A->Caption(), B->Caption());
      if (C != 0 || Value == stText) return C < 0;
    }
    return std::less<Pointer>()(A->Data(), B->Data());
  };
  std::stable_sort(Order.begin(), Order.end(), Less);
  TUpdateScope<TCollection> Scope(*Items);
  for (Integer I = 0; I < Integer(Order.size()); ++I) Order[size_t(I)]->SetIndex(I);
}

// ---- TCustomComboBoxEx

TCustomComboBoxEx::TCustomComboBoxEx(TComponent* AOwner)
    : TCustomComboBox(AOwner),
      FItemsEx(std::make_unique<TComboExItems>(this)),
      FStrings(std::make_unique<TComboBoxExStrings>(this)) {
  // Strings changed through Items make and remove the matching items.
  auto* L = static_cast<TControlStrings*>(Items());
  // The base handlers are kept and called first by the replacements. They are called without a
  // test for empty, so the base constructor must have set them.
  FBaseInserted = L->OnInserted;
  FBaseDeleted = L->OnDeleted;
  FBaseReset = L->OnReset;
  L->OnInserted = [this](Integer I) {
    FBaseInserted(I);
    // FSyncing is set when ItemsExChanged itself is editing the strings; adding an item then would
    // duplicate the one that caused the edit.
    if (!FSyncing) StringsInserted(I);
  };
  L->OnDeleted = [this](Integer I) {
    FBaseDeleted(I);
    if (!FSyncing) StringsDeleted(I);
  };
  L->OnReset = [this] {
    FBaseReset();
    if (!FSyncing) StringsReset();
  };
}

TCustomComboBoxEx::~TCustomComboBoxEx() {
  // This stays set, so changes reported by the items during teardown no longer reach the strings.
  FSyncing = true;
  if (FImages) FImages->RemoveFreeNotification(this);
}

TComboExItem* TCustomComboBoxEx::SelectedItem() const {
  const Integer I = ItemIndex();
  // The count is checked too, because the strings and the items can briefly differ in length while
  // one side is catching up.
  return I >= 0 && I < FItemsEx->Count() ? FItemsEx->ComboItems(I) : nullptr;
}

void TCustomComboBoxEx::ItemsExChanged(TComboExItem* Item) {
  // The change began on the strings' side, so the strings are already right.
  if (FSyncing) return;
  FSyncing = true;
  TStrings* L = Items();
  const Integer N = FItemsEx->Count();
  if (Item) {
    const Integer I = Item->Index();
    // An item whose place has no string yet is skipped here.
    if (I >= 0 && I < L->Count()) L->SetStrings(I, Item->Caption());
  } else {
    while (L->Count() > N) L->Delete(L->Count() - 1);
    while (L->Count() < N) L->Add("");
    for (Integer I = 0; I < N; ++I) {
      // A new item tells its collection before its own constructor has run: no caption yet.
      const TComboExItem* It = FItemsEx->ComboItems(I);
      const AnsiString Caption = It ? It->Caption() : AnsiString();
      // After a sort the counts agree, so the new order reaches the strings purely as captions
      // rewritten in place.
      if (L->Strings(I) != Caption) L->SetStrings(I, Caption);
    }
  }
  FSyncing = false;
  // The edit shows the chosen item's new caption.
  if (const Integer I = ItemIndex(); I >= 0 && (!Item || Item->Index() == I)) SetItemIndex(I);
  // Needed even when no string changed, as a new image or indent shows up only by repainting.
  Invalidate();
}

void TCustomComboBoxEx::StringsInserted(Integer Index) {
  FSyncing = true;
  {
    TUpdateScope<TCollection> Scope(*FItemsEx);
    TComboExItem* Item = Index >= FItemsEx->Count() ? FItemsEx->Add() : FItemsEx->Insert(Index);
    Item->SetCaption(Items()->Strings(Index));
  }
  // Cleared after the inner block, because closing the scope is what notifies the combo box;
  // cleared earlier, that notice would make ItemsExChanged write back to the strings.
  FSyncing = false;
}

void TCustomComboBoxEx::StringsDeleted(Integer Index) {
  FSyncing = true;
  // A string without a matching item needs no deletion.
  if (Index < FItemsEx->Count()) FItemsEx->Delete(Index);
  FSyncing = false;
}

void TCustomComboBoxEx::StringsReset() {
  FSyncing = true;
  {
    TUpdateScope<TCollection> Scope(*FItemsEx);
    TStrings* L = Items();
    while (FItemsEx->Count() > L->Count()) FItemsEx->Delete(FItemsEx->Count() - 1);
    while (FItemsEx->Count() < L->Count()) FItemsEx->Add();
    // Items are matched by position, so survivors keep their image, indent and data. If 5 items
    // meet 3 new strings, the last two go and the first three just take new captions.
    for (Integer I = 0; I < L->Count(); ++I) FItemsEx->ComboItems(I)->SetCaption(L->Strings(I));
  }
  FSyncing = false;
}

void TCustomComboBoxEx::SetImages(TCustomImageList* Value) {
  if (ReplaceReference(FImages, Value)) Invalidate();
}

void TCustomComboBoxEx::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) {
    // The drawing and measuring code tests this pointer, so clearing it makes the control carry on
    // as one without images.
    FImages = nullptr;
    Invalidate();
  }
}

void TCustomComboBoxEx::SetStyle(TComboBoxExStyle Value) {
  FStyleEx0 = Value;
  // Indexed by the value of TComboBoxExStyle, so the table must follow that enum's order:
  // csExDropDownList is 2 and gives csDropDownList.
  static constexpr TComboBoxStyle cBase[] = {csDropDown, csSimple, csDropDownList};
  TCustomComboBox::SetStyle(cBase[Value]);
}

void TCustomComboBoxEx::SetStyleEx(TComboBoxExStyles Value) {
  if (FStyleEx == Value) return;
  FStyleEx = Value;
  static_cast<TStringList*>(Items())->SetCaseSensitive(Value.Contains(csExCaseSensitive));
  if (Value.Contains(csExNoSizeLimit)) FControlStyle.Exclude(csFixedHeight);
  else FControlStyle.Include(csFixedHeight);
  // FStyleEx must already hold the new value here, since CanAutoSize reads it to decide whether
  // the height may be adjusted.
  AdjustSize();
  Invalidate();
}

bool TCustomComboBoxEx::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  // Without the size limit the height is the program's to choose.
  return !FStyleEx.Contains(csExNoSizeLimit) && TCustomComboBox::CanAutoSize(NewWidth, NewHeight);
}

void TCustomComboBoxEx::SetSelText(const AnsiString& Value) {
  if (!Editable()) return;
  std::u32string T = ToCodePoints(Text());
  // Positions count code points, not bytes. Negative values become 0 before the cast, which would
  // otherwise turn them into huge numbers, and Start is held to the text's end so that the
  // subtraction below cannot wrap.
  const size_t Start = std::min(size_t(std::max(0, SelStart())), T.size());
  const size_t Length = std::min(size_t(std::max(0, SelLength())), T.size() - Start);
  const std::u32string New = ToCodePoints(Value);
  T.replace(Start, Length, New);
  SetText(FromCodePoints(T));
  // Set after the text, as the position belongs to the new string. Replacing 3 characters from 1
  // in "hello" with "ipp" gives "hippo" and puts the caret at 4.
  SetSelStart(Integer(Start + New.size()));
  SetSelLength(0);
}

Integer TCustomComboBoxEx::ImageSpace(const TComboExItem* Item, bool InEdit) const {
  const Integer Image = FImages ? FImages->Width() + 2 : 0;
  // The edit ignores the item's indent. csExNoEditImage is not tested here: it hides the picture
  // but keeps its space.
  if (InEdit) return FStyleEx.Contains(csExNoEditImageIndent) ? 0 : Image;
  // With images 16 wide, an indent of 2 takes 2 * 16 + 18 = 50 pixels; without images it takes 2 *
  // 10 = 20.
  return (Item ? Item->Indent() : 0) * (FImages ? FImages->Width() : 10) + Image;
}

void TCustomComboBoxEx::DrawItemImage(TCanvas* Canvas, const TComboExItem* Item, Integer X, TRect Rect, bool Selected) {
  if (!FImages || !Item) return;
  // A negative selected image falls back to the normal one; an index outside the image list then
  // draws nothing.
  const Integer Index = Selected && Item->SelectedImageIndex() >= 0 ? Item->SelectedImageIndex() : Item->ImageIndex();
  if (Index < 0 || Index >= FImages->Count()) return;
  // Centres the image: one 16 high in a row of 20 starts 2 below the top, and one taller than the
  // row sticks out on both sides.
  const Integer Y = Rect.Top + (Rect.Height() - FImages->Height()) / 2;
  const Integer Overlay = Item->OverlayImageIndex();
  // Any other overlay value, such as the default -1, draws the plain image.
  if (Overlay >= ovOverlay0 && Overlay <= ovOverlay3)
    FImages->DrawOverlay(Canvas, X, Y, Index, TOverlay(Overlay), Enabled());
  else FImages->Draw(Canvas, X, Y, Index, Enabled());
}

void TCustomComboBoxEx::DrawListItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* C = Canvas();
  C->FillRect(Rect);
  // A string with no item yet still gets its text drawn, without image or indent.
  const TComboExItem* Item = Index < FItemsEx->Count() ? FItemsEx->ComboItems(Index) : nullptr;
  const Integer Space = ImageSpace(Item, false);
  const Integer Left = Rect.Left + 2;
  // Takes the image's own share back off Space, leaving the indent. For a row at 0, images 16 wide
  // and indent 1, Space is 34, so the image starts at 18 and the text at 36.
  DrawItemImage(C, Item, Left + Space - (FImages ? FImages->Width() + 2 : 0), Rect, State.Contains(odSelected));
  TRect T = Rect;
  T.Left = Left + Space;
  // A clear brush lets the filled row show behind the text. It is set back to solid afterwards
  // because the next row's FillRect uses the same canvas.
  C->Brush()->SetStyle(bsClear);
  AnsiString Text = Items()->Strings(Index);
  C->TextRect(T, Text, {tfSingleLine, tfVerticalCenter, tfNoPrefix});
  C->Brush()->SetStyle(bsSolid);
}

TClass TCustomComboBoxEx::GetActionLinkClass() const { return TComboBoxExActionLink::StaticClass(); }

// The room is kept even with no item chosen, so the text does not shift when one is selected.
Integer TCustomComboBoxEx::EditTextOffset() { return ImageSpace(SelectedItem(), true); }

void TCustomComboBoxEx::WMPaint(TMessage& Message) {
  TCustomComboBox::WMPaint(Message);
  // With csExNoEditImageIndent the text starts where the image would go, so the image is left out
  // as well.
  if (!FImages || FStyleEx.Contains(csExNoEditImage) || FStyleEx.Contains(csExNoEditImageIndent)) return;
  const TComboExItem* Item = SelectedItem();
  if (!Item) return;
  // A device context passed in WParam belongs to the sender and is drawn on as it is; one fetched
  // here must be released below.
  HDC DC = Message.WParam ? HDC(Message.WParam) : GetDC(FHandle);
  {
    // The inner block unbinds the canvas from the context before ReleaseDC gives it up.
    TCanvasPaintScope Scope(static_cast<TControlCanvas*>(Canvas()), DC);
    DrawItemImage(Canvas(), Item, 2, ClientRect(), true);
  }
  if (!Message.WParam) ReleaseDC(FHandle, DC);
}

}  // namespace qw
