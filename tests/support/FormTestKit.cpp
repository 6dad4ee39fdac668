/*
 * Runs the class library's initialisers once per process, however many suites call for them, and
 * after a test resets the dialog mode, handlers, forms, capture, focus and input it may have
 * changed.
 */
#include "FormTestKit.h"

#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "platform/Input.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "ui/Startup.h"

namespace qw::test {

void FormTest::SetUpTestSuite() {
  static const bool Started = [] {
    Initialize_Forms();
    Initialize_StdCtrls();
    Initialize_ExtCtrls();
    Initialize_Menus();
    Initialize_ComCtrls();
    Initialize_Buttons();
    Initialize_Dialogs();
    Initialize_Mask();
    Initialize_Grids();
    Initialize_FileCtrl();
    return true;
  }();
  (void)Started;
}

void FormTest::Pump() { Application->ProcessMessages(); }

void FormTest::TearDown() {
  SetDialogServiceMode(dsmInteractive);
  Application->OnIdle = nullptr;
  Screen->OnActiveFormChange = nullptr;
  // Counting down keeps the remaining indexes valid when a freed form leaves the list.
  for (Integer I = Application->ComponentCount() - 1; I >= 0; --I)
    if (auto* F = dynamic_cast<TCustomForm*>(Application->Components(I))) Free(F);
  ReleaseCapture();
  SetFocus(0);
  ResetInput();
  Pump();
}

}  // namespace qw::test
