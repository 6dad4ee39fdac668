/*
 * Wraps the system clipboard in one shared object that reads and writes text and streamed
 * components. Opens are counted, so methods can nest inside a caller's own Open and Close, and the
 * system clipboard is opened and closed only by the outermost pair. Within such a pair the first
 * write empties the old contents and later writes add formats beside it.
 */
#include "ui/Clipbrd.h"

#include <memory>

#include "base/Component.h"
#include "base/Exceptions.h"
#include "base/Streams.h"
#include "platform/Window.h"

namespace qw {

QW_CLASS_IMPL(TClipboard, "Clipbrd")

namespace {

std::unique_ptr<TClipboard>& Current() {
  static std::unique_ptr<TClipboard> Clip;
  return Clip;
}

/// Holds the clipboard open for a scope.
class TOpenScope {
public:
  // If Open throws, the destructor does not run, so a failed open is not followed by a Close.
  explicit TOpenScope(TClipboard* C) : FClip(C) { C->Open(); }
  ~TOpenScope() { FClip->Close(); }
  TOpenScope(const TOpenScope&) = delete;
  TOpenScope& operator=(const TOpenScope&) = delete;

private:
  TClipboard* FClip;
};

}  // namespace

Word& CF_PICTURE() {
  static Word Format = Word(RegisterClipboardFormat("Picture"));
  return Format;
}
Word& CF_COMPONENT() {
  static Word Format = Word(RegisterClipboardFormat("Component"));
  return Format;
}

TClipboard::~TClipboard() {
  if (FOpenRefCount > 0) CloseClipboard();
}

void TClipboard::Open() {
  if (FOpenRefCount == 0) {
    if (!OpenClipboard(0)) throw Exception("Cannot open clipboard");
    // Reset only on the outermost open, so setting a text and then a component inside one Open and
    // Close keeps both.
    FEmptied = false;
  }
  ++FOpenRefCount;
}

void TClipboard::Close() {
  if (FOpenRefCount == 0) return;
  if (--FOpenRefCount == 0) CloseClipboard();
}

void TClipboard::Clear() {
  TOpenScope Scope(this);
  EmptyClipboard();
  FEmptied = true;
}

bool TClipboard::HasFormat(Word Format) const { return IsClipboardFormatAvailable(Format); }

Integer TClipboard::FormatCount() const { return CountClipboardFormats(); }

// Walks the formats from the start, as each one is found from the one before; Index 2 takes three
// steps. Gives 0 for a negative index or one past the end.
Word TClipboard::Formats(Integer Index) const {
  if (Index < 0) return 0;
  UINT F = 0;
  for (Integer I = 0; I <= Index; ++I)
    if ((F = EnumClipboardFormats(F)) == 0) return 0;
  return Word(F);
}

AnsiString TClipboard::AsText() {
  TOpenScope Scope(this);
  std::string S = GetClipboardData(CF_TEXT);
  if (auto Z = S.find('\0'); Z != std::string::npos) S.resize(Z);
  return S;
}

void TClipboard::SetAsText(const AnsiString& Value) {
  TOpenScope Scope(this);
  if (!FEmptied) Clear();
  // The terminating zero is stored too, and AsText cuts at the first zero.
  SetClipboardData(CF_TEXT, Value.c_str(), Value.size() + 1);
}

void TClipboard::SetComponent(TComponent* Component) {
  if (!Component) return;
  TMemoryStream Stream;
  // Streaming comes before the clipboard is opened, so if it throws, the old contents remain.
  Stream.WriteComponent(Component);
  TOpenScope Scope(this);
  if (!FEmptied) Clear();
  SetClipboardData(CF_COMPONENT(), Stream.Memory(), size_t(Stream.Size()));
}

TComponent* TClipboard::GetComponent(TComponent* Owner, TComponent* Parent) {
  TOpenScope Scope(this);
  const std::string Bytes = GetClipboardData(CF_COMPONENT());
  if (Bytes.empty()) return nullptr;
  TMemoryStream Stream;
  Stream.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
  Stream.SetPosition(0);
  TComponent* Result = Stream.ReadComponent(nullptr);
  // Deletes the component if inserting or parenting throws.
  std::unique_ptr<TComponent> Guard(Result);
  if (Owner) Owner->InsertComponent(Result);
  if (Parent) Result->SetParentComponent(Parent);
  return Guard.release();
}

TClipboard* Clipboard() {
  if (!Current()) Current() = std::make_unique<TClipboard>();
  return Current().get();
}

// Takes ownership of the new object and hands the old one to the caller, who must delete it. After
// null, the next Clipboard call creates a fresh one.
TClipboard* SetClipboard(TClipboard* NewClipboard) {
  TClipboard* Old = Current().release();
  Current().reset(NewClipboard);
  return Old;
}

}  // namespace qw
