// The editor source: text access, loading and saving, notifications, per-line data, bookmarks,
// highlighting and outlines. Editing, undo and the selection are in EditSourceEdit.cpp.
#include "components/editor/EditSource.h"

#include <algorithm>
#include <cstring>

#include "base/Exceptions.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/FileHandles.h"
#include "components/editor/Folding.h"
#include "components/editor/LineData.h"
#include "components/editor/Search.h"
#include "components/editor/Styler.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/TextBuffer.h"

namespace qw {

// Keeps the text in one buffer with plain line feeds and lets callers address it by column and
// line, which OffsetOf and PointOf convert to and from buffer offsets. Line styles, bookmarks,
// error marks, folding and highlighting sit beside the buffer and are reset together when the
// whole text is replaced. Changes go out through Notify at once, while state flags collect in
// FStates until the outermost EndUpdate. Highlighting is done on demand, when a style is asked
// for.
QW_CLASS_IMPL(TEasyEditSource, "EasyEdit")

using namespace ed;

/// The lines of a source as a string list; changes go through the source.
class TEasyEditStrings : public TStrings {
  QW_CLASS(TEasyEditStrings, TStrings)
public:
  // The source is not owned. It owns this list instead, through Lines(), so the pointer stays
  // valid for the list's lifetime.
  explicit TEasyEditStrings(TEasyEditSource* Source) : FSource(Source) {}
  void Clear() override { FSource->SetText(""); }
  // Removing a line must also remove one line break. A line with a successor takes the break after
  // it, the last line takes the break before it, and a sole line is only emptied. For "a" and "b",
  // deleting index 1 removes from the end of "a" to the end of "b".
  void Delete(Integer Index) override {
    if (Index < 0 || Index >= FSource->LineCount()) Error("List index out of bounds (%d)", Index);
    if (FSource->LineCount() == 1) {
      FSource->Delete({0, 0}, {FSource->LineLength(0), 0});
    } else if (Index + 1 < FSource->LineCount()) {
      FSource->Delete({0, Index}, {0, Index + 1});
    } else {
      FSource->Delete({FSource->LineLength(Index - 1), Index - 1}, {FSource->LineLength(Index), Index});
    }
  }
  // Index may equal the line count, which appends. The break then goes in front of S, since there
  // is no following line to push down.
  void Insert(Integer Index, const AnsiString& S) override {
    if (Index < 0 || Index > FSource->LineCount()) Error("List index out of bounds (%d)", Index);
    if (Index == FSource->LineCount()) FSource->Insert({FSource->LineLength(Index - 1), Index - 1}, "\n" + S);
    else FSource->Insert({0, Index}, S + "\n");
  }

protected:
  AnsiString Get(Integer Index) override {
    if (Index < 0 || Index >= FSource->LineCount()) Error("List index out of bounds (%d)", Index);
    return FSource->LineText(Index);
  }
  Integer GetCount() override { return FSource->LineCount(); }
  void Put(Integer Index, const AnsiString& S) override {
    if (Index < 0 || Index >= FSource->LineCount()) Error("List index out of bounds (%d)", Index);
    FSource->Replace({0, Index}, {FSource->LineLength(Index), Index}, S);
  }
  void SetTextStr(std::string_view Value) override { FSource->SetText(Value); }

private:
  TEasyEditSource* FSource;
};

QW_CLASS_IMPL(TEasyEditStrings, "EasyEdit")

namespace {
// One flag for the whole process, so switching overwrite mode affects every editor.
bool GOverwrite = false;
}

bool EditorOverwriteMode() { return GOverwrite; }
void SetEditorOverwriteMode(bool Value) { GOverwrite = Value; }

TEasyEditSource::TEasyEditSource(TComponent* AOwner)
    : TComponent(AOwner),
      FBuffer(std::make_unique<TEditBuffer>()),
      FFolding(std::make_unique<TFolding>()),
      FLineData(std::make_unique<TLineArrays>()),
      FSearchSettings(std::make_unique<TEasySearchSettings>()) {
  // The styler works on this buffer by reference, so the buffer must exist first.
  FStyler = std::make_unique<TStyler>(*FBuffer);
  WordDelimiters = DefaultWordDelimiters();
  FOptions = {soAutoIndent, soGroupUndo, soBeyondEol, soAllowHiddenLines, soUndoAfterSave};
  // Stops at 4 and 8, continuing every 4 cells after that.
  SetTabStops("4,8");
}

// Walks a copy of the watcher list, so a watcher may unregister itself while being told. The
// parser can outlive the source, so its event is cleared to keep it from calling a destroyed
// object.
TEasyEditSource::~TEasyEditSource() {
  for (IEditSourceWatcher* W : std::vector<IEditSourceWatcher*>(FWatchers)) W->SourceDestroyed(this);
  if (FParser) FParser->OnChange = {};
}

// ---- Text

Integer TEasyEditSource::LineCount() const { return FBuffer->LineCount(); }

// A line outside the text has length 0, which lets callers clamp with the result without checking
// the line first.
Integer TEasyEditSource::LineLength(Integer Line) const {
  return Line >= 0 && Line < LineCount() ? FBuffer->LineLength(Line) : 0;
}

AnsiString TEasyEditSource::LineText(Integer Line) const {
  return Line >= 0 && Line < LineCount() ? FBuffer->LineText(Line) : AnsiString();
}

// Copies at most DestSize - 1 characters and ends them with a zero. A 10 character line with
// DestSize 8 gives 7 characters and returns 7. Returns -1, with Dest untouched, for a missing
// buffer or a line out of range.
Integer TEasyEditSource::GetLineText(Integer Line, char* Dest, Integer DestSize) const {
  if (!Dest || DestSize <= 0 || Line < 0 || Line >= LineCount()) return -1;
  Integer N = std::min(FBuffer->LineLength(Line), DestSize - 1);
  FBuffer->GetText(Dest, FBuffer->LineStart(Line), N);
  Dest[N] = 0;
  return N;
}

AnsiString TEasyEditSource::Text() const { return TextRange({0, 0}, {LineLength(LineCount() - 1), LineCount() - 1}); }

// The points may come in either order. Line feeds are written out as LineBreak, so the result can
// be longer than the distance between the offsets.
AnsiString TEasyEditSource::TextRange(TPoint From, TPoint To) const {
  Integer A = OffsetOf(From), B = OffsetOf(To);
  if (A > B) std::swap(A, B);
  AnsiString S = FBuffer->Text(A, B - A);
  if (LineBreak == "\n") return S;
  AnsiString R;
  // Leaves room for about one extra character per 32, a guess at the line breaks; the string still
  // grows if that is too little.
  R.reserve(S.size() + S.size() / 32);
  for (char C : S)
    if (C == '\n') R += LineBreak;
    else R += C;
  return R;
}

Integer TEasyEditSource::TextLength() const { return FBuffer->Length(); }

// Points outside the text are pulled to the nearest valid offset. With lines "abc" and "de", {5,
// 0} gives 3 and {1, 1} gives 5. A column beyond the line end is therefore lost when the offset is
// turned back into a point.
Integer TEasyEditSource::OffsetOf(TPoint P) const {
  if (P.Y < 0) return 0;
  if (P.Y >= LineCount()) return FBuffer->Length();
  return FBuffer->LineStart(P.Y) + std::clamp(P.X, 0, FBuffer->LineLength(P.Y));
}

TPoint TEasyEditSource::PointOf(Integer Offset) const {
  Offset = std::clamp(Offset, 0, FBuffer->Length());
  Integer L = FBuffer->LineOf(Offset);
  return {Offset - FBuffer->LineStart(L), L};
}

// Created on first use and kept; the source owns it, so callers must not free it.
TStrings* TEasyEditSource::Lines() {
  if (!FLines) FLines = std::make_unique<TEasyEditStrings>(this);
  return FLines.get();
}

void TEasyEditSource::SetText(std::string_view Value) {
  FBuffer->SetText(Value);
  TextReplaced();
}

// Runs after the buffer has new content. Everything that refers to lines or positions of the old
// text is dropped before anyone is told, so watchers see a consistent source.
void TEasyEditSource::TextReplaced() {
  FLineData->Styles.Clear();
  FLineData->Flags.Clear();
  FFolding->Clear();
  FStyler->SetParser(FParser);
  FBookmarkSet.fill(false);
  FErrorMarks.clear();
  FCaret = FAnchor = {0, 0};
  FSelKind = selNone;
  // Set before StateChanged, so the next flush compares against an unmodified text.
  FWasModified = false;
  // This reset is sent even inside BeginUpdate; only the state flags on the next line wait for the
  // outermost EndUpdate.
  Notify({ckReset, 0, LineCount() - 1, 0, {}});
  StateChanged({csEdit, csLineCountChanged, csPositionChanged, csSelectionChanged, csParsingNeeded});
}

// Reads from the stream's current position to its end, not from the start.
void TEasyEditSource::LoadFromStream(TStream* Stream) {
  Int64 Size = Stream->Size() - Stream->Position();
  if (Size < 0) Size = 0;
  // Offsets are Integer, so the size must stay below the 32-bit signed limit with some room left.
  if (Size > 0x7FFFFFF0 - 4096) throw EOutOfMemory("The text is too large for the editor (over 2 GB)");
  ed::TBlock<char> Data = ed::NewBlock<char>(size_t(Size) + 1);
  Integer Got = 0;
  // A read may return less than asked, so it repeats. If the stream ends early, the text is what
  // arrived, as Got and not Size is passed on.
  while (Got < Size) {
    Integer N = Stream->Read(Data.get() + Got, Integer(Size - Got));
    if (N <= 0) break;
    Got += N;
  }
  FBuffer->Adopt(std::move(Data), Got);
  TextReplaced();
}

// Joins lines with LineBreak and puts none after the last one. A text that ends in a break has an
// empty last line, so its final break is still written.
void TEasyEditSource::SaveToStream(TStream* Stream) {
  AnsiString Chunk;
  for (Integer L = 0; L < LineCount(); ++L) {
    Chunk += FBuffer->LineView(L);
    if (L + 1 < LineCount()) Chunk += LineBreak;
    // Writes in pieces of 64 KB or more, which avoids one write per line without building the
    // whole text a second time.
    if (Chunk.size() >= 1 << 16) {
      Stream->WriteBuffer(Chunk.data(), Integer(Chunk.size()));
      Chunk.clear();
    }
  }
  if (!Chunk.empty()) Stream->WriteBuffer(Chunk.data(), Integer(Chunk.size()));
}

void TEasyEditSource::LoadFromFile(std::string_view FileName) {
  // Sharing is not restricted, so other programs may keep using the file while it is read.
  TFileStream F(AnsiString(FileName), fmOpenRead | fmShareDenyNone);
  LoadFromStream(&F);
}

void TEasyEditSource::SaveToFile(std::string_view FileName) {
  {
    // The inner block closes the file before the modified flag is cleared. If writing throws, the
    // text remains marked as modified.
    TFileStream F(AnsiString(FileName), fmCreate);
    SaveToStream(&F);
  }
  SetModified(false);
}

// ---- Notifications

void TEasyEditSource::AddWatcher(IEditSourceWatcher* Watcher) {
  // Adding a watcher twice has no effect, so it is told once per change.
  if (std::find(FWatchers.begin(), FWatchers.end(), Watcher) == FWatchers.end()) FWatchers.push_back(Watcher);
}

void TEasyEditSource::RemoveWatcher(IEditSourceWatcher* Watcher) { std::erase(FWatchers, Watcher); }

void TEasyEditSource::AddChangeHook(const TSourceChangeHook& Hook) { FHooks.push_back(Hook); }

// Removes one equal hook. Hooks are not checked for duplicates when added, so one added twice must
// be removed twice.
void TEasyEditSource::RemoveChangeHook(const TSourceChangeHook& Hook) {
  auto It = std::find(FHooks.begin(), FHooks.end(), Hook);
  if (It != FHooks.end()) FHooks.erase(It);
}

// Watchers are told before hooks. A watcher that an earlier one removed is skipped, because it may
// already be gone.
void TEasyEditSource::Notify(const TSourceChange& Change) {
  // Copies: a watcher or hook may remove itself while it is told.
  for (IEditSourceWatcher* W : std::vector<IEditSourceWatcher*>(FWatchers))
    if (std::find(FWatchers.begin(), FWatchers.end(), W) != FWatchers.end()) W->SourceChanged(this, Change);
  for (const TSourceChangeHook& H : std::vector<TSourceChangeHook>(FHooks)) H(this, Change);
}

// Flags raised several times during an update merge into one set and reach the watchers in one
// notification.
void TEasyEditSource::StateChanged(TEasyEditSourceStates States) {
  FStates = FStates + States;
  if (FUpdateCount == 0) FlushStates();
}

void TEasyEditSource::FlushStates() {
  bool Now = Modified();
  // The modified state is found by comparison with the last reported value, so a change that is
  // undone within one update reports nothing.
  if (Now != FWasModified) {
    FWasModified = Now;
    FStates.Include(csModifiedChanged);
  }
  if (FStates.Empty()) return;
  TEasyEditSourceStates S = FStates;
  // Cleared before notifying, so a watcher that causes new states starts a fresh set instead of
  // repeating this one.
  FStates = {};
  Notify({ckStates, 0, 0, 0, S});
}

void TEasyEditSource::BeginUpdate() { ++FUpdateCount; }

// Calls nest, and only the one that brings the count to zero flushes. A surplus call is ignored
// and the count never goes negative.
void TEasyEditSource::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) FlushStates();
}

// ---- Per-line data and bookmarks

Cardinal TEasyEditSource::LineStyles(Integer Line) const { return FLineData->Styles.Get(Line); }

// Styles is a bit mask that replaces the old one. Setting the same mask again sends no
// notification.
void TEasyEditSource::SetLineStyles(Integer Line, Cardinal Styles) {
  if (Line < 0 || Line >= LineCount() || LineStyles(Line) == Styles) return;
  FLineData->Styles.Set(Line, Styles, LineCount());
  Notify({ckMarks, Line, Line, 0, {}});
}

// Style is a bit number from 0 to 31; style 3 adds the value 8 to the mask. Other numbers are
// ignored because the shift would be invalid.
void TEasyEditSource::AddLineStyle(Integer Line, Integer Style) {
  if (Style >= 0 && Style < 32) SetLineStyles(Line, LineStyles(Line) | (Cardinal(1) << Style));
}

void TEasyEditSource::RemoveLineStyle(Integer Line, Integer Style) {
  if (Style >= 0 && Style < 32) SetLineStyles(Line, LineStyles(Line) & ~(Cardinal(1) << Style));
}

Byte TEasyEditSource::LineFlags(Integer Line) const { return FLineData->Flags.Get(Line); }

// P is left untouched when the result is false.
bool TEasyEditSource::GetBookmark(Integer Index, TPoint& P) const {
  if (Index < 0 || Index > 9 || !FBookmarkSet[size_t(Index)]) return false;
  P = FBookmarks[size_t(Index)];
  return true;
}

// The line is clamped to the text, but the column may lie beyond the line end. When the bookmark
// moves, both the old and the new line are reported, so that the old mark disappears from view.
void TEasyEditSource::SetBookmark(Integer Index, TPoint P) {
  if (Index < 0 || Index > 9) return;
  TPoint Old;
  bool Had = GetBookmark(Index, Old);
  P.Y = std::clamp(P.Y, 0, LineCount() - 1);
  P.X = std::max(P.X, 0);
  FBookmarks[size_t(Index)] = P;
  FBookmarkSet[size_t(Index)] = true;
  if (Had) Notify({ckMarks, Old.Y, Old.Y, 0, {}});
  Notify({ckMarks, P.Y, P.Y, 0, {}});
}

void TEasyEditSource::ClearBookmark(Integer Index) {
  TPoint Old;
  if (!GetBookmark(Index, Old)) return;
  FBookmarkSet[size_t(Index)] = false;
  Notify({ckMarks, Old.Y, Old.Y, 0, {}});
}

// When several bookmarks share a line, the lowest index is returned.
Integer TEasyEditSource::BookmarkOnLine(Integer Line) const {
  for (Integer I = 0; I < 10; ++I)
    if (FBookmarkSet[size_t(I)] && FBookmarks[size_t(I)].Y == Line) return I;
  return -1;
}

void TEasyEditSource::AddErrorMark(TPoint Pos, Integer Length, const AnsiString& Message) {
  Pos.Y = std::clamp(Pos.Y, 0, LineCount() - 1);
  Pos.X = std::max(Pos.X, 0);
  // A length of at least 1 keeps the mark reachable by ErrorMarkAt, which needs a column inside
  // it.
  FErrorMarks.push_back({Pos, std::max(Length, 1), Message});
  Notify({ckMarks, Pos.Y, Pos.Y, 0, {}});
}

void TEasyEditSource::ClearErrorMarks() {
  if (FErrorMarks.empty()) return;
  auto [Lo, Hi] =
      std::minmax_element(FErrorMarks.begin(), FErrorMarks.end(),
                          [](const TEditErrorMark& A, const TEditErrorMark& B) { return A.Pos.Y < B.Pos.Y; });
  TSourceChange Change{ckMarks, Lo->Pos.Y, Hi->Pos.Y, 0, {}};
  FErrorMarks.clear();
  Notify(Change);
}

// Searches from the newest mark back, so the latest wins where marks overlap. The end column is
// not part of a mark.
const TEditErrorMark* TEasyEditSource::ErrorMarkAt(TPoint P) const {
  for (auto It = FErrorMarks.rbegin(); It != FErrorMarks.rend(); ++It)
    if (It->Pos.Y == P.Y && P.X >= It->Pos.X && P.X < It->Pos.X + It->Length) return &*It;
  return nullptr;
}

// ---- Tabs, words, cells

void TEasyEditSource::SetTabStops(const AnsiString& Value) {
  std::vector<Integer> List;
  Integer N = 0;
  bool Digits = false;
  // Runs one step past the end with an invented comma, which closes the last number like the
  // others.
  for (size_t I = 0; I <= Value.size(); ++I) {
    char C = I < Value.size() ? Value[I] : ',';
    if (C >= '0' && C <= '9') {
      // The cap keeps a long row of digits from overflowing.
      N = std::min(N * 10 + (C - '0'), 1000);
      Digits = true;
    } else if (C == ',' || C == ' ' || C == ';') {
      // Only stops greater than the previous one are kept, so "4,8,6,12" gives 4, 8 and 12.
      // NextTabStop depends on this order for a step above zero.
      if (Digits && N > 0 && (List.empty() || N > List.back())) List.push_back(N);
      N = 0;
      Digits = false;
    }
  }
  if (List.empty()) List.push_back(8);
  FTabStops = Value;
  FTabList = std::move(List);
  Notify({ckReset, 0, LineCount() - 1, 0, {}});
}

// The result is greater than Cell, even when Cell is itself a stop. Past the list, the last
// distance repeats: with 4 and 8, cell 9 gives 8 + (1 / 4 + 1) * 4 = 12.
Integer TEasyEditSource::NextTabStop(Integer Cell) const {
  for (Integer T : FTabList)
    if (T > Cell) return T;
  Integer Last = FTabList.back();
  Integer Step = FTabList.size() > 1 ? Last - FTabList[FTabList.size() - 2] : Last;
  return Last + ((Cell - Last) / Step + 1) * Step;
}

// Col counts bytes and the result counts screen cells. With stops 4 and 8, column 2 of "\tab" is
// cell 5, the tab reaching 4 and the "a" adding one. Columns beyond the line end count one cell
// each, so column 5 gives 6 + 2 = 8.
Integer TEasyEditSource::CellOf(Integer Line, Integer Col) const {
  if (Line < 0 || Line >= LineCount()) return std::max(Col, 0);
  Integer Start = FBuffer->LineStart(Line), Len = FBuffer->LineLength(Line);
  Integer Cell = 0, N = std::min(Col, Len);
  for (Integer I = 0; I < N; ++I) {
    unsigned char C = static_cast<unsigned char>(FBuffer->CharAt(Start + I));
    if (C == '\t') Cell = NextTabStop(Cell);
    else if ((C & 0xC0) != 0x80) ++Cell;
  }
  return Cell + std::max(Col - Len, 0);
}

// The inverse of CellOf. In "\tab" with stops 4 and 8, cell 2 lies inside the tab and gives column
// 0, cell 5 gives column 2, and cell 8 gives 3 + 2 = 5.
Integer TEasyEditSource::ColOfCell(Integer Line, Integer Cell) const {
  if (Line < 0 || Line >= LineCount()) return std::max(Cell, 0);
  Integer Start = FBuffer->LineStart(Line), Len = FBuffer->LineLength(Line);
  Integer C = 0;
  for (Integer I = 0; I < Len; ++I) {
    unsigned char B = static_cast<unsigned char>(FBuffer->CharAt(Start + I));
    // Skipped, so the result never points into the middle of a multibyte character.
    if ((B & 0xC0) == 0x80) continue;
    Integer Next = B == '\t' ? NextTabStop(C) : C + 1;
    if (Cell < Next) return I;  // the character that covers the cell
    C = Next;
  }
  return Len + std::max(Cell - C, 0);
}

// Grows both ways from P, so a position directly behind a word still finds it: column 3 of "foo
// bar" gives 0 to 3. Start equals End when no word touches P or P lies outside the text.
void TEasyEditSource::WordAt(TPoint P, Integer& Start, Integer& End) const {
  Start = End = P.X;
  if (P.Y < 0 || P.Y >= LineCount()) return;
  Integer Base = FBuffer->LineStart(P.Y), Len = FBuffer->LineLength(P.Y);
  if (P.X > Len) return;
  Start = End = P.X;
  while (End < Len && IsWordChar(FBuffer->CharAt(Base + End))) ++End;
  while (Start > 0 && IsWordChar(FBuffer->CharAt(Base + Start - 1))) --Start;
}

AnsiString TEasyEditSource::WordAtCaret() const {
  Integer S, E;
  WordAt(FCaret, S, E);
  return S < E ? FBuffer->Text(FBuffer->LineStart(FCaret.Y) + S, E - S) : AnsiString();
}

void TEasyEditSource::SetOptions(TSourceOptions Value) {
  FOptions = Value;
  FBuffer->Undo().MergeRuns = Value.Contains(soGroupUndo);
  // Once hidden lines are not allowed, collapsed outlines must open, or their text could no longer
  // be reached.
  if (!Value.Contains(soAllowHiddenLines) && FFolding->AnyCollapsed()) {
    FFolding->ExpandAll();
    Notify({ckOutlines, 0, LineCount() - 1, 0, {}});
  }
}

// ---- Highlighting

void TEasyEditSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The parser is being destroyed, so both this source and the styler must drop their pointers
  // before anything is styled again.
  if (Operation == opRemove && AComponent == FParser) {
    FParser = nullptr;
    FStyler->SetParser(nullptr);
    Notify({ckReset, 0, LineCount() - 1, 0, {}});
  }
}

// The old parser is fully detached before the new one is attached. The free notification is what
// makes Notification run if the parser is destroyed first.
void TEasyEditSource::SetParser(TEasySyntaxParser* Value) {
  if (Value == FParser) return;
  if (FParser) {
    FParser->OnChange = {};
    FParser->RemoveFreeNotification(this);
  }
  FParser = Value;
  if (FParser) {
    FParser->FreeNotification(this);
    FParser->OnChange = TNotifyEvent(&TEasyEditSource::ParserChanged, this);
  }
  FStyler->SetParser(FParser);
  Notify({ckReset, 0, LineCount() - 1, 0, {}});
}

void TEasyEditSource::ParserChanged(TObject*) {
  FStyler->Invalidate(0);
  Notify({ckStyles, 0, LineCount() - 1, 0, {}});
}

Byte TEasyEditSource::StyleAt(TPoint P) {
  if (P.Y < 0 || P.Y >= LineCount() || P.X < 0 || P.X >= FBuffer->LineLength(P.Y)) return 0;
  // Styles exist only as far as they were asked for, so the line must be brought up to date before
  // its bytes are read.
  FStyler->EnsureStyled(P.Y);
  return FBuffer->StyleAt(FBuffer->LineStart(P.Y) + P.X);
}

void TEasyEditSource::GetLineStyles(Integer Line, std::vector<Byte>& Styles) {
  GetLineStyles(Line, 0, LineLength(Line), Styles);
}

// From and Count are clamped to the line, and Styles ends up with exactly the clamped count. A
// line out of range gives an empty vector, since its length is 0.
void TEasyEditSource::GetLineStyles(Integer Line, Integer From, Integer Count, std::vector<Byte>& Styles) {
  From = std::clamp(From, 0, LineLength(Line));
  Count = std::clamp(Count, 0, LineLength(Line) - From);
  Styles.resize(size_t(Count));
  if (Line < 0 || Line >= LineCount()) return;
  FStyler->EnsureStyled(Line);
  FBuffer->GetStyles(Styles.data(), FBuffer->LineStart(Line) + From, Count);
}

Integer TEasyEditSource::LineState(Integer Line) { return FStyler->EndState(Line); }

void TEasyEditSource::RestartHighlighting(Integer Line) {
  FStyler->Invalidate(std::max(Line, 0));
  Notify({ckStyles, std::max(Line, 0), LineCount() - 1, 0, {}});
}

// The horizon only moves down the text; a smaller line leaves it as it is.
void TEasyEditSource::SetStyleHorizon(Integer Line) { FStyleHorizon = std::max(FStyleHorizon, Line); }

// ---- Outlines

void TEasyEditSource::RebuildOutlines() {
  // Without a parser, Starts stays -1, which differs from a parser that reports no blocks.
  // CurrentLine must be set first, because the two count calls take no line.
  auto Counts = [this](Integer Line, Integer& Starts, Integer& Ends) {
    Starts = -1;
    Ends = 0;
    if (!FParser) return;
    FParser->CurrentLine = Line;
    Starts = FParser->GetBlockStartCount();
    Ends = FParser->GetBlockEndCount();
  };
  // Measures indentation in cells, so tabs and spaces compare equally: a tab and two spaces give 6
  // with a first stop at 4. A blank line gives -1, which sets it apart from a line with no indent.
  auto Indent = [this](Integer Line) -> Integer {
    std::string_view S = FBuffer->LineView(Line);
    Integer Cell = 0;
    for (char C : S) {
      if (C == ' ') ++Cell;
      else if (C == '\t') Cell = NextTabStop(Cell);
      else return Cell;
    }
    return -1;
  };
  FFolding->Rebuild(LineCount(), Counts, Indent);
  // The new folding may hide the caret's line, so the caret moves to the start of the visible line
  // that stands for it.
  if (FFolding->IsHidden(FCaret.Y)) SetCaret({0, FFolding->VisibleLine(FCaret.Y)});
  Notify({ckOutlines, 0, LineCount() - 1, 0, {}});
}

// With hidden lines not allowed, folding is ignored and each line inside the text counts as
// visible.
bool TEasyEditSource::IsLineVisible(Integer Line) const {
  if (Line < 0 || Line >= LineCount()) return false;
  return !FOptions.Contains(soAllowHiddenLines) || !FFolding->IsHidden(Line);
}

void TEasyEditSource::SetOutlineCollapsed(Integer Line, bool Collapsed) {
  // Only collapsing needs the option; expanding is accepted either way.
  if (Collapsed && !FOptions.Contains(soAllowHiddenLines)) return;
  if (!FFolding->SetCollapsed(Line, Collapsed)) return;
  // The caret never stays inside a hidden body.
  if (FFolding->IsHidden(FCaret.Y)) SetCaret({0, FFolding->VisibleLine(FCaret.Y)});
  // The range runs to the last line, because folding moves everything below it on screen.
  Notify({ckOutlines, Line, LineCount() - 1, 0, {}});
}

void TEasyEditSource::CollapseAllOutlines() {
  if (!FOptions.Contains(soAllowHiddenLines)) return;
  FFolding->CollapseAll();
  // The caret is moved before the notification, so watchers do not see it on a hidden line.
  if (FFolding->IsHidden(FCaret.Y)) SetCaret({0, FFolding->VisibleLine(FCaret.Y)});
  Notify({ckOutlines, 0, LineCount() - 1, 0, {}});
}

// Needs no caret check, since expanding hides nothing.
void TEasyEditSource::ExpandAllOutlines() {
  FFolding->ExpandAll();
  Notify({ckOutlines, 0, LineCount() - 1, 0, {}});
}

}  // namespace qw
