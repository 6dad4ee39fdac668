/*
 * Exercises run-time type information from declaration to use. Small classes declare members, and
 * their QW_PUBLISHED tables tie names to those members, with defaults, stored rules and message
 * numbers. The tests then find properties through a class reference and read, write or list them
 * by that description alone, comparing the outcome with the C++ members. Descendants may declare a
 * property again or publish an inherited one by name, and each class keeps its own view. Later
 * tests cover the class registry, creation through class references and message dispatch.
 */
#include "base/TypInfo.h"

#include <gtest/gtest.h>

#include "support/ComponentText.h"
#include "support/MessageOf.h"

#include "TestComponents.h"
#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Variant.h"

namespace qw::test {
namespace {

// A base class and a descendant that adds properties and declares one of the base's again.
class TShape : public TPersistent {
  QW_CLASS(TShape, TPersistent)
public:
  Integer Width = 0;
  AnsiString Title;
  Integer GetHeight() const { return FHeight; }
  void SetHeight(Integer Value) { FHeight = Value * 2; }  // a setter with an effect
  // The stored rule of Height in the table below: a width of exactly 100 does not count.
  bool Big() const { return Width > 100; }

private:
  // Holds twice the value given to SetHeight, so writing 21 and reading 42 proves that access went
  // through the setter.
  Integer FHeight = 0;
};

// Adds a property for many storage types, so that each kind of typed access has a member to reach.
class TBox : public TShape {
  QW_CLASS(TBox, TShape)
public:
  // Unsigned, so that a value such as 4000000000, too large for Integer, can be tested.
  Cardinal Depth = 0;
  // One byte wide: writing 300 through the property must raise a range error and not wrap to 44.
  std::uint8_t Alpha = 255;
  char16_t Mark = u'x';
  float Scale = 1;
  ComPtr<IInterface> Link;
  // Published with a getter alone, which makes the property read-only.
  Integer ReadOnly() const { return 42; }
};

// Title names neither a default nor a stored rule and so counts as stored. Height has no default
// and leaves the choice to Big.
QW_PUBLISHED(TShape, "Shapes", Property("Width", &TShape::Width).Default(0), Property("Title", &TShape::Title),
             Property("Height", &TShape::GetHeight, &TShape::SetHeight).NoDefault().Stored(&TShape::Big))

QW_PUBLISHED(TBox, "Shapes", Property("Depth", &TBox::Depth),
             Property("Width", &TBox::Width).Default(10),  // declared again: keeps its place
             Property("Alpha", &TBox::Alpha).Default(255).Stored(false), Property("Mark", &TBox::Mark),
             Property("Scale", &TBox::Scale), Property("Link", &TBox::Link), Property("ReadOnly", &TBox::ReadOnly))

// A component that declares properties it does not publish, a descendant that publishes them
// by name, and descendants that name what no ancestor declares.
class TGauge : public TComponent {
  QW_CLASS(TGauge, TComponent)
public:
  using TComponent::TComponent;
  AnsiString Caption;
  // The upper bound for SetLevel and part of the stored rule, so changing it affects how Level
  // behaves as well.
  Integer Limit = 100;
  Integer GetLevel() const { return FLevel; }
  void SetLevel(Integer Value) { FLevel = std::min(Value, Limit); }  // a setter with an effect
  // A gauge at its limit does not store its level.
  bool IsLevelStored() const { return FLevel != Limit; }

private:
  Integer FLevel = 0;
};

class TDial : public TGauge {
  QW_CLASS(TDial, TGauge)
public:
  // The starting value has to agree with the default of 360 in the table for TDial; otherwise an
  // untouched dial would write its Limit to the stream.
  explicit TDial(TComponent* AOwner) : TGauge(AOwner) { Limit = 360; }
  Integer Turns = 0;
};

// Turns belongs to TDial, which is no ancestor of this class, so building this table must fail.
class TStrayGauge : public TGauge {  // names a property of its sibling TDial
  QW_CLASS(TStrayGauge, TGauge)
public:
  using TGauge::TGauge;
};

// Only ordinal and set properties can have a default, so this table must fail as well.
class TTextDefaultGauge : public TGauge {  // gives a string property a default
  QW_CLASS(TTextDefaultGauge, TGauge)
public:
  using TGauge::TGauge;
};

// Level and Limit are declared here with accessors and rules but kept unpublished. A descendant
// can then publish them by name alone and inherit what it does not give anew.
QW_PUBLISHED(
    TGauge, "Gauges", Property("Caption", &TGauge::Caption),
    Property("Level", &TGauge::GetLevel, &TGauge::SetLevel).Default(0).Stored(&TGauge::IsLevelStored).Unpublished(),
    Property("Limit", &TGauge::Limit).Default(100).Unpublished())
QW_PUBLISHED(TDial, "Gauges", Property("Turns", &TDial::Turns).Default(0), Property("Level"),
             Property("Limit").Default(360),
             Property("Caption").Stored(false))  // published by the ancestor: keeps its place
QW_PUBLISHED(TStrayGauge, "Gauges", Property("Level"), Property("Turns"))
QW_PUBLISHED(TTextDefaultGauge, "Gauges", Property("Caption").Default(1))

std::vector<std::string> Names(const std::vector<const TPropInfo*>& Props) {
  // Keeps the order of the list, which the tests compare as well as the names.
  std::vector<std::string> Result;
  for (const TPropInfo* P : Props) Result.emplace_back(P->Name);
  return Result;
}

TEST(TypInfo, EnumerationNamesAndValues) {
  const TTypeInfo* Layout = TypeInfo<TTestLayout>();
  EXPECT_EQ(Layout->Kind, tkEnumeration);
  EXPECT_STREQ(Layout->Name, "TTestLayout");
  EXPECT_EQ(OrdinalData(Layout)->MaxValue, 3);
  // Values outside the enumeration, 4 and -1, give an empty name and no error, while plain integer
  // types give their digits.
  struct TCase {
    const TTypeInfo* Type;
    Int64 Value;
    const char* Name;
  } const Cases[] = {
      {Layout, 0, "tlNone"}, {Layout, 3, "tlClient"},       {Layout, 4, ""},
      {Layout, -1, ""},      {TypeInfo<bool>(), 1, "True"}, {TypeInfo<Integer>(), -12, "-12"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(GetEnumName(C.Type, C.Value), C.Name) << C.Value;
  // Names are matched without regard to case, and an unknown one gives -1.
  EXPECT_EQ(GetEnumValue(Layout, "TLBOTTOM"), 2);
  EXPECT_EQ(GetEnumValue(Layout, "tlMiddle"), -1);
  EXPECT_EQ(GetEnumValue(TypeInfo<bool>(), "false"), 0);
  EXPECT_EQ(GetEnumValue(TypeInfo<SmallInt>(), "17"), 17);
}

TEST(TypInfo, SetsAsText) {
  const TTypeInfo* Styles = TypeInfo<TTestStyles>();
  EXPECT_EQ(Styles->Kind, tkSet);
  EXPECT_EQ(static_cast<const TSetTypeInfo*>(Styles)->CompType, TypeInfo<TTestStyle>());
  // Each element is one bit at its ordinal: tsBold is bit 0 and tsUnderline bit 2, so Bits is 5.
  Int64 Bits = TTestStyles{tsBold, tsUnderline}.ToInteger();
  EXPECT_EQ(SetToString(Styles, Bits), "tsBold,tsUnderline");
  EXPECT_EQ(SetToString(Styles, 0, true), "[]");
  // Spaces, case and the order of the elements do not matter, and the brackets may be left out, as
  // the empty text below shows.
  EXPECT_EQ(StringToSet(Styles, " [ tsunderline , tsBold ] "), Bits);
  EXPECT_EQ(StringToSet(Styles, ""), 0);
  // One unknown element refuses the whole text, even though tsBold before it is valid.
  EXPECT_EQ(MessageOf<Exception>([&] { StringToSet(Styles, "[tsBold, tsBlink]"); }),
            "Invalid property element: tsBlink");
}

TEST(TypInfo, MethodTypesReadAndWriteTheirPascalText) {
  // These texts are already in the form MethodTypeToText writes, so parsing and printing must
  // return them unchanged.
  const char* RoundTrip[] = {
      "procedure(Sender: TObject) of object",
      "procedure(Sender: TObject; var Key: Char; Shift: TShiftState) of object",
      "function(const Name: string): TComponent of object",
      "procedure(out Items: array of Integer; const Data) of object",
      "procedure of object",
      "function(A: Integer): HRESULT of object; safecall",
      "class function(X: Double): Double of object",
  };
  for (const char* Text : RoundTrip) {
    TMethodTypeInfo Info;
    ParseMethodType(Text, Info);
    EXPECT_EQ(MethodTypeToText(Info), Text);
  }
  TMethodTypeInfo Info;
  // A shared declaration such as "var A, B: Integer" becomes two parameters, each with its own
  // copy of the flag and type. The missing "of object" is accepted and appears when the type is
  // printed.
  ParseMethodType("procedure (var A, B: Integer; const C: array of const)", Info);
  ASSERT_EQ(Info.Params.size(), 3u);
  EXPECT_EQ(Info.Params[1].Name, "B");
  EXPECT_EQ(Info.Params[1].Flags, ParamFlag(pfVar));
  EXPECT_EQ(Info.Params[1].TypeName, "Integer");
  EXPECT_EQ(Info.Params[2].Flags, ParamFlag(pfConst) | ParamFlag(pfArray));
  EXPECT_EQ(MethodTypeToText(Info), "procedure(var A: Integer; var B: Integer; const C: array of const) of object");
  ParseMethodType("function: Boolean of object", Info);
  EXPECT_EQ(Info.MethodKind, mkFunction);
  EXPECT_EQ(Info.ResultType, "Boolean");

  // In order: an unknown keyword, a missing colon, a function without a result type, an unfinished
  // "of object" and a parameter without a type.
  const char* Broken[] = {"proc(A: Integer)", "procedure(A Integer)", "function(A: Integer) of object",
                          "procedure(A: Integer) of", "procedure(A: ) of object"};
  for (const char* Text : Broken) EXPECT_THROW(ParseMethodType(Text, Info), EParserError) << Text;
  EXPECT_EQ(MethodTypeToText(*static_cast<const TMethodTypeInfo*>(TypeInfo<TNotifyEvent>())),
            "procedure(Sender: TObject) of object");
}

TEST(TypInfo, PropertiesComeInDeclarationOrderAndByName) {
  // The false asks for declaration order, ancestors first. Width stays in first place although
  // TBox declares it again.
  EXPECT_EQ(
      Names(GetPropList(TBox::StaticClass(), tkAny, false)),
      (std::vector<std::string>{"Width", "Title", "Height", "Depth", "Alpha", "Mark", "Scale", "Link", "ReadOnly"}));
  EXPECT_EQ(
      Names(GetPropList(TBox::StaticClass())),
      (std::vector<std::string>{"Alpha", "Depth", "Height", "Link", "Mark", "ReadOnly", "Scale", "Title", "Width"}));
  // The kinds combine as a mask, and the result is still sorted by name.
  EXPECT_EQ(Names(GetPropList(TBox::StaticClass(), TypeKind(tkLString) | TypeKind(tkFloat))),
            (std::vector<std::string>{"Scale", "Title"}));
  const TPropInfo* Width = GetPropInfo(TBox::StaticClass(), "WIDTH");
  ASSERT_NE(Width, nullptr);
  // The redeclaration replaces the owner and the default for TBox but keeps the index 0 that
  // TShape gave the property.
  EXPECT_EQ(Width->Owner, TBox::StaticClass());
  EXPECT_EQ(Width->Default, 10);
  EXPECT_EQ(Width->NameIndex, 0);
  EXPECT_EQ(GetPropInfo(TShape::StaticClass(), "Width")->Default, 0);  // the ancestor keeps its own
  EXPECT_EQ(GetPropInfo(TShape::StaticClass(), "Depth"), nullptr);
  EXPECT_EQ(GetPropInfo(TBox::StaticClass(), "Mark")->PropType->Kind, tkWChar);
  EXPECT_EQ(GetPropInfo(TBox::StaticClass(), "Link")->PropType->Kind, tkInterface);
  EXPECT_TRUE(IsPublishedProp(TBox::StaticClass(), "Scale"));
}

TEST(TypInfo, UnpublishedPropertiesAreNeitherListedNorWrittenForTheirClass) {
  // Name and Tag come from TComponent and precede what TGauge adds.
  EXPECT_EQ(Names(GetPropList(TGauge::StaticClass(), tkAny, false)),
            (std::vector<std::string>{"Name", "Tag", "Caption"}));
  EXPECT_EQ(GetPropInfo(TGauge::StaticClass(), "Level"), nullptr);
  EXPECT_FALSE(IsPublishedProp(TGauge::StaticClass(), "Limit"));
  TGauge Gauge(nullptr);
  Gauge.SetLevel(5);
  Gauge.Caption = "fuel";
  EXPECT_EQ(MessageOf<Exception>([&] { GetPropValue(&Gauge, "Level"); }), "Property Level does not exist");
  // Level is 5 and differs from its default of 0, yet it is not written because TGauge does not
  // publish it.
  EXPECT_EQ(ComponentText(&Gauge), "object TGauge\n  Caption = 'fuel'\nend\n");
}

TEST(TypInfo, ADescendantPublishesAnAncestorsPropertyByName) {
  // Level and Limit take the places where TDial publishes them; Caption, published by the
  // ancestor already, keeps the ancestor's place.
  EXPECT_EQ(Names(GetPropList(TDial::StaticClass(), tkAny, false)),
            (std::vector<std::string>{"Name", "Tag", "Caption", "Turns", "Level", "Limit"}));
  const TPropInfo* Level = GetPropInfo(TDial::StaticClass(), "Level");
  const TPropInfo* Limit = GetPropInfo(TDial::StaticClass(), "Limit");
  const TPropInfo* Caption = GetPropInfo(TDial::StaticClass(), "Caption");
  ASSERT_TRUE(Level && Limit && Caption);
  // Counting from 0, Name, Tag, Caption and Turns take the places before Level.
  EXPECT_EQ(Level->NameIndex, 4);
  EXPECT_EQ(Caption->NameIndex, 2);
  EXPECT_EQ(Level->Owner, TDial::StaticClass());
  EXPECT_EQ(Level->Default, 0);                                                 // the ancestor's
  EXPECT_EQ(Limit->Default, 360);                                               // given anew
  EXPECT_EQ(GetPropInfo(TGauge::StaticClass(), "Caption")->StoredValue, true);  // the ancestor keeps its own

  TDial Dial(nullptr);
  // SetLevel cuts 400 down to the limit of 360. The level then equals the limit, so the inherited
  // rule says it is not stored; 90 is below the limit and is.
  SetPropValue(&Dial, "Level", Variant(400));
  EXPECT_EQ(Dial.GetLevel(), 360);           // through the ancestor's setter
  EXPECT_FALSE(IsStoredProp(&Dial, Level));  // the ancestor's stored rule
  SetPropValue(&Dial, "Level", Variant(90));
  EXPECT_TRUE(IsStoredProp(&Dial, Level));
  Dial.Caption = "compass";
  // Only Level is written: Turns and Limit equal their defaults, and TDial marks Caption as not
  // stored although it has text.
  EXPECT_EQ(ComponentText(&Dial), "object TDial\n  Level = 90\nend\n");
}

TEST(TypInfo, PublishingANameNoAncestorDeclaresFailsWhenTheTableIsBuilt) {
  const std::pair<TClass, const char*> Cases[] = {
      {TStrayGauge::StaticClass(), "TStrayGauge publishes property Turns, which no ancestor declares"},
      {TTextDefaultGauge::StaticClass(),
       "TTextDefaultGauge gives property Caption a default; only ordinal and set properties have one"},
  };
  for (const auto& [Class, Message] : Cases) {
    // Caption is a name that exists, but the first look-up builds the whole table, so an error in
    // any entry surfaces here. The second call must fail with the same message.
    EXPECT_EQ(MessageOf<EPropertyError>([&] { GetPropInfo(Class, "Caption"); }), Message);
    EXPECT_EQ(MessageOf<EPropertyError>([&] { GetPropList(Class); }), Message) << "no half-built table is kept";
  }
}

TEST(TypInfo, DefaultsAndStoredConditions) {
  TBox Box;
  const TPropInfo* Height = GetPropInfo(&Box, "Height");
  EXPECT_EQ(Height->Default, NoDefault);
  EXPECT_FALSE(IsStoredProp(&Box, Height));  // stored only when Big
  // Passes the threshold of 100 in Big, so the same TPropInfo now gives the other answer: the rule
  // is asked per instance.
  Box.Width = 200;
  EXPECT_TRUE(IsStoredProp(&Box, Height));
  EXPECT_FALSE(IsStoredProp(&Box, GetPropInfo(&Box, "Alpha")));
  EXPECT_TRUE(IsStoredProp(&Box, GetPropInfo(&Box, "Title")));
}

TEST(TypInfo, TypedAccessReachesTheMembers) {
  TBox Box;
  SetOrdProp(&Box, GetPropInfo(&Box, "Height"), 21);
  EXPECT_EQ(Box.GetHeight(), 42);  // through the setter
  EXPECT_EQ(GetOrdProp(&Box, GetPropInfo(&Box, "Height")), 42);
  // The value travels as Int64, so the upper half of the Cardinal range arrives without turning
  // negative.
  SetOrdProp(&Box, GetPropInfo(&Box, "Depth"), 4000000000LL);
  EXPECT_EQ(Box.Depth, 4000000000u);
  SetOrdProp(&Box, GetPropInfo(&Box, "Mark"), u'ß');
  EXPECT_EQ(Box.Mark, u'ß');
  SetFloatProp(&Box, GetPropInfo(&Box, "Scale"), 0.5);
  EXPECT_EQ(Box.Scale, 0.5f);
  // Written as UTF-8 and read as UTF-16; the access functions convert between the two string
  // kinds, and Hint below tests the opposite way.
  SetStrProp(&Box, GetPropInfo(&Box, "Title"), "Grüße");
  EXPECT_EQ(GetWideStrProp(&Box, GetPropInfo(&Box, "Title")), u"Grüße");
  TTestControl Control(nullptr);
  SetWideStrProp(&Control, GetPropInfo(&Control, "Hint"), u"€");
  EXPECT_EQ(GetStrProp(&Control, GetPropInfo(&Control, "Hint")), "€");
  SetEnumProp(&Control, GetPropInfo(&Control, "Layout"), "tlTop");
  EXPECT_EQ(Control.Layout, tlTop);
  SetSetProp(&Control, GetPropInfo(&Control, "Styles"), "[tsItalic]");
  EXPECT_EQ(Control.Styles, TTestStyles{tsItalic});
  EXPECT_EQ(GetSetProp(&Control, GetPropInfo(&Control, "Styles"), true), "[tsItalic]");
  // This raw value is beyond what a double can hold exactly, so a detour through floating point
  // would change its last digits.
  SetCurrencyProp(&Control, GetPropInfo(&Control, "Price"), Currency::FromRaw(123456789012345678));
  EXPECT_EQ(GetCurrencyProp(&Control, GetPropInfo(&Control, "Price")).Raw(), 123456789012345678);
  SetObjectProp(&Control, GetPropInfo(&Control, "Buddy"), &Control);
  EXPECT_EQ(Control.Buddy(), &Control);
  SetVariantProp(&Control, GetPropInfo(&Control, "Extra"), Variant(3));
  EXPECT_EQ(GetVariantProp(&Control, GetPropInfo(&Control, "Extra")).AsInteger(), 3);
}

TEST(TypInfo, AccessErrorsSayWhatIsWrong) {
  TBox Box;
  TTestControl Control(nullptr);
  // Persistent but not a TTestControl, so assigning it to Buddy must fail before the setter sees
  // the pointer.
  TTestFont NotAControl;
  // Each entry is a call that must raise and the exact message expected, since the text names the
  // property, type or value at fault.
  const std::pair<std::function<void()>, const char*> Cases[] = {
      {[&] { SetOrdProp(&Box, GetPropInfo(&Box, "ReadOnly"), 1); }, "Property ReadOnly is read-only"},
      {[&] { GetOrdProp(&Box, GetPropInfo(&Box, "Title")); }, "Invalid property type: string"},
      {[&] { GetStrProp(&Box, GetPropInfo(&Box, "Width")); }, "Invalid property type: Integer"},
      {[&] { SetObjectProp(&Control, GetPropInfo(&Control, "Buddy"), &NotAControl); }, "Invalid class typecast"},
      {[&] { SetEnumProp(&Control, GetPropInfo(&Control, "Layout"), "tlAside"); }, "Invalid enumeration name: tlAside"},
      {[&] { GetPropValue(&Box, "Colour"); }, "Property Colour does not exist"},
      {[&] { SetPropValue(&Box, "Alpha", Variant(300)); }, "Range check error"},
  };
  for (const auto& [Fn, Message] : Cases) EXPECT_EQ(MessageOf<Exception>(Fn), Message);
}

TEST(TypInfo, PropertyValuesAsVariants) {
  TTestControl C(nullptr);
  struct TCase {
    const char* Prop;
    Variant In;
    const char* Out;  // VarToStr of GetPropValue with names preferred
  } const Cases[] = {
      {"Count", Variant(7), "7"},
      {"Count", Variant("12"), "12"},
      {"Count", Variant(2.9), "2"},  // truncated
      {"Visible", Variant(false), "False"},
      {"Visible", Variant(1), "True"},
      {"Layout", Variant("tlBottom"), "tlBottom"},
      {"Layout", Variant(1), "tlTop"},
      {"Styles", Variant("[tsBold]"), "tsBold"},
      {"Styles", Variant(6), "tsItalic,tsUnderline"},
      {"Ratio", Variant("1.5"), "1.5"},
      {"Price", Variant(2.25), "2.25"},
      {"Caption", Variant(42), "42"},
      {"Hint", Variant(u"wide"), "wide"},
      {"Big", Variant(Int64(1) << 40), "1099511627776"},
      {"Extra", Null(), ""},
  };
  // All rows share one control, so each value is read back right after it is set, before a later
  // row for the same property replaces it.
  for (const TCase& T : Cases) {
    SetPropValue(&C, T.Prop, T.In);
    EXPECT_EQ(VarToStr(GetPropValue(&C, T.Prop)), T.Out) << T.Prop;
  }
  // With false, the value comes in its own type and not as a name: Visible as a Boolean and Layout
  // as the ordinal 1 from its last row.
  EXPECT_EQ(GetPropValue(&C, "Visible", false).Type(), varBoolean);
  EXPECT_EQ(GetPropValue(&C, "Layout", false).AsInteger(), 1);
  // A method property has no value a Variant could carry, so its type name is returned.
  EXPECT_EQ(VarToStr(GetPropValue(&C, "OnClick")), "TNotifyEvent");
}

TEST(TypInfo, ClassRegistryFindsClassesAndAncestorsByName) {
  RegisterClass(TBox::StaticClass());
  EXPECT_EQ(GetClass("tbox"), TBox::StaticClass());
  EXPECT_EQ(GetClass("TShape"), TShape::StaticClass());  // ancestors up to TPersistent come along
  EXPECT_EQ(GetClass("TPersistent"), TPersistent::StaticClass());
  // Registration climbs the ancestors and stops at TPersistent, so TObject is not entered.
  EXPECT_EQ(GetClass("TObject"), nullptr);
  RegisterClass(TBox::StaticClass());  // again: harmless
  EXPECT_EQ(MessageOf<Exception>([] { FindClass("TCircle"); }), "Class TCircle not found");
  EXPECT_THROW(FindClass("TCircle"), EClassNotFound);

  // Another class under a registered name.
  static const TMetaClass Impostor("TShape", TPersistent::StaticClass(), "Elsewhere");
  // The clash is between two different class objects with one name; registering the same class
  // twice is accepted above.
  EXPECT_EQ(MessageOf<Exception>([] { RegisterClass(&Impostor); }), "A class named TShape already exists");
  // Removes TBox alone. The ancestors that came in with it stay registered.
  UnRegisterClass(TBox::StaticClass());
  EXPECT_EQ(GetClass("TBox"), nullptr);
  EXPECT_EQ(GetClass("TShape"), TShape::StaticClass());
}

TEST(TypInfo, ClassReferencesCreateInstances) {
  TTestForm Owner(nullptr);
  // The form owns the new component and frees it, so it is not deleted here. The box below has no
  // owner and needs the unique_ptr.
  TComponent* C = CreateComponent(TTestControl::StaticClass(), &Owner);
  EXPECT_TRUE(C->Is<TTestControl>());
  EXPECT_EQ(C->Owner(), &Owner);
  EXPECT_STREQ(C->UnitName(), "TestComponents");
  std::unique_ptr<TObject> Box(TBox::StaticClass()->Create());
  EXPECT_STREQ(Box->ClassName(), "TBox");
  EXPECT_FALSE(TStrings::StaticClass()->CanCreate());  // abstract
  EXPECT_THROW(TStrings::StaticClass()->Create(), EAbstractError);
  // TBox can be created, but it is no TComponent and cannot take an owner.
  EXPECT_THROW(CreateComponent(TBox::StaticClass(), nullptr), EInvalidCast);
}

// A component whose set-up after construction fails, counting its destructions.
class TFailingSetUp : public TComponent {
  QW_CLASS(TFailingSetUp, TComponent)
public:
  using TComponent::TComponent;
  ~TFailingSetUp() override { ++Destroyed; }
  // Raised when the constructor has already finished, so C++ does not destroy the object by
  // itself; whoever creates it has to.
  void AfterConstruction() override { throw EInvalidOperation("set-up failed"); }
  static inline int Destroyed = 0;
};
QW_CLASS_IMPL(TFailingSetUp, "TestComponents")

TEST(TypInfo, AFailedSetUpFreesTheNewInstance) {
  TTestForm Owner(nullptr);
  const Integer Before = Owner.ComponentCount();
  // The counter is static and outlives a test, so it starts again from zero.
  TFailingSetUp::Destroyed = 0;
  EXPECT_THROW(CreateComponent(TFailingSetUp::StaticClass(), &Owner), EInvalidOperation);
  // Zero would mean a leaked instance and two a double destruction.
  EXPECT_EQ(TFailingSetUp::Destroyed, 1);
  EXPECT_EQ(Owner.ComponentCount(), Before) << "the owner keeps no freed component";
}

// Message handlers by number, with `inherited` reaching the ancestor's handler.
struct TTestMessage {
  Cardinal Msg;
  // Points to the test's own list; the message does not own it.
  std::vector<std::string>* Log;
};

class TReceiver : public TObject {
  QW_CLASS(TReceiver, TObject)
public:
  void OnPing(TTestMessage& M) { M.Log->push_back("base ping"); }
  void OnPong(TTestMessage& M) { M.Log->push_back("base pong"); }
  // Receives whatever no handler takes. The cast holds only for TTestMessage, so nothing else may
  // be dispatched to these receivers.
  void DefaultHandler(void* Message) override { static_cast<TTestMessage*>(Message)->Log->push_back("default"); }
};

class TDerivedReceiver : public TReceiver {
  QW_CLASS(TDerivedReceiver, TReceiver)
public:
  void OnPing(TTestMessage& M) {
    M.Log->push_back("derived ping");
    // Passes the class this code belongs to, not the class of the object, so that the search goes
    // on above TDerivedReceiver and finds the base handler.
    InheritedMessage(StaticClass(), &M);
  }
  void OnOther(TTestMessage& M) {
    M.Log->push_back("derived other");
    // No ancestor handles number 3, so the inherited call ends in DefaultHandler.
    InheritedMessage(StaticClass(), &M);
  }
};

QW_PUBLISHED(TReceiver, "Receivers", Message(1, &TReceiver::OnPing), Message(2, &TReceiver::OnPong))
QW_PUBLISHED(TDerivedReceiver, "Receivers", Message(1, &TDerivedReceiver::OnPing),
             Message(3, &TDerivedReceiver::OnOther))

TEST(TypInfo, MessagesReachTheNearestHandler) {
  std::vector<std::string> Log;
  TDerivedReceiver R;
  // Number 1 runs the derived and then the base handler, 2 only the inherited one, 3 the derived
  // one and then the default, and 4 the default alone, which makes six entries.
  for (Cardinal Msg : {1u, 2u, 3u, 4u}) {
    TTestMessage M{Msg, &Log};
    R.Dispatch(&M);
  }
  EXPECT_EQ(
      Log, (std::vector<std::string>{"derived ping", "base ping", "base pong", "derived other", "default", "default"}));
}

}  // namespace
}  // namespace qw::test
