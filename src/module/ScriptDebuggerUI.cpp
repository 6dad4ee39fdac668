#include "module/ScriptDebuggerUI.h"

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "rtl/RT_ClientServerInterface.h"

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
  if (Show) OleCheck(&IClient::ShowDocument, C, Document.Get());
  ComPtr<IScriptDocumentDebuggerUI> UI;
  Supports(Document, UI);
  return UI;
}

HRESULT TDebuggerUIHelper::ShowExecutionPoint(const WideString& AFileName, Integer ALine, LongBool* Found) {
  return SafeCall([&] {
    const AnsiString File = WideToUtf8(AFileName);
    ComPtr<IScriptDocumentDebuggerUI> Document = OpenScriptDocument(File, true, true);
    *Found = Document ? -1 : 0;
    if (!Document) return;
    OleCheck(Document->PlaceExecutionPoint(ALine));
    FExecutionPointFile = File;
  });
}

HRESULT TDebuggerUIHelper::ShowErrorLine(const WideString& AFileName, Integer ALine, Integer AColumn,
                                         LongBool* Found) {
  return SafeCall([&] {
    const AnsiString File = WideToUtf8(AFileName);
    ComPtr<IScriptDocumentDebuggerUI> Document = OpenScriptDocument(File, true, true);
    *Found = Document ? -1 : 0;
    if (!Document) return;
    OleCheck(Document->PlaceErrorLine(ALine, AColumn));
    FErrorLineFile = File;
  });
}

HRESULT TDebuggerUIHelper::ClearExecutionPoint() {
  return SafeCall([&] {
    if (FExecutionPointFile.empty()) return;
    const AnsiString File = std::exchange(FExecutionPointFile, AnsiString());
    if (ComPtr<IScriptDocumentDebuggerUI> Document = OpenScriptDocument(File, false, false))
      OleCheck(Document->RemoveExecutionPoint());
  });
}

HRESULT TDebuggerUIHelper::ClearErrorLine() {
  return SafeCall([&] {
    if (FErrorLineFile.empty()) return;
    const AnsiString File = std::exchange(FErrorLineFile, AnsiString());
    if (ComPtr<IScriptDocumentDebuggerUI> Document = OpenScriptDocument(File, false, false))
      OleCheck(Document->RemoveErrorLine());
  });
}

HRESULT TDebuggerUIHelper::RefreshDebugPanels() {
  return SafeCall([&] {
    ComPtr<IScriptModuleServices> Services;
    if (Supports(Controller(), Services)) Services->RefreshDebugPanels();
  });
}

void TDebuggerUIHelper::RenameFile(const AnsiString& OldName, const AnsiString& NewName) {
  if (!FExecutionPointFile.empty() && SameText(FExecutionPointFile, OldName)) FExecutionPointFile = NewName;
  if (!FErrorLineFile.empty() && SameText(FErrorLineFile, OldName)) FErrorLineFile = NewName;
}

}  // namespace qw
