// The text buffer of an editor window: the editor control's source with the module's defaults
// (word delimiters, tab stops, search options), the comment string that commenting lines puts in
// front, the document's file name, the callback for changes of the modified state, and the
// brackets manager behind bracket matching. The same unit keeps the editor's global search
// settings in the host's options store.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "components/editor/EditSource.h"

namespace qw {

class TTextSource;

/// Bracket kinds, the bits of a source's bracket options.
inline constexpr Byte bkBraces = 1, bkParentheses = 2, bkSquare = 4, bkAngle = 8;

/// A bracket without its partner on its own line.
struct TBracketItem {
  Integer Column = 0;  // zero-based
  Integer Line = 0;    // zero-based
  bool Opening = false;
};

/// The unmatched brackets of one kind, ordered by line, then column.
class TBracketsList {
public:
  Integer Count() const { return Integer(FItems.size()); }
  const TBracketItem& operator[](Integer Index) const { return FItems[size_t(Index)]; }
  /// Inserts in order.
  void Add(const TBracketItem& Item);
  /// Removes every item on the lines First..Last.
  void RemoveLines(Integer First, Integer Last);
  /// The index of the first item at or after a position (Count when none).
  Integer IndexOfFirstAtOrAfter(TPoint Pos) const;
  /// The index of the item exactly at a position, or -1.
  Integer IndexAt(TPoint Pos) const;

private:
  std::vector<TBracketItem> FItems;
};

/// Tracks, per line, the brackets that find no partner on their line, for each enabled kind.
class TBracketsManager {
public:
  TBracketsManager(TTextSource* Source, Byte Kinds);

  /// Scans the lines First..Last anew for the kinds given (nothing without a parser).
  void UpdateBracketLists(Integer FirstLine, Integer LastLine, Byte Kinds);
  /// Looks for the innermost pair of Open and Close around Position; the pair found replaces
  /// BestOpen/BestClose when they are not valid yet, or when it lies inside them.
  void FindEnclosingPair(const TBracketsList& List, TPoint Position, char Close, char Open, TPoint& BestOpen,
                         TPoint& BestClose);
  /// The pair of the bracket before the caret (a closing one is found as the end of its pair);
  /// false when the character before the caret is no bracket or no pair was found.
  bool FindBracketPairAtCaret(TPoint& Open, TPoint& Close);
  /// The list of a kind: 0 braces, 1 parentheses, 2 square, 3 angle brackets.
  const TBracketsList& List(Integer Kind) const { return FLists[size_t(Kind)]; }
  const TSysCharSet& AllBrackets() const { return FAll; }
  const TSysCharSet& OpeningBrackets() const { return FOpening; }

private:
  std::array<TBracketsList, 4> FLists;
  TSysCharSet FAll;
  TSysCharSet FOpening;
  TTextSource* FSource;
};

/// The characters of bracket kind K (0 braces ... 3 angle brackets).
char OpeningBracketOf(Integer Kind);
char ClosingBracketOf(Integer Kind);

class TTextSource : public TEasyEditSource {
  QW_CLASS(TTextSource, TEasyEditSource)
public:
  explicit TTextSource(TComponent* AOwner);
  ~TTextSource() override;

  /// The brackets of the lines First..Last were coloured anew.
  virtual void UpdateBrackets(Integer FirstLine, Integer LastLine);
  /// The bracket kinds tracked; none here.
  virtual Byte GetBracketOptions() { return 0; }
  /// Made on first use, with the kinds the source's class tracks.
  TBracketsManager& BracketsManager();
  /// The lines changed since the states were last told (First > Last: none).
  Integer FirstChangedLine() const { return FFirstChanged; }
  Integer LastChangedLine() const { return FLastChanged; }

  /// Called when the modified state changed (outside any update of the source).
  TNotifyEvent OnModifiedChanged;
  /// Put in front of lines by commenting; empty at first.
  AnsiString CommentString;
  /// The document's file name.
  AnsiString FileName;

protected:
  virtual void SourceChangedHook(TObject* Sender, const TSourceChange& Change);

private:
  std::unique_ptr<TBracketsManager> FBrackets;
  Integer FFirstChanged = 2147483647, FLastChanged = -1;
  bool FStatesTold = true;  // the next text change starts a new range
};

/// Moves the caret to Line when it is a line of the source; false otherwise.
bool GoToLineIndex(TEasyEditSource* Source, Integer Line);
/// Asks for a line from the caret's line on, until one that exists is chosen (the caret goes
/// there) or the user cancels.
void GoToLineWithDialog(TEasyEditSource* Source);
/// Whether the character at a one-based column of a line is styled as a string or a comment.
bool IsInStringOrComment(TEasyEditSource* Source, Integer Column, Integer Line);

}  // namespace qw
