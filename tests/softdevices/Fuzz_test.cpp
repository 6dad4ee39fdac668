// The readers of outside files fed damaged copies of valid ones: the serial-vector reader and
// player, and the hex and ELF loaders. None may crash, hang, allocate without bound or write
// outside the buffer it is given.
#include <gtest/gtest.h>

#include <fstream>

#include "support/JtagFakes.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "softdevices/ProgramFileLoaders.h"
#include "softdevices/SerialVectorFormat.h"
#include "support/FormTestKit.h"
#include "support/Mutate.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

// Holds the one input file that each damaged copy overwrites, and the sink that takes the error
// boxes the readers raise. Temp has to precede Path, whose initializer uses it.
class JtagFuzz : public test::FormTest {
protected:
  // Binary mode keeps the damaged bytes exactly as they are, and truncation removes the rest of a
  // longer earlier input.
  std::string Write(const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
    return Path;
  }
  test::TTempFolder Temp;
  std::string Path = Temp.Path("input.hex");
  test::TErrorSink Errors{20000};
};

TEST_F(JtagFuzz, SerialVectorFiles) {
  // A valid file to start from, with both comment styles and a statement that runs over two lines,
  // so damage can strike in the middle of either.
  const std::string Seed =
      "! header\nTRST OFF;\nENDIR IRPAUSE;\nENDDR DRPAUSE;\nSTATE RESET IDLE;\nSIR 8 TDI (FE) TDO (01) MASK (03);\n"
      "SDR 32 TDI (00000000)\n TDO (12345678) MASK (0FFFFFFF);\nRUNTEST 10 TCK;\nSDR 16 TDI (ABCD) SMASK (FFFF);\n"
      "// note\nSTATE DRPAUSE;\n";
  test::TMutator Mutator(Seed, 26,
                         {";", "(", ")", "SDR ", "SIR ", "TDI", "TDO", "MASK", "RUNTEST", "ENDDR", "STATE", "DRSHIFT",
                          "!", "//", "\t", "\n", "99999999", "-1", "1E-3 SEC"});
  test::TFakeJtagChain Chain;
  Chain.AddDevice({8, 0});
  test::TRecordedWaits Waits(Chain.Journal);
  test::FuzzReader(Mutator, 1500, [&](const std::string& Input) {
    Path = Temp.Path("input.svf");
    TStringList List;
    // The loaded list is pruned from its last line to its first, because Delete moves the later
    // lines down. Without the pruning, a count such as the 99999999 among the tokens would keep
    // the player clocking for a very long time.
    LoadSerialVectorFile(Write(Input), &List, false);
    // RUNTEST clocks as many times as a statement asks; the play here leaves those out.
    for (Integer I = List.Count() - 1; I >= 0; --I)
      if (UpperCase(List[I]).find("RUNTEST") != std::string::npos) List.Delete(I);
    PlaySerialVectorList(&List, &Chain.Channel, 0, false, 2);
    // The chain outlives the single input, so its record is emptied each time instead of growing
    // over 1500 runs.
    Chain.Clear();
  });
}

TEST_F(JtagFuzz, HexFiles) {
  // The first data record lies at 0x10000 + 0x0100 = 0x10100, above the number of words offered to
  // the loader, so even the undamaged seed tries the limit.
  const std::string Seed =
      ":020000040001F9\r\n:10010000404142434445464748494A4B4C4D4E4F28\r\n:020000040000FA\r\n"
      ":0400100001020304E2\r\n:00000001FF\r\n";
  // The last two tokens are whole address records with correct checksums; the final one moves the
  // base to 0xFFFF0000.
  test::TMutator Mutator(Seed, 27, {":", "04", "00", "FF", "\r\n", ":020000040000FA", ":02000004FFFFFC"});
  // The loader is told of 0x10000 words, while 256 more follow with a known pattern. A write past
  // the end changes that pattern.
  std::vector<Cardinal> Guarded(0x10000 + 256, 0xA5A5A5A5);
  test::FuzzReader(Mutator, 1500, [&](const std::string& Input) {
    Write(Input);
    Int64 Size = 0;
    Integer Count = 0;
    LoadHexFile(Path, TWordBuffer(Guarded.data(), 0x10000), Size, false, Count);
    for (size_t I = 0x10000; I < Guarded.size(); ++I) ASSERT_EQ(Guarded[I], 0xA5A5A5A5u);
    // The callback route reads the same input but takes no buffer from the test.
    TLoadFileCallBackHelper Helper(&LoadHexFileWithCallback);
    Helper.Load(Path);
  });
}

TEST_F(JtagFuzz, ElfFiles) {
  // A big-endian ELF file with a string table, .text at 100h and .rodata at 200h.
  std::string Seed(52, '\0');
  // The ELF mark, then 1 for 32-bit and 2 for big-endian. The header of such a file is 52 bytes
  // long.
  Seed[0] = 0x7F, Seed[1] = 'E', Seed[2] = 'L', Seed[3] = 'F', Seed[4] = 1, Seed[5] = 2;
  // The explicit length 25 keeps the zero bytes that would otherwise end the string. The names
  // start at offsets 1, 7 and 15, which the section headers below refer to.
  const std::string Names = std::string("\0.text\0.rodata\0.shstrtab\0", 25);
  const std::string Contents =
      "\x11\x22\x33\x44"
      "RODATA" +
      Names;
  Seed += Contents;
  // Writes the highest byte first: the shift is 24 for I = 0 and 0 for I = 3.
  auto Be32 = [](Cardinal V) {
    std::string S(4, '\0');
    for (int I = 0; I < 4; ++I) S[size_t(I)] = char(V >> (24 - 8 * I));
    return S;
  };
  // Six words and 16 zero bytes make 6 * 4 + 16 = 40 bytes, the entry size stored in the file
  // header.
  auto Header = [&](Cardinal Name, Cardinal Type, Cardinal Flags, Cardinal Address, Cardinal Offset, Cardinal Size) {
    return Be32(Name) + Be32(Type) + Be32(Flags) + Be32(Address) + Be32(Offset) + Be32(Size) + std::string(16, '\0');
  };
  // The section table follows the contents: 52 + 4 + 6 + 25 = 87.
  const Cardinal At = Cardinal(Seed.size());
  Seed += Header(0, 0, 0, 0, 0, 0) + Header(1, 1, 6, 0x100, 52, 4) + Header(7, 1, 2, 0x200, 56, 6) +
          Header(15, 3, 0, 0, 62, Cardinal(Names.size()));
  const std::string Fields = Be32(At).substr(0, 4);
  Seed.replace(32, 4, Fields);
  // Low bytes of the big-endian 16-bit fields for entry size 40, four sections, and section 3 as
  // the name table.
  Seed[47] = 40, Seed[49] = 4, Seed[51] = 3;
  test::TMutator Mutator(Seed, 28,
                         {"\x7F"
                          "ELF",
                          std::string(4, '\xFF'), std::string("\x01\x01", 2)});
  std::vector<Cardinal> Guarded(0x1000 + 256, 0x5A5A5A5A);
  Path = Temp.Path("input.elf");
  test::FuzzReader(Mutator, 1500, [&](const std::string& Input) {
    Write(Input);
    Int64 Size = 0;
    Integer Count = 0;
    LoadProgramFile(Path, TWordBuffer(Guarded.data(), 0x1000), Size, false, Count);
    for (size_t I = 0x1000; I < Guarded.size(); ++I) ASSERT_EQ(Guarded[I], 0x5A5A5A5Au);
    TLoadFileCallBackHelper Helper(&LoadElfFileWithCallback);
    Helper.Load(Path);
  });
  // The seed itself loads.
  Write(Seed);
  Int64 Size = 0;
  Integer Count = 0;
  // Shows that the damaged copies come from a file the loader accepts; the first byte of .text
  // lands in word 0x100, its address.
  ASSERT_TRUE(LoadElfFile(Path, TWordBuffer(Guarded.data(), 0x1000), Count, Size));
  EXPECT_EQ(Guarded[0x100], 0x11u);
}

}  // namespace
}  // namespace qw
