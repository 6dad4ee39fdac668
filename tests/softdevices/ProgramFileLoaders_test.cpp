/*
 * Checks how hex, ELF and raw program images are read, either into a buffer with one file byte per
 * word or as chunks handed to a callback. Small builders make the file contents in memory, the
 * fixture writes them to a temporary folder, and the tests compare the loaded words, sizes, error
 * counts and message boxes. Taking the boxes empties the sink they gather in, so the order of
 * loads and takes within a test matters. Several failing loads get a buffer with guard words
 * behind its visible end, which must stay unchanged.
 */
#include "softdevices/ProgramFileLoaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "support/JtagFakes.h"
#include "base/Strings.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"

namespace qw {

using test::TErrorSink;

namespace {

/// A hex record line with its checksum.
std::string HexLine(Byte Type, Word Address, const std::vector<Byte>& Data) {
  // The count field is a single byte, so Data may hold at most 255 bytes.
  std::vector<Byte> Bytes = {Byte(Data.size()), Byte(Address >> 8), Byte(Address), Type};
  Bytes.insert(Bytes.end(), Data.begin(), Data.end());
  Byte Sum = 0;
  for (Byte B : Bytes) Sum = Byte(Sum + B);
  // The checksum brings the sum of the record's bytes to 0 modulo 256. For the bytes 1 to 4 at
  // address 0x0010 the sum is 04 + 00 + 10 + 00 + 01 + 02 + 03 + 04 = 1Eh, so E2h follows.
  Bytes.push_back(Byte(-Sum));
  std::string Line = ":";
  for (Byte B : Bytes) Line += IntToHex(Integer(B), 2);
  return Line + "\r\n";
}

// Consecutive values make a lost or shifted byte show up in the comparison. They wrap to 0 after
// 255.
std::vector<Byte> Counting(Byte First, size_t Count) {
  std::vector<Byte> Out(Count);
  for (size_t I = 0; I < Count; ++I) Out[I] = Byte(First + I);
  return Out;
}

// Type and Flags hold the raw ELF numbers: type 1 has contents, 3 is a string table, 8 takes no
// room in the file; flag 1 is writable, 2 allocated in memory, 4 executable.
struct TElfSection {
  std::string Name;
  Cardinal Type, Flags, Address;
  std::string Bytes;
};

/// A 32-bit ELF file: header, contents, then the section headers. A plain string table is put
/// first to show that names come from the one the header names.
std::string MakeElf(bool BigEndian, std::vector<TElfSection> Sections, Byte Class = 1) {
  // ELF reserves section 0 as the null entry. With the plain string table behind it, the caller's
  // sections start at index 2.
  Sections.insert(Sections.begin(), {"", 0, 0, 0, ""});
  // The explicit length 7 keeps the zero bytes; without it the string would end at the leading
  // zero and be empty.
  Sections.insert(Sections.begin() + 1, {".strtab", 3, 0, 0, std::string("\0.text\0", 7)});
  std::string Names(1, '\0');
  std::vector<Cardinal> NameAt;
  for (auto& S : Sections) {
    // The offset is noted before the name is appended: the null section gets 1, .strtab gets 2 and
    // the caller's first section 10.
    NameAt.push_back(Cardinal(Names.size()));
    Names += S.Name + '\0';
  }
  // The name table lists its own name too, so that name must be in Names before the bytes are
  // copied into the section.
  NameAt.push_back(Cardinal(Names.size()));
  Names += std::string(".shstrtab") + '\0';
  Sections.push_back({".shstrtab", 3, 0, 0, Names});
  auto Put32 = [&](std::string& Out, size_t At, Cardinal V) {
    // The swap gives big-endian bytes on a little-endian host, which this helper takes for
    // granted.
    if (BigEndian) V = __builtin_bswap32(V);
    std::memcpy(&Out[At], &V, 4);
  };
  auto Put16 = [&](std::string& Out, size_t At, Word V) {
    if (BigEndian) V = __builtin_bswap16(V);
    std::memcpy(&Out[At], &V, 2);
  };
  std::string Out(52, '\0');
  // Byte 4 is the class, 1 for 32-bit and 2 for 64-bit files; byte 5 gives the byte order the
  // other fields are stored in.
  Out[0] = 0x7F, Out[1] = 'E', Out[2] = 'L', Out[3] = 'F', Out[4] = char(Class), Out[5] = BigEndian ? 2 : 1;
  std::vector<Cardinal> Offsets;
  for (auto& S : Sections) {
    Offsets.push_back(Cardinal(Out.size()));
    Out += S.Bytes;
  }
  const Cardinal HeadersAt = Cardinal(Out.size());
  // These header fields are the position of the section headers, the size of one (40), their
  // number, and the index of the name table, which was pushed last.
  Put32(Out, 32, HeadersAt);
  Put16(Out, 46, 40);
  Put16(Out, 48, Word(Sections.size()));
  Put16(Out, 50, Word(Sections.size() - 1));
  for (size_t I = 0; I < Sections.size(); ++I) {
    std::string H(40, '\0');
    Put32(H, 0, I == Sections.size() - 1 ? NameAt.back() : NameAt[I]);
    Put32(H, 4, Sections[I].Type);
    Put32(H, 8, Sections[I].Flags);
    Put32(H, 12, Sections[I].Address);
    Put32(H, 16, Offsets[I]);
    Put32(H, 20, Cardinal(Sections[I].Bytes.size()));
    Out += H;
  }
  return Out;
}

class LoaderTest : public test::FormTest {
protected:
  std::string Write(const std::string& Name, const std::string& Bytes) {
    const std::string Path = Temp.Path(Name);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Binary mode keeps the bytes as given.
    std::ofstream(Path, std::ios::binary) << Bytes;
    return Path;
  }
  /// The chunks a callback loader delivers: "address:count" each.
  static std::vector<std::string> Chunks(bool (*Loader)(const AnsiString&, const TLoadFileCallBack&),
                                         const std::string& Path, bool* Ok = nullptr) {
    // A third field follows the count: the chunk's first word in hex, left empty for a chunk
    // without words so that nothing is read from it.
    std::vector<std::string> Out;
    const bool R = Loader(Path, [&](const Cardinal* Words, Int64 Count, Int64 Address) {
      Out.push_back(IntToHex(Address, 1) + ":" + std::to_string(Count) + ":" +
                    (Count ? IntToHex(Int64(Words[0]), 2) : std::string()));
    });
    if (Ok) *Ok = R;
    return Out;
  }
  test::TTempFolder Temp;
  TErrorSink Errors{2000};
};

TEST_F(LoaderTest, HexRecordsWithExtendedAddressesIntoABufferAndAsChunks) {
  const std::string Path = Write("image.HEX", HexLine(4, 0, {0x00, 0x01}) + HexLine(0, 0x0100, Counting(0x40, 16)) +
                                                  HexLine(4, 0, {0x00, 0x00}) + HexLine(0, 0x0010, Counting(1, 4)) +
                                                  HexLine(1, 0, {}) + HexLine(0, 0x0020, Counting(9, 4)));
  std::vector<Cardinal> Buffer(0x20000, 0xDEAD);
  Int64 Size = 0;
  // This counter hides the fixture's message sink of the same name for the rest of the test.
  Integer Errors = 0;
  ASSERT_TRUE(LoadProgramFile(Path, Buffer, Size, false, Errors));
  // The size is the end of the highest range, 0x10100 + 16, not the 20 words loaded.
  EXPECT_EQ(Size, 0x10110);
  EXPECT_EQ(Buffer[0x10100], 0x40u);
  EXPECT_EQ(Buffer[0x1010F], 0x4Fu);
  EXPECT_EQ(Buffer[0x10], 1u);
  EXPECT_EQ(Buffer[0x20], 0u) << "the data after the end-of-file record is not read";
  EXPECT_EQ(Buffer[0x10110], 0xDEADu) << "only the first 65,536 words are cleared";
  EXPECT_EQ(Chunks(&LoadProgramFileWithCallback, Path), (std::vector<std::string>{"10100:16:40", "10:4:01"}));

  // Size only needs no buffer and writes nothing.
  ASSERT_TRUE(LoadHexFile(Path, {}, Size, true, Errors));
  EXPECT_EQ(Size, 0x10110);

  // Two ranges apart keep their distance in the collected image; the gap is zero.
  TLoadFileCallBackHelper Helper(&LoadProgramFileWithCallback);
  ASSERT_TRUE(Helper.Load(Path));
  // The chunk at 0x10100 arrives before the one at 0x10, so the start has to move down to the
  // lower address. A word's index is its address less 0x10.
  EXPECT_EQ(Helper.StartAddress(), 0x10);
  ASSERT_EQ(Helper.GetData().size(), 0x10110u - 0x10);
  EXPECT_EQ(Helper.GetData()[0], 1u);
  EXPECT_EQ(Helper.GetData()[4], 0u);
  EXPECT_EQ(Helper.GetData()[0x10100 - 0x10], 0x40u);
}

TEST_F(LoaderTest, BadHexLinesCountAndTheRestStillLoads) {
  std::string Bad = HexLine(0, 0, {0x12});
  Bad[Bad.size() - 4] = 'F', Bad[Bad.size() - 3] = 'F';  // checksum FFh where another is due
  // A record of 200 bytes is a line of 411 characters, read whole.
  const std::string Path = Write("bad.hex", Bad + HexLine(0, 0x0200, Counting(0, 200)) + ":zz\r\n");
  std::vector<Cardinal> Buffer(0x10000);
  Int64 Size = 0;
  Integer Count = 0;
  EXPECT_FALSE(LoadHexFile(Path, Buffer, Size, false, Count));
  // The wrong checksum and the line ":zz" both count, but only the first of them gets a box of its
  // own.
  EXPECT_EQ(Count, 2);
  EXPECT_EQ(Buffer[0x200 + 199], 199u);
  EXPECT_EQ(Errors.Take(),
            (std::vector<std::string>{"Hex File Error : Line 1",
                                      "Errors Found When Loading Hex File: bad.hex\r\r     Lines With Errors: 2"}));

  // Addresses far beyond the buffer are refused, not written.
  const std::string Far = Write("far.hex", HexLine(4, 0, {0xFF, 0xFF}) + HexLine(0, 0xFFF0, Counting(0, 32)));
  // The loader sees 0x10000 words; the 64 behind them are guards that keep the value 7.
  std::vector<Cardinal> Guarded(0x10000 + 64, 7);
  EXPECT_FALSE(LoadHexFile(Far, TWordBuffer(Guarded.data(), 0x10000), Size, false, Count));
  // The end, 0x100000010, passes 32 bits; in a Cardinal it would wrap to 0x10 and look as if it
  // fitted.
  EXPECT_EQ(Size, Int64(0xFFFFFFF0) + 32);
  for (size_t I = 0x10000; I < Guarded.size(); ++I) ASSERT_EQ(Guarded[I], 7u);
  EXPECT_EQ(Chunks(&LoadHexFileWithCallback, Far), (std::vector<std::string>{"FFFFFFF0:32:00"}));
  EXPECT_FALSE(LoadHexFile(Temp.Path("none.hex"), Buffer, Size, false, Count));
  // The sink was last emptied before the far.hex loads, so positions count from their boxes on.
  EXPECT_EQ(Errors.Take()[1], "File " + Temp.Path("none.hex") + " Not Found");
}

TEST_F(LoaderTest, ElfFilesOfEitherByteOrder) {
  for (bool Big : {true, false}) {
    const std::string Bytes = MakeElf(Big, {
                                               {".rodata", 1, 2, 0x300, "RO"},
                                               {".text", 1, 6, 0x100, "\x11\x22\x33"},
                                               {".text.startup", 1, 6, 0x200, "\x44"},
                                               {".comment", 1, 0, 0x400, "not allocated"},
                                               {".bss", 8, 3, 0x500, ""},
                                           });
    const std::string Path = Write("app.bin", Bytes);
    ASSERT_TRUE(IsElfFile(Path));
    std::vector<Cardinal> Buffer(0x1000);
    Int64 Size = 0;
    Integer Count = 0;
    ASSERT_TRUE(LoadProgramFile(Path, Buffer, Size, false, Count)) << Big;
    // A name that merely starts with .text does not go into the buffer: the size is 0x100 + 3 and
    // the word at 0x200 stays 0.
    EXPECT_EQ(Size, 0x103) << "only .text";
    EXPECT_EQ(Buffer[0x100], 0x11u);
    EXPECT_EQ(Buffer[0x102], 0x33u);
    EXPECT_EQ(Buffer[0x200], 0u);
    // The callback gets the allocated sections that have contents. They arrive by rising address
    // here although the file lists .rodata first; .comment is not allocated and .bss has no bytes.
    EXPECT_EQ(Chunks(&LoadProgramFileWithCallback, Path),
              (std::vector<std::string>{"100:3:11", "200:1:44", "300:2:52"}));
    // A buffer too small for the section: nothing written beyond it.
    std::vector<Cardinal> Small(0x101 + 16, 5);
    // The section needs the words 0x100 to 0x102 but the view ends after 0x100. This loader takes
    // the error count before the size, the other way round from LoadHexFile.
    EXPECT_FALSE(LoadElfFile(Path, TWordBuffer(Small.data(), 0x101), Count, Size));
    EXPECT_EQ(Small[0x101], 5u);
  }
  // The rows are a 64-bit class, a bare signature, a file cut at 80 bytes, and a wrong signature.
  // The cut file's section headers would start at 86: 52 header bytes, 7 of .strtab, 1 of .text
  // and 26 of names.
  const struct {
    std::string Bytes;
    const char* Box;
  } Bad[] = {
      {MakeElf(true, {{".text", 1, 6, 0, "x"}}, 2), "app.elf is not an valid ELF file"},
      {"\x7F"
       "ELF",
       "app.elf is not an valid ELF file"},
      {MakeElf(false, {{".text", 1, 6, 0, "x"}}).substr(0, 80), "app.elf is not an valid ELF file"},
      {"ELF\x7F", "app.elf is not an ELF file"},
  };
  for (const auto& B : Bad) {
    // Drops the boxes left by the loads above and by the previous row.
    Errors.Take();
    bool Ok = true;
    Chunks(&LoadElfFileWithCallback, Write("app.elf", B.Bytes), &Ok);
    EXPECT_FALSE(Ok);
    EXPECT_EQ(Errors.Take(), (std::vector<std::string>{B.Box, "Errors Found When Loading Elf File: app.elf\r\r"}));
  }
}

TEST_F(LoaderTest, RawFilesAndCollectedChunks) {
  std::vector<Cardinal> Buffer(8, 9);
  // Starting at -1 shows that loading an empty file sets the size to 0 itself.
  Int64 Size = -1;
  Integer Count = -1;
  EXPECT_TRUE(LoadBinFile(Write("empty.bin", ""), Buffer, Size, Count));
  EXPECT_EQ(Size, 0);
  EXPECT_TRUE(LoadProgramFile(Write("four.dat", "\x01\x02\x03\xFF"), Buffer, Size, false, Count));
  EXPECT_EQ(Size, 4);
  // The byte must widen without its sign; a signed char would give 0xFFFFFFFF.
  EXPECT_EQ(Buffer[3], 0xFFu);
  // A raw load leaves the words behind its data alone, whereas a hex load clears them.
  EXPECT_EQ(Buffer[4], 9u);
  std::vector<Cardinal> Guarded(12, 9);
  EXPECT_FALSE(LoadBinFile(Write("long.bin", "0123456789"), TWordBuffer(Guarded.data(), 8), Size, Count));
  EXPECT_EQ(Guarded[8], 9u);
  EXPECT_EQ(Errors.Take(),
            (std::vector<std::string>{"Errors Found When Loading Bin File: long.bin\r\r    Number of Errors: 1"}));
  EXPECT_FALSE(LoadBinFile(Temp.Path("none.bin"), Buffer, Size, Count));
  EXPECT_TRUE(Errors.Take().empty()) << "a missing raw file shows nothing";

  EXPECT_EQ(Chunks(&LoadBinFileWithCallback, Temp.Path("four.dat")), (std::vector<std::string>{"0:4:01"}));
  // Empty files of each kind: nothing loaded, nothing collected.
  EXPECT_TRUE(LoadHexFile(Write("empty.hex", ""), Buffer, Size, false, Count));
  EXPECT_EQ(Size, 0);
  EXPECT_TRUE(LoadProgramFile(Write("empty.elf", ""), Buffer, Size, false, Count)) << "no signature: raw";
  EXPECT_EQ(Size, 0);
  EXPECT_TRUE(Chunks(&LoadProgramFileWithCallback, Temp.Path("empty.hex")).empty());
  TLoadFileCallBackHelper Empty(&LoadProgramFileWithCallback);
  ASSERT_TRUE(Empty.Load(Temp.Path("empty.hex")));
  EXPECT_TRUE(Empty.GetData().empty());
  // Chunks of 4 and 2 words end to end.
  static const Cardinal Words[] = {1, 2, 3, 4, 5, 6};
  // The plus turns the lambda into the plain function pointer the helper takes. Such a lambda
  // can't capture, which is why Words is static.
  TLoadFileCallBackHelper Helper(+[](const AnsiString&, const TLoadFileCallBack& CallBack) {
    CallBack(Words, 4, 0x100);
    CallBack(Words + 4, 2, 0x104);
    return true;
  });
  ASSERT_TRUE(Helper.Load("x"));
  EXPECT_EQ(Helper.GetData(), (TDynamicLongWordArray{1, 2, 3, 4, 5, 6}));
  TLoadFileCallBackHelper Failing(+[](const AnsiString&, const TLoadFileCallBack&) { return false; });
  EXPECT_FALSE(Failing.Load("x"));
  // One image spanning both chunks would need 2^30 + 1 words, more than 4 GB, so the helper has to
  // refuse before allocating it.
  TLoadFileCallBackHelper Huge(+[](const AnsiString&, const TLoadFileCallBack& CallBack) {
    CallBack(Words, 1, 0);
    CallBack(Words, 1, Int64(1) << 30);
    return true;
  });
  EXPECT_FALSE(Huge.Load("x")) << "chunks a gigabyte apart are no flash image";
}

}  // namespace
}  // namespace qw
