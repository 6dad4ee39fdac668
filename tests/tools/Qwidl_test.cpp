// The declaration compiler's C++ on the fixtures of tools/tests: slots with gaps and repeated
// names, direct and safecall operations, accessors shaped by properties, sets, overlaid records,
// constants of one unit and of a unit it uses, each in its own namespace, and the fakes of all of
// them.
#include <gtest/gtest.h>

#include <type_traits>

#include "base/SafeCall.h"

#include "Drawing.fakes.h"
#include "Shapes.fakes.h"

namespace qw {
using namespace Drawing;
using namespace Shapes;

namespace {

TEST(GeneratedDeclarations, VirtualFunctionsSitAtTheDeclaredSlots) {
  std::vector<std::string> Errors;
  idl::CheckSlots_Shapes(Errors);
  idl::CheckSlots_Drawing(Errors);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  // The check itself: a few slots read straight from the member pointers.
  EXPECT_EQ(idl::VirtualSlotOf(&IShape::GetState_Kind), 3);
  EXPECT_EQ(idl::VirtualSlotOf(&IShape::Reserved_6), 6);
  EXPECT_EQ(idl::VirtualSlotOf(&IShape::Clear), 7);
  EXPECT_EQ(idl::VirtualSlotOf(&IShapeList::Area_13), 13) << "a new slot, not IShape::Area";
  EXPECT_EQ(idl::VirtualSlotOf(&IShapeList::Area), 5);
  EXPECT_EQ(idl::VirtualSlotOf(&IDrawing::Draw), 17);
  std::vector<std::string> Wrong;
  idl::CheckSlot(Wrong, "IShape.Clear", idl::VirtualSlotOf(&IShape::Clear), 8);
  EXPECT_EQ(Wrong, std::vector<std::string>{"IShape.Clear is at slot 7, declared at 8"});
}

TEST(GeneratedDeclarations, MetadataDescribesSlotsPropertiesAndSignatures) {
  const idl::TInterfaceDesc& Shape = idl::Desc_IShape;
  EXPECT_EQ(Shape.FirstSlot, 3);
  EXPECT_EQ(Shape.SlotCount, 13);
  ASSERT_EQ(Shape.Ops.size(), 10u);
  EXPECT_TRUE(Shape.Ops[3].IsReserved());
  EXPECT_EQ(Shape.Ops[5].Conv, idl::TCallConv::Safecall) << "CreateCopy [safecall]";
  EXPECT_EQ(Shape.Ops[2].Conv, idl::TCallConv::Direct);
  const idl::TOperationDesc* Set = Shape.FindOp("setstate_kind");
  ASSERT_NE(Set, nullptr);
  ASSERT_EQ(Set->Params.size(), 1u);
  EXPECT_STREQ(Set->Params[0].TypeName, "TShapeKind");
  EXPECT_EQ(Set->Params[0].Mode, idl::TParamMode::Const);
  ASSERT_EQ(Shape.Props.size(), 3u);
  EXPECT_STREQ(Shape.Props[1].Name, "Point");
  EXPECT_STREQ(Shape.Props[1].Getter, "GetState_Point");
  EXPECT_EQ(Shape.Props[1].IndexCount, 1);
  EXPECT_EQ(Shape.Props[2].Setter, nullptr);
  EXPECT_TRUE(idl::Desc_IShapeList.Props[1].IsDefault);
  EXPECT_EQ(idl::Desc_IShapeList.FindOp("Area")->Slot, 13) << "the child's own operation first";
  EXPECT_TRUE(idl::Desc_IDrawing.InheritsFrom(idl::Desc_IShape));

  const idl::TOperationDesc* Draw = idl::Desc_IDrawing.FindOp("Draw");
  EXPECT_TRUE(Draw->Params[1].OpenArray);
  EXPECT_STREQ(Draw->Params[1].TypeName, "IShape");
  const idl::TOperationDesc* Fill = idl::Desc_IDrawing.FindOp("Fill");
  EXPECT_EQ(Fill->Params[2].Kind, idl::TKind::Untyped);
  EXPECT_EQ(Fill->Params[0].Kind, idl::TKind::Set);
}

TEST(GeneratedDeclarations, RecordsOverlayTheirCaseViews) {
  TCoordRect R{};
  R.x1 = 5;
  EXPECT_EQ(R.left, 5);
  const idl::TRecordDesc& Rect = idl::Unit_Shapes.Records[1];
  EXPECT_STREQ(Rect.Name, "TCoordRect");
  EXPECT_EQ(Rect.Size, 16);
  ASSERT_EQ(Rect.Fields.size(), 8u);
  EXPECT_EQ(Rect.Fields[4].Offset, Rect.Fields[0].Offset) << "x1 overlays left";
  EXPECT_EQ(Rect.Fields[7].Offset, 12);
  const idl::TRecordDesc& Name = idl::Unit_Shapes.Records[2];
  EXPECT_EQ(Name.Fields[1].Count, 16);
  EXPECT_EQ(Name.Fields[1].Offset, 1);
  EXPECT_EQ(Name.Fields[1].Size, 16);
}

TEST(GeneratedDeclarations, ConstantsAndSets) {
  static_assert(cRoundish.Contains(eRound) && cRoundish.Contains(eSlot) && !cRoundish.Contains(eSquare));
  static_assert(TShapeKinds::ByteSize == 1);
  // A unit's constants of a used unit's types, each in its own unit's namespace.
  static_assert(Drawing::cDrawKind == Shapes::eSquare);
  static_assert(std::is_same_v<decltype(Drawing::cDrawKinds), const Shapes::TShapeKinds>);
  static_assert(Drawing::cDrawKinds == Shapes::cRoundish);
  EXPECT_EQ(cTolerance, Currency::FromRaw(50));
  EXPECT_STREQ(cTitle, "Shape's\r\n\"list\"");
  EXPECT_EQ(std::u16string_view(cWide), u"Größe");
  const idl::TUnitDesc& U = idl::Unit_Shapes;
  EXPECT_EQ(U.Sets[0].Size, TShapeKinds::ByteSize);
  EXPECT_EQ(U.FindConst("cRoundish")->Text, cRoundish.ToBytes());
  EXPECT_EQ(U.FindConst("cAllKinds")->Text, "\x0f");
  EXPECT_EQ(U.FindConst("cTolerance")->Int, 50);
  EXPECT_EQ(U.FindConst("cBigMask")->Int, 0x80000000ll);
  EXPECT_EQ(U.FindConst("cDefaultKind")->Int, eRound);
  EXPECT_EQ(U.FindConst("cWide")->Text, "Gr\xc3\xb6\xc3\x9f" "e");
  EXPECT_STREQ(idl::Enum_TShapeKind.Texts[1], "Round");
  EXPECT_STREQ(idl::Enum_TShapeKind.Texts[0], "eNoShape") << "a value without a text shows its name";
  EXPECT_STREQ(idl::Enum_TShapeLayer.Texts[3], "Top Overlay Of The Board") << "wrapped whole";
}

TEST(GeneratedFakes, DirectAndSafecallOperations) {
  TFakeIShapeList List;
  List.Results.Area = 2.5;
  EXPECT_EQ(List.Area(), 2.5) << "direct: the result returned";
  List.Results.Area_13 = 4.0;
  Double A = 0;
  EXPECT_EQ(List.Area_13(&A), S_OK);
  EXPECT_EQ(A, 4.0);
  List.On.GetState_Point = [](Integer I) { return TCoordPoint{I, -I}; };
  EXPECT_EQ(List.GetState_Point(3).y, -3);
  List.Results.CreateCopy = &List;  // a parameter named Value beside the fake's own local
  EXPECT_EQ(OleCheck(&IShape::CreateCopy, &List, WideString(u"copy")).Get(), static_cast<IShape*>(&List));
  List.Results.CreateCopy.Reset();
  List.Results.GetItem = &List;
  ComPtr<IShape> Item = OleCheck(&IShapeList::GetItem, &List, 0);
  EXPECT_EQ(Item.Get(), static_cast<IShape*>(&List));
  Item.Reset();
  List.Results.GetItem.Reset();
  EXPECT_EQ(List.FakeRefCount(), 0);
  EXPECT_EQ(List.FakeJournal().Texts(),
            (std::vector<std::string>{"Area()", "Area()", "GetState_Point(3)", "CreateCopy('copy')",
                                      "GetItem(0)"}));
}

TEST(GeneratedFakes, JournalTextsOfArraysSetsAndVarParameters) {
  TFakeIDrawing Drawing;
  TFakeIShape S1, S2;
  IShape* Shapes[] = {&S1, &S2};
  Boolean Done = true;
  Drawing.On.Draw = [](ICanvas*, std::span<IShape* const> Items, Boolean& Done) {
    Done = Items.size() == 2;
  };
  EXPECT_EQ(Drawing.Draw(nullptr, Shapes, Done), S_OK);
  int Data = 0;
  Drawing.Fill(TShapeKinds{eRound, eSlot}, eSquare, &Data, "x");
  TCoordRect R{};
  LongBool Ok = 0;
  Drawing.Bounds(R, &Ok);
  EXPECT_EQ(Drawing.FakeJournal().Texts(),
            (std::vector<std::string>{"Draw(nil, [2 items], True)",
                                      "Fill([eRound, eSlot], eSquare, out, 'x')", "Bounds(out)"}));
  auto Calls = Drawing.FakeJournal().Calls();
  EXPECT_EQ(std::any_cast<std::vector<IShape*>>(Calls[0].Args[1])[1], &S2);
}

}  // namespace
}  // namespace qw
