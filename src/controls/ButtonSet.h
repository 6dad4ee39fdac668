// The multi-button: one control showing a row of push-button segments, one per line of Captions,
// in the library's current look; clicking a segment reports its index.
#pragma once

#include <memory>

#include "controls/Controls.h"

namespace qw {

QW_EVENT(TButtonClickEvent, void(TObject* Sender, Integer Index),
         "procedure(Sender: TObject; Index: Integer) of object");

class TXPMultiButton : public TXPCustomControl {
  QW_CLASS(TXPMultiButton, TXPCustomControl)
public:
  explicit TXPMultiButton(TComponent* AOwner);
  ~TXPMultiButton() override;

  TStrings* Captions() const { return FCaptions.get(); }
  void SetCaptions(TStrings* Value);
  bool MultilineCaption() const { return FMultilineCaption; }
  void SetMultilineCaption(bool Value);
  Integer PressedIndex() const { return FPressedIndex; }
  void SetPressedIndex(Integer Value);
  Integer HotIndex() const { return FHotIndex; }
  void SetHotIndex(Integer Value);
  Integer SegmentWidth() const { return FSegmentWidth; }
  Integer WideSegments() const { return FWideSegments; }

  /// Segment Index's rectangle (the first WideSegments are one pixel wider).
  TRect SegmentRect(Integer Index);
  /// The segment under a point, -1 when none.
  Integer SegmentAt(TPoint P);
  /// 0 normal, 1 hot, 2 pressed, 3 disabled.
  Integer SegmentState(Integer Index);

  void Loaded() override;
  void Paint() override;
  void Resize() override;

  TButtonClickEvent OnButtonClick;

protected:
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);

private:
  void UpdateSegments();
  void CaptionsChanged(TObject*);

  std::unique_ptr<TStringList> FCaptions;
  bool FMultilineCaption = false;
  Integer FPressedIndex = -1, FHotIndex = -1;
  bool FMouseIsDown = false;
  Integer FSegmentWidth = 0, FWideSegments = 0;
};

}  // namespace qw
