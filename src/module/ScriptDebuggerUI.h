// The module's debugger-UI: when a script the host runs stops, fails or ends, the host's
// scripting system asks the module object for IScriptDebuggerUI and tells it the file and line of
// the execution point or of the error. TDebuggerUIHelper, a part of the module object, finds or
// opens the script document of the file, brings it to the front and hands the request to the
// document's own IScriptDocumentDebuggerUI.
#pragma once

#include "base/Com.h"
#include "module/ScriptModule.idl.h"

namespace qw {

using ScriptModule::IScriptDebuggerUI;
using ScriptModule::IScriptDocumentDebuggerUI;
using ScriptModule::IScriptModuleServices;

/// The kind under which documents are opened for the host's debugger.
inline constexpr char16_t cDebuggerDocumentKind[] = u"QUILLWORK";

/// Aggregated into the module object (its controller), whose reference count it shares.
class TDebuggerUIHelper : public TAggregatedObject, public IScriptDebuggerUI {
  QW_CLASS(TDebuggerUIHelper, TAggregatedObject)
  QW_INTERFACES(TAggregatedObject, IScriptDebuggerUI)
public:
  using TAggregatedObject::TAggregatedObject;

  /// Opens (or finds) and shows the file's document, which marks the line; Found: the file has
  /// a script document.
  HRESULT ShowExecutionPoint(const WideString& AFileName, Integer ALine, LongBool* Found) override;
  HRESULT ClearExecutionPoint() override;
  HRESULT ShowErrorLine(const WideString& AFileName, Integer ALine, Integer AColumn, LongBool* Found) override;
  HRESULT ClearErrorLine() override;
  /// The controller's IScriptModuleServices does it.
  HRESULT RefreshDebugPanels() override;

  /// A document was renamed: the remembered files follow it. File names compare without regard
  /// to case, as everywhere in the module.
  void RenameFile(const AnsiString& OldName, const AnsiString& NewName);

  const AnsiString& ExecutionPointFile() const { return FExecutionPointFile; }
  const AnsiString& ErrorLineFile() const { return FErrorLineFile; }

private:
  /// The document of the file as IScriptDocumentDebuggerUI: opened through the host (as kind
  /// "QUILLWORK") when Open, else only when open already; brought to the front when Show. Nil
  /// without a document or when it is no script document.
  ComPtr<IScriptDocumentDebuggerUI> OpenScriptDocument(const AnsiString& FileName, bool Open, bool Show);
  template <class F>
  HRESULT Mark(const WideString& AFileName, AnsiString& Remembered, LongBool* Found, F Place);
  HRESULT Unmark(AnsiString& Remembered, HRESULT (IScriptDocumentDebuggerUI::*Remove)());

  AnsiString FExecutionPointFile;
  AnsiString FErrorLineFile;
};

}  // namespace qw
