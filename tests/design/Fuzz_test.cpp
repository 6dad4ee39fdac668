// Robustness of the runtime's parsers of outside text under random and mutated inputs: every
// input is read in bounded time, results stay inside the input and the caller's buffers, and
// failures come only through the documented answers and exceptions.
#include <gtest/gtest.h>

#include <cstring>

#include "base/Streams.h"
#include "host-contract/ClientServerInterface.h"
#include "design/PCB.h"
#include "design/PCBProcs.h"
#include "runtime/Param.h"
#include "runtime/Bus.h"
#include "runtime/Numbers.h"
#include "runtime/Paths.h"
#include "runtime/Streams.h"
#include "runtime/Text.h"
#include "support/FuzzInputs.h"
#include "runtime/Startup.h"

using namespace qw;
using namespace qw::RT_ClientServerInterface;
using namespace qw::RT_PCB;
using qw::test::TFuzzInputs;
using qw::test::TStopwatch;

namespace {

const std::vector<std::string_view> ParameterPieces = {
    "|", "=", "||", "==", "|=", "=|", "Name=", "Value=", "Name", "[]", "{}", "True", "$FF", "0x10", "1.5e3"};

/// A caller's buffer of Size bytes with guard bytes behind it.
struct TGuardedBuffer {
  // Text is cut to the buffer and a zero is placed inside it: size 2 with "abc" holds "a" and the
  // zero. With size 0 nothing is written and the buffer is guard bytes alone, so a callee that
  // stores even a terminator is caught.
  explicit TGuardedBuffer(Integer ASize, std::string_view Text = {}) : Size(ASize), Bytes(size_t(ASize) + 16, '#') {
    Text.copy(Bytes.data(), std::min(Text.size(), size_t(Size)));
    if (Size > 0) Bytes[std::min(Text.size(), size_t(Size - 1))] = '\0';
  }
  // A write past Size shows up as a changed '#', within the 16 bytes kept behind the buffer.
  bool GuardIntact() const { return std::string_view(Bytes).substr(size_t(Size)) == std::string(16, '#'); }
  // The scan stops at Size, so a callee that left out the terminator does not make the guard bytes
  // part of the text.
  std::string_view Text() const { return std::string_view(Bytes.data(), strnlen(Bytes.data(), size_t(Size))); }

  Integer Size;
  std::string Bytes;
};

}  // namespace

TEST(RtlFuzz, ParameterStringsAnyTextAnyBufferSize) {
  TFuzzInputs Gen;
  const std::string Huge = "Big=" + std::string(3000, 'v') + "|Name=x";
  for (const std::string& Text : Gen.Corpus(
           {"Name=Value|Count=12|Flag=True|Real=1.5|Hex=$FF|Name=Second", "=|=|", Huge}, 2500, ParameterPieces)) {
    // Running out of time ends the loop without failing the test, so how many inputs are tried
    // depends on the machine.
    if (test::FuzzBudgetSpent()) break;
    const std::string_view Name = Gen.OneIn(3) ? std::string_view("Value") : std::string_view("Name");
    AnsiString Value;
    GetState_Parameter(Text.c_str(), Name, Value);
    EXPECT_LE(Value.size(), size_t(cMaxShortParameterValue));
    // A value that was found must be a piece of the input, copied unchanged.
    if (GetState_ParameterFromString(Text, Name, Value)) {
      EXPECT_NE(Text.find(Value), std::string::npos);
    }

    TParameterList List;
    List.SetState_FromString(Text);
    Integer I = 0;
    List.GetState_ParameterAsInteger("Count", I);
    Double D = 0;
    // A malformed real may raise EConvertError, which is an accepted answer. The integer read
    // above stands outside the try, so an exception from it fails the test.
    try {
      List.GetState_ParameterAsDouble("Real", D);
    } catch (const EConvertError&) {}
    // Size 0 has no room even for a terminator and size 1 has room for nothing else; the random
    // size falls on either side of the text's length.
    for (Integer Size : {0, 1, 2, 7, 64, Integer(Gen.Below(Text.size() + 8))}) {
      TGuardedBuffer Out(Size);
      // Success promises the complete value, so a cut one must be refused. The comparison also
      // holds the buffer reader and the list to the same choice when a name occurs twice, as Name
      // does in the first seed.
      if (GetState_ParameterPChar(Text.c_str(), Name, Out.Bytes.data(), Size)) {
        EXPECT_EQ(AnsiString(Out.Text()), List.GetState_ParameterByName(Name)->Value);
      }
      EXPECT_TRUE(Out.GuardIntact());

      TGuardedBuffer State(Size, Text);
      // Copied, because Text() is a view of the very buffer the next call may change.
      const std::string Before(State.Text());
      // A refused change must leave the old text as it was, not half rewritten. The new value is
      // mutated too and may itself contain separators.
      if (!SetState_Parameter(State.Bytes.data(), Size, Name, Gen.Mutate("New|Value=", ParameterPieces))) {
        EXPECT_EQ(State.Text(), Before);
      }
      EXPECT_TRUE(State.GuardIntact());
      SetState_RemoveParameter(State.Bytes.data(), Size, "Count");
      EXPECT_TRUE(State.GuardIntact());
      // Only a successful write is compared; after a refusal just the guard bytes are checked.
      if (List.GetState(State.Bytes.data(), Size)) {
        EXPECT_EQ(State.Text(), List.GetState_ToString());
      }
      EXPECT_TRUE(State.GuardIntact());
    }
    // With both separators gone, the encoded text can be carried as one value inside another
    // parameter string.
    const AnsiString Encoded = EncodeParameterString(Text);
    EXPECT_EQ(Encoded.find_first_of("|="), AnsiString::npos);
  }
  Finalize_Rt_Param();
}

namespace {

/// The masks' definition; an empty mask takes every text.
bool ReferenceMatch(std::string_view Mask, std::string_view Text, bool CaseSensitive) {
  return Mask.empty() || qw::test::ReferenceWildcardMatch(Mask, Text, CaseSensitive);
}

}  // namespace

TEST(RtlFuzz, WildcardMasksMatchByDefinitionInBoundedTime) {
  TFuzzInputs Gen;
  for (int I = 0; I < 3000 && !test::FuzzBudgetSpent(); ++I) {
    // Few letters in both cases and short lengths make matches frequent and let the two variants,
    // with and without case, give different answers.
    const std::string Mask = Gen.RandomText("aAbB?*.", 10), Text = Gen.RandomText("abAB.", 12);
    ASSERT_EQ(CheckAgainstWildCard(Mask, Text), ReferenceMatch(Mask, Text, false)) << Mask << " / " << Text;
    ASSERT_EQ(CheckAgainstWildCard_CaseSensitive(Mask, Text), ReferenceMatch(Mask, Text, true))
        << Mask << " / " << Text;
    // The older matcher's answer is not compared; it only has to return.
    CheckAgainstWildCard_Old(Mask, Text);
  }
  const std::string Long(50000, 'a');
  for (int I = 0; I < 10; ++I) {
    std::string Mask;
    while (Mask.size() < 3000) Mask += Gen.RandomText("*?a", 8);
    // The text holds no b, so a mask ending in one cannot match, and a matcher that tries again
    // from each star could take time that grows explosively with the number of stars.
    Mask += 'b';
    TStopwatch Watch;
    EXPECT_FALSE(CheckAgainstWildCard(Mask, Long));
    CheckAgainstWildCard_Old(Mask, Long);
    CheckAgainstWildCard_Old("*b", Long);
    // One limit covers the three calls together.
    EXPECT_LT(Watch.Milliseconds(), test::FuzzInputLimitMs);
  }
}

TEST(RtlFuzz, BusNamesWithHostileRanges) {
  TFuzzInputs Gen;
  const std::vector<std::string_view> Pieces = {"[", "]", "..",        "(",          ")",  "<", ">",
                                                ":", "-", "999999999", "2147483647", "-5", "A", "_"};
  // The range 0..2147483647 has 2147483648 members, one more than a 32-bit integer holds, so a
  // plain end minus start plus one would wrap to a negative width.
  for (const std::string& Text : Gen.Corpus({"A[0..999999999]", "D[0..2147483647]", "D[2147483647..0]", "D[-5..-9]",
                                             "D[7..0]", "D(7:0)", "A12", "D[..]"},
                                            3000, Pieces)) {
    if (test::FuzzBudgetSpent()) break;
    AnsiString Prefix, StartText, EndText;
    Integer Index, Width, Start, End;
    TBusKind Kind;
    AnalyseBusString(Text, Prefix, Index, Width, Kind, StartText, EndText, Start, End);
    // Prefix and range ends are separate pieces of the input, so together they cannot be longer
    // than it.
    EXPECT_LE(Prefix.size() + StartText.size() + EndText.size(), Text.size());
    // Two ends of zero or more mean a range was read, and its width is at least 1 even when it
    // runs downwards, as in D[7..0]. A negative end means no range, and the width must then be -1.
    if (Start >= 0 && End >= 0) {
      EXPECT_GE(Width, 1) << Text;
    } else {
      EXPECT_EQ(Width, -1) << Text;
    }
    GetBusPrefixFromId(Text);
    GetEdifBusPrefixAndRangeFromString(Text, Prefix, StartText, EndText);
    EXPECT_LE(Prefix.size() + StartText.size(), Text.size());
    GetDesignatorDisplayStringFromDesignator(Text, "$Component$ChannelAlpha$Channel");
  }
}

TEST(RtlFuzz, NumberTextsStopInsideTheText) {
  TFuzzInputs Gen;
  const std::vector<std::string_view> Pieces = {"$", "0x", "x", "-", "+", ".", "e", "E-", "k", "meg", "m", " "};
  // The seeds include values beyond the target types: twenty nines exceed a 64-bit integer, and
  // 1e99999 a double.
  for (const std::string& Text : Gen.Corpus({"  -123", "$FFFFFFFF", "0x7fffffff", "1.5e-3", "4.7k", "2.2meg",
                                             "99999999999999999999", "1e99999", "0.000e-99999999"},
                                            4000, Pieces)) {
    if (test::FuzzBudgetSpent()) break;
    // The code is 0 on success, otherwise the position of the offending character counted from 1.
    // A text that ends too early may point one past its last character, hence the extra 1.
    const Integer Past = Integer(Text.size()) + 1;
    Integer I = 0;
    Int64 L = 0;
    Double D = 0;
    Single F = 0;
    EXPECT_LE(ValLongInt(Text, I), Past);
    EXPECT_LE(ValInt64(Text, L), Past);
    const Integer Code = ValDouble(Text, D);
    EXPECT_GE(Code, 0);
    EXPECT_LE(Code, Past);
    // A failed conversion must give 0, not the part read so far.
    if (Code != 0) {
      EXPECT_EQ(D, 0);
    }
    // From here on the conversions' results are ignored: the calls only have to return, and an
    // exception that gets out fails the test.
    Str2Huge(Text, L);
    Str2Single(Text, F);
    Cardinal C;
    Str2Cardinal(Text, C);
    Str2Word(Text, I);
    EngToExtended(Text);
    HexToInt(Text, I);
    HexToIntDef(Text, 0);
    BinToInt(Text, I);
    HexToInteger(Text);
    String2Unit(Text, I);
    HexStringToBinaryString(Text, 8);
    BinaryStringToHexString(Text);
    // StripMeasureUnits edits its argument, so it works on a copy. When it reports a unit, the
    // text must have become shorter.
    AnsiString Stripped = Text;
    TMeasureUnit Unit;
    if (StripMeasureUnits(Stripped, D, Unit)) {
      EXPECT_LT(Stripped.size(), Text.size());
    }
  }
}

TEST(RtlFuzz, StoredLayerTextsRaiseOnlyLayerErrors) {
  TFuzzInputs Gen;
  TLayerHash Source;
  Source.SetValue(TV7_Layer::TopLayer(), 1);
  Source.SetValue(TV7_Layer::MechanicalLayer(300), -4);
  Source.SetValue(TV7_Layer::AllLayers(), 3);
  Source.SetValue(TV7_Layer::FromPartition(eV7_DrillGuide), 9);
  // Seeds made by the serializers themselves let mutations start from well-formed texts and get
  // further into the parsers than random text would.
  const AnsiString HashText = SerializeLayerHash(&Source);
  ComPtr<IPCB_LayerSet> Set = LayerSetUtils()->EmptySet();
  Set->Include_5(TV7_Layer::BottomLayer())->Include_5(TV7_Layer::MechanicalLayer(40))->IncludeSignalLayers();
  const AnsiString SetText = Set->SerializeToString();
  const std::vector<std::string_view> Pieces = {",",
                                                "=",
                                                "_",
                                                "~",
                                                "\"",
                                                "Text=1,",
                                                "16777217",
                                                "16973824",
                                                "25165824",
                                                "25165829",
                                                "50331648",
                                                "16908288",
                                                ".All~-1",
                                                ".Include~",
                                                ".Exclude~",
                                                "Mid Layer ",
                                                "Mechanical Layer "};
  for (const std::string& Text :
       Gen.Corpus({HashText, SetText, "Text=1,\"Top Layer=4\",\"Mid Layer 2=3\""}, 2500, Pieces)) {
    if (test::FuzzBudgetSpent()) break;
    // Called outside a try block, so it has to answer whatever the text is without raising.
    TV7_Layer::FromString(Text);
    TLayerHash H;
    // An entry set beforehand reveals a partial load: if deserializing raises, the hash must still
    // hold this one entry with the value 8.
    H.SetValue(TV7_Layer::BottomLayer(), 8);
    try {
      DeserializeLayerHash(&H, Text);
    } catch (const ELayerException&) {
      EXPECT_EQ(H.Count(), 1);
      EXPECT_EQ(H.GetValue(TV7_Layer::BottomLayer()), 8);
    }
    try {
      LayerSetUtils()->SerializeFromString(Text);
    } catch (const ELayerException&) {}
  }
  // Tries the 256 codes of this block one by one. A code is either accepted or refused with
  // ELayerException; another exception would escape and fail the test.
  for (Integer Code = 0x01030000; Code <= 0x010300FF; ++Code) {
    try {
      TV7_Layer::CreateFromInteger_ForSave(Code);
    } catch (const ELayerException&) {}
  }
}

TEST(RtlFuzz, DocumentBarGroupingTexts) {
  TFuzzInputs Gen;
  for (const std::string& Text : Gen.Corpus({"True", "0", "1", "False", DocBarGroupingToString(dbgByDocKind)}, 500)) {
    if (test::FuzzBudgetSpent()) break;
    // Unknown text must still give a grouping, and one that has a name.
    const TDocumentsBarGrouping G = StringToDocBarGrouping(Text);
    EXPECT_FALSE(DocBarGroupingToString(G).empty());
  }
  // A grouping read as a number from stored settings may lie outside the enumeration.
  for (Integer V = 0; V < 256; ++V) DocBarGroupingToString(TDocumentsBarGrouping(V));
}

TEST(RtlFuzz, DecompressingMutatedStreams) {
  TFuzzInputs Gen;
  TMemoryStream Packed;
  // The long run of one letter packs very tightly, so the image is small beside its 3026
  // characters of plain text.
  const std::string Plain = "Quillwork " + std::string(3000, 'x') + " compressed text";
  Packed.WriteBuffer(Plain.data(), Integer(Plain.size()));
  ASSERT_TRUE(CompressStream(&Packed));
  // Built with an explicit length because packed data may contain zero bytes.
  const std::string Image(static_cast<const char*>(Packed.Memory()), size_t(Packed.Size()));
  for (const std::string& Bytes : Gen.Corpus({Image}, 1500, {"\x78\x9C", "\x78\xDA", "\0\0\xFF\xFF"})) {
    if (test::FuzzBudgetSpent()) break;
    TMemoryStream S;
    S.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
    // Starting at 1 makes the two outcomes distinguishable: success moves the position to 0,
    // failure leaves it at 1.
    S.SetPosition(1);
    // A size from a stored header may be anything; it must not size a buffer beyond reason.
    const Integer Expected = Gen.OneIn(3) ? 0x7FFFFFFF : Integer(Gen.Below(100000));
    if (DecompressStream(&S, Expected)) {
      EXPECT_EQ(S.Position(), 0);
      // Deflate expands its input at most about 1032 times, so 100 bytes may give no more than
      // 103201 here, whatever size was expected.
      EXPECT_LE(S.Size(), Integer(Bytes.size()) * 1032 + 1);
    } else {
      // On failure the stream keeps its packed bytes, so the caller can still use the original
      // content.
      EXPECT_EQ(std::string(static_cast<const char*>(S.Memory()), size_t(S.Size())), Bytes);
      EXPECT_EQ(S.Position(), 1);
    }
  }
}
