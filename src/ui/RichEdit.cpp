// Rich edits: runs of character formatting kept in step with the text, the selection's and the
// default attributes, painting in several fonts, searching, and rich text read and written
// with the basic character attributes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/Exceptions.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "base/Utf16.h"
#include "ui/ComCtrls.h"
#include "ui/ControlProps.h"
#include "platform/Fonts.h"
#include "ui/Forms.h"
#include "ui/Hooks.h"
#include "platform/Gdi.h"
#include "platform/GdiObjects.h"
#include "ui/Menus.h"
#include "ui/TextEditing.h"

namespace qw {

QW_CLASS_IMPL(TTextAttributes, "ComCtrls")
QW_CLASS_IMPL(TParaAttributes, "ComCtrls")
QW_PUBLISHED(
    TCustomRichEdit, "ComCtrls",
    Property("HideScrollBars", &TCustomRichEdit::HideScrollBars, &TCustomRichEdit::SetHideScrollBars)
        .Default(true)
        .Unpublished(),
    Property("PlainText", &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText).Default(false).Unpublished(),
    Event("OnProtectChange", &TCustomRichEdit::OnProtectChange).Unpublished(),
    Event("OnSelectionChange", &TCustomRichEdit::OnSelectionChange).Unpublished(),
    Event("OnResizeRequest", &TCustomRichEdit::OnResizeRequest).Unpublished(),
    Message(CM_FONTCHANGED, &TCustomRichEdit::CMFontChanged))
QW_PUBLISHED(TRichEdit, "ComCtrls", Property("Align"), Property("Alignment"), Property("BorderStyle"),
             Property("Color"), Property("HideScrollBars"), Property("HideSelection"), Property("Lines"),
             Property("MaxLength"), Property("PlainText"), Property("ReadOnly"), Property("ScrollBars"),
             Property("WantReturns"), Property("WantTabs"), Property("WordWrap"), QW_CONTROL_PROPS,
             Property("ParentColor").Default(false), QW_TAB_PROPS(true), Event("OnChange"), Event("OnProtectChange"),
             Event("OnResizeRequest"), Event("OnSelectionChange"), QW_MOUSE_EVENTS, QW_KEY_EVENTS)

namespace {

// Protection is not part of a font, so Protected keeps the initial value of TCharFormat. Assigning
// a TFont to text attributes replaces the whole format and so sets protection to that value too.
TCharFormat FormatOfFont(TFont* Font) {
  TCharFormat F;
  F.Color = Font->Color();
  F.Name = Font->Name();
  F.Size = Font->Size();
  F.Style = Font->Style();
  F.Charset = Font->Charset();
  F.Pitch = Font->Pitch();
  return F;
}

// Letters, digits and the underscore make words (every letter beyond ASCII counts as one).
bool IsWordChar(char32_t C) {
  // Everything from U+00C0 upwards counts, apart from the multiplication sign (0xD7) and the
  // division sign (0xF7).
  return C == '_' || (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') ||
         (C >= 0xC0 && C != 0xD7 && C != 0xF7);
}

}  // namespace

// ---- TTextAttributes

TCharFormat TTextAttributes::Get() const {
  // For a selection this is the format of its first character, even when the formats are mixed;
  // ConsistentAttributes tells which attributes hold throughout.
  return FType == atDefaultText ? FOwner->FDefault : FOwner->InsertionFormatForSelection();
}

// All setters go through here and pass a function that changes one or more fields. Default
// attributes change FDefault, a selection has its characters reformatted, and with no selection
// the changed format waits in FPending for the next text typed. The cached rows are dropped in
// each case, since a new font can move line breaks.
void TTextAttributes::Set(const std::function<void(TCharFormat&)>& Change) {
  TCustomRichEdit* E = FOwner;
  if (FType == atDefaultText) {
    // The runs must match the text before they are compared with the old default, or characters
    // inserted since the last synchronisation would be missed.
    E->SyncRuns();
    TCharFormat Old = E->FDefault;
    Change(E->FDefault);
    // Text in the default formatting follows it.
    for (auto& R : E->FRuns)
      if (R.Format == Old) R.Format = E->FDefault;
  } else if (E->SelLength() > 0) {
    E->Format(E->SelStart(), E->SelStart() + E->SelLength(), Change);
  } else {
    // Starting from InsertionFormat keeps changes made earlier: choosing bold and then italic at
    // the caret leaves both pending.
    TCharFormat F = E->InsertionFormat();
    Change(F);
    E->FPending = F;
  }
  E->FRows.reset();
  E->Invalidate();
}

void TTextAttributes::Assign(TPersistent* Source) {
  if (auto* A = dynamic_cast<TTextAttributes*>(Source)) {
    TCharFormat F = A->Get();
    Set([&](TCharFormat& T) { T = F; });
    return;
  }
  if (auto* Font = dynamic_cast<TFont*>(Source)) {
    TCharFormat F = FormatOfFont(Font);
    Set([&](TCharFormat& T) { T = F; });
    return;
  }
  TPersistent::Assign(Source);
}

TColor TTextAttributes::Color() const { return Get().Color; }
void TTextAttributes::SetColor(TColor Value) {
  Set([&](TCharFormat& F) { F.Color = Value; });
}
AnsiString TTextAttributes::Name() const { return Get().Name; }
void TTextAttributes::SetName(const AnsiString& Value) {
  Set([&](TCharFormat& F) { F.Name = Value; });
}
Integer TTextAttributes::Size() const { return Get().Size; }
void TTextAttributes::SetSize(Integer Value) {
  Set([&](TCharFormat& F) { F.Size = Value; });
}
Integer TTextAttributes::Height() const {
  Integer Ppi = Screen ? Screen->PixelsPerInch() : 96;
  // Converts points to pixels, rounded, and negative as is usual for a font height without
  // internal leading. At 96 pixels per inch 10 points give -((960 + 36) / 72) = -13, and SetHeight
  // turns -13 back into (936 + 48) / 96 = 10.
  return -((Get().Size * Ppi + 36) / 72);
}
void TTextAttributes::SetHeight(Integer Value) {
  Integer Ppi = Screen ? Screen->PixelsPerInch() : 96;
  SetSize((std::abs(Value) * 72 + Ppi / 2) / Ppi);
}
TFontStyles TTextAttributes::Style() const { return Get().Style; }
void TTextAttributes::SetStyle(TFontStyles Value) {
  Set([&](TCharFormat& F) { F.Style = Value; });
}
TFontCharset TTextAttributes::Charset() const { return Get().Charset; }
void TTextAttributes::SetCharset(TFontCharset Value) {
  Set([&](TCharFormat& F) { F.Charset = Value; });
}
TFontPitch TTextAttributes::Pitch() const { return Get().Pitch; }
void TTextAttributes::SetPitch(TFontPitch Value) {
  Set([&](TCharFormat& F) { F.Pitch = Value; });
}
bool TTextAttributes::Protected() const { return Get().Protected; }
void TTextAttributes::SetProtected(bool Value) {
  Set([&](TCharFormat& F) { F.Protected = Value; });
}

TConsistentAttributes TTextAttributes::ConsistentAttributes() const {
  // Starts with every attribute and takes away those in which some later character differs from
  // the first. Default attributes and an empty selection have just one format, so all of them are
  // consistent.
  TConsistentAttributes All{caBold, caColor, caFace, caItalic, caSize, caStrikeOut, caUnderline, caProtected};
  if (FType == atDefaultText || FOwner->SelLength() == 0) return All;
  Integer Start = FOwner->SelStart(), End = Start + FOwner->SelLength();
  TCharFormat First = FOwner->FormatAt(Start);
  for (Integer I = Start + 1; I < End; ++I) {
    TCharFormat F = FOwner->FormatAt(I);
    if (F.Color != First.Color) All.Exclude(caColor);
    if (F.Name != First.Name) All.Exclude(caFace);
    if (F.Size != First.Size) All.Exclude(caSize);
    if (F.Style.Contains(fsBold) != First.Style.Contains(fsBold)) All.Exclude(caBold);
    if (F.Style.Contains(fsItalic) != First.Style.Contains(fsItalic)) All.Exclude(caItalic);
    if (F.Style.Contains(fsUnderline) != First.Style.Contains(fsUnderline)) All.Exclude(caUnderline);
    if (F.Style.Contains(fsStrikeOut) != First.Style.Contains(fsStrikeOut)) All.Exclude(caStrikeOut);
    if (F.Protected != First.Protected) All.Exclude(caProtected);
  }
  return All;
}

// ---- TParaAttributes

void TParaAttributes::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TParaAttributes*>(Source)) {
    FAlignment = P->FAlignment;
    FFirstIndent = P->FFirstIndent;
    FLeftIndent = P->FLeftIndent;
    FRightIndent = P->FRightIndent;
    FNumbering = P->FNumbering;
    FTabs = P->FTabs;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TParaAttributes::Changed() {
  // Drops the cached rows so that the next use lays the text out again with the new paragraph
  // settings.
  FOwner->FRows.reset();
  FOwner->Invalidate();
}

void TParaAttributes::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Changed();
}
void TParaAttributes::SetFirstIndent(Integer Value) {
  FFirstIndent = Value;
  Changed();
}
void TParaAttributes::SetLeftIndent(Integer Value) {
  FLeftIndent = Value;
  Changed();
}
void TParaAttributes::SetRightIndent(Integer Value) {
  FRightIndent = Value;
  Changed();
}
void TParaAttributes::SetNumbering(TNumberingStyle Value) {
  FNumbering = Value;
  Changed();
}

namespace {
constexpr Integer cMaxTabStops = 32;
}  // namespace

void TParaAttributes::SetTabCount(Integer Value) {
  // Counts outside 0 to 32 are brought into that range. Stops that are added start at 0, and stops
  // beyond a smaller count are lost.
  FTabs.resize(size_t(std::clamp(Value, 0, cMaxTabStops)), 0);
  Changed();
}

Integer TParaAttributes::Tab(Integer Index) const {
  if (Index < 0 || Index >= cMaxTabStops) TList::Error("List index out of bounds (%d)", Index);
  // An index within the limit but beyond the stops that were set answers 0 and does not fail.
  return size_t(Index) < FTabs.size() ? FTabs[size_t(Index)] : 0;
}

void TParaAttributes::SetTab(Integer Index, Integer Value) {
  if (Index < 0 || Index >= cMaxTabStops) TList::Error("List index out of bounds (%d)", Index);
  // Setting a stop beyond the last one adds the stops up to it.
  if (size_t(Index) >= FTabs.size()) FTabs.resize(size_t(Index) + 1, 0);
  FTabs[size_t(Index)] = Value;
  Changed();
}

// ---- TCustomRichEdit

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomMemo(AOwner),
      FDefAttributes(std::make_unique<TTextAttributes>(this, atDefaultText)),
      FSelAttributes(std::make_unique<TTextAttributes>(this, atSelected)),
      FParagraph(std::make_unique<TParaAttributes>(this)) {
  FDefault = FormatOfFont(FFont.get());
}

TCustomRichEdit::~TCustomRichEdit() = default;

TFont* TCustomRichEdit::FontFor(const TCharFormat& Format) {
  // Fonts are cached by format and live as long as the control. Each one is held by its own
  // pointer, so a font handed out earlier stays valid when the vector grows. Callers must not
  // alter the font, because it would no longer match the format it is filed under.
  for (auto& [F, Font] : FFonts)
    if (F == Format) return Font.get();
  auto Font = std::make_unique<TFont>();
  Font->SetName(Format.Name);
  Font->SetSize(Format.Size);
  Font->SetStyle(Format.Style);
  Font->SetColor(Format.Color);
  Font->SetCharset(Format.Charset);
  Font->SetPitch(Format.Pitch);
  FFonts.emplace_back(Format, std::move(Font));
  return FFonts.back().second.get();
}

// Brings the runs into line with the text after an edit. It does not follow single edits but
// compares the current text with FLastText, the text the runs describe, and treats everything
// between the common start and the common end as replaced. Methods that read FRuns call this
// first; when nothing has changed it costs only the comparison.
void TCustomRichEdit::SyncRuns() {
  const std::u32string& Now = FBuffer->Text;
  if (FSyncing || Now == FLastText) return;
  const std::u32string& Old = FLastText;
  size_t Prefix = 0;
  while (Prefix < Old.size() && Prefix < Now.size() && Old[Prefix] == Now[Prefix]) ++Prefix;
  size_t Suffix = 0;
  // The suffix may not reach into the prefix, or repeated characters would be counted twice. From
  // "aa" to "aaa" the prefix is 2 and the suffix 0, so one character counts as inserted at the
  // end. From "abcd" to "abXcd" both are 2, with the X between them.
  while (Suffix < Old.size() - Prefix && Suffix < Now.size() - Prefix &&
         Old[Old.size() - 1 - Suffix] == Now[Now.size() - 1 - Suffix])
    ++Suffix;
  // Typing takes the pending formatting, else that of the character before it.
  TCharFormat Typed = FPending ? *FPending : RunFormatAt(Prefix > 0 ? Integer(Prefix) - 1 : 0);
  // Pending formatting serves one change of the text only. The characters that follow take it over
  // from the character before them.
  FPending.reset();
  // Rebuild the runs: the kept prefix, the inserted text, the kept suffix.
  std::vector<TRun> Runs;
  // Empty pieces are left out and neighbours of equal format are joined, so the rebuilt list has
  // no zero-length runs and no two equal runs side by side.
  auto Append = [&](Integer Length, const TCharFormat& F) {
    if (Length <= 0) return;
    if (!Runs.empty() && Runs.back().Format == F) Runs.back().Length += Length;
    else Runs.push_back({Length, F});
  };
  // Takes over the part of the old runs that overlaps [From, To), cutting runs at both ends where
  // needed.
  auto Copy = [&](Integer From, Integer To) {
    Integer At = 0;
    for (const TRun& R : FRuns) {
      Integer A = std::max(At, From), B = std::min(At + R.Length, To);
      if (A < B) Append(B - A, R.Format);
      At += R.Length;
    }
    // Text the runs did not cover has the default formatting.
    if (To > At) Append(To - std::max(At, From), FDefault);
  };
  Copy(0, Integer(Prefix));
  Append(Integer(Now.size() - Prefix - Suffix), Typed);
  // These positions refer to the old text, because FRuns still describes it until the new list is
  // moved in.
  Copy(Integer(Old.size() - Suffix), Integer(Old.size()));
  FRuns = std::move(Runs);
  FLastText = Now;
  FRows.reset();
}

std::vector<TCustomRichEdit::TFormattedRun> TCustomRichEdit::FormattedText() const {
  // The runs are a cache over the text, so bringing them up to date here does not change what the
  // control holds.
  const_cast<TCustomRichEdit*>(this)->SyncRuns();
  const std::u32string& Text = FBuffer->Text;
  std::vector<TFormattedRun> Runs;
  size_t At = 0;
  for (const TRun& R : FRuns) {
    if (At >= Text.size()) break;
    // Runs that reach beyond the text are cut short, so the pieces joined together always give
    // exactly the text.
    const size_t N = std::min(size_t(R.Length), Text.size() - At);
    Runs.push_back({Text.substr(At, N), R.Format});
    At += N;
  }
  // Text the runs do not cover has the default formatting.
  if (At < Text.size()) Runs.push_back({Text.substr(At), FDefault});
  return Runs;
}

void TCustomRichEdit::Print(const AnsiString& Caption) {
  // Printing is reached through a hook, so this unit does not depend on the printer directly;
  // without a hook installed the call fails with an exception.
  auto Hook = UiHooks().PrintRichEdit;
  if (!Hook) throw EInvalidOperation("Cannot print: no printer is available");
  Hook(this, Caption);
}

TCharFormat TCustomRichEdit::FormatAt(Integer Pos) const {
  const_cast<TCustomRichEdit*>(this)->SyncRuns();
  return RunFormatAt(Pos);
}

// Reads the runs as they are, without synchronising. SyncRuns itself relies on that, since it
// needs the formats of the old text. A position past the end takes the format of the last run, and
// without runs the default applies.
TCharFormat TCustomRichEdit::RunFormatAt(Integer Pos) const {
  Integer At = 0;
  for (const TRun& R : FRuns) {
    if (Pos < At + R.Length) return R.Format;
    At += R.Length;
  }
  return FRuns.empty() ? FDefault : FRuns.back().Format;
}

TCharFormat TCustomRichEdit::InsertionFormat() const {
  if (FPending) return *FPending;
  Integer Caret = SelStart();
  // Typing continues the format of the character before the caret. At the very start there is
  // none, so the first character's format is used.
  return FormatAt(Caret > 0 ? Caret - 1 : 0);
}

TCharFormat TCustomRichEdit::InsertionFormatForSelection() const {
  return SelLength() > 0 ? FormatAt(SelStart()) : InsertionFormat();
}

// Applies Change to the characters in [Start, End) by splitting each run into the parts before,
// inside and after the range. One run of 10 with Start 3 and End 7 becomes runs of 3, 4 and 3,
// which merge again if Change made no difference. Limits outside the text are clamped.
void TCustomRichEdit::Format(Integer Start, Integer End, const std::function<void(TCharFormat&)>& Change) {
  SyncRuns();
  Integer N = Integer(FBuffer->Text.size());
  Start = std::clamp(Start, 0, N);
  End = std::clamp(End, Start, N);
  std::vector<TRun> Runs;
  auto Append = [&](Integer Length, const TCharFormat& F) {
    if (Length <= 0) return;
    if (!Runs.empty() && Runs.back().Format == F) Runs.back().Length += Length;
    else Runs.push_back({Length, F});
  };
  Integer At = 0;
  std::vector<TRun> Old = FRuns;
  // Text without any runs is treated as a single run in the default format, so there is something
  // to split.
  if (At < N && Old.empty()) Old.push_back({N, FDefault});
  for (const TRun& R : Old) {
    Integer A = At, B = At + R.Length;
    // This length is negative when the run begins after Start, and Append then ignores it; the
    // last part below works in the same way.
    Append(std::min(B, Start) - A, R.Format);
    Integer CA = std::max(A, Start), CB = std::min(B, End);
    if (CA < CB) {
      TCharFormat F = R.Format;
      Change(F);
      Append(CB - CA, F);
    }
    Append(B - std::max(A, End), R.Format);
    At = B;
  }
  FRuns = std::move(Runs);
  FRows.reset();
  Invalidate();
}

void TCustomRichEdit::SetFormattedText(const std::u32string& Text, std::vector<TCharFormat> Formats) {
  // SetText may lead to Change and so to SyncRuns, which would work out runs from the difference
  // to the old text. The flag holds that off while the runs are built from Formats instead.
  FSyncing = true;
  SetText(FromCodePoints(Text));
  FSyncing = false;
  FRuns.clear();
  for (size_t I = 0; I < Text.size(); ++I) {
    // Formats goes with Text character by character; where it is shorter, the default format fills
    // in.
    const TCharFormat& F = I < Formats.size() ? Formats[I] : FDefault;
    if (!FRuns.empty() && FRuns.back().Format == F) ++FRuns.back().Length;
    else FRuns.push_back({1, F});
  }
  // Recorded from the buffer, so that the next SyncRuns compares against what the buffer really
  // holds.
  FLastText = FBuffer->Text;
  FPending.reset();
  FRows.reset();
  Invalidate();
}

void TCustomRichEdit::Change() {
  // The runs are brought up to date before the inherited method runs, so that code it calls sees
  // formatting that fits the new text.
  SyncRuns();
  TCustomMemo::Change();
}

void TCustomRichEdit::SelectionChange() { OnSelectionChange(this); }

// Tells WndProc whether to drop a typed character or a press of Delete because it would alter
// protected text. It works out the range [Start, End) that the key would change and looks for a
// protected character in it. If there is one, OnProtectChange decides.
bool TCustomRichEdit::ProtectionRefuses(const TMessage& Message) {
  if (FReadOnly) return false;
  Integer Start = FBuffer->SelStart(), End = Start + FBuffer->SelLength();
  switch (Message.Msg) {
    case WM_CHAR:
      // Control characters are let through unexamined, except backspace (8), tab (9) and Enter
      // (13), which can edit the text.
      if (WideChar(Message.WParam) < 32 && Message.WParam != 8 && Message.WParam != 13 && Message.WParam != 9)
        return false;
      // Without a selection backspace removes the character before the caret, so that one is
      // tested; at position 0 the range stays empty.
      if (Message.WParam == 8 && Start == End) Start = std::max(Start - 1, 0);
      break;
    case WM_KEYDOWN:
      if (Message.WParam != VK_DELETE) return false;
      // Delete without a selection removes the character after the caret, if there is one.
      if (Start == End) End = std::min(End + 1, FBuffer->Length());
      break;
    case WM_CUT:
    case WM_CLEAR:
    case WM_PASTE:
    default: return false;
  }
  SyncRuns();
  // Typing with no selection changes protected text only inside it.
  bool Touches = false;
  if (Start == End)
    Touches =
        Start > 0 && Start < FBuffer->Length() && RunFormatAt(Start - 1).Protected && RunFormatAt(Start).Protected;
  for (Integer I = Start; I < End && !Touches; ++I) Touches = RunFormatAt(I).Protected;
  if (!Touches) return false;
  // The answer starts as a refusal, so protected text stays as it is unless a handler sets Allow
  // to true.
  bool Allow = false;
  OnProtectChange(this, Start, End, Allow);
  return !Allow;
}

void TCustomRichEdit::WndProc(TMessage& Message) {
  if (ProtectionRefuses(Message)) return;
  // Selection changes are found by comparing caret and anchor around the inherited handling, so
  // keys, mouse and other messages need no cases of their own.
  const Integer Caret = FBuffer->Caret, Anchor = FBuffer->Anchor;
  TCustomMemo::WndProc(Message);
  if (FBuffer && (FBuffer->Caret != Caret || FBuffer->Anchor != Anchor) && !ComponentState().Contains(csDestroying))
    SelectionChange();
}
void TCustomRichEdit::RequestSize(const TRect& Rect) { OnResizeRequest(this, Rect); }

void TCustomRichEdit::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomRichEdit::StaticClass(), &Message);
  TCharFormat New = FormatOfFont(FFont.get());
  SyncRuns();
  // Text in the old default format follows the new font, while text with its own format keeps it.
  // FDefault has to be replaced after this loop, since the comparison needs the old value.
  for (auto& R : FRuns)
    if (R.Format == FDefault) R.Format = New;
  FDefault = New;
  FRows.reset();
}

// ---- Layout and painting

std::vector<TTextRow> TCustomRichEdit::LayoutText(HDC DC, const std::u32string& Shown, Integer Width) {
  // Lays out text whose characters may each have a different font. One font instance is noted for
  // every character, LayoutRows asks for widths through AdvanceAt, and the finished rows are then
  // shifted for alignment.
  SyncRuns();
  // The font of each character, from the runs.
  std::vector<TFontInstance*> Fonts(Shown.size(), nullptr);
  {
    // The saver's scope ends after the fonts are collected, so the DC leaves this block with the
    // font it came with.
    TDCSaver Saver(DC);
    size_t At = 0;
    for (const TRun& R : FRuns) {
      SelectObject(DC, FontFor(R.Format)->Handle());
      TFontInstance* F = FontOfDC(DC);
      for (Integer K = 0; K < R.Length && At < Fonts.size(); ++K) Fonts[At++] = F;
    }
    SelectObject(DC, FontFor(FDefault)->Handle());
    TFontInstance* Def = FontOfDC(DC);
    for (; At < Fonts.size(); ++At) Fonts[At] = Def;
  }
  auto AdvanceAt = [&](Integer I) {
    char32_t C = Shown[size_t(I)];
    TFontInstance* F = Fonts[size_t(I)];
    return C == '\t' ? F->TextWidth(U"    ") : F->Glyph(C).Advance;
  };
  std::vector<TTextRow> Rows = LayoutRows(DC, Shown, true, WrapsWords(), Width, AdvanceAt);
  TAlignment A = FParagraph->Alignment();
  if (A != taLeftJustify && Width > 0) {
    for (TTextRow& R : Rows) {
      // The last entry of X is the right end of the row. For each trailing blank the end moves
      // back to where that blank begins.
      Integer Used = R.X.back();
      // Blanks where the row broke do not count.
      for (Integer I = R.End - 1; I >= R.Start && Shown[size_t(I)] == ' '; --I) Used = R.X[size_t(I - R.Start)];
      // With a width of 100 and 60 used, right alignment shifts by 40 and centring by 20. A row
      // that is wider than the area is not shifted, so its beginning stays visible.
      Integer Shift = A == taRightJustify ? Width - Used : (Width - Used) / 2;
      if (Shift > 0)
        for (Integer& X : R.X) X += Shift;
    }
  }
  return Rows;
}

// All rows share one height, that of the tallest font among the default format and all runs, even
// if that font appears in a single row. Paint multiplies row numbers by it, so its answer has to
// hold for the whole text.
Integer TCustomRichEdit::RowHeight() {
  SyncRuns();
  HDC DC = GetDC(0);
  Integer H = 0;
  auto Measure = [&](const TCharFormat& F) {
    HGDIOBJ Old = SelectObject(DC, FontFor(F)->Handle());
    TEXTMETRIC TM;
    GetTextMetrics(DC, &TM);
    SelectObject(DC, Old);
    H = std::max<Integer>(H, TM.tmHeight);
  };
  Measure(FDefault);
  for (const TRun& R : FRuns) Measure(R.Format);
  ReleaseDC(0, DC);
  return H;
}

void TCustomRichEdit::Paint(HDC DC) {
  // The loops below index FRuns and the text side by side, so both must agree before anything is
  // measured or drawn.
  SyncRuns();
  TRect C = ClientRect();
  HBRUSH B = CreateSolidBrush(COLORREF(ColorToRGB(FEnabled ? FColor : clBtnFace)));
  FillRect(DC, C, B);
  DeleteObject(B);
  TDCSaver Saver(DC);
  TRect A = TextArea();
  IntersectClipRect(DC, A.Left - 1, A.Top, A.Right, A.Bottom);
  SetBkMode(DC, TRANSPARENT);
  // Text is placed by its baseline, which lets small and large fonts in one row stand on the same
  // line at Y + Ascent.
  SetTextAlign(DC, TA_BASELINE);
  const auto& Rows = this->Rows();
  const std::u32string& Text = FBuffer->Text;
  Integer H = RowHeight();
  // Every row shares the baseline of the tallest font.
  Integer Ascent = 0;
  {
    auto Measure = [&](const TCharFormat& F) {
      SelectObject(DC, FontFor(F)->Handle());
      TEXTMETRIC TM;
      GetTextMetrics(DC, &TM);
      Ascent = std::max<Integer>(Ascent, TM.tmAscent);
    };
    Measure(FDefault);
    for (const TRun& R : FRuns) Measure(R.Format);
  }
  // The selection is shown without focus only when HideSelection is off.
  bool ShowSel = FBuffer->HasSelection() && (Focused() || !FHideSelection);
  Integer S0 = FBuffer->SelStart(), S1 = S0 + FBuffer->SelLength();
  // The format and run boundaries of every character.
  std::vector<Integer> RunOf(Text.size(), -1);
  {
    size_t At = 0;
    for (size_t R = 0; R < FRuns.size(); ++R)
      for (Integer K = 0; K < FRuns[R].Length && At < Text.size(); ++K) RunOf[At++] = Integer(R);
  }
  auto FormatOf = [&](Integer I) -> const TCharFormat& {
    return RunOf[size_t(I)] >= 0 ? FRuns[size_t(RunOf[size_t(I)])].Format : FDefault;
  };
  for (Integer I = FTopRow; I < Integer(Rows.size()); ++I) {
    Integer Y = A.Top + (I - FTopRow) * H;
    if (Y >= A.Bottom) break;
    const TTextRow& Row = Rows[size_t(I)];
    Integer X0 = A.Left - FScrollX;
    if (ShowSel) {
      Integer A0 = std::max(S0, Row.Start), A1 = std::min(S1, Row.End);
      // True when the selection runs on past the end of this row, which also covers an empty line
      // inside the selection.
      bool BreakSelected = S0 <= Row.End && S1 > Row.End;
      if (A0 < A1 || BreakSelected) {
        Integer XA = X0 + XOfPos(Row, A0), XB = X0 + XOfPos(Row, std::max(A0, A1));
        // Four extra pixels make the selected line end visible, even on an empty row.
        if (BreakSelected) XB += 4;
        FillRect(DC, {XA, Y, XB, Y + H}, GetSysColorBrush(COLOR_HIGHLIGHT));
      }
    }
    // Segments of one format and one selection state.
    Integer P = Row.Start;
    // Splits the row wherever the run or the selection state changes, because each TextOut call
    // draws with one font and one colour. Half-selected text in one format therefore takes two
    // calls.
    while (P < Row.End) {
      Integer Q = P + 1;
      bool Sel = ShowSel && P >= S0 && P < S1;
      while (Q < Row.End && RunOf[size_t(Q)] == RunOf[size_t(P)] && (ShowSel && Q >= S0 && Q < S1) == Sel) ++Q;
      const TCharFormat& F = FormatOf(P);
      SelectObject(DC, FontFor(F)->Handle());
      TColor Color = !FEnabled ? clGrayText : Sel ? clHighlightText : F.Color;
      SetTextColor(DC, COLORREF(ColorToRGB(Color)));
      std::u32string Part = Text.substr(size_t(P), size_t(Q - P));
      for (char32_t& Ch : Part)
        if (Ch == '\t') Ch = ' ';
      AnsiString S = FromCodePoints(Part);
      // The start of each segment comes from the positions LayoutText worked out, which already
      // include the alignment shift.
      TextOut(DC, X0 + Row.X[size_t(P - Row.Start)], Y + Ascent, S.c_str(), int(S.size()));
      P = Q;
    }
  }
}

// ---- Searching

Integer TCustomRichEdit::FindText(const AnsiString& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options) {
  const std::u32string& Text = FBuffer->Text;
  std::u32string What = ToCodePoints(SearchStr);
  if (What.empty()) return -1;
  Integer N = Integer(Text.size());
  StartPos = std::clamp(StartPos, 0, N);
  // A negative Length searches to the end of the text. The whole match has to lie before End, not
  // just its first character.
  Integer End = Length < 0 ? N : std::min(N, StartPos + Length);
  std::u32string Hay = Text;
  if (!Options.Contains(stMatchCase)) {
    // Case folded both sides (when folding keeps the length, which it does for the letters it knows).
    std::u32string H = ToCodePoints(AnsiLowerCase(FromCodePoints(Text)));
    std::u32string W = ToCodePoints(AnsiLowerCase(FromCodePoints(What)));
    // Folding is used only if neither length changes, because the index found must be valid in the
    // original text as well. Otherwise the search compares exact characters.
    if (H.size() == Hay.size() && W.size() == What.size()) {
      Hay = std::move(H);
      What = std::move(W);
    }
  }
  auto Same = [&](char32_t A, char32_t B) { return A == B; };
  for (Integer I = StartPos; I + Integer(What.size()) <= End; ++I) {
    bool Match = true;
    for (size_t K = 0; K < What.size() && Match; ++K) Match = Same(Hay[size_t(I) + K], What[K]);
    if (!Match) continue;
    if (Options.Contains(stWholeWord)) {
      size_t After = size_t(I) + What.size();
      // The neighbours are taken from the whole text, even outside the range searched. Looking for
      // "cat" in "concat cat" rejects index 3, since an "n" comes before it, and returns 7.
      if ((I > 0 && IsWordChar(Text[size_t(I) - 1])) || (After < Text.size() && IsWordChar(Text[After]))) continue;
    }
    return I;
  }
  return -1;
}

// ---- Rich text

namespace {

AnsiString RtfEscape(const std::u32string& Text) {
  AnsiString R;
  for (char32_t C : Text) {
    switch (C) {
      case '\\': R += "\\\\"; break;
      case '{': R += "\\{"; break;
      case '}': R += "\\}"; break;
      case '\n': R += "\\par\r\n"; break;
      case '\t': R += "\\tab "; break;
      default:
        if (C < 0x80) {
          R += char(C);
        } else {
          ForEachUtf16Unit(C, [&](char16_t U) { R += "\\u" + IntToStr(Integer(SmallInt(U))) + "?"; });
        }
    }
  }
  return R;
}

// Code page 1252's characters 0x80-0x9F; the others are Latin-1.
char32_t FromCp1252(Byte B) {
  // The table is indexed by B - 0x80, so 0x92 gives U+2019. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D
  // map to themselves.
  static const char32_t High[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                    0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
  return B >= 0x80 && B < 0xA0 ? High[B - 0x80] : char32_t(B);
}

}  // namespace

// Writes the text as RTF in two passes over the runs. The first collects fonts and colours,
// because both tables must stand in the header before the text; the second writes each run,
// preceded only by the codes in which it differs from the run before.
AnsiString TCustomRichEdit::RichText() const {
  auto* Self = const_cast<TCustomRichEdit*>(this);
  Self->SyncRuns();
  // The default font comes first, so it has number 0, as \deff0 and the opening \f0 expect.
  std::vector<AnsiString> Fonts{FDefault.Name};
  std::vector<TColor> Colors;
  auto FontIndex = [&](const AnsiString& Name) {
    auto It = std::find(Fonts.begin(), Fonts.end(), Name);
    if (It != Fonts.end()) return Integer(It - Fonts.begin());
    Fonts.push_back(Name);
    return Integer(Fonts.size()) - 1;
  };
  auto ColorIndex = [&](TColor C) {
    if (C == clWindowText) return 0;  // the automatic colour
    Integer RGB = ColorToRGB(C);
    // Colours are compared by their RGB values, so a system colour and a plain colour that look
    // the same share one entry. Entries count from 1, because 0 is the automatic colour.
    for (size_t I = 0; I < Colors.size(); ++I)
      if (ColorToRGB(Colors[I]) == RGB) return Integer(I) + 1;
    Colors.push_back(C);
    return Integer(Colors.size());
  };
  std::vector<TRun> Runs = FRuns;
  if (Runs.empty() && !FBuffer->Text.empty()) Runs.push_back({Integer(FBuffer->Text.size()), FDefault});
  for (const TRun& R : Runs) {
    FontIndex(R.Format.Name);
    ColorIndex(R.Format.Color);
  }
  AnsiString Out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (size_t I = 0; I < Fonts.size(); ++I) Out += "{\\f" + IntToStr(Integer(I)) + "\\fnil " + Fonts[I] + ";}";
  // The lone semicolon is the empty entry 0, which stands for the automatic colour.
  Out += "}\r\n{\\colortbl ;";
  for (TColor C : Colors) {
    Integer RGB = ColorToRGB(C);
    Out += "\\red" + IntToStr(RGB & 0xFF) + "\\green" + IntToStr((RGB >> 8) & 0xFF) + "\\blue" +
           IntToStr((RGB >> 16) & 0xFF) + ";";
  }
  Out += "}\r\n\\viewkind4\\uc1\\pard";
  switch (FParagraph->Alignment()) {
    case taCenter: Out += "\\qc"; break;
    case taRightJustify: Out += "\\qr"; break;
    default: break;
  }
  // Cur holds the format a reader would have reached at this point. It begins as what the header
  // sets: default font and size, no styles and the automatic colour.
  TCharFormat Cur = FDefault;
  Cur.Style = {};
  // RTF gives font sizes in half points, so 10 points are written as \fs20.
  Out += "\\f0\\fs" + IntToStr(FDefault.Size * 2);
  Cur.Size = FDefault.Size;
  Cur.Color = clWindowText;
  Integer At = 0;
  for (const TRun& R : Runs) {
    const TCharFormat& F = R.Format;
    AnsiString Codes;
    if (F.Name != Cur.Name) Codes += "\\f" + IntToStr(FontIndex(F.Name));
    if (F.Size != Cur.Size) Codes += "\\fs" + IntToStr(F.Size * 2);
    // The second test keeps the automatic colour apart from a fixed colour that happens to have
    // the same RGB value now.
    if (ColorToRGB(F.Color) != ColorToRGB(Cur.Color) || (F.Color == clWindowText) != (Cur.Color == clWindowText))
      Codes += "\\cf" + IntToStr(ColorIndex(F.Color));
    auto Flag = [&](TFontStyle S, const char* On, const char* Off) {
      if (F.Style.Contains(S) != Cur.Style.Contains(S)) Codes += F.Style.Contains(S) ? On : Off;
    };
    Flag(fsBold, "\\b", "\\b0");
    Flag(fsItalic, "\\i", "\\i0");
    Flag(fsUnderline, "\\ul", "\\ulnone");
    Flag(fsStrikeOut, "\\strike", "\\strike0");
    // The blank ends the last control word, and readers drop it. Without it "\b" followed by the
    // text "old" would be read as the single word "\bold".
    if (!Codes.empty()) Out += Codes + " ";
    else if (At == 0) Out += " ";
    Cur = F;
    Out += RtfEscape(FBuffer->Text.substr(size_t(At), size_t(R.Length)));
    At += R.Length;
  }
  if (Runs.empty()) Out += " ";
  // This closing paragraph mark is not part of the text; SetRichText removes one again when it
  // reads.
  Out += "\\par\r\n}\r\n";
  return Out;
}

// Reads RTF in one pass over the bytes. Braces save and restore the state St, control words change
// it, and every character goes through Emit, which sends it to the font table, the colour table or
// the text, or drops it. Text and Formats grow together, one format for each character, and are
// handed to SetFormattedText at the end.
void TCustomRichEdit::SetRichText(std::string_view Rtf) {
  struct TState {
    TCharFormat Format;
    bool Skip = false;  // a destination whose text is not the document's
    Integer UnicodeSkip = 1;
  };
  std::vector<AnsiString> FontNames;
  std::vector<TColor> ColorTable;
  std::vector<TState> Stack;
  TState St;
  St.Format = FDefault;
  std::u32string Text;
  std::vector<TCharFormat> Formats;
  // One alignment serves the whole document, so the last alignment word read decides.
  TAlignment Align = taLeftJustify;
  enum { None, FontTable, ColorTable_ } Table = None;
  Integer FontNo = -1;
  AnsiString FontName;
  Integer Red = 0, Green = 0, Blue = 0;
  Integer PendingSkip = 0;  // fallback characters to drop after \uN
  auto Emit = [&](char32_t C) {
    if (PendingSkip > 0) {
      --PendingSkip;
      return;
    }
    if (St.Skip) return;
    if (Table == FontTable) {
      if (C == ';') {
        if (FontNo >= 0) {
          // Fonts are stored under their \f number, which need not be consecutive; numbers skipped
          // over are left with empty names.
          if (Integer(FontNames.size()) <= FontNo) FontNames.resize(size_t(FontNo) + 1);
          FontNames[size_t(FontNo)] = Trim(FontName);
        }
        FontName.clear();
      } else {
        FontName += FromCodePoints(std::u32string(1, C));
      }
      return;
    }
    if (Table == ColorTable_) {
      if (C == ';') {
        // Each semicolon completes an entry. The components go back to 0, so the empty first entry
        // still takes index 0 and later colours keep the numbers that \cf uses.
        ColorTable.push_back(TColor(Red | (Green << 8) | (Blue << 16)));
        Red = Green = Blue = 0;
      }
      return;
    }
    Text += C;
    Formats.push_back(St.Format);
  };
  char32_t PendingHigh = 0;  // a high surrogate waiting for its partner
  size_t I = 0, N = Rtf.size();
  while (I < N) {
    char C = Rtf[I];
    if (C == '{') {
      Stack.push_back(St);
      ++I;
      continue;
    }
    if (C == '}') {
      if (Table != None && Stack.size() <= 2) {
        // Leaving a table (or one of its entries).
      }
      if (!Stack.empty()) {
        bool WasTable = Table != None;
        St = Stack.back();
        Stack.pop_back();
        // Table is not part of the saved state, so its end is found from the depth. In
        // {\rtf1{\fonttbl{\f0 Arial;}}} closing the font entry leaves two levels and the table
        // goes on; closing the table leaves one and ends it.
        if (WasTable && Stack.size() < 2) Table = None;
      }
      ++I;
      continue;
    }
    if (C == '\r' || C == '\n') {
      // Line breaks in the file are only layout of the RTF source; those of the text come from
      // \par and \line.
      ++I;
      continue;
    }
    if (C != '\\') {
      Emit(char32_t(Byte(C)));
      ++I;
      continue;
    }
    // A control word or symbol.
    ++I;
    if (I >= N) break;
    char D = Rtf[I];
    if (D == '\\' || D == '{' || D == '}') {
      Emit(char32_t(D));
      ++I;
      continue;
    }
    if (D == '\'') {
      unsigned V = 0;
      if (I + 2 < N + 1 && std::sscanf(std::string(Rtf.substr(I + 1, 2)).c_str(), "%2x", &V) == 1)
        Emit(FromCp1252(Byte(V)));
      I += 3;
      continue;
    }
    if (D == '*') {
      // \* marks a destination that readers may ignore, so the rest of its group is skipped until
      // the closing brace restores the state.
      St.Skip = true;
      ++I;
      continue;
    }
    if (D == '~') {
      Emit(0xA0);
      ++I;
      continue;
    }
    if (D == '-' || D == '_') {
      ++I;
      continue;
    }
    if (!std::isalpha(Byte(D))) {
      ++I;
      continue;
    }
    size_t WordStart = I;
    while (I < N && std::isalpha(Byte(Rtf[I]))) ++I;
    std::string Word(Rtf.substr(WordStart, I - WordStart));
    bool HasParam = false;
    Integer Param = 0;
    if (I < N && (Rtf[I] == '-' || std::isdigit(Byte(Rtf[I])))) {
      size_t P = I;
      if (Rtf[I] == '-') ++I;
      while (I < N && std::isdigit(Byte(Rtf[I]))) ++I;
      Param = Integer(std::strtol(std::string(Rtf.substr(P, I - P)).c_str(), nullptr, 10));
      HasParam = true;
    }
    // One blank after a control word belongs to the word and is not text; any further ones are.
    if (I < N && Rtf[I] == ' ') ++I;
    // Switches such as \b turn on without a number or with a nonzero one, and \b0 turns them off.
    bool On = !HasParam || Param != 0;
    if (Word == "fonttbl") Table = FontTable;
    else if (Word == "colortbl") Table = ColorTable_;
    else if (Word == "stylesheet" || Word == "info" || Word == "pict" || Word == "header" || Word == "footer" ||
             Word == "object" || Word == "field" || Word == "listtable" || Word == "generator")
      St.Skip = true;
    else if (Table == FontTable && Word == "f") FontNo = Param;
    else if (Table == ColorTable_ && Word == "red") Red = Param;
    else if (Table == ColorTable_ && Word == "green") Green = Param;
    else if (Table == ColorTable_ && Word == "blue") Blue = Param;
    else if (Table != None) continue;
    else if (Word == "par" || Word == "line") Emit('\n');
    else if (Word == "tab") Emit('\t');
    else if (Word == "emdash") Emit(0x2014);
    else if (Word == "endash") Emit(0x2013);
    else if (Word == "bullet") Emit(0x2022);
    else if (Word == "lquote") Emit(0x2018);
    else if (Word == "rquote") Emit(0x2019);
    else if (Word == "ldblquote") Emit(0x201C);
    else if (Word == "rdblquote") Emit(0x201D);
    else if (Word == "u" && HasParam) {
      // Undoes the signed form: -10179 + 65536 = 55357, the high surrogate 0xD83D. It is held back
      // until the low one arrives, and the pair is then added as a single character.
      char32_t U = char32_t(Param < 0 ? Param + 65536 : Param);
      if (IsHighSurrogate(U)) {
        PendingHigh = U;
      } else if (IsLowSurrogate(U) && PendingHigh) {
        Emit(CombineSurrogates(PendingHigh, U));
        PendingHigh = 0;
      } else {
        Emit(U);
      }
      // Set after the character has been emitted, since otherwise Emit would drop that character
      // as if it were its own fallback.
      PendingSkip = St.UnicodeSkip;
    } else if (Word == "uc") St.UnicodeSkip = Param;
    else if (Word == "plain") St.Format = FDefault, St.Format.Style = {}, St.Format.Color = clWindowText;
    else if (Word == "f" && HasParam && Param >= 0 && Param < Integer(FontNames.size()))
      St.Format.Name = FontNames[size_t(Param)];
    else if (Word == "fs" && HasParam) St.Format.Size = Param / 2;
    else if (Word == "cf" && HasParam)
      // Entry 0 of the table is the automatic colour.
      St.Format.Color = Param > 0 && Param < Integer(ColorTable.size()) ? ColorTable[size_t(Param)] : clWindowText;
    else if (Word == "b")
      St.Format.Style = On ? St.Format.Style + TFontStyles{fsBold} : St.Format.Style - TFontStyles{fsBold};
    else if (Word == "i")
      St.Format.Style = On ? St.Format.Style + TFontStyles{fsItalic} : St.Format.Style - TFontStyles{fsItalic};
    else if (Word == "ul")
      St.Format.Style = On ? St.Format.Style + TFontStyles{fsUnderline} : St.Format.Style - TFontStyles{fsUnderline};
    else if (Word == "ulnone") St.Format.Style.Exclude(fsUnderline);
    else if (Word == "strike")
      St.Format.Style = On ? St.Format.Style + TFontStyles{fsStrikeOut} : St.Format.Style - TFontStyles{fsStrikeOut};
    else if (Word == "qc") Align = taCenter;
    else if (Word == "qr") Align = taRightJustify;
    else if (Word == "ql" || Word == "qj" || Word == "pard") Align = Word == "pard" ? Align : taLeftJustify;
  }
  // The document's last paragraph mark ends the text; it is not a line of its own.
  if (!Text.empty() && Text.back() == '\n') {
    Text.pop_back();
    // Both lists lose their last entry together, so that each character still has its own format.
    Formats.pop_back();
  }
  // The field is set directly, because SetFormattedText drops the rows and repaints anyway.
  FParagraph->FAlignment = Align;
  SetFormattedText(Text, std::move(Formats));
}

void TCustomRichEdit::LoadFromStream(TStream* Stream) {
  Int64 Size = Stream->Size() - Stream->Position();
  std::string Data(size_t(std::max<Int64>(Size, 0)), '\0');
  if (Size > 0) Stream->ReadBuffer(Data.data(), Integer(Size));
  // Rich text is recognised by its first five characters. With PlainText set, or without that
  // opening, the data is loaded as it stands, so the codes of an RTF file become visible text.
  if (!FPlainText && Data.compare(0, 5, "{\\rtf") == 0) {
    SetRichText(Data);
    return;
  }
  Lines()->SetText(Data);
  // Replaces whatever runs are left from before with a single one in the default format, so plain
  // text does not inherit formatting from the text it replaced.
  FRuns.assign(1, {Integer(FBuffer->Text.size()), FDefault});
  // An empty text has no runs at all; otherwise a run of length 0 would remain.
  if (FBuffer->Text.empty()) FRuns.clear();
  FLastText = FBuffer->Text;
  FRows.reset();
}

void TCustomRichEdit::SaveToStream(TStream* Stream) {
  // PlainText decides here too, so formatting is saved only when it is off.
  AnsiString Data = FPlainText ? Lines()->Text() : RichText();
  Stream->WriteBuffer(Data.data(), Integer(Data.size()));
}

}  // namespace qw
