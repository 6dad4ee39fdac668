// The declaration compiler's C++ on the fixtures of tools/tests: slots with gaps and repeated
// names, direct and safecall operations, accessors shaped by properties, sets, overlaid records,
// constants of one unit and of a unit it uses, each in its own namespace, the fakes of all of
// them, and the wrappers of procedures that a program exports by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>

#include "base/SafeCall.h"

#include "Drawing.fakes.h"
#include "Shapes.fakes.h"
#include "Shapes.defaults.h"

// A drawing program's procedures, defined as a host program defines them: the generated
// prototypes (Drawing::host) check these signatures.
namespace {
// The Painter_ procedures below record here what they were handed, and the tests read it after a
// call. Nothing resets these between tests, so a test must make its own call before it reads one.
qw::Integer KindSeen = -1, JoinSizeSeen = 0, CountSeen = 0;
std::string NameSeen, OldSeen, ModeSeen;
qw::WideString NoteSeen;
qw::Shapes::TFakeIShape HostShape;
bool NextShapeSawNil = false;
}  // namespace

extern "C" {
qw::Boolean Painter_GetVisible() { return false; }
qw::Integer Painter_GetKind() { return qw::Shapes::eSlot; }
void Painter_SetKind(qw::Integer Kind) { KindSeen = Kind; }
/// Fills the whole buffer and leaves no terminating zero.
void Painter_ShapeName(qw::Integer Index, qw::AnsiChar* Result, qw::Integer BufferSize) {
  // Index becomes one repeated digit, so 4 fills the buffer with '4'. This holds for 0 to 9;
  // larger numbers run on into other characters.
  std::memset(Result, '0' + Index, std::size_t(BufferSize));
}
void Painter_Join(const qw::AnsiChar* A, const qw::AnsiChar* B, qw::AnsiChar* Result, qw::Integer BufferSize) {
  // The size is recorded because the wrapper computes it. snprintf counts the closing zero in it,
  // so a size of 5 leaves room for four characters.
  JoinSizeSeen = BufferSize;
  std::snprintf(Result, std::size_t(BufferSize), "%s+%s", A, B);
}
qw::Boolean Painter_Rename(const qw::AnsiChar* Proposed, qw::AnsiChar* Name, qw::AnsiChar* Old,
                           qw::Integer BufferSize) {
  // Both texts are recorded before either buffer is written, so the tests see what came in. Old
  // must then be filled before Name is overwritten, or it would receive the proposed name.
  NameSeen = Name;
  OldSeen = Old;
  std::snprintf(Old, std::size_t(BufferSize), "%s", Name);
  std::snprintf(Name, std::size_t(BufferSize), "%s", Proposed);
  return true;
}
void Painter_Count(qw::Integer* N, qw::WideString& Note) {
  // The incoming values are read first, since both parameters are changed in place afterwards.
  CountSeen = *N;
  NoteSeen = Note;
  *N = 3;
  Note += u"!";
}
void Painter_Title(qw::WideString& Result) { Result = u"Board"; }
void Painter_FirstShape(qw::Shapes::IShape** Result) {
  // The caller takes over this reference. Without the AddRef, the caller's later release would
  // take back a reference that was not handed out.
  HostShape.AddRef();
  *Result = &HostShape;
}
void Painter_NextShape(qw::Shapes::IShape** Shape) {
  // Must be read before the pointer is replaced. The old pointer is overwritten without a Release,
  // so a reference still held in it would be lost here.
  NextShapeSawNil = *Shape == nullptr;
  HostShape.AddRef();
  *Shape = &HostShape;
}
qw::Integer Painter_CanvasOf(const qw::AnsiChar* Path, qw::Integer Flags, const qw::AnsiChar* Mode) {
  // Mode is kept for the tests, while the result combines the other two arguments: "abc" with
  // Flags 2 gives 3 + 10 * 2 = 23.
  ModeSeen = Mode;
  return qw::Integer(std::strlen(Path)) + 10 * Flags;
}
// Answers for two wrappers, Label and Measure. strlen needs a real pointer, so a null text has to
// become an empty one before it gets here.
qw::Integer Painter_Measure(const qw::AnsiChar* Text) { return qw::Integer(std::strlen(Text)); }
}  // extern "C"

namespace qw {

using namespace Drawing;
using namespace Shapes;

namespace {

TEST(GeneratedDeclarations, VirtualFunctionsSitAtTheDeclaredSlots) {
  std::vector<std::string> Errors;
  idl::CheckSlots_Shapes(Errors);
  idl::CheckSlots_Drawing(Errors);
  // gtest evaluates the streamed message only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  // The check itself: a few slots read straight from the member pointers.
  EXPECT_EQ(idl::VirtualSlotOf(&IShape::GetState_Kind), 3);
  // The gap in the declaration is filled by a virtual function of its own. Without it Clear and
  // all that follows would move up one slot.
  EXPECT_EQ(idl::VirtualSlotOf(&IShape::Reserved_6), 6);
  EXPECT_EQ(idl::VirtualSlotOf(&IShape::Clear), 7);
  // A repeated name gets its slot number as a suffix, so the child's new operation does not hide
  // or override the inherited Area at slot 5.
  EXPECT_EQ(idl::VirtualSlotOf(&IShapeList::Area_13), 13) << "a new slot, not IShape::Area";
  EXPECT_EQ(idl::VirtualSlotOf(&IShapeList::Area), 5);
  EXPECT_EQ(idl::VirtualSlotOf(&IDrawing::Draw), 17);
  std::vector<std::string> Wrong;
  // A wrong number is passed on purpose, 8 for a function at 7, to show that the check reports a
  // mismatch and does not just stay silent.
  idl::CheckSlot(Wrong, "IShape.Clear", idl::VirtualSlotOf(&IShape::Clear), 8);
  EXPECT_EQ(Wrong, std::vector<std::string>{"IShape.Clear is at slot 7, declared at 8"});
}

TEST(GeneratedDeclarations, MetadataDescribesSlotsPropertiesAndSignatures) {
  const idl::TInterfaceDesc& Shape = idl::Desc_IShape;
  EXPECT_EQ(Shape.FirstSlot, 3);
  // The count includes the three slots before FirstSlot: 3 + 10 operations = 13. That is why a
  // child's first new operation lands on slot 13.
  EXPECT_EQ(Shape.SlotCount, 13);
  ASSERT_EQ(Shape.Ops.size(), 10u);
  // Ops is in slot order and holds the gap too, so an index is the slot less 3: Ops[3] is slot 6,
  // the reserved one, and Ops[5] is slot 8.
  EXPECT_TRUE(Shape.Ops[3].IsReserved());
  EXPECT_EQ(Shape.Ops[5].Conv, idl::TCallConv::Safecall) << "CreateCopy [safecall]";
  EXPECT_EQ(Shape.Ops[2].Conv, idl::TCallConv::Direct);
  // Asked for in lower case, because the lookup by name ignores case.
  const idl::TOperationDesc* Set = Shape.FindOp("setstate_kind");
  ASSERT_NE(Set, nullptr);
  ASSERT_EQ(Set->Params.size(), 1u);
  EXPECT_STREQ(Set->Params[0].TypeName, "TShapeKind");
  EXPECT_EQ(Set->Params[0].Mode, idl::TParamMode::Const);
  ASSERT_EQ(Shape.Props.size(), 3u);
  EXPECT_STREQ(Shape.Props[1].Name, "Point");
  EXPECT_STREQ(Shape.Props[1].Getter, "GetState_Point");
  EXPECT_EQ(Shape.Props[1].IndexCount, 1);
  // A property that can only be read has a null setter, so code walking the properties must test
  // for it.
  EXPECT_EQ(Shape.Props[2].Setter, nullptr);
  EXPECT_TRUE(idl::Desc_IShapeList.Props[1].IsDefault);
  EXPECT_EQ(idl::Desc_IShapeList.FindOp("Area")->Slot, 13) << "the child's own operation first";
  EXPECT_TRUE(idl::Desc_IDrawing.InheritsFrom(idl::Desc_IShape));

  const idl::TOperationDesc* Draw = idl::Desc_IDrawing.FindOp("Draw");
  // An open array is described as one parameter whose TypeName is that of its elements.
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
  // Both views are listed one after the other: fields 0 to 3 are the first, 4 to 7 the second.
  // With four bytes a field, the last of each sits at offset 12 of the 16 bytes.
  ASSERT_EQ(Rect.Fields.size(), 8u);
  EXPECT_EQ(Rect.Fields[4].Offset, Rect.Fields[0].Offset) << "x1 overlays left";
  EXPECT_EQ(Rect.Fields[7].Offset, 12);
  const idl::TRecordDesc& Name = idl::Unit_Shapes.Records[2];
  // Size is that of the whole array, 16 elements of one byte, and not of one element. Offset 1
  // shows that no padding follows the first field.
  EXPECT_EQ(Name.Fields[1].Count, 16);
  EXPECT_EQ(Name.Fields[1].Offset, 1);
  EXPECT_EQ(Name.Fields[1].Size, 16);
}

TEST(GeneratedDeclarations, ConstantsAndSets) {
  // These are checked while compiling, so a wrong constant stops the build before any test runs.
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
  // A set constant is described by its raw bytes, one bit for each value. The four lowest bits
  // make 0x0f, the set of all kinds below.
  EXPECT_EQ(U.FindConst("cRoundish")->Text, cRoundish.ToBytes());
  EXPECT_EQ(U.FindConst("cAllKinds")->Text, "\x0f");
  EXPECT_EQ(U.FindConst("cTolerance")->Int, 50);
  // Needs the 64-bit field: as a signed 32-bit number this mask would turn negative.
  EXPECT_EQ(U.FindConst("cBigMask")->Int, 0x80000000ll);
  EXPECT_EQ(U.FindConst("cDefaultKind")->Int, eRound);
  // The description holds the wide text as UTF-8. The literal is split before the last letter
  // because "e" is a hex digit and would otherwise be read as part of the \x9f escape.
  EXPECT_EQ(U.FindConst("cWide")->Text,
            "Gr\xc3\xb6\xc3\x9f"
            "e");
  EXPECT_STREQ(idl::Enum_TShapeKind.Texts[1], "Round");
  EXPECT_STREQ(idl::Enum_TShapeKind.Texts[0], "eNoShape") << "a value without a text shows its name";
  EXPECT_STREQ(idl::Enum_TShapeLayer.Texts[3], "Top Overlay Of The Board") << "wrapped whole";
}

TEST(GeneratedFakes, DirectAndSafecallOperations) {
  TFakeIShapeList List;
  // Results holds a fixed answer for an operation, On a function that computes one. Either way the
  // call is written to the journal.
  List.Results.Area = 2.5;
  EXPECT_EQ(List.Area(), 2.5) << "direct: the result returned";
  List.Results.Area_13 = 4.0;
  Double A = 0;
  // A safecall operation returns a status and hands its result back through the pointer, unlike
  // the direct Area above.
  EXPECT_EQ(List.Area_13(&A), S_OK);
  EXPECT_EQ(A, 4.0);
  List.On.GetState_Point = [](Integer I) { return TCoordPoint{I, -I}; };
  EXPECT_EQ(List.GetState_Point(3).y, -3);
  List.Results.CreateCopy = &List;  // a parameter named Value beside the fake's own local
  EXPECT_EQ(OleCheck(&IShape::CreateCopy, &List, WideString(u"copy")).Get(), static_cast<IShape*>(&List));
  // The list was set as its own answer, so this and the GetItem answer must be cleared before the
  // count checked below can be 0.
  List.Results.CreateCopy.Reset();
  List.Results.GetItem = &List;
  ComPtr<IShape> Item = OleCheck(&IShapeList::GetItem, &List, 0);
  EXPECT_EQ(Item.Get(), static_cast<IShape*>(&List));
  Item.Reset();
  List.Results.GetItem.Reset();
  EXPECT_EQ(List.FakeRefCount(), 0);
  // Area_13 is logged under its declared name, so the two different operations both read "Area()".
  EXPECT_EQ(List.FakeJournal().Texts(),
            (std::vector<std::string>{"Area()", "Area()", "GetState_Point(3)", "CreateCopy('copy')", "GetItem(0)"}));
}

TEST(GeneratedFakes, JournalTextsOfArraysSetsAndVarParameters) {
  TFakeIDrawing Drawing;
  TFakeIShape S1, S2;
  IShape* Shapes[] = {&S1, &S2};
  Boolean Done = true;
  Drawing.On.Draw = [](ICanvas*, std::span<IShape* const> Items, Boolean& Done) { Done = Items.size() == 2; };
  EXPECT_EQ(Drawing.Draw(nullptr, Shapes, Done), S_OK);
  int Data = 0;
  Drawing.Fill(TShapeKinds{eRound, eSlot}, eSquare, &Data, "x");
  TCoordRect R{};
  LongBool Ok = 0;
  Drawing.Bounds(R, &Ok);
  EXPECT_EQ(Drawing.FakeJournal().Texts(),
            (std::vector<std::string>{"Draw(nil, [2 items], True)", "Fill([eRound, eSlot], eSquare, out, 'x')",
                                      "Bounds(out)"}));
  // The journal keeps the arguments themselves as well as their texts. any_cast throws unless the
  // type matches exactly, and an open array is kept as a vector.
  auto Calls = Drawing.FakeJournal().Calls();
  EXPECT_EQ(std::any_cast<std::vector<IShape*>>(Calls[0].Args[1])[1], &S2);
}

/// Finds the procedures above by name; Painter_Raw is missing.
void* PainterLookup(const char* Name) {
  // The keys are views of string literals, which live as long as the program, so the map may keep
  // them without copying.
  static const std::map<std::string_view, void*> Procs = {
      {"Painter_GetVisible", reinterpret_cast<void*>(&Painter_GetVisible)},
      {"Painter_GetKind", reinterpret_cast<void*>(&Painter_GetKind)},
      {"Painter_SetKind", reinterpret_cast<void*>(&Painter_SetKind)},
      {"Painter_ShapeName", reinterpret_cast<void*>(&Painter_ShapeName)},
      {"Painter_Join", reinterpret_cast<void*>(&Painter_Join)},
      {"Painter_Rename", reinterpret_cast<void*>(&Painter_Rename)},
      {"Painter_Count", reinterpret_cast<void*>(&Painter_Count)},
      {"Painter_Title", reinterpret_cast<void*>(&Painter_Title)},
      {"Painter_FirstShape", reinterpret_cast<void*>(&Painter_FirstShape)},
      {"Painter_NextShape", reinterpret_cast<void*>(&Painter_NextShape)},
      {"Painter_CanvasOf", reinterpret_cast<void*>(&Painter_CanvasOf)},
      {"Painter_Measure", reinterpret_cast<void*>(&Painter_Measure)}};
  auto It = Procs.find(Name);
  // Null tells the binder that a procedure is missing, which leaves its slot empty.
  return It == Procs.end() ? nullptr : It->second;
}

// A manual procedure has its slot, in the host's types, and no wrapper.
static_assert(std::is_same_v<decltype(PainterSlots.Painter_Raw), void (*)(AnsiChar*, Integer)>);

TEST(GeneratedProcedures, WithoutTheProceduresEveryWrapperAnswersItsDefault) {
  // Binding without a lookup still counts as bound, with no procedures found. The host above
  // answers differently, False and eSlot, so the defaults below cannot come from it.
  BindPainterProcedures(nullptr);
  EXPECT_TRUE(PainterBound());
  EXPECT_EQ(PainterBoundCount(), 0);
  EXPECT_TRUE(GetVisible());
  EXPECT_EQ(GetKind(), eRound);
  SetKind(eSlot);
  EXPECT_EQ(ShapeName(1), "");
  EXPECT_EQ(Join("a", "b"), "");
  AnsiString Name = "name", Old = "old";
  EXPECT_FALSE(Rename("new", Name, Old));
  EXPECT_EQ(Name + Old, "nameold") << "texts unchanged";
  Integer N = 5;
  WideString Note = u"x";
  // The presets are written whether or not there is a procedure to call, so 5 becomes -1 and "x"
  // becomes "none".
  Count(N, Note);
  EXPECT_EQ(N, -1) << "the presets stand";
  EXPECT_EQ(Note, u"none");
  EXPECT_EQ(Title(), u"");
  EXPECT_FALSE(FirstShape());
  TFakeIShape Kept;
  ComPtr<IShape> Shape(&Kept);
  NextShape(Shape);
  EXPECT_EQ(Shape.Get(), &Kept) << "an out interface is left alone";
  Shape.Reset();
  EXPECT_EQ(CanvasOf("p"), -1);
  EXPECT_EQ(Label("abc") + Measure("abc"), 0);
  // The slots are shared by the whole program. The tests here clear them at the end so that the
  // next one starts unbound.
  ClearPainterProcedures();
  EXPECT_FALSE(PainterBound());
}

TEST(GeneratedProcedures, TheProceduresAreFoundByTheirHostNames) {
  auto Names = PainterProcedureNames();
  // Painter_Raw is among the names although it has no wrapper, which makes 13 names but 12
  // procedures found.
  ASSERT_EQ(Names.size(), 13u) << "Label and Measure share Painter_Measure";
  EXPECT_STREQ(Names[0], "Painter_GetVisible");
  EXPECT_STREQ(Names[11], "Painter_Measure");
  BindPainterProcedures(&PainterLookup);
  EXPECT_EQ(PainterBoundCount(), 12);
  EXPECT_EQ(PainterSlots.Painter_Raw, nullptr);
  EXPECT_FALSE(GetVisible());
  EXPECT_EQ(GetKind(), eSlot) << "an enumeration crosses as Integer";
  SetKind(eSquare);
  EXPECT_EQ(KindSeen, Integer(eSquare));
  EXPECT_EQ(Label("abc"), 3);
  EXPECT_EQ(Measure(nullptr), 0) << "nil crosses as ''";
  EXPECT_EQ(CanvasOf("abc"), 3);
  EXPECT_EQ(ModeSeen, "rw") << "a default argument";
  EXPECT_EQ(CanvasOf("abc", 2, "r"), 23);
  EXPECT_EQ(ModeSeen, "r");
  EXPECT_EQ(Title(), u"Board");
  ClearPainterProcedures();
}

TEST(GeneratedProcedures, TextsGoBothWaysAndAreCutInsideTheirBuffers) {
  BindPainterProcedures(&PainterLookup);
  EXPECT_EQ(ShapeName(4), AnsiString(std::size_t(cNameSize - 1), '4'))
      << "an answer without its zero still ends inside the buffer";
  // The whole text needs six characters with its zero and the buffer has five, so the last letter
  // is cut.
  EXPECT_EQ(Join("ab", "cd"), "ab+c");
  EXPECT_EQ(JoinSizeSeen, 5) << "the size computed from the texts";
  AnsiString Name = "old-name-too-long", Old = "stale";
  EXPECT_TRUE(Rename("new", Name, Old));
  EXPECT_EQ(NameSeen, "old-nam") << "a var text goes in, cut to the buffer";
  EXPECT_EQ(OldSeen, "") << "an out text starts empty";
  EXPECT_EQ(Name, "new");
  EXPECT_EQ(Old, "old-nam");
  ClearPainterProcedures();
}

TEST(GeneratedProcedures, PresetsAndManagedAnswers) {
  BindPainterProcedures(&PainterLookup);
  Integer N = 5;
  WideString Note = u"x";
  Count(N, Note);
  EXPECT_EQ(CountSeen, -1) << "the host sees the presets";
  EXPECT_EQ(NoteSeen, u"none");
  EXPECT_EQ(N, 3);
  EXPECT_EQ(Note, u"none!");

  ComPtr<IShape> First = FirstShape();
  EXPECT_EQ(First.Get(), static_cast<IShape*>(&HostShape));
  // The host added one reference and the wrapper takes it over. If it added its own, this would be
  // 2 and the shape would not get back to 0 below.
  EXPECT_EQ(HostShape.FakeRefCount(), 1) << "the reference the host handed over";
  TFakeIShape Old;
  ComPtr<IShape> Next(&Old);
  NextShape(Next);
  EXPECT_TRUE(NextShapeSawNil) << "the old reference is released before the call";
  EXPECT_EQ(Old.FakeRefCount(), 0);
  EXPECT_EQ(Next.Get(), static_cast<IShape*>(&HostShape));
  First.Reset();
  Next.Reset();
  EXPECT_EQ(HostShape.FakeRefCount(), 0);
  ClearPainterProcedures();
}

}  // namespace
}  // namespace qw

// What an implementation does not override of the default implementations: a safecall operation
// fails with E_NOTIMPL, a direct one answers zero; what it overrides, at any level, is called.
namespace {

// Overrides one operation of the list beside the three methods of the base interface; the rest
// comes from the default implementation. The fixed counts of 1 mean that a release does not delete
// it, which lets the test keep it on the stack.
class TCountingList final : public qw::Shapes::TDefaultImpl_IShapeList<qw::Shapes::IShapeList> {
public:
  qw::HRESULT QueryInterface(const qw::GUID&, void** Obj) override {
    *Obj = nullptr;
    // A failed query must also leave a null pointer, as COM requires of it.
    return qw::E_NOINTERFACE;
  }
  qw::Integer AddRef() override { return 1; }
  qw::Integer Release() override { return 1; }
  qw::HRESULT GetCount(qw::Integer* Result) override {
    *Result = 3;
    return qw::S_OK;
  }
};

TEST(QwidlDefaults, UnimplementedOperationsFailOrAnswerZero) {
  TCountingList List;
  // The calls go through the interface, as a client's would, so they reach the overrides by
  // virtual dispatch.
  qw::Shapes::IShapeList& I = List;
  qw::Integer Count = 0;
  EXPECT_EQ(I.GetCount(&Count), qw::S_OK);
  EXPECT_EQ(Count, 3);
  // A direct operation has no status to report a failure with, so a caller cannot tell this zero
  // from a real answer.
  EXPECT_EQ(I.Area(), 0.0);
  qw::Double Area = 0;
  EXPECT_EQ(I.Area_13(&Area), qw::E_NOTIMPL);
  qw::Shapes::IShape* Copy = &List;
  EXPECT_EQ(I.CreateCopy(u"copy", &Copy), qw::E_NOTIMPL);
}

}  // namespace
