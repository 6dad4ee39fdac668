// The split panel: two windowed controls, docked into two parts one above the other or side by
// side with a movable splitter between them, or only the second one.
#pragma once

#include "controls/Controls.h"

namespace qw {

class TXPExtPanel;
class TXPSplitter;

QW_ENUM(TXPSplittingKind, xskNone, xskHorizontal, xskVertical)

class TXPSplitPanel : public TXPCustomControl {
  QW_CLASS(TXPSplitPanel, TXPCustomControl)
public:
  explicit TXPSplitPanel(TComponent* AOwner);
  ~TXPSplitPanel() override;

  /// The controls shown in part 1 and part 2; the panel never frees them.
  TWinControl* Control1() const { return FControl1; }
  void SetControl1(TWinControl* Value);
  TWinControl* Control2() const { return FControl2; }
  void SetControl2(TWinControl* Value);
  TXPSplittingKind Splitting() const { return FSplitting; }
  /// Shows or hides part 1 and the splitter and centres the splitter.
  void SetSplitting(TXPSplittingKind Value);
  /// The size of part 1.
  Integer SplitterPosition();
  void SetSplitterPosition(Integer Value);
  Integer SplitterWidth() const { return FSplitterWidth; }
  void SetSplitterWidth(Integer Value);
  Integer MinSize() const { return FMinSize; }
  void SetMinSize(Integer Value);
  TXPExtPanel* Part1() const { return FPart1; }
  TXPExtPanel* Part2() const { return FPart2; }
  TXPSplitter* Splitter() const { return FSplitter; }

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Loaded() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateParams(TCreateParams& Params) override;
  void WMEraseBkgnd(TMessage& Message);

private:
  void Dock(TWinControl*& Field, TWinControl* Value, TXPExtPanel* Part);
  static void Undock(TWinControl* Control);
  void ApplySplitting();

  TWinControl* FControl1 = nullptr;
  TWinControl* FControl2 = nullptr;
  TXPSplittingKind FSplitting = xskHorizontal;
  Integer FSplitterWidth = 5, FMinSize = 50;
  TXPExtPanel* FPart1;
  TXPExtPanel* FPart2;
  TXPSplitter* FSplitter;
  // What a form stream set while loading, applied in Loaded: the splitting first, then the
  // position, so that a stored position is not lost to the centring that a change of splitting does.
  bool FLoadedSplitting = false, FLoadedPosition = false;
  Integer FPendingPosition = 0;
};

}  // namespace qw
