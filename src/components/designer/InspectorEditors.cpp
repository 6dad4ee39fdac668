/*
 * Turns property values into inspector text and back, and runs the dialogs for fonts, colours and
 * string lists. The character, cursor and shortcut editors convert in GetValue and SetValue and
 * store through SetVariant. The dialog editors pass a copy of the value to a replaceable function
 * in InspectorDialogs and write it back only on a true answer. A font goes back as separate
 * property changes in one macro, while string lists change in place through ChangeContents.
 * RegisterInspectorEditors ties the editor classes to property types.
 */
#include "components/designer/InspectorEditors.h"

#include "base/StringList.h"
#include "base/TypInfo.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/GraphicEditors.h"
#include "components/designer/ObjectState.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TDCDsgnCharProperty, "InspectorEditors")
QW_CLASS_IMPL(TDCDsgnCursorProperty, "InspectorEditors")
QW_CLASS_IMPL(TDCDsgnShortCutProperty, "InspectorEditors")
QW_CLASS_IMPL(TDCDsgnFontProperty, "InspectorEditors")
QW_CLASS_IMPL(TDCDsgnStringsProperty, "InspectorEditors")

namespace {

bool RunFontDialog(TFont& Font) {
  TFontDialog Dialog(nullptr);
  Dialog.Font()->Assign(&Font);
  if (!Dialog.Execute()) return false;
  Font.Assign(Dialog.Font());
  return true;
}

bool RunColorDialog(TColor& Color) {
  TColorDialog Dialog(nullptr);
  Dialog.SetColor(Color);
  if (!Dialog.Execute()) return false;
  Color = Dialog.Color();
  return true;
}

// Text is overwritten only on OK. The memo is anchored to all four sides and the buttons to the
// bottom right, so resizing the form gives the extra room to the lines.
bool RunLinesDialog(AnsiString& Text) {
  TForm Form(nullptr, 0);
  Form.SetCaption("String List Editor");
  Form.SetBorderStyle(bsSizeable);
  Form.SetPosition(poScreenCenter);
  Form.SetClientWidth(420);
  Form.SetClientHeight(300);
  auto* Memo = new TMemo(&Form);
  Memo->SetParent(&Form);
  Memo->SetBounds(8, 8, 404, 246);
  Memo->SetAnchors({akLeft, akTop, akRight, akBottom});
  Memo->SetScrollBars(ssBoth);
  Memo->SetWantReturns(true);
  Memo->Lines()->SetText(Text);
  auto* OK = new TButton(&Form);
  OK->SetParent(&Form);
  OK->SetCaption("OK");
  OK->SetModalResult(mrOk);
  OK->SetBounds(256, 264, 75, 25);
  OK->SetAnchors({akRight, akBottom});
  auto* Cancel = new TButton(&Form);
  Cancel->SetParent(&Form);
  Cancel->SetCaption("Cancel");
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
  Cancel->SetBounds(337, 264, 75, 25);
  Cancel->SetAnchors({akRight, akBottom});
  if (Form.ShowModal() != mrOk) return false;
  Text = Memo->Lines()->Text();
  return true;
}

/// The designed components an editor works on (the owners of a nested property).
std::vector<TComponent*> Targets(TDCDsgnPropertyEditor& E) {
  // Owners come first because a nested property's edited objects are not themselves the designed
  // components.
  if (!E.Owners().empty()) return E.Owners();
  std::vector<TComponent*> R;
  for (TPersistent* P : E.Components())
    if (auto* C = dynamic_cast<TComponent*>(P)) R.push_back(C);
  return R;
}

}  // namespace

void ChangeContents(TDCDsgnPropertyEditor& Editor, const std::function<void()>& Change) {
  // The objects change in place; on designed components that is one step of the document.
  const std::vector<TComponent*> On = Targets(Editor);
  // Targets drops objects that are not components, so equal counts mean that each edited object
  // has a component to record the step on. With no owners, two components and one other persistent
  // give 2 against 3, and the change runs directly, followed by Modified.
  if (Editor.Designer() && !On.empty() && On.size() == Editor.Components().size()) {
    ChangeObjectState(Editor.Designer(), On, Editor.GetPath(), Editor.GetName(), Change);
    return;
  }
  Change();
  if (Editor.Designer()) Editor.Designer()->Modified();
}

TInspectorDialogs& InspectorDialogs() {
  // The initialisers are positional and must keep the field order of TInspectorDialogs:
  // ChooseFont, EditLines, ChooseColor.
  static TInspectorDialogs Dialogs{RunFontDialog, RunLinesDialog, RunColorDialog};
  return Dialogs;
}

AnsiString TDCDsgnCharProperty::GetValue() {
  const Int64 C = Int64(GetVariant());
  // The range leaves out the space and 127, which would be invisible in the cell: 65 shows as "A",
  // 32 as "#32".
  if (C > 32 && C < 127) return AnsiString(1, char(C));
  return "#" + IntToStr(Integer(C));
}

void TDCDsgnCharProperty::SetValue(const AnsiString& Value) {
  // Empty text stores character 0. A lone "#" has length 1 and so is the character itself, code
  // 35, while "#65" gives 65 through TryStrToInt, which fills C inside the condition; hence the
  // empty branch.
  Integer C = 0;
  if (Value.size() == 1) C = Byte(Value[0]);
  else if (Value.size() > 1 && Value[0] == '#' && TryStrToInt(Value.substr(1), C)) {
  } else if (!Value.empty()) {
    throw EPropertyError("Invalid property value");
  }
  const auto* T = static_cast<const TOrdinalTypeInfo*>(Prop()->PropType);
  // The limits are checked only when the type info holds a real range. With limits of 0 and 255,
  // "#300" raises the error and nothing is stored.
  if (T->MinValue < T->MaxValue && (C < T->MinValue || C > T->MaxValue))
    throw EPropertyError("Value must be between %d and %d", {T->MinValue, T->MaxValue});
  SetVariant(Variant(C));
}

AnsiString TDCDsgnCursorProperty::GetValue() {
  const Integer C = Integer(Int64(GetVariant()));
  AnsiString Name;
  return CursorToIdent(C, Name) ? Name : IntToStr(C);
}

void TDCDsgnCursorProperty::SetValue(const AnsiString& Value) {
  Integer C = 0;
  // Names are tried first; other text goes to the integer editor, so a typed number works too.
  if (IdentToCursor(Trim(Value), C)) SetVariant(Variant(C));
  else TDCDsgnIntegerProperty::SetValue(Value);
}

void TDCDsgnCursorProperty::GetValues(const std::function<void(const AnsiString&)>& Proc) {
  AnsiString Name;
  // Walks the numbers from 0 down to -30 and skips those without a name.
  for (Integer C = 0; C >= -30; --C)
    if (CursorToIdent(C, Name)) Proc(Name);
}

AnsiString TDCDsgnShortCutProperty::GetValue() {
  const Integer S = Integer(Int64(GetVariant()));
  return S == 0 ? AnsiString("(None)") : ShortCutToText(TShortCut(S));
}

void TDCDsgnShortCutProperty::SetValue(const AnsiString& Value) {
  const AnsiString T = Trim(Value);
  if (T.empty() || SameText(T, "(None)")) {
    SetVariant(Variant(Integer(0)));
    return;
  }
  const TShortCut S = TextToShortCut(T);
  // Zero means no shortcut, and the texts asking for that have returned above, so a zero here is
  // text that could not be read.
  if (S == 0) throw EPropertyError("Invalid property value");
  SetVariant(Variant(Integer(S)));
}

void TDCDsgnShortCutProperty::GetValues(const std::function<void(const AnsiString&)>& Proc) {
  Proc("(None)");
  for (char L = 'A'; L <= 'Z'; ++L) Proc(ShortCutToText(ShortCut(Word(L), {ssCtrl})));
  for (Word F = 0; F < 12; ++F) Proc(ShortCutToText(ShortCut(Word(VK_F1 + F), {})));
  Proc(ShortCutToText(ShortCut(VK_INSERT, {})));
  Proc(ShortCutToText(ShortCut(VK_DELETE, {})));
}

void TDCDsgnFontProperty::Edit() {
  auto* Current = dynamic_cast<TFont*>(GetObjectProp(Component(), Prop()));
  // The designer is required because the changes below go through its SetProperty, not straight
  // into the font.
  if (!Current || !Designer()) return;
  TFont Font;
  Font.Assign(Current);
  if (!InspectorDialogs().ChooseFont || !InspectorDialogs().ChooseFont(Font)) return;
  // The dialog's choice is one step however many of the font's properties it changed.
  TDesignDocument* Doc = Designer()->Document();
  const std::vector<TComponent*> On = Targets(*this);
  // The dot joins the sub-property to the font's path: "Font" becomes "Font.Size".
  const AnsiString Path = GetPath() + ".";
  Doc->BeginMacro("Font");
  try {
    Designer()->SetProperty(On, Path + "Name", Variant(Font.Name()));
    Designer()->SetProperty(On, Path + "Size", Variant(Font.Size()));
    Designer()->SetProperty(On, Path + "Color", Variant(Integer(Font.Color())));
    // The style set travels as an integer with one bit per member: if fsBold is 0 and fsUnderline
    // is 2, both together give 1 | 4 = 5.
    Int64 Style = 0;
    for (TFontStyle S : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
      if (Font.Style().Contains(S)) Style |= Int64(1) << S;
    Designer()->SetProperty(On, Path + "Style", Variant(Style));
  } catch (...) {
    // The macro must be closed on failure as well, or later changes would fall into it; the error
    // then passes on.
    Doc->EndMacro();
    throw;
  }
  Doc->EndMacro();
}

void TDCDsgnColorProperty::Edit() {
  TColor Color = TColor(Int64(GetVariant()));
  if (!InspectorDialogs().ChooseColor || !InspectorDialogs().ChooseColor(Color)) return;
  SetVariant(Variant(Integer(Color)));
}

void TDCDsgnStringsProperty::Edit() {
  auto* Current = dynamic_cast<TStrings*>(GetObjectProp(Component(), Prop()));
  if (!Current) return;
  AnsiString Text = Current->Text();
  if (!InspectorDialogs().EditLines || !InspectorDialogs().EditLines(Text)) return;
  SetLines(Text);
}

void TDCDsgnStringsProperty::SetLines(const AnsiString& Text) {
  // Each object's own list receives the text, so the lists stay separate objects with equal lines.
  ChangeContents(*this, [&] {
    for (TPersistent* P : Components())
      if (auto* S = dynamic_cast<TStrings*>(GetObjectProp(P, Prop()))) S->SetText(Text);
  });
}

void RegisterInspectorEditors() {
  // Registration is by type, and the shortcut entry also names a property, "ShortCut". Pictures
  // and bare graphics get separate editor classes that share the same dialog.
  RegisterPropertyEditor(TypeInfo<char>(), nullptr, "", TDCDsgnCharProperty::StaticClass());
  RegisterPropertyEditor(TypeInfo<char16_t>(), nullptr, "", TDCDsgnCharProperty::StaticClass());
  RegisterPropertyEditor(TypeInfoTCursor(), nullptr, "", TDCDsgnCursorProperty::StaticClass());
  RegisterPropertyEditor(TypeInfo<TShortCut>(), nullptr, "ShortCut", TDCDsgnShortCutProperty::StaticClass());
  RegisterPropertyEditor(TFont::StaticClass(), nullptr, "", TDCDsgnFontProperty::StaticClass());
  RegisterPropertyEditor(TStrings::StaticClass(), nullptr, "", TDCDsgnStringsProperty::StaticClass());
  RegisterPropertyEditor(TPicture::StaticClass(), nullptr, "", TGlyphEdit::StaticClass());
  RegisterPropertyEditor(TGraphic::StaticClass(), nullptr, "", TGraphicEdit::StaticClass());
}

}  // namespace qw
