// The library's tab strip and page control: a row of tabs on top or at the bottom of a pane, in
// the three looks, with tabs that can be hidden, scroll buttons when the row overflows, and mouse,
// arrow-key, Ctrl+Tab and accelerator handling. The page control's tabs are a live view of its
// pages (tab sheets): editing the strings creates, frees or moves pages.
#pragma once

#include <memory>
#include <vector>

#include "controls/Controls.h"
#include "ui/ComCtrls.h"
#include "ui/ImgList.h"

namespace qw {

class TXPUpDown;
class TWinXPTabSheet;
class TWinXPPageControl;

/// Where the tabs stand: tpTop or tpBottom (the other values of the type count as tpTop).
using TWinXPTabPosition = TTabPosition;

class TWinXPCustomTabControl : public TXPCustomControl {
  QW_CLASS(TWinXPCustomTabControl, TXPCustomControl)
public:
  explicit TWinXPCustomTabControl(TComponent* AOwner);
  ~TWinXPCustomTabControl() override;

  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool PassFocusOnChange() const { return FPassFocusOnChange; }
  void SetPassFocusOnChange(bool Value) { FPassFocusOnChange = Value; }
  TWinXPTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TWinXPTabPosition Value);
  /// One string per tab (made by CreateTabs).
  TStrings* Tabs() const { return FTabs.get(); }
  void SetTabs(TStrings* Value) { FTabs->Assign(Value); }
  /// The active tab among the visible ones (-1: none).
  Integer TabIndex() { return GetTabIndex(); }
  void SetTabIndex(Integer Value);
  /// The active tab among all tabs (-1: none).
  Integer ActiveIndex() const { return FActiveIndex; }
  Integer FirstVisible() const { return FFirstVisible; }
  Integer HotIndex() const { return FHotIndex; }
  TRect PaneRect() const { return FPaneRect; }
  TRect StripRect() const { return FStripRect; }
  TXPUpDown* ScrollButtons() const { return FScrollButtons; }

  /// A tab's rectangle in client coordinates; empty for tabs scrolled out to the left.
  TRect TabRect(Integer Index);
  /// The first tab whose rectangle holds the point, else -1.
  Integer IndexOfTabAt(Integer X, Integer Y);
  void ScrollTabs(Integer Delta);
  /// Activates the next visible tab (wrapping) when the change is allowed.
  void SelectNextPage(bool GoForward);
  /// The common activation step of clicks, keys and the properties.
  void SetActiveTab(Integer Index);
  /// Tab updates wait while the count is above 0 and run once when it returns to 0.
  void BeginTabUpdate() { ++FUpdateCount; }
  void EndTabUpdate();
  /// After the tab list changed: layout, scroll buttons, active page, alignment and painting.
  void UpdateTabs();
  /// After the images changed.
  void ImagesChanged(TObject* Sender);

  virtual bool CanShowTab(Integer) { return true; }
  virtual TStrings* CreateTabs();
  virtual void DrawTab(Integer ATabIndex, TRect ARect, bool AActive);
  virtual Integer GetTabIndex();
  virtual bool IsTabVisible(Integer Index);
  virtual bool IsTabUseImage(Integer Index);
  virtual void SetActiveTabIndex(Integer Value) { SetActiveTab(Value); }
  virtual void UpdateActivePage() { SetActiveTabIndex(FActiveIndex); }
  virtual void SetFocusAfterTabChange();
  virtual bool CanChange();
  virtual bool Changing();
  virtual void Change();

  // Metrics of one tab (0 for hidden ones).
  Integer TabWidth(Integer Index);
  Integer TabHeight(Integer Index);
  Integer TabTop(Integer Index);
  /// The number of visible tabs.
  Integer VisibleTabCount();

  void Loaded() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void SmoothDrawChanged() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Resize() override;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateHandle() override;
  void CreateParams(TCreateParams& Params) override;
  void WMEraseBkgnd(TMessage& Message);
  void WMNCCalcSize(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void CMControlListChange(TMessage& Message);
  void CMDesignHitTest(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

  /// Makes the tab list again with CreateTabs (a descendant's constructor calls it, since the
  /// base constructor reaches only its own CreateTabs).
  void ResetTabs() { FTabs.reset(CreateTabs()); }
  /// Repaints the tab strip.
  void InvalidateStrip();
  /// The tab under a press: IndexOfTabAt, but the left-most column stands for the tab scrolled
  /// out just before the first visible one.
  Integer TabAtPress(Integer X, Integer Y);

  Integer FActiveIndex = -1;
  Integer FPendingIndex = -2;

private:
  void Layout();
  void UpdateScrollButtons();
  void ScrollStep(Integer Position);
  void KeepActiveVisible();
  /// The right edge of tab Index when the row starts at tab From.
  Integer TabRightFrom(Integer Index, Integer From);
  Integer ScrollLimit();
  bool TopTabs() const { return FTabPosition != tpBottom; }
  /// The tab index of visible tab Value.
  Integer VisibleToTab(Integer Value);
  void ScrollUp(TObject*);
  void ScrollDown(TObject*);
  void DrawTabBackground(TCanvas* C, Integer Part, Integer State, const TRect& R, const TRect& Clip);

  TCustomImageList* FImages = nullptr;
  std::unique_ptr<TChangeLink> FImageChangeLink;
  Integer FClientHeight = 0, FClientWidth = 0;
  std::unique_ptr<TStrings> FTabs;
  TRect FPaneRect, FStripRect;
  TXPUpDown* FScrollButtons = nullptr;
  Integer FUpdateCount = 0, FFirstVisible = 0;
  bool FKeepActiveVisible = false;
  TWinXPTabPosition FTabPosition = tpTop;
  Integer FHotIndex = -1;
  bool FSwitching = false, FPassFocusOnChange = false;
  TCanvas* FTabCanvas = nullptr;  // the strip's buffer while it is painted
};

/// The tab strip with a plain list of tabs.
class TWinXPTabControl : public TWinXPCustomTabControl {
  QW_CLASS(TWinXPTabControl, TWinXPCustomTabControl)
public:
  explicit TWinXPTabControl(TComponent* AOwner) : TWinXPCustomTabControl(AOwner) {}
};

/// The string list of a tab control: every change updates the tabs.
class TTabControlStrings : public TStringList {
  QW_CLASS(TTabControlStrings, TStringList)
public:
  explicit TTabControlStrings(TWinXPCustomTabControl* Control) : FControl(Control) {}

protected:
  void Changed() override;

private:
  TWinXPCustomTabControl* FControl;
};

class TWinXPPageControl : public TWinXPCustomTabControl {
  QW_CLASS(TWinXPPageControl, TWinXPCustomTabControl)
  friend class TWinXPTabSheet;
  friend class TPageControlStrings;

public:
  explicit TWinXPPageControl(TComponent* AOwner);
  ~TWinXPPageControl() override;

  TWinXPTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TWinXPTabSheet* Page);
  Integer ActivePageIndex() const;
  void SetActivePageIndex(Integer Value) { SetActiveTabIndex(Value); }
  Integer PageCount() const { return Integer(FPages.size()); }
  /// Raises EListError for an index out of range.
  TWinXPTabSheet* Pages(Integer Index) const;

  void InsertPage(TWinXPTabSheet* Page);
  void InsertPageAt(Integer Index, TWinXPTabSheet* Page);
  void RemovePage(TWinXPTabSheet* Page);
  /// The page of the next tab after CurPage (wrapping once); nil when none qualifies.
  TWinXPTabSheet* FindNextPage(TWinXPTabSheet* CurPage, bool GoForward, bool CheckTabVisible);

  TStrings* CreateTabs() override;
  bool CanShowTab(Integer Index) override;
  bool IsTabVisible(Integer Index) override;
  bool IsTabUseImage(Integer Index) override;
  void SetActiveTabIndex(Integer Value) override;
  void SetFocusAfterTabChange() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void ShowControl(TControl* AControl) override;

private:
  void AttachPage(TWinXPTabSheet* Page);
  void ChangeActivePage(TWinXPTabSheet* Page);
  /// A page's tab was hidden; OldIndex is where it stood.
  void TabHidden(TWinXPTabSheet* Page, Integer OldIndex);

  TWinXPTabSheet* FActivePage = nullptr;
  std::vector<TWinXPTabSheet*> FPages;
};

/// The tabs of a page control: a view of its pages (captions as the strings).
class TPageControlStrings : public TStrings {
  QW_CLASS(TPageControlStrings, TStrings)
public:
  explicit TPageControlStrings(TWinXPPageControl* Control) : FControl(Control) {}
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const AnsiString& S) override { InsertObject(Index, S, nullptr); }
  void InsertObject(Integer Index, const AnsiString& S, TObject* AObject) override;
  void Exchange(Integer Index1, Integer Index2) override;
  void Move(Integer CurIndex, Integer NewIndex) override;

protected:
  AnsiString Get(Integer Index) override;
  Integer GetCount() override;
  TObject* GetObject(Integer Index) override;
  void Put(Integer Index, const AnsiString& S) override;
  void PutObject(Integer Index, TObject* AObject) override;

private:
  TWinXPPageControl* FControl;
};

/// A page of a page control: a client-aligned container shown while its tab is active.
class TWinXPTabSheet : public TXPCustomControl {
  QW_CLASS(TWinXPTabSheet, TXPCustomControl)
  friend class TWinXPPageControl;
  friend class TPageControlStrings;

public:
  explicit TWinXPTabSheet(TComponent* AOwner);
  ~TWinXPTabSheet() override;
  /// A freed page leaves its page control at once.
  void BeforeDestruction() override;

  TWinXPPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TWinXPPageControl* Value);
  Integer PageIndex() const;
  /// Moves the page (its tab follows) and makes it active.
  void SetPageIndex(Integer Value);
  /// Its place among the showing tabs; -1 while its tab is not showing.
  Integer TabIndex() const;
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  bool TabShowing() const { return FTabShowing; }
  TObject* Data() const { return FData; }

  virtual void DoShow() { OnShow(this); }
  virtual void DoHide() { OnHide(this); }

  void ReadState(TReader* Reader) override;
  void ValidateContainer(TComponent* AComponent) override;

  TNotifyEvent OnHide, OnShow;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CMShowingChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);

private:
  void UpdateTabShowing();

  TObject* FData = nullptr;
  TWinXPPageControl* FPageControl = nullptr;
  Integer FImageIndex = -1;
  bool FTabVisible = true, FTabShowing = false;
};

}  // namespace qw
