#include "HostWindows.h"

#include "Host.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "ui/Forms.h"

namespace qwhost {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

THolderWindow::THolderWindow(const std::string& Caption, int Left, int Top, int Width, int Height)
    : FFrame(Construct<TForm>(nullptr, 0)) {
  FFrame->SetCaption(Caption);
  FFrame->SetBounds(Left, Top, Width, Height);
  FFrame->Show();
}

THolderWindow::~THolderWindow() {
  Remove();
  Free(FFrame);
}

HRESULT THolderWindow::GetParentWindow(Cardinal* Result) {
  return SafeCall([&] { *Result = Cardinal(FFrame->Handle()); });
}

void THolderWindow::Place(IExternalForm* AForm) {
  if (FForm) Remove();
  FForm = AForm;
  if (!FForm) return;
  OleCheck(FForm->SetParentWindow(this));
  OleCheck(FForm->ParentWindowCreated());
  OleCheck(FForm->SetBounds(0, 0, FFrame->ClientWidth(), FFrame->ClientHeight()));
  OleCheck(FForm->Show());
}

void THolderWindow::RecreateWindow() {
  if (FForm) OleCheck(FForm->ParentWindowDestroyed());
  FFrame->RecreateWnd();
  FFrame->HandleNeeded();
  if (FForm) OleCheck(FForm->ParentWindowCreated());
}

void THolderWindow::Remove() {
  if (!FForm) return;
  ComPtr<IExternalForm> Form = std::move(FForm);
  Form->SetParentWindow(nullptr);
}

TOptionsDialog::TOptionsDialog(TMessages& Messages) : FMessages(Messages), FHolder("Preferences", 40, 40, 420, 300) {}

TOptionsDialog::~TOptionsDialog() { Close(); }

bool TOptionsDialog::AddPage(IServerModule* Module, const std::string& Name) {
  ComPtr<IServerOptions> Options = ComPtr<IServerModule>(Module).As<IServerOptions>();
  ComPtr<IOptionsPage> Page = OleCheck(&IServerOptions::CreateOptionsPageByName, Options, Utf8ToWide(Name));
  if (!Page) return false;
  OleCheck(Page->SetStateControls());
  FPages.push_back({Name, Page});
  ShowPage(FPages.size() - 1);
  return true;
}

void TOptionsDialog::ShowPage(std::size_t Index) {
  if (IExternalForm* Shown = FHolder.Form()) OleCheck(Shown->Hide());
  FHolder.Place(FPages.at(Index).Page.As<IExternalForm>().Get());
}

bool TOptionsDialog::Modified() {
  for (const TPage& P : FPages)
    if (OleCheck(&IOptionsPage::GetModified, P.Page)) return true;
  return false;
}

std::vector<std::string> TOptionsDialog::Apply() {
  std::vector<std::string> Applied;
  for (const TPage& P : FPages) {
    if (!OleCheck(&IOptionsPage::GetModified, P.Page)) continue;
    OleCheck(P.Page->GetStateControls());
    OleCheck(P.Page->SetModified(false));
    FMessages.Add("Preferences", "applied " + P.Name);
    Applied.push_back(P.Name);
  }
  return Applied;
}

void TOptionsDialog::Cancel() {
  for (const TPage& P : FPages) OleCheck(P.Page->SetStateControls());
}

void TOptionsDialog::Close() {
  FHolder.Remove();
  FPages.clear();
}

}  // namespace qwhost
