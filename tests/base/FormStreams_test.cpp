/*
 * Checks that forms survive the trip between text, binary, resource and live objects, and that bad
 * input is refused with an exact message. Most tests start from text, turn it into binary with
 * TextToBinary, and then either convert it back or read it into a TTestForm and inspect the
 * components. Comparing whole texts or whole streams is the main tool, so a change in property
 * order, line breaking or value encoding shows up as a failure. Later tests drive TReader and
 * TWriter directly, for hooks, references between components and single values. The test classes
 * have to be registered before a stream names them, which the fixture does for each test.
 */
#include "base/FormStreams.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/MessageOf.h"

#include "TestComponents.h"
#include "base/ClassRegistry.h"
#include "base/Exceptions.h"
#include "base/Filer.h"
#include "base/Streams.h"
#include "base/Strings.h"

namespace qw::test {
namespace {

// Nested components, a collection, a set, an enumeration, a float, a currency, a date, a wide
// string with characters beyond ASCII, a string broken over lines, a variant, a binary property,
// string lists, component references and event handlers: exactly as the text writer lays it out.
constexpr const char* FixtureText =
    "object TestForm1: TTestForm\n"
    "  Tag = 7\n"
    "  object Panel1: TTestControl\n"
    "    Layout = tlClient\n"
    "    Styles = [tsBold, tsUnderline]\n"
    "    Caption = 'Main panel'\n"
    "    Ratio = 0.25\n"
    "    Price = 123456c\n"
    "    Stamp = 45000.5d\n"
    "    Visible = False\n"
    "    Font.Name = 'Sans'\n"
    "    Font.Size = 12\n"
    "    Items = <\n"
    "      item\n"
    "        Caption = 'First'\n"
    "        Value = 1\n"
    "      end\n"
    "      item\n"
    "        Caption = 'Second'\n"
    "        Weight = 2.5\n"
    "      end>\n"
    "    OnClick = ButtonClick\n"
    "    object Button1: TTestControl\n"
    "      Caption = \n"
    "        'A caption long enough to be broken over more than one line of th' +\n"
    "        'e text form'\n"
    "      Hint = 'Gr'#252#223'e '#8364\n"
    "      Count = 3\n"
    "      Big = 10000000000\n"
    "      Letter = 'Z'\n"
    "      Lines.Strings = (\n"
    "        'one'\n"
    "        'it'#39's two')\n"
    "      Buddy = Panel1\n"
    "      OnClick = ButtonClick\n"
    "      OnChange = ListChange\n"
    "      Data = {\n"
    "        000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\n"
    "        2021}\n"
    "    end\n"
    "  end\n"
    "  object Label1: TTestControl\n"
    "    Ratio = 0.1\n"
    "    Buddy = Button1\n"
    "    Extra = 'variant text'\n"
    "  end\n"
    "end\n";

// Rewinds before reading, so it returns the whole stream wherever the position was, and leaves the
// position at the end. A caller that reads the stream again has to set it back to 0 first.
std::string StreamText(TStream& S) {
  std::string Result(size_t(S.Size()), '\0');
  S.SetPosition(0);
  S.ReadBuffer(Result.data(), Integer(Result.size()));
  return Result;
}

// Parser errors pass through to the caller, which the tests of error messages rely on.
std::string TextToBinary(std::string_view Text) {
  TStringStream In(Text);
  TMemoryStream Out;
  ObjectTextToBinary(&In, &Out);
  return StreamText(Out);
}

std::string BinaryToText(std::string_view Binary) {
  TStringStream In(Binary);
  TStringStream Out;
  ObjectBinaryToText(&In, &Out);
  return Out.DataString();
}

class FormStreams : public testing::Test {
protected:
  void SetUp() override { RegisterTestClasses(); }

  /// Reads Binary into a new form.
  static std::unique_ptr<TTestForm> Load(std::string_view Binary) {
    // The smart pointer holds the form before the read starts, so a read that throws frees it
    // together with what it owns.
    auto Form = std::make_unique<TTestForm>(nullptr);
    TStringStream In(Binary);
    In.ReadComponent(Form.get());
    return Form;
  }
  // Without an ancestor the whole component is written; with one, just what differs from it.
  // Neither object changes hands.
  static std::string Save(TComponent* Root, TComponent* Ancestor = nullptr) {
    TMemoryStream Out;
    Out.WriteDescendent(Root, Ancestor);
    return StreamText(Out);
  }
};

TEST_F(FormStreams, TextToBinaryToTextGivesTheSameText) {
  std::string Binary = TextToBinary(FixtureText);
  EXPECT_EQ(Binary.substr(0, 4), "TPF0");
  // Exact equality also pins the layout: the long caption breaks after 64 characters, and the 34
  // bytes of Data break after 32.
  EXPECT_EQ(BinaryToText(Binary), FixtureText);
}

TEST_F(FormStreams, LiveObjectsWriteBackTheSameStream) {
  std::string Binary = TextToBinary(FixtureText);
  std::unique_ptr<TTestForm> Form = Load(Binary);
  // Byte equality needs FixtureText to list its properties in the order the writer emits them. A
  // property added to the fixture has to go in at that place.
  EXPECT_EQ(Save(Form.get()), Binary);
}

TEST_F(FormStreams, ReadingBuildsTheComponentsWithTheirValues) {
  std::unique_ptr<TTestForm> Form = Load(TextToBinary(FixtureText));
  EXPECT_EQ(Form->Name(), "TestForm1");
  EXPECT_EQ(Form->Tag(), 7);
  // Counts how often the form was told that loading is complete: once for the whole read, not once
  // per child.
  EXPECT_EQ(Form->LoadedCount, 1);
  // The form owns all three components, although Button1 is nested in Panel1 in the text. The
  // nesting shows in Parent, not in the owner.
  ASSERT_EQ(Form->ComponentCount(), 3);
  auto* Panel = dynamic_cast<TTestControl*>(Form->FindComponent("Panel1"));
  auto* Button = dynamic_cast<TTestControl*>(Form->FindComponent("Button1"));
  auto* Label = dynamic_cast<TTestControl*>(Form->FindComponent("Label1"));
  ASSERT_TRUE(Panel && Button && Label);
  EXPECT_EQ(Form->Button1, Button);  // the published field
  EXPECT_EQ(Button->Parent(), Panel);
  EXPECT_EQ(Panel->Layout, tlClient);
  EXPECT_EQ(Panel->Styles, (TTestStyles{tsBold, tsUnderline}));
  EXPECT_DOUBLE_EQ(Panel->Ratio, 0.25);
  // The number before the c in the text is the raw stored integer, so 123456c gives 123456 with no
  // scaling.
  EXPECT_EQ(Panel->Price.Raw(), 123456);
  EXPECT_DOUBLE_EQ(Panel->Stamp, 45000.5);
  EXPECT_FALSE(Panel->Visible);
  EXPECT_EQ(Panel->Font()->Name, "Sans");
  EXPECT_EQ(Panel->Font()->Size, 12);
  ASSERT_EQ(Panel->Items()->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(Panel->Items()->Items(1))->Caption, "Second");
  EXPECT_DOUBLE_EQ(static_cast<TTestItem*>(Panel->Items()->Items(1))->Weight, 2.5);
  EXPECT_EQ(Button->Caption, "A caption long enough to be broken over more than one line of the text form");
  // The text holds the characters as decimal codes: #252 is ü, #223 is ß and #8364 is the euro
  // sign.
  EXPECT_EQ(Button->Hint, u"Grüße €");
  EXPECT_EQ(Button->Big, 10000000000);
  EXPECT_EQ(Button->Letter, 'Z');
  // Each line ends in a line feed, the last one too, and #39 in the text has become an apostrophe.
  EXPECT_EQ(Button->Lines()->Text(), "one\nit's two\n");
  EXPECT_EQ(Button->Data.size(), 34u);
  EXPECT_EQ(Button->Buddy(), Panel);
  EXPECT_EQ(Label->Buddy(), Button);  // a reference to a component read before it
  EXPECT_EQ(VarToStr(Label->Extra), "variant text");
  EXPECT_FALSE(Button->ComponentState().Contains(csLoading));
  // The notice is the last entry in the log, so nothing that is logged happened to the button
  // after it.
  EXPECT_EQ(Button->Log.back(), "loaded");
  // Calling the events proves that the names were bound to methods of the form. Button1 and Panel1
  // share ButtonClick, and the sender passed in tells them apart in Clicks.
  Button->OnClick(Button);
  Panel->OnClick(Panel);
  Button->OnChange(Button);
  EXPECT_EQ(Form->Clicks, (std::vector<std::string>{"click Button1", "click Panel1", "change"}));
}

TEST_F(FormStreams, ResourcesRoundTripAndLoadByClassName) {
  TStringStream Text(FixtureText);
  TMemoryStream Res;
  ObjectTextToResource(&Text, &Res);
  std::string Bytes = StreamText(Res);
  // The cast matters where char is signed: the byte would otherwise compare as -1 and not as 255.
  EXPECT_EQ(Byte(Bytes[0]), 0xFF);
  // The name starts at offset 3, in capitals and ended by a zero byte: 9 letters and the zero make
  // 10. The explicit length keeps that zero in the expected string.
  EXPECT_EQ(Bytes.substr(3, 10), std::string("TTESTFORM\0", 10));
  // StreamText has left the position at the end.
  Res.SetPosition(0);
  TStringStream Back;
  ObjectResourceToText(&Res, &Back);
  EXPECT_EQ(Back.DataString(), FixtureText);

  // Form resources are the binary form, registered under the class name.
  static const std::string Binary = TextToBinary(FixtureText);
  // A span does not own its bytes, so Binary is static and stays valid for as long as the
  // registration may be used.
  RegisterResource("TTestForm", RT_RCDATA, std::span(reinterpret_cast<const Byte*>(Binary.data()), Binary.size()));
  TTestForm2 Form(nullptr);
  // The resource is registered as TTestForm while the object is a TTestForm2, so it is found under
  // a class name other than the object's own.
  EXPECT_TRUE(InitInheritedComponent(&Form, TComponent::StaticClass()));
  EXPECT_EQ(Form.ComponentCount(), 3);
  EXPECT_EQ(Form.LoadedCount, 1);
  EXPECT_NE(Form.Button1, nullptr);
  TTestForm Plain(nullptr);
  // The second argument bounds the search and is itself left out: for a TTestForm bounded by
  // TTestForm the registered resource is not used, and the result is false.
  EXPECT_FALSE(InitInheritedComponent(&Plain, TTestForm::StaticClass()));

  // A component written behind a resource header reads back the same.
  TMemoryStream WithHeader;
  WithHeader.WriteComponentRes("MyForm", &Form);
  WithHeader.SetPosition(0);
  TTestForm2 Copy(nullptr);
  WithHeader.ReadComponentRes(&Copy);
  // Compares saved bytes, which covers every property that is written without listing them here.
  EXPECT_EQ(Save(&Copy), Save(&Form));
}

TEST_F(FormStreams, StreamFormatIsRecognised) {
  const std::pair<std::string, TStreamOriginalFormat> Cases[] = {
      {"TPF0", sofBinary},   {"\xFF\x0A\x00", sofBinary},         {"object A: TA", sofText}, {"inherited A", sofText},
      {"\nobject", sofText}, {"\xEF\xBB\xBFobject", sofUTF8Text}, {"garbage", sofUnknown},   {"", sofUnknown},
  };
  for (const auto& [Bytes, Expected] : Cases) {
    TStringStream S(Bytes);
    EXPECT_EQ(TestStreamFormat(&S), Expected) << Bytes;
    // The check must put the position back, so that the same stream can go straight to the
    // converter.
    EXPECT_EQ(S.Position(), 0);
  }
  // A byte order mark in front of the text is skipped.
  EXPECT_EQ(BinaryToText(TextToBinary("\xEF\xBB\xBFobject A: TTestForm\nend\n")), "object A: TTestForm\nend\n");
}

TEST_F(FormStreams, TextErrorsNameTheLine) {
  struct TCase {
    const char* Text;
    const char* Message;
  } const Cases[] = {
      {"object A: TTestForm\n  Tag = ]\nend\n", "Invalid property value on line 2"},
      {"objekt A: TTestForm\nend\n", "OBJECT expected on line 1"},
      {"object A: TTestForm\n  Tag 7\nend\n", "'=' expected on line 2"},
      {"object A: TTestForm\n  Caption = 'open\nend\n", "Invalid string constant on line 2"},
      {"object A: TTestForm\n  Data = {0G}\nend\n", "Invalid binary value on line 2"},
      {"object A: TTestForm\n  Items = <\n    thing\n  >\nend\n", "item expected on line 3"},
      {"object A: TTestForm\n  Tag = 1\n", "Identifier expected on line 3"},
  };
  for (const TCase& C : Cases) {
    std::string Message;
    try {
      TextToBinary(C.Text);
      // A text that parses by mistake then fails the comparison below with a readable value. An
      // exception of another type is not caught and fails the test as well.
      Message = "(no error)";
    } catch (const EParserError& E) {
      Message = E.Message;
    }
    EXPECT_EQ(Message, C.Message) << C.Text;
  }
}

// Names are stored with a length byte: a longer one is refused where it passes 255 characters,
// not cut.
TEST_F(FormStreams, IdentifiersLongerThanAStoredNameAreRefusedWithTheirPlace) {
  // One name just past the limit and one exactly at it. Positions in the messages count from 1:
  // after the 10 characters of "object A: " the name starts at 11. Dotted names are measured
  // whole, so "Font." with 255 letters makes 260 and is refused. There the position is that of the
  // part after the dot, 8, while for the reference "Other." with 255 letters it is the start of
  // the path, 11.
  const std::string Long(256, 'a'), Longest(255, 'b');
  struct TCase {
    std::string Text;
    const char* Message;
  } const Cases[] = {
      {"object A: TTestForm\n  " + Long + " = 1\nend\n",
       "Identifier longer than 255 characters at position 3 on line 2"},
      {"object A: " + Long + "\nend\n", "Identifier longer than 255 characters at position 11 on line 1"},
      {"object " + Long + ": TTestForm\nend\n", "Identifier longer than 255 characters at position 8 on line 1"},
      {"object A: TTestForm\n  Layout = " + Long + "\nend\n",
       "Identifier longer than 255 characters at position 12 on line 2"},
      {"object A: TTestForm\n  Buddy = Other." + Longest + "\nend\n",
       "Identifier longer than 255 characters at position 11 on line 2"},
      {"object A: TTestForm\n  Font." + Longest + " = 1\nend\n",
       "Identifier longer than 255 characters at position 8 on line 2"},
      {"object A: TTestForm\n  Styles = [tsBold,\n    " + Long + "]\nend\n",
       "Identifier longer than 255 characters at position 5 on line 3"},
  };
  for (const TCase& C : Cases) {
    std::string Message = MessageOf<EParserError>([&] { TextToBinary(C.Text); });
    EXPECT_EQ(Message, C.Message) << C.Text.substr(0, 40);
  }
  // 255 characters are kept whole.
  const std::string Kept =
      "object A: TTestForm\n  Layout = " + Longest + "\n  Buddy = B." + std::string(253, 'c') + "\nend\n";
  // Both values are exactly at the limit: "B." and 253 letters make 255, so the dot counts and 255
  // is still allowed.
  EXPECT_EQ(BinaryToText(TextToBinary(Kept)), Kept);
}

// What a binary form holds as a name or identifier is written into the text as it is: one that
// is not an identifier would read back as a different form, so the conversion refuses it.
TEST_F(FormStreams, BinaryNamesThatAreNotIdentifiersAreNotWrittenAsText) {
  const std::string Text =
      "object Form1: TTestForm\n"
      "  Tag = 7\n"
      "  object Panel1: TTestControl\n"
      "    Layout = tlClient\n"
      "    Styles = [tsBold, 1]\n"
      "    Font.Name = 'Sans'\n"
      "    Buddy = Other.Button1\n"
      "  end\n"
      "end\n";
  const std::string Binary = TextToBinary(Text);
  // The undamaged form has to convert first; otherwise a refusal below could have another cause
  // than the replaced name.
  ASSERT_EQ(BinaryToText(Binary), Text) << "dotted paths, references and numbered set elements stay";
  // The binary form with one stored name (its length byte and text) replaced.
  auto Replaced = [&](const std::string& Old, const std::string& New) {
    std::string Bytes = Binary;
    // Searching for the length byte together with the text finds a stored name and not the same
    // letters inside a longer one. Tag is looked for as the byte 3 followed by its three letters.
    size_t At = Bytes.find(char(Old.size()) + Old);
    EXPECT_NE(At, std::string::npos) << Old;
    // The new length byte matches the new text, so the stream stays well formed and only the
    // content of the name can be at fault. One byte holds the length, so a replacement may have at
    // most 255 characters.
    return Bytes.replace(At, Old.size() + 1, char(New.size()) + New);
  };
  // Some replacements contain line breaks and would read back as further properties or objects if
  // written out. Others break the form of a name: a space, an empty part, a trailing dot, a part
  // that starts with a digit, or no text at all.
  const std::pair<std::string, std::string> Cases[] = {
      {"Tag", "Tag = 1\r\n  object Evil: TTestControl\r\n  end\r\n  Tag"},
      {"Tag", "T ag"},
      {"Font.Name", "Font..Name"},
      {"Font.Name", "Font.Name."},
      {"tlClient", "tlClient\r\n    Caption = 'injected'"},
      {"tlClient", ""},
      {"Other.Button1", "Other.1Button"},
      {"TTestControl", "TTestControl\r\n    Tag = 5"},
      {"Panel1", "Panel1: TTestControl\r\n  end\r\n  object Evil"},
      {"tsBold", "tsBold]\r\n    Tag = 3\r\n    Styles = [tsBold"},
      {"tsBold", "-"},
  };
  for (const auto& [Old, New] : Cases) {
    std::string Message = MessageOf<EReadError>([&] { BinaryToText(Replaced(Old, New)); });
    EXPECT_NE(Message.find("Invalid identifier at offset "), std::string::npos) << New << ": " << Message;
  }
}

TEST_F(FormStreams, CorruptedBinaryGivesAnErrorWithTheOffsetAndLeavesNothingBehind) {
  const std::string Binary = TextToBinary(FixtureText);
  size_t CaptionAt = Binary.find("Main panel");
  size_t LayoutAt = Binary.find("tlClient");
  ASSERT_NE(CaptionAt, std::string::npos);
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Message;  // a part of the message
  };
  std::string BadType = Binary;
  // The string is stored as type byte, length byte and characters, so the type is two bytes before
  // the first letter.
  BadType[CaptionAt - 2] = char(0x77);  // the value type of Caption
  std::string BadEnum = Binary;
  // The new word has 8 letters like the old one, so the length byte still fits and the reader
  // fails on the value, not on the layout. The class name below keeps its 12 letters for the same
  // reason.
  BadEnum.replace(LayoutAt, 8, "tlMiddle");
  std::string BadClass = Binary;
  BadClass.replace(BadClass.find("TTestControl"), 12, "TTestContrul");
  std::string BadSignature = "TPF1" + Binary.substr(4);
  // Errors inside a property name the component and the property first; the others carry just the
  // reason and the offset.
  const TCase Cases[] = {
      {"truncated", Binary.substr(0, Binary.size() / 2), "Stream read error at offset "},
      {"value type", BadType, "Error reading Panel1.Caption: Invalid property value at offset "},
      {"enumeration", BadEnum, "Error reading Panel1.Layout: Invalid property value at offset "},
      {"class", BadClass, "Class TTestContrul not found at offset "},
      {"signature", BadSignature, "Invalid stream format at offset 0"},
  };
  for (const TCase& C : Cases) {
    // Taken again for each case, so components left behind by one case are not counted against the
    // next.
    int LiveBefore = TTestControl::Live;
    auto Form = std::make_unique<TTestForm>(nullptr);
    TStringStream In(C.Bytes);
    std::string Message = MessageOf<Exception>([&] { In.ReadComponent(Form.get()); });
    EXPECT_NE(Message.find(C.Message), std::string::npos) << C.Name << ": " << Message;
    EXPECT_EQ(Form->ComponentCount(), 0) << C.Name;
    EXPECT_FALSE(Form->ComponentState().Contains(csLoading)) << C.Name;
    // The form still exists here, so equal counts mean that the children made before the error
    // were freed by the read itself and not by the form's destructor.
    EXPECT_EQ(TTestControl::Live, LiveBefore) << C.Name;
    // Without a root to read into, nothing is left at all.
    TStringStream Again(C.Bytes);
    EXPECT_THROW(Again.ReadComponent(nullptr), Exception) << C.Name;
    EXPECT_EQ(TTestControl::Live, LiveBefore) << C.Name;
  }
}

TEST_F(FormStreams, ErrorHandlersMaySkipBadPropertiesAndComponents) {
  const char* Text =
      "object F: TTestForm\n"
      "  object A: TTestControl\n"
      "    Unknown = 5\n"
      "    Layout = tlNowhere\n"
      "    Caption = 'kept'\n"
      "  end\n"
      "  object B: TNoSuchClass\n"
      "    Caption = 'lost'\n"
      "  end\n"
      "  object C: TTestControl\n"
      "    Count = 4\n"
      "  end\n"
      "end\n";
  std::string Binary = TextToBinary(Text);
  TTestForm Form(nullptr);
  TStringStream In(Binary);
  TReader Reader(&In);
  std::vector<std::string> Errors;
  Reader.OnError = [&](TReader*, const AnsiString& Message, bool& Handled) {
    // Cuts the offset off, so the expected messages do not depend on the exact byte layout. A
    // message without one is kept whole, because find then gives npos.
    Errors.push_back(Message.substr(0, Message.find(" at offset")));
    // Accepting the error makes the reader step over what failed and go on: a single property in
    // A, but all of B with its body, which is why B reports one error and its Caption reports
    // none.
    Handled = true;
  };
  Reader.ReadRootComponent(&Form);
  EXPECT_EQ(Errors, (std::vector<std::string>{"Error reading A.Unknown: Property Unknown does not exist",
                                              "Error reading A.Layout: Invalid property value",
                                              "Class TNoSuchClass not found"}));
  ASSERT_EQ(Form.ComponentCount(), 2);
  EXPECT_EQ(static_cast<TTestControl*>(Form.FindComponent("A"))->Caption, "kept");
  EXPECT_EQ(static_cast<TTestControl*>(Form.FindComponent("C"))->Count, 4);
}

TEST_F(FormStreams, ReaderHooksFindMethodsNamesAndClasses) {
  const char* Text =
      "object F: TTestForm\n"
      "  object A: TScriptButton\n"
      "    OnClick = ScriptHandler\n"
      "    Buddy = Other\n"
      "  end\n"
      "end\n";
  std::string Binary = TextToBinary(Text);
  TTestForm Form(nullptr);
  TStringStream In(Binary);
  TReader Reader(&In);
  std::vector<std::string> Calls;
  // TScriptButton is a name for the hook to translate: the class set here is the one that
  // OnCreateComponent receives further down.
  Reader.OnFindComponentClass = [&](TReader*, const AnsiString& ClassName, TClass& Class) {
    Calls.push_back("class " + ClassName);
    Class = TTestControl::StaticClass();
  };
  // The component is stored as A in the stream and ends up as A_1. The reference hook turns Other
  // into that new name, so Buddy points back at the component itself.
  Reader.OnSetName = [&](TReader*, TComponent*, AnsiString& Name) { Name += "_1"; };
  Reader.OnReferenceName = [&](TReader*, AnsiString& Name) { Name = "A_1"; };
  Reader.OnFindMethod = [&](TReader*, const AnsiString& Name, TClosure& Method, bool& Error) {
    Calls.push_back("method " + Name);
    // The closure keeps a reference to Calls and may run only while that vector exists. It is not
    // called during the read, which is why its entry comes last.
    Method = TNotifyEvent([&Calls](TObject*) { Calls.push_back("script handler"); });
    Error = false;
  };
  TTestControl* Made = nullptr;
  Reader.OnCreateComponent = [&](TReader*, TClass Class, TComponent*& Component) {
    Calls.push_back(std::string("create ") + Class->ClassName());
    // The reader uses the component set here and makes none itself. Form is passed as the owner
    // and frees it.
    Component = Made = new TTestControl(&Form);
  };
  Reader.ReadRootComponent(&Form);
  auto* A = static_cast<TTestControl*>(Form.FindComponent("A_1"));
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A, Made);
  EXPECT_EQ(A->Buddy(), A);
  A->OnClick(A);
  EXPECT_EQ(Calls, (std::vector<std::string>{"class TScriptButton", "create TTestControl", "method ScriptHandler",
                                             "script handler"}));
}

TEST_F(FormStreams, UnknownHandlerNamesAreAnError) {
  std::string Binary =
      TextToBinary("object F: TTestForm\n  object A: TTestControl\n    OnClick = Nowhere\n  end\nend\n");
  TTestForm Form(nullptr);
  TStringStream In(Binary);
  // The first 53 characters reach up to the offset, which is left out of the comparison.
  EXPECT_EQ(MessageOf<Exception>([&] { In.ReadComponent(&Form); }).substr(0, 53),
            "Error reading A.OnClick: Method Nowhere not found at ");
}

TEST_F(FormStreams, ReferencesToOtherFormsResolveWhenThatFormExists) {
  std::string First = TextToBinary("object Main: TTestForm\n  object Target: TTestControl\n  end\nend\n");
  std::string Second =
      TextToBinary("object Dialog: TTestForm\n  object Pointer: TTestControl\n    Buddy = Main.Target\n  end\nend\n");
  std::vector<TComponent*> Roots;
  // Finds forms by name, ignoring case, among those added to Roots. It looks at Roots when called,
  // so a form added later is found without registering again.
  TFindGlobalComponent Finder([&](std::string_view Name) -> TComponent* {
    for (TComponent* R : Roots)
      if (SameText(R->Name(), Name)) return R;
    return nullptr;
  });
  RegisterFindGlobalComponentProc(Finder);
  auto Dialog = Load(Second);  // Main does not exist yet
  Roots.push_back(Dialog.get());
  auto* Pointer = static_cast<TTestControl*>(Dialog->FindComponent("Pointer"));
  // An unknown form is not an error: the reference stays pending and Buddy stays null until a
  // later fixup.
  EXPECT_EQ(Pointer->Buddy(), nullptr);
  auto Main = Load(First);
  Roots.push_back(Main.get());
  // Main enters Roots only after its load has returned, so the pending reference needs this
  // explicit call.
  GlobalFixupReferences();
  EXPECT_EQ(Pointer->Buddy(), Main->FindComponent("Target"));
  // A second form of the same name gets a name of its own.
  auto Again = Load(First);
  EXPECT_EQ(Again->Name(), "Main_1");
  // Finder refers to the local Roots, so it must not stay registered after the test ends.
  UnRegisterFindGlobalComponentProc(Finder);
}

TEST_F(FormStreams, PendingReferencesOfAFreedFormAreDropped) {
  std::string Binary =
      TextToBinary("object D: TTestForm\n  object P: TTestControl\n    Buddy = Elsewhere.X\n  end\nend\n");
  // Elsewhere exists already, but no finder reports it yet, so the reference read from Binary
  // cannot be resolved and stays pending.
  std::unique_ptr<TTestForm> Elsewhere =
      Load(TextToBinary("object Elsewhere: TTestForm\n  object X: TTestControl\n  end\nend\n"));
  auto Form = Load(Binary);
  auto* P = static_cast<TTestControl*>(Form->FindComponent("P"));
  Form.reset();  // its reference to Elsewhere.X is still pending
  TFindGlobalComponent Finder(
      [&](std::string_view Name) -> TComponent* { return SameText(Name, "Elsewhere") ? Elsewhere.get() : nullptr; });
  RegisterFindGlobalComponentProc(Finder);
  GlobalFixupReferences();  // must not write into the freed P
  UnRegisterFindGlobalComponentProc(Finder);
  auto* X = static_cast<TTestControl*>(Elsewhere->FindComponent("X"));
  // P is dangling by now; its address is printed but never followed.
  EXPECT_TRUE(X->Log.empty() || X->Log.back() == "loaded") << "X got a free notification from " << (void*)P;
}

TEST_F(FormStreams, DescendantsWriteOnlyWhatDiffersFromTheirAncestor) {
  // Two separate forms from the same text start out equal, so the difference written later is
  // exactly what is changed below.
  std::unique_ptr<TTestForm> Ancestor = Load(TextToBinary(FixtureText));
  std::unique_ptr<TTestForm> Derived = Load(TextToBinary(FixtureText));
  auto* Button = static_cast<TTestControl*>(Derived->FindComponent("Button1"));
  Button->Count = 9;
  Button->Caption = "Changed";
  // Derived owns the new control and frees it. The ancestor has no component of that name, so it
  // is written as "object" and not as "inherited".
  auto* Extra = new TTestControl(Derived.get());
  Extra->SetName("Extra1");
  std::string Text = BinaryToText(Save(Derived.get(), Ancestor.get()));
  // Panel1 and Label1 did not change and appear without properties. Button1 lists just the two
  // values that were set.
  EXPECT_EQ(Text,
            "inherited TestForm1: TTestForm\n"
            "  inherited Panel1: TTestControl\n"
            "    inherited Button1: TTestControl\n"
            "      Caption = 'Changed'\n"
            "      Count = 9\n"
            "    end\n"
            "  end\n"
            "  inherited Label1: TTestControl\n"
            "  end\n"
            "  object Extra1: TTestControl\n"
            "  end\n"
            "end\n");
  // Reading the difference over a copy of the ancestor gives the derived form again.
  std::unique_ptr<TTestForm> Rebuilt = Load(TextToBinary(FixtureText));
  TStringStream In(TextToBinary(Text));
  // The word "inherited" makes the reader look up the component that is already there and change
  // it, so Rebuilt must hold the ancestor's components before this read.
  In.ReadComponent(Rebuilt.get());
  EXPECT_EQ(Save(Rebuilt.get()), Save(Derived.get()));
}

TEST_F(FormStreams, IntegerRecordsTravelAsLists) {
  TMemoryStream S;
  {
    TWriter W(&S, 16);
    W.WriteIntegers({10, -20, 70000, 5});
    // With a 16-byte buffer some of the data can still be in the writer, so it is flushed before S
    // is read.
    W.FlushBuffer();
  }
  auto Read = [&](size_t Count) {
    S.SetPosition(0);
    TReader R(&S, 16);
    // The size of the vector says how many integers are wanted. It has to match the list exactly:
    // with four stored, asking for three or for five is an error.
    std::vector<Integer> Values(Count);
    R.ReadIntegers(Values);
    return Values;
  };
  EXPECT_EQ(Read(4), (std::vector<Integer>{10, -20, 70000, 5}));
  EXPECT_THROW(Read(3), EReadError);
  EXPECT_THROW(Read(5), EReadError);
}

TEST_F(FormStreams, CopyValueCopiesEveryKindOfValue) {
  TMemoryStream Original;
  {
    TWriter W(&Original, 64);
    // One outer list holds everything that follows, so a single CopyValue call covers all the
    // kinds.
    W.WriteListBegin();
    // The values need different integer sizes: 5 fits in 8 bits, -300 needs 16, 70000 needs 32,
    // and 1 shifted by 40 needs 64.
    for (Int64 I : {Int64(5), Int64(-300), Int64(70000), Int64(1) << 40}) W.WriteInteger(I);
    W.WriteFloat(2.5);
    W.WriteDouble(0.1);
    W.WriteSingle(1.5f);
    W.WriteCurrency(Currency::FromRaw(123456));
    W.WriteDate(45000.25);
    W.WriteString("plain");
    W.WriteString("Gr\xC3\xBC\xC3\x9F");
    W.WriteWideString(u"wide \u20AC");
    W.WriteIdent("clRed");
    W.WriteBoolean(true);
    W.WriteIdent("nil");
    // The set is written by hand: its type, the element names, and an empty string that ends it.
    W.WriteValue(vaSet);
    W.WriteStr("tsBold");
    W.WriteStr("");
    // The count is given because the data starts with a zero byte.
    W.WriteBinary([](TStream* S) { S->WriteBuffer("\x00\x01\x02", 3); });
    TOwnedCollection Items(nullptr, TTestItem::StaticClass());
    static_cast<TTestItem*>(Items.Add())->Caption = "first";
    static_cast<TTestItem*>(Items.Add())->Value = 7;
    W.WriteCollection(&Items);
    W.WriteListEnd();
  }
  TMemoryStream Copy;
  {
    Original.SetPosition(0);
    TReader R(&Original, 16);  // a small buffer: values cross its refills
    TWriter W(&Copy, 16);
    R.CopyValue(&W);
    // Nothing may be left over: stopping early inside the nested collection or set would leave the
    // position short of the end.
    EXPECT_EQ(R.Position(), Original.Size());
  }
  // Equal bytes also mean that each value kept its stored type, so a single did not come back as a
  // double.
  EXPECT_EQ(StreamText(Copy), StreamText(Original));
}

TEST_F(FormStreams, DoublesTravelWithoutRounding) {
  TMemoryStream M;
  {
    TWriter W(&M, 64);
    W.WriteDouble(0.1);
    W.WriteDouble(1e300);
    W.WriteFloat(0.5);
    W.WriteDouble(3);
    W.WriteInteger(9);
  }
  M.SetPosition(0);
  TReader R(&M, 64);
  // Looks at the type without consuming it; the next line still reads the same value.
  EXPECT_EQ(R.NextValue(), vaDouble);
  EXPECT_EQ(R.ReadDouble(), 0.1);
  EXPECT_EQ(R.ReadFloat(), 1e300);  // a float reader takes a double too
  EXPECT_EQ(R.ReadDouble(), 0.5);   // and a double reader any number
  R.SkipValue();
  // SkipValue has passed over the 3, so this reads the integer 9, converted to a double.
  EXPECT_EQ(R.ReadDouble(), 9);
}

TEST_F(FormStreams, ReferencesCollectedAcrossReadsResolveAtFixup) {
  const std::string First = TextToBinary("object First: TTestControl\n  Buddy = Second\nend\n");
  const std::string Second = TextToBinary("object Second: TTestControl\n  Buddy = First\nend\n");
  // Drops the 4 signature bytes of the second stream, because the reader expects them once, at the
  // start.
  const std::string Both = First + Second.substr(4);  // one signature, two components
  TTestForm Form(nullptr);
  // A reader of components that Form owns, past the signature.
  auto ReaderOf = [&](TStream& In) {
    auto R = std::make_unique<TReader>(&In, 4096);
    // References are looked up by name under the root, while the owner is what new components
    // belong to. Form is both, so it also frees them.
    R->SetRoot(&Form);
    R->SetOwner(&Form);
    R->ReadSignature();
    return R;
  };
  TStringStream In(Both);
  auto R = ReaderOf(In);
  // Has to come before the reads: from here on, references and the loaded notices are held back
  // until FixupReferences, so First and Second can point at each other.
  R->BeginReferences();
  auto* A = static_cast<TTestControl*>(R->ReadComponent(nullptr));
  auto* B = static_cast<TTestControl*>(R->ReadComponent(nullptr));
  EXPECT_EQ(A->Buddy(), nullptr);  // Second did not exist when First was read
  auto LoadedCount = [](TTestControl* C) { return std::count(C->Log.begin(), C->Log.end(), "loaded"); };
  // The notice waits as well, so a component is not told that it is loaded while its references
  // are still open.
  EXPECT_EQ(LoadedCount(A), 0);
  R->FixupReferences();
  R->EndReferences();
  EXPECT_EQ(A->Buddy(), B);
  EXPECT_EQ(B->Buddy(), A);
  EXPECT_EQ(LoadedCount(A), 1);
  EXPECT_EQ(LoadedCount(B), 1);
  // Without references begun, a read resolves what it can at once and runs nothing later.
  TStringStream Again(TextToBinary("object Third: TTestControl\n  Buddy = Second\nend\n"));
  auto R2 = ReaderOf(Again);
  R2->FixupReferences();
  auto* C = static_cast<TTestControl*>(R2->ReadComponent(nullptr));
  // Second was read earlier and belongs to Form, so the name resolves during the read itself.
  EXPECT_EQ(C->Buddy(), B);
  // Outside a begun block, ReadComponent sends no loaded notice, and the FixupReferences call made
  // before it has no later effect.
  EXPECT_EQ(LoadedCount(C), 0);
  R2->EndReferences();
}

TEST_F(FormStreams, QualifiedClassNamesReadBack) {
  auto Form = Load(TextToBinary(FixtureText));
  TMemoryStream Out;
  {
    TWriter W(&Out, 4096);
    W.SetUseQualifiedNames(true);
    W.WriteDescendent(Form.get(), nullptr);
  }
  const std::string Binary = StreamText(Out);
  EXPECT_NE(Binary.find("TestComponents.TTestControl"), std::string::npos);
  auto Again = Load(Binary);
  // Qualified names change just the stream: saved in the usual way, the form read back gives the
  // same bytes as the original.
  EXPECT_EQ(Save(Again.get()), Save(Form.get()));
  std::string OtherUnit = Binary;
  // Both unit names have 14 letters, so the length byte stays right and the error comes from
  // looking up the class, not from a damaged stream.
  OtherUnit.replace(OtherUnit.find("TestComponents.TTestControl"), 14, "OtherUnitNames");
  EXPECT_THROW(Load(OtherUnit), EClassNotFound);
}

}  // namespace
}  // namespace qw::test
