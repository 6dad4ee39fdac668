// The tab set: a row of tabs hanging below a line, one of them selected, scrolled with two arrow
// buttons when they do not all fit.
#pragma once

#include <memory>

#include "base/StringList.h"
#include "ui/ComCtrls.h"

namespace qw {

class TTabSet;

QW_ENUM(TTabSetStyle, tsStandard, tsOwnerDraw, tsSoftTabs, tsModernTabs, tsModernPopout)
QW_ENUM(TScrollBtn, sbLeft, sbRight)

QW_EVENT(TTabChangeEvent, void(TObject* Sender, Integer NewTab, bool& AllowChange),
         "procedure(Sender: TObject; NewTab: Integer; var AllowChange: Boolean) of object");
QW_EVENT(TMeasureTabEvent, void(TObject* Sender, Integer Index, Integer& TabWidth),
         "procedure(Sender: TObject; Index: Integer; var TabWidth: Integer) of object");

/// The tabs' captions: every change shows in the tab set.
class TTabList : public TStringList {
  QW_CLASS(TTabList, TStringList)
public:
  explicit TTabList(TTabSet* ATabSet) : FTabSet(ATabSet) {}
  TTabSet* TabSet() const { return FTabSet; }
  /// The tab set has been freed (a list a script made for it): the list has none from then on.
  void OwnerFreed() { FTabSet = nullptr; }

private:
  TTabSet* FTabSet;
};

/// Two arrow buttons that move a position between Min and Max.
class TScroller : public TCustomControl {
  QW_CLASS(TScroller, TCustomControl)
public:
  explicit TScroller(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  /// The arrow a click moves the position by one.
  void Step(TScrollBtn Button) { SetPosition(FPosition + (Button == sbLeft ? -1 : 1)); }
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  TNotifyEvent OnChange;

private:
  Integer FMin = 0, FMax = 0, FPosition = 0;
};

class TTabSet : public TCustomControl {
  QW_CLASS(TTabSet, TCustomControl)
public:
  explicit TTabSet(TComponent* AOwner);
  ~TTabSet() override;

  TStrings* Tabs() const;
  void SetTabs(TStrings* Value);
  Integer TabIndex() const { return FTabIndex; }
  /// Selects a tab after OnChange agreed (-1: none).
  virtual void SetTabIndex(Integer Value);
  /// The first tab shown; those before it are scrolled away.
  Integer FirstIndex() const { return FFirstIndex; }
  void SetFirstIndex(Integer Value);
  TTabSetStyle Style() const { return FStyle; }
  void SetStyle(TTabSetStyle Value);
  Integer TabHeight() const { return FTabHeight; }
  void SetTabHeight(Integer Value);
  Integer StartMargin() const { return FStartMargin; }
  void SetStartMargin(Integer Value);
  Integer EndMargin() const { return FEndMargin; }
  void SetEndMargin(Integer Value);
  TColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TColor Value);
  TColor UnselectedColor() const { return FUnselectedColor; }
  void SetUnselectedColor(TColor Value);

  /// The tab shown at a client point (IgnoreTabHeight: anywhere above or below it too), or -1.
  Integer ItemAtPos(TPoint Pos, bool IgnoreTabHeight = false);
  /// Where tab Index is drawn; empty for a tab not shown.
  TRect ItemRect(Integer Index);
  /// The width of tab Index: its caption and margins, or what OnMeasureTab says.
  Integer ItemWidth(Integer Index);
  /// The smallest client area that shows every tab.
  TRect MinClientRect();
  /// Selects the next tab (Direction true) or the previous one, round from the end.
  void SelectNext(bool Direction);

  TTabChangeEvent OnChange;
  TMeasureTabEvent OnMeasureTab;
  TTabGetImageEvent OnGetImageIndex;

  // The class library's protected interface.
  virtual void DrawTab(TCanvas* TabCanvas, const TRect& R, Integer Index, bool Selected);
  virtual Integer GetImageIndex(Integer TabIndex);
  virtual void MeasureTab(Integer Index, Integer& TabWidth) { OnMeasureTab(this, Index, TabWidth); }
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
  void Resize() override;

private:
  void TabsChanged();
  /// How many tabs from FirstIndex fit, and the scroller shown when not all do.
  Integer VisibleTabs();
  void UpdateScroller();
  std::unique_ptr<TTabList> FTabs;
  TScroller* FScroller = nullptr;
  Integer FTabIndex = -1, FFirstIndex = 0;
  TTabSetStyle FStyle = tsStandard;
  Integer FTabHeight = 20, FStartMargin = 5, FEndMargin = 15;
  TColor FSelectedColor = clBtnFace, FUnselectedColor = clWindow;
};

}  // namespace qw
