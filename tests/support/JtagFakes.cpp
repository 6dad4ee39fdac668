/*
 * Plays a JTAG chain, an SPI flash and a soft device in memory, so that device routines run
 * without hardware. The chain's constructor installs handlers that share State: a load or shift
 * made in the wrong state is noted in Faults, and the call still completes. Shifts that return
 * data take it from scripted queues first; the string shift of the data register can also ask
 * OnShiftDR, which TFakeSpiFlash fills to turn scans into commands on its memory. Calls and waits
 * go into one journal, so ExpectCalls can check their relative order.
 */
#include "support/JtagFakes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/Strings.h"
#include "runtime/Numbers.h"
#include "ui/StdCtrls.h"

namespace qw::test {

using namespace RT_SoftDevices;

namespace {
// The controller's table, written down apart from the code under test.
constexpr TTapState cNext[17][2] = {
    {TapState_Undefined, TapState_Undefined},
    {RUN_TEST_IDLE, TEST_LOGIC_RESET},
    {RUN_TEST_IDLE, SELECT_DR},
    {CAPTURE_DR, SELECT_IR},
    {SHIFT_DR, EXIT1_DR},
    {SHIFT_DR, EXIT1_DR},
    {PAUSE_DR, UPDATE_DR},
    {PAUSE_DR, EXIT2_DR},
    {SHIFT_DR, UPDATE_DR},
    {RUN_TEST_IDLE, SELECT_DR},
    {CAPTURE_IR, TEST_LOGIC_RESET},
    {SHIFT_IR, EXIT1_IR},
    {SHIFT_IR, EXIT1_IR},
    {PAUSE_IR, UPDATE_IR},
    {PAUSE_IR, EXIT2_IR},
    {SHIFT_IR, UPDATE_IR},
    {RUN_TEST_IDLE, SELECT_DR},
};

std::string StateText(TTapState S) { return idl::TextOfEnum(idl::Enum_TTapState, Integer(S)); }

std::string Zeros(size_t N) { return std::string(N, '0'); }

void AddText(idl::TFakeJournal& Journal, std::string Text) {
  idl::TFakeCall Call{&idl::Desc_IJTagChannel, nullptr, {}, std::move(Text)};
  Journal.Add(std::move(Call));
}
}  // namespace

// The state's number picks the row, so State must be one of the 17 rows; any nonzero Tms counts as
// high. From RUN_TEST_IDLE the levels 1, 1, 0, 0 lead through SELECT_DR, SELECT_IR and CAPTURE_IR
// to SHIFT_IR. Row 0 leads nowhere but to TapState_Undefined, so clocking does not leave it.
TTapState NextTapState(TTapState State, Integer Tms) { return cNext[Integer(State)][Tms ? 1 : 0]; }

std::string HexBits(std::string_view Hex) { return HexStringToBinaryString(Hex, Integer(Hex.size() * 4)); }
std::string Reversed(std::string S) { return {S.rbegin(), S.rend()}; }

TFakeJtagChain::TFakeJtagChain() {
  Channel.ShareJournal(Journal);
  Bits.ShareJournal(Journal);
  auto& On = Channel.On;
  On.OpenChannel = [this] {
    ++Opened;
    return LongBool(true);
  };
  On.CloseChannel = [this] { ++Closed; };
  On.CurrentTapState = [this] { return State; };
  On.ResetTAP = [this] { State = TEST_LOGIC_RESET; };
  On.NextState = [this](Integer Tms) { State = NextTapState(State, Tms); };
  On.ForceToState = [this](TTapState S) { State = S; };
  On.MoveToState = [this](TTapState S) { State = S; };
  // A wrong From is recorded, yet the state still becomes To, so one slip does not make the
  // following calls look wrong too.
  On.MoveFromStateToState = [this](TTapState From, TTapState To) {
    Expect(State == From, "MoveFromStateToState", StateText(State));
    State = To;
  };
  // The loads run from a stable state (the channel knows where it is) and end in IDLE.
  auto Stable = [this] {
    return State == RUN_TEST_IDLE || State == PAUSE_DR || State == PAUSE_IR || State == TEST_LOGIC_RESET;
  };
  auto LoadIR = [this, Stable](Cardinal Instruction, Integer Index) {
    Expect(Stable(), "LoadIR", StateText(State));
    State = RUN_TEST_IDLE;
    // An index without a device changes no instruction, though the load still ends in
    // RUN_TEST_IDLE.
    if (Index >= 0 && size_t(Index) < Instructions.size()) Instructions[size_t(Index)] = Instruction;
  };
  // One queue serves LoadIR_InOut, LoadDR_InOut and Shift_Word_InOut, so a test must queue its
  // words in the order in which those calls will come.
  auto Word = [this] {
    if (WordCaptures.empty()) return Cardinal(0);
    const Cardinal W = WordCaptures.front();
    WordCaptures.pop_front();
    return W;
  };
  On.LoadIR_In = LoadIR;
  // The helper lambdas are captured by copy because they are locals of the constructor, while the
  // handlers run long after it has returned.
  On.LoadIR_InOut = [=, this](Cardinal Instruction, Integer Index) {
    LoadIR(Instruction, Index);
    return Word();
  };
  On.LoadDR_InOut = [this, Word, Stable](Cardinal, Integer, Integer) {
    Expect(Stable(), "LoadDR_InOut", StateText(State));
    State = RUN_TEST_IDLE;
    return Word();
  };
  // A complete register shift ends in the Exit1 state, since the TAP leaves the shift state on the
  // clock that carries the last bit.
  auto ShiftIn = [this](TTapState Shift, TTapState Exit, const char* Name) {
    Expect(State == Shift, Name, StateText(State));
    State = Exit;
  };
  On.ShiftDR_String_In = [=, this](const WideString&, Integer) { ShiftIn(SHIFT_DR, EXIT1_DR, "ShiftDR_String_In"); };
  On.ShiftIR_String_In = [=, this](const WideString&, Integer) { ShiftIn(SHIFT_IR, EXIT1_IR, "ShiftIR_String_In"); };
  On.ShiftIR_Word_In = [=, this](Cardinal, Integer) { ShiftIn(SHIFT_IR, EXIT1_IR, "ShiftIR_Word_In"); };
  On.ShiftDR_String_InOut = [=, this](const WideString& Data, Integer Index) {
    ShiftIn(SHIFT_DR, EXIT1_DR, "ShiftDR_String_InOut");
    const std::string Bits = WideToUtf8(Data);
    std::string Captured = Zeros(Bits.size());
    // A queued capture wins over OnShiftDR, and the handler is then not called at all: with a
    // flash attached, such a scan neither reaches its log nor changes its memory.
    if (!DRCaptures.empty()) {
      Captured = DRCaptures.front();
      DRCaptures.pop_front();
    } else if (OnShiftDR) {
      Captured = OnShiftDR(Bits, Index);
    }
    return Utf8ToWide(Captured);
  };
  On.ShiftIR_String_InOut = [=, this](const WideString& Data, Integer) {
    ShiftIn(SHIFT_IR, EXIT1_IR, "ShiftIR_String_InOut");
    std::string Captured = Zeros(Data.size());
    if (!IRCaptures.empty()) {
      Captured = IRCaptures.front();
      IRCaptures.pop_front();
    }
    return Utf8ToWide(Captured);
  };
  // Unlike ShiftIn this leaves State alone, so a routine can shift in several pieces before it
  // moves on by itself.
  auto InShift = [this](const char* Name) { Expect(State == SHIFT_DR || State == SHIFT_IR, Name, StateText(State)); };
  On.Shift_Word_In = [=, this](Cardinal, Integer, Integer) { InShift("Shift_Word_In"); };
  On.Shift_String_In = [=, this](const WideString&, Integer) { InShift("Shift_String_In"); };
  On.Shift_Word_InOut = [=, this](Cardinal, Integer, Integer) {
    InShift("Shift_Word_InOut");
    return Word();
  };
  On.GetDeviceCount = [this] { return Integer(Devices.size()); };
  On.GetDevice = [this](Integer Index) -> ComPtr<IJTagDevice> {
    if (Index < 0 || size_t(Index) >= Devices.size()) return nullptr;
    return Devices[size_t(Index)].get();
  };
  Bits.On.GetTDO = [this] { return Tdo; };
}

TFakeJtagChain::~TFakeJtagChain() = default;

// Devices and Instructions grow together, so one index serves both. The code is appended as eight
// digits with no separator: IdCode 0x1234 adds "00001234" to the chain's string.
void TFakeJtagChain::AddDevice(TFakeChainDevice Device) {
  auto Fake = std::make_unique<TFakeIJTagDevice>();
  Fake->Results.GetInstructionLength = Device.InstructionLength;
  Devices.push_back(std::move(Fake));
  Instructions.push_back(-1);
  AnsiString Codes = WideToUtf8(Channel.Results.GetStringForDevicesOnChain);
  Codes += IntToHex(Int64(Device.IdCode), 8);
  Channel.Results.GetStringForDevicesOnChain = Utf8ToWide(Codes);
}

void TFakeJtagChain::OfferBitLevel() { Channel.FakeAnswer(IBitLevelJTagChannel::IID, &Bits); }

// When no call begins with From the result is empty, which makes a comparison with a golden list
// fail instead of passing on unrelated calls.
std::vector<std::string> TFakeJtagChain::CallsFrom(std::string_view From) const {
  std::vector<std::string> All = Calls();
  for (size_t I = 0; I < All.size(); ++I)
    if (All[I].starts_with(From)) return {All.begin() + std::ptrdiff_t(I), All.end()};
  return {};
}

void TFakeJtagChain::ExpectCalls(const std::vector<std::string>& Golden) {
  const std::vector<std::string> All = Calls();
  EXPECT_EQ(All.size(), Golden.size());
  // Stops at the first difference, because after one missing or extra call the later entries would
  // differ merely by being displaced.
  for (size_t I = 0; I < std::min(All.size(), Golden.size()); ++I)
    if (All[I] != Golden[I]) {
      ADD_FAILURE() << "call " << I << ": " << All[I] << " where " << Golden[I] << " is due";
      break;
    }
  // The message is evaluated only when the check fails, so front() is not reached on an empty
  // list.
  EXPECT_TRUE(Faults.empty()) << Faults.front();
  Clear();
}

void TFakeJtagChain::Expect(bool Ok, const char* Call, std::string_view Where) {
  if (!Ok) Faults.push_back(std::string(Call) + " in " + std::string(Where));
}

// Installs itself as the receiver of the routines' waits. The destructor installs null and not an
// earlier receiver, so two of these should not overlap, and the journal must outlive the object.
TRecordedWaits::TRecordedWaits(idl::TFakeJournal& Journal) : FJournal(Journal) { SetProgrammingWaits(this); }
TRecordedWaits::~TRecordedWaits() { SetProgrammingWaits(nullptr); }
void TRecordedWaits::WaitMilliseconds(Cardinal Ms) { AddText(FJournal, "WaitMS(" + std::to_string(Ms) + ")"); }
void TRecordedWaits::WaitMicroseconds(THighResTimer&, Cardinal Us) {
  AddText(FJournal, "WaitUS(" + std::to_string(Us) + ")");
}

// ---- The flash ----------------------------------------------------------------------------------

TFakeSpiFlash::TFakeSpiFlash(TFakeJtagChain& Chain, Integer DeviceIndex, Integer APageSize, Integer APagesPerBlock,
                             Integer Blocks)
    : Memory(size_t(APageSize * APagesPerBlock * Blocks), 0xFF), PageSize(APageSize), PagesPerBlock(APagesPerBlock) {
  // The handler keeps the addresses of this flash and of the chain, so neither may move or go
  // while scans can still arrive. DeviceIndex must name a device already added by the time a scan
  // for it comes, as its instruction is looked up here.
  Chain.OnShiftDR = [this, &Chain, DeviceIndex](const std::string& Bits, Integer Index) {
    if (Index != DeviceIndex || Chain.Instructions[size_t(Index)] != 3) return Zeros(Bits.size());
    return Answer(Bits);
  };
}

std::string TFakeSpiFlash::CaptureFor(std::string_view ReplyHex, size_t ScanBits) {
  // The controller reverses "1" + capture, drops 31 bits and reads the rest as hexadecimal from
  // the right: the capture is the reply's bits (less its two padding bits) after 31 others, in
  // reverse, the controller's own final "1" standing for the last one.
  std::string S = Zeros(31) + HexBits(ReplyHex).substr(2);
  // Cuts or pads to ScanBits characters. With the reply "9C" and 40 bits, 31 zeros and "011100"
  // make 37, three zeros fill up, and the reversed capture reads "000", "001110", then 31 zeros.
  S.resize(ScanBits + 1, '0');
  S.pop_back();
  return Reversed(S);
}

// The scan arrives last bit first, so it is reversed before it is read as eight header digits, two
// command digits, the operands and one closing digit. A scan without the header gets zeros and
// leaves no log entry.
std::string TFakeSpiFlash::Answer(const std::string& Bits) {
  const std::string Hex = UpperCase(BinaryStringToHexString(Reversed(Bits)));
  std::string Reply = Zeros(Hex.size() - 7);
  if (!Hex.starts_with("BAADF00D") || Hex.size() < 11) return Zeros(Bits.size());
  const std::string Command = Hex.substr(8, 2);
  const std::string Rest = Hex.substr(10, Hex.size() - 11);  // without the final "0"
  // Addresses have six digits, or eight above 16 MB; the digits after them say which.
  auto Digits = [&](size_t After) { return Rest.substr(0, Rest.size() - After); };
  // After counts the digits that follow the address. For an erase with the operands "00100000",
  // Digits(2) is "001000" and the address 0x1000, which is block 1 at the default step.
  auto Address = [&](size_t After) { return Int64(std::stoull(Digits(After), nullptr, 16)); };
  const size_t PageDigits = size_t(PageSize) * 2;
  if (Command == "D7") {
    Log.push_back("status");
    // A 13-digit scan has a six-digit reply, and status 0x9C makes it "0009C0".
    Reply.replace(3, 2, IntToHex(Int64(Status), 2));
  } else if (Command == "84") {
    FBuffer.clear();
    // The data start after six address digits, two digits to a byte: "000000AABBCCDD" fills the
    // buffer with four bytes.
    for (size_t I = 6; I + 2 <= Rest.size(); I += 2)
      FBuffer.push_back(Byte(std::stoul(Rest.substr(I, 2), nullptr, 16)));
    Log.push_back("buffer " + std::to_string(FBuffer.size()) + " bytes");
  } else if (Command == "88") {
    Log.push_back("program " + Digits(0));
    // The division comes first and drops any offset within the page: 0x400 with a step of 0x200 is
    // page 2, starting at byte 2 * PageSize. Programming overwrites bytes outright and does not
    // depend on an earlier erase.
    const size_t First = size_t(Address(0) / PageAddressStep * PageSize);
    for (size_t I = 0; I < FBuffer.size() && First + I < Memory.size(); ++I) Memory[First + I] = FBuffer[I];
  } else if (Command == "50") {
    Log.push_back("erase " + Digits(2));
    const size_t Size = size_t(PageSize * PagesPerBlock);
    const size_t First = size_t(Address(2) / BlockAddressStep) * Size;
    for (size_t I = First; I < First + Size && I < Memory.size(); ++I) Memory[I] = 0xFF;
  } else if (Command == "03") {
    Log.push_back("read " + Digits(2 + PageDigits));
    const size_t First = size_t(Address(2 + PageDigits) / PageAddressStep * PageSize);
    std::string Data;
    for (size_t I = 0; I < size_t(PageSize); ++I)
      Data += IntToHex(Int64(First + I < Memory.size() ? Memory[First + I] : 0xFF), 2);
    // The page takes the last digits of the reply, matching the place where the scan carries its
    // filler after the address and one further byte. Bytes past the end of Memory read as FF.
    Reply.replace(Reply.size() - Data.size(), Data.size(), Data);
  } else {
    Log.push_back(Hex.substr(8, 8));
  }
  return CaptureFor(Reply, Bits.size());
}

// ---- Soft device and boxes ---------------------------------------------------------------------

TFakeSoftDevice::TFakeSoftDevice(TFakeJtagChain* Chain, Integer JTagIndex) {
  if (Chain) Device.Results.JTagChannel = &Chain->Channel;
  Device.Results.JTagIndex = JTagIndex;
  Device.Results.TesselDriver = &Driver;
  Driver.Results.GetTesselDevice = &Device;
  Driver.On.GetDeviceParameter = [this](const WideString& Name) {
    auto It = Parameters.find(WideToUtf8(Name));
    return It == Parameters.end() ? WideString() : Utf8ToWide(It->second);
  };
}

TFakeSoftDevice::~TFakeSoftDevice() {
  Device.Results.TesselDriver = nullptr;
  Device.Results.JTagChannel = nullptr;
  Driver.Results.GetTesselDevice = nullptr;
}

void TFakeSoftDevice::AcceptDownloads(const char16_t* Description) {
  Device.Results.GetDeviceDescription = Description;
  Device.Results.ResetDevice = true;
  Device.Results.ProgramDevice = 1000;
  Device.Results.GetDeviceState = RT_SoftDevices::eDeviceState_Programmed;
}

TErrorSink::TErrorSink(int Answers) {
  for (int I = 0; I < Answers; ++I) FScript.Answer(TDialogAnswer{});
}

std::vector<std::string> TErrorSink::Boxes() const {
  std::vector<std::string> Out;
  for (const TDialogRequest& R : FScript.Requests()) Out.push_back(R.Caption + ": " + R.Text);
  return Out;
}

std::vector<std::string> TErrorSink::Texts() const {
  std::vector<std::string> Out;
  for (const TDialogRequest& R : FScript.Requests()) Out.push_back(R.Text);
  return Out;
}

// FTaken remembers how many texts were already handed out: after two boxes the first call returns
// both, and after a third box the next call returns just that one.
std::vector<std::string> TErrorSink::Take() {
  std::vector<std::string> All = Texts();
  std::vector<std::string> Out(All.begin() + std::ptrdiff_t(std::min(FTaken, All.size())), All.end());
  FTaken = All.size();
  return Out;
}

std::string DeviceRoutineTest::Write(const std::string& Name, const std::string& Bytes) {
  const std::string Path = Temp.Path(Name);
  // Binary mode keeps line-end bytes as given, and the temporary stream closes at the end of the
  // statement, so the file is complete before its path is returned.
  std::ofstream(Path, std::ios::binary) << Bytes;
  return Path;
}

}  // namespace qw::test
