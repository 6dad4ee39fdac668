// The files of Pascal-syntax scripts: a file object that a script variable holds after
// AssignFile, with a record for text files (lines, buffered) and one for typed and untyped files
// (fixed-size records), on the base layer's file handles. Operations never raise: a failure is
// left in the thread's I/O result (base/TextRec.h), and while one is pending they do nothing;
// CheckScriptIO turns a pending result into the I/O exception. A file variable may be bound to
// another file system than the disk (a host's virtual files): its records then open the named
// file as a stream of that file system.
#pragma once

#include <memory>

#include "base/Com.h"
#include "base/Variant.h"

namespace qw {

class TStream;

/// A file system other than the disk: opens the named file as a stream for Mode (fmOpenRead,
/// fmOpenWrite, fmOpenReadWrite, or fmCreate for an empty file); nil when it cannot be opened.
class TScriptFileSystem {
public:
  virtual std::shared_ptr<TStream> Open(const AnsiString& Name, Word Mode) = 0;

protected:
  ~TScriptFileSystem() = default;
};

// I/O result codes beyond those of base/TextRec.h.
inline constexpr Integer ioTooManyOpenFiles = 4;
inline constexpr Integer ioDiskWriteError = 101;
inline constexpr Integer ioFileNotAssigned = 102;
inline constexpr Integer ioNotOpenForInput = 104;
inline constexpr Integer ioNotOpenForOutput = 105;

enum TScriptFileMode : Byte { fmsClosed, fmsInput, fmsOutput, fmsInOut };

/// A text file: read line by line or written, through a buffer.
struct TScriptTextRec {
  AnsiString Name;
  int Handle = -1;
  TScriptFileMode Mode = fmsClosed;
  /// Whether Handle is the process's standard input or output (never closed).
  bool Standard = false;
  AnsiString Buffer;
  size_t BufPos = 0;
  bool AtEnd = false;
  /// Where the named file lives (nil: the disk), and its stream while open there.
  TScriptFileSystem* FileSystem = nullptr;
  std::shared_ptr<TStream> Stream;
};

/// A typed or untyped file of records of RecSize bytes.
struct TScriptFileRec {
  AnsiString Name;
  int Handle = -1;
  TScriptFileMode Mode = fmsClosed;
  Integer RecSize = 128;
  TScriptFileSystem* FileSystem = nullptr;
  std::shared_ptr<TStream> Stream;
};

struct IScriptFileHandle : IInterface {
  static constexpr GUID IID{"{26F26A11-6DD1-11D3-ACE5-0000E8DC5099}"};
  virtual TScriptFileRec* GetFileRec() = 0;
  virtual TScriptTextRec* GetTextRec() = 0;
  virtual bool GetIsText() = 0;
  virtual void SetIsText(bool Value) = 0;
};

/// The object behind a script's file variable; freed with its last reference, closing its file.
class TFileVariant : public TInterfacedObject, public IScriptFileHandle {
  QW_CLASS(TFileVariant, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IScriptFileHandle)
public:
  ~TFileVariant() override;
  TScriptFileRec* GetFileRec() override { return &FFile; }
  TScriptTextRec* GetTextRec() override { return &FText; }
  bool GetIsText() override { return FIsText; }
  void SetIsText(bool Value) override { FIsText = Value; }

private:
  TScriptFileRec FFile;
  TScriptTextRec FText;
  bool FIsText = false;
};

/// The file object V holds (through a by-reference Variant), or nil.
ComPtr<IScriptFileHandle> GetFileObject(const Variant& V);

/// Raises EInOutError for a pending I/O result (and clears it).
void CheckScriptIO();
/// The text of an I/O result code.
AnsiString InOutErrorText(Integer Code);

// --- Text files ----------------------------------------------------------------------------

void AssignText(TScriptTextRec& F, std::string_view Name);
void ResetText(TScriptTextRec& F);
void RewriteText(TScriptTextRec& F);
/// Opens an existing file for writing at its end.
void AppendText(TScriptTextRec& F);
void CloseText(TScriptTextRec& F);
void FlushText(TScriptTextRec& F);
void WriteText(TScriptTextRec& F, std::string_view Text);
/// The text up to the end of the line; with ConsumeLineEnd the line end is passed too.
void ReadTextLine(TScriptTextRec& F, AnsiString& Line, bool ConsumeLineEnd);
bool EofText(TScriptTextRec& F);
/// End of file (SeekEof) or of line (SeekEoln) after skipping blanks (and line ends for SeekEof).
bool SeekEofText(TScriptTextRec& F);
bool SeekEolnText(TScriptTextRec& F);
/// The byte position in the file.
Int64 TextFilePos(TScriptTextRec& F);
/// The process's standard input and output as text files.
TScriptTextRec& StandardInput();
TScriptTextRec& StandardOutput();

// --- Typed and untyped files -----------------------------------------------------------------

void AssignBinary(TScriptFileRec& F, std::string_view Name);
void ResetBinary(TScriptFileRec& F, Integer RecSize);
void RewriteBinary(TScriptFileRec& F, Integer RecSize);
void CloseBinary(TScriptFileRec& F);
bool EofBinary(TScriptFileRec& F);
Integer BinaryFilePos(TScriptFileRec& F);
Integer BinaryFileSize(TScriptFileRec& F);
void SeekBinary(TScriptFileRec& F, Integer RecNo);
void TruncateBinary(TScriptFileRec& F);
/// Reads or writes Count records at Buffer (Count * RecSize bytes must fit it); Done gets the
/// number of whole records moved. Without Done, moving fewer is an I/O error.
void BlockReadBinary(TScriptFileRec& F, void* Buffer, Integer Count, Integer* Done);
void BlockWriteBinary(TScriptFileRec& F, const void* Buffer, Integer Count, Integer* Done);

/// Names the file of both records of a file object in FileSystem (nil: the disk); an open file
/// is closed first.
void AssignFileObject(IScriptFileHandle& F, std::string_view Name, TScriptFileSystem* FileSystem);

/// Deletes or renames the closed file of a name (both records of a file object share it).
void EraseFileName(const AnsiString& Name, bool IsOpen);
void RenameFileName(AnsiString& Name, bool IsOpen, const AnsiString& NewName);

}  // namespace qw
