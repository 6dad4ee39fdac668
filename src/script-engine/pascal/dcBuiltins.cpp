/*
 * Implements the routines that a Pascal script can call without declaring them, and registers them
 * for a runner class. Each routine takes its arguments from an array with the last argument first
 * and stores a function result in R. Script pointers are Integer handles into one locked table of
 * memory blocks, shared by the whole process, so pointer routines look up and check a handle
 * before touching bytes. File routines fetch the file object from the script's variable, choose
 * its text or binary record by the mode set at opening, and finish with CheckScriptIO. Handles
 * stay usable until they are freed or Finalize_dcBuiltins clears the table.
 */
#include "script-engine/pascal/dcBuiltins.h"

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
#include "script-engine/pascal/dcExternal.h"
#include "script-engine/pascal/dcFileIO.h"
#include "script-engine/bridge/dcRunner.h"
#include "script-engine/bridge/dcscript.h"

namespace qw {

// --- Memory blocks -----------------------------------------------------------------------------

namespace {

// Lock guards both members. LastHandle only rises, so a freed handle is not given out again and a
// stale one is reported instead of reaching another block. Handle 0 is never stored: it stands for
// nil.
struct TBlockTable {
  std::mutex Lock;
  std::unordered_map<Integer, std::vector<Byte>> Blocks;
  Integer LastHandle = 0;
};

TBlockTable& Blocks() {
  static TBlockTable* Table = new TBlockTable;  // outlives the units' shut-down
  return *Table;
}

[[noreturn]] void InvalidPointer() { throw EInvalidPointer("Invalid pointer operation"); }

void CheckSize(Integer Size) {
  // Refused before any cast to size_t, where a negative size would become an enormous one.
  if (Size < 0) throw ERangeError("Invalid memory block size %d", {Size});
}

/// A block's storage: Size bytes and a zero byte behind them, so that an outside routine that
/// reads a block as a text stops inside it.
std::vector<Byte> ZeroBytes(Integer Size) {
  try {
    // The vector starts zero-filled. The addition is done in size_t, so the largest Integer does
    // not overflow.
    return std::vector<Byte>(size_t(Size) + 1);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
}

}  // namespace

Integer NewScriptBlock(Integer Size) {
  CheckSize(Size);
  if (Size == 0) return 0;
  // Allocated before the lock is taken, so that other threads do not wait for it and a failed
  // allocation leaves the table untouched.
  std::vector<Byte> Bytes = ZeroBytes(Size);
  TBlockTable& T = Blocks();
  std::lock_guard G(T.Lock);
  if (T.LastHandle == std::numeric_limits<Integer>::max()) throw EOutOfMemory("Out of memory block handles");
  T.Blocks.emplace(++T.LastHandle, std::move(Bytes));
  return T.LastHandle;
}

void FreeScriptBlock(Integer Handle) {
  if (Handle == 0) return;
  // Declared before the guard on purpose: locals are destroyed in reverse order, so the mutex is
  // unlocked first and the bytes are released after it.
  std::vector<Byte> Freed;  // released outside the lock
  TBlockTable& T = Blocks();
  std::lock_guard G(T.Lock);
  auto It = T.Blocks.find(Handle);
  // A handle freed twice ends here, as does a number that never was a handle.
  if (It == T.Blocks.end()) InvalidPointer();
  Freed = std::move(It->second);
  T.Blocks.erase(It);
}

Integer ResizeScriptBlock(Integer Handle, Integer Size) {
  CheckSize(Size);
  // The nil and zero cases are settled before the lock is taken, because NewScriptBlock and
  // FreeScriptBlock lock the same non-recursive mutex and would deadlock inside it.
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
    It->second.resize(size_t(Size) + 1);
    // Shrinking leaves a data byte at the end, which must become the closing zero: from 10 bytes
    // to 4, storage goes from 11 to 5 and index 4 held data. Growing needs no more, since the old
    // closing byte and the added ones are zero already.
    It->second.back() = 0;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  return Handle;
}

// The span leaves out the closing zero byte. It points into the block's storage and is valid until
// that block is resized or freed; adding other blocks does not move it. Handle 0 raises, so
// callers that accept nil must test for it first.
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

void FreeScriptBlocks() {
  TBlockTable& T = Blocks();
  std::lock_guard G(T.Lock);
  // LastHandle is not reset, so handles from before the clearing stay invalid instead of naming
  // new blocks.
  T.Blocks.clear();
}

void Finalize_dcBuiltins() {
  FreeScriptBlocks();
  FreeExternalTypeNames();
}

// --- The routines ------------------------------------------------------------------------------

namespace {

const Variant& Arg(Variant* Args, int I) { return DerefVariant(Args[I]); }

/// The block handle a pointer argument holds: an Integer, or nil (0) for Null and Empty.
Integer BlockHandle(const Variant& Source) {
  const Variant& V = DerefVariant(Source);
  if (V.Type() == varNull || V.Type() == varEmpty) return 0;
  return V.AsInteger();
}

/// The bytes of a block that must hold at least Size bytes.
Byte* BlockBytes(const Variant& Source, Int64 Size, const char* Routine) {
  // An empty transfer never looks at the handle, so nil or a freed pointer is accepted with a size
  // of zero.
  if (Size <= 0) return nullptr;
  std::span<Byte> B = ScriptBlock(BlockHandle(Source));
  if (Int64(B.size()) < Size)
    throw ERangeError("%s: %d bytes do not fit the memory block of %d bytes", {Routine, Size, Int64(B.size())});
  return B.data();
}

/// The low 32 bits of the 64-bit integer R.
Integer LowWord32(double R) {
  // The bound is 2 to the power 63. Converting a larger value, an infinity or a NaN to Int64 is
  // undefined in C++, so it is raised as an error first.
  if (!std::isfinite(R) || std::fabs(R) >= 9.2233720368547758e18) throw EInvalidOp("Invalid floating point operation");
  // Higher bits are dropped without an error: 4294967297 gives 1 and 3000000000 gives -1294967296.
  return Integer(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<Int64>(R))));
}

std::mt19937& RandomGenerator() {
  // Each thread has its own generator with a fixed seed, so Random repeats the same sequence in
  // every new thread until Randomize is called there.
  thread_local std::mt19937 Generator(5489u);
  return Generator;
}

void IOFail(bool Ok) {
  // errno is read straight after the failed call, before anything else can change it. Causes other
  // than the two named, such as an existing directory in MkDir, count as access denied.
  if (!Ok) SetInOutRes(errno == ENOENT ? ioFileNotFound : errno == ENOTDIR ? ioPathNotFound : ioAccessDenied);
  CheckScriptIO();
}

// --- General routines (Args: the last argument first) ----------------------------------------

void DoChDir(void*, int, Variant* A, Variant&) { IOFail(SetCurrentDir(Arg(A, 0).AsString())); }
// The first parameter, A[1], is not read. A declared var parameter is returned by assigning its
// array slot, as here; the adapters that take any number of arguments write through DerefVariant
// instead.
void DoGetDir(void*, int, Variant* A, Variant&) { A[0] = Variant(GetCurrentDir()); }
void DoMkDir(void*, int, Variant* A, Variant&) { IOFail(CreateDir(Arg(A, 0).AsString())); }
void DoRmDir(void*, int, Variant* A, Variant&) { IOFail(RemoveDir(Arg(A, 0).AsString())); }
void DoInt(void*, int, Variant* A, Variant& R) { R = Variant(std::trunc(Arg(A, 0).AsDouble())); }
// The sign is kept: -2.75 gives -0.75.
void DoFrac(void*, int, Variant* A, Variant& R) {
  const double X = Arg(A, 0).AsDouble();
  R = Variant(X - std::trunc(X));
}
// In the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
void DoRound(void*, int, Variant* A, Variant& R) { R = Variant(LowWord32(std::nearbyint(Arg(A, 0).AsDouble()))); }
void DoTrunc(void*, int, Variant* A, Variant& R) { R = Variant(LowWord32(std::trunc(Arg(A, 0).AsDouble()))); }
// Reseeds the calling thread's generator and no other.
void DoRandomize(void*, int, Variant*, Variant&) {
  RandomGenerator().seed(static_cast<std::uint32_t>(std::random_device{}() ^ std::uint32_t(GetTickCount64())));
}
void DoRandom(void*, int ArgCount, Variant* A, Variant& R) {
  if (ArgCount == 0) {
    R = Variant(std::uniform_real_distribution<double>(0.0, 1.0)(RandomGenerator()));
    return;
  }
  // The first argument has the highest index. Zero and negative limits give 0, because the
  // distribution needs a lower bound that does not exceed the upper one; Random(6) gives 0 to 5.
  const Integer N = Arg(A, ArgCount - 1).AsInteger();
  R = Variant(N <= 0 ? 0 : std::uniform_int_distribution<Integer>(0, N - 1)(RandomGenerator()));
}
void DoFillChar(void*, int, Variant* A, Variant&) {
  const Integer Count = Arg(A, 1).AsInteger();
  if (Count <= 0) return;
  Byte* P = BlockBytes(A[2], Count, "FillChar");
  // BlockBytes has already proved that Count bytes fit. Of the fill value the low 8 bits are used,
  // so 256 fills with 0.
  std::memset(P, Byte(Arg(A, 0).AsInteger()), size_t(Count));
}
// The script's variable keeps its old number afterwards, so freeing it a second time raises an
// error, while freeing nil does nothing. Dispose is registered with this routine as well.
void DoFreeMem(void*, int, Variant* A, Variant&) { FreeScriptBlock(BlockHandle(A[0])); }
void DoGetMem(void*, int, Variant* A, Variant&) { A[1] = Variant(NewScriptBlock(Arg(A, 0).AsInteger())); }
// Nil allocates a new block, and size 0 frees the block and stores nil. If resizing raises, the
// assignment is not reached and the variable still names the old block.
void DoReallocMem(void*, int, Variant* A, Variant&) {
  A[1] = Variant(ResizeScriptBlock(BlockHandle(A[1]), Arg(A, 0).AsInteger()));
}
void DoNothing(void*, int, Variant*, Variant&) {}
void DoCopy(void*, int, Variant* A, Variant& R) {
  const AnsiString S = Arg(A, 2).AsString();
  Integer Index = Arg(A, 1).AsInteger(), Count = Arg(A, 0).AsInteger();
  // A start below 1 is moved to 1 without shortening Count: Copy('abc', -1, 2) gives 'ab'. A Count
  // past the end is cut by substr, so Copy('abcdef', 5, 10) gives 'ef'.
  if (Index < 1) Index = 1;
  if (Count <= 0 || Index > Integer(S.size())) {
    R = Variant(AnsiString());
    return;
  }
  R = Variant(S.substr(size_t(Index - 1), size_t(Count)));
}
void DoDelete(void*, int, Variant* A, Variant&) {
  AnsiString S = Arg(A, 2).AsString();
  const Integer Index = Arg(A, 1).AsInteger(), Count = Arg(A, 0).AsInteger();
  // Unlike in Copy, an index outside the text is not moved into range: nothing is deleted. A Count
  // past the end removes the rest, so 'abcdef' with 5 and 10 leaves 'abcd'.
  if (Index >= 1 && Index <= Integer(S.size()) && Count > 0) S.erase(size_t(Index - 1), size_t(Count));
  A[2] = Variant(std::move(S));
}
void DoInsert(void*, int, Variant* A, Variant&) {
  AnsiString S = Arg(A, 1).AsString();
  Integer Index = Arg(A, 0).AsInteger();
  // The index is forced into 1 to length + 1, which insert accepts: for 'abc', 0 inserts in front
  // and 10 becomes 4, which appends.
  Index = std::clamp(Index, 1, Integer(S.size()) + 1);
  S.insert(size_t(Index - 1), Arg(A, 2).AsString());
  A[1] = Variant(std::move(S));
}
void DoPos(void*, int, Variant* A, Variant& R) {
  const AnsiString Sub = Arg(A, 1).AsString(), S = Arg(A, 0).AsString();
  // An empty Sub is tested apart because find would report it at offset 0, which would come out as
  // position 1 instead of 0.
  const size_t At = Sub.empty() ? AnsiString::npos : S.find(Sub);
  R = Variant(At == AnsiString::npos ? 0 : Integer(At + 1));
}
void DoSetLength(void*, int, Variant* A, Variant&) {
  AnsiString S = Arg(A, 1).AsString();
  const Integer N = Arg(A, 0).AsInteger();
  if (N < 0) throw ERangeError("Range check error");
  // New places are filled with spaces, and a shorter length cuts the end off. The length counts
  // bytes.
  S.resize(size_t(N), ' ');
  A[1] = Variant(std::move(S));
}
void DoNew(void*, int, Variant* A, Variant&) { A[0] = Variant(0); }
// Arrays give the size of their first dimension. Wide text counts UTF-16 units and anything else
// the bytes of its text form, so Length(123) is 3.
void DoLength(void*, int, Variant* A, Variant& R) {
  const Variant& V = Arg(A, 0);
  if (VarIsArray(V)) {
    R = Variant(VarArrayHighBound(V, 1) - VarArrayLowBound(V, 1) + 1);
    return;
  }
  if (V.Type() == varOleStr) {
    R = Variant(Integer(V.AsWideString().size()));
    return;
  }
  R = Variant(Integer(V.AsString().size()));
}
void DoAssigned(void*, int, Variant* A, Variant& R) {
  const Variant& V = Arg(A, 0);
  bool Set;
  switch (V.Type()) {
    case varNull: case varEmpty: Set = false; break;
    case varUnknown: Set = V.AsInterface() != nullptr; break;
    case varDispatch: {
      // A script object passes the object behind it: the wrapper of nothing is nil.
      ComPtr<IDispatch> D;
      VariantToDispatch(V, D);
      // The wrapper that stands for nil is itself a valid interface pointer, so it has to be
      // recognised by identity.
      Set = D && D.Get() != EmptyWrapperDispatch();
      break;
    }
    // Other types count as numbers, which covers block handles: 0 is nil.
    default: Set = V.AsInt64() != 0;
  }
  R = Variant(Set);
}
void DoAbs(void*, int, Variant* A, Variant& R) { R = Variant(std::fabs(Arg(A, 0).AsDouble())); }
// Text gives its first character's code, or 0 when empty; types not listed, such as floating
// point, also give 0. The Byte cast keeps characters above 127 positive: byte E9 gives 233, not
// -23.
void DoOrd(void*, int, Variant* A, Variant& R) {
  const Variant& V = Arg(A, 0);
  Integer Value = 0;
  switch (V.Type()) {
    case varSmallint: case varInteger: case varByte: case varShortInt: case varWord: case varLongWord:
    case varInt64: Value = Integer(V.AsInt64()); break;
    case varBoolean: Value = V.AsBoolean() ? 1 : 0; break;
    case varOleStr: {
      const WideString W = V.AsWideString();
      Value = W.empty() ? 0 : Integer(W[0]);
      break;
    }
    case varString: {
      const AnsiString S = V.AsString();
      Value = S.empty() ? 0 : Integer(Byte(S[0]));
      break;
    }
    default: break;
  }
  R = Variant(Value);
}
// Computed unsigned so that the ends wrap round without undefined signed overflow:
// Pred(-2147483648) is 2147483647, and Succ does the reverse.
void DoPred(void*, int, Variant* A, Variant& R) { R = Variant(Integer(Cardinal(Arg(A, 0).AsInteger()) - 1u)); }
void DoSucc(void*, int, Variant* A, Variant& R) { R = Variant(Integer(Cardinal(Arg(A, 0).AsInteger()) + 1u)); }
// A set is a 32-bit mask with one bit for each element. Masking by 31 keeps the shift defined, so
// element 33 acts as element 1. Set 5, which holds 0 and 2, becomes 7 when 1 is included.
void DoInclude(void*, int, Variant* A, Variant&) {
  A[1] = Variant(Integer(Cardinal(Arg(A, 1).AsInteger()) | (1u << (Arg(A, 0).AsInteger() & 31))));
}
void DoExclude(void*, int, Variant* A, Variant&) {
  A[1] = Variant(Integer(Cardinal(Arg(A, 1).AsInteger()) & ~(1u << (Arg(A, 0).AsInteger() & 31))));
}
void DoLoadExternalProc(void*, int, Variant* A, Variant& R) {
  TDCExternalProcLauncher* L =
      LoadExternalProc(Cardinal(Arg(A, 2).AsInt64()), Arg(A, 1).AsString(), Arg(A, 0).AsString());
  ExternalProcToVariant(L, R);
}

// --- File routines -----------------------------------------------------------------------------

/// The file object of a script's file variable; the routines do nothing without one.
struct TFileArg {
  // Holds a reference for as long as the routine works, which keeps alive the records that Text
  // and File return by reference.
  ComPtr<IScriptFileHandle> Handle;
  explicit TFileArg(const Variant& V) : Handle(GetFileObject(V)) {}
  explicit operator bool() const { return Handle != nullptr; }
  bool IsText() const { return Handle->GetIsText(); }
  TScriptTextRec& Text() const { return *Handle->GetTextRec(); }
  TScriptFileRec& File() const { return *Handle->GetFileRec(); }
};

// Runs Action and then checks the I/O result, so a value that Action stored is in place before the
// check can raise. Without a file object even the check is skipped, and the routine's result stays
// as it came.
template <class F> void WithFile(const Variant& V, F&& Action) {
  TFileArg File(V);
  if (!File) return;
  Action(File);
  CheckScriptIO();
}

void DoAssignFile(void*, int, Variant* A, Variant&) {
  ComPtr<IScriptFileHandle> F(new TFileVariant);
  const AnsiString Name = VarToStr(Arg(A, 0));
  // Both records receive the name because the choice between text and binary falls later, in
  // Append, Reset or Rewrite.
  AssignText(*F->GetTextRec(), Name);
  AssignBinary(*F->GetFileRec(), Name);
  A[1] = Variant(static_cast<IInterface*>(F.Get()));
}
void DoAppend(void*, int, Variant* A, Variant&) {
  WithFile(A[0], [](TFileArg& F) {
    F.Handle->SetIsText(true);
    AppendText(F.Text());
  });
}
template <bool Create> void DoOpen(void*, int ArgCount, Variant* A, Variant&) {
  // The number of arguments picks the mode: the file alone opens as text, and a second argument,
  // the record size in A[0], opens it as binary. The mode is stored before opening because the
  // later routines choose the record by it.
  if (ArgCount == 1) {
    WithFile(A[0], [](TFileArg& F) {
      F.Handle->SetIsText(true);
      Create ? RewriteText(F.Text()) : ResetText(F.Text());
    });
  } else if (ArgCount == 2) {
    const Integer RecSize = Arg(A, 0).AsInteger();
    WithFile(A[1], [&](TFileArg& F) {
      F.Handle->SetIsText(false);
      Create ? RewriteBinary(F.File(), RecSize) : ResetBinary(F.File(), RecSize);
    });
  }
}
void DoCloseFile(void*, int, Variant* A, Variant&) {
  WithFile(A[0], [](TFileArg& F) { F.IsText() ? CloseText(F.Text()) : CloseBinary(F.File()); });
}
void DoEof(void*, int, Variant* A, Variant& R) {
  WithFile(A[0], [&](TFileArg& F) { R = Variant(F.IsText() ? EofText(F.Text()) : EofBinary(F.File())); });
}
void DoFilePos(void*, int, Variant* A, Variant& R) {
  WithFile(A[0], [&](TFileArg& F) {
    R = F.IsText() ? Variant(Integer(TextFilePos(F.Text()))) : Variant(BinaryFilePos(F.File()));
  });
}
void DoFileSize(void*, int, Variant* A, Variant& R) {
  WithFile(A[0], [&](TFileArg& F) {
    // A text file has no size here, so R is left unassigned.
    if (!F.IsText()) R = Variant(BinaryFileSize(F.File()));
  });
}
void DoSeek(void*, int, Variant* A, Variant&) {
  const Integer RecNo = Arg(A, 0).AsInteger();
  WithFile(A[1], [&](TFileArg& F) {
    if (!F.IsText()) SeekBinary(F.File(), RecNo);
  });
}
void DoTruncate(void*, int, Variant* A, Variant&) {
  WithFile(A[0], [](TFileArg& F) {
    if (!F.IsText()) TruncateBinary(F.File());
  });
}
void DoFlush(void*, int, Variant* A, Variant&) {
  WithFile(A[0], [](TFileArg& F) {
    if (F.IsText()) FlushText(F.Text());
  });
}
void DoSeekEof(void*, int, Variant* A, Variant& R) {
  WithFile(A[0], [&](TFileArg& F) {
    if (F.IsText()) R = Variant(SeekEofText(F.Text()));
  });
}
void DoSeekEoln(void*, int, Variant* A, Variant& R) {
  WithFile(A[0], [&](TFileArg& F) {
    if (F.IsText()) R = Variant(SeekEolnText(F.Text()));
  });
}
void DoErase(void*, int, Variant* A, Variant&) {
  WithFile(A[0], [](TFileArg& F) {
    if (F.IsText())
      EraseFileName(F.Text().Name, F.Text().Mode != fmsClosed);
    else
      EraseFileName(F.File().Name, F.File().Mode != fmsClosed);
  });
}
void DoRename(void*, int, Variant* A, Variant&) {
  const AnsiString NewName = VarToStr(Arg(A, 0));
  WithFile(A[1], [&](TFileArg& F) {
    AnsiString& Name = F.IsText() ? F.Text().Name : F.File().Name;
    RenameFileName(Name, (F.IsText() ? F.Text().Mode : F.File().Mode) != fmsClosed, NewName);
    // Both records name the file; Name changed only when the rename succeeded.
    const AnsiString Now = Name;
    F.Text().Name = Now;
    F.File().Name = Now;
  });
}
template <bool Reading> void DoBlock(void*, int ArgCount, Variant* A, Variant&) {
  if (ArgCount != 3 && ArgCount != 4) return;
  // With four arguments the file is A[3], the buffer A[2], the count A[1] and the variable for the
  // number done A[0]; with three, each of the first three sits one lower.
  const int First = ArgCount - 1;
  TFileArg F(A[First]);
  if (!F || F.IsText()) return;
  const Integer Count = Arg(A, First - 2).AsInteger();
  // Multiplied in 64 bits, since 70000 records of 70000 bytes would overflow 32. The product is
  // checked against the block before any data moves.
  const Int64 Bytes = Int64(std::max(Count, 0)) * F.File().RecSize;
  Byte* Buffer = BlockBytes(A[First - 1], Bytes, Reading ? "BlockRead" : "BlockWrite");
  Integer Done = 0;
  // The number done is delivered only when the fourth argument is a variable passed by reference;
  // otherwise the transfer gets a null pointer, as with three arguments.
  const bool WantDone = ArgCount == 4 && A[0].Type() == (varByRef | varVariant);
  if (Reading)
    BlockReadBinary(F.File(), Buffer, Count, WantDone ? &Done : nullptr);
  else
    BlockWriteBinary(F.File(), Buffer, Count, WantDone ? &Done : nullptr);
  // Stored before the check, so the script has the number even when the check raises.
  if (WantDone) DerefVariant(A[0]) = Variant(Done);
  CheckScriptIO();
}

/// The text file a Read or Write goes to: the first argument's file object (nil when it is not
/// in text mode), else the standard file; First is then the index of the first value argument.
TScriptTextRec* TextTarget(int ArgCount, Variant* A, TScriptTextRec& Standard, ComPtr<IScriptFileHandle>& Holder,
                           int& First) {
  // Needs at least one argument. When that one is the file, First ends as -1 and the callers'
  // loops run zero times. Holder belongs to the caller because the returned record lives inside
  // the object it keeps alive.
  First = ArgCount - 1;
  Holder = GetFileObject(A[First]);
  if (!Holder) return &Standard;
  --First;
  return Holder->GetIsText() ? Holder->GetTextRec() : nullptr;
}

template <bool Line> void DoRead(void*, int ArgCount, Variant* A, Variant&) {
  if (ArgCount == 0) {
    if (Line) {
      AnsiString Skipped;
      ReadTextLine(StandardInput(), Skipped, true);
    }
    CheckScriptIO();
    return;
  }
  ComPtr<IScriptFileHandle> Holder;
  int First;
  TScriptTextRec* F = TextTarget(ArgCount, A, StandardInput(), Holder, First);
  if (!F) return;
  if (Line && First < 0) {  // Readln(F): the rest of the line is skipped
    AnsiString Skipped;
    ReadTextLine(*F, Skipped, true);
    CheckScriptIO();
    return;
  }
  // Counting down visits the variables in source order, since the array is reversed.
  for (int I = First; I >= 0; --I) {
    AnsiString Text;
    ReadTextLine(*F, Text, Line);
    if (A[I].Type() != (varByRef | varVariant))
      throw EScriptError("%s needs a variable for each value it reads", {Line ? "Readln" : "Read"});
    // An empty line gives Null in Readln but an empty text in Read.
    DerefVariant(A[I]) = Line && Text.empty() ? Null() : Variant(std::move(Text));
    CheckScriptIO();
  }
}

template <bool Line> void DoWrite(void*, int ArgCount, Variant* A, Variant&) {
  if (ArgCount == 0) {
    if (Line) {
      WriteText(StandardOutput(), "\n");
      FlushText(StandardOutput());
    }
    CheckScriptIO();
    return;
  }
  ComPtr<IScriptFileHandle> Holder;
  int First;
  TScriptTextRec* F = TextTarget(ArgCount, A, StandardOutput(), Holder, First);
  if (!F) return;
  // Values are flushed and checked one by one in source order, so an error stops before the next
  // value. Writeln with a file alone skips the loop and writes just the line end.
  for (int I = First; I >= 0; --I) {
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

struct TRoutine {
  const char* Name;
  const char* Declaration;  // nil: an adapter that takes any number of arguments
  // The parameter types in declared order, followed by the result type when the routine is a
  // function.
  std::vector<TTypeEntry> Types;
  TScriptInvoker Invoker;
};

void Register(TClass RunnerClass, std::span<const TRoutine> Routines) {
  for (const TRoutine& R : Routines) {
    // Without a declaration there is no signature to build or types to list, so the routine is
    // registered as an adapter and must examine ArgCount itself.
    if (!R.Declaration) {
      RegisterRunnerRoutine(RunnerClass, R.Name, nullptr, {}, R.Invoker, ccRegister, mkiRoutineAdapter);
      continue;
    }
    const TMethodTypeInfo* Sig = NewMethodTypeInfo(R.Name, R.Declaration);
    RegisterRunnerProc(RunnerClass, R.Name, Sig, TTypeList(std::span<const TTypeEntry>(R.Types)), R.Invoker,
                       ccRegister);
  }
}

}  // namespace

void RegisterQuillPascalLanguage(TClass RunnerClass) {
  RegisterScriptRunner(RunnerClass, "pas", "QuillPascal");
  RegisterScriptRunner(RunnerClass, "scrpas", "QuillPascal");
}

void RegisterBuiltins(TClass RunnerClass) {
  // Ptr is an Integer entry although the declarations say Pointer, because a script pointer is a
  // block handle.
  const TTypeEntry Str = TE<AnsiString>(), Int = TE<Integer>(), Ext = TE(TypeInfoExtended()), Var = TE<Variant>(),
                   Ptr = TE<Integer>(), Bool = TE(BooleanTypeInfo());
  const TRoutine General[] = {
      {"ChDir", "procedure(const p0: string)", {Str}, DoChDir},
      {"GetDir", "procedure(p0: Byte; var p1: string)", {TE<Byte>(), Str}, DoGetDir},
      {"MkDir", "procedure(const p0: string)", {Str}, DoMkDir},
      {"RmDir", "procedure(const p0: string)", {Str}, DoRmDir},
      {"Int", "function(p0: Extended): Extended", {Ext, Ext}, DoInt},
      {"Frac", "function(p0: Extended): Extended", {Ext, Ext}, DoFrac},
      {"Round", "function(p0: Extended): Integer", {Ext, Int}, DoRound},
      {"Randomize", "procedure", {}, DoRandomize},
      {"Random", nullptr, {}, DoRandom},
      {"Trunc", "function(p0: Extended): Integer", {Ext, Int}, DoTrunc},
      {"FillChar", "procedure(p0: Integer; p1: Integer; p2: Byte)", {Ptr, Int, TE<Byte>()}, DoFillChar},
      {"FreeMem", "procedure(var p0: Pointer)", {Ptr}, DoFreeMem},
      {"GetMem", "procedure(var p0: Pointer; p1: Integer)", {Ptr, Int}, DoGetMem},
      {"ReallocMem", "procedure(var p0: Pointer; p1: Integer)", {Ptr, Int}, DoReallocMem},
      {"Release", "procedure(var p0: Pointer)", {Ptr}, DoNothing},
      {"Copy", "function(const p0: string; p1: Integer; p2: Integer): string", {Str, Int, Int, Str}, DoCopy},
      {"Delete", "procedure(var p0: string; p1: Integer; p2: Integer)", {Str, Int, Int}, DoDelete},
      {"Insert", "procedure(const p0: string; var p1: string; p2: Integer)", {Str, Str, Int}, DoInsert},
      {"Pos", "function(const p0: string; const p1: string): Integer", {Str, Str, Int}, DoPos},
      {"SetLength", "procedure(var p0: string; p1: Integer)", {Str, Int}, DoSetLength},
      {"New", "procedure(var p0: Pointer)", {Ptr}, DoNew},
      {"Dispose", "procedure(var p0: Pointer)", {Ptr}, DoFreeMem},
      {"Length", "function(const S: string): Integer", {Var, Int}, DoLength},
      {"Assigned", "function(p: Pointer): Boolean", {Var, Bool}, DoAssigned},
      {"Abs", "function(const x: Extended): Extended", {Ext, Ext}, DoAbs},
      {"Ord", "function(const v: OleVariant): Integer", {Var, Int}, DoOrd},
      {"Pred", "function(value: Integer): Integer", {Int, Int}, DoPred},
      {"Succ", "function(value: Integer): Integer", {Int, Int}, DoSucc},
      {"Include", "procedure(var ASet: Integer; elem: Integer)", {Int, Int}, DoInclude},
      {"Exclude", "procedure(var ASet: Integer; elem: Integer)", {Int, Int}, DoExclude},
      {"LoadExternalProc", "function(p0: Cardinal; const p1: string; const p2: string): TDCExternalProcLauncher",
       {TE<Cardinal>(), Str, Str, Var}, DoLoadExternalProc},
  };
  Register(RunnerClass, General);
  RegisterFileRoutines(RunnerClass);
}

void RegisterFileRoutines(TClass RunnerClass) {
  const TTypeEntry Var = TE<Variant>();
  // Routines whose argument count varies have no declaration here: the block transfers, Reset,
  // Rewrite and the read and write family. The others have fixed parameters, so their code indexes
  // the arguments without looking at the count.
  const TRoutine Files[] = {
      {"Append", "procedure(var p0: OleVariant)", {Var}, DoAppend},
      {"AssignFile", "procedure(var p0: OleVariant; const p1: OleVariant)", {Var, Var}, DoAssignFile},
      {"BlockRead", nullptr, {}, DoBlock<true>},
      {"BlockWrite", nullptr, {}, DoBlock<false>},
      {"CloseFile", "procedure(var p0: OleVariant)", {Var}, DoCloseFile},
      {"Eof", "function(var p0: OleVariant): OleVariant", {Var, Var}, DoEof},
      {"Erase", "procedure(var p0: OleVariant)", {Var}, DoErase},
      {"FilePos", "function(var p0: OleVariant): OleVariant", {Var, Var}, DoFilePos},
      {"FileSize", "function(var p0: OleVariant): OleVariant", {Var, Var}, DoFileSize},
      {"Flush", "procedure(var p0: OleVariant)", {Var}, DoFlush},
      {"Read", nullptr, {}, DoRead<false>},
      {"Readln", nullptr, {}, DoRead<true>},
      {"Rename", "procedure(var p0: OleVariant; const p1: OleVariant)", {Var, Var}, DoRename},
      {"Reset", nullptr, {}, DoOpen<false>},
      {"Rewrite", nullptr, {}, DoOpen<true>},
      {"Seek", "procedure(var p0: OleVariant; var p1: OleVariant)", {Var, Var}, DoSeek},
      {"SeekEof", "function(var p0: OleVariant): OleVariant", {Var, Var}, DoSeekEof},
      {"SeekEoln", "function(var p0: OleVariant): OleVariant", {Var, Var}, DoSeekEoln},
      {"Truncate", "procedure(var p0: OleVariant)", {Var}, DoTruncate},
      {"Write", nullptr, {}, DoWrite<false>},
      {"Writeln", nullptr, {}, DoWrite<true>},
  };
  Register(RunnerClass, Files);
}

}  // namespace qw
