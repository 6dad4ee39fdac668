#include "module/TextModule.h"

#include "base/SafeCall.h"
#include "editor/TextDocumentIntf.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextOptionPages.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TAbstractTextModule, "TextModule")

TAbstractTextModule::TAbstractTextModule(IClient* AClient, const AnsiString& AModuleName)
    : TServerModule(AClient, AModuleName) {
  CreateEditorPreferences();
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
