// The clipboard unit for scripts: the application's clipboard object, its text, components and
// formats. Handles and raw text buffers are not the script's: text crosses as strings.
#include <algorithm>

#include "base/Component.h"
#include "bindings/Binding.h"
#include "bindings/Units.h"
#include "script-engine/bridge/Bridge.h"
#include "ui/Clipbrd.h"

namespace qw {

namespace {

using namespace bind;

Variant ScriptObject(TObject* Obj) {
  Variant V;
  ScriptObjectToVariant(Obj, V);
  return V;
}

/// Installs the script's clipboard object, which the application then owns; the one it replaced
/// is the script's.
Variant InstallClipboard(TClipboard* New) {
  if (New && New == Clipboard()) return ScriptObject(New);
  if (New && !IsHandedOver(New)) {
    TDCompWrapper* W = FindWrapper(New, false);
    if (!W || !W->OwnsObject()) throw EScriptError("The clipboard object is not the script's to install");
  }
  HandOver(New);
  TClipboard* Old = SetClipboard(New);
  Variant Result = ScriptObject(Old);
  TakeBack(Old);
  return Result;
}

/// A component read from the clipboard: its owner's, or the script's when it has none.
Variant ClipboardComponent(TClipboard* C, TComponent* Owner, TComponent* Parent) {
  TComponent* Comp = C->GetComponent(Owner, Parent);
  Variant Result = ScriptObject(Comp);
  if (Comp && !Owner) TakeBack(Comp);
  return Result;
}

Integer GetTextBuf(TClipboard* C, AnsiString& Buffer, Integer BufSize) {
  const AnsiString Text = C->AsText();
  Buffer = Text.substr(0, size_t(std::max(BufSize - 1, 0)));  // room for the ending zero
  return Integer(Buffer.size());
}

const TEntry cEntries[] = {
    Routine<&Clipboard>("Clipboard", "function: TClipboard"),
    TakesNil(Routine<&InstallClipboard>("SetClipboard", "function(NewClipboard: TClipboard): TClipboard"),
             "NewClipboard"),

    Method<TClipboard, &TClipboard::Clear>("Clear", "procedure"),
    Method<TClipboard, &TClipboard::Close>("Close", "procedure"),
    Method<TClipboard, &TClipboard::Open>("Open", "procedure"),
    TakesNil(Method<TClipboard, &ClipboardComponent>("GetComponent",
                                                     "function(Owner: TComponent; Parent: TComponent): TComponent"),
             "Parent"),
    Method<TClipboard, &GetTextBuf>("GetTextBuf", "function(var Buffer: string; BufSize: Integer): Integer"),
    Method<TClipboard, +[](TClipboard* C, Integer Format) { return C->HasFormat(Word(Format)); }>(
        "HasFormat", "function(Format: Word): Boolean"),
    Method<TClipboard, &TClipboard::SetComponent>("SetComponent", "procedure(Component: TComponent)"),
    Method<TClipboard, &TClipboard::SetAsText>("SetTextBuf", "procedure(const Buffer: string)"),

    Class<TClipboard>(),

    Property<TClipboard, &TClipboard::AsText, &TClipboard::SetAsText>("AsText", "string"),
    Property<TClipboard, &TClipboard::FormatCount>("FormatCount", "Integer"),
    Property<TClipboard, +[](TClipboard* C, Integer I) { return Integer(C->Formats(I)); }>("Formats", "Word"),

    Variable<+[]() { return Integer(CF_PICTURE()); }, +[](Integer V) { CF_PICTURE() = Word(V); }>("CF_PICTURE"),
    Variable<+[]() { return Integer(CF_COMPONENT()); }, +[](Integer V) { CF_COMPONENT() = Word(V); }>("CF_COMPONENT"),
};

}  // namespace

void ResetClipboardSettings() {
  // A clipboard object a script installed goes before the script engine does.
  if (IsHandedOver(Clipboard())) delete SetClipboard(nullptr);
}

const bind::TUnit& Clipbrd_2007() {
  static const bind::TUnit Unit{"Clipbrd_2007", cEntries};
  return Unit;
}

}  // namespace qw
