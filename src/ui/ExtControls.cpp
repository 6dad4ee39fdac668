// Labeled edits, colour boxes, notebooks, headers, control bars and tray icons.
#include "ui/ExtControls.h"

#include <algorithm>

#include "base/Published.h"
#include "base/Strings.h"
#include "base/StringList.h"
#include "ui/ControlProps.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/ImgList.h"
#include "ui/Menus.h"

namespace qw {

// Implements a family of form controls: an edit that carries its own label, two colour pickers, a
// paged notebook, a resizable header, a bar of movable bands and a tray icon. The tables first
// publish their properties, messages and events. Several controls hold parallel state: a colour
// sits in the object slot of its list item, FPageList follows the notebook's page names, and
// FWidths follows the header's section names. List overrides keep those pairs in step, so names
// should be changed through the lists. Header and control bar drags run from mouse down through
// move to up, with the current target held in a field.
QW_CLASS_IMPL(TBoundLabel, "ExtCtrls")
QW_PUBLISHED(TCustomLabeledEdit, "ExtCtrls",
             Property("LabelPosition", &TCustomLabeledEdit::LabelPosition, &TCustomLabeledEdit::SetLabelPosition)
                 .Default(lpAbove)
                 .Unpublished(),
             Property("LabelSpacing", &TCustomLabeledEdit::LabelSpacing, &TCustomLabeledEdit::SetLabelSpacing)
                 .Default(3)
                 .Unpublished(),
             Message(CM_VISIBLECHANGED, &TCustomLabeledEdit::CMVisibleChanged),
             Message(CM_ENABLEDCHANGED, &TCustomLabeledEdit::CMEnabledChanged))
QW_PUBLISHED(TLabeledEdit, "ExtCtrls", Property("Anchors"), Property("AutoSelect"), Property("AutoSize"),
             Property("BorderStyle"), Property("CharCase"), Property("Color"), Property("Constraints"),
             Property("Enabled"), Property("Font"), Property("LabelPosition"), Property("LabelSpacing"),
             Property("MaxLength"), Property("ParentColor"), Property("ParentFont"), Property("ParentShowHint"),
             Property("PasswordChar"), Property("PopupMenu"), Property("ReadOnly"), Property("ShowHint"),
             Property("TabOrder"), Property("TabStop"), Property("Text"), Property("Visible"), Event("OnChange"),
             Event("OnClick"), Event("OnDblClick"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"),
             Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"))
#define QW_COLOR_BOX_PUBLISHED(B)                                                                           \
  Property("DefaultColorColor", &B::DefaultColorColor, &B::SetDefaultColorColor).As(TypeInfoTColor()).Unpublished(), \
      Property("NoneColorColor", &B::NoneColorColor, &B::SetNoneColorColor).As(TypeInfoTColor()).Unpublished(),     \
      Property("Selected", &B::Selected, &B::SetSelected).As(TypeInfoTColor()).Unpublished(),                       \
      Property("Style", &B::Style, &B::SetStyle).Unpublished()
QW_PUBLISHED(TCustomColorBox, "ExtCtrls", QW_COLOR_BOX_PUBLISHED(TCustomColorBox))
QW_PUBLISHED(TColorBox, "ExtCtrls", Property("Align"), Property("DefaultColorColor"), Property("NoneColorColor"),
             Property("Selected"), Property("Style"),
             Property("Color"), Property("DropDownCount"), Property("ItemHeight"), Property("ParentColor"),
             QW_CONTROL_PROPS, QW_TAB_PROPS(true), Event("OnChange"), Event("OnCloseUp"), Event("OnDropDown"),
             Event("OnEnter"), Event("OnExit"), Event("OnGetColors", &TColorBox::OnGetColors), Event("OnSelect"))
QW_PUBLISHED(TCustomColorListBox, "ExtCtrls", QW_COLOR_BOX_PUBLISHED(TCustomColorListBox))
QW_PUBLISHED(TColorListBox, "ExtCtrls", Property("Align"), Property("DefaultColorColor"), Property("NoneColorColor"),
             Property("Selected"), Property("Style"), Property("BorderStyle"),
             Property("Color"), Property("ItemHeight"), Property("ParentColor"), QW_CONTROL_PROPS,
             QW_TAB_PROPS(true), Event("OnClick"), Event("OnDblClick"), Event("OnEnter"), Event("OnExit"),
             Event("OnGetColors", &TColorListBox::OnGetColors))
QW_PUBLISHED(TPage, "ExtCtrls", Property("Caption", &TPage::Caption, &TPage::SetCaption), Property("Height"),
             Property("Left"), Property("Top"), Property("Width"), QW_MOUSE_EVENTS)
QW_PUBLISHED(TNotebook, "ExtCtrls", Property("ActivePage", &TNotebook::ActivePage, &TNotebook::SetActivePage),
             Property("Align"), Property("Anchors"), Property("Color"), Property("Constraints"), Property("Enabled"),
             Property("Font"), Property("PageIndex", &TNotebook::PageIndex, &TNotebook::SetPageIndex).Default(0),
             Property("Pages", &TNotebook::Pages, &TNotebook::SetPages), Property("ParentColor"),
             Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"),
             Property("TabOrder"), Property("TabStop"), Property("Visible"), QW_MOUSE_EVENTS,
             Event("OnPageChanged", &TNotebook::OnPageChanged))
QW_PUBLISHED(THeader, "ExtCtrls", Property("Align"), Property("Anchors"),
             Property("AllowResize", &THeader::AllowResize, &THeader::SetAllowResize).Default(true),
             Property("BorderStyle", &THeader::BorderStyle, &THeader::SetBorderStyle).Default(bsSingle),
             Property("Constraints"), Property("Enabled"), Property("Font"), Property("ParentFont"),
             Property("ParentShowHint"), Property("PopupMenu"),
             Property("Sections", &THeader::Sections, &THeader::SetSections), Property("ShowHint"),
             Property("TabOrder"), Property("TabStop"), Property("Visible"), QW_MOUSE_EVENTS,
             Event("OnSized", &THeader::OnSized), Event("OnSizing", &THeader::OnSizing))
QW_PUBLISHED(TCustomControlBar, "ExtCtrls",
             Property("AutoDock", &TCustomControlBar::AutoDock, &TCustomControlBar::SetAutoDock).Default(true).Unpublished(),
             Property("AutoDrag", &TCustomControlBar::AutoDrag, &TCustomControlBar::SetAutoDrag).Default(true).Unpublished(),
             Property("CornerEdge", &TCustomControlBar::CornerEdge, &TCustomControlBar::SetCornerEdge)
                 .Default(ceMedium)
                 .Unpublished(),
             Property("GradientEndColor", &TCustomControlBar::GradientEndColor, &TCustomControlBar::SetGradientEndColor)
                 .As(TypeInfoTColor())
                 .Unpublished(),
             Property("GradientStartColor", &TCustomControlBar::GradientStartColor,
                      &TCustomControlBar::SetGradientStartColor)
                 .As(TypeInfoTColor())
                 .Unpublished(),
             Property("Picture", &TCustomControlBar::Picture, &TCustomControlBar::SetPicture).Unpublished(),
             Property("RowSize", &TCustomControlBar::RowSize, &TCustomControlBar::SetRowSize).Default(26).Unpublished(),
             Property("RowSnap", &TCustomControlBar::RowSnap, &TCustomControlBar::SetRowSnap).Default(true).Unpublished())
QW_PUBLISHED(TControlBar, "ExtCtrls", Property("Align"), Property("AutoDock"), Property("AutoDrag"),
             Property("AutoSize"), Property("Color"), Property("CornerEdge"), Property("GradientEndColor"),
             Property("GradientStartColor"), Property("ParentColor"), Property("Picture"), Property("RowSize"),
             Property("RowSnap"), QW_CONTROL_PROPS, QW_TAB_PROPS(false), QW_MOUSE_EVENTS,
             Event("OnBandDrag", &TControlBar::OnBandDrag), Event("OnBandInfo", &TControlBar::OnBandInfo),
             Event("OnBandMove", &TControlBar::OnBandMove), Event("OnBandPaint", &TControlBar::OnBandPaint),
             Event("OnBeginBandMove", &TControlBar::OnBeginBandMove),
             Event("OnEndBandMove", &TControlBar::OnEndBandMove), Event("OnPaint", &TControlBar::OnPaint),
             Event("OnResize"))
QW_CLASS_IMPL(TCustomTrayIcon, "ExtCtrls")
QW_PUBLISHED(TTrayIcon, "ExtCtrls",
             Property("Animate", &TTrayIcon::Animate, &TTrayIcon::SetAnimate).Default(false),
             Property("AnimateInterval", &TTrayIcon::AnimateInterval, &TTrayIcon::SetAnimateInterval).Default(1000),
             Property("BalloonFlags", &TTrayIcon::BalloonFlags, &TTrayIcon::SetBalloonFlags).Default(bfNone),
             Property("BalloonHint", &TTrayIcon::BalloonHint, &TTrayIcon::SetBalloonHint),
             Property("BalloonTimeout", &TTrayIcon::BalloonTimeout, &TTrayIcon::SetBalloonTimeout).Default(3000),
             Property("BalloonTitle", &TTrayIcon::BalloonTitle, &TTrayIcon::SetBalloonTitle),
             Property("Hint", &TTrayIcon::Hint, &TTrayIcon::SetHint), Property("Icon", &TTrayIcon::Icon, &TTrayIcon::SetIcon),
             Property("IconIndex", &TTrayIcon::IconIndex, &TTrayIcon::SetIconIndex).Default(0),
             Property("Icons", &TTrayIcon::Icons, &TTrayIcon::SetIcons),
             Property("PopupMenu", &TTrayIcon::PopupMenu, &TTrayIcon::SetPopupMenu),
             Property("Visible", &TTrayIcon::Visible, &TTrayIcon::SetVisible).Default(false),
             Event("OnAnimate", &TTrayIcon::OnAnimate), Event("OnBalloonClick", &TTrayIcon::OnBalloonClick),
             Event("OnClick", &TTrayIcon::OnClick), Event("OnDblClick", &TTrayIcon::OnDblClick),
             Event("OnMouseDown", &TTrayIcon::OnMouseDown), Event("OnMouseMove", &TTrayIcon::OnMouseMove),
             Event("OnMouseUp", &TTrayIcon::OnMouseUp))

// ---- Labeled edit

TBoundLabel::TBoundLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
  SetName("SubLabel");
  // Marks the label as part of the edit that owns it, so streaming does not treat it as a separate
  // component of the form.
  SetSubComponent(true);
}

TCustomLabeledEdit::TCustomLabeledEdit(TComponent* AOwner) : TCustomEdit(AOwner) { SetupInternalLabel(); }

TCustomLabeledEdit::~TCustomLabeledEdit() {
  // The notification is withdrawn first, so deleting the label does not call back into an edit
  // that is being destroyed. A label freed earlier was already set to null by Notification, which
  // prevents a second delete.
  if (FEditLabel) {
    FEditLabel->RemoveFreeNotification(this);
    delete FEditLabel;
  }
}

// Does nothing when a label exists, so a repeated call cannot leak one. The free notification
// registered here is what lets Notification clear FEditLabel if other code frees the label, and
// the focus control ties the label's accelerator key to the edit.
void TCustomLabeledEdit::SetupInternalLabel() {
  if (FEditLabel) return;
  FEditLabel = new TBoundLabel(this);
  FEditLabel->FreeNotification(this);
  FEditLabel->SetFocusControl(this);
  PlaceLabel();
}

void TCustomLabeledEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  // Drops the pointer as soon as the label goes away; the methods here that use the label test it
  // for null.
  if (AComponent == FEditLabel && Operation == opRemove) FEditLabel = nullptr;
}

// Works in the parent's coordinates, since the label is a sibling of the edit and not its child.
// For an edit at (100, 50) sized 121x21, a 60x13 label and spacing 3: above gives (100, 34), below
// (100, 74), left (37, 54) and right (224, 54). The side positions centre the label vertically
// through the halved height difference, (21 - 13) / 2 = 4.
void TCustomLabeledEdit::PlaceLabel() {
  if (!FEditLabel) return;
  TPoint P;
  switch (FLabelPosition) {
    case lpAbove: P = TPoint(Left(), Top() - FEditLabel->Height() - FLabelSpacing); break;
    case lpBelow: P = TPoint(Left(), Top() + Height() + FLabelSpacing); break;
    case lpLeft:
      P = TPoint(Left() - FEditLabel->Width() - FLabelSpacing, Top() + (Height() - FEditLabel->Height()) / 2);
      break;
    case lpRight: P = TPoint(Left() + Width() + FLabelSpacing, Top() + (Height() - FEditLabel->Height()) / 2); break;
  }
  FEditLabel->SetBounds(P.X, P.Y, FEditLabel->Width(), FEditLabel->Height());
}

void TCustomLabeledEdit::SetLabelPosition(TLabelPosition Value) {
  FLabelPosition = Value;
  PlaceLabel();
}

void TCustomLabeledEdit::SetLabelSpacing(Integer Value) {
  FLabelSpacing = Value;
  PlaceLabel();
}

void TCustomLabeledEdit::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Must follow the inherited call, because PlaceLabel reads the edit's new position and size.
  PlaceLabel();
}

void TCustomLabeledEdit::SetParent(TWinControl* AParent) {
  TCustomEdit::SetParent(AParent);
  // The label has to live in the same parent as the edit for PlaceLabel's coordinates to hold, so
  // it moves along whenever the edit is given another parent.
  if (FEditLabel) {
    FEditLabel->SetParent(AParent);
    FEditLabel->SetVisible(Visible());
  }
}

void TCustomLabeledEdit::SetName(const AnsiString& Value) {
  // Decided before the rename, while Name() still returns the old name. A caption that is empty or
  // equals the old name follows the new one; one set by hand stays. Renaming Edit1 to PriceEdit
  // turns the caption "Edit1" into "PriceEdit" but leaves "Price:" alone.
  const bool Follow = FEditLabel && (FEditLabel->Caption().empty() || FEditLabel->Caption() == Name());
  TCustomEdit::SetName(Value);
  if (Follow) FEditLabel->SetCaption(Value);
  // The edit's text does not take its name (the label does).
  if (Text() == Value) SetText("");
}

// Hiding the edit does not hide a sibling, so the state is passed on by hand. The inherited
// handler runs first, then the label copies the edit's current visibility.
void TCustomLabeledEdit::CMVisibleChanged(TMessage& Message) {
  InheritedMessage(TCustomLabeledEdit::StaticClass(), &Message);
  if (FEditLabel) FEditLabel->SetVisible(Visible());
}

void TCustomLabeledEdit::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TCustomLabeledEdit::StaticClass(), &Message);
  // Greys or restores the label together with the edit, for the same reason as with visibility.
  if (FEditLabel) FEditLabel->SetEnabled(Enabled());
}

// ---- Colour boxes

namespace {

constexpr TColor cStandardColors[] = {clBlack, clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                                      clSilver, clRed,   clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
constexpr TColor cExtendedColors[] = {clMoneyGreen, clSkyBlue, clCream, clMedGray};
// Doubles as the marker of the custom row: IndexOfColor compares item texts with it to skip that
// row.
constexpr char cCustomCaption[] = "Custom...";

// The colour itself is packed into the object pointer, so these pointers must never be
// dereferenced or freed. Going through NativeInt keeps the sign, which negative system colours
// need to survive the way back through ObjectColor.
TObject* ColorObject(TColor C) { return reinterpret_cast<TObject*>(NativeInt(C)); }
TColor ObjectColor(TObject* O) { return TColor(NativeInt(reinterpret_cast<NativeInt>(O))); }

AnsiString ColorName(TColor C, bool Pretty) {
  AnsiString Name = ColorToString(C);
  // With pretty names clRed becomes "Red". A text without the prefix, such as the number of an
  // unnamed colour, is left whole.
  if (Pretty && Name.starts_with("cl")) Name.erase(0, 2);
  return Name;
}

/// The colour list's colour at Index; chosen is the colour of ItemIndex or NoColorSelected.
TColor ColorAt(TStrings* Items, Integer Index) { return ObjectColor(Items->Objects(Index)); }

// Returns the first row with this colour, or -1. The custom row is passed over because it starts
// out holding clBlack: a search for black would otherwise stop at row 0 instead of the real black
// entry.
Integer IndexOfColor(TStrings* Items, TColor Color) {
  for (Integer I = 0; I < Items->Count(); ++I)
    if (ColorAt(Items, I) == Color && Items->Strings(I) != cCustomCaption) return I;
  return -1;
}

// Paints one row for both colour controls: background, then a square swatch, then the name. In a
// row 16 high the swatch side is 12, the box starts 2 pixels in from the left and top, and the
// text starts 18 pixels from the row's left edge.
void DrawColorItem(TCanvas* Canvas, TStrings* Items, Integer Index, TRect Rect, TOwnerDrawState State,
                   TColor DefaultColor, TColor NoneColor) {
  const bool Selected = State.Contains(odSelected);
  Canvas->Brush()->SetColor(Selected ? clHighlight : clWindow);
  Canvas->FillRect(Rect);
  TColor Swatch = ColorAt(Items, Index);
  if (Swatch == clDefault) Swatch = DefaultColor;
  else if (Swatch == clNone) Swatch = NoneColor;
  const Integer Side = Rect.Height() - 4;
  const TRect Box(Rect.Left + 2, Rect.Top + 2, Rect.Left + 2 + Side, Rect.Top + 2 + Side);
  Canvas->Brush()->SetColor(Swatch);
  Canvas->Pen()->SetColor(Selected ? clHighlightText : clBlack);
  Canvas->Rectangle(Box);
  // A clear brush lets the name be drawn without filling a box behind it. The solid style is put
  // back at the end because the canvas is reused for the next row.
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Font()->SetColor(Selected ? clHighlightText : clWindowText);
  const AnsiString& Text = Items->Strings(Index);
  Canvas->TextOut(Box.Right + 4, Rect.Top + (Rect.Height() - Canvas->TextHeight(Text)) / 2, Text);
  Canvas->Brush()->SetStyle(bsSolid);
}

/// The colour dialog's answer, starting from Color; false when cancelled.
bool AskColor(TComponent* Owner, TColor& Color) {
  TColorDialog Dialog(Owner);
  Dialog.SetColor(Color);
  // Color is written only after the dialog is accepted, so a cancelled dialog leaves the caller's
  // value as it was.
  if (!Dialog.Execute()) return false;
  Color = Dialog.Color();
  return true;
}

// The custom, none, default and pretty-name options are off until a caller sets them.
TColorBoxStyle DefaultColorBoxStyle() {
  TColorBoxStyle S;
  S.Include(cbStandardColors);
  S.Include(cbExtendedColors);
  S.Include(cbSystemColors);
  return S;
}

}  // namespace

// Refills the list from the style flags. The two colour parameters are unnamed because rows hold
// clDefault and clNone themselves, and their substitutes are looked up when drawing.
void ListColors(TColorBoxStyle Style, TColor, TColor, TStrings* Into) {
  const bool Pretty = Style.Contains(cbPrettyNames);
  Into->BeginUpdate();
  Into->Clear();
  // The custom row has to come first: SetSelected, PickCustomColor, Select and DblClick all
  // address it as index 0. Black is its colour until another is picked.
  if (Style.Contains(cbCustomColor)) Into->AddObject(cCustomCaption, ColorObject(clBlack));
  if (Style.Contains(cbStandardColors))
    for (TColor C : cStandardColors) Into->AddObject(ColorName(C, Pretty), ColorObject(C));
  if (Style.Contains(cbExtendedColors))
    for (TColor C : cExtendedColors) Into->AddObject(ColorName(C, Pretty), ColorObject(C));
  if (Style.Contains(cbSystemColors))
    GetColorValues([&](const AnsiString& Name) {
      const TColor C = StringToColor(Name);
      // System colours are negative TColor values, so this test keeps them and drops the plain RGB
      // names already covered by the constant tables. clNone and clDefault have style flags of
      // their own below and would otherwise risk being listed twice.
      if (C < 0 && C != clNone && C != clDefault) Into->AddObject(ColorName(C, Pretty), ColorObject(C));
    });
  if (Style.Contains(cbIncludeNone)) Into->AddObject(ColorName(clNone, Pretty), ColorObject(clNone));
  if (Style.Contains(cbIncludeDefault)) Into->AddObject(ColorName(clDefault, Pretty), ColorObject(clDefault));
  Into->EndUpdate();
}

TCustomColorBox::TCustomColorBox(TComponent* AOwner) : TCustomComboBox(AOwner), FStyle(DefaultColorBoxStyle()) {
  // Qualified because this class has its own SetStyle, which takes colour options. Owner drawing
  // is what routes each row to DrawListItem.
  TCustomComboBox::SetStyle(csOwnerDrawFixed);
  PopulateList();
}

// Refilling clears the list, so the selection is remembered as a colour and not as an index, which
// may mean another row afterwards. If the colour is no longer listed, it goes to the custom row
// when there is one; otherwise nothing is selected.
void TCustomColorBox::PopulateList() {
  const TColor Keep = Selected();
  ListColors(FStyle, FDefaultColor, FNoneColor, Items());
  // The handler runs after the built-in colours are in and before the selection is restored, so a
  // colour it adds can be selected again.
  OnGetColors(this, Items());
  if (Keep != NoColorSelected) SetSelected(Keep);
}

void TCustomColorBox::Loaded() {
  TCustomComboBox::Loaded();
  // The constructor filled the list before any handler could be attached. Filling it again after
  // streaming gives OnGetColors its chance to add colours.
  PopulateList();
}

void TCustomColorBox::SetStyle(TColorBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  PopulateList();
}

TColor TCustomColorBox::Colors(Integer Index) const { return ColorAt(Items(), Index); }
AnsiString TCustomColorBox::ColorNames(Integer Index) const { return Items()->Strings(Index); }

// With no row selected the answer is NoColorSelected, which PopulateList and SetSelected both
// treat as no choice.
TColor TCustomColorBox::Selected() const {
  const Integer I = ItemIndex();
  return I < 0 ? NoColorSelected : ColorAt(Items(), I);
}

void TCustomColorBox::SetSelected(TColor Value) {
  Integer I = IndexOfColor(Items(), Value);
  if (I < 0 && FStyle.Contains(cbCustomColor) && Value != NoColorSelected) {
    Items()->SetObjects(0, ColorObject(Value));
    I = 0;
  }
  SetItemIndex(I);
}

void TCustomColorBox::SetDefaultColorColor(TColor Value) {
  FDefaultColor = Value;
  // A repaint is enough here: rows store the clDefault marker, and DrawColorItem looks up the
  // substitute each time it paints.
  Invalidate();
}

void TCustomColorBox::SetNoneColorColor(TColor Value) {
  FNoneColor = Value;
  Invalidate();
}

// Requires the custom row to be present at index 0, which the caller checks. The dialog opens on
// the row's current colour, and a cancel changes nothing and returns false.
bool TCustomColorBox::PickCustomColor() {
  TColor C = ColorAt(Items(), 0);
  if (!AskColor(this, C)) return false;
  Items()->SetObjects(0, ColorObject(C));
  Invalidate();
  return true;
}

void TCustomColorBox::Select() {
  // The dialog comes before the inherited call, so a select handler already sees the picked
  // colour. After a cancel the inherited call still runs, with the row's earlier colour.
  if (FStyle.Contains(cbCustomColor) && ItemIndex() == 0) PickCustomColor();
  TCustomComboBox::Select();
}

void TCustomColorBox::DrawListItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  // An assigned OnDrawItem handler replaces the built-in swatch drawing completely.
  if (OnDrawItem) return TCustomComboBox::DrawListItem(Index, Rect, State);
  DrawColorItem(Canvas(), Items(), Index, Rect, State, FDefaultColor, FNoneColor);
}

TCustomColorListBox::TCustomColorListBox(TComponent* AOwner)
    : TCustomListBox(AOwner), FStyle(DefaultColorBoxStyle()) {
  TCustomListBox::SetStyle(lbOwnerDrawFixed);
  PopulateList();
}

// Follows the same steps as the colour box: remember the colour, refill, let the handler add,
// restore. The order matters for the same reasons.
void TCustomColorListBox::PopulateList() {
  const TColor Keep = Selected();
  ListColors(FStyle, FDefaultColor, FNoneColor, Items());
  OnGetColors(this, Items());
  if (Keep != NoColorSelected) SetSelected(Keep);
}

void TCustomColorListBox::Loaded() {
  TCustomListBox::Loaded();
  PopulateList();
}

void TCustomColorListBox::SetStyle(TColorBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  PopulateList();
}

TColor TCustomColorListBox::Colors(Integer Index) const { return ColorAt(Items(), Index); }
AnsiString TCustomColorListBox::ColorNames(Integer Index) const { return Items()->Strings(Index); }

TColor TCustomColorListBox::Selected() const {
  const Integer I = ItemIndex();
  return I < 0 ? NoColorSelected : ColorAt(Items(), I);
}

// Uses the same rule as the colour box, so an unlisted colour lands in row 0 only when the custom
// row is enabled.
void TCustomColorListBox::SetSelected(TColor Value) {
  Integer I = IndexOfColor(Items(), Value);
  if (I < 0 && FStyle.Contains(cbCustomColor) && Value != NoColorSelected) {
    Items()->SetObjects(0, ColorObject(Value));
    I = 0;
  }
  SetItemIndex(I);
}

void TCustomColorListBox::SetDefaultColorColor(TColor Value) {
  FDefaultColor = Value;
  Invalidate();
}

void TCustomColorListBox::SetNoneColorColor(TColor Value) {
  FNoneColor = Value;
  Invalidate();
}

bool TCustomColorListBox::PickCustomColor() {
  TColor C = ColorAt(Items(), 0);
  if (!AskColor(this, C)) return false;
  Items()->SetObjects(0, ColorObject(C));
  Invalidate();
  return true;
}

void TCustomColorListBox::DblClick() {
  // A single click merely selects the custom row; the double click is what opens the dialog, and
  // it does so before the inherited handler runs.
  if (FStyle.Contains(cbCustomColor) && ItemIndex() == 0) PickCustomColor();
  TCustomListBox::DblClick();
}

void TCustomColorListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) return TCustomListBox::DrawItem(Index, Rect, State);
  DrawColorItem(Canvas(), Items(), Index, Rect, State, FDefaultColor, FNoneColor);
}

// ---- Notebook

/// The page names of a notebook: adding, inserting and deleting a name makes and frees its page.
class TPageList : public TStringList {
public:
  // Keeps a plain back pointer without owning the notebook. The notebook is still under
  // construction at this point, so it must only be stored here, not used.
  explicit TPageList(TNotebook* Notebook) : FNotebook(Notebook) {}

protected:
  void InsertItem(Integer Index, const AnsiString& S, TObject* AObject) override {
    TStringList::InsertItem(Index, S, AObject);
    // While the form is loading, names arrive without pages, and ReadState makes the pages later.
    // At other times the page is made at the same index as its name.
    if (!FNotebook->ComponentState().Contains(csLoading)) FNotebook->InsertPage(Index, S);
  }
  void Put(Integer Index, const AnsiString& S) override {
    TStringList::Put(Index, S);
    FNotebook->Page(Index)->SetCaption(S);
  }

public:
  void Delete(Integer Index) override {
    // The name goes first because DeletePage can activate another page and fire OnPageChanged. A
    // handler reading ActivePage then needs names and pages to agree on the index.
    TStringList::Delete(Index);
    FNotebook->DeletePage(Index);
  }
  // Deletes one by one so that each page is freed with its name. Going from the end keeps earlier
  // indexes valid. With page 2 of three active, page 1 and then page 0 become active on the way,
  // and the index ends at -1.
  void Clear() override {
    while (Count() > 0) Delete(Count() - 1);
  }

private:
  TNotebook* FNotebook;
};

TPage::TPage(TComponent* AOwner) : TCustomControl(AOwner) {
  // A page starts hidden and is shown by SetPageIndex when it becomes active. Every page fills the
  // notebook, so only the visible one may cover the area.
  SetVisible(false);
  FControlStyle.Include(csAcceptsControls);
  SetAlign(alClient);
}

void TPage::Paint() {
  // The dashed outline is a design-time aid; at run time a page draws nothing of its own. The pen
  // and brush are set back to solid after use.
  if (!ComponentState().Contains(csDesigning)) return;
  Canvas()->Pen()->SetStyle(psDash);
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->Rectangle(0, 0, Width(), Height());
  Canvas()->Pen()->SetStyle(psSolid);
  Canvas()->Brush()->SetStyle(bsSolid);
}

TNotebook::TNotebook(TComponent* AOwner) : TCustomControl(AOwner), FPages(std::make_unique<TPageList>(this)) {
  SetBounds(0, 0, 150, 150);
  FControlStyle.Include(csAcceptsControls);
  // Adding the name also creates its page through the list's InsertItem, so index 0 is valid for
  // the next line.
  FPages->Add("Default");
  SetPageIndex(0);
}

TNotebook::~TNotebook() {
  // The pages are children the notebook owns; the component frees them.
  FPageList.clear();
}

// Makes the page only; the name must already be in FPages or be added by the caller, as both lists
// share one index.
TPage* TNotebook::InsertPage(Integer Index, const AnsiString& Caption) {
  auto* P = new TPage(this);
  P->SetCaption(Caption);
  P->SetParent(this);
  FPageList.insert(FPageList.begin() + Index, P);
  // Keeps the same page active when one is inserted at or before it: with page 1 active, inserting
  // at 0 makes the active index 2. The size test exempts the very first page, as there was no
  // earlier page to shift.
  if (FPageIndex >= Index && FPageList.size() > 1) ++FPageIndex;
  return P;
}

void TNotebook::DeletePage(Integer Index) {
  // The checked access throws for a bad index before the page list is changed.
  TPage* P = FPageList.at(size_t(Index));
  FPageList.erase(FPageList.begin() + Index);
  Free(P);  // a control on it may be the one whose click deletes it
  if (FPageIndex == Index) {
    // Resetting to -1 keeps SetPageIndex from returning early when the replacement has the same
    // number. Deleting active page 2 of four shows the old page 3 at index 2; deleting active page
    // 3 falls back to 2. With no page left the index stays -1 and no event fires.
    FPageIndex = -1;
    if (!FPageList.empty()) SetPageIndex(std::min<Integer>(Index, PageCount() - 1));
  } else if (FPageIndex > Index) {
    // The active page itself did not change, only its position, so there is no event.
    --FPageIndex;
  }
}

void TNotebook::SetPages(TStrings* Value) { FPages->Assign(Value); }

// An index out of range or already active is ignored without an event. Otherwise exactly one page
// is made visible, and FPageIndex is stored before OnPageChanged so that a handler reads the new
// page.
void TNotebook::SetPageIndex(Integer Value) {
  if (Value < 0 || Value >= PageCount() || Value == FPageIndex) return;
  for (Integer I = 0; I < PageCount(); ++I) FPageList[size_t(I)]->SetVisible(I == Value);
  FPageIndex = Value;
  OnPageChanged(this);
}

AnsiString TNotebook::ActivePage() const { return FPageIndex < 0 ? AnsiString() : FPages->Strings(FPageIndex); }

// A name that is not in the list gives -1, which SetPageIndex ignores, so the current page stays.
void TNotebook::SetActivePage(const AnsiString& Value) { SetPageIndex(FPages->IndexOf(Value)); }

// Reports the controls on the pages but not the pages themselves, which are rebuilt from the list
// of names.
void TNotebook::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TPage* P : FPageList)
    for (Integer I = 0; I < P->ControlCount(); ++I) Proc(P->Controls(I));
}

void TNotebook::ReadState(TReader* Reader) {
  TCustomControl::ReadState(Reader);
  // Pages named in the stream get their pages now (the list was filled while loading).
  while (PageCount() < FPages->Count()) InsertPage(PageCount(), FPages->Strings(PageCount()));
}

void NotebookHandlesNeeded(TNotebook* Notebook) {
  // A null notebook is accepted. Handles are forced for the hidden pages as well, not just for the
  // active one.
  if (!Notebook) return;
  for (Integer I = 0; I < Notebook->PageCount(); ++I) Notebook->Page(I)->HandleNeeded();
}

// ---- Header

namespace {

constexpr Integer cDefaultSectionWidth = 50;
// Pixels on either side of a section edge that still grab it: an edge at 50 answers to X from 48
// to 52.
constexpr Integer cEdgeReach = 2;

/// Keeps a section width per name as the list of names changes.
class THeaderSections : public TStringList {
public:
  // Holds a reference to the header's own width vector, which must outlive this list. The
  // overrides keep one width per name, so any index valid in the list is valid in the vector.
  explicit THeaderSections(std::vector<Integer>& Widths, TControl* Header) : FWidths(Widths), FHeader(Header) {}
  void Delete(Integer Index) override {
    // The list is changed before the widths, so an index it rejects by throwing leaves the widths
    // untouched.
    TStringList::Delete(Index);
    FWidths.erase(FWidths.begin() + Index);
    FHeader->Invalidate();
  }
  void Clear() override {
    TStringList::Clear();
    FWidths.clear();
    FHeader->Invalidate();
  }

protected:
  void InsertItem(Integer Index, const AnsiString& S, TObject* AObject) override {
    TStringList::InsertItem(Index, S, AObject);
    // A new section always begins at the default width, inserted at the same index as its name so
    // that later sections keep theirs.
    FWidths.insert(FWidths.begin() + Index, cDefaultSectionWidth);
    FHeader->Invalidate();
  }

private:
  std::vector<Integer>& FWidths;
  TControl* FHeader;
};

}  // namespace

THeader::THeader(TComponent* AOwner)
    : TCustomControl(AOwner), FSections(std::make_unique<THeaderSections>(FWidths, this)) {
  SetBounds(0, 0, 250, 25);
}

THeader::~THeader() = default;

void THeader::SetSections(TStrings* Value) { FSections->Assign(Value); }

Integer THeader::SectionWidth(Integer Index) const {
  if (Index < 0 || Index >= Integer(FWidths.size())) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FWidths[size_t(Index)];
}

void THeader::SetSectionWidth(Integer Index, Integer Value) {
  // Called only for its range check, which throws before the write below can go out of bounds.
  SectionWidth(Index);
  FWidths[size_t(Index)] = std::max(Value, 0);
  Invalidate();
}

void THeader::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  Invalidate();
}

// Returns the section whose right edge lies near X, or -1. With widths 50, 50 and 80, X = 99 is
// one pixel from the edge at 100 and gives section 1. When several edges are within reach, the
// leftmost wins.
Integer THeader::EdgeAt(Integer X) const {
  Integer Edge = 0;
  for (size_t I = 0; I < FWidths.size(); ++I) {
    Edge += FWidths[I];
    if (std::abs(X - Edge) <= cEdgeReach) return Integer(I);
  }
  return -1;
}

void THeader::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(ClientRect());
  C->Font()->Assign(Font());
  Integer X = 0;
  for (Integer I = 0; I < FSections->Count(); ++I) {
    // The last section takes the rest of the header.
    const Integer Right = I + 1 == FSections->Count() ? std::max(Width(), X + FWidths[size_t(I)]) : X + FWidths[size_t(I)];
    TRect R(X, 0, Right, Height());
    Frame3D(C, R, clBtnHighlight, clBtnShadow, 1);
    C->Brush()->SetStyle(bsClear);
    const AnsiString& Text = FSections->Strings(I);
    C->TextRect(R, R.Left + 3, (Height() - C->TextHeight(Text)) / 2, Text);
    C->Brush()->SetStyle(bsSolid);
    X = Right;
  }
  // The border is drawn last, so it lies over the section frames.
  if (FBorderStyle == bsSingle) {
    C->Brush()->SetColor(clWindowFrame);
    C->FrameRect(ClientRect());
  }
}

void THeader::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && FAllowResize) {
    FSizing = EdgeAt(X);
    // Stores the pointer position at which the width would be zero, so the grab offset is
    // preserved. Pressing at X = 101 on a section 50 wide gives 51; moving to 121 then gives a
    // width of 70, exactly the 20 pixels moved.
    if (FSizing >= 0) FSizeStart = X - FWidths[size_t(FSizing)];
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void THeader::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FSizing >= 0) {
    // Dragging left past the section's start stops at zero and never gives a negative width.
    // Sizing is called before the width is stored, so SectionWidth still returns the old value
    // during that call.
    const Integer W = std::max(X - FSizeStart, 0);
    Sizing(FSizing, W);
    FWidths[size_t(FSizing)] = W;
    Invalidate();
  }
  // The split cursor stays on during a drag even when the pointer has left the edge, as happens
  // once the width is held at zero.
  SetCursor(FAllowResize && (FSizing >= 0 || EdgeAt(X) >= 0) ? crHSplit : crDefault);
  TCustomControl::MouseMove(Shift, X, Y);
}

void THeader::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FSizing >= 0) {
    const Integer Section = FSizing;
    // Sizing ends before Sized is called, so mouse moves that arrive while a handler runs do not
    // resize the section further.
    FSizing = -1;
    Sized(Section, FWidths[size_t(Section)]);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---- Control bar

namespace {

constexpr Integer cGrabber = 11;   // the grabber's width before a band's control
constexpr Integer cBandEdge = 2;   // the frame around a band

}  // namespace

TCustomControlBar::TCustomControlBar(TComponent* AOwner)
    : TCustomControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  FControlStyle.Include(csAcceptsControls);
  SetBounds(0, 0, 100, 50);
  SetAlign(alTop);
}

TCustomControlBar::~TCustomControlBar() = default;

void TCustomControlBar::SetCornerEdge(TCornerEdge Value) {
  FCornerEdge = Value;
  Invalidate();
}

void TCustomControlBar::SetGradientStartColor(TColor Value) {
  FGradientStart = Value;
  Invalidate();
}

void TCustomControlBar::SetGradientEndColor(TColor Value) {
  FGradientEnd = Value;
  Invalidate();
}

void TCustomControlBar::SetPicture(TPicture* Value) {
  FPicture->Assign(Value);
  Invalidate();
}

void TCustomControlBar::SetRowSize(Integer Value) {
  // The row size is a divisor in the layout and drag code, so it must be at least 1. Realign then
  // places the bands in rows of the new size.
  FRowSize = std::max(Value, 1);
  Realign();
}

// Works out the space a band takes around its control. With a row size of 26, a 100x22 control has
// insets of 13 on the left and 2 elsewhere, a preferred width of 115 and (22 + 4 + 25) / 26 = 1
// row; a height of 23 needs 2 rows. OnBandInfo comes last, so a handler can replace these
// defaults.
void TCustomControlBar::GetControlInfo(TControl* AControl, TRect& Insets, Integer& PreferredSize, Integer& RowCount) {
  Insets = TRect(cGrabber + cBandEdge, cBandEdge, cBandEdge, cBandEdge);
  PreferredSize = AControl->Width() + Insets.Left + Insets.Right;
  RowCount = std::max(1, (AControl->Height() + Insets.Top + Insets.Bottom + FRowSize - 1) / FRowSize);
  OnBandInfo(this, AControl, Insets, PreferredSize, RowCount);
}

// Grows the control's bounds by its insets: a 100x22 control at (13, 2) has the band (0, 0) to
// (115, 26). The preferred size and row count play no part here.
TRect TCustomControlBar::BandRect(TControl* Control) {
  TRect Insets;
  Integer Preferred = 0, Rows = 1;
  GetControlInfo(Control, Insets, Preferred, Rows);
  return TRect(Control->Left() - Insets.Left, Control->Top() - Insets.Top, Control->Left() + Control->Width() + Insets.Right,
               Control->Top() + Control->Height() + Insets.Bottom);
}

void TCustomControlBar::StickControls() {
  // Moving a child makes the bar align its controls again, which leads back here. The flag stops
  // that recursion while positions are half updated.
  if (FArranging) return;
  FArranging = true;
  // Bands sorted by row (from their top), then from the left; each row starts at the left.
  std::vector<TControl*> Bands;
  for (Integer I = 0; I < ControlCount(); ++I)
    if (Controls(I)->Visible() || ComponentState().Contains(csDesigning)) Bands.push_back(Controls(I));
  // Takes off the band edge before dividing, so a control at Top 28 with rows of 26 is in row (28
  // - 2) / 26 = 1. A control above the bar counts as row 0.
  auto RowOf = [&](TControl* C) { return std::max(0, (C->Top() - cBandEdge) / FRowSize); };
  // Bands with the same row and left position keep their child order, so repeated layouts do not
  // swap them.
  std::stable_sort(Bands.begin(), Bands.end(), [&](TControl* A, TControl* B) {
    return RowOf(A) != RowOf(B) ? RowOf(A) < RowOf(B) : A->Left() < B->Left();
  });
  Integer Row = -1, X = 0, RowTop = 0, NextTop = 0, LastRow = -1;
  for (TControl* C : Bands) {
    TRect Insets;
    Integer Preferred = 0, Rows = 1;
    GetControlInfo(C, Insets, Preferred, Rows);
    // Read before SetBounds below changes the control's top; it is the row asked for, not the one
    // finally given.
    const Integer Wanted = RowOf(C);
    if (Wanted != LastRow) {
      // Rows close up: an empty row between bands disappears.
      ++Row;
      LastRow = Wanted;
      // The next row begins below the tallest band so far. After a band of two rows of 26, that is
      // 52.
      RowTop = NextTop;
      X = 0;
    }
    // A band keeps its place, including a gap on its left, unless it would overlap the one before.
    // If the previous band ends at 115 and this one wants 67, it is pushed to 115 and its control
    // goes to 128.
    const Integer Left = std::max(X, C->Left() - Insets.Left);
    C->SetBounds(Left + Insets.Left, RowTop + Insets.Top, C->Width(), C->Height());
    X = Left + Preferred;
    NextTop = std::max(NextTop, RowTop + Rows * FRowSize);
  }
  FArranging = false;
  // Bars aligned alNone or alClient keep their height. The others take the height of their rows,
  // with one row as the minimum, so an empty bar can still receive a band.
  if (AutoSize() && Align() != alNone && Align() != alClient) SetHeight(std::max(NextTop, FRowSize));
  Invalidate();
}

// The rectangle is ignored: children are laid out as bands from their own positions, not by their
// Align values.
void TCustomControlBar::AlignControls(TControl*, TRect&) {
  StickControls();
  ControlsAligned();
}

bool TCustomControlBar::DoBeginBandMove(TControl* Control) {
  bool Allow = true;
  OnBeginBandMove(this, Control, Allow);
  return Allow;
}

// X and Y are the wanted corner of the band, grabber included, not of the control. Returns false
// for null, for a control with another parent, and when a handler refuses the move.
bool TCustomControlBar::DragControl(TControl* AControl, Integer X, Integer Y, bool KeepCapture) {
  if (!AControl || AControl->Parent() != this) return false;
  bool Drag = true;
  // Two handlers can refuse: OnBandDrag first, then OnBeginBandMove. Both are asked on each call,
  // so during a mouse drag they are asked at every move.
  OnBandDrag(this, AControl, Drag);
  if (!Drag || !DoBeginBandMove(AControl)) return false;
  TRect Insets;
  Integer Preferred = 0, Rows = 1;
  GetControlInfo(AControl, Insets, Preferred, Rows);
  TRect Target(X, Y, X + Preferred, Y + AControl->Height() + Insets.Top + Insets.Bottom);
  if (FRowSnap) {
    // Snapping picks the row that contains Y: 40 with rows of 26 gives row 1 and a top of 26. A
    // negative Y counts as row 0.
    const Integer Row = std::max(0, Y / FRowSize);
    Target.Top = Row * FRowSize;
    Target.Bottom = Target.Top + AControl->Height() + Insets.Top + Insets.Bottom;
  }
  DoBandMove(AControl, Target);
  // Adds the insets to turn the band's corner back into the control's position. StickControls then
  // resolves overlaps and closes empty rows, so the final place may differ from the target.
  AControl->SetBounds(std::max(0, Target.Left) + Insets.Left, Target.Top + Insets.Top, AControl->Width(),
                      AControl->Height());
  StickControls();
  // A caller that keeps the capture is still dragging, and MouseUp reports the end for it. A
  // single move ends here.
  if (!KeepCapture) DoEndBandMove(AControl);
  return true;
}

TControl* TCustomControlBar::BandAt(Integer X, Integer Y) {
  // Searches from the last child back, so the topmost band wins where two overlap. The grabber and
  // frame count as part of the band.
  for (Integer I = ControlCount() - 1; I >= 0; --I) {
    TControl* C = Controls(I);
    if (C->Visible() && BandRect(C).Contains(TPoint(X, Y))) return C;
  }
  return nullptr;
}

void TCustomControlBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && FAutoDrag) {
    if (TControl* C = BandAt(X, Y)) {
      const TRect Band = BandRect(C);
      FDragging = C;
      // Remembers where inside the band it was grabbed. MouseMove subtracts this, so the band does
      // not jump to put its corner under the pointer.
      FDragOffset = TPoint(X - Band.Left, Y - Band.Top);
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomControlBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FDragging) DragControl(FDragging, X - FDragOffset.X, Y - FDragOffset.Y, true);
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomControlBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (TControl* C = FDragging) {
    // Cleared before the end event, so a move that arrives during the handler no longer drags the
    // band.
    FDragging = nullptr;
    DoEndBandMove(C);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomControlBar::PaintControlFrame(TCanvas* Canvas, TControl* AControl, const TRect& ARect) {
  TBandPaintOptions Options;
  Options.Include(bpoGrabber);
  Options.Include(bpoFrame);
  TRect R = ARect;
  // The handler may change the rectangle or remove options; both are read afterwards, so it can
  // suppress the frame or the grabber separately.
  DoBandPaint(AControl, Canvas, R, Options);
  if (Options.Contains(bpoFrame)) {
    // A copy is framed because Frame3D shrinks the rectangle it is given, and the grabber below is
    // still measured from the band's own edge.
    TRect Frame = R;
    Frame3D(Canvas, Frame, clBtnHighlight, clBtnShadow, 1);
  }
  if (Options.Contains(bpoGrabber)) {
    // Two raised ridges down the band's left.
    for (Integer X : {R.Left + 3, R.Left + 6}) {
      // For a band starting at 0 the ridges cover 3 to 6 and 6 to 9, which keeps them inside the
      // 11-pixel grabber.
      TRect Ridge(X, R.Top + 3, X + 3, R.Bottom - 3);
      Frame3D(Canvas, Ridge, clBtnHighlight, clBtnShadow, 1);
    }
  }
}

void TCustomControlBar::DoBandPaint(TControl* Control, TCanvas* Canvas, TRect& ARect, TBandPaintOptions& Options) {
  OnBandPaint(this, Control, Canvas, ARect, Options);
}

void TCustomControlBar::Paint() {
  TCanvas* C = Canvas();
  // Tiling advances by the picture's width and height, so an empty graphic must not reach these
  // loops. The plain colour fills the bar instead.
  if (FPicture->Graphic() && !FPicture->Graphic()->Empty()) {
    for (Integer Y = 0; Y < Height(); Y += FPicture->Height())
      for (Integer X = 0; X < Width(); X += FPicture->Width()) C->Draw(X, Y, FPicture->Graphic());
  } else {
    C->Brush()->SetColor(Color());
    C->FillRect(ClientRect());
  }
  for (Integer I = 0; I < ControlCount(); ++I)
    if (Controls(I)->Visible()) PaintControlFrame(C, Controls(I), BandRect(Controls(I)));
  // Fires after the background and the bands, so a handler draws on top of them.
  OnPaint(this);
}

// ---- Tray icon

TCustomTrayIcon::TCustomTrayIcon(TComponent* AOwner) : TComponent(AOwner), FIcon(std::make_unique<TIcon>()) {
  // The timer has no owner component, because the unique pointer alone frees it. It stays off
  // until SetAnimate turns it on.
  FTimer = std::make_unique<TTimer>(nullptr);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(FAnimateInterval);
  FTimer->SetOnTimer(TNotifyEvent(&TCustomTrayIcon::DoOnAnimate, this));
}

TCustomTrayIcon::~TCustomTrayIcon() {
  // Setting both to null withdraws the free notifications, so the image list and menu do not later
  // notify a destroyed icon.
  SetIcons(nullptr);
  SetPopupMenu(nullptr);
}

void TCustomTrayIcon::SetAnimate(bool Value) {
  FAnimate = Value;
  // At design time the value is kept but the timer does not run, so the icon stands still in the
  // designer.
  FTimer->SetEnabled(Value && !ComponentState().Contains(csDesigning));
}

void TCustomTrayIcon::SetAnimateInterval(Cardinal Value) {
  FAnimateInterval = Value;
  FTimer->SetInterval(Value);
}

void TCustomTrayIcon::SetIcon(TIcon* Value) { FIcon->Assign(Value); }

// The list is not owned. The free notification moves from the old list to the new one, which lets
// Notification clear the pointer when the list is freed. The icon shown does not change here, only
// through SetIconIndex.
void TCustomTrayIcon::SetIcons(TCustomImageList* Value) {
  if (FIcons == Value) return;
  if (FIcons) FIcons->RemoveFreeNotification(this);
  FIcons = Value;
  if (FIcons) FIcons->FreeNotification(this);
}

void TCustomTrayIcon::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

// Clears whichever reference is being freed, so neither the next animation step nor the destructor
// touches a dead object.
void TCustomTrayIcon::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FIcons) FIcons = nullptr;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TCustomTrayIcon::SetIconIndex(Integer Value) {
  FIconIndex = Value;
  // The index is stored even without a list or when out of range, in which case FIcon keeps its
  // present image.
  if (FIcons && Value >= 0 && Value < FIcons->Count()) FIcons->GetIcon(Value, FIcon.get());
}

void TCustomTrayIcon::DoOnAnimate(TObject*) {
  // Wraps at the end of the list: with four images, index 3 is followed by (3 + 1) % 4 = 0. The
  // count test avoids a division by zero, and OnAnimate fires even when there are no images.
  if (FIcons && FIcons->Count() > 0) SetIconIndex((FIconIndex + 1) % FIcons->Count());
  OnAnimate(this);
}

void TCustomTrayIcon::ShowBalloonHint() {
  // No notification area shows the balloon; a click on it cannot come.
}

void TCustomTrayIcon::SetDefaultIcon() {
  if (Application && Application->Icon()) FIcon->Assign(Application->Icon());
}

// Handles only the tray's own message, whose LParam carries the mouse event. Handlers get an empty
// shift state and position (0, 0) instead of real pointer data.
void TCustomTrayIcon::WindowProc(TMessage& Message) {
  if (Message.Msg != WM_SYSTEM_TRAY_MESSAGE) return;
  const TShiftState None;
  switch (UINT(Message.LParam)) {
    case WM_LBUTTONDOWN: OnMouseDown(this, mbLeft, None, 0, 0); break;
    case WM_RBUTTONDOWN: OnMouseDown(this, mbRight, None, 0, 0); break;
    // A left release counts as a click, with OnMouseUp sent before OnClick. The right button
    // raises no click event.
    case WM_LBUTTONUP:
      OnMouseUp(this, mbLeft, None, 0, 0);
      OnClick(this);
      break;
    case WM_RBUTTONUP: OnMouseUp(this, mbRight, None, 0, 0); break;
    case WM_LBUTTONDBLCLK: OnDblClick(this); break;
    case WM_MOUSEMOVE: OnMouseMove(this, None, 0, 0); break;
    case 0x0405: OnBalloonClick(this); break;  // the balloon was clicked
    default: break;
  }
}

}  // namespace qw
