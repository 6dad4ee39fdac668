// The in-process PCB editor module of the tests.
#include "FakePcbEditor.h"

#include <algorithm>

namespace qw {

// The API slots are plain function pointers and cannot carry an object, so the entry points reach
// their editor through this pointer. It is set by the constructor and cleared by the destructor,
// so one fake can be in use at a time.
TFakePcbEditor* TFakePcbEditor::Current = nullptr;

namespace {

using RT_PCBApi::TPcbApiSlots;

// The enumerators and the names below are expanded from the same list, so the value of an
// enumerator is the index of its name in cEntryNames.
#define QW_ENTRY_ENUM(N) e##N,
enum TEntry { QW_PCB_CALLED_ENTRIES(QW_ENTRY_ENUM) eEntryCount };
#define QW_ENTRY_NAME(N) #N,
const char* const cEntryNames[] = {QW_PCB_CALLED_ENTRIES(QW_ENTRY_NAME)};

// Dereferences Current unchecked, so the entries built on it may be called only while a fake
// exists.
TFakePcbEditor& E() { return *TFakePcbEditor::Current; }
// Indexing adds a default object for an unknown handle, so a query on a handle the test did not
// set up reads default values, and the handle counts as known from then on.
TFakePcbObject& Obj(Integer Handle) { return E().Objects[Handle]; }

/// An entry point of the slot's signature that journals its name and answers 0.
template <class F, int I>
struct TQuiet;
template <class R, class... A, int I>
struct TQuiet<R (*)(A...), I> {
  static R Call(A...) {
    if (TFakePcbEditor::Current) TFakePcbEditor::Current->Journal(cEntryNames[I]);
    // A void slot must not return a value, hence the compile-time test.
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

// Gives an address to API names outside the called entries. Its signature does not follow theirs,
// so it must not be called through a slot.
void Unused() {}

// AText must point to a short string of capacity N. A Length other than 0 replaces the one Set
// stored, so a test can make the string claim another length than its text has: "AB" with Length 9
// reports 9.
template <size_t N>
void Write(void* AText, std::string_view S, Byte Length = 0) {
  auto* T = static_cast<TPcbShortString<N>*>(AText);
  T->Set(S);
  if (Length) T->Length = Length;
}

template <size_t N>
AnsiString Read(const void* AText) {
  return static_cast<const TPcbShortString<N>*>(AText)->Get();
}

// Expands to a name and address pair with a trailing comma, so that the entry list can be expanded
// straight into a map initialiser.
#define QW_QUIET_ENTRY(N) {#N, reinterpret_cast<void*>(&TQuiet<decltype(TPcbApiSlots::N), e##N>::Call)},
// The static_cast to the slot's type makes a lambda with a wrong signature fail to compile, before
// the reinterpret_cast drops the type. The macro is variadic because commas inside the lambda's
// braces would otherwise split it into several arguments.
#define QW_ENTRY(N, ...) \
  { #N, reinterpret_cast < void*>(static_cast <decltype(TPcbApiSlots::N)>(__VA_ARGS__)) }

// The entries that need more than a journal line and a 0. Each journals its name first and then
// works on the object of the handle or on the editor's board fields. Where Mode is tested, 1 reads
// from the fake into the caller's pointers. Unnamed parameters are ignored, so their targets keep
// what the caller put there.
std::map<std::string, void*> Behaviours() {
  return {
      QW_ENTRY(
          PcbApi_GetObjectIdFromObjectHandle,
          +[](Integer H) -> Integer {
            // A known object of kind 4 answers 4 | 0x80 = 132, so the caller has to mask the
            // value. The handle is looked up with count first because Obj would add it.
            E().Journal("PcbApi_GetObjectIdFromObjectHandle");
            // Only the low seven bits name the kind.
            return E().Objects.count(H) ? Obj(H).Kind | 0x80 : 0;
          }),
      QW_ENTRY(
          PcbApi_GetObjectBitField2,
          +[](Byte Mode, Integer H, Byte* B) {
            E().Journal("PcbApi_GetObjectBitField2");
            if (Mode == 1) *B = Obj(H).BitField2;
          }),
      QW_ENTRY(
          PcbApi_GetObjectBitField3,
          +[](Byte Mode, Integer H, Word* W) {
            E().Journal("PcbApi_GetObjectBitField3");
            if (Mode == 1) *W = Obj(H).BitField3;
          }),
      QW_ENTRY(
          PcbApi_QueryPrimitive,
          +[](Byte Mode, Integer H, Word* Flags, Word* WordValue, TV7_Layer* Layer, Integer*, Integer*,
              Byte*) -> Integer {
            E().Journal("PcbApi_QueryPrimitive");
            TFakePcbObject& O = Obj(H);
            if (Mode == 1) *Flags = O.Flags, *WordValue = O.WordValue, *Layer = O.Layer;
            // The result is returned after the values are copied, so a test can set an error code
            // and the outputs are filled all the same.
            return O.Result;
          }),
      QW_ENTRY(
          PcbApi_QueryTrack,
          +[](Byte Mode, Integer H, Word* Flags, Word* WordValue, TV7_Layer* Layer, Integer*, Byte*, Integer*,
              Integer* X, Integer* Y, Integer* X2, Integer* Y2, Integer* Width, Integer*, Integer*,
              Integer*) -> Integer {
            E().Journal("PcbApi_QueryTrack");
            TFakePcbObject& O = Obj(H);
            if (Mode == 1) {
              *Flags = O.Flags, *WordValue = O.WordValue, *Layer = O.Layer;
              *X = O.X, *Y = O.Y, *X2 = O.X2, *Y2 = O.Y2, *Width = O.Width;
            } else {
              // Writing stores the flags, the first point and the width; WordValue, Layer and the
              // second point keep their values.
              O.Flags = *Flags, O.X = *X, O.Y = *Y, O.Width = *Width;
            }
            return O.Result;
          }),
      QW_ENTRY(
          PcbApi_QueryVia,
          +[](Byte Mode, Integer H, Word*, Word*, Byte* Layer, Integer*, Byte*, Integer*, Integer* X, Integer* Y,
              Integer* Size, Integer*, Byte*, Byte*, Boolean*, Boolean*) -> Integer {
            E().Journal("PcbApi_QueryVia");
            TFakePcbObject& O = Obj(H);
            // A via's layer travels as a single byte, so the stored layer is converted through
            // Implicit, whereas a track hands over the whole TV7_Layer.
            if (Mode == 1) *Layer = Byte(TV7_Layer::Implicit(O.Layer)), *X = O.X, *Y = O.Y, *Size = O.Size;
            return O.Result;
          }),
      QW_ENTRY(
          PcbApi_QueryPadOrViaSizeOnLayer,
          +[](Integer H, Byte L, Integer* X, Integer* Y) -> Integer {
            E().Journal("PcbApi_QueryPadOrViaSizeOnLayer");
            auto It = Obj(H).SizeOnLayer.find(L);
            // A layer without a size set by the test answers 1 and leaves X and Y untouched.
            if (It == Obj(H).SizeOnLayer.end()) return 1;
            *X = It->second.first, *Y = It->second.second;
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryPad,
          +[](Byte Mode, Integer H, Word*, Word*, TV7_Layer* Layer, Integer*, Byte*, Integer*, Integer* X, Integer* Y,
              Integer*, Integer*, Integer*, Integer*, Integer*, Integer*, Integer*, Byte*, Byte*, Byte*, Pointer Name,
              Byte*, Byte*, Double*, Pointer, Pointer, Integer*, Pointer, Byte*, Byte*, Integer*, Int64*, Integer*,
              Integer*, Integer*, Boolean*, Boolean*) -> Integer {
            E().Journal("PcbApi_QueryPad");
            TFakePcbObject& O = Obj(H);
            if (Mode == 1) {
              *Layer = O.Layer, *X = O.X, *Y = O.Y;
              // A pad name has a capacity of 20, against 255 for the other strings here.
              // TextLength 0 keeps the real length.
              Write<20>(Name, O.Name, O.TextLength);
            }
            return O.Result;
          }),
      QW_ENTRY(
          PcbApi_QueryText,
          +[](Byte Mode, Integer H, Word*, Word*, TV7_Layer* Layer, Integer*, Byte*, Integer*, Integer*, Integer*,
              Integer*, Integer*, Double*, Byte*, Pointer Text, Integer*, Integer*, Integer*) -> Integer {
            E().Journal("PcbApi_QueryText");
            TFakePcbObject& O = Obj(H);
            if (Mode == 1) *Layer = O.Layer, Write<255>(Text, O.Text, O.TextLength);
            return O.Result;
          }),
      QW_ENTRY(
          PcbApi_QueryTrueTypeTextInfo,
          +[](Byte, Integer H, Byte*, Pointer, Byte*, Byte*, Byte*, Integer*) -> Integer {
            E().Journal("PcbApi_QueryTrueTypeTextInfo");
            // Has a result of its own, separate from Result, so PcbApi_QueryText can succeed on a
            // text for which this query answers something else.
            return Obj(H).TrueTypeResult;
          }),
      QW_ENTRY(
          PcbApi_QueryBarCodeTextInfo,
          +[](Byte, Integer H, Byte*, Byte*, Byte*, Byte*) -> Integer {
            E().Journal("PcbApi_QueryBarCodeTextInfo");
            return Obj(H).BarCodeResult;
          }),
      QW_ENTRY(
          PcbApi_GetDesignatorDisplayString,
          +[](Pointer Result, Integer H) {
            E().Journal("PcbApi_GetDesignatorDisplayString");
            Write<255>(Result, Obj(H).Text);
          }),
      QW_ENTRY(
          PcbApi_QueryClass,
          +[](Byte Mode, Integer H, Word*, Byte*, Byte*, Pointer Name) -> Integer {
            E().Journal("PcbApi_QueryClass");
            if (Mode == 1) Write<255>(Name, Obj(H).Name);
            return Obj(H).Result;
          }),
      QW_ENTRY(
          PcbApi_GetMemberFromClassAt,
          +[](Integer H, Integer I, Pointer Name) -> Integer {
            E().Journal("PcbApi_GetMemberFromClassAt");
            // With two members, the indexes 0 and 1 answer 0 and a name; index 2 answers
            // cPcbApiNoMember and writes none, which marks the end for a caller counting up.
            if (I < 0 || size_t(I) >= Obj(H).Members.size()) return RT_PCBApi::cPcbApiNoMember;
            Write<255>(Name, Obj(H).Members[size_t(I)]);
            return 0;
          }),
      QW_ENTRY(
          PcbApi_RemoveAllMembersFromClass,
          +[](Integer H) -> Integer {
            E().Journal("PcbApi_RemoveAllMembersFromClass");
            Obj(H).Members.clear();
            return 0;
          }),
      QW_ENTRY(
          PcbApi_AddMemberToClass,
          +[](Integer H, Pointer Name) -> Integer {
            E().Journal("PcbApi_AddMemberToClass");
            // Names are appended in the order of the calls, and a name added twice is kept twice.
            Obj(H).Members.push_back(Read<255>(Name));
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryDimension,
          +[](Byte, Integer H, Word*, Word*, Byte*, Integer*, Integer*, Integer*, Integer*, TV7_Layer*, Integer*,
              Integer*, Integer*, Integer*, Integer*, Byte*) -> Integer {
            E().Journal("PcbApi_QueryDimension");
            return Obj(H).Result;
          }),
      QW_ENTRY(
          PcbApi_References_Count,
          +[](Byte Mode, Integer H, Integer* Count) -> Integer {
            E().Journal("PcbApi_References_Count");
            if (Mode == 1) *Count = Obj(H).ReferenceCount;
            return 0;
          }),
      QW_ENTRY(
          PcbApi_References_At,
          +[](Byte, Integer, Integer I, Integer* V1, Integer*, Integer*, Integer*) -> Integer {
            // The value depends on the index alone, whatever the handle: index 0 gives 1 and index
            // 2 gives 3. This lets a test tell the references apart.
            E().Journal("PcbApi_References_At");
            *V1 = I + 1;
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryComponent,
          +[](Byte Mode, Integer H, Word*, Word*, Byte* Layer, Byte*, Integer* Designator, Integer*, Pointer, Byte*,
              Byte*, Integer*, Integer*, Integer*, Double*, Byte*) -> Integer {
            E().Journal("PcbApi_QueryComponent");
            if (Mode == 1) *Layer = Byte(TV7_Layer::Implicit(Obj(H).Layer)), *Designator = Obj(H).DesignatorHandle;
            return Obj(H).Result;
          }),
      QW_ENTRY(
          PcbApi_QueryObjectBoundingRectangle,
          +[](Integer H, Integer* L, Integer* B, Integer* R, Integer* T) -> Integer {
            E().Journal("PcbApi_QueryObjectBoundingRectangle");
            // Taking the minimum and maximum orders the corners whichever way the object was
            // drawn: from (30, 5) to (10, 20) the result is left 10, bottom 5, right 30, top 20.
            TFakePcbObject& O = Obj(H);
            *L = std::min(O.X, O.X2), *B = std::min(O.Y, O.Y2), *R = std::max(O.X, O.X2), *T = std::max(O.Y, O.Y2);
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryObjectImport_FromUser,
          +[](Integer H) -> Integer {
            E().Journal("PcbApi_QueryObjectImport_FromUser");
            return Obj(H).Result;
          }),
      // The board.
      QW_ENTRY(
          PcbApi_GetBoardHandleFromFullFileName,
          +[](Pointer Full) -> Integer {
            E().Journal("PcbApi_GetBoardHandleFromFullFileName");
            // The name must match BoardFileName exactly; another one gets handle 0.
            return Read<255>(Full) == E().BoardFileName ? E().BoardHandle : 0;
          }),
      QW_ENTRY(
          PcbApi_QueryBoard,
          +[](Byte Mode, Integer, Integer*, Pointer FileName, Byte*, Integer*, Integer*, Integer*, Integer*, Byte*,
              TV7_Layer* Current, Integer*) -> Integer {
            E().Journal("PcbApi_QueryBoard");
            // Reading gives the file name and the current layer, while writing takes over the
            // layer alone. The board handle is ignored, since the board's state lies in the editor
            // itself.
            if (Mode == 1) Write<255>(FileName, E().BoardFileName), *Current = E().CurrentLayer;
            else E().CurrentLayer = *Current;
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryLayer,
          +[](Byte Mode, Byte L, Integer, Pointer Name, Integer*, Byte*, Byte*, Byte* Previous, Byte* Next,
              Word*) -> Integer {
            E().Journal("PcbApi_QueryLayer");
            auto It = E().Layers.find(L);
            // A layer the test did not describe still answers 0 but leaves the outputs as they
            // were.
            if (Mode == 1 && It != E().Layers.end()) {
              // An empty name is not written, so the caller's buffer keeps its earlier content.
              if (!It->second.Name.empty()) Write<255>(Name, It->second.Name);
              *Previous = It->second.Previous, *Next = It->second.Next;
            }
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryInternalPlane,
          +[](Byte Mode, Byte L, Integer, Pointer, Integer*, Byte*, Byte*, Byte* Previous, Byte* Next, Word*,
              Pointer NetName) -> Integer {
            E().Journal("PcbApi_QueryInternalPlane");
            auto It = E().Layers.find(L);
            // Planes share the Layers table with the signal query above for their neighbours; the
            // net name is fixed.
            if (Mode == 1 && It != E().Layers.end()) {
              *Previous = It->second.Previous, *Next = It->second.Next;
              Write<255>(NetName, "GND");
            }
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryBoardSplitPlaneMode,
          +[](Byte Mode, Integer, Integer* M) -> Integer {
            E().Journal("PcbApi_QueryBoardSplitPlaneMode");
            if (Mode == 1) *M = E().SplitPlaneMode;
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryBoardGridsEx,
          +[](Byte Mode, Integer, Byte*, Byte*, Byte*, Byte*, Double*, Double*, Double* D3, Double*, Integer*, Byte*,
              Double*, Double*, Double* D7, Double*) -> Integer {
            E().Journal("PcbApi_QueryBoardGridsEx");
            if (Mode == 1) *D3 = E().GridD3, *D7 = E().GridD7;
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryBoardLayerPairsCount,
          +[](Integer, Integer* Count, Byte Reading) -> Integer {
            E().Journal("PcbApi_QueryBoardLayerPairsCount");
            // The direction comes from Reading here. A written count goes to PairCountWritten and
            // leaves Pairs as it was, so a test can compare what was read with what was written.
            if (Reading) *Count = Integer(E().Pairs.size());
            else E().PairCountWritten = *Count;
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryBoardLayerPairAt,
          +[](Byte Mode, Integer, Integer I, TV7_Layer* First, TV7_Layer* Second, Byte*, Byte*) -> Integer {
            E().Journal("PcbApi_QueryBoardLayerPairAt");
            // Reading an index outside Pairs throws std::out_of_range. Written pairs are collected
            // in the order of the calls, whatever their index.
            if (Mode == 1) *First = E().Pairs.at(size_t(I)).first, *Second = E().Pairs.at(size_t(I)).second;
            else E().PairsWritten.push_back({*First, *Second});
            return 0;
          }),
      QW_ENTRY(
          PcbApi_QueryBoardExternalDielectrics,
          +[](Byte Mode, Integer, Pointer Top, Byte*, Double* Constant, Integer*, Pointer, Byte*, Double*,
              Integer*) -> Integer {
            E().Journal("PcbApi_QueryBoardExternalDielectrics");
            if (Mode == 1) Write<255>(Top, "Rogers"), *Constant = 3.5;
            return 0;
          }),
  };
}

}  // namespace

// Builds the export table in layers: a quiet entry for each called name, then the behaviours over
// them, then Unused for the remaining API names. Names in AMissing are left out at the end, so the
// module does not export them. The module is registered before LoadLibrary asks for it by name,
// and the slots are bound last, when it is loaded and Current is set.
TFakePcbEditor::TFakePcbEditor(std::set<std::string> AMissing) {
  TSymbolTable Table;
  std::map<std::string, void*> Entries{QW_PCB_CALLED_ENTRIES(QW_QUIET_ENTRY)};
  for (auto& [Name, Address] : Behaviours()) Entries[Name] = Address;
  for (const char* Name : RT_PCBApi::PcbApiProcedureNames())
    if (!Entries.count(Name)) Entries[Name] = reinterpret_cast<void*>(&Unused);
  for (auto& [Name, Address] : Entries)
    if (!AMissing.count(Name)) Table.push_back({AnsiString(Name), Address});
  RegisterInProcessModule(cPcbEditorModuleName, std::move(Table));
  FLibrary = LoadLibrary(cPcbEditorModuleName);
  Current = this;
  BindPcbApi();
}

// Undoes the constructor's steps. BindPcbApi comes last so that the slots are looked up again
// after the module has been unregistered.
TFakePcbEditor::~TFakePcbEditor() {
  if (FLibrary) FreeLibrary(FLibrary);
  UnregisterInProcessModule(cPcbEditorModuleName);
  Current = nullptr;
  BindPcbApi();
}

// Returns the journal with runs of the same name folded into one and empties it for the next step
// of a test. The calls A, A, B, A come back as A, B, A, so loops of one call do not tie a test to
// their count.
std::vector<std::string> TFakePcbEditor::TakeCalls() {
  std::vector<std::string> Result;
  for (const std::string& C : Calls)
    if (Result.empty() || Result.back() != C) Result.push_back(C);
  Calls.clear();
  return Result;
}

}  // namespace qw
