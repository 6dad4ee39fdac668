// The small stay-on-top windows that show a find or replace in files at work: the text, the path
// being searched (shortened in its middle when long) and the counts. Escape hides the window,
// which stops the run it shows.
#pragma once

#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace qw {

class TInFilesThread;
class TPaintBox;
class TPanel;
class TTimer;

/// A label that shortens a long path in its middle ("/home/.../file.pas").
class TDCPathLabel : public TLabel {
  QW_CLASS(TDCPathLabel, TLabel)
public:
  explicit TDCPathLabel(TComponent* AOwner) : TLabel(AOwner) {}
  void Paint() override;
};

class TSearchingPopupForm : public TForm {
  QW_CLASS(TSearchingPopupForm, TForm)
public:
  explicit TSearchingPopupForm(TComponent* AOwner);

  TPanel* pnlBevel = nullptr;
  TLabel* lblText = nullptr;
  TLabel* lblSearching = nullptr;
  TLabel* lblFound = nullptr;
  TLabel* lblTextValue = nullptr;
  TLabel* lblFoundValue = nullptr;
  TDCPathLabel* lblSearchValue = nullptr;
  /// The find-file animation: a glass moving over a page while the window shows.
  TPaintBox* aniGlyph = nullptr;
  /// The run that hiding the window stops; none once the run has ended.
  TInFilesThread* Thread = nullptr;

  bool Animating() const;

protected:
  void DoShow() override;
  void DoHide() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  /// Lays out a value line of the window at Top (its caption and value labels).
  void AddLine(Integer Top, const char* CaptionName, const char* Caption, TLabel*& CaptionLabel, const char* ValueName,
               TLabel*& ValueLabel);
  /// Fits the window to its lines and puts it at the bottom right of the work area.
  void Place(Integer ClientHeight);

private:
  void AnimationTick(TObject* Sender);
  void PaintGlyph(TObject* Sender);
  TTimer* FTimer = nullptr;
  Integer FFrame = 0;
};

class TReplacingPopupForm : public TSearchingPopupForm {
  QW_CLASS(TReplacingPopupForm, TSearchingPopupForm)
public:
  explicit TReplacingPopupForm(TComponent* AOwner);

  TLabel* lblReplWith = nullptr;
  TLabel* lblReplWithValue = nullptr;
  TLabel* lblReplaced = nullptr;
  TLabel* lblReplacedValue = nullptr;
};

}  // namespace qw
