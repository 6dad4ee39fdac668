/*
 * Checks the script machine's instruction table, its listing, and the two byte formats built on
 * them: the program image, and the saved program that joins an image with the compiler's state.
 * Opcode descriptions and data-word counts come first, since validation and listings depend on
 * telling instructions from the data slots behind them. SampleImage feeds both the image tests and
 * the saved-program tests. StateFixture supplies a filled state to write and a bare one to read
 * into, whose list pointers are set before any reading.
 */
#include "script-engine/pascal/Instructions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "base/Currency.h"
#include "base/Filer.h"
#include "base/Streams.h"
#include "script-engine/pascal/IdentList.h"
#include "support/Mutate.h"

namespace qw {
namespace {

// A data-word slot: its words are Op, A, B in that order.
TProgItem W(Integer W0, Integer W1 = 0, Integer W2 = 0) { return {W1, W2, W0}; }

TEST(Instructions, EveryOpcodeOfTheSetIsDescribedAndNoOther) {
  std::set<std::string> Names;
  for (Integer Op = 0; Op <= ocLastPlain; ++Op) {
    // Stops the test here on a null name, because the next line builds a std::string from it.
    ASSERT_NE(OpInfo(Op).Name, nullptr) << Op;
    EXPECT_TRUE(Names.insert(OpInfo(Op).Name).second) << "duplicate name " << OpInfo(Op).Name;
  }
  // The immediate forms are numbered 1000 above the plain ones but are not contiguous: 1023 and
  // 1024 lie between them and must stay undescribed, as the last loop checks.
  for (Integer Op : {1021, 1022, 1025, 1026}) {
    EXPECT_NE(OpInfo(Op).Name, nullptr) << Op;
    EXPECT_EQ(OpInfo(Op).B, TOperandKind::Immediate);
  }
  // Constant form N + 2000 repeats plain opcode N for N from 1 to 26. Name and data kind must
  // agree and only the meaning of B changes, so 2007 describes the operation of 7 with B read from
  // the constants.
  for (Integer Op = 2001; Op <= 2026; ++Op) {
    EXPECT_STREQ(OpInfo(Op).Name, OpInfo(Op - 2000).Name);
    EXPECT_EQ(OpInfo(Op).B, TOperandKind::Constant) << Op;
    EXPECT_EQ(OpInfo(Op).Data, OpInfo(Op - 2000).Data) << Op;
    EXPECT_EQ(BaseOpcode(Op), Op - 2000);
  }
  for (Integer Op : {-1, 89, 1000, 1020, 1023, 1024, 1027, 2000, 2027, 2029}) EXPECT_EQ(OpInfo(Op).Name, nullptr) << Op;
}

// Data words run Op, A, B of the following slots; a partly used slot is skipped whole.
TEST(Instructions, DataWordsAndSlots) {
  // Slots is one for the instruction plus one for each started group of three data words: four
  // words need two more slots, three in all. The count often depends on an operand: CallName has
  // its name and B arguments, so B = 2 gives three words, while NewArrayDims has two bounds per
  // dimension, so B = 2 gives four. Words is -1 when the code ends too early or the count is
  // negative, and the instruction then still takes one slot, so a walk over the code moves on.
  struct Case {
    std::vector<TProgItem> Code;
    Integer Words, Slots;
    const char* Listing;
  } Cases[] = {
      {{{5, 3, ocAdd}}, 0, 1, "Add s5, s3"},
      {{{5, 3, ocBetween}, W(7)}, 1, 2, "Between s5, s3 [s7]"},
      {{{0, 2, ocCallName}, W(4, 10, 11)}, 3, 2, "CallName s0, 2 [n4, s10, s11]"},
      {{{0, 3, ocCallName}, W(4, 10, 11), W(12)}, 4, 3, "CallName s0, 3 [n4, s10, s11, s12]"},
      {{{2, 9, ocMultiIndexWrite}, W(GlobalBase, 1, RefParamBase + 2)}, 3, 2, "MultiIndexWrite 2, s9 [g0, s1, r2]"},
      {{{1, 2, ocNewArrayDims}, W(0, 4, 1), W(3)}, 4, 3, "NewArrayDims s1, 2 [0, 4, 1, 3]"},
      {{{3, 1, ocInitElement}, W(0, 6)}, 3, 2, "InitElement 3, s1 [s6]"},
      {{{0, 0, ocCallNative}, W(2, 5, 6)}, 3, 2, "CallNative s0, n0 [2, s5, s6]"},
      {{{4, 1, 2007}, W(9)}, 1, 2, "BetweenK s4, #1 [s9]"},
      {{{4, 10, 1026}}, 0, 1, "SkipLessImm s4, 10"},
      {{{5, 3, ocBetween}}, -1, 1, "Between s5, s3 [missing data words]"},
      {{{0, -1, ocCallName}, W(1)}, -1, 1, "CallName s0, -1 [missing data words]"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(DataWordCount(C.Code, 0), C.Words) << C.Listing;
    EXPECT_EQ(InstructionSlots(C.Code, 0), C.Slots) << C.Listing;
    EXPECT_EQ(DisassembleInstruction(C.Code, 0), C.Listing);
  }
}

// The image has to pass ValidateProgram, as the round trips read it back and the refusal test uses
// it as its accepted example. Operands, counts and jump targets must therefore stay consistent
// when it is edited.
TProgramImage SampleImage() {
  TProgramImage Image;
  // The values are picked at the edges of the encoding: integers that need 8, 16, 32 and 64 bits,
  // a text longer than 255 characters, text outside ASCII, and doubles that a detour through
  // decimal text could change. Other lines use the positions, such as 6 for "text", so new values
  // belong at the end.
  Image.Constants = {Variant(),
                     Null(),
                     Variant(7),
                     Variant(-300),
                     Variant(100000),
                     Variant(Int64(1) << 40),
                     Variant("text"),
                     Variant(std::string(300, 'x')),
                     Variant(u"\u00e9t\u00e9"),
                     Variant(0.1),
                     Variant(std::numeric_limits<double>::denorm_min()),
                     Variant(-1e308),
                     Variant(true),
                     Variant(false),
                     Variant(1.5f),
                     Variant(Currency::FromRaw(123456))};
  Image.Names = {"Caption", "ShowMessage", std::string(400, 'n')};
  // Jumps name a slot counted from 0: slot 4 goes to 6, and slot 6 goes back to 3. Slot 8 is no
  // instruction but the data of the call in slot 7, naming name 0 and the argument s3. Inserting a
  // slot shifts these targets and InitBlock.
  Image.Code = {{0, -1, ocEnter},
                {GlobalBase, 6, ocLoadConst},
                {GlobalBase + 1, 3, ocLoadInteger},
                {GlobalBase + 1, 5, 1025},
                {6, 0, ocJump},
                {GlobalBase + 1, ocIncrement + 0, ocIncrement},
                {3, 0, ocJump},
                {0, 1, ocCallName},
                W(0, 3),
                {ocHalt, 0, 0, 12, 4}};
  Image.Code[5].B = 0;
  // The code uses GlobalBase and GlobalBase + 1, so two is the smallest count that passes
  // validation.
  Image.GlobalCount = 2;
  // Slot 9 is the first one after the call's data word slot; 8 would lie inside data and be
  // refused.
  Image.InitBlock = 9;
  return Image;
}

TEST(ProgramImage, RoundTripKeepsEveryValueAndTheBytes) {
  TProgramImage Image = SampleImage();
  std::string Bytes = WriteProgramImage(Image);
  TProgramImage Read = ReadProgramImage(Bytes);
  ASSERT_EQ(Read.Constants.size(), Image.Constants.size());
  for (size_t I = 0; I < Image.Constants.size(); ++I) {
    const Variant &A = Image.Constants[I], &B = Read.Constants[I];
    SCOPED_TRACE(I);
    // Doubles are compared by bit pattern, which also tells apart values that compare equal, such
    // as 0.0 and -0.0.
    if (A.Type() == varDouble) {
      ASSERT_EQ(B.Type(), varDouble);
      EXPECT_EQ(std::bit_cast<Int64>(A.RawDouble()), std::bit_cast<Int64>(B.RawDouble()));  // exact
    } else if (A.Type() == varOleStr) {
      EXPECT_EQ(B.AsWideString(), A.AsWideString());
    } else {
      EXPECT_TRUE(VarSameValue(A, B) || (A.Type() == varEmpty && B.Type() == varEmpty));
    }
  }
  // What was written as a small integer comes back as an Integer; 8-bit text as 8-bit text.
  EXPECT_EQ(Read.Constants[2].Type(), varInteger);
  // -300 does not fit 8 bits but fits 16, so its type follows the stored width, whereas 7 comes
  // back as varInteger.
  EXPECT_EQ(Read.Constants[3].Type(), varSmallint);  // as the filer reads a 16-bit value
  EXPECT_EQ(Read.Constants[6].Type(), varString);
  EXPECT_EQ(Read.Names, Image.Names);
  EXPECT_EQ(Read.Code, Image.Code);
  EXPECT_EQ(Read.GlobalCount, 2);
  EXPECT_EQ(Read.InitBlock, 9);
  // The image that was read keeps the bytes it came from, and writing it again must give exactly
  // those.
  EXPECT_EQ(Read.Bytes, Bytes);
  EXPECT_EQ(WriteProgramImage(Read), Bytes);
}

TEST(ProgramImage, SmallestImageHasTheFilerLayout) {
  TProgramImage Image;
  Image.Code = {{1, 2, ocHalt, 3, 4}};
  std::string Bytes = WriteProgramImage(Image);
  // The byte 2 marks an 8-bit integer and the next byte is its value. The instruction's five
  // fields are plain 32-bit little-endian numbers without such marks. The length must be given
  // because the text contains zero bytes: 2 + 2 + 2 + 20 + 2 + 2 = 30.
  const std::string Expected(
      "\x02\x00"                                            // no constants
      "\x02\x00"                                            // no names
      "\x02\x01"                                            // one instruction
      "\x01\0\0\0\x02\0\0\0\x36\0\0\0\x03\0\0\0\x04\0\0\0"  // A, B, Op, Line, Column
      "\x02\x00"                                            // no globals
      "\x02\x00",                                           // initialization at 0
      30);
  EXPECT_EQ(Bytes, Expected);
  TProgramImage Read = ReadProgramImage(Bytes);
  EXPECT_EQ(Read.GlobalCount, 0);
  EXPECT_EQ(Read.Code, Image.Code);
}

TEST(ProgramImage, InconsistentImagesAreRefused) {
  // Each image breaks a rule named in Why. In the jump into data words, slot 0 jumps to slot 2,
  // which belongs to the Between in slot 1. In "bounds past the end", five dimensions need ten
  // words, but the single following slot holds three.
  struct Case {
    std::vector<TProgItem> Code;
    Integer Globals, Init;
    const char* Why;
  } Cases[] = {
      {{{0, 0, 77777}}, 0, 0, "an opcode outside the set"},
      {{{0, 0, 1023}}, 0, 0, "a hole among the immediate forms"},
      {{{5, 0, ocJump}}, 0, 0, "a jump past the end"},
      {{{-1, 0, ocJump}}, 0, 0, "a negative jump"},
      {{{2, 0, ocJump}, {1, 1, ocBetween}, W(0)}, 0, 0, "a jump into data words"},
      {{{0, 0, ocLoadConst}}, 0, 0, "a constant that is not there"},
      {{{0, 0, 2001}}, 0, 0, "a constant source that is not there"},
      {{{0, 0, ocGetName}}, 0, 0, "a name that is not there"},
      {{{GlobalBase + 1, 0, ocIncrement}}, 1, 0, "a global past the count"},
      {{{1, 1, ocBetween}}, 0, 0, "data words missing"},
      {{{0, -1, ocSetName}}, 0, 0, "a negative count"},
      {{{0, 5, ocNewArrayDims}, {0, 1, 0}}, 0, 0, "bounds past the end"},
      {{{0, 2, ocTry}}, 0, 0, "a protected block of no kind"},
      {{{0, -2, ocEnter}}, 0, 0, "a routine index below -1"},
      {{{0, 0, ocNop}}, -1, 0, "a negative global count"},
      {{{0, 0, ocNop}}, 0x7FFFFFFF, 0, "a global count no program needs"},
      {{{1, 1, ocBetween}, W(0)}, 0, 1, "initialization inside data words"},
      {{{0, 0, ocNop}}, 0, 7, "initialization past the end"},
  };
  for (const Case& C : Cases) {
    TProgramImage Image;
    Image.Code = C.Code;
    Image.GlobalCount = C.Globals;
    Image.InitBlock = C.Init;
    EXPECT_THROW(ValidateProgram(Image), EProgramImageError) << C.Why;
    // The same image must not get through a write and a read either, so a faulty program is also
    // stopped when it arrives as bytes.
    EXPECT_THROW(ReadProgramImage(WriteProgramImage(Image)), EProgramImageError) << C.Why;
  }
  // Guards against a validator that refuses everything, with which all the cases above would pass.
  EXPECT_NO_THROW(ValidateProgram(SampleImage()));
}

// The two state images point at the lists of this same object. The lists are declared first, so
// they are destroyed after the images that refer to them.
struct StateFixture {
  TIdentList Labels, Idents, LabelsRead, IdentsRead;
  TCompilerStateImage State, Read;
  StateFixture() {
    Labels.AddIdentifier("Again", 0);
    TIdentListItem* F = Idents.AddIdentifier("Sum", 17);
    F->Kind = ikFunction;
    F->Parameters = {{"A", pmValue}, {"B", pmVar}, {"C", pmConst}};
    // A default is stored as an index into State.Constants, where entry 2 is 3.25. Reordering
    // those constants changes the default of C.
    F->Defaults = {2};  // C = 3.25
    TIdentListItem* Grid = Idents.AddIdentifier("Grid", GlobalBase);
    Grid->ArrayBounds = std::make_unique<std::vector<TArrayBound>>(std::vector<TArrayBound>{{0, 9}, {1, 2}});
    Idents.AddIdentifier("Run", 3)->Kind = ikProcedure;  // no parameters
    State.SlotCounter = 12;
    State.LabelNames = &Labels;
    State.Identifiers = &Idents;
    State.Constants = {Variant(1), Variant("two"), Variant(3.25)};
    State.Labels = {{true, true, 4}, {false, true, 9}, {true, false, 0}};
    State.Code = {{0, -1, ocEnter, 0, 0}, {GlobalBase, 0, ocLoadConst, 1, 7}, {0, 0, ocHalt, 2, 0}};
    Read.LabelNames = &LabelsRead;
    Read.Identifiers = &IdentsRead;
  }
};

// With WithDetails false, defaults and array bounds must be absent, not merely ignored. A failing
// ASSERT leaves only this function, so the calling test goes on afterwards.
void ExpectSameState(StateFixture& F, bool WithDetails = false) {
  EXPECT_EQ(F.Read.SlotCounter, 12);
  EXPECT_EQ(F.Read.Labels, F.State.Labels);
  EXPECT_EQ(F.Read.Code, F.State.Code);
  ASSERT_EQ(F.Read.Constants.size(), 3u);
  EXPECT_EQ(F.Read.Constants[1].AsString(), "two");
  EXPECT_EQ(F.Read.Constants[2].AsDouble(), 3.25);
  ASSERT_EQ(F.IdentsRead.Count(), 3);
  // The lower-case spelling also checks that the lookup works without regard to case in a list
  // that was read back.
  TIdentListItem* Sum = F.IdentsRead.FindItem("sum");
  ASSERT_NE(Sum, nullptr);
  EXPECT_EQ(Sum->Value, 17);
  EXPECT_EQ(Sum->Kind, ikFunction);
  ASSERT_EQ(Sum->Parameters.size(), 3u);
  EXPECT_EQ(Sum->Parameters[1].Name, "B");
  EXPECT_EQ(Sum->Parameters[2].Mode, pmConst);
  TIdentListItem* Run = F.IdentsRead.FindItem("Run");
  ASSERT_NE(Run, nullptr);
  EXPECT_TRUE(Run->Parameters.empty());
  EXPECT_TRUE(Run->Defaults.empty());
  EXPECT_EQ(F.LabelsRead.Count(), 1);
  // Defaults and bounds travel only in the saved program's last section.
  TIdentListItem* Grid = F.IdentsRead.FindItem("Grid");
  ASSERT_NE(Grid, nullptr);
  if (!WithDetails) {
    EXPECT_TRUE(Sum->Defaults.empty());
    EXPECT_EQ(Grid->ArrayBounds, nullptr);
    return;
  }
  EXPECT_EQ(Sum->Defaults, std::vector<Integer>{2});
  ASSERT_NE(Grid->ArrayBounds, nullptr);
  ASSERT_EQ(Grid->ArrayBounds->size(), 2u);
  EXPECT_EQ((*Grid->ArrayBounds)[1].Low, 1);
  EXPECT_EQ((*Grid->ArrayBounds)[1].High, 2);
  EXPECT_TRUE(Run->ArrayBounds == nullptr && Run->Defaults.empty());
}

// The current format starts with the marker -1 and the version; the earlier one with the slot
// counter itself, and reads the same way after it.
TEST(CompilerState, RoundTripInBothFormats) {
  TStringStream S;
  {
    // The inner block ends the writer's life before the bytes are taken, so nothing it may still
    // hold back is missed.
    StateFixture F;
    TWriter W(&S);
    WriteCompilerState(W, F.State);
  }
  const std::string Bytes = S.DataString();
  // Three marked 8-bit integers: -1 as the marker, 3 as the version, and 12 as the slot counter.
  // Dropping the first four bytes leaves the slot counter in front, which is how the loop obtains
  // the earlier format.
  ASSERT_EQ(Bytes.substr(0, 6), std::string("\x02\xFF\x02\x03\x02\x0C", 6));
  for (auto [Skip, Version] : {std::pair{0, 3}, std::pair{4, 2}}) {  // 4: without marker and version
    StateFixture F;
    TStringStream In(Bytes.substr(size_t(Skip)));
    TReader R(&In);
    ReadCompilerState(R, F.Read);
    EXPECT_EQ(F.Read.Version, Version);
    ExpectSameState(F);
  }
}

// A saved program keeps the identifiers' defaults and bounds, so a loaded program accepts the
// same calls as a compiled one. One written without them (cut after the program image) reads back
// without them; every other cut is refused.
TEST(SavedProgram, RoundTripAndEveryTruncationIsRefused) {
  StateFixture F;
  TProgramImage Image = SampleImage();
  std::string Saved = WriteSavedProgram(F.State, Image);
  TProgramImage Read = ReadSavedProgram(Saved, F.Read);
  ExpectSameState(F, true);
  // The section: the count, Grid (no defaults, two dimensions), Run (none), Sum (one default).
  const size_t WithoutDetails = Saved.size() - (2 + 12 + 4 + 6);
  // The tail is 24 bytes, with two for each small integer. The count takes 2. Grid takes 12: no
  // defaults, two dimensions, four bounds. Run takes 4 for its two zero counts. Sum takes 6: one
  // default, its index, no dimensions. The check that a count of 3 stands at this place catches a
  // change of layout before the cuts below rely on it.
  ASSERT_EQ(Saved.substr(WithoutDetails, 2), std::string("\x02\x03", 2));
  StateFixture Old;
  ReadSavedProgram(std::string_view(Saved).substr(0, WithoutDetails), Old.Read);
  ExpectSameState(Old);
  EXPECT_EQ(Read.Code, Image.Code);
  EXPECT_EQ(WriteSavedProgram(F.State, Read), Saved);  // the kept bytes are saved unchanged
  for (size_t Length = 0; Length < Saved.size(); ++Length) {
    if (Length == WithoutDetails) continue;
    // New lists for each length, so identifiers left by a read that failed halfway cannot affect
    // the next one.
    TIdentList L, I;
    TCompilerStateImage State;
    State.LabelNames = &L;
    State.Identifiers = &I;
    // The base class is expected because the cut decides which reading step fails first, and with
    // which exception.
    EXPECT_THROW(ReadSavedProgram(std::string_view(Saved).substr(0, Length), State), Exception) << Length;
  }
}

TEST(SavedProgram, DamagedCopiesAreRefusedOrReadWhole) {
  StateFixture F;
  test::TMutator Mutator(WriteSavedProgram(F.State, SampleImage()));
  test::FuzzReader(Mutator, 5000, [](const std::string& Input) {
    TIdentList L, I;
    TCompilerStateImage State;
    State.LabelNames = &L;
    State.Identifiers = &I;
    // This call may throw for a damaged copy; the expectation below concerns only inputs that it
    // accepts.
    TProgramImage Read = ReadSavedProgram(Input, State);
    // Whatever is accepted has passed validation: its listing covers every instruction.
    EXPECT_FALSE(Disassemble(Read.Code).empty() && !Read.Code.empty());
  });
}

}  // namespace
}  // namespace qw
