// The editor's commands: the table expanded from the command list, and the routine of each
// command (motions, selections, deletions, clipboard, lines and indentation, case, undo, search,
// outlines, bookmarks, templates).
#include <algorithm>
#include <cctype>

#include "base/Strings.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/EasyEdit.h"
#include "components/editor/Folding.h"
#include "components/editor/TextBuffer.h"
#include "platform/Window.h"

namespace qw {

using namespace ed;

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }
// In UTF-8 the second and later bytes of a character have the top bits 10, as A9 in the pair C3
// A9, where A9 & C0 gives 80. Columns are byte positions, so motions and deletions step over such
// bytes to keep a character whole.
bool IsContinuation(char C) { return (static_cast<unsigned char>(C) & 0xC0) == 0x80; }

/// The clipboard format that marks text copied from a column selection.
UINT ColumnFormat() {
  // Registered once, on the first call. Windows gives the same number for the same name, so a
  // block copied in one process is still known as a column in another.
  static UINT F = RegisterClipboardFormat("EasyEdit Column Block");
  return F;
}

}  // namespace

/// The command routines; a friend of the view.
class TEasyViewAccess {
public:
  // ---- Motions

  static TPoint Target(TEasyEdit& E, Integer Motion) {
    // Finds where a motion leads and leaves SetCaret to the caller; the caret's own position comes
    // back when there is nowhere to go. It is not free of side effects: vertical motions store the
    // wished x, and the page motions also scroll the view.
    TEasyEditSource* S = E.FSource;
    TPoint C = S->Caret();
    // C.X may exceed Len when the caret stands in virtual space, so Line is indexed only after a
    // check or clamp against Len.
    Integer Len = S->LineLength(C.Y);
    std::string_view Line = S->Buffer().LineView(C.Y);
    // Going by rows instead of line numbers passes over lines hidden in collapsed outlines. The
    // result is -1 when there is no row above.
    auto PrevLine = [&](Integer Y) { return Y > 0 ? E.LineOfRow(E.RowOfLine(Y) - 1) : -1; };
    auto NextLine = [&](Integer Y) {
      Integer R = E.RowOfLine(Y) + 1;
      return R <= E.LastCaretRow() ? E.LineOfRow(R) : -1;
    };
    // Holds the x aimed for through a run of vertical motions, so a short line on the way does not
    // lose it. The stored x counts only if the caret is still where Moved left it; otherwise x is
    // taken afresh from the caret.
    auto Vertical = [&](Integer Y) {
      Integer X = E.FDesiredX >= 0 && E.FDesiredAt == C ? E.FDesiredX : E.XOfColumn(C.Y, C.X);
      E.FDesiredX = X;
      return TPoint{E.ColumnOfX(Y, X), Y};
    };
    switch (Motion) {
      case mvCharLeft:
        // Past the line end there are no bytes to inspect, so the caret goes back one column at a
        // time.
        if (C.X > Len) return {C.X - 1, C.Y};
        if (C.X > 0) {
          Integer X = C.X - 1;
          while (X > 0 && IsContinuation(Line[size_t(X)])) --X;
          return {X, C.Y};
        }
        if (Integer P = PrevLine(C.Y); P >= 0) return {S->LineLength(P), P};
        return C;
      case mvCharRight:
        if (C.X < Len) {
          Integer X = C.X + 1;
          while (X < Len && IsContinuation(Line[size_t(X)])) ++X;
          return {X, C.Y};
        }
        // With this option the caret runs on into virtual space, and moving right does not wrap to
        // the next line.
        if (S->Options().Contains(soBeyondEol)) return {C.X + 1, C.Y};
        if (Integer N = NextLine(C.Y); N >= 0) return {0, N};
        return C;
      case mvWordLeft: {
        // From virtual space the search starts at the line end, as Line holds only Len bytes. In
        // "foo  bar" the caret at 5 first passes the blanks back to 3, then the word back to 0.
        Integer X = std::min(C.X, Len);
        if (X == 0) {
          Integer P = PrevLine(C.Y);
          return P >= 0 ? TPoint{S->LineLength(P), P} : C;
        }
        while (X > 0 && !S->IsWordChar(Line[size_t(X) - 1])) --X;
        while (X > 0 && S->IsWordChar(Line[size_t(X) - 1])) --X;
        return {X, C.Y};
      }
      case mvWordRight: {
        // The rest of the current word is passed first, then what separates it from the next: in
        // "foo  bar" column 1 leads to 3 and then to 5. With no further word the result is the
        // line end, and a second call goes on to the next line.
        Integer X = C.X;
        if (X >= Len) {
          Integer N = NextLine(C.Y);
          return N >= 0 ? TPoint{0, N} : TPoint{Len, C.Y};
        }
        while (X < Len && S->IsWordChar(Line[size_t(X)])) ++X;
        while (X < Len && !S->IsWordChar(Line[size_t(X)])) ++X;
        return {X, C.Y};
      }
      case mvLineUp: {
        Integer P = PrevLine(C.Y);
        return P >= 0 ? Vertical(P) : C;
      }
      case mvLineDown: {
        Integer N = NextLine(C.Y);
        return N >= 0 ? Vertical(N) : C;
      }
      case mvLineStart: {
        if (!(E.FFlags2 & ef2SmartHome)) return {0, C.Y};
        // The smart Home key goes to the first non-blank, and from there to column 0.
        Integer First = 0;
        while (First < Len && IsBlank(Line[size_t(First)])) ++First;
        // On a line indented by 4, repeated presses from column 10 go to 4, 0 and 4 again. On a
        // line of blanks alone, First is the line end.
        return {C.X == First ? 0 : First, C.Y};
      }
      case mvLineEnd: return {Len, C.Y};
      case mvPageUp:
      case mvPageDown: {
        // One row less than the window shows, so a row of the old page stays in view: 30 visible
        // rows give a step of 29. The lower bound of 1 keeps the key working in a very low window.
        Integer Page = std::max(E.VisibleRows() - 1, 1) * (Motion == mvPageUp ? -1 : 1);
        Integer Row = std::clamp(E.RowOfLine(C.Y) + Page, 0, E.LastCaretRow());
        // The view scrolls by the same number of rows as the caret moves, which keeps the caret at
        // its height in the window away from the ends of the text.
        E.SetTopRow(E.FTopRow + Page);
        return Vertical(E.LineOfRow(Row));
      }
      case mvWindowTop: return Vertical(E.LineOfRow(std::min(E.FTopRow, E.RowCount() - 1)));
      case mvWindowBottom: return Vertical(E.LineOfRow(std::min(E.FTopRow + E.VisibleRows() - 1, E.LastCaretRow())));
      case mvDocumentStart: return {0, 0};
      case mvDocumentEnd: {
        Integer Last = S->LineCount() - 1;
        return {S->LineLength(Last), Last};
      }
    }
    return C;
  }

  static void Moved(TEasyEdit& E, Integer Motion) {
    // Vertical motions keep the wished x for the next one; after other motions it is forgotten,
    // and the next vertical motion measures it from the caret.
    if (Motion != mvLineUp && Motion != mvLineDown && Motion != mvPageUp && Motion != mvPageDown &&
        Motion != mvWindowTop && Motion != mvWindowBottom)
      E.FDesiredX = -1;
    // Read back from the source after SetCaret, so it holds the position the caret really took.
    // Target compares it with the caret to learn whether something else has moved it since.
    E.FDesiredAt = E.FSource->Caret();
    E.MakeCaretVisible();
  }

  static void CmdNothing(TEasyEdit&, Integer) {}

  static void CmdMove(TEasyEdit& E, Integer Motion) {
    // The order matters: Target works from the old caret, and Moved records the new one.
    TPoint P = Target(E, Motion);
    E.FSource->SetCaret(P);
    Moved(E, Motion);
  }

  static void CmdSelect(TEasyEdit& E, Integer Motion) {
    // A column selection goes on as a column only under eoKeepSelectionType; otherwise extending
    // it turns it into a stream. A view in column block mode overrides both.
    TSelKind Kind =
        E.FSource->SelKind() == selColumn && E.FOptions.Contains(eoKeepSelectionType) ? selColumn : selStream;
    if (E.BlockMode == bmColumn) Kind = selColumn;
    TPoint P = Target(E, Motion);
    E.FSource->SetCaret(P, true, Kind);
    Moved(E, Motion);
  }

  static void CmdColumnSelect(TEasyEdit& E, Integer Motion) {
    // The column commands select columns unless the view is held to stream selection.
    TSelKind Kind = E.BlockMode == bmStream ? selStream : selColumn;
    TPoint P = Target(E, Motion);
    // A column keeps its cell on lines that are shorter: the caret may stand in virtual space.
    if (Kind == selColumn && (Motion == mvLineUp || Motion == mvLineDown || Motion == mvPageUp || Motion == mvPageDown))
      P.X = std::max(P.X, E.FSource->ColOfCell(P.Y, E.FSource->CellOf(E.FSource->Caret().Y, E.FSource->Caret().X)));
    // The cell compared above belongs to the old caret, so it has to be read before this call
    // moves the caret.
    E.FSource->SetCaret(P, true, Kind);
    Moved(E, Motion);
  }

  static void CmdScroll(TEasyEdit& E, Integer Delta) { E.ScrollLines(Delta); }

  static void CmdSelectAll(TEasyEdit& E, Integer) { E.FSource->SelectAll(); }
  static void CmdSelectLine(TEasyEdit& E, Integer) { E.FSource->SelectLine(); }
  static void CmdSelectWord(TEasyEdit& E, Integer) { E.FSource->SelectWord(); }

  // ---- Deletions

  static void CmdDeleteCharLeft(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    // DeleteSelection reports whether it removed something, so one key press takes either the
    // selection or a single character, not both.
    if (S->ReadOnly() || S->DeleteSelection()) return;
    TPoint C = S->Caret();
    Integer Len = S->LineLength(C.Y);
    if (C.X > Len) {  // in virtual space the caret only moves
      S->SetCaret({C.X - 1, C.Y});
      return;
    }
    if (C.X == 0) {
      if (C.Y == 0) return;
      // At a line start the break before it is erased, which joins the two lines; the caret goes
      // to the former end of the upper line.
      TPoint End{S->LineLength(C.Y - 1), C.Y - 1};
      S->Erase(End, C, true);
      S->SetCaret(End);
      return;
    }
    std::string_view Line = S->Buffer().LineView(C.Y);
    Integer From = C.X - 1;
    // C.X is at most Len here, because virtual space was dealt with above, so the range stays
    // inside the line. At least one character precedes the caret, as column 0 has returned too.
    bool Blanks = std::all_of(Line.begin(), Line.begin() + C.X, IsBlank);
    if (Blanks && S->Options().Contains(soBackspaceUnindents)) {
      // Back to the indentation of the nearest line above that is indented less.
      Integer Cell = S->CellOf(C.Y, C.X), Target = 0;
      // With the caret at cell 8 and lines above indented by 8 and then 4, the first is not less
      // and the second sets Target to 4. Blank lines have no indentation to offer and are skipped.
      // If no line qualifies, Target stays 0 and all blanks before the caret go.
      for (Integer Y = C.Y - 1; Y >= 0; --Y) {
        std::string_view Up = S->Buffer().LineView(Y);
        size_t NB = Up.find_first_not_of(" \t");
        if (NB == std::string_view::npos) continue;
        Integer UpCell = S->CellOf(Y, Integer(NB));
        if (UpCell < Cell) {
          Target = UpCell;
          break;
        }
      }
      // Indentations are compared in cells because a tab is one byte but may span several cells;
      // the erase needs the byte column again.
      From = S->ColOfCell(C.Y, Target);
    } else {
      while (From > 0 && IsContinuation(Line[size_t(From)])) --From;
    }
    S->Erase({From, C.Y}, C, true);
    S->SetCaret({From, C.Y});
  }

  static void CmdDeleteCharRight(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    if (S->ReadOnly() || S->DeleteSelection()) return;
    TPoint C = S->Caret();
    Integer Len = S->LineLength(C.Y);
    if (C.X >= Len) {
      if (C.Y + 1 >= S->LineCount()) return;
      // Joining the next line: blanks fill the virtual space first.
      S->BeginUndoGroup();
      if (C.X > Len) S->Insert(C, "");
      // With a line of 5 characters and the caret at 8, the next line's text comes to start at
      // column 8. The undo group lets one undo take back the filling and the joining together.
      S->Erase({std::max(C.X, Len), C.Y}, {0, C.Y + 1}, false);
      S->EndUndoGroup();
      S->SetCaret(C);
      return;
    }
    std::string_view Line = S->Buffer().LineView(C.Y);
    Integer To = C.X + 1;
    while (To < Len && IsContinuation(Line[size_t(To)])) ++To;
    S->Erase(C, {To, C.Y}, false);
    S->SetCaret(C);
  }

  static void CmdDeleteWord(TEasyEdit& E, Integer Dir) {
    TEasyEditSource* S = E.FSource;
    if (S->ReadOnly() || S->DeleteSelection()) return;
    TPoint C = S->Caret();
    // The word motions set the extent, so at a line end or line start the deletion takes the break
    // and joins the lines.
    TPoint T = Target(E, Dir < 0 ? mvWordLeft : mvWordRight);
    if (T == C) return;
    // For a deletion to the left T lies before C, so the two ends are passed in either order. The
    // caret then goes to whichever end comes first in the text.
    S->Delete(C, T);
    S->SetCaret(Dir < 0 ? T : C);
  }

  static void CmdDeleteToLineEnd(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    TPoint C = S->Caret();
    // At the line end or in virtual space nothing is deleted; the line break is left alone.
    if (C.X < S->LineLength(C.Y)) S->Delete(C, {S->LineLength(C.Y), C.Y});
  }

  static void CmdDeleteToLineStart(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    TPoint C = S->Caret();
    // From virtual space the whole text of the line goes, as the clamp stops at its last
    // character.
    Integer X = std::min(C.X, S->LineLength(C.Y));
    if (X > 0) S->Delete({0, C.Y}, {X, C.Y});
    S->SetCaret({0, C.Y});
  }

  static void CmdDeleteSelection(TEasyEdit& E, Integer) { E.FSource->DeleteSelection(); }

  static void CmdDeleteLine(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    if (S->ReadOnly()) return;
    TPoint C = S->Caret();
    S->BeginUpdate();
    S->SelectLine();
    if (C.Y + 1 >= S->LineCount() && C.Y > 0)
      S->SetSelection({S->LineLength(C.Y - 1), C.Y - 1},
                      {S->LineLength(C.Y), C.Y});  // the last line takes the break before it
    S->DeleteSelection();
    S->SetCaret({0, std::min(C.Y, S->LineCount() - 1)});
    S->EndUpdate();
  }

  // ---- Clipboard

  static void CmdCopy(TEasyEdit& E, Integer) {
    if (!E.HasSelection()) return;
    AnsiString Text = E.SelText();
    if (!OpenClipboard(E.HandleAllocated() ? E.Handle() : 0)) return;
    // Emptying also drops the column mark of an earlier copy, which would make the next paste take
    // plain stream text for a column block.
    EmptyClipboard();
    // CF_TEXT ends with a zero byte, so the length counts it; CmdPaste takes it off again.
    SetClipboardData(CF_TEXT, Text.c_str(), Text.size() + 1);
    // The mark lies beside the text, so programs that do not know this format still get plain
    // text. CmdPaste looks only at whether the mark is present, not at its content.
    if (E.FSource->SelKind() == selColumn) SetClipboardData(ColumnFormat(), "1", 2);
    CloseClipboard();
  }

  static void CmdCut(TEasyEdit& E, Integer) {
    // A read-only text is left before the copy, so the clipboard keeps what it held.
    if (E.ReadOnly()) return;
    CmdCopy(E, 0);
    E.FSource->DeleteSelection();
  }

  static void CmdPaste(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    if (S->ReadOnly() || !OpenClipboard(E.HandleAllocated() ? E.Handle() : 0)) return;
    std::string Text = GetClipboardData(CF_TEXT);
    bool Column = IsClipboardFormatAvailable(ColumnFormat());
    CloseClipboard();
    // The clipboard data carries the terminating zero, which must not get into the text.
    if (!Text.empty() && Text.back() == '\0') Text.pop_back();
    // Leaving here keeps the selection: an empty paste does not delete it.
    if (Text.empty()) return;
    S->BeginUpdate();
    S->BeginUndoGroup();
    if (!Column) {
      S->ReplaceSelection(Text);
    } else {
      // A column block goes in at the caret's cell on the caret line and those below.
      S->DeleteSelection();
      TPoint C = S->Caret();
      // The cell, not the column, is kept for the rows below, since tabs and multi-byte characters
      // put the same cell at another byte column on each line.
      Integer Cell = S->CellOf(C.Y, C.X), Y = C.Y;
      AnsiString Piece = NormalizeLineBreaks(Text);
      size_t From = 0;
      TPoint End = C;
      while (true) {
        size_t Nl = Piece.find('\n', From);
        std::string_view Row =
            std::string_view(Piece).substr(From, Nl == AnsiString::npos ? AnsiString::npos : Nl - From);
        // A block that reaches below the text gets a new line appended before its row goes in.
        if (Y >= S->LineCount()) S->Insert({S->LineLength(S->LineCount() - 1), S->LineCount() - 1}, "\n");
        End = S->Insert({S->ColOfCell(Y, Cell), Y}, Row);
        if (Nl == AnsiString::npos) break;
        From = Nl + 1;
        ++Y;
      }
      S->SetCaret(End);
    }
    S->EndUndoGroup();
    S->EndUpdate();
    E.MakeCaretVisible();
  }

  static void CmdDuplicateSelection(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    if (S->ReadOnly()) return;
    if (!S->HasSelection()) {
      // Without a selection the caret line is doubled.
      TPoint C = S->Caret();
      // The copy is put after the line with the break in front, which works on the last line too.
      // The caret then moves to the same column of the copy.
      S->Insert({S->LineLength(C.Y), C.Y}, "\n" + S->LineText(C.Y));
      S->SetCaret({C.X, C.Y + 1});
      return;
    }
    AnsiString Text = S->SelText();
    // The copy goes in right behind the original and becomes the selection, so repeating the
    // command adds another one after it.
    TPoint At = S->SelEnd();
    TPoint End = S->Insert(At, Text);
    S->SetSelection(At, End);
  }

  // ---- Lines and indentation

  static AnsiString IndentText(TEasyEdit& E, Integer Cells) {
    // Builds the white space that spans the given number of cells from the line start. With
    // soUseTab and stops every 4 cells, 10 cells become two tabs and two blanks; a count below
    // zero gives an empty string.
    TEasyEditSource* S = E.FSource;
    if (!S->Options().Contains(soUseTab)) return AnsiString(size_t(std::max(Cells, 0)), ' ');
    AnsiString R;
    Integer Cell = 0;
    // A tab is added only while its stop does not pass Cells. The loop ends because NextTabStop
    // returns a stop beyond the cell it is given.
    for (Integer Next; (Next = S->NextTabStop(Cell)) <= Cells; Cell = Next) R += '\t';
    return R + AnsiString(size_t(std::max(Cells - Cell, 0)), ' ');
  }

  static void CmdInsertLineBreak(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    if (S->ReadOnly()) return;
    S->ReplaceSelection("");
    TPoint C = S->Caret();
    S->Insert(C, "\n");
    // Setting the caret back to C leaves it before the new break, unlike CmdNewLine, which takes
    // it to the new line; no indentation is added either.
    S->SetCaret(C);
  }

  static void CmdNewLine(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    if (S->ReadOnly()) return;
    S->BeginUpdate();
    S->BeginUndoGroup();
    S->DeleteSelection();
    TPoint C = S->Caret();
    AnsiString Indent;
    if (S->Options().Contains(soAutoIndent)) {
      std::string_view Line = S->Buffer().LineView(C.Y);
      // Counting stops at the caret, so a break made inside the indentation carries over only the
      // blanks to its left.
      size_t N = 0;
      while (N < Line.size() && N < size_t(C.X) && IsBlank(Line[N])) ++N;
      Integer Cells = S->CellOf(C.Y, Integer(N));
      // N reaches the line's size only if the line is blank throughout. With an empty line and the
      // caret at cell 8, the new line is indented by 8 instead of 0.
      if (C.X > S->LineLength(C.Y) && N == Line.size())
        Cells = S->CellOf(C.Y, C.X);  // a blank line keeps the caret's cell
      Indent = IndentText(E, Cells);
    }
    // From virtual space the break goes in at the real line end, so the old line gets no trailing
    // blanks.
    TPoint At{std::min(C.X, S->LineLength(C.Y)), C.Y};
    TPoint End = S->Type(At, "\n" + Indent, false);
    S->SetCaret(End);
    S->EndUndoGroup();
    S->EndUpdate();
    E.FDesiredX = -1;
    E.MakeCaretVisible();
  }

  static bool MultiLineSelection(TEasyEditSource* S) {
    // A column selection counts even if it covers a single line, so Tab indents its lines instead
    // of replacing it.
    return S->HasSelection() && (S->SelKind() == selColumn || S->SelStart().Y != S->SelEnd().Y);
  }

  static void CmdTab(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    if (S->ReadOnly()) return;
    if (MultiLineSelection(S)) {
      CmdIndent(E, 1);
      return;
    }
    TPoint C = S->Caret();
    Integer Cell = S->CellOf(C.Y, C.X), Target = S->NextTabStop(Cell);
    if (S->Options().Contains(soSmartTab)) {
      // To the start of the next word of the nearest non-blank line above.
      for (Integer Y = C.Y - 1; Y >= 0; --Y) {
        std::string_view Up = S->Buffer().LineView(Y);
        if (Up.find_first_not_of(" \t") == std::string_view::npos) continue;
        // With "int  count" above and the caret at cell 1, the loops stop at 3 and then at 5, so
        // Target becomes 5. If the line above is too short or has no further word, the next tab
        // stop stays the target.
        Integer X = S->ColOfCell(Y, Cell);
        while (X < Integer(Up.size()) && !IsBlank(Up[size_t(X)])) ++X;
        while (X < Integer(Up.size()) && IsBlank(Up[size_t(X)])) ++X;
        if (X < Integer(Up.size()) && S->CellOf(Y, X) > Cell) Target = S->CellOf(Y, X);
        break;
      }
    }
    S->BeginUpdate();
    S->DeleteSelection();
    // Target was found before the deletion, which may have moved the caret, so the caret is read
    // again and the blanks are counted from its new cell. A selection from cell 2 to a caret at 6,
    // with the next stop at 8, is replaced by six blanks.
    C = S->Caret();
    AnsiString Fill = S->Options().Contains(soUseTab) && !S->Options().Contains(soSmartTab)
                          ? AnsiString("\t")
                          : AnsiString(size_t(Target - S->CellOf(C.Y, C.X)), ' ');
    S->SetCaret(S->Type(C, Fill, false));
    S->EndUpdate();
  }

  static void CmdBackTab(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    if (MultiLineSelection(S)) {
      CmdIndent(E, -1);
      return;
    }
    // Back to the tab stop before the caret.
    TPoint C = S->Caret();
    Integer Cell = S->CellOf(C.Y, C.X), Prev = 0;
    // Prev ends as the last stop before the caret: with stops every 4 cells, cell 10 gives 8, and
    // cell 8 gives 4. Only the caret moves; no text is removed.
    for (Integer T = 0; T < Cell; T = S->NextTabStop(T)) Prev = T;
    S->SetCaret({S->ColOfCell(C.Y, Prev), C.Y});
  }

  static void CmdIndent(TEasyEdit& E, Integer Dir) {
    TEasyEditSource* S = E.FSource;
    if (S->ReadOnly()) return;
    // Without a selection the caret's line alone is indented.
    Integer First = S->Caret().Y, Last = First;
    if (S->HasSelection()) {
      First = S->SelStart().Y;
      Last = S->SelEnd().Y;
      if (S->SelKind() != selColumn && S->SelEnd().X == 0 && Last > First)
        --Last;  // a selection ending at a line start
    }
    Integer Step = std::max(E.BlockIndent, 1);
    // Saved before the edits, since inserting and deleting may move both ends of the selection.
    TPoint A = S->Anchor(), C = S->Caret();
    TSelKind K = S->SelKind();
    S->BeginUpdate();
    S->BeginUndoGroup();
    for (Integer Y = First; Y <= Last; ++Y) {
      // The view is taken anew for each line and not used again after the line's edit, because an
      // edit changes the text it points into.
      std::string_view Line = S->Buffer().LineView(Y);
      if (Dir > 0) {
        // Empty lines are left empty, so they do not collect trailing blanks.
        if (!Line.empty()) S->Insert({0, Y}, IndentText(E, Step));
      } else {
        size_t N = 0;
        Integer Cells = 0;
        // Counts the leading blanks that make up one step in cells: with a step and tab stops of
        // 4, either four blanks or one tab. A line indented by less loses what it has, and one
        // without indentation is left alone.
        while (N < Line.size() && IsBlank(Line[N]) && Cells < Step) {
          Cells = Line[N] == '\t' ? S->NextTabStop(Cells) : Cells + 1;
          ++N;
        }
        if (N) S->Delete({0, Y}, {Integer(N), Y});
      }
    }
    S->EndUndoGroup();
    // The selection keeps covering its lines.
    if (K != selNone) {
      // An end at column 0 stays there, so a selection of whole lines still covers them from their
      // start. Other ends move with the step, but not below column 0.
      auto Shift = [&](TPoint P) {
        Integer D = Dir > 0 ? Step : -Step;
        return P.X == 0 ? P : TPoint{std::max(P.X + D, 0), P.Y};
      };
      S->SetSelection(Shift(A), Shift(C), K);
    }
    S->EndUpdate();
  }

  // ---- Undo

  static void CmdUndo(TEasyEdit& E, Integer) {
    E.FSource->Undo();
    E.MakeCaretVisible();
  }

  static void CmdRedo(TEasyEdit& E, Integer) {
    E.FSource->Redo();
    E.MakeCaretVisible();
  }

  // ---- Case

  static AnsiString Converted(const AnsiString& S, Integer How) {
    // How is 0 for capitals and 1 for small letters; other values capitalise words, starting from
    // the text in small letters.
    if (How == 0) return AnsiUpperCase(S);
    AnsiString L = AnsiLowerCase(S);
    if (How == 1) return L;
    // Capitalised: the first letter of each word in capitals.
    AnsiString R = L;
    bool Start = true;
    for (size_t I = 0; I < R.size();) {
      unsigned char C = static_cast<unsigned char>(R[I]);
      size_t N = C < 0x80 ? 1 : C < 0xE0 ? 2 : C < 0xF0 ? 3 : 4;
      // Digits, underscores and all non-ASCII characters count as part of a word, so "foo_bar baz"
      // becomes "Foo_bar Baz".
      bool Letter = C >= 0x80 || std::isalnum(C) || C == '_';
      if (Letter && Start) {
        AnsiString U = AnsiUpperCase(R.substr(I, N));
        if (U.size() == N) R.replace(I, N, U);
      }
      Start = !Letter;
      I += N;
    }
    return R;
  }

  static void CmdCase(TEasyEdit& E, Integer How) {
    TEasyEditSource* S = E.FSource;
    if (S->ReadOnly() || !S->HasSelection()) return;
    TPoint A = S->Anchor(), C = S->Caret();
    TSelKind K = S->SelKind();
    S->BeginUpdate();
    S->BeginUndoGroup();
    if (K == selColumn) {
      for (Integer Y = std::min(A.Y, C.Y); Y <= std::max(A.Y, C.Y); ++Y) {
        Integer F, T;
        S->ColumnRange(Y, F, T);
        // The column may reach past a short line; the clamp keeps to real text, and a line that
        // ends before the column fails the test below and is passed over.
        T = std::min(T, S->LineLength(Y));
        if (F < T) S->Replace({F, Y}, {T, Y}, Converted(S->Buffer().Text(S->Buffer().LineStart(Y) + F, T - F), How));
      }
    } else {
      TPoint From = S->SelStart(), To = S->SelEnd();
      AnsiString Text = S->Buffer().Text(S->OffsetOf(From), S->OffsetOf(To) - S->OffsetOf(From));
      S->Replace(From, To, Converted(Text, How));
    }
    S->EndUndoGroup();
    // Replacing may disturb the selection, so it is put back from the saved ends and kind, ready
    // for another case command.
    S->SetSelection(A, C, K);
    S->EndUpdate();
  }

  static void CmdCaseWord(TEasyEdit& E, Integer How) {
    TEasyEditSource* S = E.FSource;
    S->SelectWord();
    CmdCase(E, How);
  }

  // ---- Search, outlines, modes, templates

  static void CmdSearchDialog(TEasyEdit& E, Integer Kind) { E.ShowSearchDialog(Kind); }
  static void CmdFindAgain(TEasyEdit& E, Integer Backward) { E.FindAgain(Backward != 0); }

  static void CmdOutlines(TEasyEdit& E, Integer What) {
    // What is 0 to collapse all outlines and 1 to expand them; otherwise the region holding the
    // caret line is toggled, and nothing happens if there is none.
    TEasyEditSource* S = E.FSource;
    if (What == 0) S->CollapseAllOutlines();
    else if (What == 1) S->ExpandAllOutlines();
    else if (const TOutline* R = S->Folding().RegionHolding(S->Caret().Y))
      S->SetOutlineCollapsed(R->Start, !R->Collapsed);
  }

  static void CmdToggleInsertMode(TEasyEdit& E, Integer) {
    // The mode is set through a function that takes no view, so it is not a property of this one.
    SetEditorOverwriteMode(!EditorOverwriteMode());
    E.FSource->StateChanged({csOverwriteChanged});
    E.UpdateCaret();
  }

  static void CmdCodeTemplates(TEasyEdit& E, Integer) {
    TEasyEditSource* S = E.FSource;
    AnsiString Prefix;
    // A stream selection within one line is itself the prefix. In other cases only the part of the
    // word left of the caret counts, so in "forms" with the caret at 3 it is "for".
    if (S->SelKind() == selStream && S->SelStart().Y == S->SelEnd().Y) {
      Prefix = S->SelText();
    } else {
      // The word that ends at the caret.
      TPoint C = S->Caret();
      std::string_view Line = S->Buffer().LineView(C.Y);
      Integer X = std::min(C.X, Integer(Line.size())), From = X;
      while (From > 0 && S->IsWordChar(Line[size_t(From) - 1])) --From;
      Prefix = AnsiString(Line.substr(size_t(From), size_t(X - From)));
    }
    E.ShowCodeTemplates(Prefix);
  }

  static void CmdCompletion(TEasyEdit& E, Integer) { E.StartCompletion(0); }

  // ---- Bookmarks

  static void CmdToggleBookmark(TEasyEdit& E, Integer N) {
    TEasyEditSource* S = E.FSource;
    TPoint P;
    // A bookmark is cleared only if it stands on the caret's line; one set elsewhere is moved here
    // instead.
    if (S->GetBookmark(N, P) && P.Y == S->Caret().Y) S->ClearBookmark(N);
    else S->SetBookmark(N, S->Caret());
  }

  static void CmdGotoBookmark(TEasyEdit& E, Integer N) {
    TPoint P;
    if (!E.FSource->GetBookmark(N, P)) return;
    E.FSource->SetCaret(P);
    E.MakeCaretVisible(true);
  }

  static void CmdClearBookmark(TEasyEdit& E, Integer N) { E.FSource->ClearBookmark(N); }

  static void Run(TEasyEdit& E, TEditorCommand Command) {
    // The cases come from the command list, where an entry names its routine and argument, so one
    // routine serves several commands. A command not in the list matches no case and does nothing.
    switch (Command) {
#define QW_COMMAND_CASE(Id, Code, Name, Routine, Arg) \
  case Id: Routine(E, Arg); break;
      QW_EDITOR_COMMANDS(QW_COMMAND_CASE)
#undef QW_COMMAND_CASE
    }
  }
};

namespace {

struct TCommandName {
  TEditorCommand Command;
  std::string_view Name;
};

// This table and the one below are expanded from the same list as the switch in Run, so a new
// entry there reaches all three.
constexpr TCommandName cCommands[] = {
#define QW_COMMAND_NAME(Id, Code, Name, Routine, Arg) {Id, Name},
    QW_EDITOR_COMMANDS(QW_COMMAND_NAME)
#undef QW_COMMAND_NAME
};

constexpr TEditorCommand cCommandList[] = {
#define QW_COMMAND_LIST(Id, Code, Name, Routine, Arg) Id,
    QW_EDITOR_COMMANDS(QW_COMMAND_LIST)
#undef QW_COMMAND_LIST
};

}  // namespace

// An unknown command gives an empty name.
std::string_view EditorCommandName(TEditorCommand Command) {
  for (const TCommandName& C : cCommands)
    if (C.Command == Command) return C.Name;
  return {};
}

// SameText ignores case, so "copy" and "Copy" find the same entry. Command is left untouched when
// the result is false.
bool FindEditorCommand(std::string_view Name, TEditorCommand& Command) {
  for (const TCommandName& C : cCommands)
    if (SameText(C.Name, Name)) {
      Command = C.Command;
      return true;
    }
  return false;
}

const TEditorCommand* EditorCommandsBegin() { return std::begin(cCommandList); }
// Points one past the last command, so the pair is walked like a pair of iterators.
const TEditorCommand* EditorCommandsEnd() { return std::end(cCommandList); }

// Goes straight to the table: unlike ExecuteCommand it neither ends the typing run nor passes on
// user commands.
void RunEditorCommand(TEasyEdit& Edit, TEditorCommand Command) { TEasyViewAccess::Run(Edit, Command); }

void TEasyEdit::ExecuteCommand(Word Command) {
  // A command ends the run of typing being recorded, but deleting character by character makes
  // a run of its own.
  if (Command != ecDeleteCharLeft && Command != ecDeleteCharRight) FSource->BreakUndoRun();
  // Codes from ecUserCommand up are not looked up in the command table; they go to
  // ExecuteUserCommand.
  if (Command >= ecUserCommand) {
    ExecuteUserCommand(Command);
    return;
  }
  TEasyViewAccess::Run(*this, TEditorCommand(Command));
}

}  // namespace qw
