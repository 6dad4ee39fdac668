// Helpers of the control library's tests: a canvas over a test surface, near-colour counts for
// anti-aliased text, and images in the compressed alpha format.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/FormStreams.h"
#include "base/Streams.h"
#include "platform/ImageFile.h"
#include "platform/Screenshot.h"
#include "platform/Window.h"
#include "controls/AlphaImage.h"
#include "controls/Startup.h"
#include "controls/Utils.h"
#include "support/FormTestKit.h"
#include "support/Surface.h"
#include "support/WindowShot.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"

namespace qw::test {

/// A canvas over a test surface.
struct TSurfaceCanvas {
  TSurfaceCanvas(int W, int H) : Surface(W, H) { Canvas.SetHandle(Surface.DC()); }
  ~TSurfaceCanvas() { Canvas.SetHandle(0); }
  TSurfaceDC Surface;
  TCanvas Canvas;
};

/// Pixels within Distance of C (text edges blend with the background).
inline int CountNear(const TSurfaceDC& S, COLORREF C, int Distance = 90) {
  int N = 0;
  for (int Y = 0; Y < S.Height(); ++Y)
    for (int X = 0; X < S.Width(); ++X) N += ColorDistance(S.At(X, Y), C) <= Distance;
  return N;
}

/// The classic look's form for the library's controls, with their units started: Form is freed
/// before the class library's checks, and the look goes back to classic.
class XPFormTest : public FormTest {
protected:
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    Initialize_XPUtils();
    Initialize_XPEdits();
    Initialize_XPSpinEdits();
    Initialize_XPSpeedButtons();
  }
  static void TearDownTestSuite() {
    Finalize_XPEdits();
    Finalize_XPUtils();
  }
  void SetUp() override { NewForm(); }
  void TearDown() override {
    Form.reset();
    SetXPThemesEnabled(false);
    FormTest::TearDown();
  }
  /// A new form in place of the last, in the look asked for.
  TForm* NewForm(bool Themed = false, const char* Caption = "") {
    SetXPThemesEnabled(Themed);
    Form.reset(new TForm(Application, 0));
    Form->SetCaption(Caption);
    Form->SetBounds(20, 20, 360, 230);
    return Form.get();
  }
  /// A control of Form, placed.
  template <class T>
  T* Put(Integer Left, Integer Top, Integer Width, Integer Height) {
    auto* C = new T(Form.get());
    C->SetParent(Form.get());
    C->SetBounds(Left, Top, Width, Height);
    return C;
  }
  void ShowForm() {
    Form->Show();
    Pump();
  }
  /// Writes Form to docs/images/Name-classic.png or -themed.png.
  void SaveGallery(const std::string& Name) {
    const std::string Png =
        std::string(QW_DOCS_IMAGES) + "/" + Name + (XPThemesEnabled() ? "-themed.png" : "-classic.png");
    ASSERT_TRUE(SaveWindowToPNG(Form->Handle(), Png));
  }
  std::unique_ptr<TForm> Form;
};

/// The inflated alpha format of W x H straight pixels (bottom row first); ByteCount 0 is the
/// right one.
inline std::string AlphaContent(Integer W, Integer H, const std::vector<DWORD>& Pixels, DWORD ByteCount = 0,
                                DWORD HeaderSize = 40) {
  std::string S(44, '\0');
  DWORD Count = ByteCount ? ByteCount : DWORD(40 + 4 * W * H);
  Word Planes = 1, Bits = 32;
  std::memcpy(&S[0], &Count, 4);
  std::memcpy(&S[4], &HeaderSize, 4);
  std::memcpy(&S[8], &W, 4);
  std::memcpy(&S[12], &H, 4);
  std::memcpy(&S[16], &Planes, 2);
  std::memcpy(&S[18], &Bits, 2);
  S.append(reinterpret_cast<const char*>(Pixels.data()), Pixels.size() * 4);
  return S;
}

/// Content compressed as the library writes it.
inline std::string Compressed(const std::string& Content) {
  TStringStream S("");
  xp::DeflateToStream(&S, Content.data(), Int64(Content.size()));
  return S.DataString();
}

/// The fixture of the controls' tests: the class library, the library's services and a unit's
/// start-up once, and the classic look again after each test.
template <void (*Start)()>
class XPControlTest : public FormTest {
protected:
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    Initialize_XPUtils();
    Start();
  }
  static void TearDownTestSuite() { Finalize_XPUtils(); }
  void TearDown() override {
    SetXPThemesEnabled(false);
    FormTest::TearDown();
  }
};

/// The library's own look (drawing mode 1) while it lives.
struct TOwnLook {
  TOwnLook() {
    UseLunaLook = true;
    SetXPSystemVersion({5, 0});
    UpdateXPColors();
  }
  ~TOwnLook() {
    UseLunaLook = false;
    SetXPSystemVersion({6, 1});
    UpdateXPColors();
  }
  TOwnLook(const TOwnLook&) = delete;
  TOwnLook& operator=(const TOwnLook&) = delete;
};

/// Reads form-stream text ("object Name: TClass ... end") into Instance.
inline void ReadFromText(TComponent* Instance, const std::string& Text) {
  TStringStream In(Text), Binary("");
  ObjectTextToBinary(&In, &Binary);
  Binary.SetPosition(0);
  Binary.ReadComponent(Instance);
}

/// XPControlTest with a form F (400 x 300 at 20, 20), freed before the class library's checks.
template <void (*Start)()>
class XPFormControlTest : public XPControlTest<Start> {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 400, 300);
  }
  void TearDown() override {
    F.reset();
    XPControlTest<Start>::TearDown();
  }
  std::unique_ptr<TForm> F;
};

/// A system colour as the pictures hold it.
inline COLORREF SysRGB(TColor C) { return COLORREF(ColorToRGB(C)); }

}  // namespace qw::test
