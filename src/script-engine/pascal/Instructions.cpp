/*
 * Describes each opcode in one compile-time table and uses that table to size, list, check and
 * store instruction lists. An instruction may be followed by slots that hold data words, so each
 * walk steps by InstructionSlots, which asks DataWordCount, which looks the opcode up through
 * OpInfo. Reading a saved program runs through the compiler state, a length, the program image and
 * the identifiers' details, and the image passes ValidateProgram before it is returned.
 * ValidateEntryPoints and FrameSlotsProven are separate checks for a caller to make, and work on
 * code whose slots the same walk can follow.
 */
#include "script-engine/pascal/Instructions.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/Filer.h"
#include "base/Format.h"
#include "base/Streams.h"
#include "script-engine/pascal/IdentList.h"
#include "script-engine/pascal/Runtime.h"

namespace qw {

QW_CLASS_IMPL(EProgramImageError, "dcInstructions")

namespace {

using K = TOperandKind;
using D = TDataKind;

// The table macro turns the Form column into a string and passes its first character here, so the
// choice is made at compile time.
constexpr bool HasConstantForm(char Form) { return Form == 'K'; }

/// Every opcode's description by number: the list's entries, and for each K entry its
/// constant-source form (B a constant number). Numbers that name no opcode have a null Name.
constexpr size_t OpTableSize = 2048;
// Numbers not in the list keep the zeroed entry, whose null Name marks them as no opcode. A K line
// fills two entries: Between fills 7 and 2007, which differ only in B (Variable against Constant)
// and share name and data words. Not has no B as a plain opcode, but its form 2010 takes a
// constant there.
constexpr auto OpTable = [] {
  std::array<TOpInfo, OpTableSize> Table{};
#define QW_OPCODE_INFO(Name, Number, A, B, Data, Form) \
  Table[Number] = {#Name, K::A, K::B, D::Data};        \
  if (HasConstantForm(#Form[0])) Table[ocConstSource + Number] = {#Name, K::A, K::Constant, D::Data};
  QW_OPCODES(QW_OPCODE_INFO)
#undef QW_OPCODE_INFO
  return Table;
}();

// The constant-source forms are exactly those BaseOpcode maps back.
constexpr bool ConstantFormsMatchBaseOpcode() {
  for (Integer Op = 0; Op < Integer(OpTableSize); ++Op) {
    // The number 2000 itself is no form, hence the strict comparison. Giving an opcode above
    // ocLastConstSourceBase the K form, for instance LoadConst at 28, would name entry 2028 while
    // BaseOpcode left 2028 as it is, and the build would stop here.
    const bool Constant = Op > ocConstSource && OpTable[size_t(Op)].Name;
    if (Constant != (BaseOpcode(Op) != Op)) return false;
  }
  return true;
}
static_assert(ConstantFormsMatchBaseOpcode());
static_assert(ocLastPlain == 88 && ocConstSource + ocLastConstSourceBase < Integer(OpTableSize));

// A single lasting object, so that OpInfo can return a reference for numbers that name no opcode.
constexpr TOpInfo NoOp{};

}  // namespace

const TOpInfo& OpInfo(Integer Op) {
  // The sign is tested before the cast, which would turn a negative number into a huge index. A
  // number in a gap, such as 100, lies inside the table and is turned away by its null Name.
  return Op >= 0 && size_t(Op) < OpTableSize && OpTable[size_t(Op)].Name ? OpTable[size_t(Op)] : NoOp;
}

// At must be an index into Code. The count is worked out in 64 bits from operands that may hold
// anything, then measured against the slots that are left.
Integer DataWordCount(const std::vector<TProgItem>& Code, size_t At) {
  const TProgItem& I = Code[At];
  // Each following slot carries three words (Op, A, B); its Line and Column hold none. With 10
  // slots and At at 7, two slots follow and the room is 6 words.
  const Int64 Room = 3 * Int64(Code.size() - At - 1);
  Int64 Words = 0;
  switch (OpInfo(I.Op).Data) {
    case D::None: return 0;
    case D::UpperBound:
    case D::Value: Words = 1; break;
    case D::ArraySlot: Words = 3; break;
    // A negative B is caught before the addition: B = -1 would otherwise give 1 - 1 = 0 and pass
    // as an instruction without data words.
    case D::NameAndArgs: Words = I.B < 0 ? -1 : 1 + Int64(I.B); break;
    case D::Args: Words = I.B; break;
    case D::Indices: Words = I.A; break;
    case D::IndicesValue: Words = I.A < 0 ? -1 : Int64(I.A) + 1; break;
    case D::Bounds: Words = 2 * Int64(I.B); break;
    case D::NativeArgs: {
      // The argument count is itself the first data word, so there must be a slot to read it from
      // before DataWord is called.
      if (Room < 1) return -1;
      Integer Count = DataWord(Code, At, 0);
      Words = Count < 0 ? -1 : 1 + Int64(Count);
      break;
    }
  }
  if (Words < 0 || Words > Room) return -1;
  return Integer(Words);
}

// Gives 1 even when the data words do not fit, so a walk over damaged code still moves forward and
// ends.
Integer InstructionSlots(const std::vector<TProgItem>& Code, size_t At) {
  Integer Words = DataWordCount(Code, At);
  // Rounds up to whole slots: 3 words take 1 + 5 / 3 = 2 slots, 4 words take 1 + 6 / 3 = 3.
  return Words <= 0 ? 1 : 1 + (Words + 2) / 3;
}

// --- Listing ----------------------------------------------------------------------------------

namespace {

// The ranges are tested from the top down, since a global's number is also above RefParamBase.
// 0x200005 gives g5, 0x100002 gives r2, and -1, a slot under the frame, gives s-1.
AnsiString VariableText(Integer V) {
  if (V >= GlobalBase) return "g" + std::to_string(V - GlobalBase);
  if (V >= RefParamBase) return "r" + std::to_string(V - RefParamBase);
  return "s" + std::to_string(V);
}

AnsiString OperandText(K Kind, Integer V) {
  switch (Kind) {
    case K::None: return {};
    case K::Variable: return VariableText(V);
    case K::VarOrNone: return V == -1 ? AnsiString("-") : VariableText(V);
    case K::Constant: return "#" + std::to_string(V);
    case K::Target: return "@" + std::to_string(V);
    case K::Name: return "n" + std::to_string(V);
    case K::FrameSlot: return "s" + std::to_string(V);
    default: return std::to_string(V);
  }
}

// Gives each data word the kind that an operand field would have, so that listing and checking
// treat both alike. Bounds are plain integers and take the default; callers deal with ArraySlot
// before they come here, because its slot is read whole.
K DataWordKind(D Data, Integer Index) {
  switch (Data) {
    case D::UpperBound:
    case D::Value:
    case D::Indices:
    case D::IndicesValue: return K::Variable;
    case D::NameAndArgs:
    case D::NativeArgs: return Index == 0 ? (Data == D::NameAndArgs ? K::Name : K::Count) : K::FrameSlot;
    case D::Args: return K::FrameSlot;
    default: return K::Immediate;
  }
}

}  // namespace

// Makes no demand that the code be valid: an unknown opcode is shown by its raw numbers and
// missing data words are reported in the text, so a damaged list can still be printed.
AnsiString DisassembleInstruction(const std::vector<TProgItem>& Code, size_t At) {
  const TProgItem& I = Code[At];
  const TOpInfo& Info = OpInfo(I.Op);
  if (!Info.Name) return "Op" + std::to_string(I.Op) + " " + std::to_string(I.A) + ", " + std::to_string(I.B);
  AnsiString Text = Info.Name;
  // Both forms share one Name in the table, so the suffix tells them apart: opcode 2001 with A = 3
  // and B = 4 reads "AddK s3, #4". The immediate skips, 1021 to 1026, lie below the limit and have
  // names of their own.
  if (I.Op > ocConstSource) Text += "K";
  AnsiString A = OperandText(Info.A, I.A), B = OperandText(Info.B, I.B);
  if (!A.empty()) Text += " " + A;
  if (!B.empty()) Text += ", " + B;
  if (Info.Data == D::ArraySlot) {
    // This branch leaves before DataWordCount is asked, so it needs its own test that the next
    // slot exists.
    if (At + 1 < Code.size()) Text += " [s" + std::to_string(Code[At + 1].A) + "]";
    return Text;
  }
  Integer Words = DataWordCount(Code, At);
  if (Words < 0) return Text + " [missing data words]";
  if (Words > 0) {
    Text += " [";
    for (Integer W = 0; W < Words; ++W) {
      if (W) Text += ", ";
      Text += OperandText(DataWordKind(Info.Data, W), DataWord(Code, At, size_t(W)));
    }
    Text += "]";
  }
  return Text;
}

AnsiString Disassemble(const std::vector<TProgItem>& Code) {
  AnsiString Text;
  for (size_t At = 0; At < Code.size(); At += size_t(InstructionSlots(Code, At)))
    Text += std::to_string(At) + ": " + DisassembleInstruction(Code, At) + "\n";
  return Text;
}

// --- Validation -------------------------------------------------------------------------------

[[noreturn]] void RefuseInstruction(const std::vector<TProgItem>& Code, size_t At, const AnsiString& Why) {
  throw EProgramImageError("Invalid program image: instruction " + std::to_string(At) + " (line " +
                           std::to_string(Code[At].Line) + ", column " + std::to_string(Code[At].Column) + "): " + Why);
}

// Works in two passes: the first finds where instructions start and that their data words are
// present, the second checks operands. A jump may point forward, so its target can be judged only
// when all the starts are known.
void ValidateProgram(const TProgramImage& Image) {
  const auto& Code = Image.Code;
  const size_t N = Code.size();
  if (Image.GlobalCount < 0 || Image.GlobalCount > MaxGlobals)
    throw EProgramImageError("Invalid program image: global variable count " + std::to_string(Image.GlobalCount));
  std::vector<bool> Start(N, false);
  for (size_t At = 0; At < N; At += size_t(InstructionSlots(Code, At))) {
    if (!OpInfo(Code[At].Op).Name) RefuseInstruction(Code, At, "unknown operation code " + std::to_string(Code[At].Op));
    // This has to come before the second pass, because DataWord reads its slot without a bounds
    // test.
    if (DataWordCount(Code, At) < 0) RefuseInstruction(Code, At, "data words missing or count out of range");
    Start[At] = true;
  }
  auto Check = [&](size_t At, K Kind, Integer V, const char* What) {
    bool Ok = true;
    switch (Kind) {
      case K::None:
      case K::Immediate:
      case K::FrameSlot: break;
      case K::VarOrNone:
        if (V == -1) break;
        [[fallthrough]];
      // Only globals have a limit known here: with GlobalCount 3, 0x200002 passes and 0x200003 is
      // refused. Frame slots and reference parameters depend on the running frame and pass.
      case K::Variable: Ok = V < GlobalBase || V - GlobalBase < Image.GlobalCount; break;
      case K::Constant: Ok = V >= 0 && size_t(V) < Image.Constants.size(); break;
      case K::Count: Ok = V >= 0; break;
      // Being inside the code is not enough: a target in the middle of an instruction's data slots
      // would run data as an opcode, so it must be a marked start.
      case K::Target: Ok = V >= 0 && size_t(V) < N && Start[size_t(V)]; break;
      case K::Name: Ok = V >= 0 && size_t(V) < Image.Names.size(); break;
      // The image holds no identifier table, so the index has no upper limit to be checked against
      // here.
      case K::Routine: Ok = V >= -1; break;
      case K::Kind: Ok = V == 0 || V == 1; break;
    }
    if (!Ok) RefuseInstruction(Code, At, AnsiString(What) + " " + std::to_string(V) + " out of range");
  };
  for (size_t At = 0; At < N; At += size_t(InstructionSlots(Code, At))) {
    const TProgItem& I = Code[At];
    const TOpInfo& Info = OpInfo(I.Op);
    Check(At, Info.A, I.A, "operand A");
    Check(At, Info.B, I.B, "operand B");
    if (Info.Data == D::ArraySlot) continue;
    Integer Words = DataWordCount(Code, At);
    for (Integer W = 0; W < Words; ++W)
      Check(At, DataWordKind(Info.Data, W), DataWord(Code, At, size_t(W)), "data word");
  }
  // Besides an instruction start, -1 and N itself are accepted. With 10 slots, 10 passes as a
  // block that begins at the end of the code, while 11 and -2 are refused.
  if (Image.InitBlock != -1 && size_t(Image.InitBlock) != N &&
      !(Image.InitBlock >= 0 && size_t(Image.InitBlock) < N && Start[size_t(Image.InitBlock)]))
    throw EProgramImageError("Invalid program image: initialization block at " + std::to_string(Image.InitBlock));
}

void ValidateEntryPoints(const TProgramImage& Image, TIdentList& Identifiers) {
  const auto& Code = Image.Code;
  std::vector<bool> Start(Code.size(), false);
  for (size_t At = 0; At < Code.size(); At += size_t(InstructionSlots(Code, At))) Start[At] = true;
  for (Integer I = 0; I < Identifiers.Count(); ++I) {
    const TIdentListItem* Item = Identifiers.Items(I);
    if (!Item || (Item->Kind != ikProcedure && Item->Kind != ikFunction) || Item->Value == -1) continue;
    // Unlike the initialization block, a routine may not start at the end of the code: an index
    // equal to Code.size() is refused.
    if (Item->Value < 0 || size_t(Item->Value) >= Code.size() || !Start[size_t(Item->Value)])
      throw EProgramImageError("Invalid program image: routine " + Identifiers.Strings(I) + " starts at " +
                               std::to_string(Item->Value) + ", not at an instruction");
  }
}

// The first pass gives each instruction to the nearest Enter before it, purely by position. The
// second checks the operands of each instruction against that Enter and tests the places control
// can go from it. One failure ends the check, and Below may then be only partly filled.
bool FrameSlotsProven(const std::vector<TProgItem>& Code, std::vector<Integer>& Below) {
  const size_t N = Code.size();
  // Below is indexed by code position, not by routine number; entries that do not stand at an
  // Enter stay 0.
  Below.assign(N, 0);
  // The Enter that each instruction falls under (-1 before the first).
  std::vector<Integer> Routine(N, -1);
  std::vector<bool> Start(N, false);
  Integer Current = -1;
  for (size_t At = 0; At < N; At += size_t(InstructionSlots(Code, At))) {
    Start[At] = true;
    if (Code[At].Op == ocEnter) Current = Integer(At);
    Routine[At] = Current;
  }
  auto IsEnter = [&](Int64 T) { return T >= 0 && size_t(T) < N && Start[size_t(T)] && Code[size_t(T)].Op == ocEnter; };
  // Whether control may go from At to To: the end of the code, or an instruction of At's own
  // routine other than its Enter; code before the first Enter may also go to an Enter.
  auto Reaches = [&](size_t At, Int64 To) {
    if (To == Int64(N)) return true;
    if (To < 0 || To > Int64(N) || !Start[size_t(To)]) return false;
    if (Routine[At] < 0) return Routine[size_t(To)] < 0 || IsEnter(To);
    // Going back to the routine's own Enter is refused too, since that would make another frame
    // without a call. Falling off the last instruction into the next routine fails because the
    // next Enter belongs to itself.
    return Routine[size_t(To)] == Routine[At] && To != Routine[At];
  };
  for (size_t At = 0; At < N; At += size_t(InstructionSlots(Code, At))) {
    const TProgItem& I = Code[At];
    const TOpInfo& Info = OpInfo(I.Op);
    // A frame slot up to the routine's last local; one under the frame is counted in Below.
    auto Fits = [&](K Kind, Integer V) {
      // Operands from RefParamBase up are reference parameters or globals, not slots of this
      // frame, and -1 in a VarOrNone field means no variable.
      if ((Kind != K::Variable && !(Kind == K::VarOrNone && V != -1)) || V >= RefParamBase) return true;
      // The A of the Enter is the highest slot allowed: with A = 2, slot 2 passes and slot 3
      // fails. The lower limit is tested before V is negated below, which also keeps -V from
      // overflowing.
      if (Routine[At] < 0 || V > Code[size_t(Routine[At])].A || V < -MaxFrameSlots) return false;
      Integer& Under = Below[size_t(Routine[At])];
      // Keeps the deepest reach under the frame: operands -1 and -3 in one routine leave 3 in
      // Below at its Enter.
      Under = std::max(Under, -V);
      return true;
    };
    if (!Fits(Info.A, I.A) || !Fits(Info.B, I.B)) return false;
    if (Info.Data != D::ArraySlot)
      for (Integer W = 0, Words = DataWordCount(Code, At); W < Words; ++W)
        if (!Fits(DataWordKind(Info.Data, W), DataWord(Code, At, size_t(W)))) return false;
    const size_t Next = At + size_t(InstructionSlots(Code, At));
    // Reduces constant-source forms to their plain opcode, so that 2021 to 2026 are treated as the
    // skips they run as.
    const Integer Op = BaseOpcode(I.Op);
    bool Falls = true;
    switch (Op) {
      case ocJump:
      // Both jumps share the test of A with Try but never go on to the next instruction, whereas
      // Try does both: it runs on, and A is another place control may reach.
      case ocLeaveJump: Falls = false; [[fallthrough]];
      case ocTry:
        if (!Reaches(At, I.A)) return false;
        break;
      case ocJumpIfNot:
      case ocJumpIfTrue:
      case ocJumpIfFalse:
        if (!Reaches(At, I.B)) return false;
        break;
      case ocCall:
        // Only the callee's entry is tested here; the return to the next instruction is covered by
        // the fall-through test at the end of the loop.
        if (!IsEnter(I.A)) return false;
        break;
      case ocReturn:
      case ocHalt:
        // Code before the first Enter has no frame of its own to leave: it would leave one that
        // an outer run made.
        if (Routine[At] < 0) return false;
        Falls = false;
        break;
      case ocRaise: Falls = false; break;
      // A skip has two ways on: the next instruction, tested through Falls, and the one after it,
      // tested here. For a one-slot skip at 5 with a jump at 6, these are 6 and 7. When the skip
      // is the last instruction, only the first way is left to test.
      default:
        // A skip passes over the one-slot instruction after it.
        if (((Op >= ocSkipLessEqual && Op <= ocSkipLess) || (Op >= ocSkipLessEqualImm && Op <= ocSkipLessImm)) &&
            Next < N && !Reaches(At, Int64(Next) + InstructionSlots(Code, Next)))
          return false;
    }
    if (Falls && !Reaches(At, Int64(Next))) return false;
  }
  return true;
}

// --- Program image ----------------------------------------------------------------------------

namespace {

// Writes the low byte first whatever the host's byte order: 300 becomes 2C 01 00 00. The unsigned
// copy keeps the shifts plain for negative values, so -1 becomes four FF bytes.
void PutLE(std::string& Out, Integer V) {
  auto U = static_cast<std::uint32_t>(V);
  for (int Shift = 0; Shift < 32; Shift += 8) Out += char((U >> Shift) & 0xFF);
}

// P must have four readable bytes. Each byte is widened to unsigned before its shift, so a high
// top byte does not shift into the sign of an int.
Integer GetLE(const Byte* P) {
  return static_cast<Integer>(std::uint32_t(P[0]) | std::uint32_t(P[1]) << 8 | std::uint32_t(P[2]) << 16 |
                              std::uint32_t(P[3]) << 24);
}

// Refuses only negative counts; a count that is too large is left to the caller's loop or size
// test.
Integer ReadCount(TReader& Reader, const char* What) {
  Integer Count = Reader.ReadInteger();
  if (Count < 0) throw EProgramImageError(AnsiString("Invalid program image: negative ") + What);
  return Count;
}

void WriteConstants(TWriter& Writer, const std::vector<Variant>& Constants) {
  Writer.WriteInteger(Int64(Constants.size()));
  for (const Variant& V : Constants) WriteConstValue(Writer, V);
}

// Items are read one by one, so a forged count ends at the end of the stream, not in an allocation.
void ReadConstants(TReader& Reader, std::vector<Variant>& Constants) {
  Constants.clear();
  for (Integer I = 0, N = ReadCount(Reader, "constant count"); I < N; ++I) {
    Variant V;
    ReadConstValue(Reader, V);
    Constants.push_back(std::move(V));
  }
}

}  // namespace

std::string WriteProgramImage(const TProgramImage& Image) {
  TStringStream Stream;
  {
    TWriter Writer(&Stream);
    WriteConstants(Writer, Image.Constants);
    Writer.WriteInteger(Int64(Image.Names.size()));
    for (const AnsiString& Name : Image.Names) Writer.WriteString(Name);
    Writer.WriteInteger(Int64(Image.Code.size()));
    std::string Raw;
    Raw.reserve(Image.Code.size() * sizeof(TProgItem));
    for (const TProgItem& I : Image.Code) {
      // The order A, B, Op, Line, Column must match the offsets 0, 4, 8, 12 and 16 in
      // ReadProgramImage. The compiler state writes the same fields with Op first, so the two
      // layouts cannot be exchanged.
      PutLE(Raw, I.A);
      PutLE(Raw, I.B);
      PutLE(Raw, I.Op);
      PutLE(Raw, I.Line);
      PutLE(Raw, I.Column);
    }
    Writer.Write(Raw.data(), Integer(Raw.size()));
    Writer.WriteInteger(Image.GlobalCount);
    Writer.WriteInteger(Image.InitBlock);
  }
  return Stream.DataString();
}

TProgramImage ReadProgramImage(std::string_view Bytes) {
  TProgramImage Image;
  TStringStream Stream(Bytes);
  {
    TReader Reader(&Stream);
    ReadConstants(Reader, Image.Constants);
    for (Integer I = 0, N = ReadCount(Reader, "name count"); I < N; ++I) Image.Names.push_back(Reader.ReadString());
    Integer Count = ReadCount(Reader, "instruction count");
    // Instructions are allocated in one go, so the count is held against the bytes left before the
    // resize: a count of 100 needs 2000 bytes. The product is taken in 64 bits because 20 times a
    // large count does not fit in 32.
    if (Int64(Count) * Int64(sizeof(TProgItem)) > Int64(Bytes.size()) - Reader.Position())
      throw EProgramImageError("Invalid program image: instruction count " + std::to_string(Count));
    Image.Code.resize(size_t(Count));
    Byte Raw[sizeof(TProgItem)];
    for (TProgItem& I : Image.Code) {
      Reader.Read(Raw, sizeof Raw);
      I = {GetLE(Raw), GetLE(Raw + 4), GetLE(Raw + 8), GetLE(Raw + 12), GetLE(Raw + 16)};
    }
    Image.GlobalCount = Reader.ReadInteger();
    Image.InitBlock = Reader.ReadInteger();
  }
  // Keeps just the bytes up to where the stream stands after reading, so input that goes on after
  // the image is not saved again with it.
  Image.Bytes.assign(Bytes.data(), size_t(Stream.Position()));
  // Comes last because it needs the constants, names, code and global count together; if it
  // throws, the caller gets no image.
  ValidateProgram(Image);
  return Image;
}

// --- Compiler state ---------------------------------------------------------------------------

void WriteCompilerState(TWriter& Writer, const TCompilerStateImage& State) {
  // The -1 marks the layout that carries a version number; ReadCompilerState takes any other first
  // integer for the slot counter itself.
  Writer.WriteInteger(-1);
  // Writes the current format number, not State.Version, so a state read as version 2 is saved
  // again as version 3.
  Writer.WriteInteger(TCompilerStateImage::FormatVersion);
  Writer.WriteInteger(State.SlotCounter);
  WriteIdentList(Writer, *State.LabelNames);
  WriteIdentList(Writer, *State.Identifiers);
  WriteConstants(Writer, State.Constants);
  Writer.WriteInteger(Int64(State.Labels.size()));
  for (const TLabelState& L : State.Labels) {
    Writer.WriteBoolean(L.Referenced);
    Writer.WriteBoolean(L.Defined);
    Writer.WriteInteger(L.Index);
  }
  Writer.WriteInteger(Int64(State.Code.size()));
  for (const TProgItem& I : State.Code)
    for (Integer V : {I.Op, I.A, I.B, I.Line, I.Column}) Writer.WriteInteger(V);
}

void ReadCompilerState(TReader& Reader, TCompilerStateImage& State) {
  Integer First = Reader.ReadInteger();
  if (First == -1) {
    State.Version = Reader.ReadInteger();
    State.SlotCounter = Reader.ReadInteger();
  } else {
    State.Version = 2;
    State.SlotCounter = First;
  }
  ReadIdentList(Reader, *State.LabelNames);
  ReadIdentList(Reader, *State.Identifiers);
  ReadConstants(Reader, State.Constants);
  // Labels and code are emptied first, so that reading into a used State replaces its contents
  // instead of adding to them.
  State.Labels.clear();
  for (Integer I = 0, N = ReadCount(Reader, "label count"); I < N; ++I) {
    TLabelState L;
    L.Referenced = Reader.ReadBoolean();
    L.Defined = Reader.ReadBoolean();
    L.Index = Reader.ReadInteger();
    State.Labels.push_back(L);
  }
  State.Code.clear();
  for (Integer I = 0, N = ReadCount(Reader, "instruction count"); I < N; ++I) {
    TProgItem Item;
    Item.Op = Reader.ReadInteger();
    Item.A = Reader.ReadInteger();
    Item.B = Reader.ReadInteger();
    Item.Line = Reader.ReadInteger();
    Item.Column = Reader.ReadInteger();
    State.Code.push_back(Item);
  }
}

// --- Saved program ----------------------------------------------------------------------------

namespace {

void WriteIdentDetails(TWriter& Writer, TIdentList& List) {
  Writer.WriteInteger(List.Count());
  for (Integer I = 0; I < List.Count(); ++I) {
    TIdentListItem* Ident = List.Items(I);
    Writer.WriteInteger(Int64(Ident->Defaults.size()));
    for (Integer Number : Ident->Defaults) Writer.WriteInteger(Number);
    // -1 stands for no bounds at all and 0 for an empty list, so a null ArrayBounds reads back as
    // null.
    if (!Ident->ArrayBounds) {
      Writer.WriteInteger(-1);
      continue;
    }
    Writer.WriteInteger(Int64(Ident->ArrayBounds->size()));
    for (const TArrayBound& B : *Ident->ArrayBounds) {
      Writer.WriteInteger(B.Low);
      Writer.WriteInteger(B.High);
    }
  }
}

/// Whether Bytes begin with the identifiers' details of List (their count first).
bool StartsIdentDetails(std::string_view Bytes, TIdentList& List) {
  // Looks ahead with a stream of its own, so the caller's position does not move. Bytes too short
  // or of the wrong form for an integer raise an exception, which here simply means no.
  try {
    TStringStream Stream(Bytes);
    TReader Reader(&Stream);
    return Reader.ReadInteger() == List.Count();
  } catch (const Exception&) {
    return false;
  }
}

void ReadIdentDetails(TReader& Reader, TIdentList& List, size_t ConstantCount) {
  // Details carry no names and are matched to the identifiers by position, so the two counts must
  // agree.
  if (Reader.ReadInteger() != List.Count())
    throw EProgramImageError("Invalid saved program: identifier details do not match the identifiers");
  for (Integer I = 0; I < List.Count(); ++I) {
    TIdentListItem* Ident = List.Items(I);
    std::vector<Integer> Defaults;
    for (Integer D = 0, N = ReadCount(Reader, "default count"); D < N; ++D) {
      Integer Number = Reader.ReadInteger();
      // A default is a number in the constant table: with 5 constants, 0 to 4 are accepted.
      if (Number < 0 || size_t(Number) >= ConstantCount)
        throw EProgramImageError("Invalid saved program: default value " + std::to_string(Number));
      Defaults.push_back(Number);
    }
    Ident->Defaults = std::move(Defaults);
    Integer Dims = Reader.ReadInteger();
    if (Dims < -1) throw EProgramImageError("Invalid saved program: dimension count " + std::to_string(Dims));
    Ident->ArrayBounds.reset();
    if (Dims == -1) continue;
    auto Bounds = std::make_unique<std::vector<TArrayBound>>();
    for (Integer D = 0; D < Dims; ++D) {
      Integer Low = Reader.ReadInteger();
      Bounds->push_back({Low, Reader.ReadInteger()});
    }
    Ident->ArrayBounds = std::move(Bounds);
  }
}

}  // namespace

std::string WriteSavedProgram(const TCompilerStateImage& State, const TProgramImage& Image) {
  TStringStream Stream;
  {
    TWriter Writer(&Stream);
    WriteCompilerState(Writer, State);
  }
  std::string Out = Stream.DataString();
  // An image that was read is written back from its kept Bytes, so a change to its Code or
  // Constants reaches the output only if Bytes is emptied first.
  std::string Program = Image.Bytes.empty() ? WriteProgramImage(Image) : Image.Bytes;
  // The length covers the program image alone; the details that follow are outside it.
  PutLE(Out, Integer(Program.size()));
  Out += Program;
  TStringStream Details;
  {
    TWriter Writer(&Details);
    WriteIdentDetails(Writer, *State.Identifiers);
  }
  return Out + Details.DataString();
}

TProgramImage ReadSavedProgram(std::string_view Bytes, TCompilerStateImage& State, size_t* Consumed) {
  TStringStream Stream(Bytes);
  {
    TReader Reader(&Stream);
    ReadCompilerState(Reader, State);
  }
  size_t At = size_t(Stream.Position());
  if (Bytes.size() - At < 4) throw EProgramImageError("Invalid saved program: no program image");
  Integer Length = GetLE(reinterpret_cast<const Byte*>(Bytes.data() + At));
  At += 4;
  // Compares with the bytes left instead of adding Length to At, and tests the sign first so that
  // the cast cannot turn a negative length into a large one.
  if (Length < 0 || size_t(Length) > Bytes.size() - At)
    throw EProgramImageError("Invalid saved program: program image length " + std::to_string(Length));
  TProgramImage Image = ReadProgramImage(Bytes.substr(At, size_t(Length)));
  At += size_t(Length);
  // Clears what the lists may still hold, so that without a details section the identifiers end up
  // with no defaults and no bounds.
  for (Integer I = 0; I < State.Identifiers->Count(); ++I) {
    State.Identifiers->Items(I)->Defaults.clear();
    State.Identifiers->Items(I)->ArrayBounds.reset();
  }
  // Bytes that are the saved program alone end in its details; a stream may go on after it.
  if (At < Bytes.size() && (!Consumed || StartsIdentDetails(Bytes.substr(At), *State.Identifiers))) {
    TStringStream Details(Bytes.substr(At));
    {
      TReader Reader(&Details);
      // Default numbers are checked against the compiler state's constants, not those of the
      // program image.
      ReadIdentDetails(Reader, *State.Identifiers, State.Constants.size());
    }
    At += size_t(Details.Position());
  }
  // Set only on success; when any step above throws, the caller's value is left as it was.
  if (Consumed) *Consumed = At;
  return Image;
}

}  // namespace qw
