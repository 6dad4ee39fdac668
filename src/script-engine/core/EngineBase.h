// The containers the script engine stands on: sorted pointer lists with overridable
// comparisons, a growable array of fixed-size records, a list of method pointers, the integer
// stack and the Variant stack of the virtual machine, and routines that empty, free, copy, sort
// and walk lists.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "base/Collection.h"
#include "base/Com.h"
#include "base/Lists.h"
#include "base/Component.h"
#include "base/Dispatch.h"
#include "base/Format.h"
#include "base/TypInfo.h"
#include "base/Variant.h"

namespace qw {

struct TMethod;
struct TTypeInfo;
class TStrings;
class TStringList;

/// A TList whose destructor drops its item array without visiting the items.
class TFastList : public TList {
  QW_CLASS(TFastList, TList)
};

/// A pointer list kept in the order of its virtual comparisons, with a rule for duplicates.
/// The list never owns its items.
class TCustomSortedList : public TObject {
  QW_CLASS(TCustomSortedList, TObject)
public:
  TCustomSortedList() = default;

  /// < 0 when Item sorts before Key, 0 when equal; by address in this class.
  virtual Integer CompareKey(const void* Item, const void* Key);
  virtual Integer CompareItems(const void* Item1, const void* Item2);
  /// Removes entry Index from the list (the item is not freed).
  virtual void Delete(Integer Index);

  /// Sorted: at its place (an equal entry: dupIgnore answers its index, dupError raises,
  /// dupAccept inserts before it); unsorted: appended. Answers the index.
  Integer Add(void* Item);
  /// Sorted: binary search by CompareItems; unsorted: the identical pointer.
  bool Find(const void* Item, Integer& Index);
  bool FindKey(const void* Key, Integer& Index);
  Integer IndexOf(const void* Item);
  Integer IndexOfKey(const void* Key);
  void* FindByKey(const void* Key);
  /// Removes the entry Find finds, through Delete; answers its index or -1.
  Integer Remove(const void* Item);
  void RemoveAll(const void* Item);
  /// Empties the list without calling Delete.
  void Clear() { FList.Clear(); }
  /// Calls Delete on the last entry until the list is empty.
  void DeleteAll();
  Integer Count() const { return FList.Count(); }
  void* Items(Integer Index) const { return FList.Get(Index); }
  void* operator[](Integer Index) const { return FList.Get(Index); }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  /// How many entries from IndexOf(Item) on are Item itself.
  Integer CountOf(const void* Item);
  TFastList* List() { return &FList; }

  TDuplicates Duplicates = dupIgnore;

private:
  template <class TCompare>
  bool Search(TCompare&& Compare, Integer& Index);

  TFastList FList;
  bool FSorted = true;
};

class TSortedList : public TCustomSortedList {
  QW_CLASS(TSortedList, TCustomSortedList)
};

/// A sorted list ordered by a key that GetKey reads from each item.
class TSortedKeyList : public TSortedList {
  QW_CLASS(TSortedKeyList, TSortedList)
public:
  virtual const void* GetKey(const void* Item) { return Item; }
  Integer CompareKey(const void* Item, const void* Key) override;
  Integer CompareItems(const void* Item1, const void* Item2) override;
};

/// A growable array of records of one fixed size.
class TRecordList : public TInterfacedObject {
  QW_CLASS(TRecordList, TInterfacedObject)
public:
  explicit TRecordList(Integer RecordSize);

  Integer RecordSize() const { return FRecordSize; }
  Integer Count() const { return FCount; }
  Integer Capacity() const { return FCapacity; }
  /// Appends a copy of RecordSize bytes from Rec (zeros for nullptr); answers its index.
  Integer Add(const void* Rec);
  /// Address of record Index; raises "List index out of bounds (%d)" outside 0..Count-1.
  void* GetItem(Integer Index);
  /// Removes record Index, moving the later ones down.
  void Delete(Integer Index);
  /// Makes room for NewCount records; new ones are zero-filled.
  void SetCount(Integer NewCount);
  void SetCapacity(Integer NewCapacity);
  /// Releases the storage.
  void Clear();

private:
  void CheckIndex(Integer Index) const;

  Integer FRecordSize;
  Integer FCount = 0;
  Integer FCapacity = 0;
  std::vector<Byte> FData;
};

/// A list of method pointers (code and data).
class TMethodList : public TObject {
  QW_CLASS(TMethodList, TObject)
public:
  TMethodList();
  ~TMethodList() override;

  Integer Add(const TMethod& Method);
  void Delete(Integer Index);
  void GetItem(Integer Index, TMethod& Method);
  Integer GetCount() const { return FRecords->Count(); }
  /// Deletes the first entry with Method's code and data; nothing when there is none.
  void Remove(const TMethod& Method);

private:
  TRecordList* FRecords;
};

/// A stack of integers or pointers: the last entry is the top.
class TIntStack : public TList {
  QW_CLASS(TIntStack, TList)
public:
  void Push(NativeInt Value) { Add(reinterpret_cast<void*>(Value)); }
  /// Raises "Stack is empty" when there is nothing to pop.
  NativeInt Pop();
  bool IsEmpty() const { return Count() == 0; }
};

/// The virtual machine's evaluation stack. Values live in blocks of 1024 that never move, so
/// the address of a slot stays valid while the slot is on the stack.
class TVariantStack : public TObject {
  QW_CLASS(TVariantStack, TObject)
public:
  static constexpr Integer BlockShift = 10;
  static constexpr Integer BlockSlots = 1 << BlockShift;

  TVariantStack() = default;
  ~TVariantStack() override;
  TVariantStack(const TVariantStack&) = delete;
  TVariantStack& operator=(const TVariantStack&) = delete;

  void Push(const Variant& V) {
    if ((FCount & (BlockSlots - 1)) == 0) AddBlock();
    Slot(FCount) = V;
    ++FCount;
  }
  void PushInteger(Integer Value) { Push(Variant(Value)); }
  /// Moves the top into Dest (when given) and clears its slot; raises "Stack is empty".
  void Pop(Variant* Dest);
  void PopInto(Variant* Dest) { Pop(Dest); }
  /// The slot at Index (0 = bottom), or nullptr outside 0..Count-1.
  Variant* GetItem(Integer Index) {
    return static_cast<unsigned>(Index) < static_cast<unsigned>(FCount) ? &Slot(Index) : nullptr;
  }
  Integer GetCount() const { return FCount; }
  /// Removes the N top values; raises "Stack is empty" when fewer are there.
  void Drop(Integer N);
  /// Pushes N Empty slots.
  void Reserve(Integer N);
  /// Number of blocks held (one per 1024 slots in use, rounded up).
  Integer BlockCount() const { return static_cast<Integer>(FBlocks.size()); }

private:
  Variant& Slot(Integer Index) { return FBlockArray[Index >> BlockShift][Index & (BlockSlots - 1)]; }
  void AddBlock();
  void ReleaseTopBlock();

  Variant** FBlockArray = nullptr;  // FBlocks.data(), refreshed after every change of FBlocks
  std::vector<Variant*> FBlocks;
  Integer FCount = 0;
};

// --- Routines on lists ---------------------------------------------------------------------------

/// Calls Visit(Item, Index) for the items of a list from the last to the first, where a visit
/// may add and remove items: an item removed before its turn is skipped, no item is visited
/// twice and items added during the walk are not visited. Visit answers false to stop; the
/// walk answers false when it was stopped.
template <class TItem, class TCountFn, class TItemFn, class TVisitFn>
bool WalkBackwards(TCountFn&& CountOf, TItemFn&& ItemAt, TVisitFn&& Visit) {
  std::vector<TItem> Snapshot;
  Integer N = CountOf();
  Snapshot.reserve(static_cast<size_t>(N));
  for (Integer I = 0; I < N; ++I) Snapshot.push_back(ItemAt(I));
  for (Integer K = N - 1; K >= 0; --K) {
    TItem Item = Snapshot[static_cast<size_t>(K)];
    Integer Count = CountOf(), Index = -1;
    if (K < Count && ItemAt(K) == Item) {
      Index = K;  // nothing moved below it: the common case
    } else {
      for (Integer I = Count - 1; I >= 0 && Index < 0; --I)
        if (ItemAt(I) == Item) Index = I;
      if (Index < 0) continue;  // removed before its turn
    }
    if (!Visit(Item, Index)) return false;
  }
  return true;
}

/// Frees the items of List, taking each from the front until the list is empty.
void FreeListObjects(TList* List);
/// Frees the items of a list and the list; nothing for nullptr, EInvalidCast for a non-list.
void FreeListWithObjects(TObject* List);
template <class T>
void FreeListWithObjectsAndNil(T*& List) {
  T* Tmp = List;
  List = nullptr;
  FreeListWithObjects(Tmp);
}
template <class T>
void FreeObjectAndNil(T*& Obj) {
  FreeAndNil(Obj);
}
/// Frees the items of a sorted list, each removed through its Delete first.
void FreeSortedListItems(TCustomSortedList* List);
template <class T>
void FreeSortedListAndNil(T*& List) {
  if (!List) return;
  FreeSortedListItems(List);
  FreeAndNil(List);
}
/// Removes the first occurrence of Item and frees it; answers the index it had.
Integer RemoveAndFree(TList* List, TObject* Item);
Integer RemoveSortedAndFree(TCustomSortedList* List, TObject* Item);
/// Releases every item as a block from std::malloc, then frees the list.
void FreeMemBlocksAndNil(TList*& List);
/// Dest gets Source's items in order.
void CopyListItems(TList* Source, TList* Dest);
void AppendListItems(TList* Source, TList* Dest);
/// Same count, and every item of A is in B.
bool ListsHoldSameItems(TList* A, TList* B);
bool ListsIntersect(TList* A, TList* B);
/// Calls Callback from the last item to the first while it leaves Continue set; the callback
/// may remove items. True for nullptr; otherwise the last Continue.
bool ForEachInListBackwards(TList* List,
                            const std::function<void(void* Item, Integer Index, bool& Continue)>& Callback);
/// Sorts the index range L..R of a collection that only Compare and Exchange know; equal
/// elements are not exchanged.
void QuickSortIndices(Integer L, Integer R, const std::function<Integer(Integer I, Integer J)>& Compare,
                      const std::function<void(Integer I, Integer J)>& Exchange);
TList* CreateList();
/// The element of Values at the position where Keys holds Key; nullptr when Key is absent.
void* LookupParallel(std::span<void* const> Keys, std::span<void* const> Values, const void* Key);

// --- Routines on interface lists -------------------------------------------------------------------

using TInterfaceArray = std::vector<ComPtr<IInterface>>;
/// Releases the interfaces, taking each from the front until the list is empty.
void ReleaseInterfaces(TInterfaceArray& List);
void FreeInterfaceListAndNil(TInterfaceArray*& List);
template <class T>
void ClearInterface(ComPtr<T>& Intf) {
  Intf = nullptr;
}
/// Quicksort of the interfaces by Compare (< 0, 0, > 0).
void SortInterfaceList(TInterfaceArray& List, Integer (*Compare)(IInterface* A, IInterface* B));

// --- Routines on string lists ---------------------------------------------------------------------

TStringList* CreateSortedStringList();
/// Frees the object of every line, last line first; the lines stay.
void FreeStringsObjects(TStrings* Strings);
template <class T>
void FreeStringsObjectsAndNil(T*& Strings) {
  if (!Strings) return;
  FreeStringsObjects(Strings);
  FreeAndNil(Strings);
}
/// Frees the object of every line, first line first, then clears the list (also when a
/// destructor fails).
void FreeStringListObjects(TStringList* List);
/// Deletes the line S when the list holds it.
void DeleteString(TStrings* Strings, std::string_view S);
/// Counts Name: adds it with 1 as its object, or increments the number held as its object.
void IncNameCount(TStringList* List, std::string_view Name);
/// The number IncNameCount keeps for the line at Index.
NativeInt NameCountAt(TStringList* List, Integer Index);
void ForEachString(TStrings* Strings, const std::function<void(const AnsiString& S)>& Callback);
/// Replaces the lines by Items, each with its index as the line's object.
void SetStringsFromArray(TStrings* Strings, std::span<const AnsiString> Items);
void JoinStrings(TStringList* List, char Separator, AnsiString& Result);
/// Replaces the lines by the names of an enumeration's values, lowest first; nothing unless
/// both are given and the type is an enumeration.
void EnumNamesToStrings(const TTypeInfo* TypeInfo, TStrings* Strings);

// --- Runner root, named items and object persistence -------------------------------------------

class TComponent;
class TStream;
class TStrings;
struct TPropInfo;

/// The root of the language runners; every runner operation comes with TScriptRunner.
class TAbstractScriptRunner : public TObject {
  QW_CLASS(TAbstractScriptRunner, TObject)
};

/// A collection item with a display name.
class TDCNamedItem : public TCollectionItem {
  QW_CLASS(TDCNamedItem, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  AnsiString Name;
  /// Copies every published property of another named item.
  void Assign(TPersistent* Source) override;
  AnsiString GetDisplayName() override;
  /// Stores the name without signalling a change.
  void SetDisplayName(const AnsiString& Value) override;
  /// Signals a change of this item only.
  virtual void ItemChanged();
};

using TCollectionChangeEvent = std::function<void(TObject* Sender)>;
using TCollectionItemChangeEvent = std::function<void(TObject* Sender, TCollectionItem* Item)>;

/// A collection that belongs to an owner component (nil once the owner is freed) and reports
/// its changes.
class TCustomDCNamedItems : public TCollection {
  QW_CLASS(TCustomDCNamedItems, TCollection)
public:
  TCustomDCNamedItems(TComponent* AOwner, TClass ItemClass);
  ~TCustomDCNamedItems() override;
  TComponent* Owner() const { return FOwner; }
  TPersistent* GetOwner() override;
  TCollectionChangeEvent OnChange;
  TCollectionItemChangeEvent OnItemChange;

protected:
  void Update(TCollectionItem* Item) override;

private:
  static void OwnerFreed(void* Data, TObject* Instance);
  TComponent* FOwner;
};

/// Formats of SaveToStream and SaveToFile: 0 binary component stream, 1 its text form.
class TDCNamedItems : public TCustomDCNamedItems {
  QW_CLASS(TDCNamedItems, TCustomDCNamedItems)
public:
  using TCustomDCNamedItems::TCustomDCNamedItems;
  virtual bool QueryFlag() { return false; }
  virtual void SaveToStream(TStream& Stream, Integer Format);
  virtual void SaveToFile(std::string_view FileName, Integer Format);
};

/// Carries a persistent object that is not a component through component streaming: the
/// object's published properties become the sub-properties of P.
class TPersHolder : public TComponent {
  QW_CLASS(TPersHolder, TComponent)
public:
  using TComponent::TComponent;
  TPersistent* P = nullptr;
};

void CopyPublishedProps(TObject* Source, TObject* Dest, TStrings* Exclude = nullptr);
void CopyPropByName(TObject* Source, TObject* Dest, std::string_view Name);
void CopyPropValue(TObject* Source, TObject* Dest, const TPropInfo* SourceInfo, const TPropInfo* DestInfo);
/// Ordinals as Integer, objects as ObjectToVariant gives them, floats as Double, strings,
/// Variants; other kinds leave V as it was.
void GetPropAsVariant(TObject* Instance, const TPropInfo* PropInfo, Variant& V);
/// Raises EConvertError for text that is not an integer on an ordinal property.
void SetPropFromVariant(TObject* Instance, const TPropInfo* PropInfo, const Variant& V);
/// Copies Source; a Boolean True becomes the Integer 1.
void VarCopyBoolAsInt(const Variant& Source, Variant& Dest);
void SetPropByName(TObject* Component, std::string_view PropName, const Variant& V);
void SetPropOfComponents(std::span<TObject* const> Components, std::string_view PropName, const Variant& V);
void SetEnabledOfComponents(std::span<TObject* const> Components, bool Value);
using TPropCallback = std::function<void(TObject* Instance, const TPropInfo* PropInfo, void* Data)>;
/// The published properties of the kinds asked for, sorted by name; with OnlyStored those whose
/// stored condition is False are skipped.
void ForEachPropOfKinds(TObject* Instance, TTypeKinds Kinds, bool OnlyStored, void* Data,
                        const TPropCallback& Callback);
void ForEachPublishedProp(TObject* Instance, bool OnlyStored, void* Data, const TPropCallback& Callback);
TPersistent* GetPersistentOwner(TObject* Obj);

void WriteObjectToStream(TStream& Stream, TPersistent* Instance);
/// An empty or exhausted stream leaves an object that is not a component unchanged.
void ReadObjectFromStream(TStream& Stream, TPersistent* Instance);
void WriteObjectAsText(TStream& Stream, TPersistent* Instance);
void ReadObjectFromText(TStream& Stream, TPersistent* Instance);
void SaveObjectToFile(TPersistent* Instance, std::string_view FileName);
void SaveObjectToTextFile(TPersistent* Instance, std::string_view FileName);
/// True when the stream continues with a resource header (0xFF, 10); unless PeekOnly the
/// stream is left behind it.
bool SkipResourceHeader(TStream& Stream, bool PeekOnly);
/// The object's binary state as hexadecimal lines in Section of the settings file FileName.
void SaveObjectToIniSection(TPersistent* Instance, std::string_view FileName, std::string_view Section);
/// An empty or missing section leaves the object unchanged.
void LoadObjectFromIniSection(TPersistent* Instance, std::string_view FileName, std::string_view Section);

/// The settings key (below the current user's) where the form designer keeps its values.
extern AnsiString DesignerSettingsKey;
/// Sets the lines to the text stored under Name; they stay as they are when nothing is stored.
void LoadStringsFromRegistry(std::string_view Name, TStrings* Strings);
/// Stores the lines, joined by line breaks, as a string under Name.
void SaveStringsToRegistry(std::string_view Name, TStrings* Strings);

// --- Script error information --------------------------------------------------------------------

/// Where a script error happened and what the engine reported about it.
struct TScriptErrorInfo {
  AnsiString FilerID;
  AnsiString FileName;
  Integer CharPos = 0;
  Integer LinePos = 0;
  EXCEPINFO ExcepInfo;
};

class TDCExcepInfoWrapper : public TPersistent {
  QW_CLASS(TDCExcepInfoWrapper, TPersistent)
public:
  Word wCode = 0;
  Word wReserved = 0;
  WideString bstrSource, bstrDescription, bstrHelpFile;
  Integer dwHelpContext = 0;
  Integer scode = 0;
  void Assign(TPersistent* Source) override;
  void ToExcepInfo(EXCEPINFO& Info) const;
};

class TDCScriptErrorInfoWrapper : public TPersistent {
  QW_CLASS(TDCScriptErrorInfoWrapper, TPersistent)
public:
  TDCScriptErrorInfoWrapper();
  ~TDCScriptErrorInfoWrapper() override;
  AnsiString FilerID, FileName;
  Integer CharPos = 0, LinePos = 0;
  TDCExcepInfoWrapper* GetExcepInfo() const { return FExcepInfo; }
  void SetExcepInfo(TDCExcepInfoWrapper* Value) { FExcepInfo->Assign(Value); }
  /// Reads the wrapper from an error block: a 32-bit length, then that many bytes of stream.
  /// A length beyond the block (BlockSize bytes in all) raises EReadError.
  void LoadFromBuffer(const void* Block, size_t BlockSize);
  void ToErrorInfo(TScriptErrorInfo& Info) const;

private:
  TDCExcepInfoWrapper* FExcepInfo;
};

/// The size of the runner's shared error block.
inline constexpr size_t cScriptErrorBlockSize = 65536;

[[noreturn]] void Error(const AnsiString& Msg);
[[noreturn]] void RaiseErrorFmt(std::string_view Fmt, TVarRecs Args);

// --- Virtual file systems ------------------------------------------------------------------------

/// A file system the engine reads script units through. The base answers the defaults; a
/// descendant supplies at least OpenStream and FileExists.
class TFileSystem : public TComponent {
  QW_CLASS(TFileSystem, TComponent)
public:
  using TComponent::TComponent;
  /// Raises EScriptFileError when DoRename fails.
  virtual void RenameFile(const AnsiString& OldName, const AnsiString& NewName);
  /// A missing file is no error; a failed DoDelete raises EScriptFileError.
  virtual void DeleteFile(const AnsiString& FileName);
  virtual void GetCurrentDir(AnsiString& Dir) { Dir.clear(); }
  virtual void SetCurrentDir(const AnsiString&) {}
  /// A stream the caller owns.
  virtual TStream* OpenStream(const AnsiString& FileName, Word Mode) = 0;
  virtual Integer FileAge(const AnsiString&) { return 0; }
  virtual bool DoRename(const AnsiString&, const AnsiString&) { return true; }
  virtual bool IsReadOnly(const AnsiString&) { return false; }
  virtual bool DoDelete(const AnsiString&) { return true; }
  virtual bool FileExists(const AnsiString& FileName) = 0;
  virtual void GetTempFileName(const AnsiString& FileName, AnsiString& TempName) { TempName = FileName; }
  /// "Unit1.pas" gives "Unit1.~pa"; a name without extension gets ".~".
  virtual void GetBackupFileName(const AnsiString& FileName, AnsiString& BackupName);
  virtual bool IsVirtual() { return false; }
  virtual void ChangeFileExt(const AnsiString& FileName, const AnsiString& Extension, AnsiString& Result);
  virtual void ExtractFileExt(const AnsiString& FileName, AnsiString& Ext);
};

QW_EXCEPTION(EScriptFileError, Exception)

/// The disk. Its current folder is its own: the process's current folder is never changed.
class TWin32FileSystem : public TFileSystem {
  QW_CLASS(TWin32FileSystem, TFileSystem)
public:
  using TFileSystem::TFileSystem;
  void GetCurrentDir(AnsiString& Dir) override;
  void SetCurrentDir(const AnsiString& Dir) override { FCurrentDir = Dir; }
  TStream* OpenStream(const AnsiString& FileName, Word Mode) override;
  Integer FileAge(const AnsiString& FileName) override;
  bool DoRename(const AnsiString& OldName, const AnsiString& NewName) override;
  bool IsReadOnly(const AnsiString& FileName) override;
  bool DoDelete(const AnsiString& FileName) override;
  bool FileExists(const AnsiString& FileName) override;
  /// Creates a new empty file beside FileName, named after it; raises when it cannot.
  void GetTempFileName(const AnsiString& FileName, AnsiString& TempName) override;

private:
  AnsiString Resolve(const AnsiString& FileName);
  AnsiString FCurrentDir;
};

/// Lets descriptors name the file-system class; nothing else can be made from a descriptor.
void RegisterFileSystemClass(TClass FileSystemClass);
TFileSystem* GetDefaultFileSystem();
/// The file system a descriptor (the binary component stream of a file-system component)
/// names, shared and counted per descriptor; the empty descriptor is the disk. A class not
/// registered as a file system raises EScriptFileError and nothing is made.
TFileSystem* GetFileSystem(const AnsiString& Descriptor);
void ReleaseFileSystem(TFileSystem* FileSystem);
void GetFileExtension(const AnsiString& FileName, const AnsiString& Descriptor, AnsiString& Ext);
void ExpandRelativeFileName(const AnsiString& BaseFile, const AnsiString& FileName, const AnsiString& Descriptor,
                            AnsiString& Result);
/// FileName expanded against Folder inside the file system.
void ExpandInFileSystem(const AnsiString& Folder, const AnsiString& FileName, const AnsiString& Descriptor,
                        AnsiString& Result);
/// The form file beside a form or data-module unit.
void GetFormFileName(const AnsiString& UnitFileName, const AnsiString& Descriptor, AnsiString& FormFileName);
/// The name of a registered type library (its first version); empty when there is none.
void GetTypeLibName(const GUID& LibId, AnsiString& Name);
/// The module whose mapped image holds Address (the main program included); nil for an address
/// outside every loaded image.
HMODULE GetModuleOfAddress(const void* Address);
/// The standard names of resource types 1 to 22.
void GetResourceTypeName(std::uintptr_t ResType, AnsiString& Name);
/// Frees the default file system and every cached one.
void FinalizeFileSystems();

}  // namespace qw
