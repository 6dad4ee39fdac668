/*
 * Ties the control library to the form designer. XPReg::Register hands over the palette classes,
 * then binds component editors to page controls, tab sheets and labels, and property editors to
 * captions, colours and wide characters. Each component editor turns a verb index into an action
 * on its component, and the caption tables and the preset table are read by that same index, so
 * their orders must agree. The tab sheet editor reuses the page control editor's verbs by
 * overriding PageControl(). The property editors convert between the stored value and its text,
 * and the colour editor also paints its entries.
 */
#include "controls/Registration.h"

#include "base/ClassRegistry.h"
#include "base/Format.h"
#include "base/TypInfo.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/FormDesigner.h"
#include "controls/PathLabel.h"
#include "controls/PushButtons.h"
#include "controls/FlatButtons.h"
#include "controls/ButtonEdits.h"
#include "controls/CaptionEditor.h"
#include "controls/Combo.h"
#include "controls/Edits.h"
#include "controls/ExtEdits.h"
#include "controls/ExtCtrls.h"
#include "controls/Panels.h"
#include "controls/Graphics.h"
#include "controls/Groups.h"
#include "controls/Images.h"
#include "controls/Labels.h"
#include "controls/Lists.h"
#include "controls/PageControl.h"
#include "controls/Progress.h"
#include "controls/Scrolls.h"
#include "controls/SpeedButtons.h"
#include "controls/SpinEdits.h"
#include "controls/SplitButton.h"
#include "controls/Status.h"
#include "controls/Track.h"
#include "ui/Graphics.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TWinXPPageCtrlEditor, "XPReg")
QW_CLASS_IMPL(TWinXPTabSheetEditor, "XPReg")
QW_CLASS_IMPL(TXPLabelEditor, "XPReg")
QW_CLASS_IMPL(TMultilineCaptionProperty, "XPReg")
QW_CLASS_IMPL(TXPColorProperty, "XPReg")
QW_CLASS_IMPL(TWideCharProperty, "XPReg")

const TXPExtraColor XPExtraColors[8] = {
    {"clMSMoneyGreen", clMSMoneyGreen},   {"clMSMoneySand", clMSMoneySand}, {"clMSMoneyViolet", clMSMoneyViolet},
    {"clMSMoneyBlue", clMSMoneyBlue},     {"clMSMoneyPink", clMSMoneyPink}, {"clMSMoneyApricot", clMSMoneyApricot},
    {"clMSMoneyCyan", clMSMoneyCyan},     {"clMSMoneyTeal", clMSMoneyTeal},
};

// Entry i is the caption of the preset in LabelPresets[i], so a new or moved preset must change
// both arrays and the count of 5 in TXPLabelEditor.
const char* const XPLabelPresetNames[5] = {"Smooth text label", "Path label", "Unicode label", "URL label",
                                           "Hot link"};

// --- Page control and tab sheet ------------------------------------------------------------------

namespace {

// The position is the verb number that ExecuteVerb acts on. The first three serve both editors;
// the fourth belongs to tab sheets only.
const char* const PageVerbs[4] = {"New Page", "Next Page", "Previous Page", "Delete Page"};

}  // namespace

// Index 3 gives an empty caption here although PageVerbs has a fourth entry, because a page
// control offers only three verbs.
AnsiString TWinXPPageCtrlEditor::GetVerb(Integer Index) {
  return Index >= 0 && Index < 3 ? AnsiString(PageVerbs[Index]) : AnsiString();
}

TWinXPPageControl* TWinXPPageCtrlEditor::PageControl() { return dynamic_cast<TWinXPPageControl*>(Component()); }

// PageControl() is virtual: run from a tab sheet's editor, the same code works on the control that
// holds the sheet.
void TWinXPPageCtrlEditor::ExecuteVerb(Integer Index) {
  TWinXPPageControl* P = PageControl();
  TDCFormDesigner* D = Designer();
  if (!P || !D) return;
  switch (Index) {
    case 0: {
      // One command: the sheet is named by the designer's rule (WinXPTabSheet1, 2...), which
      // skips every name the root and its owners use.
      auto* Sheet = dynamic_cast<TWinXPTabSheet*>(D->InsertComponent(TWinXPTabSheet::StaticClass(), P, TRect()));
      if (!Sheet) return;
      // The parent passed to InsertComponent may already have attached the sheet, so it is
      // attached here only when its page control is still a different one.
      if (Sheet->PageControl() != P) Sheet->SetPageControl(P);
      // The new sheet is taken to be the last page; it becomes the active page and then the
      // designer's selection.
      P->SetActivePage(P->Pages(P->PageCount() - 1));
      D->SelectComponent(P->ActivePage());
      break;
    }
    case 1:
    case 2:
      // Index 1 searches forward and index 2 backward. Nothing is written when the search ends at
      // the current page, as with a single sheet. The change goes through the designer by property
      // name and not through SetActivePage.
      if (TWinXPTabSheet* Next = P->FindNextPage(P->ActivePage(), Index == 1, true); Next && Next != P->ActivePage())
        D->SetProperty({P}, "ActivePage", Variant(Next->Name()));
      break;
  }
}

AnsiString TWinXPTabSheetEditor::GetVerb(Integer Index) {
  return Index >= 0 && Index < 4 ? AnsiString(PageVerbs[Index]) : AnsiString();
}

// The edited component is the sheet, so the page control is its parent; the result is null when
// the parent is of another class.
TWinXPPageControl* TWinXPTabSheetEditor::PageControl() {
  auto* Sheet = dynamic_cast<TWinXPTabSheet*>(Component());
  return Sheet ? dynamic_cast<TWinXPPageControl*>(Sheet->Parent()) : nullptr;
}

// Only index 3 is handled here, and any other index goes to the base editor. P is fetched before
// the deletion because it is reached through the sheet.
void TWinXPTabSheetEditor::ExecuteVerb(Integer Index) {
  if (Index != 3) return TWinXPPageCtrlEditor::ExecuteVerb(Index);
  TWinXPPageControl* P = PageControl();
  TDCFormDesigner* D = Designer();
  if (!P || !D || !D->CanDelete()) return;
  // The sheet goes as a command (so it can come back); the page control stays at its tab.
  const Integer Tab = P->TabIndex();
  D->SetSelection({Component()});
  D->DeleteSelection();
  // With three pages and tab 2 current, two pages remain and min(2, 1) selects tab 1; with tab 0
  // current, the index stays 0. When no page is left, the index is not set and the page control
  // itself is selected.
  if (P->PageCount() > 0) P->SetTabIndex(std::min(Tab, P->PageCount() - 1));
  D->SelectComponent(P->ActivePage() ? static_cast<TComponent*>(P->ActivePage()) : P);
}

// --- Label presets -------------------------------------------------------------------------------

namespace {

/// One preset; -1 in an ordinal or a flag leaves that property as it is.
struct TLabelPreset {
  bool ClearAction;
  TCursor Cursor;  // crDefault: unchanged
  TEllipsisPosition Ellipsis;
  TColor HotFontColor;  // clNone: unchanged
  // These three flags are written for every preset, so false switches the tracking off and does
  // not mean unchanged.
  bool TrackFontColor, TrackFontStyle, TrackCursor;
  TXPLinkStyle LinkStyle;
  bool SmoothDraw;
  Integer Transparent;  // -1 unchanged
};

constexpr TLabelPreset LabelPresets[5] = {
    {true, crDefault, epNone, clNone, false, false, false, xlsCustom, true, 1},
    {true, crDefault, epPathEllipsis, clNone, false, false, false, xlsCustom, false, -1},
    {true, crDefault, epNone, clNone, false, false, false, xlsCustom, false, -1},
    {true, crDefault, epNone, clNone, false, true, true, xlsNavigateInNewWindow, false, -1},
    {false, crHandPoint, epNone, clHotLight, true, true, true, xlsCustom, false, 1},
};

}  // namespace

Integer TXPLabelEditor::GetVerbCount() { return 5; }

AnsiString TXPLabelEditor::GetVerb(Integer Index) {
  return Index >= 0 && Index < 5 ? "Choose preset: " + AnsiString(XPLabelPresetNames[Index]) : AnsiString();
}

// The glyph, its layout, the orientation and the parent font are set alike for every preset.
// Cursor, hot font colour and transparency are written only when the row gives a value, so Path
// label chosen after Hot link does not itself reset the hand cursor.
void TXPLabelEditor::ExecuteVerb(Integer Index) {
  auto* L = dynamic_cast<TXPLabel*>(Component());
  if (!L || Index < 0 || Index >= 5) return;
  const TLabelPreset& P = LabelPresets[Index];
  if (P.ClearAction) L->SetAction(nullptr);
  if (P.Cursor != crDefault) L->SetCursor(P.Cursor);
  L->SetEllipsisPosition(P.Ellipsis);
  TBitmap Empty;
  L->SetGlyph(&Empty);
  L->SetGlyphLayout(xglLeft);
  TXPHotTrack* H = L->HotTrack();
  if (P.HotFontColor != clNone) H->SetHotFontColor(P.HotFontColor);
  H->SetTrackFontColor(P.TrackFontColor);
  H->SetTrackFontStyle(P.TrackFontStyle);
  H->SetTrackCursor(P.TrackCursor);
  L->SetLinkStyle(P.LinkStyle);
  L->SetOrientation(xtoDefault);
  L->SetParentFont(true);
  L->SetSmoothDraw(P.SmoothDraw);
  if (P.Transparent >= 0) L->SetTransparent(P.Transparent != 0);
  // The setters above act on the label directly, so the designer is told once, after the last of
  // them.
  if (Designer()) Designer()->Modified();
}

// --- Multi-line caption --------------------------------------------------------------------------

void TMultilineCaptionProperty::Edit() {
  std::unique_ptr<TXPCaptionEditForm> F(Construct<TXPCaptionEditForm>(nullptr));
  F->Memo->Lines()->SetText(GetValue());
  // Cancel, or OK with an untouched memo, leaves the property unwritten. The form has no owner, so
  // the unique_ptr frees it on each way out.
  if (F->ShowModal() != mrOk || !F->Memo->Modified()) return;
  // Every line followed by a line break, as the lines join.
  SetValue(F->Memo->Lines()->Text());
}

// --- Colours -------------------------------------------------------------------------------------

namespace {

// Ignores case and returns a pointer into the static table, which stays valid; null means the name
// is not one of the extra colours.
const TXPExtraColor* FindExtraColor(std::string_view Name) {
  for (const TXPExtraColor& C : XPExtraColors)
    if (SameText(C.Name, Name)) return &C;
  return nullptr;
}

/// The colour of a list entry; black for a text that names none.
TColor EntryColor(const AnsiString& Value) {
  // Catching the conversion error here keeps a bad name from interrupting the painting of a list.
  try {
    return XPStringToColor(Value);
  } catch (const Exception&) {
    return clBlack;
  }
}

}  // namespace

AnsiString TXPColorProperty::GetValue() { return XPColorToString(TColor(Int64(GetVariant()))); }

// The extra names are tried first, trimmed and in any case, so " clmsmoneysand " sets
// clMSMoneySand. Other text goes to the base editor as typed.
void TXPColorProperty::SetValue(const AnsiString& Value) {
  if (const TXPExtraColor* C = FindExtraColor(Trim(Value))) SetVariant(Variant(Integer(C->Color)));
  else TDCDsgnColorProperty::SetValue(Value);
}

void TXPColorProperty::GetValues(const std::function<void(const AnsiString&)>& Proc) {
  TDCDsgnColorProperty::GetValues(Proc);
  for (const TXPExtraColor& C : XPExtraColors) Proc(C.Name);
}

// For a row 16 high starting at 0, the outer square spans 0 to 16, the swatch 1 to 15, the text
// area starts at 17 and the name at 18.
void TXPColorProperty::ListDrawValue(const AnsiString& Value, TCanvas* Canvas, const TRect& Rect, bool Selected) {
  const TColor OldPen = Canvas->Pen()->Color(), OldBrush = Canvas->Brush()->Color();
  const Integer Side = Rect.Height();
  // The square in the background colour, then the swatch one pixel inside it.
  Canvas->Pen()->SetColor(OldBrush);
  Canvas->Rectangle(TRect(Rect.Left, Rect.Top, Rect.Left + Side, Rect.Bottom));
  const TColor C = ColorToRGB(EntryColor(Value));
  // One channel above 192 is enough: pure red counts as light and gets a black frame. A dark
  // colour such as (128, 0, 0) gets a white frame when selected, otherwise a frame in its own
  // colour.
  const bool Light = GetRValue(C) > 192 || GetGValue(C) > 192 || GetBValue(C) > 192;
  Canvas->Pen()->SetColor(Light ? clBlack : Selected ? clWhite : C);
  Canvas->Brush()->SetColor(C);
  Canvas->Rectangle(TRect(Rect.Left + 1, Rect.Top + 1, Rect.Left + Side - 1, Rect.Bottom - 1));
  // The caller's colours return before the name is drawn, so the text area is not filled with the
  // swatch colour.
  Canvas->Pen()->SetColor(OldPen);
  Canvas->Brush()->SetColor(OldBrush);
  TRect Text = Rect;
  Text.Left += Side + 1;
  Canvas->TextRect(Text, Text.Left + 1, Text.Top, Value);
}

Integer TXPColorProperty::ListMeasureWidth(const AnsiString&, TCanvas* Canvas, Integer Width) {
  return Width + Canvas->TextHeight("M");
}

void TXPColorProperty::PropDrawValue(TCanvas* Canvas, const TRect& Rect, bool Selected) {
  const AnsiString V = GetValue();
  // Passing true gives dark swatches their white frame whatever Selected says.
  if (!V.empty()) ListDrawValue(V, Canvas, Rect, true);
  else Canvas->TextRect(Rect, Rect.Left + 1, Rect.Top, V);
  (void)Selected;
}

// --- Wide characters -----------------------------------------------------------------------------

AnsiString TWideCharProperty::GetValue() {
  const Integer Code = Integer(Int64(GetVariant()));
  // Code 65 reads "A", while a space reads "#32" and é reads "#233", so blanks and codes above 127
  // appear as numbers.
  if (Code >= 33 && Code <= 127) return AnsiString(1, char(Code));
  return Format("#%d", {Code});
}

void TWideCharProperty::SetValue(const AnsiString& Value) {
  Int64 Code = 0;
  // One character typed: one byte, or the UTF-8 of one character of the wide range (é, €).
  const WideString Wide = Value.size() > 1 && Value[0] != '#' ? Utf8ToWide(Value) : WideString();
  // Length is tested before the "#" form: "7" is the character with code 55, and a lone "#" is
  // code 35. "#65" gives 65, empty text gives 0, and "ab" raises the error below.
  if (Value.size() == 1) Code = Byte(Value[0]);
  else if (Wide.size() == 1 && Wide[0] != 0xFFFD) Code = Wide[0];
  else if (!Value.empty()) {
    if (Value[0] != '#') throw EPropertyError("Invalid property value");
    Code = StrToInt64(Value.substr(1));
  }
  auto* T = static_cast<const TOrdinalTypeInfo*>(Prop()->PropType);
  // A type without a usable range falls back to 0 to 65535, so "#70000" is refused there.
  const Int64 Min = T->MinValue < T->MaxValue ? T->MinValue : 0, Max = T->MinValue < T->MaxValue ? T->MaxValue : 0xFFFF;
  if (Code < Min || Code > Max) throw EPropertyError("Value must be between %d and %d", {Min, Max});
  SetVariant(Variant(Code));
}

// --- Registration --------------------------------------------------------------------------------

void XPReg::Register() {
  const TClass Palette[] = {
      TWinXPPageControl::StaticClass(), TWinXPTabControl::StaticClass(), TXPBitBtn::StaticClass(),
      TXPButton::StaticClass(),         TXPButtonEdit::StaticClass(),    TXPButtonEx::StaticClass(),
      TXPCheckBox::StaticClass(),       TXPComboBox::StaticClass(),      TXPDirectoryEdit::StaticClass(),
      TXPEdit::StaticClass(),           TXPExtPanel::StaticClass(),      TXPFileNameEdit::StaticClass(),
      TXPGroupBox::StaticClass(),       TXPHistoryEdit::StaticClass(),   TXPImageList::StaticClass(),
      TXPLabel::StaticClass(),          TXPListBox::StaticClass(),       TXPProgressBar::StaticClass(),
      TXPRadioButton::StaticClass(),    TXPRadioGroup::StaticClass(),    TXPScrollBar::StaticClass(),
      TXPSpeedButton::StaticClass(),    TXPSpinEdit::StaticClass(),      TXPSplitButton::StaticClass(),
      TXPSplitter::StaticClass(),       TXPTrackBar::StaticClass(),      TXStatusBar::StaticClass(),
  };
  RegisterComponentClasses("Verdane Standard", Palette);
  // These classes must be found by name when a form is loaded. TXPListBox is also in the palette
  // array, and the GetClass test avoids registering a class twice.
  for (TClass C : {TPathLabel::StaticClass(), TXPUnicodeLabel::StaticClass(), TXPListBox::StaticClass(),
                   TWinXPTabSheet::StaticClass()})
    if (!GetClass(C->ClassName())) RegisterClass(C);
  // A tab sheet is placed by its page control's editor, never from the palette.
  const TClass Sheet[] = {TWinXPTabSheet::StaticClass()};
  RegisterNoIcon(Sheet);

  RegisterComponentEditor(TWinXPPageControl::StaticClass(), TWinXPPageCtrlEditor::StaticClass());
  RegisterComponentEditor(TWinXPTabSheet::StaticClass(), TWinXPTabSheetEditor::StaticClass());
  RegisterComponentEditor(TXPLabel::StaticClass(), TXPLabelEditor::StaticClass());

  RegisterPropertyEditor(TypeInfo<AnsiString>(), TWinXPButton::StaticClass(), "Caption",
                         TMultilineCaptionProperty::StaticClass());
  // Binding to TPersistent and not to one control class keeps the colour editor from being tied to
  // the library's own components; the wide character editor below is bound the same way.
  RegisterPropertyEditor(TypeInfoTColor(), TPersistent::StaticClass(), "", TXPColorProperty::StaticClass());
  RegisterPropertyEditor(TypeInfo<char16_t>(), TPersistent::StaticClass(), "", TWideCharProperty::StaticClass());
}

}  // namespace qw
