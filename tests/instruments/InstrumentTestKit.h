// The fixture of the instrument tests: the library's units started once, a form to put controls
// on, and pixel helpers for 32-bit bitmaps.
#pragma once

#include <memory>

#include "instruments/InstrumentGraphics.h"
#include "controls/Startup.h"
#include "controls/BitmapUtils.h"
#include "support/FormTestKit.h"
#include "ui/Forms.h"

namespace qw::test {

class InstrumentTest : public FormTest {
protected:
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    Initialize_XPUtils();
    Initialize_XPEdits();
  }
  static void TearDownTestSuite() {
    Finalize_XPEdits();
    Finalize_XPUtils();
  }
  void SetUp() override {
    // The speckles and brushed streaks are random: the same seeds give the same pictures.
    InstrumentRandomize(1);
    XPRandomize(1);
    Form.reset(new TForm(Application, 0));
    Form->SetBounds(20, 20, 760, 420);
  }
  void TearDown() override {
    Form.reset();
    FormTest::TearDown();
  }
  template <class T>
  T* Put(TWinControl* Parent, Integer Left, Integer Top, Integer Width, Integer Height) {
    auto* C = new T(Form.get());
    C->SetParent(Parent ? Parent : Form.get());
    C->SetBounds(Left, Top, Width, Height);
    return C;
  }
  void ShowForm() {
    Form->Show();
    Pump();
  }
  std::unique_ptr<TForm> Form;
};

/// The colour (TColor order) of pixel (X, Y) of a 32-bit bitmap.
inline TColor PixelOf(TBitmap* B, Integer X, Integer Y) {
  const DWORD P = Row32(B, Y)[X];
  return TColor(((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16));
}
inline Integer Brightness(TColor C) { return (C & 0xFF) + ((C >> 8) & 0xFF) + ((C >> 16) & 0xFF); }

}  // namespace qw::test
