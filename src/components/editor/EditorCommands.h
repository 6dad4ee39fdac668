// The editor's commands, each once: its code, its name, the routine that runs it and that
// routine's argument. The list is expanded into the enumeration, the names and the dispatch.
#pragma once

#include <string_view>

#include "base/Types.h"

namespace qw {

// Describes each editor command as one row of an X-macro table, so its code, name, routine and
// argument cannot drift apart. A user of the table defines a five-parameter macro, passes it to
// QW_EDITOR_COMMANDS and picks the fields it needs. Motion and bookmark commands come from nested
// group macros, which stamp out a row per motion or digit for each prefix. The functions declared
// at the end turn codes into names and back, walk the commands and run one on an editor, which is
// taken by reference, so a forward declaration is enough.
class TEasyEdit;

/// The caret motions the Move, Select and ColumnSelect commands make.
enum TMotion : Byte {
  // The motions count up from 0 in the same order as the offsets in QW_MOTION_COMMANDS, so a
  // motion command's code is its group's base plus its motion: ecSelectPageUp is 20 + 8 = 28, and
  // mvPageUp is 8. Insert a motion in both places, at the same position, to keep that relation.
  mvCharLeft,
  mvCharRight,
  mvWordLeft,
  mvWordRight,
  mvLineUp,
  mvLineDown,
  mvLineStart,
  mvLineEnd,
  mvPageUp,
  mvPageDown,
  mvWindowTop,
  mvWindowBottom,
  mvDocumentStart,
  mvDocumentEnd
};

// Makes 14 rows for one prefix. The ## operator glues the identifier together and #Prefix becomes
// a string literal that joins the one after it, so Move gives ecMoveCharLeft and "MoveCharLeft". A
// group takes up Base to Base + 13: Move fills 1 to 14, right up against ecScrollLineUp at 15, and
// Select fills 20 to 33, right up against ecSelectAll at 34. A further motion would therefore need
// those neighbours renumbered.
#define QW_MOTION_COMMANDS(X, Prefix, Routine, Base)                                         \
  X(ec##Prefix##CharLeft, Base + 0, #Prefix "CharLeft", Routine, mvCharLeft)                 \
  X(ec##Prefix##CharRight, Base + 1, #Prefix "CharRight", Routine, mvCharRight)              \
  X(ec##Prefix##WordLeft, Base + 2, #Prefix "WordLeft", Routine, mvWordLeft)                 \
  X(ec##Prefix##WordRight, Base + 3, #Prefix "WordRight", Routine, mvWordRight)              \
  X(ec##Prefix##LineUp, Base + 4, #Prefix "LineUp", Routine, mvLineUp)                       \
  X(ec##Prefix##LineDown, Base + 5, #Prefix "LineDown", Routine, mvLineDown)                 \
  X(ec##Prefix##LineStart, Base + 6, #Prefix "LineStart", Routine, mvLineStart)              \
  X(ec##Prefix##LineEnd, Base + 7, #Prefix "LineEnd", Routine, mvLineEnd)                    \
  X(ec##Prefix##PageUp, Base + 8, #Prefix "PageUp", Routine, mvPageUp)                       \
  X(ec##Prefix##PageDown, Base + 9, #Prefix "PageDown", Routine, mvPageDown)                 \
  X(ec##Prefix##WindowTop, Base + 10, #Prefix "WindowTop", Routine, mvWindowTop)             \
  X(ec##Prefix##WindowBottom, Base + 11, #Prefix "WindowBottom", Routine, mvWindowBottom)    \
  X(ec##Prefix##DocumentStart, Base + 12, #Prefix "DocumentStart", Routine, mvDocumentStart) \
  X(ec##Prefix##DocumentEnd, Base + 13, #Prefix "DocumentEnd", Routine, mvDocumentEnd)

// Makes ten rows, where the digit is at once the name's suffix, the offset from Base and the
// routine's argument: ecGotoBookmark3 has code 213 and calls for argument 3. The three groups
// start at 200, 210 and 220 with no gap, so an eleventh bookmark in the first would take 210,
// which is ecGotoBookmark0.
#define QW_BOOKMARK_COMMANDS(X, Prefix, Routine, Base) \
  X(ec##Prefix##0, Base + 0, #Prefix "0", Routine, 0)  \
  X(ec##Prefix##1, Base + 1, #Prefix "1", Routine, 1)  \
  X(ec##Prefix##2, Base + 2, #Prefix "2", Routine, 2)  \
  X(ec##Prefix##3, Base + 3, #Prefix "3", Routine, 3)  \
  X(ec##Prefix##4, Base + 4, #Prefix "4", Routine, 4)  \
  X(ec##Prefix##5, Base + 5, #Prefix "5", Routine, 5)  \
  X(ec##Prefix##6, Base + 6, #Prefix "6", Routine, 6)  \
  X(ec##Prefix##7, Base + 7, #Prefix "7", Routine, 7)  \
  X(ec##Prefix##8, Base + 8, #Prefix "8", Routine, 8)  \
  X(ec##Prefix##9, Base + 9, #Prefix "9", Routine, 9)

/// X(Identifier, Code, Name, Routine, Argument)
#define QW_EDITOR_COMMANDS(X)                                                 \
  X(ecNone, 0, "None", CmdNothing, 0)                                         \
  QW_MOTION_COMMANDS(X, Move, CmdMove, 1)                                     \
  X(ecScrollLineUp, 15, "ScrollLineUp", CmdScroll, -1)                        \
  X(ecScrollLineDown, 16, "ScrollLineDown", CmdScroll, 1)                     \
  QW_MOTION_COMMANDS(X, Select, CmdSelect, 20)                                \
  X(ecSelectAll, 34, "SelectAll", CmdSelectAll, 0)                            \
  X(ecSelectLine, 35, "SelectLine", CmdSelectLine, 0)                         \
  X(ecSelectWord, 36, "SelectWord", CmdSelectWord, 0)                         \
  X(ecDeleteCharLeft, 40, "DeleteCharLeft", CmdDeleteCharLeft, 0)             \
  X(ecDeleteCharRight, 41, "DeleteCharRight", CmdDeleteCharRight, 0)          \
  X(ecDeleteWordLeft, 42, "DeleteWordLeft", CmdDeleteWord, -1)                \
  X(ecDeleteWordRight, 43, "DeleteWordRight", CmdDeleteWord, 1)               \
  X(ecDeleteToLineEnd, 44, "DeleteToLineEnd", CmdDeleteToLineEnd, 0)          \
  X(ecDeleteToLineStart, 45, "DeleteToLineStart", CmdDeleteToLineStart, 0)    \
  X(ecDeleteSelection, 46, "DeleteSelection", CmdDeleteSelection, 0)          \
  X(ecDeleteLine, 48, "DeleteLine", CmdDeleteLine, 0)                         \
  X(ecCut, 50, "Cut", CmdCut, 0)                                              \
  X(ecCopy, 51, "Copy", CmdCopy, 0)                                           \
  X(ecPaste, 52, "Paste", CmdPaste, 0)                                        \
  X(ecDuplicateSelection, 53, "DuplicateSelection", CmdDuplicateSelection, 0) \
  X(ecInsertLineBreak, 60, "InsertLineBreak", CmdInsertLineBreak, 0)          \
  X(ecNewLine, 61, "NewLine", CmdNewLine, 0)                                  \
  X(ecTab, 62, "Tab", CmdTab, 0)                                              \
  X(ecBackTab, 63, "BackTab", CmdBackTab, 0)                                  \
  X(ecIndentBlock, 64, "IndentBlock", CmdIndent, 1)                           \
  X(ecUnindentBlock, 65, "UnindentBlock", CmdIndent, -1)                      \
  X(ecUndo, 70, "Undo", CmdUndo, 0)                                           \
  X(ecRedo, 71, "Redo", CmdRedo, 0)                                           \
  X(ecUpperCaseSelection, 80, "UpperCaseSelection", CmdCase, 0)               \
  X(ecLowerCaseSelection, 81, "LowerCaseSelection", CmdCase, 1)               \
  X(ecCapitalizeSelection, 82, "CapitalizeSelection", CmdCase, 2)             \
  X(ecUpperCaseWord, 83, "UpperCaseWord", CmdCaseWord, 0)                     \
  X(ecLowerCaseWord, 84, "LowerCaseWord", CmdCaseWord, 1)                     \
  X(ecCapitalizeWord, 85, "CapitalizeWord", CmdCaseWord, 2)                   \
  X(ecFindDialog, 90, "FindDialog", CmdSearchDialog, 0)                       \
  X(ecReplaceDialog, 91, "ReplaceDialog", CmdSearchDialog, 1)                 \
  X(ecFindNext, 92, "FindNext", CmdFindAgain, 0)                              \
  X(ecFindPrevious, 93, "FindPrevious", CmdFindAgain, 1)                      \
  X(ecCollapseAllOutlines, 95, "CollapseAllOutlines", CmdOutlines, 0)         \
  X(ecExpandAllOutlines, 96, "ExpandAllOutlines", CmdOutlines, 1)             \
  X(ecToggleOutline, 97, "ToggleOutline", CmdOutlines, 2)                     \
  X(ecToggleInsertMode, 100, "ToggleInsertMode", CmdToggleInsertMode, 0)      \
  X(ecCodeTemplates, 101, "CodeTemplates", CmdCodeTemplates, 0)               \
  X(ecCompletion, 102, "Completion", CmdCompletion, 0)                        \
  QW_MOTION_COMMANDS(X, ColumnSelect, CmdColumnSelect, 120)                   \
  QW_BOOKMARK_COMMANDS(X, ToggleBookmark, CmdToggleBookmark, 200)             \
  QW_BOOKMARK_COMMANDS(X, GotoBookmark, CmdGotoBookmark, 210)                 \
  QW_BOOKMARK_COMMANDS(X, ClearBookmark, CmdClearBookmark, 220)

// Keeps just the identifier and code of each row; the routine names are dropped in expansion, so
// they need no declaration here. Codes are written out, not counted, so a new row can go anywhere
// without shifting the others. An enumeration accepts two names with one value, so a duplicate
// code is not reported here. The helper macro is undefined straight away, leaving its name free.
enum TEditorCommand : Word {
#define QW_COMMAND_ID(Id, Code, Name, Routine, Arg) Id = Code,
  QW_EDITOR_COMMANDS(QW_COMMAND_ID)
#undef QW_COMMAND_ID
};

/// The name of a command ("MoveCharLeft"), empty for an unknown code.
std::string_view EditorCommandName(TEditorCommand Command);
/// The command of a name (letter case ignored); false when there is none.
bool FindEditorCommand(std::string_view Name, TEditorCommand& Command);
/// Every command, in the list's order.
const TEditorCommand* EditorCommandsBegin();
// Use the pointer pair to visit the commands instead of counting codes upwards, because the codes
// have gaps: 36 is followed by 40, and 46 by 48.
const TEditorCommand* EditorCommandsEnd();

/// Runs a command on an editor.
void RunEditorCommand(TEasyEdit& Edit, TEditorCommand Command);

}  // namespace qw
