// A text document that answers every operation with nothing: the base of the tests' own
// documents, which override what they answer.
#pragma once

#include "base/ComStream.h"
#include "editor/TextDocumentIntf.h"

namespace qw::test {

// Implements the whole text document interface with empty operations, so that a test's document
// derives from it and overrides just the calls its test depends on. Functions answer 0, false or
// null, and procedures do nothing. No state is kept, so a setter has no effect on what the
// matching getter answers later.
class TTextDocumentStub : public TInterfacedObjectNoRef, public ITextDocument {
  QW_INTERFACES(TInterfacedObjectNoRef, ITextDocument)
public:
  Integer GetLineCount() override { return 0; }
  // The caller's buffer is left as it was, without even a terminating zero, so a test that reads
  // lines must override this together with GetLineCount.
  void GetLine(Integer, AnsiChar*, Integer) override {}
  void ReplaceLine(Integer, const AnsiChar*) override {}
  Boolean SaveToFile(const AnsiChar*) override { return false; }
  void SaveToStream(IStream*) override {}
  void LoadFromStream(IStream*) override {}
  Integer GetCaretLine() override { return 0; }
  void ApplyEditorPreferences() override {}
  void BroadcastPreferencesChanged() override {}
  void FocusEditor() override {}
  void SetCaretPos(Integer, Integer, Boolean) override {}
  void SetCaretOffset(Integer) override {}
  void SelectWordAtCaret() override {}
  void SelectCaretLine() override {}
  void AddHighlightRangeMode2(Integer, Integer, Integer, Integer) override {}
  void AddHighlightRangeMode1(Integer, Integer, Integer, Integer) override {}
  void ClearDimHighlight() override {}
  void ClearSelectHighlight() override {}
  void ClearGraphHighlight() override {}
  // Stays false even after SetTextChanged(true); a test that follows the changed flag overrides
  // both.
  Boolean GetTextChanged() override { return false; }
  void SetTextChanged(Boolean) override {}
  void HighlightObjects(RT_ClientServerInterface::IHighlightedDocument*, Boolean) override {}
  void ZoomToObjects(RT_ClientServerInterface::IHighlightedDocument*) override {}
  void GraphObjects(RT_ClientServerInterface::IHighlightedDocument*) override {}
  // False means no object was chosen, and the ComPtr keeps whatever the caller had in it.
  Boolean ChooseObjectGraphically(RT_ClientServerInterface::IHighlightedDocument*,
                                  ComPtr<RT_Workspace::IDMObject>&) override {
    return false;
  }
  Boolean ChooseObjectByProbe(RT_ClientServerInterface::IHighlightedDocument*,
                              ComPtr<RT_Workspace::IDMObject>&) override {
    return false;
  }
  void ClearHighlights() override {}
  Boolean GetReadOnly() override { return false; }
  void SelectRange(Integer, Integer, Integer, Integer) override {}
  void MarkLine(Integer, const WideString&) override {}
  void ReplaceText(Integer, Integer, Integer, const AnsiChar*) override {}
  // Neither reference is assigned, so the caller sees the values it passed in.
  void GetCaretPos(Integer&, Integer&) override {}
  // This is a null pointer, not an empty string, so code under test has to check it before
  // reading.
  AnsiChar* GetWordAtCursor() override { return nullptr; }
  void GetWordAtCursorEx(const TSysCharSet&, WideString&) override {}
  void ImportBrindleSettings(Boolean) override {}
  void ImportVisualStudioSettings(Boolean) override {}
  Boolean IsLineVisible(Integer) override { return false; }
  // Pointer and length both keep the caller's values, as with GetCaretPos.
  void GetTextBuffer(AnsiChar*&, Integer&) override {}
  void GetText(WideString&) override {}
  void RefreshSyntaxParser() override {}
  Boolean HasSelection() override { return false; }
  void GetSelectedText(WideString&) override {}
  // Calls are not counted, so an unbalanced BeginUpdate and EndUpdate goes unnoticed unless a test
  // overrides them.
  void BeginUpdate() override {}
  void EndUpdate() override {}
};

}  // namespace qw::test
