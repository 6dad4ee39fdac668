// The host's windows for the module's forms: holder windows (the frames that dock a module's panel
// or view), the preferences dialog that shows the modules' option pages, and the print preview of
// a text document's pages.
#pragma once

#include <string>
#include <vector>

#include "host-contract/RT_ClientServerInterface.fakes.h"

namespace qw {
class TForm;
struct ITextPrintPreview;
}

namespace qwhost {

class TMessages;

using qw::RT_ClientServerInterface::IExternalForm;
using qw::RT_ClientServerInterface::IOptionsPage;
using qw::RT_ClientServerInterface::IServerModule;
using qw::RT_ClientServerInterface::TFakeIExternalFormHolder;

/// A frame window of the host that holds one external form, filling its client area.
class THolderWindow : public TFakeIExternalFormHolder {
public:
  THolderWindow(const std::string& Caption, int Left, int Top, int Width, int Height);
  ~THolderWindow();

  qw::HRESULT GetParentWindow(qw::Cardinal* Result) override;

  /// Hands the form this holder and places it in the frame.
  void Place(IExternalForm* AForm);
  /// The frame's window is destroyed and made anew; the form leaves it and enters the new one.
  void RecreateWindow();
  /// Lets the form go (the holder is taken back from it).
  void Remove();
  IExternalForm* Form() const { return FForm.Get(); }
  qw::TForm* Frame() const { return FFrame; }

private:
  qw::TForm* FFrame;
  qw::ComPtr<IExternalForm> FForm;
};

/// The host's preferences dialog: the pages the modules supply, one shown at a time in its holder.
class TOptionsDialog {
public:
  explicit TOptionsDialog(TMessages& Messages);
  ~TOptionsDialog();

  /// Asks the module for the page by name, loads it from the settings and shows it; false when the
  /// module has no page of that name.
  bool AddPage(IServerModule* Module, const std::string& Name);
  void ShowPage(std::size_t Index);
  /// Whether any page reports a change.
  bool Modified();
  /// OK: every page that reports a change writes its controls to the settings and forgets the
  /// change; answers the names of the pages applied.
  std::vector<std::string> Apply();
  /// Cancel: every page loads its controls from the settings again.
  void Cancel();
  /// Closes the dialog: the pages are let go.
  void Close();
  THolderWindow& Holder() { return FHolder; }
  std::size_t PageCount() const { return FPages.size(); }

private:
  struct TPage {
    std::string Name;
    qw::ComPtr<IOptionsPage> Page;
  };
  TMessages& FMessages;
  THolderWindow FHolder;
  std::vector<TPage> FPages;
};

/// Shows the pages of a document as it would print them, one at a time (Previous, Next, Close),
/// in a modal window over Owner; the preview is let go when the window closes.
void ShowPrintPreview(qw::ITextPrintPreview* Preview, const std::string& Title, qw::TForm* Owner);

}  // namespace qwhost
