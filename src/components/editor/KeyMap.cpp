// Key maps: the binding list and the shipped maps as tables.
#include "components/editor/KeyMap.h"

#include <algorithm>

#include "base/Strings.h"
#include "platform/Window.h"

namespace qw {

// Maps one key stroke, or a sequence of two, to an editor command, and builds the shipped maps
// from tables. Add first removes any binding of the same stroke pair, so a pair occurs once and
// the last one added wins. The shipped tables rely on this: each starts from the default rows and
// appends its own, which replace defaults on the same keys. All maps are built together on the
// first lookup and are read-only from then on.
void TEasyKeyMap::Add(TKeyStroke First, TKeyStroke Second, Word Command) {
  Remove(First, Second);
  FBindings.push_back({First, Second, Command});
}

// Both strokes must match, so removing a single stroke leaves the two-stroke bindings that begin
// with it. Nothing happens when the pair is not bound.
void TEasyKeyMap::Remove(TKeyStroke First, TKeyStroke Second) {
  std::erase_if(FBindings, [&](const TKeyBinding& B) { return B.First == First && B.Second == Second; });
}

// Command is written only on success, so the caller's value survives a miss. The shipped maps
// store a single stroke with a Second of {0, 0}, which is what to pass when looking one up.
bool TEasyKeyMap::Find(TKeyStroke First, TKeyStroke Second, Word& Command) const {
  for (const TKeyBinding& B : FBindings)
    if (B.First == First && B.Second == Second) {
      Command = B.Command;
      return true;
    }
  return false;
}

// A stroke can be a prefix and a complete binding at once: in the Epsilon map Ctrl+X begins two
// sequences and still has the default ecCut. A caller that wants the sequences must ask here
// before it acts on Find.
bool TEasyKeyMap::IsPrefix(TKeyStroke First) const {
  return std::any_of(FBindings.begin(), FBindings.end(),
                     [&](const TKeyBinding& B) { return B.First == First && B.Second.Key != 0; });
}

namespace {

constexpr Byte S = kmShift, C = kmCtrl, A = kmAlt;

// One table line. The second stroke comes last with zero defaults, so single-stroke rows can leave
// it out; Key2 = 0 marks them.
struct TRow {
  Word Key;
  Byte Mods;
  Word Command;
  Word Key2 = 0;
  Byte Mods2 = 0;
};

/// The ordinary keys: arrows and their shifted forms select, Alt+Shift selects a column.
std::vector<TRow> DefaultRows() {
  // Letters and digits are written as upper-case characters because Windows virtual key codes for
  // them equal their ASCII codes.
  std::vector<TRow> R = {
      {VK_LEFT, 0, ecMoveCharLeft},
      {VK_RIGHT, 0, ecMoveCharRight},
      {VK_UP, 0, ecMoveLineUp},
      {VK_DOWN, 0, ecMoveLineDown},
      {VK_HOME, 0, ecMoveLineStart},
      {VK_END, 0, ecMoveLineEnd},
      {VK_PRIOR, 0, ecMovePageUp},
      {VK_NEXT, 0, ecMovePageDown},
      {VK_LEFT, C, ecMoveWordLeft},
      {VK_RIGHT, C, ecMoveWordRight},
      {VK_PRIOR, C, ecMoveWindowTop},
      {VK_NEXT, C, ecMoveWindowBottom},
      {VK_HOME, C, ecMoveDocumentStart},
      {VK_END, C, ecMoveDocumentEnd},
      {VK_UP, C, ecScrollLineUp},
      {VK_DOWN, C, ecScrollLineDown},
      {VK_BACK, 0, ecDeleteCharLeft},
      {VK_BACK, S, ecDeleteCharLeft},
      {VK_DELETE, 0, ecDeleteCharRight},
      {VK_BACK, C, ecDeleteWordLeft},
      {VK_DELETE, C, ecDeleteWordRight},
      {'Y', C, ecDeleteLine},
      {'Y', C | S, ecDeleteToLineEnd},
      {'X', C, ecCut},
      {'C', C, ecCopy},
      {'V', C, ecPaste},
      {VK_DELETE, S, ecCut},
      {VK_INSERT, C, ecCopy},
      {VK_INSERT, S, ecPaste},
      {'D', C | S, ecDuplicateSelection},
      {VK_RETURN, 0, ecNewLine},
      {VK_RETURN, S, ecNewLine},
      {'N', C, ecInsertLineBreak},
      {VK_TAB, 0, ecTab},
      {VK_TAB, S, ecBackTab},
      {'I', C | S, ecIndentBlock},
      {'U', C | S, ecUnindentBlock},
      {'Z', C, ecUndo},
      {VK_BACK, A, ecUndo},
      {'Z', C | S, ecRedo},
      {VK_BACK, A | S, ecRedo},
      {'A', C, ecSelectAll},
      {'F', C, ecFindDialog},
      {'R', C, ecReplaceDialog},
      {VK_F3, 0, ecFindNext},
      {VK_F3, S, ecFindPrevious},
      {VK_INSERT, 0, ecToggleInsertMode},
      {'J', C, ecCodeTemplates},
      {VK_SPACE, C, ecCompletion},
      {VK_OEM_MINUS, C | S, ecCollapseAllOutlines},
      {VK_OEM_PLUS, C | S, ecExpandAllOutlines},
  };
  // Every motion with Shift selects a stream, with Alt+Shift a column.
  std::vector<TRow> Motions;
  // The new rows go to a separate list because growing R inside this loop could move its storage
  // and leave M dangling.
  for (const TRow& M : R)
    if (M.Command >= ecMoveCharLeft && M.Command <= ecMoveDocumentEnd) {
      // The offset within the move commands is carried over, so the select and column-select
      // commands must be numbered in the same order as the move commands. Left becomes
      // ecSelectCharLeft with Shift and ecColumnSelectCharLeft with Alt+Shift; Ctrl, where
      // present, is kept.
      Motions.push_back({M.Key, Byte(M.Mods | S), Word(M.Command - ecMoveCharLeft + ecSelectCharLeft)});
      Motions.push_back({M.Key, Byte(M.Mods | S | A), Word(M.Command - ecMoveCharLeft + ecColumnSelectCharLeft)});
    }
  R.insert(R.end(), Motions.begin(), Motions.end());
  // Needs the ten bookmark commands of each kind to be numbered consecutively: for D = 3,
  // Ctrl+Shift+3 toggles bookmark 3 and Ctrl+3 goes to it.
  for (Word D = 0; D < 10; ++D) {
    R.push_back({Word('0' + D), C | S, Word(ecToggleBookmark0 + D)});
    R.push_back({Word('0' + D), C, Word(ecGotoBookmark0 + D)});
  }
  return R;
}

// Adds mostly two-stroke sequences on Ctrl+K and Ctrl+Q, which the default rows leave free.
// Shifted selection forms are derived inside DefaultRows only, so motions added here or in the
// other maps do not get them.
std::vector<TRow> ClassicRows() {
  std::vector<TRow> R = DefaultRows();
  std::vector<TRow> More = {
      {'Q', C, ecFindDialog, 'F', C},
      {'Q', C, ecReplaceDialog, 'A', C},
      {'L', C, ecFindNext},
      {'K', C, ecIndentBlock, 'I', C},
      {'K', C, ecUnindentBlock, 'U', C},
      {'Q', C, ecDeleteToLineEnd, 'Y', C},
      {'T', C, ecDeleteWordRight},
      {'K', C, ecUpperCaseWord, 'N', C},
      {'K', C, ecLowerCaseWord, 'O', C},
      {'Q', C, ecMoveDocumentStart, 'R', C},
      {'Q', C, ecMoveDocumentEnd, 'C', C},
      {'Q', C, ecMoveLineStart, 'S', C},
      {'Q', C, ecMoveLineEnd, 'D', C},
      {'K', C, ecSelectWord, 'T', C},
      {'K', C, ecDeleteSelection, 'Y', C},
      {'K', C, ecCopy, 'C', C},
  };
  for (Word D = 0; D < 10; ++D) {
    // The digit is bound without a modifier, whereas the letters above expect Ctrl on the second
    // stroke too.
    More.push_back({'K', C, Word(ecToggleBookmark0 + D), Word('0' + D), 0});
    More.push_back({'Q', C, Word(ecGotoBookmark0 + D), Word('0' + D), 0});
  }
  R.insert(R.end(), More.begin(), More.end());
  return R;
}

std::vector<TRow> BriefRows() {
  std::vector<TRow> R = DefaultRows();
  std::vector<TRow> More = {
      {'U', A, ecUndo},
      {'D', A, ecDeleteLine},
      {'K', A, ecDeleteToLineEnd},
      {'S', A, ecFindDialog},
      {'T', A, ecReplaceDialog},
      {VK_F5, S, ecFindNext},
      {'L', A, ecSelectLine},
      {VK_HOME, C, ecMoveWindowTop},
      {VK_END, C, ecMoveWindowBottom},
      {VK_PRIOR, C, ecMoveDocumentStart},
      {VK_NEXT, C, ecMoveDocumentEnd},
      {VK_ADD, 0, ecCopy},
      {VK_SUBTRACT, 0, ecCut},
      {VK_INSERT, 0, ecPaste},
      {'I', A, ecToggleInsertMode},
  };
  for (Word D = 0; D < 10; ++D) {
    // Alt+digit is added beside the default Ctrl+Shift+digit, which still works.
    More.push_back({Word('0' + D), A, Word(ecToggleBookmark0 + D)});
    More.push_back({'J', A, Word(ecGotoBookmark0 + D), Word('0' + D), 0});
  }
  R.insert(R.end(), More.begin(), More.end());
  return R;
}

// Many control letters change meaning here: Ctrl+F moves right instead of opening the find dialog,
// Ctrl+V pages down and Ctrl+Y pastes. Ctrl+A becomes line start, so selecting all moves to Ctrl+X
// followed by H.
std::vector<TRow> EpsilonRows() {
  std::vector<TRow> R = DefaultRows();
  std::vector<TRow> More = {
      {'F', C, ecMoveCharRight},
      {'B', C, ecMoveCharLeft},
      {'N', C, ecMoveLineDown},
      {'P', C, ecMoveLineUp},
      {'A', C, ecMoveLineStart},
      {'E', C, ecMoveLineEnd},
      {'F', A, ecMoveWordRight},
      {'B', A, ecMoveWordLeft},
      {'D', C, ecDeleteCharRight},
      {'D', A, ecDeleteWordRight},
      {'K', C, ecDeleteToLineEnd},
      {'V', C, ecMovePageDown},
      {'V', A, ecMovePageUp},
      {VK_OEM_COMMA, A | S, ecMoveDocumentStart},
      {VK_OEM_PERIOD, A | S, ecMoveDocumentEnd},
      {'S', C, ecFindNext},
      {'R', C, ecFindPrevious},
      {'Y', C, ecPaste},
      {'W', A, ecCopy},
      {'W', C, ecCut},
      {'X', C, ecUndo, 'U', 0},
      {'X', C, ecSelectAll, 'H', 0},
      {VK_OEM_MINUS, C | S, ecUndo},
  };
  R.insert(R.end(), More.begin(), More.end());
  return R;
}

// Ctrl+Y turns from deleting a line into redo, and Ctrl+L takes over the deletion. Ctrl+Shift+U
// changes from unindenting to upper case.
std::vector<TRow> VisualStudioRows() {
  std::vector<TRow> R = DefaultRows();
  std::vector<TRow> More = {
      {'L', C, ecDeleteLine},
      {'L', C | S, ecDeleteLine},
      {'U', C | S, ecUpperCaseSelection},
      {'U', C, ecLowerCaseSelection},
      {'H', C, ecReplaceDialog},
      {'Y', C, ecRedo},
      {'M', C, ecToggleOutline, 'M', C},
      {'M', C, ecCollapseAllOutlines, 'O', C},
      {'M', C, ecExpandAllOutlines, 'L', C},
      {'K', C, ecToggleBookmark0, 'K', C},
      {VK_F2, 0, ecGotoBookmark0},
  };
  R.insert(R.end(), More.begin(), More.end());
  return R;
}

struct TMaps {
  std::vector<TEasyKeyMap> List;
  TMaps() {
    auto Make = [&](const char* Name, const std::vector<TRow>& Rows) {
      // The reference holds only until the next emplace_back may move the list, so each map is
      // filled before another is made.
      TEasyKeyMap& M = List.emplace_back(Name);
      // Rows are added in table order, which is what lets a map's own rows override the defaults
      // placed before them.
      for (const TRow& Row : Rows) M.Add({Row.Key, Row.Mods}, {Row.Key2, Row.Mods2}, Row.Command);
    };
    // This order is the one KeyMapNames reports.
    Make("Default", DefaultRows());
    Make("Borland Classic", ClassicRows());
    Make("Brief", BriefRows());
    Make("Epsilon", EpsilonRows());
    Make("Visual Studio", VisualStudioRows());
  }
};

const TMaps& Maps() {
  // Built once, on the first call; C++ makes that initialisation thread-safe. The list never
  // changes afterwards, so pointers handed out by FindKeyMap stay valid until static objects are
  // destroyed at exit.
  static const TMaps M;
  return M;
}

}  // namespace

// The result points into the shared list: callers must not delete it, and must copy the map to
// change bindings.
const TEasyKeyMap* FindKeyMap(std::string_view Name) {
  for (const TEasyKeyMap& M : Maps().List)
    if (SameText(M.Name(), Name)) return &M;
  return nullptr;
}

std::vector<AnsiString> KeyMapNames() {
  std::vector<AnsiString> R;
  for (const TEasyKeyMap& M : Maps().List) R.push_back(M.Name());
  return R;
}

}  // namespace qw
