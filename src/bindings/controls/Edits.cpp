// The library's edits for scripts: the edit, the spin edits, the button edits, the glyphs they
// share and the transparent edits' hook.
#include <string_view>

#include "base/Lists.h"
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/SystemRecords.h"
#include "bindings/controls/Units.h"
#include "controls/PushButtons.h"
#include "controls/ButtonEdits.h"
#include "controls/SpinEdits.h"

namespace qw {

namespace {

using namespace bind;

using E = TCustomXPEdit;
using S = TBaseXPSpinEdit;
using BE = TXPCustomButtonEdit;

// The edit's own steps, protected in the library and reached through a derived class.
struct TEditAccess : TCustomXPEdit {
  using TCustomXPEdit::Change;
  using TCustomXPEdit::ChangeHotFont;
  using TCustomXPEdit::CreateCaret;
  using TCustomXPEdit::DestroyCaret;
  using TCustomXPEdit::DoEndCapture;
  using TCustomXPEdit::DrawInside;
  using TCustomXPEdit::NumberFormatChanged;
};

// The rectangle arrives as a Variant because scripts pass records as wrapper objects. The member
// pointer is named through TEditAccess, which lifts the protection, but its type still belongs to
// TCustomXPEdit, so it applies to a plain edit without a cast.
void DrawInside(E* Self, const Variant& R, TColor AColor, TColor AFrameColor, TColor AHLTextColor, TColor AHLColor,
                TColor AFontColor) {
  // RecordArg with the plain record type gives a pointer. When it is null the call draws nothing,
  // and the script gets no error.
  if (const TRect* Rect = RecordArg<TRect>(R))
    (Self->*(&TEditAccess::DrawInside))(*Rect, AColor, AFrameColor, AHLTextColor, AHLColor, AFontColor);
}

// The transparent edits that repaint with what lies behind them: a list of them as they are now,
// the script's own (the library's list is not an object).
Variant Hooks() {
  // The false makes the list a non-owner: freeing it leaves the edits alone, since they belong to
  // their forms or creators.
  auto* List = new TObjectList(false);
  // The pointers are copied one by one, so edits that register later do not appear in a list
  // already handed out.
  for (TCustomXPEdit* Edit : TransparentEdits()) List->Add(Edit);
  // Each read of the Hooks variable runs this function again and yields a separate list. Adding to
  // or clearing one changes neither the library's own list nor a list read earlier.
  return ScriptOwned(List);
}

// The glyph bitmaps belong to the library, which frees them: a script reads them and copies
// another bitmap into them, never replaces them.
template <TBitmap* (*Glyph)()>
void AssignGlyph(TObject* Value) {
  // The cast gives null both for a nil value and for an object of another class, so the one test
  // below covers both cases.
  auto* Source = dynamic_cast<TBitmap*>(Value);
  // Raised before Glyph() is called, so a refused assignment leaves the current glyph as it was.
  if (!Source) throw EScriptError("A bitmap is needed");
  // Assign copies the content into the existing bitmap object. Its address stays the same, so code
  // that already holds the glyph's pointer keeps a valid one and sees the new picture.
  Glyph()->Assign(Source);
}
// One getter serves as template argument for both directions, so a variable cannot read one glyph
// and write another. Each glyph gets its own instantiation of AssignGlyph.
template <TBitmap* (*Glyph)()>
constexpr TEntry GlyphVariable(const char* Name) {
  return Variable<Glyph, &AssignGlyph<Glyph>>(Name);
}

// Rows name a member directly where script and C++ types agree, and use a lambda or helper where a
// record or character must be converted; the unary plus turns such a lambda into a function
// pointer, which can be a template argument. IsValidChar looks at the first byte of its string
// alone: "12" is tested as "1", and an empty string gives false without asking the edit. SetText
// and the Text property share SetTextValue, so both take the same path. CanUndo, Button and WHook
// have no setter.
const TEntry cEntries[] = {
    Routine<&GetComboButtonGlyph>("GetComboButtonGlyph", "function: TBitmap"),
    Routine<&GetEllipsisGlyph>("GetEllipsisGlyph", "function: TBitmap"),
    Routine<&GetDirectoryGlyph>("GetDirectoryGlyph", "function: TBitmap"),
    Routine<&GetFileNameGlyph>("GetFileNameGlyph", "function: TBitmap"),
    // Registered after the button unit's routine of that name, which scripts keep.
    Routine<&XPEdits2::LoadThemeImages>("LoadThemeImages", "procedure"),

    Method<S, &S::InternalCheckAndSetValue>("InternalCheckAndSetValue", "procedure"),
    Method<S, &S::InternalIncrementValue>("InternalIncrementValue", "procedure"),
    Method<S, &S::InternalDecrementValue>("InternalDecrementValue", "procedure"),
    Method<S, +[](S* Self, std::string_view Key) { return !Key.empty() && Self->IsValidChar(Byte(Key[0])); }>(
        "IsValidChar", "function(Key: Char): Boolean"),

    Method<E, &E::SetTextValue>("SetText", "procedure(const Value: TCaption)"),
    Method<E, &E::SetTransparent>("SetTransparent", "procedure(const Value: Boolean)"),
    Method<E, &E::SetCaretPos>("SetCaretPos", "procedure(Value: Integer)"),
    Method<E, &TEditAccess::CreateCaret>("CreateCaret", "procedure"),
    Method<E, &TEditAccess::DestroyCaret>("DestroyCaret", "procedure"),
    Method<E, &TEditAccess::ChangeHotFont>("ChangeHotFont", "procedure(IsHot: Boolean)"),
    Method<E, +[](E* Self) { return NewRecord<WRect>(Self->GetExcludeRect()); }>("GetExcludeRect",
                                                                                "function: IDispatch"),
    Method<E, &E::InsertString>("InsertString", "procedure(Str: WideString)"),
    Method<E, &TEditAccess::Change>("Change", "procedure"),
    Method<E, &TEditAccess::DoEndCapture>("DoEndCapture", "procedure"),
    Method<E, +[](E* Self) { return NewRecord<WRect>(Self->GetEditorBounds()); }>("GetEditorBounds",
                                                                                 "function: IDispatch"),
    Method<E, &DrawInside>("DrawInside",
                           "procedure(const ARect: IDispatch; AColor: TColor; AFrameColor: TColor; AHLTextColor: "
                           "TColor; AHLColor: TColor; AFontColor: TColor)"),
    Method<E, &E::GetPartId>("GetPartId", "function: Integer"),
    Method<E, &E::GetEditState>("GetEditState", "function: TThemedEdit"),
    Method<E, &E::InternalSetCursor>("InternalSetCursor", "procedure"),
    Method<E, &E::CalcInternalHeight>("CalcInternalHeight", "function: Integer"),
    Method<E, &TEditAccess::NumberFormatChanged>("NumberFormatChanged", "procedure"),
    // A new point wrapper on every call: changing it does not move the caret.
    Method<E, +[](E* Self) { return NewRecord<WPoint>(Self->GetCursorPos()); }>("GetCursorPos",
                                                                               "function: IDispatch"),
    Method<E, &E::Clear>("Clear", "procedure"),
    Method<E, &E::ClearSelection>("ClearSelection", "procedure"),
    Method<E, &E::ClearUndo>("ClearUndo", "procedure"),
    Method<E, &E::CopyToClipboard>("CopyToClipboard", "procedure"),
    Method<E, &E::CutToClipboard>("CutToClipboard", "procedure"),
    Method<E, &E::PasteFromClipboard>("PasteFromClipboard", "procedure"),
    Method<E, &E::SelectAll>("SelectAll", "procedure"),
    Method<E, &E::Undo>("Undo", "procedure"),
    Method<E, &E::GetAutoWidth>("GetAutoWidth", "function: Integer"),

    Method<BE, &BE::PaintButton>("PaintButton", "procedure(AButton: TXPEditButton)"),
    Method<BE,
           +[](BE* Self, TXPEditButton* B, const Variant& R) {
             // As in DrawInside, a null rectangle pointer makes the call do nothing. The test must
             // come before the dereference, because PaintGlyph is handed the record itself and not
             // a pointer to it.
             if (const TRect* Rect = RecordArg<TRect>(R)) Self->PaintGlyph(B, *Rect);
           }>(
        "PaintGlyph", "procedure(AButton: TXPEditButton; const ARect: IDispatch)"),
    Method<BE, &BE::GetButtonVisible>("GetButtonVisible",
                                      "function(AButton: TXPEditButton; AVisible: Boolean): Boolean"),
    Method<BE, &BE::ButtonClick>("ButtonClick", "procedure"),
    Method<BE, &BE::CtrlEnterClick>("CtrlEnterClick", "procedure"),
    Method<BE, &BE::GetGlyph>("GetGlyph", "function(AButton: TXPEditButton): TBitmap"),
    Method<BE, &BE::SetButtonVisibility>("SetButtonVisibility", "procedure"),

    Class<TBaseXPSpinEdit>(),
    Class<TCustomXPEdit>(),
    Class<TCustomXPSpinEdit>(),
    Class<TCustomXPWideSpinEdit>(),
    Class<TXPCustomButtonEdit>(),
    Class<TXPEdit>(),
    Class<TXPEditButton>(),
    Class<TXPSpinEdit>(),
    Class<TXPWideSpinEdit>(),

    Constant("CXPEditExtraDelta", CXPEditExtraDelta),

    Property<S, &S::Button>("Button", "TXPUpDown"),
    Property<E, &E::CanUndo>("CanUndo", "Boolean"),
    Property<E, &E::Color, &E::SetColor>("Color", "TColor"),
    Property<E, &E::Modified, &E::SetModified>("Modified", "Boolean"),
    Property<E, &E::SelStart, &E::SetSelStart>("SelStart", "Integer"),
    Property<E, &E::SelLength, &E::SetSelLength>("SelLength", "Integer"),
    Property<E, &E::SelText, &E::SetSelText>("SelText", "TXPString"),
    Property<E, &E::GetText, &E::SetTextValue>("Text", "TCaption"),
    Property<E, &E::UnicodeText, &E::SetUnicodeText>("UnicodeText", "WideString"),
    Property<E, &E::UseColor, &E::SetUseColor>("UseColor", "Boolean"),
    Property<TXPEdit, &TXPEdit::NumberValue, &TXPEdit::SetNumberValue>("NumberValue", "Double"),

    Variable<&Hooks>("Hooks"),
    // The hook handle is the library's to remove: scripts read it.
    Variable<+[] { return Cardinal(TransparentEditsHook()); }>("WHook"),
    GlyphVariable<&GetComboButtonGlyph>("G_COMBOBUTTON"),
    GlyphVariable<&GetComboButtonGlyphXP>("G_COMBOBTNGLYPHXP"),
    GlyphVariable<&GetComboButtonGlyphStd>("G_COMBOBTNGLYPHSTD"),
    GlyphVariable<&GetEllipsisGlyph>("G_ELLIPSISGLYPH"),
    GlyphVariable<&GetDirectoryGlyph>("G_DIRECTORYGLYPH"),
    GlyphVariable<&GetFileNameGlyph>("G_FILENAMEGLYPH"),
};

}  // namespace

const bind::TUnit& XPEdits2_imp() {
  // A function-local static is initialised when control first reaches it, once even if several
  // threads arrive together. The reference returned stays valid until the program's static objects
  // are destroyed.
  static const bind::TUnit Unit{"XPEdits2_imp", cEntries};
  return Unit;
}

}  // namespace qw
