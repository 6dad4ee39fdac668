// The runner root, named items, property and object streaming to named files.
#include "script-engine/core/EngineBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include "base/Events.h"
#include "base/Exceptions.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "base/FileHandles.h"
#include "base/Filer.h"
#include "base/FormStreams.h"
#include "base/Paths.h"
#include "base/Registry.h"
#include "base/Files.h"
#include "base/Modules.h"
#include "base/ProfileStrings.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "script-engine/core/Hub.h"
#include "script-engine/core/EngineRoutines.h"

namespace qw {

// --- Runner root, named items and object persistence -------------------------------------------


QW_CLASS_IMPL(TAbstractScriptRunner, "dcsystem")
QW_PUBLISHED(TDCNamedItem, "dcsystem", Property("Name", &TDCNamedItem::Name))
QW_CLASS_IMPL(TCustomDCNamedItems, "dcsystem")
QW_CLASS_IMPL(TDCNamedItems, "dcsystem")
QW_PUBLISHED(TPersHolder, "dcsystem", Property("P", &TPersHolder::P))
QW_PUBLISHED(TDCExcepInfoWrapper, "dcsystem", Property("wCode", &TDCExcepInfoWrapper::wCode),
             Property("wReserved", &TDCExcepInfoWrapper::wReserved),
             Property("bstrSource", &TDCExcepInfoWrapper::bstrSource),
             Property("bstrDescription", &TDCExcepInfoWrapper::bstrDescription),
             Property("bstrHelpFile", &TDCExcepInfoWrapper::bstrHelpFile),
             Property("dwHelpContext", &TDCExcepInfoWrapper::dwHelpContext),
             Property("scode", &TDCExcepInfoWrapper::scode))
QW_PUBLISHED(TDCScriptErrorInfoWrapper, "dcsystem", Property("FilerID", &TDCScriptErrorInfoWrapper::FilerID),
             Property("FileName", &TDCScriptErrorInfoWrapper::FileName),
             Property("CharPos", &TDCScriptErrorInfoWrapper::CharPos),
             Property("LinePos", &TDCScriptErrorInfoWrapper::LinePos),
             Property("ExcepInfo", &TDCScriptErrorInfoWrapper::GetExcepInfo, &TDCScriptErrorInfoWrapper::SetExcepInfo))

void TDCNamedItem::Assign(TPersistent* Source) {
  // Another TDCNamedItem is copied property by property through the published list. Anything else,
  // including null, goes to the inherited Assign.
  if (Source && Source->Is<TDCNamedItem>()) CopyPublishedProps(Source, this);
  else TCollectionItem::Assign(Source);
}

AnsiString TDCNamedItem::GetDisplayName() { return Name.empty() ? TCollectionItem::GetDisplayName() : Name; }
void TDCNamedItem::SetDisplayName(const AnsiString& Value) { Name = Value; }
void TDCNamedItem::ItemChanged() { Changed(false); }

TCustomDCNamedItems::TCustomDCNamedItems(TComponent* AOwner, TClass ItemClass)
    : TCollection(ItemClass), FOwner(AOwner) {
  // The owner may be destroyed before this collection. The notification then runs OwnerFreed,
  // which clears FOwner so that GetOwner never returns a dead pointer.
  AddFreeNotification(AOwner, {OwnerFreed, this});
}

TCustomDCNamedItems::~TCustomDCNamedItems() {
  // A null FOwner means the owner went first, so there is nothing left to unregister. Otherwise
  // the same callback and data pair must be withdrawn, or the owner would later call into a
  // destroyed collection.
  if (FOwner) RemoveFreeNotification(FOwner, {OwnerFreed, this});
}

void TCustomDCNamedItems::OwnerFreed(void* Data, TObject*) {
  static_cast<TCustomDCNamedItems*>(Data)->FOwner = nullptr;
}

TPersistent* TCustomDCNamedItems::GetOwner() { return FOwner; }

// Runs after the inherited update. The collection-wide handler is called before the one that also
// receives the item, and Item is passed on just as it came in.
void TCustomDCNamedItems::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (OnChange) OnChange(this);
  if (OnItemChange) OnItemChange(this, Item);
}

// Format 0 writes the binary form and 1 the text form. Any other value writes nothing and raises
// no error.
void TDCNamedItems::SaveToStream(TStream& Stream, Integer Format) {
  if (Format == 0) WriteObjectToStream(Stream, this);
  if (Format == 1) WriteObjectAsText(Stream, this);
}

// Uses the same format numbers as SaveToStream. With any other value the file is not even created.
void TDCNamedItems::SaveToFile(std::string_view FileName, Integer Format) {
  if (Format == 0) SaveObjectToFile(this, FileName);
  if (Format == 1) SaveObjectToTextFile(this, FileName);
}

// Walks the properties of the source class and looks each one up by name in Dest, so the two
// objects may be of different classes. Names listed in Exclude are left out, and a null or
// identical pair of objects is a no-op.
void CopyPublishedProps(TObject* Source, TObject* Dest, TStrings* Exclude) {
  if (!Source || !Dest || Source == Dest) return;
  for (const TPropInfo* P : GetPropList(Source->ClassType(), tkAny, false))
    if (!Exclude || Exclude->IndexOf(P->Name) < 0) CopyPropByName(Source, Dest, P->Name);
}

void CopyPropByName(TObject* Source, TObject* Dest, std::string_view Name) {
  CopyPropValue(Source, Dest, GetPropInfo(Source, Name), GetPropInfo(Dest, Name));
}

void CopyPropValue(TObject* Source, TObject* Dest, const TPropInfo* SI, const TPropInfo* DI) {
  // A property absent on either side, or without a setter in Dest, is passed over silently; this
  // is what lets CopyPublishedProps work between unlike classes.
  if (!SI || !DI || !DI->SetProc) return;
  // The kind of the source property alone picks the getter and setter pair, so the destination
  // property of that name has to be of a compatible kind.
  switch (PropType(SI)) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet: SetOrdProp(Dest, DI, GetOrdProp(Source, SI)); break;
    case tkClass: SetObjectProp(Dest, DI, GetObjectProp(Source, SI)); break;
    case tkFloat: SetFloatProp(Dest, DI, GetFloatProp(Source, SI)); break;
    case tkString:
    case tkLString: SetStrProp(Dest, DI, GetStrProp(Source, SI)); break;
    case tkWString:
    case tkWChar: SetWideStrProp(Dest, DI, GetWideStrProp(Source, SI)); break;
    case tkVariant: SetVariantProp(Dest, DI, GetVariantProp(Source, SI)); break;
    default: break;  // methods, arrays, records, interfaces, Int64 and dynamic arrays stay
  }
}

// A null PropInfo clears V, but a property kind not handled below leaves V as the caller passed
// it. Ordinals, enumerations, sets and wide characters all arrive as plain integers, not as names.
void GetPropAsVariant(TObject* Instance, const TPropInfo* PropInfo, Variant& V) {
  if (!PropInfo) {
    VarClear(V);
    return;
  }
  switch (PropType(PropInfo)) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar: V = Variant(Integer(GetOrdProp(Instance, PropInfo))); break;
    case tkClass: V = ObjectToVariant(GetObjectProp(Instance, PropInfo)); break;  // as scripts see objects
    case tkFloat: V = Variant(GetFloatProp(Instance, PropInfo)); break;
    case tkString:
    case tkLString: V = Variant(GetStrProp(Instance, PropInfo)); break;
    case tkWString: V = Variant(GetWideStrProp(Instance, PropInfo)); break;
    case tkVariant: V = GetVariantProp(Instance, PropInfo); break;
    default: break;
  }
}

void VarCopyBoolAsInt(const Variant& Source, Variant& Dest) {
  Dest = Source;
  // In OLE variants True converts to the integer -1, so it is replaced by 1 before an ordinal
  // property is set. False stays a Boolean, as it converts to 0 anyway.
  if (Dest.Type() == varBoolean && Dest.AsBoolean()) Dest = Variant(1);
}

void SetPropFromVariant(TObject* Instance, const TPropInfo* PropInfo, const Variant& V) {
  if (!PropInfo) return;
  switch (PropType(PropInfo)) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar: {
      // Text has to spell a number: "2" sets ordinal 2, while the name of an enumeration value is
      // not looked up.
      if (VarIsStr(V)) {
        SetOrdProp(Instance, PropInfo, StrToInt(V.AsString()));
      } else {
        Variant Copy;
        VarCopyBoolAsInt(V, Copy);
        SetOrdProp(Instance, PropInfo, Copy.AsInteger());
      }
      break;
    }
    case tkFloat: SetFloatProp(Instance, PropInfo, V.AsDouble()); break;
    case tkString:
    case tkLString: SetStrProp(Instance, PropInfo, V.AsString()); break;
    case tkWString: SetWideStrProp(Instance, PropInfo, V.AsWideString()); break;
    case tkVariant: SetVariantProp(Instance, PropInfo, V); break;
    case tkClass: {
      // An object property takes the object behind a script's value, nil for Null and Empty.
      const TVarType T = V.Type();
      SetObjectProp(Instance, PropInfo, T == varNull || T == varEmpty ? nullptr : VariantToObject(V));
      break;
    }
    default: break;
  }
}

// A null component or an unknown property name is ignored, which lets SetPropOfComponents run over
// a mixed list in which only some objects have the property.
void SetPropByName(TObject* Component, std::string_view PropName, const Variant& V) {
  if (!Component) return;
  if (const TPropInfo* P = GetPropInfo(Component, PropName)) SetPropFromVariant(Component, P, V);
}

void SetPropOfComponents(std::span<TObject* const> Components, std::string_view PropName, const Variant& V) {
  for (TObject* C : Components) SetPropByName(C, PropName, V);
}

void SetEnabledOfComponents(std::span<TObject* const> Components, bool Value) {
  SetPropOfComponents(Components, "Enabled", Variant(Value));
}

// Calls back for each property of the wanted kinds, handing Data through untouched. With
// OnlyStored set, properties for which IsStoredProp is false are left out.
void ForEachPropOfKinds(TObject* Instance, TTypeKinds Kinds, bool OnlyStored, void* Data,
                        const TPropCallback& Callback) {
  if (!Callback || !Instance) return;
  for (const TPropInfo* P : GetPropList(Instance->ClassType(), Kinds, true))
    if (!OnlyStored || IsStoredProp(Instance, P)) Callback(Instance, P, Data);
}

void ForEachPublishedProp(TObject* Instance, bool OnlyStored, void* Data, const TPropCallback& Callback) {
  ForEachPropOfKinds(Instance, tkAny, OnlyStored, Data, Callback);
}

namespace {
// Reaches the protected owner query of any persistent object.
struct TOwnerQuery : TPersistent {
  // Naming GetOwner through the derived struct satisfies the protected access check, yet the
  // resulting member pointer belongs to TPersistent and so can be applied to any such object. P
  // must not be null.
  static TPersistent* Of(TPersistent* P) { return (P->*&TOwnerQuery::GetOwner)(); }
};
}  // namespace

// The dynamic cast gives null for a null Obj as well as for an object that is not persistent, and
// both cases return null.
TPersistent* GetPersistentOwner(TObject* Obj) {
  auto* P = dynamic_cast<TPersistent*>(Obj);
  return P ? TOwnerQuery::Of(P) : nullptr;
}

// Only components can be the root of a component stream. Any other object travels as the published
// property P of a temporary TPersHolder, and ReadObjectFromStream wraps its target in the same
// way.
void WriteObjectToStream(TStream& Stream, TPersistent* Instance) {
  if (auto* C = dynamic_cast<TComponent*>(Instance)) {
    Stream.WriteComponent(C);
    return;
  }
  TPersHolder Holder(nullptr);
  Holder.P = Instance;
  Stream.WriteComponent(&Holder);
}

void ReadObjectFromStream(TStream& Stream, TPersistent* Instance) {
  BeginGlobalLoading();
  // Ends the global loading phase on every way out, including the early returns and an exception
  // from the reader.
  TScopeExit End([] { EndGlobalLoading(); });
  if (auto* C = dynamic_cast<TComponent*>(Instance)) {
    Stream.ReadComponent(C);
    // Has to come before the scope exit above ends the loading phase.
    NotifyGlobalLoading();
    return;
  }
  // With no bytes left the instance keeps its present state, and no read is attempted.
  if (Stream.Position() >= Stream.Size()) return;
  TPersHolder Holder(nullptr);
  Holder.P = Instance;
  Stream.ReadComponent(&Holder);
}

void WriteObjectAsText(TStream& Stream, TPersistent* Instance) {
  TMemoryStream Binary;
  WriteObjectToStream(Binary, Instance);
  // Writing left the position at the end; without the rewind the converter would find nothing to
  // read.
  Binary.SetPosition(0);
  ObjectBinaryToText(&Binary, &Stream);
}

void ReadObjectFromText(TStream& Stream, TPersistent* Instance) {
  TMemoryStream Binary;
  // The whole text is converted before Instance is touched, so text that fails to convert leaves
  // the object unchanged.
  ObjectTextToBinary(&Stream, &Binary);
  Binary.SetPosition(0);
  ReadObjectFromStream(Binary, Instance);
}

// fmCreate empties an existing file of that name, so nothing of its old content remains.
void SaveObjectToFile(TPersistent* Instance, std::string_view FileName) {
  TFileStream File(AnsiString(FileName), fmCreate);
  WriteObjectToStream(File, Instance);
}

void SaveObjectToTextFile(TPersistent* Instance, std::string_view FileName) {
  TFileStream File(AnsiString(FileName), fmCreate);
  WriteObjectAsText(File, Instance);
}

// Returns whether a resource header stands at the current position. The position moves past it
// only when one is found and PeekOnly is false; otherwise it is put back.
bool SkipResourceHeader(TStream& Stream, bool PeekOnly) {
  Int64 Start = Stream.Position();
  // One byte more than is read, and zeroed, so the name that starts at offset 3 is terminated even
  // after a short read.
  Byte Buffer[80] = {};
  Stream.Read(Buffer, 79);
  bool Header = Buffer[0] == 0xFF && Buffer[1] == 10;
  // The header is 3 bytes, the name with its terminating zero, 2 bytes of flags and 4 of size,
  // which makes the name length plus 10. A name of 6 characters moves the position 16 bytes past
  // Start.
  if (Header && !PeekOnly)
    Stream.SetPosition(Start + Int64(std::strlen(reinterpret_cast<const char*>(Buffer + 3))) + 10);
  else Stream.SetPosition(Start);
  return Header;
}

namespace {
/// A temporary root that carries a persistent object which is not a component.
std::unique_ptr<TPersHolder> HolderFor(TPersistent* Instance, TComponent*& Root) {
  // A component serves as its own root and the returned pointer is null. Otherwise Root points
  // into the returned holder, so the caller must keep that result alive for as long as it uses
  // Root.
  Root = dynamic_cast<TComponent*>(Instance);
  if (Root) return nullptr;
  auto Holder = std::make_unique<TPersHolder>(nullptr);
  Holder->SetName("PersHolder");
  Holder->P = Instance;
  Root = Holder.get();
  return Holder;
}
}  // namespace

// Stores the component stream as lines of hexadecimal digits, one section per object.
// LoadObjectFromIniSection is the reverse and depends on the order of those lines.
void SaveObjectToIniSection(TPersistent* Instance, std::string_view FileName, std::string_view Section) {
  TComponent* Root;
  auto Holder = HolderFor(Instance, Root);
  TMemoryStream State;
  {
    // The writer buffers its output; the inner scope destroys it, and so flushes it, before State
    // is read.
    TWriter Writer(&State, 4096);
    Writer.WriteDescendent(Root, nullptr);
  }
  AnsiString Text;
  HexEncode(State.Memory(), Integer(State.Size()), Text);
  std::vector<AnsiString> Lines;
  // HexEncode puts a zero after every 32 bytes and one at the end. Splitting there turns 40 bytes
  // into one line of 64 digits and one of 16, and empty pieces are dropped.
  for (size_t Start = 0; Start < Text.size();) {
    size_t End = Text.find('\0', Start);
    if (End == AnsiString::npos) End = Text.size();
    if (End > Start) Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  // A null key deletes the whole section, so lines of an earlier, longer state are gone before the
  // new ones are written.
  if (WritePrivateProfileString(AnsiString(Section).c_str(), nullptr, nullptr, FileName) &&
      !WritePrivateProfileSection(Section, Lines, FileName))
    throw EWriteError("Cannot write section %s of %s", {AnsiString(Section), AnsiString(FileName)});
}

void LoadObjectFromIniSection(TPersistent* Instance, std::string_view FileName, std::string_view Section) {
  AnsiString Text;
  for (const AnsiString& Line : GetPrivateProfileSection(Section, FileName)) Text += Line;
  // A missing or empty section leaves the instance as it is.
  if (Text.empty()) return;
  TMemoryStream State;
  HexDecode(Text, State);
  State.SetPosition(0);
  TComponent* Root;
  auto Holder = HolderFor(Instance, Root);
  TReader Reader(&State, 4096);
  Reader.SetRoot(Root);
  TFilerFlags Flags;
  Integer ChildPos;
  // ReadState expects to start at the properties, so the signature, prefix and both names are
  // consumed here, in the order in which WriteDescendent wrote them. The names are discarded: the
  // data goes into the existing Root whatever class or name was stored.
  Reader.ReadSignature();
  Reader.ReadPrefix(Flags, ChildPos);
  Reader.ReadStr();  // class name
  Reader.ReadStr();  // object name
  Root->ReadState(&Reader);
}

// Shared by the two functions below; as it is a variable, changing it moves both loading and
// saving to another key.
AnsiString DesignerSettingsKey = "Software\\Quillwork\\Designer";

void LoadStringsFromRegistry(std::string_view Name, TStrings* Strings) {
  TRegistry Reg(KEY_READ);
  // If the key or value is missing, Strings is not touched, so defaults set by the caller survive.
  if (!Reg.OpenKeyReadOnly(DesignerSettingsKey) || !Reg.ValueExists(Name)) return;
  Strings->SetText(Reg.ReadString(Name));
}

void SaveStringsToRegistry(std::string_view Name, TStrings* Strings) {
  TRegistry Reg;
  // The true argument creates the key on first use. Failure raises here, whereas loading treats a
  // missing key as normal.
  if (!Reg.OpenKey(DesignerSettingsKey, true)) throw EWriteError("Cannot open settings key %s", {DesignerSettingsKey});
  Reg.WriteString(Name, Strings->Text());
}

}  // namespace qw
