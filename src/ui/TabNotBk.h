// The tabbed notebook: named pages, one shown at a time below a row of tabs that carry the
// pages' names.
#pragma once

#include <memory>

#include "ui/ComCtrls.h"

namespace qw {

QW_EVENT(TPageChangeEvent, void(TObject* Sender, Integer NewTab, bool& AllowChange),
         "procedure(Sender: TObject; NewTab: Integer; var AllowChange: Boolean) of object");

/// One page of a tabbed notebook: a container named by its caption.
class TTabPage : public TCustomControl {
  QW_CLASS(TTabPage, TCustomControl)
public:
  explicit TTabPage(TComponent* AOwner);
};

class TTabbedNotebook : public TCustomTabControl {
  QW_CLASS(TTabbedNotebook, TCustomTabControl)
public:
  explicit TTabbedNotebook(TComponent* AOwner);
  ~TTabbedNotebook() override;

  /// The pages' names; adding or deleting a name adds or deletes its page.
  TStrings* Pages() const;
  void SetPages(TStrings* Value);
  TTabPage* Page(Integer Index) const;
  Integer PageIndex() const { return TabIndex(); }
  void SetPageIndex(Integer Value);
  /// The name of the page shown.
  AnsiString ActivePage() const;
  void SetActivePage(const AnsiString& Value);
  /// The index of the page of that name (letter case ignored), -1 when none.
  Integer GetIndexForPage(const AnsiString& PageName) const;
  /// The font of the tabs; TopFont is the font the tabs are drawn with, kept equal to it.
  TFont* TabFont() const { return FTabFont.get(); }
  void SetTabFont(TFont* Value) { FTabFont->Assign(Value); }
  TFont* TopFont() const { return FTopFont.get(); }
  /// Takes the tab font's changes into the tabs.
  void TabFontChanged(TObject* Sender);

  /// Before another page is shown: NewTab is its index; AllowChange false keeps the page.
  /// Published as OnChange, in place of the tab control's notice after the change.
  TPageChangeEvent OnPageChange;

protected:
  Integer TabCount() override;
  AnsiString TabCaption(Integer Index) override;
  void SelectTab(Integer Index) override;

private:
  void PagesChanged();
  void ShowPage(Integer Index);
  std::unique_ptr<TStringList> FNames;
  std::unique_ptr<TFont> FTabFont, FTopFont;
};

}  // namespace qw
