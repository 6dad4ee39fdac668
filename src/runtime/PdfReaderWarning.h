// The warning shown when the installed PDF reader is too old to jump to a page or a bookmark,
// with a check box that switches it off for good (a flag under the module's "Forms" key).
#pragma once

#include "ui/Forms.h"

namespace qw {

class TLabel;
class TImage;
class TButton;
class TCheckBox;

class TAcrobatReaderWarning : public TForm {
  QW_CLASS(TAcrobatReaderWarning, TForm)
public:
  explicit TAcrobatReaderWarning(TComponent* AOwner);

  /// Whether the warning is still wanted ("EnableAcrobatVersionPopup", true when missing).
  static bool IsEnabled();
  /// Switches the warning off for good.
  static void DisableFurtherWarnings();

  TLabel* Label1 = nullptr;
  TImage* Image1 = nullptr;
  TLabel* Label2 = nullptr;
  TButton* ButtonOK = nullptr;
  TCheckBox* CheckBox1 = nullptr;
};

/// Shows the warning when it is enabled, and disables it when its check box was ticked.
void ShowAcrobatReaderWarning();

}  // namespace qw
