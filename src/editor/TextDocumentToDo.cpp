// To-do items: their one-line text form, the scan of a document's text for to-do comments, and
// the document's answers to the host's to-do list.
#include "base/Guid.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "editor/TextDocument.h"
#include "editor/TextSource.h"
#include "editor/TextWindow.h"
#include "host-contract/Workspace.h"
#include "runtime/Param.h"
#include "runtime/Dialogs.h"
#include "runtime/StrUtils.h"

namespace qw {

using namespace RT_Workspace;

namespace {

constexpr const char* cToDoMarker = "TODO ";

// The workspace hands out the identifier when there is one; otherwise a GUID made locally serves.
AnsiString NewUID() {
  if (ComPtr<IWorkspace> W = GetWorkspace()) return WideToUtf8(OleCheck(&IWorkspace::DM_GenerateUniqueID, W));
  return GUIDToString(CreateGUID());
}

// Default is used only for text that is no number. A number beyond a byte keeps its low eight
// bits: 300 gives 44.
Byte NumberOr(const AnsiString& Text, Byte Default) {
  Integer N = 0;
  return TryStrToInt(Trim(Text), N) ? Byte(N) : Default;
}

/// A free text of an item (name, owner, category) on one line of a to-do comment: "~" becomes
/// "~~", CR LF "~1", "|" "~2" and "}" "~3", and the "/" of "*/" is escaped as "~/", so that no
/// value can end the comment or start another key.
AnsiString EncodeItemText(std::string_view Text) {
  AnsiString S;
  S.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') {
      S += "~1";
      ++I;
    } else if (C == '~' || C == '|' || C == '}') {
      S += C == '~' ? "~~" : C == '|' ? "~2" : "~3";
    } else {
      // The test looks at the source text, not at S, and the added "~" falls under the default
      // case of DecodeItemText, which gives the "/" back.
      if (C == '/' && I > 0 && Text[I - 1] == '*') S += '~';
      S += C;
    }
  }
  return S;
}

/// Undoes EncodeItemText: "~1" gives CR LF, "~2" "|", "~3" "}", and "~" followed by any other
/// character gives that character; a "~" that ends the text is kept.
AnsiString DecodeItemText(std::string_view Line) {
  AnsiString S;
  S.reserve(Line.size());
  for (size_t I = 0; I < Line.size(); ++I) {
    if (Line[I] != '~' || I + 1 == Line.size()) {
      S += Line[I];
      continue;
    }
    // The step past "~" consumes the escaped character too, so "~~1" decodes to "~1" and not to a
    // line break.
    switch (const char C = Line[++I]) {
      case '1': S += "\r\n"; break;
      case '2': S += '|'; break;
      case '3': S += '}'; break;
      default: S += C; break;
    }
  }
  return S;
}

/// Where Key stands in Line as a whole value: followed by the end, "|" or the comment's end.
size_t FindWholeKey(const AnsiString& Line, const AnsiString& Key, const AnsiString& CommentEnd) {
  // A hit inside a longer value is passed over and the search goes on one character later: "UID=7"
  // does not match in "UID=71".
  for (size_t At = Line.find(Key); At != AnsiString::npos; At = Line.find(Key, At + 1)) {
    const size_t After = At + Key.size();
    if (After == Line.size() || Line[After] == '|' ||
        (!CommentEnd.empty() && Line.compare(After, CommentEnd.size(), CommentEnd) == 0))
      return At;
  }
  return AnsiString::npos;
}

}  // namespace

TToDoItem::TToDoItem() : UID(NewUID()) {}

void TToDoItem::LoadFromString(std::string_view Text) {
  *this = TToDoItem();
  // GetState_ParameterValue gets a C string, and a string_view need not end in a null character,
  // hence the copy.
  const AnsiString T(Text);
  AnsiString V;
  if (GetState_ParameterValue(T.c_str(), "Name", V)) Name = V;
  if (GetState_ParameterValue(T.c_str(), "Document", V)) Document = V;
  if (GetState_ParameterValue(T.c_str(), "Owner", V)) Owner = DecodeItemText(V);
  if (GetState_ParameterValue(T.c_str(), "Category", V)) Category = DecodeItemText(V);
  if (GetState_ParameterValue(T.c_str(), "UID", V)) UID = V;
  if (GetState_ParameterValue(T.c_str(), "Priority", V)) Priority = NumberOr(V, 2);
  if (GetState_ParameterValue(T.c_str(), "State", V)) State = NumberOr(V, 0);
  Name = DecodeItemText(Name);
}

AnsiString TToDoItem::AsString() const {
  // The name, the owner and the category are free text: encoded, so that a "|" in them stays
  // theirs and cannot start another key, and a comment's end in them cannot end the comment.
  AnsiString S = "Name=" + EncodeItemText(Name);
  if (!Document.empty()) S += "|Document=" + Document;
  // 2 and 0 are also what LoadFromString takes for an unreadable priority or state. The mask keeps
  // the written number within 0 to 127.
  if (Priority != 2) S += "|Priority=" + IntToStr(Priority & 0x7F);
  if (State != 0) S += "|State=" + IntToStr(State & 0x7F);
  if (!Owner.empty()) S += "|Owner=" + EncodeItemText(Owner);
  if (!Category.empty()) S += "|Category=" + EncodeItemText(Category);
  if (!UID.empty()) S += "|UID=" + UID;
  return S;
}

void TTextDocument::ScanToDoItems() {
  const AnsiString Start = GetCommentStart(), End = GetCommentEnd();
  const AnsiString Prefix = UpperCase(Start + cToDoMarker);
  TEasyEditSource* S = Window()->Source();
  for (Integer L = 0; L < S->LineCount(); ++L) {
    // Only the first 255 bytes of a line are scanned, so an item whose comment end lies beyond
    // them is not listed.
    const AnsiString Line = S->LineText(L).substr(0, 255);
    const AnsiString Upper = UpperCase(Line);
    size_t Pos = 0;
    for (;;) {
      const size_t At = Upper.find(Prefix, Pos);
      if (At == AnsiString::npos) break;
      const size_t TextStart = At + Prefix.size();
      size_t Stop = End.empty() ? Line.size() : Line.find(End, At + Start.size());
      if (Stop == AnsiString::npos || Stop < TextStart) {
        Pos = At + 1;
        if (End.empty()) break;
        continue;
      }
      FToDoList->Add(Line.substr(TextStart, Stop - TextStart));
      Pos = Stop + End.size();
      // A comment without an end mark runs to the end of the line, so no further item can follow.
      if (End.empty()) break;
    }
  }
}

bool TTextDocument::FindToDoItemLine(std::string_view UID, Integer& Column, Integer& Line) {
  const AnsiString Prefix = UpperCase(GetCommentStart() + cToDoMarker);
  const AnsiString Key = UpperCase("UID=" + AnsiString(UID));
  const AnsiString End = UpperCase(GetCommentEnd());
  TEasyEditSource* S = Window()->Source();
  for (Integer L = 0; L < S->LineCount(); ++L) {
    const AnsiString Upper = UpperCase(S->LineText(L));
    const size_t P = Upper.find(Prefix);
    if (P == AnsiString::npos) continue;
    const size_t K = FindWholeKey(Upper, Key, End);
    // The UID has to stand after the marker; one in front of it does not belong to the comment.
    if (K == AnsiString::npos || P >= K) continue;
    Line = L;
    Column = Integer(P);
    return true;
  }
  return false;
}

HRESULT TTextDocument::ToDo_ScanBegin(LongBool* Result) {
  return SafeCall([&] {
    // The list is emptied first, so scanning again does not add the same items twice.
    FToDoList->Clear();
    ScanToDoItems();
    *Result = -1;
  });
}

HRESULT TTextDocument::ToDo_ScanEnd(LongBool* Result) {
  *Result = -1;
  return S_OK;
}

HRESULT TTextDocument::ToDo_GetCount(Integer* Result) {
  *Result = FToDoList->Count();
  return S_OK;
}

HRESULT TTextDocument::ToDo_GetItem(Integer Index, WideString* Result) {
  // An index outside the list gives an empty string, not an error.
  return SafeCall([&] {
    *Result = Index >= 0 && Index < FToDoList->Count() ? Utf8ToWide(FToDoList->Strings(Index)) : WideString();
  });
}

HRESULT TTextDocument::ToDo_ItemActivate(const WideString& Item, LongBool* Result) {
  return SafeCall([&] {
    TToDoItem I;
    I.LoadFromString(WideToUtf8(Item));
    Integer Column = 0, Line = 0;
    *Result = 0;
    if (!FindToDoItemLine(I.UID, Column, Line)) return;
    // Skipping the comment start puts the caret on the "T" of the marker.
    Window()->Source()->SetCaret({Column + Integer(GetCommentStart().size()), Line});
    *Result = -1;
  });
}

HRESULT TTextDocument::ToDo_ItemEdit(const WideString&, LongBool* Result) {
  *Result = 0;
  return S_OK;
}

HRESULT TTextDocument::ToDo_ItemCanEdit(LongBool* Result) {
  *Result = 0;
  return S_OK;
}

// One call covers three cases: an empty OldItem inserts, an empty NewItem deletes, and with both
// given the comment is replaced where it stands.
HRESULT TTextDocument::ToDo_ItemUpdate(const WideString& OldItem, const WideString& NewItem, LongBool* Result) {
  return SafeCall([&] {
    TEasyEditSource* S = Window()->Source();
    // Checked before the undo group opens, so a refusal leaves no trace in the undo history.
    if (S->ReadOnly()) {
      ShowInfo("The document \"" + FileName() + "\" is read-only.");
      *Result = 0;
      return;
    }
    const AnsiString Old = WideToUtf8(OldItem), New = WideToUtf8(NewItem);
    TToDoItem Item;
    Item.LoadFromString(Old);
    *Result = -1;
    S->BeginUndoGroup();
    S->BeginUpdate();
    // Closes the update and the undo group on every way out, exceptions included, in the reverse
    // order of opening. The group makes the deletion and the insertion one undo step.
    TScopeExit Close([&] {
      S->EndUpdate();
      S->EndUndoGroup();
    });
    const TPoint Remembered = S->Caret();
    // A new item, or one whose UID is no longer in the text, goes in at the caret.
    TPoint At = Remembered;
    Integer Column = 0, Line = 0;
    const AnsiString Start = GetCommentStart(), End = GetCommentEnd();
    if (!Old.empty() && FindToDoItemLine(Item.UID, Column, Line)) {
      At = {Column, Line};
      const AnsiString Text = S->LineText(Line);
      const size_t From = size_t(Column) + Start.size() + 4;  // the blank that ends the marker
      size_t Last = End.empty() ? Text.size() : Text.find(End, From);
      if (Last != AnsiString::npos) {
        if (!End.empty()) Last += End.size();
        if (Last > size_t(Column)) S->Delete(At, {Integer(Last), Line});
      }
    }
    if (!New.empty()) {
      Item.LoadFromString(New);
      // AsString leaves out an empty Document, so the comment does not name the document it stands
      // in.
      Item.Document.clear();
      S->Insert(At, Start + cToDoMarker + Item.AsString() + End);
    }
    S->SetCaret(Remembered);
  });
}

}  // namespace qw
