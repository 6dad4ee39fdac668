// TReader and TWriter: components and their published properties in binary form streams.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <memory>
#include <vector>

#include "base/Component.h"

namespace qw {

class TStream;
class TCollection;
class TStrings;
struct TPropFixup;

/// Value types of the binary form stream; each value starts with one of these bytes.
enum TValueType : Byte {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
  vaDouble
};

/// Prefix flags of a component in a form stream (the prefix byte is 0xF0 or these bits).
enum TFilerFlag : Byte { ffInherited, ffChildPos, ffInline };
using TFilerFlags = Set<TFilerFlag, 3>;

/// The signature that starts every binary form stream.
inline constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

QW_EVENT(TFindMethodEvent, void(TReader* Reader, const AnsiString& MethodName, TClosure& Method, bool& Error),
         "procedure(Reader: TReader; const MethodName: string; var Method: TMethod; var Error: Boolean) of object");
QW_EVENT(TSetNameEvent, void(TReader* Reader, TComponent* Component, AnsiString& Name),
         "procedure(Reader: TReader; Component: TComponent; var Name: string) of object");
QW_EVENT(TReferenceNameEvent, void(TReader* Reader, AnsiString& Name),
         "procedure(Reader: TReader; var Name: string) of object");
QW_EVENT(TAncestorNotFoundEvent,
         void(TReader* Reader, const AnsiString& ComponentName, TClass ComponentClass, TComponent*& Component),
         "procedure(Reader: TReader; const ComponentName: string; ComponentClass: TPersistentClass; var Component: "
         "TComponent) of object");
QW_EVENT(TReaderError, void(TReader* Reader, const AnsiString& Message, bool& Handled),
         "procedure(Reader: TReader; const Message: string; var Handled: Boolean) of object");
QW_EVENT(TFindComponentClassEvent, void(TReader* Reader, const AnsiString& ClassName, TClass& ComponentClass),
         "procedure(Reader: TReader; const ClassName: string; var ComponentClass: TComponentClass) of object");
QW_EVENT(TCreateComponentEvent, void(TReader* Reader, TClass ComponentClass, TComponent*& Component),
         "procedure(Reader: TReader; ComponentClass: TComponentClass; var Component: TComponent) of object");
QW_EVENT(TFindAncestorEvent,
         void(TWriter* Writer, TComponent* Component, const AnsiString& Name, TComponent*& Ancestor,
              TComponent*& RootAncestor),
         "procedure(Writer: TWriter; Component: TComponent; const Name: string; var Ancestor, RootAncestor: "
         "TComponent) of object");
QW_EVENT(TFindMethodNameEvent, void(TWriter* Writer, const TClosure& Method, AnsiString& MethodName),
         "procedure(Writer: TWriter; AMethod: TMethod; var MethodName: string) of object");

/// What TReader and TWriter share: the stream, its buffer, the root and the ancestor.
class TFiler : public TObject {
  QW_CLASS(TFiler, TObject)
public:
  TFiler(TStream* Stream, Integer BufSize);

  /// Declares unpublished data: Read is called when the stream holds Name, Write when HasData.
  virtual void DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  virtual void DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                    bool HasData) = 0;
  virtual void FlushBuffer() = 0;

  TComponent* Root() const { return FRoot; }
  virtual void SetRoot(TComponent* Value) { FRoot = Value; }
  TComponent* LookupRoot() const { return FLookupRoot; }
  /// The object being written is compared with this one; only differences are written.
  TPersistent* Ancestor() const { return FAncestor; }
  void SetAncestor(TPersistent* Value) { FAncestor = Value; }
  bool IgnoreChildren() const { return FIgnoreChildren; }
  void SetIgnoreChildren(bool Value) { FIgnoreChildren = Value; }

protected:
  TStream* FStream;
  std::vector<Byte> FBuffer;
  Integer FBufPos = 0;
  Integer FBufEnd = 0;
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
  TPersistent* FAncestor = nullptr;
  bool FIgnoreChildren = false;
};

/// Reads components from a binary form stream.
class TReader : public TFiler {
  QW_CLASS(TReader, TFiler)
public:
  TReader(TStream* Stream, Integer BufSize = 4096);
  /// Puts the stream back at the reader's position.
  ~TReader() override;

  void DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;
  void FlushBuffer() override;

  /// Reads the signature and the root component, into Root or into a new instance of the
  /// stream's class when Root is nil; runs Loaded and resolves references. On failure the
  /// components this read made are freed (a new root too) and the exception passes on.
  TComponent* ReadRootComponent(TComponent* Root);
  /// Reads one component into Component, or a new one (owned by Owner) when it is nil.
  TComponent* ReadComponent(TComponent* Component);
  /// The properties and children of Instance (TComponent::ReadState calls this).
  void ReadData(TComponent* Instance);
  void ReadCollection(TCollection* Collection);
  void ReadSignature();
  void ReadPrefix(TFilerFlags& Flags, Integer& AChildPos);

  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList();
  void CheckValue(TValueType Value);
  void ReadListBegin() { CheckValue(vaList); }
  void ReadListEnd() { CheckValue(vaNull); }
  void Read(void* Buf, Integer Count);
  bool ReadBoolean();
  char ReadChar();
  WideChar ReadWideChar();
  Integer ReadInteger();
  Int64 ReadInt64();
  double ReadFloat();
  /// A vaDouble value, or any other number as ReadFloat reads it.
  double ReadDouble();
  Single ReadSingle();
  Currency ReadCurrency();
  TDateTime ReadDate();
  AnsiString ReadIdent();
  /// A short string: length byte and characters (names of classes, components, properties).
  AnsiString ReadStr();
  /// Any string value as UTF-8.
  AnsiString ReadString();
  WideString ReadWideString();
  Variant ReadVariant();
  /// The bits of a set of SetType's elements.
  Int64 ReadSet(const TTypeInfo* SetType);
  /// A list of exactly Values.size() integers, as WriteIntegers writes a rectangle or a point.
  void ReadIntegers(std::span<Integer> Values);
  void SkipValue();
  void SkipComponent(bool SkipHeader);
  /// Copies the next value, whatever its type, to Writer.
  void CopyValue(TWriter* Writer);

  /// From BeginReferences on, the components read and their references to others are kept
  /// until FixupReferences resolves the references and runs Loaded on the components;
  /// EndReferences drops what is left. ReadRootComponent does all three itself.
  void BeginReferences();
  void FixupReferences();
  void EndReferences();

  Int64 Position();
  void SetPosition(Int64 Value);

  /// Lists, collections and components nest at most this deep in a stream.
  static constexpr Integer MaxNesting = 512;
  /// One level of nesting while it lives; raises EReadError beyond MaxNesting, so that a
  /// damaged stream cannot exhaust the stack.
  class TNesting {
  public:
    explicit TNesting(TReader& Reader);
    ~TNesting() { --FReader.FNesting; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

  private:
    TReader& FReader;
  };

  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }
  TComponent* Parent() const { return FParent; }
  void SetParent(TComponent* Value) { FParent = Value; }

  TFindMethodEvent OnFindMethod;
  TSetNameEvent OnSetName;
  TReferenceNameEvent OnReferenceName;
  TAncestorNotFoundEvent OnAncestorNotFound;
  TReaderError OnError;
  TFindComponentClassEvent OnFindComponentClass;
  TCreateComponentEvent OnCreateComponent;

protected:
  /// Offers Message to OnError; true when the handler chose to go on.
  virtual bool Error(const AnsiString& Message);
  virtual TClosure FindMethod(TComponent* Root, const AnsiString& MethodName);
  virtual void SetName(TComponent* Component, AnsiString& Name);
  /// Offers the name of a referenced component to OnReferenceName before it is looked up.
  virtual void ReferenceName(AnsiString& Name);
  virtual TClass FindComponentClass(const AnsiString& ClassName);
  TComponent* FindAncestorComponent(const AnsiString& Name, TClass ComponentClass);
  void ReadProperty(TPersistent* AInstance);
  void ReadPropValue(TPersistent* Instance, const TPropInfo* Prop);
  [[noreturn]] void ReadError(const AnsiString& Message);
  [[noreturn]] void PropValueError();
  [[noreturn]] void PropertyError();

private:
  void ReadBuffer();
  void ReadDataInner(TComponent* Instance);
  void DoFixupReferences();
  void SkipSetBody();
  void SkipProperty();
  void SkipBytes(Int64 Count);
  Integer ReadCount();
  void Forget(TComponent* Component);
  /// Frees what this reader made from FCreated's Mark'th entry on.
  void DiscardCreated(size_t Mark);

  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  std::vector<std::unique_ptr<TPropFixup>>* FFixups = nullptr;
  std::vector<TComponent*>* FLoaded = nullptr;
  std::vector<TComponent*> FCreated;  // made by this reader, freed when the read fails
  // Between BeginReferences and EndReferences, FFixups and FLoaded point here.
  std::vector<std::unique_ptr<TPropFixup>> FOwnFixups;
  std::vector<TComponent*> FOwnLoaded;
  AnsiString FPropName;
  bool FCanHandleExcepts = false;
  Int64 FValuePos = 0;  // where the value being read starts, for error messages
  Integer FNesting = 0;
};

/// Writes components to a binary form stream.
class TWriter : public TFiler {
  QW_CLASS(TWriter, TFiler)
public:
  TWriter(TStream* Stream, Integer BufSize = 4096);
  /// Writes what is still buffered.
  ~TWriter() override;

  void DefineProperty(std::string_view Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(std::string_view Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;
  void FlushBuffer() override;

  void WriteRootComponent(TComponent* Root);
  /// Writes Root with only what differs from AAncestor (nil: everything).
  void WriteDescendent(TComponent* Root, TComponent* AAncestor);
  void WriteComponent(TComponent* Component);
  /// The header, properties and children of Instance (TComponent::WriteState calls this).
  void WriteData(TComponent* Instance);
  void WriteProperties(TPersistent* Instance);
  void WriteProperty(TPersistent* Instance, const TPropInfo* Prop);
  void WriteCollection(TCollection* Value);
  void WriteSignature();
  void WritePrefix(TFilerFlags Flags, Integer AChildPos);

  void Write(const void* Buf, Integer Count);
  void WriteValue(TValueType Value);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  void WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
  void WriteChar(char Value);
  void WriteWideChar(WideChar Value);
  /// The smallest of vaInt8, vaInt16, vaInt32 and vaInt64 that holds Value.
  void WriteInteger(Int64 Value);
  void WriteFloat(double Value);
  /// Value as vaDouble: eight bytes, no rounding through the extended form.
  void WriteDouble(double Value);
  void WriteSingle(Single Value);
  void WriteCurrency(Currency Value);
  void WriteDate(TDateTime Value);
  /// "False", "True", "nil" and "Null" as their own value types, others as vaIdent.
  void WriteIdent(std::string_view Ident);
  void WriteStr(std::string_view Value);
  /// UTF-8 text: ASCII as vaString or vaLString, other text as vaUTF8String or vaWString,
  /// whichever is shorter.
  void WriteString(std::string_view Value);
  void WriteWideString(std::u16string_view Value);
  void WriteVariant(const Variant& Value);
  /// A record of integers as one list value: "(Left, Top, Right, Bottom)" of a rectangle.
  void WriteIntegers(std::initializer_list<Int64> Values);
  void WriteBinary(const TStreamProc& WriteData);
  void WritePropName(std::string_view PropName);

  Int64 Position();
  void SetPosition(Int64 Value);
  TComponent* RootAncestor() const { return FRootAncestor; }
  void SetRootAncestor(TComponent* Value) { FRootAncestor = Value; }
  /// Whether components' class names are written with their unit ("Classes.TComponent").
  bool UseQualifiedNames() const { return FUseQualifiedNames; }
  void SetUseQualifiedNames(bool Value) { FUseQualifiedNames = Value; }

  TFindAncestorEvent OnFindAncestor;
  TFindMethodNameEvent OnFindMethodName;

private:
  void WriteBuffer();
  bool AncestorValid(TPersistent* Instance) const;
  void WriteObjectProperty(TPersistent* Instance, const TPropInfo* Prop, TPersistent* Ancestor);
  AnsiString FindMethodName(const TClosure& Method);
  void WriteStringValue(std::u16string_view Wide, std::string_view Utf8, bool Ascii);

  TComponent* FRootAncestor = nullptr;
  AnsiString FPropPath;
  std::vector<TComponent*>* FAncestorList = nullptr;
  Integer FAncestorPos = 0;
  Integer FChildPos = 0;
  bool FUseQualifiedNames = false;
};

/// Loading of several roots as one: Loaded runs for all of them at NotifyGlobalLoading.
void BeginGlobalLoading();
/// Runs Loaded on each component read since BeginGlobalLoading that is still loading, in the
/// order they were read.
void NotifyGlobalLoading();
/// NotifyGlobalLoading, where a component whose Loaded fails goes to OnFailure and the others
/// still run (without OnFailure the failure ends the call).
void NotifyGlobalLoadingEach(const std::function<void(TComponent*, const Exception&)>& OnFailure);
void EndGlobalLoading();
/// Resolves the references to other roots ("Form2.Button1") that became resolvable.
void GlobalFixupReferences();
/// Drops the pending references of components owned by Root (all when nil) to RootName (any
/// when empty).
void RemoveFixupReferences(TComponent* Root, std::string_view RootName);
/// Drops the pending references of Instance's properties (all when nil).
void RemoveFixups(TPersistent* Instance);
/// Adds to Names the other roots that components owned by Root still wait for (each once).
void GetFixupReferenceNames(TComponent* Root, TStrings* Names);
/// Adds to Names the paths within the root ReferenceRootName that components owned by Root
/// still wait for (each once).
void GetFixupInstanceNames(TComponent* Root, std::string_view ReferenceRootName, TStrings* Names);
/// Makes the pending references of components owned by Root to the root OldRootName refer to
/// NewRootName, then resolves what can be resolved.
void RedirectFixupReferences(TComponent* Root, std::string_view OldRootName, std::string_view NewRootName);
/// Whether two collections write the same items (the class library compares their streams).
bool CollectionsEqual(TCollection* C1, TCollection* C2, TComponent* Owner1, TComponent* Owner2);
/// The component a dotted path names from Root ("Panel1.Button1", "Owner").
TComponent* FindNestedComponent(TComponent* Root, std::string_view NamePath);

}  // namespace qw
