#include "module/TextModule.h"

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/FindReplInFiles.h"
#include "editor/TextDocumentIntf.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextOptionPages.h"
#include "editor/TextView.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Param.h"
#include "runtime/Dialogs.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TAbstractTextModule, "TextModule")

namespace {

/// Reads another editor's settings into the preferences through the text document of the view
/// the command was given in (else the current view's). "SendNotification=False" only stores them
/// as the module's preferences; otherwise they are also saved and every document applies them.
template <void (ITextDocument::*Import)(Boolean)>
void ImportEditorSettings(IServerDocumentView* View, TCommandBuffer Params) {
  try {
    ComPtr<IServerDocumentView> Context = View ? ComPtr<IServerDocumentView>(View) : GetClientCurrentView();
    ComPtr<ITextDocument> Text;
    if (!Context || !Supports(OleCheck(&IServerDocumentView::GetOwnerDocument, Context), Text)) return;
    AnsiString Notify;
    const bool Apply =
        !GetState_ParameterFromString(Params.Text(), "SendNotification", Notify) || !SameText(Trim(Notify), "False");
    (Text.Get()->*Import)(Apply);
  } catch (const Exception& E) {
    ShowError(E.Message);
  }
}

/// Find or replace in files: the dialog asks where and what (the global search settings fill it),
/// then the search runs. A selection in the text document of the view searches the selected text.
template <bool Replace>
void FindReplaceInFiles(IServerDocumentView* View, TCommandBuffer) {
  try {
    ComPtr<IServerDocumentView> Context = View ? ComPtr<IServerDocumentView>(View) : GetClientCurrentView();
    ComPtr<ITextDocument> Text;
    const bool Selected = Context && Supports(OleCheck(&IServerDocumentView::GetOwnerDocument, Context), Text) &&
                          Text->HasSelection();
    RunFindReplInFiles(FindReplInFilesRequest(Replace, Selected, true));
  } catch (const Exception& E) {
    ShowError(E.Message);
  }
}

}  // namespace

TAbstractTextModule::TAbstractTextModule(IClient* AClient, const AnsiString& AModuleName)
    : TServerModule(AClient, AModuleName) {
  CreateEditorPreferences();
}

void TAbstractTextModule::Started() {
  CommandLauncher()->RegisterCommand("ImportEditorSettingsFromBrindle",
                                     &ImportEditorSettings<&ITextDocument::ImportBrindleSettings>, nullptr);
  CommandLauncher()->RegisterCommand("ImportEditorSettingsFromVisualStudio",
                                     &ImportEditorSettings<&ITextDocument::ImportVisualStudioSettings>, nullptr);
  CommandLauncher()->RegisterCommand("FindInFiles", &FindReplaceInFiles<false>, nullptr);
  CommandLauncher()->RegisterCommand("ReplaceInFiles", &FindReplaceInFiles<true>, nullptr);
}

TAbstractTextModule::~TAbstractTextModule() { FreeEditorPreferences(); }

HRESULT TAbstractTextModule::ReceiveNotification(INotification* ANotification) {
  return SafeCall([&] {
    OleCheck(TServerModule::ReceiveNotification(ANotification));
    ComPtr<ISystemNotification> System;
    if (Supports(ANotification, System)) {
      if (OleCheck(&ISystemNotification::GetCode, System) != cTextEditPreferencesChanged) return;
      LoadTextEditorPreferences();
      ApplyColorScheme(EditorPreferences().ColorSpeedSetting);
      ForEachDocument([](IServerDocument* D) {
        ComPtr<ITextDocument> Text;
        if (Supports(D, Text)) Text->ApplyEditorPreferences();
      });
      return;
    }
    ComPtr<IDocumentNotification> Document;
    if (Supports(ANotification, Document))
      ForEachDocument([&](IServerDocument* D) { OleCheck(D->NotifyViews(ANotification)); });
  });
}

HRESULT TAbstractTextModule::FlushOptions() {
  return SafeCall([&] {
    OleCheck(TServerModule::FlushOptions());
    SaveTextEditorPreferences();
  });
}

HRESULT TAbstractTextModule::ReloadOptions() {
  return SafeCall([&] {
    OleCheck(TServerModule::ReloadOptions());
    LoadTextEditorPreferences();
  });
}

void TAbstractTextModule::RegisterOptionsPages() { RegisterTextOptionsPages(*this); }

}  // namespace qw
