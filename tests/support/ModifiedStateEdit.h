// Test helper: an edit that answers the control library's modified-state message as the library's
// controls do (changed since the last reset; reset on request), for tests of option pages.
#pragma once

#include "server/ServerImplementation_Options.h"
#include "ui/StdCtrls.h"

namespace qw::test {

class TModifiedStateEdit : public TEdit {
public:
  using TEdit::TEdit;
  bool Changed = false;

protected:
  void Change() override {
    TEdit::Change();
    Changed = true;
  }
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_CONTROLMODIFIED) {
      if (Message.WParam == cModifiedQuery) Message.Result = Changed ? 1 : 0;
      if (Message.WParam == cModifiedReset) Changed = false;
      return;
    }
    TEdit::WndProc(Message);
  }
};

}  // namespace qw::test
