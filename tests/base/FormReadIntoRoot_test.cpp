// Form streams read into a root that already exists, where a container that frees its children
// (as a windowed control does) fails after some of them were read: every read path takes back
// what it made exactly once, and the root is left as it was.
#include <gtest/gtest.h>

#include "support/ComponentText.h"
#include "support/Mutate.h"
#include "TestComponents.h"
#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/FormStreams.h"
#include "base/Published.h"
#include "base/Streams.h"

namespace qw::test {

/// A container that frees its children with itself, as the class library's windowed controls do.
class TTestPanel : public TTestControl {
  QW_CLASS(TTestPanel, TTestControl)
public:
  using TTestControl::TTestControl;
  ~TTestPanel() override {
    while (!Children().empty()) Free(Children().back());
  }
};

/// The root the streams are read into; its form resource is registered under its class name.
class TPanelForm : public TTestForm {
  QW_CLASS(TPanelForm, TTestForm)
public:
  using TTestForm::TTestForm;
};

QW_CLASS_IMPL(TTestPanel, "FormReadIntoRoot_test")
QW_CLASS_IMPL(TPanelForm, "FormReadIntoRoot_test")

namespace {

std::string TextToResource(std::string_view Text) {
  TStringStream In(Text), Out;
  ObjectTextToResource(&In, &Out);
  return Out.DataString();
}

/// A form whose container holds a child that reads well, then Failing.
std::string FormWithFailingChild(std::string_view Failing) {
  return "object TestForm1: TTestForm\n"
         "  object Panel1: TTestPanel\n"
         "    object Button1: TTestControl\n"
         "      Caption = 'first'\n"
         "    end\n" +
         std::string(Failing) +
         "  end\n"
         "  object Button9: TTestControl\n"
         "  end\n"
         "end\n";
}

class FormReadIntoRoot : public testing::Test {
protected:
  void SetUp() override {
    RegisterTestClasses();
    RegisterClass(TTestPanel::StaticClass());
    LiveBefore = TTestControl::Live;
  }
  int LiveBefore = 0;
};

TEST_F(FormReadIntoRoot, AContainerFailingAfterItsChildrenFreesEachOnce) {
  struct TCase {
    const char* Why;
    std::string Text;
    bool CutAfterFirstChild = false;
  } Cases[] = {
      {"the second child's class is unknown", FormWithFailingChild("    object Button2: TNoSuchClass\n    end\n")},
      {"the second child has an unknown property",
       FormWithFailingChild("    object Button2: TTestControl\n      NoSuchProperty = 1\n    end\n")},
      {"a grandchild fails inside a nested container",
       FormWithFailingChild("    object Panel2: TTestPanel\n      object Button3: TTestControl\n      end\n"
                            "      object Button4: TNoSuchClass\n      end\n    end\n")},
      {"the stream ends inside the container", FormWithFailingChild(""), true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Why);
    // The cut leaves Button1 whole: its caption, the end of its properties and of its children.
    auto Cut = [&](std::string S) {
      if (C.CutAfterFirstChild) S.resize(S.find("first") + 5 + 2);
      return S;
    };
    static std::vector<std::unique_ptr<std::string>> Resources;  // registered data lives on
    Resources.push_back(std::make_unique<std::string>(Cut(FormTextToBinary(C.Text))));
    const std::string& Binary = *Resources.back();
    const std::string Resource = Cut(TextToResource(C.Text));
    RegisterResource("TPanelForm", RT_RCDATA, std::span(reinterpret_cast<const Byte*>(Binary.data()), Binary.size()));

    struct TPath {
      const char* Name;
      std::function<void(TPanelForm&)> Read;
    } Paths[] = {
        {"TStream::ReadComponent",
         [&](TPanelForm& Form) {
           TStringStream In(Binary);
           In.ReadComponent(&Form);
         }},
        {"TStream::ReadComponentRes",
         [&](TPanelForm& Form) {
           TStringStream In(Resource);
           In.ReadComponentRes(&Form);
         }},
        {"ReadComponentRes by name", [&](TPanelForm& Form) { ReadComponentRes("TPanelForm", &Form); }},
        {"InitInheritedComponent", [&](TPanelForm& Form) { InitInheritedComponent(&Form, TTestForm::StaticClass()); }},
        {"a reader inside global loading",
         [&](TPanelForm& Form) {
           BeginGlobalLoading();
           struct TEnd {
             ~TEnd() { EndGlobalLoading(); }
           } End;
           TStringStream In(Binary);
           TReader Reader(&In);
           Reader.ReadRootComponent(&Form);
           NotifyGlobalLoading();
         }},
    };
    for (TPath& P : Paths) {
      SCOPED_TRACE(P.Name);
      TPanelForm Form(nullptr);
      EXPECT_THROW(P.Read(Form), Exception);
      EXPECT_EQ(Form.ComponentCount(), 0);
      EXPECT_FALSE(Form.ComponentState().Contains(csLoading));
      EXPECT_EQ(TTestControl::Live, LiveBefore);
    }
  }
}

TEST_F(FormReadIntoRoot, AnErrorHandlerThatGoesOnKeepsWhatReadWell) {
  // Unknown classes are skipped with their bodies; the container and the good children stay.
  const std::string Binary =
      FormTextToBinary(FormWithFailingChild("    object Button2: TNoSuchClass\n      object X: TTestControl\n"
                                            "      end\n    end\n"));
  TStringStream In(Binary);
  TReader Reader(&In);
  int Errors = 0;
  Reader.OnError = [&](TReader*, const AnsiString&, bool& Handled) {
    ++Errors;
    Handled = true;
  };
  TTestForm Form(nullptr);
  Reader.ReadRootComponent(&Form);
  EXPECT_EQ(Errors, 1);
  ASSERT_EQ(Form.ComponentCount(), 3);
  auto* Panel = dynamic_cast<TTestPanel*>(Form.FindComponent("Panel1"));
  ASSERT_NE(Panel, nullptr);
  ASSERT_EQ(Panel->Children().size(), 1u);
  EXPECT_EQ(Panel->Children()[0]->Caption, "first");
  EXPECT_NE(Form.FindComponent("Button9"), nullptr);
}

TEST_F(FormReadIntoRoot, DamagedStreamsIntoAGivenRootLeaveItAsItWas) {
  const std::string Seed = FormTextToBinary(
      "object TestForm1: TTestForm\n"
      "  Tag = 3\n"
      "  object Panel1: TTestPanel\n"
      "    Caption = 'outer'\n"
      "    object Button1: TTestControl\n"
      "      Caption = 'first'\n"
      "      Buddy = Button2\n"
      "    end\n"
      "    object Panel2: TTestPanel\n"
      "      object Button2: TTestControl\n"
      "        Count = 2\n"
      "      end\n"
      "      object Button3: TTestControl\n"
      "      end\n"
      "    end\n"
      "    object Button4: TTestControl\n"
      "    end\n"
      "  end\n"
      "  object Button5: TTestControl\n"
      "  end\n"
      "end\n");
  // Class and property names spliced in make children fail at every depth.
  const std::vector<std::string> Tokens = {"\x0BTNoSuchThing", "\x0ATTestPanel",           "\x0CTTestControl",
                                           "\x05NoSuch",       std::string("\x00\x00", 2), std::string(1, '\0')};
  for (bool Recover : {false, true}) {
    SCOPED_TRACE(Recover ? "an error handler goes on" : "the first error ends the read");
    FuzzReader(TMutator(Seed, Recover ? 31 : 32, Tokens), 3000, [&](const std::string& Input) {
      TStringStream In(Input);
      TReader Reader(&In);
      if (Recover) Reader.OnError = [](TReader*, const AnsiString&, bool& Handled) { Handled = true; };
      TTestForm Form(nullptr);
      try {
        Reader.ReadRootComponent(&Form);
      } catch (const Exception&) {
        EXPECT_EQ(Form.ComponentCount(), 0) << Escaped(Input);
        throw;
      }
    });
    EXPECT_EQ(TTestControl::Live, LiveBefore);
  }
}

}  // namespace
}  // namespace qw::test
