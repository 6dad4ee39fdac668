// Helpers of the code-designer tests: designers made through the registry by extension, over
// lines given as text, and event types from their Pascal declarations.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/StringList.h"
#include "base/TypInfo.h"
#include "module/CodeDesigners.h"
#include "module/Startup.h"
#include "script-engine/Startup.h"

namespace qw::test {

/// Registers the designers for the suite and drops the registry after it.
class DesignerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Initialize_CodeDesigners(); }
  static void TearDownTestSuite() { Finalize_dchook(); }

  /// The form designer (or with ForUnit the unit designer) registered for Extension, editing
  /// Lines, which hold Text.
  std::unique_ptr<TStringsCodeDesigner> Designer(const char* Extension, const std::string& Text = {},
                                                 bool ForUnit = false) {
    TClass C = FindCodeDesignerEx(Extension, ForUnit);
    EXPECT_NE(C, nullptr) << Extension;
    if (!C) return nullptr;
    std::unique_ptr<TStringsCodeDesigner> D(static_cast<TStringsCodeDesigner*>(CreateComponent(C, nullptr)));
    SetLines(Text);
    D->SetStrings(&Lines);
    return D;
  }

  /// The lines of Text, split at every "\n" (so "a\n" is "a" and an empty line).
  void SetLines(std::string_view Text) {
    Lines.Clear();
    if (Text.empty()) return;
    for (size_t From = 0;;) {
      const size_t Break = Text.find('\n', From);
      Lines.Add(AnsiString(Text.substr(From, Break - From)));
      if (Break == Text.npos) return;
      From = Break + 1;
    }
  }
  /// The lines joined by "\n".
  std::string Text() {
    std::string Result;
    for (Integer I = 0; I < Lines.Count(); ++I) Result += (I > 0 ? "\n" : "") + Lines.Strings(I);
    return Result;
  }

  TStringList Lines;
};

/// An event type from its declaration: "procedure(Sender: TObject) of object".
inline TMethodTypeInfo Event(std::string_view Declaration) {
  TMethodTypeInfo Info;
  ParseMethodType(Declaration, Info);
  return Info;
}

}  // namespace qw::test
