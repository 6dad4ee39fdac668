/*
 * Carries the debugger's requests from the host to the script document of the file concerned.
 * Marking opens and shows the document, lets it place the mark and then remembers the file name;
 * clearing uses the remembered name to find the document again. The execution point and the error
 * line are remembered apart, so either can be cleared without touching the other.
 */
#include "module/ScriptDebuggerUI.h"

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {

QW_CLASS_IMPL(TDebuggerUIHelper, "ScriptDebuggerUI")

ComPtr<IScriptDocumentDebuggerUI> TDebuggerUIHelper::OpenScriptDocument(const AnsiString& FileName, bool Open,
                                                                        bool Show) {
  ComPtr<IClient> C = Client();
  if (!C) return {};
  const WideString Name = Utf8ToWide(FileName);
  ComPtr<IServerDocument> Document = Open ? OleCheck(&IClient::OpenDocument, C, cDebuggerDocumentKind, Name)
                                          : OleCheck(&IClient::GetDocumentByPath, C, Name);
  if (!Document) return {};
  // Showing comes before the interface query, so a document that is no script document is brought
  // to the front as well, though the caller gets nil.
  if (Show) OleCheck(&IClient::ShowDocument, C, Document.Get());
  ComPtr<IScriptDocumentDebuggerUI> UI;
  Supports(Document, UI);
  return UI;
}

// Shows the file's document, lets Place mark it and remembers the file in Remembered.
template <class F>
HRESULT TDebuggerUIHelper::Mark(const WideString& AFileName, AnsiString& Remembered, LongBool* Found, F Place) {
  return SafeCall([&] {
    const AnsiString File = WideToUtf8(AFileName);
    ComPtr<IScriptDocumentDebuggerUI> Document = OpenScriptDocument(File, true, true);
    *Found = Document ? -1 : 0;
    // Without a script document the call still succeeds: Found is 0 and the previously remembered
    // file stays.
    if (!Document) return;
    OleCheck(Place(Document.Get()));
    // Reached only after Place succeeded, since OleCheck raises on failure; a file whose mark
    // failed is not remembered.
    Remembered = File;
  });
}

// Forgets the remembered file; its document, when still open, loses the mark.
HRESULT TDebuggerUIHelper::Unmark(AnsiString& Remembered, HRESULT (IScriptDocumentDebuggerUI::*Remove)()) {
  return SafeCall([&] {
    if (Remembered.empty()) return;
    // The name is emptied before the document is looked up, so the file is forgotten even if
    // removing the mark fails, and a second clear does nothing.
    const AnsiString File = std::exchange(Remembered, AnsiString());
    if (ComPtr<IScriptDocumentDebuggerUI> Document = OpenScriptDocument(File, false, false))
      OleCheck((Document.Get()->*Remove)());
  });
}

HRESULT TDebuggerUIHelper::ShowExecutionPoint(const WideString& AFileName, Integer ALine, LongBool* Found) {
  return Mark(AFileName, FExecutionPointFile, Found,
              [&](IScriptDocumentDebuggerUI* D) { return D->PlaceExecutionPoint(ALine); });
}

HRESULT TDebuggerUIHelper::ShowErrorLine(const WideString& AFileName, Integer ALine, Integer AColumn, LongBool* Found) {
  return Mark(AFileName, FErrorLineFile, Found,
              [&](IScriptDocumentDebuggerUI* D) { return D->PlaceErrorLine(ALine, AColumn); });
}

HRESULT TDebuggerUIHelper::ClearExecutionPoint() {
  return Unmark(FExecutionPointFile, &IScriptDocumentDebuggerUI::RemoveExecutionPoint);
}

HRESULT TDebuggerUIHelper::ClearErrorLine() {
  return Unmark(FErrorLineFile, &IScriptDocumentDebuggerUI::RemoveErrorLine);
}

HRESULT TDebuggerUIHelper::RefreshDebugPanels() {
  return SafeCall([&] {
    ComPtr<IScriptModuleServices> Services;
    if (Supports(Controller(), Services)) Services->RefreshDebugPanels();
  });
}

void TDebuggerUIHelper::RenameFile(const AnsiString& OldName, const AnsiString& NewName) {
  // The empty test keeps a slot without a mark from matching an empty old name and so picking up a
  // file.
  if (!FExecutionPointFile.empty() && SameText(FExecutionPointFile, OldName)) FExecutionPointFile = NewName;
  if (!FErrorLineFile.empty() && SameText(FErrorLineFile, OldName)) FErrorLineFile = NewName;
}

}  // namespace qw
