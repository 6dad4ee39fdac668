/*
 * These are the native routines behind a Pascal script's built-in names, together with the handle
 * table that stands in for script memory. Registration turns two tables of name, declaration,
 * parameter types and invoker into entries of the runner class; fixed signatures go through typed
 * invokers, and routines with a varying argument count receive the raw argument span. Pointer
 * routines pass handles to the block table, whose single mutex guards the map and the handle
 * counter. File routines unwrap the script's variable into a file object that holds a text record
 * and a binary record, act on the one its text flag selects, and then run the script I/O check.
 * AssignFile has to create that object first, because the other file routines do nothing without
 * one.
 */
#include "script-engine/pascal/Builtins.h"

#include <cmath>
#include <mutex>
#include <new>
#include <random>
#include <unordered_map>
#include <vector>

#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/Extended.h"
#include "base/Files.h"
#include "base/Strings.h"
#include "base/TextRec.h"
#include "base/VarArray.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/External.h"
#include "script-engine/pascal/FileIO.h"
#include "script-engine/bridge/Runner.h"
#include "script-engine/bridge/Invokers.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

// --- Memory blocks -----------------------------------------------------------------------------

namespace {

// Lock guards both the map and LastHandle. LastHandle only grows, so the number of a freed block
// is not handed out again and a stale handle is found missing instead of reaching a newer block.
struct TBlockTable {
  std::mutex Lock;
  std::unordered_map<Integer, std::vector<Byte>> Blocks;
  Integer LastHandle = 0;
};

// The function-local static is built once, on first use, even when several threads arrive
// together. The table is never deleted, so code running late in shut-down can still call the block
// functions.
TBlockTable& Blocks() {
  static TBlockTable* Table = new TBlockTable;  // outlives the units' shut-down
  return *Table;
}

[[noreturn]] void InvalidPointer() { throw EInvalidPointer("Invalid pointer operation"); }

// Runs before the size is cast to size_t, where a negative number would turn into a huge one.
void CheckSize(Integer Size) {
  if (Size < 0) throw ERangeError("Invalid memory block size %d", {Size});
}

/// A block's storage: Size bytes and a zero byte behind them, so that an outside routine that
/// reads a block as a text stops inside it.
std::vector<Byte> ZeroBytes(Integer Size) {
  // The addition is done in size_t, so the largest Integer, 2147483647, does not overflow when the
  // hidden byte is added. A failed allocation is turned into the engine's own exception type.
  try {
    return std::vector<Byte>(size_t(Size) + 1);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
}

}  // namespace

Integer NewScriptBlock(Integer Size) {
  CheckSize(Size);
  if (Size == 0) return 0;
  // The storage is allocated before the lock is taken, so other threads do not wait for a large
  // block to be cleared, and a failed allocation leaves the table and the counter as they were.
  std::vector<Byte> Bytes = ZeroBytes(Size);
  TBlockTable& T = Blocks();
  std::lock_guard G(T.Lock);
  // Checked before the increment, which would overflow at the largest Integer. The first handle is
  // 1, which keeps 0 free for nil.
  if (T.LastHandle == std::numeric_limits<Integer>::max()) throw EOutOfMemory("Out of memory block handles");
  T.Blocks.emplace(++T.LastHandle, std::move(Bytes));
  return T.LastHandle;
}

void FreeScriptBlock(Integer Handle) {
  if (Handle == 0) return;
  // Declared before the lock guard on purpose: locals are destroyed in reverse order, so the mutex
  // is released first and the bytes are freed after it.
  std::vector<Byte> Freed;  // released outside the lock
  TBlockTable& T = Blocks();
  std::lock_guard G(T.Lock);
  auto It = T.Blocks.find(Handle);
  if (It == T.Blocks.end()) InvalidPointer();
  Freed = std::move(It->second);
  T.Blocks.erase(It);
}

Integer ResizeScriptBlock(Integer Handle, Integer Size) {
  CheckSize(Size);
  // The nil and zero-size cases are settled before the lock is taken here, because NewScriptBlock
  // and FreeScriptBlock lock the same mutex, which is not recursive.
  if (Handle == 0) return NewScriptBlock(Size);
  if (Size == 0) {
    FreeScriptBlock(Handle);
    return 0;
  }
  TBlockTable& T = Blocks();
  std::lock_guard G(T.Lock);
  auto It = T.Blocks.find(Handle);
  if (It == T.Blocks.end()) InvalidPointer();
  try {
    // Shrinking leaves a data byte where the terminator belongs. A block of 4 bytes is stored as
    // 5; resized to 2 it is stored as 3, and index 2 still holds old data until the next line
    // clears it. When growing, the old terminator becomes a data byte that is already zero. If the
    // allocation fails, the vector keeps its old contents and the handle stays valid.
    It->second.resize(size_t(Size) + 1);
    It->second.back() = 0;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  return Handle;
}

// The span leaves out the hidden zero byte, so its size is the size the script asked for. The lock
// covers the lookup alone: the span points into the block's storage and ends with it, so it must
// not be kept across a resize or a free of the same handle.
std::span<Byte> ScriptBlock(Integer Handle) {
  TBlockTable& T = Blocks();
  std::lock_guard G(T.Lock);
  auto It = T.Blocks.find(Handle);
  if (It == T.Blocks.end()) InvalidPointer();
  return std::span<Byte>(It->second.data(), It->second.size() - 1);
}

bool IsScriptBlock(Integer Handle) {
  TBlockTable& T = Blocks();
  std::lock_guard G(T.Lock);
  return T.Blocks.contains(Handle);
}

Integer ScriptBlockCount() {
  TBlockTable& T = Blocks();
  std::lock_guard G(T.Lock);
  return Integer(T.Blocks.size());
}

// LastHandle is not reset, so handles that scripts still hold from before do not match blocks made
// later.
void FreeScriptBlocks() {
  TBlockTable& T = Blocks();
  std::lock_guard G(T.Lock);
  T.Blocks.clear();
}

void Finalize_dcBuiltins() {
  FreeScriptBlocks();
  FreeExternalTypeNames();
}

// --- The routines ------------------------------------------------------------------------------

namespace {

/// The block handle a pointer argument holds: an Integer, or nil (0) for Null and Empty.
Integer BlockHandle(const Variant& Source) {
  // A var argument arrives as a reference to the script's variable, so it is followed to the value
  // before the type is looked at.
  const Variant& V = DerefVariant(Source);
  if (V.Type() == varNull || V.Type() == varEmpty) return 0;
  return V.AsInteger();
}

/// The bytes of a block that must hold at least Size bytes.
Byte* BlockBytes(const Variant& Source, Int64 Size, const char* Routine) {
  // A size of zero or less answers nil without looking at the handle, so moving nothing through a
  // nil or freed pointer raises no error. The size is an Int64 because callers pass products of
  // two Integers.
  if (Size <= 0) return nullptr;
  std::span<Byte> B = ScriptBlock(BlockHandle(Source));
  if (Int64(B.size()) < Size)
    throw ERangeError("%s: %d bytes do not fit the memory block of %d bytes", {Routine, Size, Int64(B.size())});
  return B.data();
}

/// The low 32 bits of the 64-bit integer R.
Integer LowWord32(double R) {
  // The bound is 2 to the 63rd; converting a real at or beyond it to Int64 would be undefined.
  // Within it the upper half is dropped: 4294967298.0, which is 2 to the 32nd plus 2, gives 2, and
  // -1.0 gives -1.
  if (!std::isfinite(R) || std::fabs(R) >= 9.2233720368547758e18) throw EInvalidOp("Invalid floating point operation");
  return Integer(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<Int64>(R))));
}

// Each thread has its own generator, started from the same fixed seed, so a thread draws the same
// sequence on each run until Randomize is called on that thread.
std::mt19937& RandomGenerator() {
  thread_local std::mt19937 Generator(5489u);
  return Generator;
}

// Must directly follow the system call it judges, since another library call in between could
// change errno. The I/O check also runs after a success, so an error left over from an earlier
// routine is seen here too.
void IOFail(bool Ok) {
  if (!Ok) SetInOutRes(errno == ENOENT ? ioFileNotFound : errno == ENOTDIR ? ioPathNotFound : ioAccessDenied);
  CheckScriptIO();
}

// --- General routines ------------------------------------------------------------------------

void DoChDir(const AnsiString& Dir) { IOFail(SetCurrentDir(Dir)); }
void DoGetDir(Byte, AnsiString& Dir) { Dir = GetCurrentDir(); }
void DoMkDir(const AnsiString& Dir) { IOFail(CreateDir(Dir)); }
void DoRmDir(const AnsiString& Dir) { IOFail(RemoveDir(Dir)); }
double DoInt(double X) { return std::trunc(X); }
// The fraction keeps the sign of X: -2.75 gives -0.75.
double DoFrac(double X) { return X - std::trunc(X); }
// nearbyint follows the current rounding mode, which by default takes a half to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4. DoTrunc cuts toward zero instead, so -2.7 gives -2.
Integer DoRound(double X) { return LowWord32(std::nearbyint(X)); }
Integer DoTrunc(double X) { return LowWord32(std::trunc(X)); }
void DoRandomize() {
  RandomGenerator().seed(static_cast<std::uint32_t>(std::random_device{}() ^ std::uint32_t(GetTickCount64())));
}
/// With an argument N an Integer from 0 to N - 1, without a Double from 0 up to 1.
void DoRandom(void*, std::span<Variant> A, Variant& R) {
  if (A.empty()) {
    R = Variant(std::uniform_real_distribution<double>(0.0, 1.0)(RandomGenerator()));
    return;
  }
  // A count of zero or less answers 0 without drawing, because uniform_int_distribution requires
  // its lower bound not to exceed the upper one, N - 1.
  const Integer N = DerefVariant(A[0]).AsInteger();
  R = Variant(N <= 0 ? 0 : std::uniform_int_distribution<Integer>(0, N - 1)(RandomGenerator()));
}
void DoFillChar(const Variant& Block, Integer Count, Integer Value) {
  if (Count <= 0) return;
  Byte* P = BlockBytes(Block, Count, "FillChar");
  // The fill value is cut to its low 8 bits, so 256 fills with 0. A count of zero or less has
  // already returned, so P is not nil here.
  std::memset(P, Byte(Value), size_t(Count));
}
// The variable keeps its handle after the free. A second FreeMem on it raises EInvalidPointer,
// because the handle no longer names a block, while a variable holding 0 is ignored. Dispose is
// registered on this same function.
void DoFreeMem(Variant& Block) { FreeScriptBlock(BlockHandle(Block)); }
void DoGetMem(Variant& Block, Integer Size) { Block = Variant(NewScriptBlock(Size)); }
// The variable is assigned after the resize has succeeded, so a failure leaves it naming the old
// block.
void DoReallocMem(Variant& Block, Integer Size) { Block = Variant(ResizeScriptBlock(BlockHandle(Block), Size)); }
void DoRelease(Variant&) {}
// An index below 1 is moved to 1 without shortening the count, and substr stops at the end of the
// string: Copy('hello', 0, 2) is 'he' and Copy('hello', 4, 10) is 'lo'.
AnsiString DoCopy(const AnsiString& S, Integer Index, Integer Count) {
  if (Index < 1) Index = 1;
  if (Count <= 0 || Index > Integer(S.size())) return AnsiString();
  return S.substr(size_t(Index - 1), size_t(Count));
}
// Unlike DoCopy, an index below 1 is not moved but makes the call do nothing. A count reaching
// past the end removes what is left.
void DoDelete(AnsiString& S, Integer Index, Integer Count) {
  if (Index >= 1 && Index <= Integer(S.size()) && Count > 0) S.erase(size_t(Index - 1), size_t(Count));
}
void DoInsert(const AnsiString& Sub, AnsiString& S, Integer Index) {
  // Size plus one is the position behind the last character, so inserting 'x' into 'abc' at 10
  // lands at 4 and gives 'abcx', and an index of 0 or less inserts in front.
  Index = std::clamp(Index, 1, Integer(S.size()) + 1);
  S.insert(size_t(Index - 1), Sub);
}
Integer DoPos(const AnsiString& Sub, const AnsiString& S) {
  // An empty search text answers 0, not found, where find would report a match at the start.
  const size_t At = Sub.empty() ? AnsiString::npos : S.find(Sub);
  return At == AnsiString::npos ? 0 : Integer(At + 1);
}
void DoSetLength(AnsiString& S, Integer N) {
  if (N < 0) throw ERangeError("Range check error");
  // Growing pads with spaces, so a script that lengthens a string before filling it reads blanks
  // there.
  S.resize(size_t(N), ' ');
}
void DoNew(Variant& Block) { Block = Variant(0); }
Integer DoLength(const Variant& V) {
  // A held string is measured in place, without a copy. An array answers the element count of its
  // first dimension. Other values are measured by their text, so the number 123 has length 3.
  if (const AnsiString* S = V.StringIfHeld()) return Integer(S->size());
  if (VarIsArray(V)) return VarArrayHighBound(V, 1) - VarArrayLowBound(V, 1) + 1;
  if (V.Type() == varOleStr) return Integer(V.AsWideString().size());
  return Integer(V.AsString().size());
}
// A value that is neither empty nor an interface counts as assigned when its number is not zero,
// which covers block handles, where 0 is nil.
bool DoAssigned(const Variant& V) {
  switch (V.Type()) {
    case varNull:
    case varEmpty: return false;
    case varUnknown: return V.AsInterface() != nullptr;
    case varDispatch: {
      // A script object passes the object behind it: the wrapper of nothing is nil.
      ComPtr<IDispatch> D;
      VariantToDispatch(V, D);
      return D && D.Get() != EmptyWrapperDispatch();
    }
    default: return V.AsInt64() != 0;
  }
}
double DoAbs(double X) { return std::fabs(X); }
Integer DoOrd(const Variant& V) {
  switch (V.Type()) {
    case varSmallint:
    case varInteger:
    case varByte:
    case varShortInt:
    case varWord:
    case varLongWord:
    // Wider values keep their low 32 bits, so the ordinal of an Int64 or LongWord beyond the
    // Integer range can come out negative.
    case varInt64: return Integer(V.AsInt64());
    case varSingle:
    case varDouble:
    case varCurrency: {
      // A real with a whole value is that integer; one with a fraction has no ordinal.
      const Double D = V.AsDouble();
      if (D != std::trunc(D)) VarCastError(V.Type(), varInteger);
      return V.AsInteger();
    }
    case varBoolean: return V.AsBoolean() ? 1 : 0;
    case varOleStr: {
      const WideString W = V.AsWideString();
      return W.empty() ? 0 : Integer(W[0]);
    }
    case varString: {
      const AnsiString S = V.AsString();
      return S.empty() ? 0 : Integer(Byte(S[0]));
    }
    default: return 0;
  }
}
// The step is done on unsigned numbers, where wrapping is defined: Pred(-2147483648) is
// 2147483647, and DoSucc goes the other way round.
Integer DoPred(Integer V) { return Integer(Cardinal(V) - 1u); }
Integer DoSucc(Integer V) { return Integer(Cardinal(V) + 1u); }
// A set is the 32 bits of one Integer. The element is masked to 0..31, which keeps the shift
// within its valid range, so element 33 sets the same bit as element 1.
void DoInclude(Integer& Set, Integer Element) { Set = Integer(Cardinal(Set) | (1u << (Element & 31))); }
void DoExclude(Integer& Set, Integer Element) { Set = Integer(Cardinal(Set) & ~(1u << (Element & 31))); }
Variant DoLoadExternalProc(Cardinal Module, const AnsiString& ProcName, const AnsiString& Declaration) {
  Variant R;
  ExternalProcToVariant(LoadExternalProc(Module, ProcName, Declaration), R);
  return R;
}

// --- File routines -----------------------------------------------------------------------------

/// The file object of a script's file variable; the routines do nothing without one.
struct TFileArg {
  // The counted pointer keeps the file object alive for the length of the call, even if the script
  // variable is overwritten meanwhile. The accessors below dereference it unchecked, so the bool
  // test has to come first.
  ComPtr<IScriptFileHandle> Handle;
  explicit TFileArg(const Variant& V) : Handle(GetFileObject(V)) {}
  explicit operator bool() const { return Handle != nullptr; }
  bool IsText() const { return Handle->GetIsText(); }
  TScriptTextRec& Text() const { return *Handle->GetTextRec(); }
  TScriptFileRec& File() const { return *Handle->GetFileRec(); }
};

template <class F>
void WithFile(const Variant& V, F&& Action) {
  // Without a file object both the action and the I/O check are skipped. Callers that return a
  // result rely on this: their Variant then stays empty.
  TFileArg File(V);
  if (!File) return;
  Action(File);
  CheckScriptIO();
}

void DoAssignFile(Variant& FileVar, const Variant& Name) {
  ComPtr<IScriptFileHandle> F(new TFileVariant);
  const AnsiString Text = VarToStr(Name);
  // Both records get the name because the mode is not known yet; the later Reset, Rewrite or
  // Append picks one of them through the text flag.
  AssignText(*F->GetTextRec(), Text);
  AssignBinary(*F->GetFileRec(), Text);
  FileVar = Variant(static_cast<IInterface*>(F.Get()));
}
void DoAppend(Variant& FileVar) {
  WithFile(FileVar, [](TFileArg& F) {
    F.Handle->SetIsText(true);
    AppendText(F.Text());
  });
}
/// (F): a text file; (F, RecSize): a file of records; other counts: nothing.
template <bool Create>
void DoOpen(void*, std::span<Variant> A, Variant&) {
  // The argument count chooses the kind of file. The text flag is set before the open, since
  // CloseFile, Eof and the other routines pick their record by it afterwards.
  if (A.size() == 1) {
    WithFile(A[0], [](TFileArg& F) {
      F.Handle->SetIsText(true);
      Create ? RewriteText(F.Text()) : ResetText(F.Text());
    });
  } else if (A.size() == 2) {
    const Integer RecSize = DerefVariant(A[1]).AsInteger();
    WithFile(A[0], [&](TFileArg& F) {
      F.Handle->SetIsText(false);
      Create ? RewriteBinary(F.File(), RecSize) : ResetBinary(F.File(), RecSize);
    });
  }
}
void DoCloseFile(Variant& FileVar) {
  WithFile(FileVar, [](TFileArg& F) { F.IsText() ? CloseText(F.Text()) : CloseBinary(F.File()); });
}
Variant DoEof(Variant& FileVar) {
  Variant R;
  WithFile(FileVar, [&](TFileArg& F) { R = Variant(F.IsText() ? EofText(F.Text()) : EofBinary(F.File())); });
  return R;
}
Variant DoFilePos(Variant& FileVar) {
  Variant R;
  WithFile(FileVar, [&](TFileArg& F) {
    R = F.IsText() ? Variant(Integer(TextFilePos(F.Text()))) : Variant(BinaryFilePos(F.File()));
  });
  return R;
}
Variant DoFileSize(Variant& FileVar) {
  Variant R;
  WithFile(FileVar, [&](TFileArg& F) {
    // A text file has no size in records, so the answer for it stays an empty Variant rather than
    // 0.
    if (!F.IsText()) R = Variant(BinaryFileSize(F.File()));
  });
  return R;
}
void DoSeek(Variant& FileVar, Variant& Record) {
  // The record number is converted before the file is looked at, so a value that is not a number
  // raises even when the variable holds no file.
  const Integer RecNo = DerefVariant(Record).AsInteger();
  WithFile(FileVar, [&](TFileArg& F) {
    if (!F.IsText()) SeekBinary(F.File(), RecNo);
  });
}
void DoTruncate(Variant& FileVar) {
  WithFile(FileVar, [](TFileArg& F) {
    if (!F.IsText()) TruncateBinary(F.File());
  });
}
void DoFlush(Variant& FileVar) {
  WithFile(FileVar, [](TFileArg& F) {
    if (F.IsText()) FlushText(F.Text());
  });
}
Variant DoSeekEof(Variant& FileVar) {
  Variant R;
  WithFile(FileVar, [&](TFileArg& F) {
    if (F.IsText()) R = Variant(SeekEofText(F.Text()));
  });
  return R;
}
Variant DoSeekEoln(Variant& FileVar) {
  Variant R;
  WithFile(FileVar, [&](TFileArg& F) {
    if (F.IsText()) R = Variant(SeekEolnText(F.Text()));
  });
  return R;
}
void DoErase(Variant& FileVar) {
  WithFile(FileVar, [](TFileArg& F) {
    if (F.IsText()) EraseFileName(F.Text().Name, F.Text().Mode != fmsClosed);
    else EraseFileName(F.File().Name, F.File().Mode != fmsClosed);
  });
}
void DoRename(Variant& FileVar, const Variant& To) {
  const AnsiString NewName = VarToStr(To);
  WithFile(FileVar, [&](TFileArg& F) {
    // The rename works on the record in use, text or binary, because its Mode tells whether the
    // file is open.
    AnsiString& Name = F.IsText() ? F.Text().Name : F.File().Name;
    RenameFileName(Name, (F.IsText() ? F.Text().Mode : F.File().Mode) != fmsClosed, NewName);
    // Both records name the file; Name changed only when the rename succeeded.
    const AnsiString Now = Name;
    F.Text().Name = Now;
    F.File().Name = Now;
  });
}
/// (F, Buffer, Count) or (F, Buffer, Count, var Done), not in text mode; other counts: nothing.
template <bool Reading>
void DoBlock(void*, std::span<Variant> A, Variant&) {
  if (A.size() != 3 && A.size() != 4) return;
  TFileArg F(A[0]);
  if (!F || F.IsText()) return;
  const Integer Count = DerefVariant(A[2]).AsInteger();
  // The product is taken in Int64, as 100000 records of 65536 bytes already pass the Integer
  // range. A negative count becomes zero bytes, for which BlockBytes answers nil.
  const Int64 Bytes = Int64(std::max(Count, 0)) * F.File().RecSize;
  Byte* Buffer = BlockBytes(A[1], Bytes, Reading ? "BlockRead" : "BlockWrite");
  Integer Done = 0;
  // The count can be handed back only through a reference to a script variable. When the fourth
  // argument is a plain value, the call goes on as with three arguments and passes nil for Done.
  const bool WantDone = A.size() == 4 && A[3].Type() == (varByRef | varVariant);
  if (Reading) BlockReadBinary(F.File(), Buffer, Count, WantDone ? &Done : nullptr);
  else BlockWriteBinary(F.File(), Buffer, Count, WantDone ? &Done : nullptr);
  if (WantDone) DerefVariant(A[3]) = Variant(Done);
  CheckScriptIO();
}

/// The text file a Read or Write goes to: the first argument's file object (nil when it is not
/// in text mode), else the standard file; First is then the index of the first value argument.
TScriptTextRec* TextTarget(std::span<Variant> A, TScriptTextRec& Standard, ComPtr<IScriptFileHandle>& Holder,
                           size_t& First) {
  // A must not be empty; both callers deal with the empty call before coming here. Holder belongs
  // to the caller and has to outlive the record pointer answered, which points into the file
  // object it keeps alive.
  First = 0;
  Holder = GetFileObject(A[0]);
  if (!Holder) return &Standard;
  First = 1;
  return Holder->GetIsText() ? Holder->GetTextRec() : nullptr;
}

template <bool Line>
void DoRead(void*, std::span<Variant> A, Variant&) {
  if (A.empty()) {
    if (Line) {
      AnsiString Skipped;
      ReadTextLine(StandardInput(), Skipped, true);
    }
    CheckScriptIO();
    return;
  }
  ComPtr<IScriptFileHandle> Holder;
  size_t First;
  TScriptTextRec* F = TextTarget(A, StandardInput(), Holder, First);
  if (!F) return;
  if (Line && First == A.size()) {  // Readln(F): the rest of the line is skipped
    AnsiString Skipped;
    ReadTextLine(*F, Skipped, true);
    CheckScriptIO();
    return;
  }
  // Each value takes one ReadTextLine call, with the Line flag telling Read from Readln. The text
  // is taken from the file before the argument is checked, so a value that is not a variable
  // raises after its text has been consumed.
  for (size_t I = First; I < A.size(); ++I) {
    AnsiString Text;
    ReadTextLine(*F, Text, Line);
    if (A[I].Type() != (varByRef | varVariant))
      throw EScriptError("%s needs a variable for each value it reads", {Line ? "Readln" : "Read"});
    // Readln stores Null for an empty line, while Read stores an empty string.
    DerefVariant(A[I]) = Line && Text.empty() ? Null() : Variant(std::move(Text));
    CheckScriptIO();
  }
}

template <bool Line>
void DoWrite(void*, std::span<Variant> A, Variant&) {
  if (A.empty()) {
    if (Line) {
      WriteText(StandardOutput(), "\n");
      FlushText(StandardOutput());
    }
    CheckScriptIO();
    return;
  }
  ComPtr<IScriptFileHandle> Holder;
  size_t First;
  TScriptTextRec* F = TextTarget(A, StandardOutput(), Holder, First);
  if (!F) return;
  // Flushed and checked after each value, so a failing write stops the loop at that value and what
  // came before has already gone out.
  for (size_t I = First; I < A.size(); ++I) {
    WriteText(*F, VarToStr(DerefVariant(A[I])));
    FlushText(*F);
    CheckScriptIO();
  }
  if (Line) {
    WriteText(*F, "\n");
    FlushText(*F);
    CheckScriptIO();
  }
}

// --- Registration ------------------------------------------------------------------------------

/// An invoker, and whether it only reads its arguments, so that a call may hand it them where
/// they are (an adapter gets copies).
struct TInvoke {
  TScriptInvoker Invoker;
  bool InPlace = false;
  // Implicit on purpose: a table row can name an adapter directly, as Random does, and gets
  // InPlace false, so the adapter works on copies.
  TInvoke(TScriptInvoker Adapter) : Invoker(Adapter) {}
  TInvoke(TScriptInvoker Typed, bool ReadsOnly) : Invoker(Typed), InPlace(ReadsOnly) {}
};
template <auto F>
TInvoke Native() {
  return {Invoker<F>(), invoke::TSignature<F>::InPlace};
}

// Types lists the parameters in order and then, for a function, the result: Round has Ext for its
// argument and Int for its answer.
struct TRoutine {
  const char* Name;
  const char* Declaration;  // nil: an adapter that takes any number of arguments
  std::vector<TTypeEntry> Types;
  TInvoke Call;
};

void Register(TClass RunnerClass, std::span<const TRoutine> Routines) {
  for (const TRoutine& R : Routines) {
    // An adapter has neither a signature nor types, so it is registered by name alone and skips
    // the in-place mark, which is set on the method record of a typed routine.
    if (!R.Declaration) {
      RegisterRunnerRoutine(RunnerClass, R.Name, nullptr, {}, R.Call.Invoker, ccRegister, mkiRoutineAdapter);
      continue;
    }
    const TMethodTypeInfo* Sig = NewMethodTypeInfo(R.Name, R.Declaration);
    TMethodInfo* M = RegisterRunnerProc(RunnerClass, R.Name, Sig, TTypeList(std::span<const TTypeEntry>(R.Types)),
                                        R.Call.Invoker, ccRegister);
    if (M) SetReadsInPlace(*M, R.Call.InPlace);
  }
}

}  // namespace

void RegisterQuillPascalLanguage(TClass RunnerClass) {
  RegisterScriptRunner(RunnerClass, "pas", "QuillPascal");
  RegisterScriptRunner(RunnerClass, "scrpas", "QuillPascal");
}

void RegisterBuiltins(TClass RunnerClass) {
  // Ptr is the Integer type: a script pointer crosses the bridge as a block handle. Length,
  // Assigned and Ord take a Variant whatever their declaration text says, so their functions see
  // the type of the value passed.
  const TTypeEntry Str = TE<AnsiString>(), Int = TE<Integer>(), Ext = TE(TypeInfoExtended()), Var = TE<Variant>(),
                   Ptr = TE<Integer>(), Bool = TE(BooleanTypeInfo());
  const TRoutine General[] = {
      {"ChDir", "procedure(const p0: string)", {Str}, Native<&DoChDir>()},
      {"GetDir", "procedure(p0: Byte; var p1: string)", {TE<Byte>(), Str}, Native<&DoGetDir>()},
      {"MkDir", "procedure(const p0: string)", {Str}, Native<&DoMkDir>()},
      {"RmDir", "procedure(const p0: string)", {Str}, Native<&DoRmDir>()},
      {"Int", "function(p0: Extended): Extended", {Ext, Ext}, Native<&DoInt>()},
      {"Frac", "function(p0: Extended): Extended", {Ext, Ext}, Native<&DoFrac>()},
      {"Round", "function(p0: Extended): Integer", {Ext, Int}, Native<&DoRound>()},
      {"Randomize", "procedure", {}, Native<&DoRandomize>()},
      {"Random", nullptr, {}, DoRandom},
      {"Trunc", "function(p0: Extended): Integer", {Ext, Int}, Native<&DoTrunc>()},
      {"FillChar", "procedure(p0: Integer; p1: Integer; p2: Byte)", {Ptr, Int, TE<Byte>()}, Native<&DoFillChar>()},
      {"FreeMem", "procedure(var p0: Pointer)", {Ptr}, Native<&DoFreeMem>()},
      {"GetMem", "procedure(var p0: Pointer; p1: Integer)", {Ptr, Int}, Native<&DoGetMem>()},
      {"ReallocMem", "procedure(var p0: Pointer; p1: Integer)", {Ptr, Int}, Native<&DoReallocMem>()},
      {"Release", "procedure(var p0: Pointer)", {Ptr}, Native<&DoRelease>()},
      {"Copy", "function(const p0: string; p1: Integer; p2: Integer): string", {Str, Int, Int, Str}, Native<&DoCopy>()},
      {"Delete", "procedure(var p0: string; p1: Integer; p2: Integer)", {Str, Int, Int}, Native<&DoDelete>()},
      {"Insert", "procedure(const p0: string; var p1: string; p2: Integer)", {Str, Str, Int}, Native<&DoInsert>()},
      {"Pos", "function(const p0: string; const p1: string): Integer", {Str, Str, Int}, Native<&DoPos>()},
      {"SetLength", "procedure(var p0: string; p1: Integer)", {Str, Int}, Native<&DoSetLength>()},
      {"New", "procedure(var p0: Pointer)", {Ptr}, Native<&DoNew>()},
      {"Dispose", "procedure(var p0: Pointer)", {Ptr}, Native<&DoFreeMem>()},
      {"Length", "function(const S: string): Integer", {Var, Int}, Native<&DoLength>()},
      {"Assigned", "function(p: Pointer): Boolean", {Var, Bool}, Native<&DoAssigned>()},
      {"Abs", "function(const x: Extended): Extended", {Ext, Ext}, Native<&DoAbs>()},
      {"Ord", "function(const v: OleVariant): Integer", {Var, Int}, Native<&DoOrd>()},
      {"Pred", "function(value: Integer): Integer", {Int, Int}, Native<&DoPred>()},
      {"Succ", "function(value: Integer): Integer", {Int, Int}, Native<&DoSucc>()},
      {"Include", "procedure(var ASet: Integer; elem: Integer)", {Int, Int}, Native<&DoInclude>()},
      {"Exclude", "procedure(var ASet: Integer; elem: Integer)", {Int, Int}, Native<&DoExclude>()},
      {"LoadExternalProc",
       "function(p0: Cardinal; const p1: string; const p2: string): TDCExternalProcLauncher",
       {TE<Cardinal>(), Str, Str, Var},
       Native<&DoLoadExternalProc>()},
  };
  Register(RunnerClass, General);
  RegisterFileRoutines(RunnerClass);
}

void RegisterFileRoutines(TClass RunnerClass) {
  const TTypeEntry Var = TE<Variant>();
  const TRoutine Files[] = {
      {"Append", "procedure(var p0: OleVariant)", {Var}, Native<&DoAppend>()},
      {"AssignFile", "procedure(var p0: OleVariant; const p1: OleVariant)", {Var, Var}, Native<&DoAssignFile>()},
      {"BlockRead", nullptr, {}, DoBlock<true>},
      {"BlockWrite", nullptr, {}, DoBlock<false>},
      {"CloseFile", "procedure(var p0: OleVariant)", {Var}, Native<&DoCloseFile>()},
      {"Eof", "function(var p0: OleVariant): OleVariant", {Var, Var}, Native<&DoEof>()},
      {"Erase", "procedure(var p0: OleVariant)", {Var}, Native<&DoErase>()},
      {"FilePos", "function(var p0: OleVariant): OleVariant", {Var, Var}, Native<&DoFilePos>()},
      {"FileSize", "function(var p0: OleVariant): OleVariant", {Var, Var}, Native<&DoFileSize>()},
      {"Flush", "procedure(var p0: OleVariant)", {Var}, Native<&DoFlush>()},
      {"Read", nullptr, {}, DoRead<false>},
      {"Readln", nullptr, {}, DoRead<true>},
      {"Rename", "procedure(var p0: OleVariant; const p1: OleVariant)", {Var, Var}, Native<&DoRename>()},
      {"Reset", nullptr, {}, DoOpen<false>},
      {"Rewrite", nullptr, {}, DoOpen<true>},
      {"Seek", "procedure(var p0: OleVariant; var p1: OleVariant)", {Var, Var}, Native<&DoSeek>()},
      {"SeekEof", "function(var p0: OleVariant): OleVariant", {Var, Var}, Native<&DoSeekEof>()},
      {"SeekEoln", "function(var p0: OleVariant): OleVariant", {Var, Var}, Native<&DoSeekEoln>()},
      {"Truncate", "procedure(var p0: OleVariant)", {Var}, Native<&DoTruncate>()},
      {"Write", nullptr, {}, DoWrite<false>},
      {"Writeln", nullptr, {}, DoWrite<true>},
  };
  Register(RunnerClass, Files);
}

}  // namespace qw
