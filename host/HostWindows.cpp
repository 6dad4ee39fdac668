/*
 * Puts the external forms that modules supply into frames of the host and runs a modal preview of
 * a document's pages. A frame holds one form at a time, and the form must get its holder before it
 * is told that the parent window exists. The preferences dialog keeps a list of pages and swaps
 * them through its single frame. A page's values move between its controls and the settings
 * through GetStateControls and SetStateControls.
 */
#include "HostWindows.h"

#include <algorithm>

#include "Host.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/TextDocumentIntf.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"
#include "ui/StdCtrls.h"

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
  // The form leaves while the frame still exists, so it is never left inside a destroyed window.
  Remove();
  Free(FFrame);
}

HRESULT THolderWindow::GetParentWindow(Cardinal* Result) {
  return SafeCall([&] { *Result = Cardinal(FFrame->Handle()); });
}

void THolderWindow::Place(IExternalForm* AForm) {
  // Any earlier form goes first; placing nullptr therefore just empties the frame.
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
  // The new window must exist before the form is told to enter it.
  FFrame->HandleNeeded();
  if (FForm) OleCheck(FForm->ParentWindowCreated());
}

void THolderWindow::Remove() {
  if (!FForm) return;
  // FForm is emptied before the call, so Form() already answers nullptr if the form calls back;
  // the local reference keeps the form alive until the call returns.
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
  // The new page is the last one: as the third page it gets index 2.
  ShowPage(FPages.size() - 1);
  return true;
}

void TOptionsDialog::ShowPage(std::size_t Index) {
  if (IExternalForm* Shown = FHolder.Form()) OleCheck(Shown->Hide());
  // The temporary reference from As lasts until Place returns, and Place has taken its own by
  // then. An index past the end makes at() throw.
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
    // The change is forgotten only once the write has succeeded; a failure throws first, leaving
    // this page modified and the later ones untouched.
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

void ShowPrintPreview(ITextPrintPreview* Preview, const std::string& Title, TForm* Owner) {
  OleCheck(Preview->PreparePreview(WideString()));
  // Declared after PreparePreview succeeded and before the form, so EndPreview runs on every way
  // out, exceptions included, and only after the form is gone.
  struct TEnd {
    ITextPrintPreview* P;
    ~TEnd() { P->EndPreview(); }
  } End{Preview};
  Integer Count = 0;
  OleCheck(Preview->GetPageCount(&Count));
  Integer Page = 0;

  std::unique_ptr<TForm> Form(new TForm(nullptr, 0));
  Form->SetCaption("Print Preview - " + Title);
  Form->SetBorderStyle(bsSizeable);
  Form->SetBounds(0, 0, 560, 720);
  if (Owner) Form->SetPopupParent(Owner);
  Form->SetPosition(poOwnerFormCenter);
  // The form owns the controls made here and frees them with itself.
  auto* Bar = new TPanel(Form.get());
  Bar->SetParent(Form.get());
  Bar->SetAlign(alTop);
  Bar->SetHeight(34);
  auto* Previous = new TButton(Form.get());
  auto* Next = new TButton(Form.get());
  auto* Close = new TButton(Form.get());
  auto* Shown = new TLabel(Form.get());
  Integer Left = 6;
  for (auto [Button, Caption] : {std::pair{Previous, "&Previous"}, {Next, "&Next"}, {Close, "&Close"}}) {
    Button->SetParent(Bar);
    Button->SetCaption(Caption);
    Button->SetBounds(Left, 4, 80, 26);
    // A button's 80 pixels and a gap of 6: the buttons start at 6, 92 and 178, and the label at
    // 272.
    Left += 86;
  }
  Close->SetModalResult(mrCancel);
  Close->SetCancel(true);
  Shown->SetParent(Bar);
  Shown->SetBounds(Left + 8, 10, 120, 18);
  auto* Paper = new TPaintBox(Form.get());
  Paper->SetParent(Form.get());
  Paper->SetAlign(alClient);
  TBitmap Image;
  // The page fills the height of the box (A4 proportions), white, with a frame around it.
  Paper->OnPaint = TNotifyEvent([&](TObject*) {
    TCanvas* C = Paper->Canvas();
    C->Brush()->SetColor(clAppWorkSpace);
    C->FillRect(Paper->ClientRect());
    // Leaves 8 pixels above and below: a box 736 high gives H = 720 and W = 720 * 210 / 297 = 509.
    const Integer H = std::max(Paper->Height() - 16, 10), W = H * 210 / 297;
    Image.SetSize(W, H);
    Image.Canvas()->Brush()->SetColor(clWhite);
    Image.Canvas()->FillRect(TRect(0, 0, W, H));
    if (Count > 0) Preview->DrawPage(Page, Image.Canvas()->Handle());
    const Integer X = std::max((Paper->Width() - W) / 2, 0);
    C->Draw(X, 8, &Image);
    C->Brush()->SetColor(clBlack);
    // One pixel outside the image, which covers rows 8 to 7 + H.
    C->FrameRect(TRect(X - 1, 7, X + W + 1, 9 + H));
  });
  auto Show = [&] {
    // Without pages this reads "Page 0 of 0", and both buttons are disabled.
    Shown->SetCaption("Page " + IntToStr(Count ? Page + 1 : 0) + " of " + IntToStr(Count));
    Previous->SetEnabled(Page > 0);
    Next->SetEnabled(Page + 1 < Count);
    Paper->Invalidate();
  };
  Previous->OnClick = TNotifyEvent([&](TObject*) {
    Page = std::max(Page - 1, 0);
    Show();
  });
  Next->OnClick = TNotifyEvent([&](TObject*) {
    Page = std::min(Page + 1, std::max(Count - 1, 0));
    Show();
  });
  Show();
  // The handlers refer to locals of this function, which stay alive because this returns only when
  // the window closes.
  Form->ShowModal();
}

}  // namespace qwhost
