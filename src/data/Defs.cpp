// Errors, field and index definitions, parameters, data sources and data links.
#include <algorithm>

#include "base/Format.h"
#include "base/Published.h"
#include "base/Lists.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "data/DB.h"

namespace qw {

// Implements the plain objects around a dataset: raising errors, describing fields and indexes,
// holding query parameters and passing dataset events on to controls. Definitions sit in
// collections searched by name without regard to case, and a field definition can turn itself into
// a live field registered with its dataset. Events travel from a dataset to a TDataSource, then to
// its TDataLink objects, whose DataEvent calls the matching handler. Source and link keep a cached
// state that UpdateState recomputes, so a change of dataset, source or read-only flag ends with
// that call. Semicolon-separated name lists are read through ExtractFieldName.
QW_CLASS_IMPL(EDatabaseError, "DB")
QW_CLASS_IMPL(EUpdateError, "DB")
QW_PUBLISHED(TNamedItem, "DB", Property("Name", &TNamedItem::Name, &TNamedItem::SetName))
QW_CLASS_IMPL(TDefCollection, "DB")
QW_PUBLISHED(TFieldDef, "DB",
             Property("Attributes", &TFieldDef::Attributes, &TFieldDef::SetAttributes).Default(TFieldAttributes()),
             Property("ChildDefs", &TFieldDef::ChildDefs, &TFieldDef::SetChildDefs).Stored(&TFieldDef::HasChildDefs),
             Property("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType).Default(ftUnknown),
             Property("Precision", &TFieldDef::Precision, &TFieldDef::SetPrecision).Default(0),
             Property("Size", &TFieldDef::Size, &TFieldDef::SetSize).Default(0))
QW_CLASS_IMPL(TFieldDefs, "DB")
QW_PUBLISHED(TIndexDef, "DB", Property("CaseInsFields", &TIndexDef::CaseInsFields, &TIndexDef::SetCaseInsFields),
             Property("DescFields", &TIndexDef::DescFields, &TIndexDef::SetDescFields),
             Property("Expression", &TIndexDef::FieldExpression, &TIndexDef::SetExpression),
             Property("Fields", &TIndexDef::Fields, &TIndexDef::SetFields),
             Property("Options", &TIndexDef::Options, &TIndexDef::SetOptions).Default(TIndexOptions()),
             Property("GroupingLevel", &TIndexDef::GroupingLevel, &TIndexDef::SetGroupingLevel).Default(0))
QW_CLASS_IMPL(TIndexDefs, "DB")
QW_PUBLISHED(TParam, "DB", Property("DataType", &TParam::DataType, &TParam::SetDataType).Default(ftUnknown),
             Property("Name", &TParam::Name, &TParam::SetName),
             Property("NumericScale", &TParam::NumericScale, &TParam::SetNumericScale).Default(0),
             Property("ParamType", &TParam::ParamType, &TParam::SetParamType).Default(ptUnknown),
             Property("Precision", &TParam::Precision, &TParam::SetPrecision).Default(0),
             Property("Size", &TParam::Size, &TParam::SetSize).Default(0),
             Property("Value", &TParam::Value, &TParam::SetValue))
QW_CLASS_IMPL(TParams, "DB")
QW_PUBLISHED(TDataSource, "DB", Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true),
             Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet),
             Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true),
             Event("OnDataChange", &TDataSource::OnDataChange), Event("OnStateChange", &TDataSource::OnStateChange),
             Event("OnUpdateData", &TDataSource::OnUpdateData))
QW_CLASS_IMPL(TDataLink, "DB")
QW_CLASS_IMPL(TDetailDataLink, "DB")
QW_CLASS_IMPL(TMasterDataLink, "DB")
QW_PUBLISHED(TCheckConstraint, "DB", Property("CustomConstraint", &TCheckConstraint::CustomConstraint),
             Property("ErrorMessage", &TCheckConstraint::ErrorMessage),
             Property("FromDictionary", &TCheckConstraint::FromDictionary),
             Property("ImportedConstraint", &TCheckConstraint::ImportedConstraint))
QW_CLASS_IMPL(TCheckConstraints, "DB")

// ---- Errors and small routines

EUpdateError::EUpdateError(AnsiString NativeError, AnsiString Context, Integer ErrCode, Integer PrevError,
                           Exception* E)
    : EDatabaseError(std::move(NativeError)),
      Context(std::move(Context)),
      ErrorCode(ErrCode),
      PreviousError(PrevError),
      FOriginalException(E, [](Exception* Obj) { Free(Obj); }) {}

// Builds an update error around an exception the caller has caught. Call it inside the catch
// block: std::current_exception is how the original object is kept alive, and outside a handler it
// yields null, which leads to the message copy below.
EUpdateError EUpdateError::OfHandled(const Exception& Handled, AnsiString Context, Integer ErrCode,
                                     Integer PrevError) {
  EUpdateError Result(Handled.Message, std::move(Context), ErrCode, PrevError);
  // The exception object being handled lives as long as a pointer to it is held; any other one
  // is not ours to keep, so the error keeps a plain copy of its message.
  std::exception_ptr Current = std::current_exception();
  // Rethrowing is the standard way to reach the object behind an exception_ptr. The addresses are
  // compared because another exception may be the current one, and because an implementation may
  // rethrow a copy; in both cases the pointer must not be tied to Handled.
  bool IsHandled = false;
  if (Current) {
    try {
      std::rethrow_exception(Current);
    } catch (const Exception& E) {
      IsHandled = &E == &Handled;
    } catch (...) {
    }
  }
  if (IsHandled) {
    auto Keeper = std::make_shared<std::exception_ptr>(std::move(Current));
    // The aliasing constructor shares ownership of Keeper while pointing at Handled. As long as a
    // copy of this pointer exists, so does the exception_ptr, and with it the exception object; no
    // deleter ever runs on Handled itself.
    Result.FOriginalException = std::shared_ptr<Exception>(Keeper, const_cast<Exception*>(&Handled));
  } else {
    Result.FOriginalException.reset(new Exception(Handled.Message), [](Exception* Obj) { Free(Obj); });
  }
  return Result;
}

// Leaves by throwing on both paths, which callers rely on: GetFieldProperty and the Find methods
// use no further guard after it. The component's name is put in front when there is one, so
// "Grid1" and "No data" give "Grid1: No data".
void DatabaseError(std::string_view Message, TComponent* Component) {
  if (Component && !Component->Name().empty()) throw EDatabaseError(Component->Name() + ": " + AnsiString(Message));
  throw EDatabaseError(AnsiString(Message));
}

void DatabaseErrorFmt(std::string_view Message, TVarRecs Args, TComponent* Component) {
  DatabaseError(Format(Message, Args), Component);
}

// Pos is 1-based and moves past the separator, so callers loop while Pos <= size. For "A; B" the
// first call stops at position 2, returns "A" and sets Pos to 3; the second returns "B", its space
// trimmed, and sets Pos to 5, which ends the loop. A trailing semicolon adds no empty name, but
// two in a row give one between them.
AnsiString ExtractFieldName(std::string_view Fields, Integer& Pos) {
  Integer I = Pos;
  while (I <= Integer(Fields.size()) && Fields[size_t(I - 1)] != ';') ++I;
  AnsiString Name(Fields.substr(size_t(Pos - 1), size_t(I - Pos)));
  if (I <= Integer(Fields.size()) && Fields[size_t(I - 1)] == ';') ++I;
  Pos = I;
  return Trim(Name);
}

// Compares the first Size bytes. A negative Size or a buffer shorter than Size counts as unequal
// instead of being read past its end; a Size of zero makes any two buffers equal.
bool BuffersEqual(std::string_view Buf1, std::string_view Buf2, Integer Size) {
  if (Size < 0 || Buf1.size() < size_t(Size) || Buf2.size() < size_t(Size)) return false;
  return Buf1.substr(0, size_t(Size)) == Buf2.substr(0, size_t(Size));
}

// A null dataset is treated like a missing field: both raise, with Control named in the message.
// The result is therefore not null.
TField* GetFieldProperty(TDataSet* DataSet, TComponent* Control, std::string_view FieldName) {
  TField* Field = DataSet ? DataSet->FindField(FieldName) : nullptr;
  if (!Field) DatabaseErrorFmt("Field '%s' not found", {AnsiString(FieldName)}, Control);
  return Field;
}

// ---- The application and the screen

namespace {

/// The application datasets see until the user interface installs its own: a title, no messages.
class TPlainDBApplication final : public TInterfacedObjectNoRef, public IDBApplication {
  QW_CLASS(TPlainDBApplication, TInterfacedObjectNoRef)
  QW_INTERFACES(TInterfacedObjectNoRef, IDBApplication)
public:
  AnsiString GetTitle() override { return FTitle; }
  void ProcessMessages() override {}
  void SetTitle(const AnsiString& Value) override { FTitle = Value; }

private:
  AnsiString FTitle;
};
QW_CLASS_IMPL(TPlainDBApplication, "DB")

/// The screen datasets see until the user interface installs its own: a cursor kept, none shown.
class TPlainDBScreen final : public TInterfacedObjectNoRef, public IDBScreen {
  QW_CLASS(TPlainDBScreen, TInterfacedObjectNoRef)
  QW_INTERFACES(TInterfacedObjectNoRef, IDBScreen)
public:
  TDBScreenCursor GetCursor() override { return FCursor; }
  void SetCursor(TDBScreenCursor Value) override { FCursor = Value; }

private:
  TDBScreenCursor FCursor = dcrDefault;
};
QW_CLASS_IMPL(TPlainDBScreen, "DB")

TPlainDBApplication PlainApplication;
TPlainDBScreen PlainScreen;
// Borrowed pointers: nothing here deletes what they point to, so an installed object has to
// outlive its use or be replaced first. Null selects the plain object above.
IDBApplication* InstalledApplication = nullptr;
IDBScreen* InstalledScreen = nullptr;

}  // namespace

IDBApplication* DBApplication() { return InstalledApplication ? InstalledApplication : &PlainApplication; }
IDBScreen* DBScreen() { return InstalledScreen ? InstalledScreen : &PlainScreen; }
// Passing null goes back to the built-in plain application, so DBApplication never returns null.
void SetDBApplication(IDBApplication* Value) { InstalledApplication = Value; }
void SetDBScreen(IDBScreen* Value) { InstalledScreen = Value; }

// The mask strips the array and by-reference flags, leaving the element type to decide. Byte-sized
// integers widen to ftSmallint, while Empty and Null map to ftVariant, which is why
// TParam::SetValue tests for null before it derives a type from here.
TFieldType VarTypeToDataType(Integer VarType) {
  switch (VarType & varTypeMask) {
    case varSmallint:
    case varShortInt:
    case varByte:
      return ftSmallint;
    case varWord:
      return ftWord;
    case varInteger:
    case varLongWord:
      return ftInteger;
    case varInt64:
      return ftLargeint;
    case varSingle:
    case varDouble:
      return ftFloat;
    case varCurrency:
      return ftBCD;
    case varDate:
      return ftDateTime;
    case varBoolean:
      return ftBoolean;
    case varString:
      return ftString;
    case varOleStr:
      return ftWideString;
    case varVariant:
    case varEmpty:
    case varNull:
      return ftVariant;
    case varDispatch:
      return ftIDispatch;
    case varUnknown:
      return ftInterface;
    default:
      return ftUnknown;
  }
}

// Maps a data type to the class that holds its values; several storage variants share one class,
// as the Oracle and OLE blobs do with TBlobField. A null result means no class is available, so a
// caller must test it before creating anything.
TClass FieldClassOf(TFieldType Type) {
  switch (Type) {
    case ftString:
    case ftFixedChar:
      return TStringField::StaticClass();
    case ftWideString:
    case ftFixedWideChar:
      return TWideStringField::StaticClass();
    case ftSmallint:
      return TSmallintField::StaticClass();
    case ftInteger:
      return TIntegerField::StaticClass();
    case ftWord:
      return TWordField::StaticClass();
    case ftAutoInc:
      return TAutoIncField::StaticClass();
    case ftLargeint:
      return TLargeintField::StaticClass();
    case ftBoolean:
      return TBooleanField::StaticClass();
    case ftFloat:
      return TFloatField::StaticClass();
    case ftCurrency:
      return TCurrencyField::StaticClass();
    case ftBCD:
      return TBCDField::StaticClass();
    case ftFMTBcd:
      return TFMTBCDField::StaticClass();
    case ftDate:
      return TDateField::StaticClass();
    case ftTime:
      return TTimeField::StaticClass();
    case ftDateTime:
      return TDateTimeField::StaticClass();
    case ftTimeStamp:
    case ftOraTimeStamp:
      return TSQLTimeStampField::StaticClass();
    case ftBytes:
      return TBytesField::StaticClass();
    case ftVarBytes:
      return TVarBytesField::StaticClass();
    case ftBlob:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob:
      return TBlobField::StaticClass();
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
      return TMemoField::StaticClass();
    case ftWideMemo:
      return TWideMemoField::StaticClass();
    case ftGraphic:
      return TGraphicField::StaticClass();
    case ftVariant:
      return TVariantField::StaticClass();
    case ftInterface:
      return TInterfaceField::StaticClass();
    case ftIDispatch:
      return TIDispatchField::StaticClass();
    case ftGuid:
      return TGuidField::StaticClass();
    case ftDataSet:
      return TDataSetField::StaticClass();
    default:
      return nullptr;  // object fields, cursors and intervals are not stored here
  }
}

// ---- Definitions

void TNamedItem::SetDisplayName(const AnsiString& Value) {
  // A change of letter case alone skips the search, since the item would otherwise find itself:
  // "id" may become "ID". For a real rename the check comes before FName is touched, so a
  // duplicate raises and leaves the old name in place.
  if (!AnsiSameText(Value, FName) && Collection()) {
    auto* Owner = static_cast<TDefCollection*>(Collection());
    if (Owner->IndexOf(Value) >= 0) DatabaseErrorFmt("Duplicate name '%s' in %s", {Value, AnsiString(Owner->ClassName())});
  }
  FName = Value;
  TCollectionItem::SetDisplayName(Value);
}

TDefCollection::TDefCollection(TDataSet* ADataSet, TClass ItemClass)
    : TCollection(ItemClass), FDataSet(ADataSet, "The dataset of these definitions has been freed") {}

// Returns null when the name is absent. TFieldDefs::Find and TIndexDefs::Find wrap this and raise
// instead, so use this one to probe.
TNamedItem* TDefCollection::Find(std::string_view AName) const {
  const Integer I = IndexOf(AName);
  return I < 0 ? nullptr : static_cast<TNamedItem*>(Items(I));
}

void TDefCollection::GetItemNames(TStrings* List) const {
  List->Clear();
  for (Integer I = 0; I < Count(); ++I) List->Add(static_cast<TNamedItem*>(Items(I))->Name());
}

// A linear search that ignores case and gives the first match, or -1. The duplicate checks in this
// collection and its descendants rest on it, so names differing in case alone count as the same.
Integer TDefCollection::IndexOf(std::string_view AName) const {
  for (Integer I = 0; I < Count(); ++I)
    if (AnsiSameText(static_cast<TNamedItem*>(Items(I))->Name(), AName)) return I;
  return -1;
}

TFieldDef::TFieldDef(TFieldDefs* Owner, std::string_view Name, TFieldType DataType, Integer Size, bool Required,
                     Integer FieldNo)
    : TNamedItem(Owner), FDataType(DataType), FSize(Size), FFieldNo(FieldNo) {
  SetName(AnsiString(Name));
  SetRequired(Required);
}

TFieldDef::~TFieldDef() = default;

// The link upwards goes through the owning collection: ChildDefs stores the parent in the child
// collection, and a definition outside such a collection has null here.
TFieldDef* TFieldDef::ParentDef() const {
  auto* Owner = dynamic_cast<TFieldDefs*>(Collection());
  return Owner ? Owner->ParentDef() : nullptr;
}

// Creates the child collection on first use, even through a const object, so the result is never
// null. It is built without a dataset; CreateField on a child therefore finds none to register
// with. Use HasChildDefs to ask about children without creating an empty collection.
TFieldDefs* TFieldDef::ChildDefs() const {
  if (!FChildDefs) {
    FChildDefs = std::make_unique<TFieldDefs>(nullptr);
    FChildDefs->FParentDef = const_cast<TFieldDef*>(this);
  }
  return FChildDefs.get();
}

void TFieldDef::SetChildDefs(TFieldDefs* Value) { ChildDefs()->Assign(Value); }

bool TFieldDef::HasChildDefs() const { return FChildDefs && FChildDefs->Count() > 0; }

TFieldDef* TFieldDef::AddChild() { return ChildDefs()->AddFieldDef(); }

void TFieldDef::SetRequired(bool Value) {
  if (Value) FAttributes.Include(faRequired);
  else FAttributes.Exclude(faRequired);
}

// The only object field made from a definition is a nested dataset's, which makes its fields from
// the child definitions itself: no field made here has parts to make (CreateChildren).
TField* TFieldDef::CreateField(TComponent* Owner, TObjectField* ParentField, std::string_view FieldName, bool) {
  TClass C = FieldClass();
  // Tested before anything is allocated, so a type without a class raises with nothing to undo.
  if (!C) DatabaseErrorFmt("Field '%s' is of an unknown type", {Name()});
  // The owner takes the field once it is whole, and so knows it for a field (TDataSet::Notification).
  auto* F = static_cast<TField*>(C->Create(nullptr));
  // From here until the return the new field belongs to this method, and any failure deletes it
  // before passing the exception on. Callers get a complete field or an exception.
  try {
    // An explicit FieldName wins over the definition's own name. This must be set before
    // CheckFieldName and before the owner is told, since both steps concern the named field.
    F->FFieldName = FieldName.empty() ? Name() : AnsiString(FieldName);
    F->SetDataType(FDataType);
    if (F->Is<TStringField>() || F->Is<TBinaryField>() || F->Is<TBCDField>() || F->Is<TFMTBCDField>())
      F->FSize = FSize;
    // A precision of zero means unspecified and is replaced by a default that depends on the
    // class: 18 for TBCDField, 15 for TFMTBCDField. A definition with precision 10 passes 10
    // through unchanged.
    if (auto* B = dynamic_cast<TBCDField*>(F)) B->SetPrecision(FPrecision ? FPrecision : 18);
    if (auto* B = dynamic_cast<TFMTBCDField*>(F)) B->SetPrecision(FPrecision ? FPrecision : 15);
    F->FRequired = Required();
    F->FReadOnly = FAttributes.Contains(faReadonly);
    F->FVisible = !FAttributes.Contains(faHiddenCol);
    if (FInternalCalcField) F->FFieldKind = fkInternalCalc;
    // A part of an object field joins its parent's fields; a field of the record, its dataset's.
    TDataSet* DS = nullptr;
    // With a ParentField, DS stays null, so neither the name check nor the insertion touches the
    // dataset's own field list.
    if (auto* Defs = static_cast<TDefCollection*>(Collection()); Defs && !ParentField) DS = Defs->DataSet();
    // The name is checked before the field is handed to the owner or added to a list, so a clash
    // is found while the field is still unattached.
    if (DS) DS->Fields()->CheckFieldName(F->FFieldName);
    if (Owner) Owner->InsertComponent(F);
    if (ParentField) F->SetParentField(ParentField);
    else if (DS) DS->Fields()->Add(F);
  } catch (...) {
    delete F;
    throw;
  }
  return F;
}

// Copies the definition's settings, children included. A source of another class goes to the
// inherited Assign.
void TFieldDef::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TFieldDef*>(Source);
  if (!S) return TNamedItem::Assign(Source);
  SetName(S->Name());
  FDataType = S->FDataType;
  FSize = S->FSize;
  FPrecision = S->FPrecision;
  FAttributes = S->FAttributes;
  FInternalCalcField = S->FInternalCalcField;
  // Children are replaced, not merged. A source without children clears an existing child
  // collection but does not cause one to be created, and testing HasChildDefs first spares the
  // source from getting an empty one.
  if (S->HasChildDefs()) ChildDefs()->Assign(S->ChildDefs());
  else if (FChildDefs) FChildDefs->Clear();
}

// An owner that is not a dataset, or is null, gives a collection with no dataset; ChildDefs
// depends on this.
TFieldDefs::TFieldDefs(TPersistent* AOwner)
    : TDefCollection(dynamic_cast<TDataSet*>(AOwner), TFieldDef::StaticClass()) {}

void TFieldDefs::Add(std::string_view Name, TFieldType DataType, Integer Size, bool Required) {
  // Both checks precede AddFieldDef, so a missing or duplicate name leaves the collection as it
  // was rather than with a half-filled entry.
  if (Name.empty()) DatabaseError("Field name missing", DataSet());
  if (IndexOf(Name) >= 0) DatabaseErrorFmt("Duplicate field name '%s'", {AnsiString(Name)}, DataSet());
  TFieldDef* D = AddFieldDef();
  D->SetName(AnsiString(Name));
  D->SetDataType(DataType);
  D->SetSize(Size);
  D->SetRequired(Required);
}

TFieldDef* TFieldDefs::Find(std::string_view AName) const {
  auto* D = static_cast<TFieldDef*>(TDefCollection::Find(AName));
  if (!D) DatabaseErrorFmt("Field '%s' not found", {AnsiString(AName)}, DataSet());
  return D;
}

void TFieldDefs::Update() { SetUpdated(true); }

TIndexDef::TIndexDef(TIndexDefs* Owner, std::string_view Name, std::string_view Fields, TIndexOptions Options)
    : TNamedItem(Owner), FFields(Fields), FOptions(Options) {
  SetName(AnsiString(Name));
}

// Expression and field list share FFields, and ixExpression tells which one it holds. Setting an
// expression thus overwrites the field list, and setting an empty one clears it as well as the
// flag. GetIndexForFields reads the flag to skip expressions.
void TIndexDef::SetExpression(const AnsiString& Value) {
  if (Value.empty()) FOptions.Exclude(ixExpression);
  else FOptions.Include(ixExpression);
  FFields = Value;
}

void TIndexDef::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TIndexDef*>(Source);
  if (!S) return TNamedItem::Assign(Source);
  SetName(S->Name());
  FFields = S->FFields;
  FDescFields = S->FDescFields;
  FCaseInsFields = S->FCaseInsFields;
  FOptions = S->FOptions;
  FGroupingLevel = S->FGroupingLevel;
}

TIndexDefs::TIndexDefs(TDataSet* ADataSet) : TDefCollection(ADataSet, TIndexDef::StaticClass()) {}

void TIndexDefs::Add(std::string_view Name, std::string_view Fields, TIndexOptions Options) {
  // Checked before the item is created, so a duplicate adds nothing.
  if (IndexOf(Name) >= 0) DatabaseErrorFmt("Duplicate name '%s' in %s", {AnsiString(Name), AnsiString("TIndexDefs")});
  TIndexDef* D = AddIndexDef();
  D->SetName(AnsiString(Name));
  D->SetFields(AnsiString(Fields));
  D->SetOptions(Options);
}

TIndexDef* TIndexDefs::Find(std::string_view AName) const {
  auto* D = static_cast<TIndexDef*>(TDefCollection::Find(AName));
  if (!D) DatabaseErrorFmt("Index '%s' not found", {AnsiString(AName)}, DataSet());
  return D;
}

// Finds the first index whose leading fields are Fields, in that order, with case sensitivity
// exactly as asked. Returns null when none fits.
TIndexDef* TIndexDefs::GetIndexForFields(std::string_view Fields, bool CaseInsensitive) const {
  for (Integer I = 0; I < Count(); ++I) {
    TIndexDef* D = Items(I);
    if (D->Options().Contains(ixExpression)) continue;
    if (CaseInsensitive != D->Options().Contains(ixCaseInsensitive)) continue;
    const AnsiString& F = D->Fields();
    // The prefix must end on a field boundary. Asked for "City", an index on "City;Name" fits
    // because character 4 is a semicolon, while "CityCode" has a 'C' there and is passed over. An
    // index on fewer characters than asked for cannot fit.
    if (F.size() >= Fields.size() && AnsiSameText(F.substr(0, Fields.size()), Fields) &&
        (F.size() == Fields.size() || F[Fields.size()] == ';'))
      return D;
  }
  return nullptr;
}

// Tries case-sensitive indexes first and falls back to case-insensitive ones, so the latter are
// returned just when no exact-case index covers the fields. Raises if neither search succeeds.
TIndexDef* TIndexDefs::FindIndexForFields(std::string_view Fields) const {
  TIndexDef* D = GetIndexForFields(Fields, false);
  if (!D) D = GetIndexForFields(Fields, true);
  if (!D) DatabaseErrorFmt("No index for fields '%s'", {AnsiString(Fields)}, DataSet());
  return D;
}

void TIndexDefs::Update() { SetUpdated(true); }

TCheckConstraints::TCheckConstraints(TPersistent*) : TCollection(TCheckConstraint::StaticClass()) {}

// The collection is made on first request and owned by the dataset, so callers get a valid pointer
// and must not delete it.
TCheckConstraints* TDataSet::Constraints() {
  if (!FConstraints) FConstraints = std::make_unique<TCheckConstraints>(this);
  return FConstraints.get();
}

void TDataSet::SetConstraints(TCheckConstraints* Value) { Constraints()->Assign(Value); }

// ---- Parameters

TParam::TParam(TParams* AParams, TParamType AParamType) : TCollectionItem(AParams), FParamType(AParamType) {}

// Empty is stored as Null, so a value that was set but has no content reads as null. The data type
// is derived once, from the first non-null value, if still unknown: a varInteger value makes it
// ftInteger, and a string set later keeps ftInteger. Setting null also marks the parameter as
// bound.
void TParam::SetValue(const Variant& Value) {
  FData = VarIsEmpty(Value) ? Null() : Value;
  if (FDataType == ftUnknown && !VarIsNull(FData)) FDataType = VarTypeToDataType(FData.Type());
  FBound = true;
}

// Replaces the type outright, unlike SetValue, which leaves a known type alone.
void TParam::SetTyped(TFieldType Type, const Variant& V) {
  FDataType = Type;
  FData = V;
  FBound = true;
}

// Takes name, type, size and current value from the field; a null field changes nothing. An
// auto-increment type becomes ftInteger, since the parameter carries just the number. ParamType
// keeps its value.
void TParam::AssignField(TField* Field) {
  if (!Field) return;
  FDataType = Field->DataType() == ftAutoInc ? ftInteger : Field->DataType();
  FName = Field->FieldName();
  FSize = Field->Size();
  FData = Field->AsVariant();
  FBound = true;
}

// Like AssignField but with a value supplied by the caller and the parameter's own name kept, so a
// parameter can take its type from a field of another name. Empty becomes Null, as in SetValue.
void TParam::AssignFieldValue(TField* Field, const Variant& Value) {
  if (!Field) return;
  FDataType = Field->DataType() == ftAutoInc ? ftInteger : Field->DataType();
  FSize = Field->Size();
  FData = VarIsEmpty(Value) ? Null() : Value;
  FBound = true;
}

// Accepts a field or another parameter. From a parameter it also copies the bound flag, so an
// unbound source makes this one unbound; from a field the result is bound.
void TParam::Assign(TPersistent* Source) {
  if (auto* F = dynamic_cast<TField*>(Source)) return AssignField(F);
  auto* P = dynamic_cast<TParam*>(Source);
  if (!P) return TCollectionItem::Assign(Source);
  FName = P->FName;
  FData = P->FData;
  FDataType = P->FDataType;
  FParamType = P->FParamType;
  FSize = P->FSize;
  FPrecision = P->FPrecision;
  FNumericScale = P->FNumericScale;
  FBound = P->FBound;
}

Integer TParam::GetDataSize() const {
  switch (FDataType) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftFmtMemo:
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    // The comparison adds 1 for a terminating zero on the two string types and 0 on the rest:
    // "abc" measures 4 as ftString and 3 as ftMemo.
    case ftVarBytes: return Integer(AsString().size()) + (FDataType == ftString || FDataType == ftFixedChar);
    // Counts two bytes per character and includes the terminator, so three characters take (3 + 1)
    // * 2 = 8 bytes.
    case ftWideString: return (Integer(AsWideString().size()) + 1) * 2;
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint: return 8;
    case ftBCD:
    case ftFMTBcd: return 34;
    case ftTimeStamp: return 16;
    // Types without a size here report 0, which does not mean that the value is null.
    default: return 0;
  }
}

void TParam::LoadFromStream(TStream* Stream, TFieldType BlobType) {
  TBlobData Data;
  if (Stream) {
    // Reads from the current position to the end, not the whole stream: at position 4 of 10, six
    // bytes are loaded. The lower bound of zero covers a position beyond the end, which would
    // otherwise turn into a huge unsigned size.
    Data.resize(size_t(std::max<Int64>(0, Stream->Size() - Stream->Position())));
    if (!Data.empty()) Stream->ReadBuffer(Data.data(), Integer(Data.size()));
  }
  // A null or exhausted stream still arrives here and binds an empty blob value.
  SetTyped(BlobType, Data);
}

void TParam::LoadFromFile(std::string_view FileName, TFieldType BlobType) {
  TFileStream Stream(AnsiString(FileName), fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream, BlobType);
}

TParams::TParams(TPersistent* Owner) : TCollection(TParam::StaticClass()), FOwner(Owner) {}

// Appends without looking for an existing parameter of that name, so names may repeat; FindParam
// then returns the first of them.
TParam* TParams::CreateParam(TFieldType FldType, std::string_view ParamName, TParamType ParamType) {
  auto* P = static_cast<TParam*>(Add());
  P->SetName(AnsiString(ParamName));
  P->SetDataType(FldType);
  P->SetParamType(ParamType);
  return P;
}

void TParams::AddParam(TParam* Value) { Value->SetCollection(this); }
void TParams::RemoveParam(TParam* Value) { Value->SetCollection(nullptr); }

TParam* TParams::FindParam(std::string_view Value) const {
  for (Integer I = 0; I < Count(); ++I)
    if (AnsiSameText(Items(I)->Name(), Value)) return Items(I);
  return nullptr;
}

TParam* TParams::ParamByName(std::string_view Value) const {
  TParam* P = FindParam(Value);
  if (!P) DatabaseErrorFmt("Parameter '%s' not found", {AnsiString(Value)});
  return P;
}

// Matches by name, not by position, and ignores source parameters that have no counterpart here. A
// match goes through Assign, which copies type, direction and size along with the value.
void TParams::AssignValues(TParams* Value) {
  for (Integer I = 0; I < Value->Count(); ++I)
    if (TParam* P = FindParam(Value->Items(I)->Name())) P->Assign(Value->Items(I));
}

// Compares position by position, so the same parameters in another order are unequal. Names must
// match in letter case too, which is stricter than FindParam.
bool TParams::IsEqual(TParams* Value) const {
  if (Count() != Value->Count()) return false;
  for (Integer I = 0; I < Count(); ++I) {
    TParam *A = Items(I), *B = Value->Items(I);
    if (A->Name() != B->Name() || A->DataType() != B->DataType() || A->ParamType() != B->ParamType() ||
        A->IsNull() != B->IsNull())
      return false;
    // The null flags are known to agree by now, so values are compared just when both are present;
    // two nulls count as equal.
    if (!A->IsNull() && VarCompareValue(A->Value(), B->Value()) != vrEqual) return false;
  }
  return true;
}

// Returns the statement with each named parameter replaced by a question mark, and creates the
// parameters in the same order if DoCreate is set. "x = :Id AND y = ':z'" becomes "x = ? AND y =
// ':z'" with one parameter, Id. A name used twice gives two question marks and two parameters,
// which keeps positions aligned. Existing parameters are not cleared first.
AnsiString TParams::ParseSQL(std::string_view SQL, bool DoCreate) {
  AnsiString Out;
  size_t I = 0;
  // Bytes from 0x80 up count as name characters so that a name with multi-byte characters is not
  // cut in the middle.
  auto NameChar = [](char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' ||
           static_cast<unsigned char>(C) >= 0x80;
  };
  while (I < SQL.size()) {
    const char C = SQL[I];
    if (C == '\'' || C == '"' || C == '`' || C == '[') {
      // A quoted literal or name, copied as it stands (a doubled quote stays inside).
      const char Close = C == '[' ? ']' : C;
      size_t J = I + 1;
      while (J < SQL.size()) {
        if (SQL[J] == Close) {
          // A doubled closing quote is skipped as a pair, so in 'it''s :x' the literal runs to the
          // last quote and :x stays text. Brackets are excluded from this rule and end at the
          // first closing one.
          if (J + 1 < SQL.size() && SQL[J + 1] == Close && Close != ']') {
            J += 2;
            continue;
          }
          break;
        }
        ++J;
      }
      // Steps over the closing quote. An unterminated literal has J at the end already, and the
      // limit keeps the substring within the text.
      J = std::min(J + 1, SQL.size());
      Out.append(SQL.substr(I, J - I));
      I = J;
    } else if (C == ':' && I + 1 < SQL.size() && SQL[I + 1] == ':') {
      Out += ':';  // a doubled colon is a literal colon
      I += 2;
    } else if (C == ':' && I + 1 < SQL.size() && (NameChar(SQL[I + 1]) || SQL[I + 1] == '"')) {
      AnsiString Name;
      size_t J = I + 1;
      if (SQL[J] == '"') {
        const size_t End = SQL.find('"', J + 1);
        if (End == std::string_view::npos) {
          // With no closing quote the name has no end, so the remaining text is copied unchanged
          // and parsing stops.
          Out.append(SQL.substr(I));
          break;
        }
        Name = AnsiString(SQL.substr(J + 1, End - J - 1));
        J = End + 1;
      } else {
        while (J < SQL.size() && NameChar(SQL[J])) ++J;
        Name = AnsiString(SQL.substr(I + 1, J - I - 1));
      }
      // An empty quoted name still yields a question mark but creates no parameter.
      if (DoCreate && !Name.empty()) CreateParam(ftUnknown, Name, ptInput);
      Out += '?';
      I = J;
    } else {
      // Ordinary characters land here, as does a colon that no name follows.
      Out += C;
      ++I;
    }
  }
  return Out;
}

// One name returns that parameter's value; a list returns a zero-based variant array in list
// order, so "A;B" gives bounds 0 to 1. An unknown name raises through ParamByName.
Variant TParams::ParamValues(std::string_view ParamName) const {
  if (ParamName.find(';') == std::string_view::npos) return ParamByName(ParamName)->Value();
  std::vector<AnsiString> Names;
  Integer Pos = 1;
  while (Pos <= Integer(ParamName.size())) Names.push_back(ExtractFieldName(ParamName, Pos));
  Variant R = VarArrayCreate({0, Integer(Names.size()) - 1}, varVariant);
  for (size_t I = 0; I < Names.size(); ++I) VarArrayPut(R, ParamByName(Names[I])->Value(), {Integer(I)});
  return R;
}

// The counterpart of ParamValues: for a list, Value has to be an array whose element 0 goes to the
// first name. Parameters are set one after another, so an unknown name raises after those before
// it have already changed.
void TParams::SetParamValues(std::string_view ParamName, const Variant& Value) {
  if (ParamName.find(';') == std::string_view::npos) return ParamByName(ParamName)->SetValue(Value);
  Integer Pos = 1, I = 0;
  while (Pos <= Integer(ParamName.size())) ParamByName(ExtractFieldName(ParamName, Pos))->SetValue(VarArrayGet(Value, {I++}));
}

// Appends to List without clearing it. The pointers stay owned by this collection.
void TParams::GetParamList(TList* List, std::string_view ParamNames) const {
  Integer Pos = 1;
  while (Pos <= Integer(ParamNames.size())) List->Add(ParamByName(ExtractFieldName(ParamNames, Pos)));
}

// ---- Data sources

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// Detaching a link makes it remove itself from FDataLinks, which is what ends the loop. Links go
// first so that they drop their pointer to this source while it still exists.
TDataSource::~TDataSource() {
  while (!FDataLinks.empty()) FDataLinks.back()->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  // Refused before anything is changed, so the old connection survives the exception. A dataset
  // that already depends on this source would otherwise end up feeding itself.
  if (Value && Value->IsLinkedTo(this)) DatabaseError("Circular datalinks are not allowed", this);
  if (FDataSet) {
    FDataSet->RemoveFreeNotification(this);
    FDataSet->RemoveDataSource(this);
  }
  FDataSet = Value;
  if (Value) {
    // Asks to be told when the dataset is destroyed; Notification then clears the pointer. The old
    // dataset's request is withdrawn above for the same reason.
    Value->FreeNotification(this);
    Value->AddDataSource(this);
  }
  // Comes last because it reads the state of the new FDataSet.
  UpdateState();
}

void TDataSource::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateState();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The dataset is being destroyed, so the pointer is cleared before UpdateState, which would
  // otherwise ask the dying dataset for its state.
  if (Operation == opRemove && AComponent == FDataSet) {
    FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    UpdateState();
  }
}

void TDataSource::Edit() {
  // FDataSet needs no null test: UpdateState sets FState to dsInactive when there is no dataset,
  // so dsBrowse implies one. A dataset already in an edit or insert state is left alone.
  if (FAutoEdit && FState == dsBrowse) FDataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* ADataSet) const { return ADataSet && ADataSet->IsLinkedTo(const_cast<TDataSource*>(this)); }

void TDataSource::UpdateState() {
  // A dataset that is opening has no fields yet: its controls see it once it is open, so that
  // they lay themselves out on its fields.
  const TDataSetState Own = FEnabled && FDataSet ? FDataSet->State() : dsInactive;
  const TDataSetState State = Own == dsOpening ? dsInactive : Own;
  if (State == FState) return;
  const bool WasActive = FState != dsInactive;
  // Stored before the links are told, since TDataLink::UpdateState reads it back through State().
  FState = State;
  // Info is 1 when the source became active or inactive and 0 for a change between active states:
  // dsInactive to dsBrowse sends 1, dsBrowse to dsEdit sends 0.
  NotifyLinks(deUpdateState, WasActive != (State != dsInactive) ? 1 : 0);
  if (OnStateChange.Assigned()) OnStateChange(this);
}

void TDataSource::NotifyLinks(TDataEvent Event, NativeInt Info) {
  // Walks a copy because a handler may attach or detach links, which changes FDataLinks and would
  // invalidate iterators into it.
  for (TDataLink* L : std::vector<TDataLink*>(FDataLinks)) L->DataEvent(Event, Info);
}

void TDataSource::DataEvent(TDataEvent Event, NativeInt Info) {
  // State changes are handled before the inactive test below, as they are what brings an inactive
  // source back to life.
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (FState == dsInactive) return;
  // Links hear of an event before the source's own handlers, so OnDataChange and OnUpdateData run
  // after the links have reacted.
  NotifyLinks(Event, Info);
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      // The handler gets the field just for a change to a single field; null stands for the whole
      // record or dataset.
      if (OnDataChange.Assigned()) OnDataChange(this, Event == deFieldChange ? reinterpret_cast<TField*>(Info) : nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData.Assigned()) OnUpdateData(this);
      break;
    default:
      break;
  }
}

void TDataSource::AddDataLink(TDataLink* Link) {
  FDataLinks.push_back(Link);
  // The links attached help decide how many records are buffered, so the dataset recounts whenever
  // one joins or leaves.
  if (FDataSet) FDataSet->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* Link) {
  std::erase(FDataLinks, Link);
  if (FDataSet) FDataSet->UpdateBufferCount();
}

// ---- Data links

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  if (FDataSource) {
    // Leaves the source directly instead of through SetDataSource. That method would run
    // UpdateState and its handlers, and in a destructor the overrides of derived classes can no
    // longer be reached.
    FDataSource->RemoveDataLink(this);
    FDataSource = nullptr;
  }
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  if (FDataSourceFixed) DatabaseError("Operation not allowed in a DBCtrlGrid");
  // A detail dataset whose master leads back to it would follow its own changes without end.
  if (const auto* Link = dynamic_cast<const TDetailDataLink*>(this))
    if (TDataSet* Detail = Link->DetailDataSet(); Detail && Detail->IsLinkedTo(Value))
      DatabaseError("Circular datalinks are not allowed", Detail);
  // Both checks lie above this point, so a refused source leaves the link attached as before.
  if (FDataSource) FDataSource->RemoveDataLink(this);
  FDataSource = Value;
  if (Value) Value->AddDataLink(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  UpdateState();
}

void TDataLink::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  // The window starts again at the first buffer on activation, before ActiveChanged, so the
  // handler does not see an offset from the previous use.
  if (Value) FFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (FEditing == Value) return;
  FEditing = Value;
  EditingChanged();
}

// Derives both flags from the source. Activity is settled before editing, so on opening
// ActiveChanged precedes EditingChanged. A read-only link reports no editing even while its
// dataset is in an edit mode.
void TDataLink::UpdateState() {
  const bool Active = FDataSource && FDataSource->State() != dsInactive;
  SetActive(Active);
  SetEditing(Active && dsEditModes.Contains(FDataSource->State()) && !FReadOnly);
}

// Gives the position within this link's window, not within the dataset's buffers: with dataset
// record 7 and a window starting at 3 the result is 4. An inactive link gives 0.
Integer TDataLink::ActiveRecord() const {
  TDataSet* D = DataSet();
  if (!FActive || !D) return 0;
  return D->ActiveRecord() - FFirstRecord;
}

void TDataLink::SetActiveRecord(Integer Value) {
  TDataSet* D = DataSet();
  // The reverse of ActiveRecord: 4 in a window starting at 3 selects buffer 7. The result is held
  // between 0 and the last buffered record, and no event is sent, so the caller can switch records
  // briefly, for instance to paint, and switch back.
  if (FActive && D) D->FActiveRecord = std::clamp(Value + FFirstRecord, 0, std::max(0, D->BufferedRecords() - 1));
}

void TDataLink::SetBufferCount(Integer Value) {
  // A link needs room for at least one record; zero and negative counts become 1.
  if (Value < 1) Value = 1;
  if (FBufferCount == Value) return;
  FBufferCount = Value;
  if (FDataSource && FDataSource->DataSet()) FDataSource->DataSet()->UpdateBufferCount();
}

Integer TDataLink::RecordCount() const {
  TDataSet* D = DataSet();
  if (!FActive || !D) return 0;
  // The window may reach beyond what is buffered: with 5 rows, 8 buffered records and a window
  // starting at 5, 3 are left to show.
  return std::min(FBufferCount, D->BufferedRecords() - FFirstRecord);
}

bool TDataLink::BOF() const { return DataSet() && DataSet()->BOF(); }
bool TDataLink::Eof() const { return DataSet() && DataSet()->Eof(); }

bool TDataLink::Edit() {
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  // FEditing is refreshed by UpdateState, not here, so the result tells whether editing is in
  // effect for this link and not merely that it was requested.
  return FEditing;
}

void TDataLink::UpdateRecord() {
  // While this flag is set, DataEvent holds back RecordChanged. UpdateData writes to fields, and
  // the resulting change events would otherwise make the link reload what it is just storing. The
  // flag is reset on failure too, or the link would stay deaf to later changes.
  FUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

Integer TDataLink::MoveBy(Integer Distance) { return DataSet() ? DataSet()->MoveBy(Distance) : 0; }

void TDataLink::DataEvent(TDataEvent Event, NativeInt Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive) return;
  // Keep the window of this link inside the dataset's buffers, the active record in it.
  if (TDataSet* D = DataSet()) {
    const Integer Active = D->ActiveRecord();
    // Moves the window by the least that shows the active record. With 5 rows from 0 and record 7
    // active, the start becomes 7 - 5 + 1 = 3, covering 3 to 7; if record 2 then becomes active,
    // the start moves back to 2. This comes before the handlers, which read positions relative to
    // it.
    if (Active < FFirstRecord) FFirstRecord = Active;
    else if (Active >= FFirstRecord + FBufferCount) FFirstRecord = Active - FBufferCount + 1;
    if (FFirstRecord < 0) FFirstRecord = 0;
  }
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
      DataSetChanged();
      break;
    case deDataSetScroll:
      DataSetScrolled(Integer(Info));
      break;
    case deLayoutChange:
    case deFieldListChange:  // a field came or went: links look their fields up again
      LayoutChanged();
      break;
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl: {
      TField* F = reinterpret_cast<TField*>(Info);
      FocusControl(&F);
      break;
    }
    default:
      break;
  }
}

TMasterDataLink::TMasterDataLink(TDataSet* ADataSet)
    : FDataSet(ADataSet, "The dataset of this master link has been freed") {}

// FDataSet is the detail, while DataSet() is the master reached through the source. The names
// refer to master fields and may be set before the master opens; UpdateFields resolves them again
// on activation.
void TMasterDataLink::SetFieldNames(const AnsiString& Value) {
  if (FFieldNames == Value) return;
  FFieldNames = Value;
  UpdateFields();
}

void TMasterDataLink::UpdateFields() {
  // Cleared even when the link is inactive, so pointers to fields of a closed master are not kept.
  FFields.Clear();
  if (Active() && DataSet() && !FFieldNames.empty()) {
    std::vector<TField*> List;
    DataSet()->GetFieldList(List, FFieldNames);
    for (TField* F : List) FFields.Add(F);
  }
  const bool None = FFields.Count() == 0;
  // An empty list, whether from no names or an inactive master, counts as no master and calls
  // OnMasterDisable; otherwise OnMasterChange runs. An unassigned handler is skipped.
  if (None ? OnMasterDisable : OnMasterChange) (None ? OnMasterDisable : OnMasterChange)();
}

void TMasterDataLink::ActiveChanged() {
  // Told as the master closes, which may be after the detail has been freed.
  TDataSet* Detail = FDataSet.Get();
  if (Detail && Detail->ComponentState().Contains(csDestroying)) return;
  UpdateFields();
}

void TMasterDataLink::CheckBrowseMode() {
  // The master is about to need a settled record, so an open detail is asked to settle its own
  // first. A freed or closed detail is left out.
  if (TDataSet* Detail = FDataSet.Get(); Detail && Detail->Active()) Detail->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged() { UpdateFields(); }

void TMasterDataLink::RecordChanged(TField* Field) {
  if (FFields.Count() == 0 || !OnMasterChange) return;
  // While the master is being edited, a change to one unrelated field does not disturb the detail.
  // A null Field means the whole record changed, so that case goes on to OnMasterChange, as do
  // changes in other states.
  if (DataSet() && DataSet()->State() == dsEdit && Field && FFields.IndexOf(Field) < 0)
    return;  // a field the link does not follow
  OnMasterChange();
}

}  // namespace qw
