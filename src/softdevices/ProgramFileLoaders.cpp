/*
 * Turns program files into words through two families of loaders: one stores at byte addresses in
 * a caller's buffer, the other passes chunks to a callback. Both share the parsing stages,
 * ReadHexRecords for hex lines and TElfFile for sections, and the two LoadProgramFile functions
 * choose by extension first, then by signature. In the hex and ELF buffer loaders an end address
 * is computed in 64 bits and compared with the buffer before anything is stored.
 * TLoadFileCallBackHelper runs a callback loader, copies its chunks and joins them into one image.
 */
#include "softdevices/ProgramFileLoaders.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "runtime/Dialogs.h"

namespace qw {

namespace {

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string, the same as an empty file, so the loaders test FileExists separately.
std::string ReadWholeFile(const AnsiString& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// ---- Intel hex ----------------------------------------------------------------------------------

struct THexRecord {
  // After a successful parse Count equals Data.size(), because the line's length is checked
  // against it.
  Byte Count = 0;
  Word Address = 0;
  Byte Type = 5;
  std::vector<Byte> Data;
};

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

/// A record line: ":" then count, address, type, the data and a checksum that makes the 8-bit
/// sum of all bytes 0. False for anything else.
bool ParseHexRecord(std::string_view Line, THexRecord& R) {
  while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ' || Line.back() == '\t')) Line.remove_suffix(1);
  // The shortest record is a colon and five bytes (count, two address bytes, type, checksum),
  // hence 11 characters; after the colon the digits must come in pairs.
  if (Line.size() < 11 || Line[0] != ':' || (Line.size() - 1) % 2 != 0) return false;
  std::vector<Byte> Bytes;
  for (size_t I = 1; I + 1 < Line.size(); I += 2) {
    const int Hi = HexDigit(Line[I]), Lo = HexDigit(Line[I + 1]);
    if (Hi < 0 || Lo < 0) return false;
    Bytes.push_back(Byte(Hi * 16 + Lo));
  }
  // The count covers the data alone, so five more bytes must be present. In ":0300300002337A1E"
  // the count is 3 and there are 8 bytes; they add up to 100h, whose low 8 bits are 0, and the
  // data 02 33 7A belongs at 0030h.
  if (Bytes.size() != size_t(Bytes[0]) + 5) return false;
  Byte Sum = 0;
  for (Byte B : Bytes) Sum = Byte(Sum + B);
  if (Sum != 0) return false;
  R.Count = Bytes[0];
  R.Address = Word(Bytes[1] << 8 | Bytes[2]);
  R.Type = Bytes[3];
  R.Data.assign(Bytes.begin() + 4, Bytes.end() - 1);
  return true;
}

/// The records of a hex file up to its end-of-file record; false (with the errors counted and the
/// first bad line shown) when a line is bad.
bool ReadHexRecords(const AnsiString& FileName, std::vector<THexRecord>& Records, Integer& ErrorCount) {
  ErrorCount = 0;
  if (!FileExists(FileName)) {
    ShowError("File " + FileName + " Not Found");
    return false;
  }
  const std::string Text = ReadWholeFile(FileName);
  bool Result = true;
  size_t Pos = 0;
  Integer LineNumber = 0;
  // A last line without a newline is still read. Reading goes on after a bad line, so ErrorCount
  // covers all lines up to the end record, while the message names just the first. A blank line
  // among the records counts as bad, since it has no colon.
  while (Pos < Text.size()) {
    size_t End = Text.find('\n', Pos);
    if (End == std::string::npos) End = Text.size();
    const std::string_view Line(Text.data() + Pos, End - Pos);
    Pos = End + 1;
    ++LineNumber;
    THexRecord R;
    if (!ParseHexRecord(Line, R)) {
      if (ErrorCount++ == 0) ShowError("Hex File Error : Line " + IntToStr(LineNumber));
      Result = false;
      continue;
    }
    // The end record is not stored, and lines after it are neither parsed nor counted as errors.
    if (R.Type == 1) break;
    Records.push_back(std::move(R));
  }
  return Result;
}

// The two data bytes are the upper half of a 32-bit address: 08 00 gives 08000000h. A record with
// fewer than two bytes gives base 0.
Int64 ExtendedAddress(const THexRecord& R) {
  return R.Data.size() >= 2 ? (Int64(R.Data[0]) << 24) | (Int64(R.Data[1]) << 16) : 0;
}

void ShowHexErrors(const AnsiString& FileName, Integer ErrorCount) {
  ShowError("Errors Found When Loading Hex File: " + ExtractFileName(FileName) + "\r\r" +
            "     Lines With Errors: " + IntToStr(ErrorCount));
}

// ---- ELF ----------------------------------------------------------------------------------------

struct TSection {
  Cardinal Name = 0, Type = 0, Flags = 0, Address = 0, Offset = 0, Size = 0;
  AnsiString NameText;
};

// Load must succeed before Sections or Contents are used. Contents returns a view into FData, so
// the bytes live no longer than this object.
class TElfFile {
public:
  explicit TElfFile(AnsiString FileName) : FFileName(std::move(FileName)) {}
  /// Reads the file: an ELF file of 32-bit class in either byte order whose section headers and
  /// contents lie inside it; else shows why and answers false.
  bool Load();
  std::vector<TSection> Sections;
  /// The section's bytes; zeros for a section without contents in the file.
  std::string_view Contents(const TSection& S) const {
    // Type 8 (NOBITS) occupies no room in the file, and Load does not check its offset and size
    // against the file, so they must not be used to cut a piece out of FData. Callers get an empty
    // view and fill in the zeros themselves.
    return S.Type == 8 ? std::string_view() : std::string_view(FData).substr(S.Offset, S.Size);
  }
  // Mask 9 lets through type 1 (contents in the file) and type 8 (none), but also other types with
  // either bit set, such as 3. Flag 2 then keeps just the sections that occupy memory at run time.
  static bool Loadable(const TSection& S) { return S.Size != 0 && (S.Type & 9) != 0 && (S.Flags & 2) != 0; }

private:
  // memcpy because a file offset need not be aligned for a Cardinal. There is no range check, so
  // the caller must first make sure that At + 4 lies inside FData; FBigEndian must be set as well.
  Cardinal U32(size_t At) const {
    Cardinal V;
    std::memcpy(&V, FData.data() + At, 4);
    return FBigEndian ? __builtin_bswap32(V) : V;
  }
  Word U16(size_t At) const {
    Word V;
    std::memcpy(&V, FData.data() + At, 2);
    return FBigEndian ? __builtin_bswap16(V) : V;
  }
  // Returns false after the message so that a failed check in Load can end with "return
  // Invalid()".
  bool Invalid() const {
    ShowError(ExtractFileName(FFileName) + " is not an valid ELF file");
    return false;
  }
  AnsiString FFileName;
  std::string FData;
  bool FBigEndian = true;
};

bool TElfFile::Load() {
  FData = ReadWholeFile(FFileName);
  if (FData.size() < 4 || std::memcmp(FData.data(),
                                      "\x7F"
                                      "ELF",
                                      4) != 0) {
    ShowError(ExtractFileName(FFileName) + " is not an ELF file");
    return false;
  }
  // Class 1 (32-bit) only; byte order 1 little-endian, 2 big-endian.
  if (FData.size() < 52 || FData[4] != 1 || (FData[5] != 1 && FData[5] != 2)) return Invalid();
  FBigEndian = FData[5] == 2;
  // The check for 52 bytes above covers the whole 32-bit header, so the reads at offsets 32 to 51
  // are inside the data.
  const Cardinal SectionOffset = U32(32);
  const Word EntrySize = U16(46), Count = U16(48), NameIndex = U16(50);
  // Entries may be longer than 40 bytes, and the loop steps by EntrySize; shorter ones could not
  // hold the fields read below.
  if (Count != 0 && EntrySize < 40) return Invalid();
  for (Cardinal I = 0; I < Count; ++I) {
    // Computed in 64 bits: an offset near FFFFFFFFh would wrap in 32 bits and pass the comparison
    // with the file size.
    const UInt64 At = UInt64(SectionOffset) + UInt64(I) * EntrySize;
    if (At + 40 > FData.size()) return Invalid();
    TSection S;
    S.Name = U32(size_t(At));
    S.Type = U32(size_t(At) + 4);
    S.Flags = U32(size_t(At) + 8);
    S.Address = U32(size_t(At) + 12);
    S.Offset = U32(size_t(At) + 16);
    S.Size = U32(size_t(At) + 20);
    if (S.Type != 8 && UInt64(S.Offset) + S.Size > FData.size()) return Invalid();
    Sections.push_back(S);
  }
  // Names come from the table the header names.
  if (NameIndex < Sections.size() && Sections[NameIndex].Type == 3) {
    const std::string_view Names = Contents(Sections[NameIndex]);
    for (TSection& S : Sections)
      if (S.Name < Names.size()) {
        // S.Name is an offset into the table; the name runs to the next zero byte, or to the
        // table's end when there is none.
        const std::string_view Rest = Names.substr(S.Name);
        S.NameText = AnsiString(Rest.substr(0, Rest.find('\0')));
      }
  }
  // The callback loader relies on this order to deliver chunks by rising address. Being stable,
  // the sort leaves sections with equal addresses in file order.
  std::stable_sort(Sections.begin(), Sections.end(),
                   [](const TSection& A, const TSection& B) { return A.Address < B.Address; });
  return true;
}

void ShowElfErrors(const AnsiString& FileName) {
  ShowError("Errors Found When Loading Elf File: " + ExtractFileName(FileName) + "\r\r");
}

}  // namespace

// ---- Hex ----------------------------------------------------------------------------------------

bool LoadHexFile(const AnsiString& FileName, TWordBuffer Buffer, Int64& Size, bool SizeOnly, Integer& ErrorCount) {
  Size = 0;
  ErrorCount = 0;
  // Without a buffer there is nowhere to store, so the call fails before the file is opened and
  // without a message. SizeOnly needs no buffer.
  if (!SizeOnly && Buffer.empty()) return false;
  std::vector<THexRecord> Records;
  bool Result = ReadHexRecords(FileName, Records, ErrorCount);
  // Words past the first 65,536 keep what the caller had in them unless a record covers them.
  if (!SizeOnly) std::fill_n(Buffer.begin(), std::min<size_t>(Buffer.size(), 65536), 0);
  Int64 Base = 0;
  for (const THexRecord& R : Records) {
    // The base holds for the data records that follow, until the next type 4 record replaces it.
    if (R.Type == 4) Base = ExtendedAddress(R);
    if (R.Type != 0) continue;
    const Int64 First = Base + R.Address;
    const Int64 End = First + Int64(R.Data.size());
    // Size is the highest end address, not a count of bytes, and includes records that do not fit.
    // Sixteen bytes at 0100h over base 08000000h give 08000110h.
    Size = std::max(Size, End);
    if (SizeOnly) continue;
    if (End > Int64(Buffer.size())) {
      ++ErrorCount;  // data beyond the buffer is not written
      Result = false;
      continue;
    }
    for (size_t I = 0; I < R.Data.size(); ++I) Buffer[size_t(First) + I] = R.Data[I];
  }
  if (!Result) ShowHexErrors(FileName, ErrorCount);
  return Result;
}

bool LoadHexFileWithCallback(const AnsiString& FileName, const TLoadFileCallBack& CallBack) {
  if (!CallBack) return false;
  std::vector<THexRecord> Records;
  Integer ErrorCount = 0;
  const bool Result = ReadHexRecords(FileName, Records, ErrorCount);
  // A record can start at FFFFh and hold 255 bytes, so the highest index is 65,535 + 254 = 65,789;
  // the 512 extra words keep that inside the array.
  std::vector<Cardinal> Work(65536 + 512, 0);
  Int64 Low = MaxInt, High = 0, Base = 0;
  // Hands over the words from the lowest to the highest address used, gaps included as zeros.
  // Sixteen bytes at 0010h and sixteen at 0040h make one chunk of 64 words from 0010h. Work is
  // cleared right afterwards, so a receiver must copy the words during the call.
  auto Deliver = [&] {
    if (High != 0) CallBack(Work.data() + Low, High - Low, Low + Base);
    std::fill(Work.begin(), Work.end(), 0);
    High = 0;
    Low = MaxInt;
  };
  for (const THexRecord& R : Records) {
    if (R.Type == 4) {
      // The collected words belong to the old base, so they must go out before Base changes.
      Deliver();
      Base = ExtendedAddress(R);
    } else if (R.Type == 0) {
      for (size_t I = 0; I < R.Data.size(); ++I) Work[R.Address + I] = R.Data[I];
      High = std::max<Int64>(High, R.Address + Int64(R.Data.size()));
      Low = std::min<Int64>(Low, R.Address);
    }
  }
  // The last run has no type 4 record after it to trigger its delivery. Chunks are delivered even
  // when bad lines make the result false.
  Deliver();
  if (!Result) ShowHexErrors(FileName, ErrorCount);
  return Result;
}

// ---- ELF ----------------------------------------------------------------------------------------

bool IsElfFile(const AnsiString& FileName) {
  // A file shorter than four bytes makes the read fail and so is not ELF.
  std::ifstream In(FileName, std::ios::binary);
  char Head[4] = {};
  return In.read(Head, 4) && std::memcmp(Head,
                                         "\x7F"
                                         "ELF",
                                         4) == 0;
}

bool LoadElfFile(const AnsiString& FileName, TWordBuffer Buffer, Integer& ErrorCount, Int64& Size) {
  ErrorCount = 0;
  Size = 0;
  TElfFile Elf(FileName);
  if (!FileExists(FileName) || !Elf.Load()) {
    ShowElfErrors(FileName);
    return false;
  }
  bool Result = true;
  for (const TSection& S : Elf.Sections) {
    // The whole name must match here, so ".text.init" is left out, whereas the callback version
    // accepts it by its beginning.
    if (!TElfFile::Loadable(S) || !SameText(S.NameText, ".text")) continue;
    const Int64 End = Int64(S.Address) + S.Size;
    Size = std::max(Size, End);
    if (End > Int64(Buffer.size())) {
      ++ErrorCount;  // not written: the section lies beyond the buffer
      Result = false;
      continue;
    }
    const std::string_view Bytes = Elf.Contents(S);
    // Bytes is shorter than S.Size just for a type 8 section, whose words become zero. Buffer
    // words outside the section are not touched.
    for (size_t J = 0; J < S.Size; ++J) Buffer[S.Address + J] = J < Bytes.size() ? Byte(Bytes[J]) : 0;
  }
  if (!Result) ShowElfErrors(FileName);
  return Result;
}

bool LoadElfFileWithCallback(const AnsiString& FileName, const TLoadFileCallBack& CallBack) {
  TElfFile Elf(FileName);
  if (!FileExists(FileName) || !Elf.Load()) {
    ShowElfErrors(FileName);
    return false;
  }
  for (const TSection& S : Elf.Sections) {
    if (!TElfFile::Loadable(S) || !(S.NameText.starts_with(".text") || S.NameText.starts_with(".rodata"))) continue;
    // A type 8 section's size is not bounded by the file's length, so it is limited before the
    // vector is allocated. Chunks handed over before this point are not taken back.
    if (Int64(S.Size) > cMaxCollectedImage) {
      ShowElfErrors(FileName);
      return false;
    }
    const std::string_view Bytes = Elf.Contents(S);
    std::vector<Cardinal> Words(S.Size, 0);
    for (size_t J = 0; J < Bytes.size(); ++J) Words[J] = Byte(Bytes[J]);
    if (CallBack) CallBack(Words.data(), Int64(Words.size()), S.Address);
  }
  return true;
}

// ---- Binary -------------------------------------------------------------------------------------

bool LoadBinFile(const AnsiString& FileName, TWordBuffer Buffer, Int64& Size, Integer& ErrorCount) {
  Size = 0;
  ErrorCount = 0;
  if (!FileExists(FileName)) return false;
  const std::string Bytes = ReadWholeFile(FileName);
  const size_t Count = std::min(Bytes.size(), Buffer.size());
  // The Byte cast matters where char is signed: FFh would otherwise be stored as FFFFFFFFh.
  for (size_t I = 0; I < Count; ++I) Buffer[I] = Byte(Bytes[I]);
  // Size counts the words stored, so for a file that is too long it equals the buffer's length,
  // and ErrorCount is 1 however many bytes are left over.
  Size = Int64(Count);
  if (Count < Bytes.size()) ErrorCount = 1;  // the rest does not fit the buffer
  if (ErrorCount)
    ShowError("Errors Found When Loading Bin File: " + ExtractFileName(FileName) + "\r\r" +
              "    Number of Errors: " + IntToStr(ErrorCount));
  return ErrorCount == 0;
}

bool LoadBinFileWithCallback(const AnsiString& FileName, const TLoadFileCallBack& CallBack) {
  if (!FileExists(FileName)) return false;
  const std::string Bytes = ReadWholeFile(FileName);
  std::vector<Cardinal> Words(Bytes.size());
  for (size_t I = 0; I < Bytes.size(); ++I) Words[I] = Byte(Bytes[I]);
  if (CallBack) CallBack(Words.data(), Int64(Words.size()), 0);
  return true;
}

// ---- Choosing a loader --------------------------------------------------------------------------

bool LoadProgramFile(const AnsiString& FileName, TWordBuffer Buffer, Int64& Size, bool SizeOnly, Integer& ErrorCount) {
  // The extension decides before the contents are looked at. SizeOnly goes no further than the hex
  // loader; the other two write to Buffer regardless.
  if (SameText(ExtractFileExt(FileName), ".hex")) return LoadHexFile(FileName, Buffer, Size, SizeOnly, ErrorCount);
  if (IsElfFile(FileName)) return LoadElfFile(FileName, Buffer, ErrorCount, Size);
  return LoadBinFile(FileName, Buffer, Size, ErrorCount);
}

bool LoadProgramFileWithCallback(const AnsiString& FileName, const TLoadFileCallBack& CallBack) {
  if (SameText(ExtractFileExt(FileName), ".hex")) return LoadHexFileWithCallback(FileName, CallBack);
  if (IsElfFile(FileName)) return LoadElfFileWithCallback(FileName, CallBack);
  return LoadBinFileWithCallback(FileName, CallBack);
}

bool TLoadFileCallBackHelper::Load(const AnsiString& FileName) {
  // A failed load leaves this single zero word and start address 0 rather than the previous image.
  FData.assign(1, 0);
  FStart = 0;
  std::vector<std::pair<Int64, std::vector<Cardinal>>> InOrder;
  bool TooLarge = false;
  const bool Loaded = FLoader && FLoader(FileName, [&](const Cardinal* Words, Int64 Count, Int64 Address) {
                        // The callback has no way to stop the loader, so an oversized chunk is
                        // noted, not copied, and the load is refused afterwards.
                        if (Count < 0 || Count > cMaxCollectedImage) {
                          TooLarge = true;
                          return;
                        }
                        InOrder.emplace_back(Address, std::vector<Cardinal>(Words, Words + Count));
                      });
  if (!Loaded || TooLarge) return false;
  if (InOrder.empty()) {
    FData.clear();  // a file without data is an empty image, not a word of zeros
    return true;
  }
  Int64 Low = InOrder[0].first, High = Low;
  for (const auto& [Address, Words] : InOrder) {
    Low = std::min(Low, Address);
    High = std::max(High, Address + Int64(Words.size()));
  }
  // Tested before the allocation: two small chunks at 0 and 08000000h span over 134 million words,
  // far beyond the limit of 16,777,216, and are refused.
  if (High - Low > cMaxCollectedImage) return false;
  FData.assign(size_t(High - Low), 0);
  for (const auto& [Address, Words] : InOrder)  // a later chunk overwrites an earlier one
    std::copy(Words.begin(), Words.end(), FData.begin() + std::ptrdiff_t(Address - Low));
  FStart = Low;
  return true;
}

}  // namespace qw
