// The fields: values read and written through the dataset's active record, converted by data
// type, with validation, display formats and texts; TFields, the list of a dataset's fields.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/DateTime.h"
#include "base/EditMask.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Guid.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/Utf8.h"
#include "base/VarArray.h"
#include "base/VarRec.h"
#include "data/DB.h"

namespace qw {

namespace {
// A dataset frees its fields whoever owns them.
[[maybe_unused]] const bool DataSetsHoldFields = [] {
  // The lambda runs once, while the library's statics are initialised. It answers for any object
  // which other object destroys it: a field names its dataset, everything else gets null.
  RegisterDestroyedWith([](const TObject* Obj) -> TObject* {
    auto* F = dynamic_cast<const TField*>(Obj);
    return F ? F->DataSet() : nullptr;
  });
  // The value has no use of its own; the constant exists so that its initialiser runs the
  // registration.
  return true;
}();
}  // namespace

// Where a descendant names a property again with a new default, that default matches what its
// constructor sets: Size is 20 for strings, 4 for TBCDField and 8 for TFMTBCDField, Currency is
// true for TCurrencyField, and Visible is false for aggregates. Change the table and the
// constructor together, or the stated default no longer describes a new field.
QW_PUBLISHED(TField, "DB", Property("CustomConstraint", &TField::CustomConstraint, &TField::SetCustomConstraint),
             Property("ConstraintErrorMessage", &TField::ConstraintErrorMessage, &TField::SetConstraintErrorMessage),
             Property("DefaultExpression", &TField::DefaultExpression, &TField::SetDefaultExpression),
             Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel),
             Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
                 .Stored(&TField::DisplayWidthGiven),
             Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkData),
             Property("FieldName", &TField::FieldName, &TField::SetFieldName),
             Property("Index", &TField::Index, &TField::SetIndex).Stored(false),
             Property("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet),
             Property("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields),
             Property("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField),
             Property("KeyFields", &TField::KeyFields, &TField::SetKeyFields),
             Property("LookupCache", &TField::LookupCache, &TField::SetLookupCache).Default(false),
             Property("Origin", &TField::Origin, &TField::SetOrigin),
             Property("ProviderFlags", &TField::ProviderFlags, &TField::SetProviderFlags)
                 .Default(TProviderFlags{pfInWhere, pfInUpdate}),
             Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false),
             Property("Required", &TField::Required, &TField::SetRequired).Default(false),
             Property("Visible", &TField::Visible, &TField::SetVisible).Default(true),
             // Published by the kinds of field that have them.
             Property("EditMask", &TField::EditMask, &TField::SetEditMask).Unpublished(),
             Property("Size", &TField::Size, &TField::SetSize).Default(0).Unpublished(),
             Event("OnChange", &TField::OnChange), Event("OnGetText", &TField::OnGetText),
             Event("OnSetText", &TField::OnSetText), Event("OnValidate", &TField::OnValidate))
QW_CLASS_IMPL(TClientBlobStream, "DBClient")
QW_PUBLISHED(TStringField, "DB", Property("EditMask"),
             Property("FixedChar", &TStringField::FixedChar, &TStringField::SetFixedChar).Default(false),
             Property("Size").Default(20))
QW_CLASS_IMPL(TWideStringField, "DB")
QW_CLASS_IMPL(TGuidField, "DB")
QW_PUBLISHED(TNumericField, "DB",
             Property("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat),
             Property("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat))
QW_PUBLISHED(TIntegerField, "DB",
             Property("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue).Default(0),
             Property("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue).Default(0))
QW_CLASS_IMPL(TSmallintField, "DB")
QW_CLASS_IMPL(TWordField, "DB")
QW_CLASS_IMPL(TAutoIncField, "DB")
QW_CLASS_IMPL(TLargeintField, "DB")
QW_PUBLISHED(TFloatField, "DB",
             Property("Currency", &TFloatField::IsCurrency, &TFloatField::SetCurrency).Default(false),
             Property("MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue),
             Property("MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue),
             Property("Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15))
QW_PUBLISHED(TCurrencyField, "DB", Property("Currency").Default(true))
QW_PUBLISHED(TBCDField, "DB",
             Property("Currency", &TBCDField::IsCurrency, &TBCDField::SetCurrency).Default(false),
             Property("Precision", &TBCDField::Precision, &TBCDField::SetPrecision).Default(18),
             Property("Size").Default(4))
QW_PUBLISHED(TFMTBCDField, "DB",
             Property("Precision", &TFMTBCDField::Precision, &TFMTBCDField::SetPrecision).Default(15),
             Property("Size").Default(8))
QW_PUBLISHED(TBooleanField, "DB",
             Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues)
                 .Stored(&TBooleanField::DisplayValuesGiven))
QW_PUBLISHED(TDateTimeField, "DB",
             Property("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat),
             Property("EditMask"))
QW_CLASS_IMPL(TDateField, "DB")
QW_CLASS_IMPL(TTimeField, "DB")
QW_CLASS_IMPL(TSQLTimeStampField, "DB")
QW_CLASS_IMPL(TBinaryField, "DB")
QW_CLASS_IMPL(TBytesField, "DB")
QW_CLASS_IMPL(TVarBytesField, "DB")
QW_PUBLISHED(TBlobField, "DB", Property("BlobType", &TBlobField::BlobType, &TBlobField::SetBlobType), Property("Size"))
QW_CLASS_IMPL(TMemoField, "DB")
QW_CLASS_IMPL(TWideMemoField, "DB")
QW_CLASS_IMPL(TGraphicField, "DB")
QW_CLASS_IMPL(TVariantField, "DB")
QW_CLASS_IMPL(TInterfaceField, "DB")
QW_CLASS_IMPL(TIDispatchField, "DB")
QW_PUBLISHED(TAggregateField, "DB",
             Property("Active", &TAggregateField::Active, &TAggregateField::SetActive).Default(false),
             Property("DisplayFormat", &TAggregateField::DisplayFormat, &TAggregateField::SetDisplayFormat),
             Property("Expression", &TAggregateField::Expression, &TAggregateField::SetExpression),
             Property("FieldKind").Default(fkAggregate), Property("Visible").Default(false))
QW_CLASS_IMPL(TObjectField, "DB")
QW_CLASS_IMPL(TADTField, "DB")
QW_CLASS_IMPL(TArrayField, "DB")
QW_CLASS_IMPL(TDataSetField, "DB")
QW_CLASS_IMPL(TReferenceField, "DB")
QW_CLASS_IMPL(TFields, "DB")
QW_CLASS_IMPL(TFieldsEnumerator, "DB")
QW_CLASS_IMPL(TLookupList, "DB")

// ---- TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

// By now the object is a plain TField, so the cast to TDataSetField inside Leave gives null. This
// call covers the parent and the dataset when BeforeDestruction has not already dealt with them;
// after it has, nothing is left to do.
TField::~TField() { Leave(); }

// Leaves the lists while the object is still whole, so that Leave can recognise a TDataSetField
// and let its nested dataset go.
void TField::BeforeDestruction() {
  TComponent::BeforeDestruction();
  Leave();
}

// Takes the field out of every list that points to it. It can run twice for one field, because
// each link is set to null once it has been dropped.
void TField::Leave() {
  // A dataset nested in it lets go first: it follows its field's dataset.
  if (auto* D = dynamic_cast<TDataSetField*>(this))
    if (TDataSet* Nested = D->NestedDataSet()) Nested->SetDataSetField(nullptr);
  // Remove sets FDataSet to null as well when it finds the field, so the block below is there for
  // a field listed directly by a dataset.
  if (FParentField) FParentField->Fields()->Remove(this);
  FParentField = nullptr;
  if (FDataSet) {
    // Remove returns early for a field it does not find, hence the explicit null on the next line.
    FDataSet->Fields()->Remove(this);
    FDataSet = nullptr;
  }
}

// Moves the field from its present parent, or from its dataset if it has no parent, into the list
// of the new parent. With a null Value it ends up belonging to nothing.
void TField::SetParentField(TObjectField* Value) {
  if (Value == FParentField) return;
  if (FParentField) {
    FParentField->Fields()->Remove(this);
  } else if (FDataSet) {
    // The fields of an open dataset must not change, so this raises before anything has been
    // moved.
    FDataSet->CheckInactive();
    FDataSet->Fields()->Remove(this);
  }
  FParentField = Value;
  // Add also sets FDataSet, to the dataset of the parent's list. TObjectField creates that list
  // without one, so the field's own FDataSet stays null.
  if (Value) Value->Fields()->Add(this);
}

// There is no assignment to FDataSet here: Remove sets it to null and Add sets it to the new
// dataset. Both the old and the new dataset must be closed.
void TField::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  if (FDataSet) {
    FDataSet->CheckInactive();
    FDataSet->Fields()->Remove(this);
  }
  if (Value) {
    Value->CheckInactive();
    // Add takes a duplicate name without complaint, so an empty or repeated name has to be refused
    // before it.
    Value->Fields()->CheckFieldName(FFieldName);
    Value->Fields()->Add(this);
  }
}

// A dataset must be closed while the kind changes. A field without a dataset can change at any
// time, which lets the constructor of TAggregateField call this.
void TField::SetFieldKind(TFieldKind Value) {
  if (FDataSet) FDataSet->CheckInactive();
  FFieldKind = Value;
}

// The position is searched for on each call rather than stored, so it stays right when other
// fields move. A field with no dataset gives -1.
Integer TField::Index() const { return FDataSet ? FDataSet->Fields()->IndexOf(this) : -1; }

void TField::SetIndex(Integer Value) {
  if (FDataSet) FDataSet->Fields()->SetFieldIndex(this, Value);
}

// Follows the same rule as the kind: free before the field joins a dataset, as in the
// constructors, and afterwards only while the dataset is closed.
void TField::SetSize(Integer Value) {
  if (FDataSet) FDataSet->CheckInactive();
  FSize = Value;
}

Integer TField::DataSize() const { return 0; }

// Calculated, lookup and aggregate fields cannot be modified, whatever their dataset says; for a
// writable data field the dataset decides.
bool TField::CanModify() const {
  if (FReadOnly || FFieldKind != fkData || !FDataSet) return false;
  return FDataSet->CanModify();
}

bool TField::IsIndexField() const { return false; }

void TField::SetLookupDataSet(TDataSet* Value) {
  // The old registration goes first, so that the same dataset set twice is not left registered
  // twice.
  if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
  FLookupDataSet = Value;
  // Asks to be told when the lookup dataset is freed; Notification then sets the pointer to null.
  if (Value) Value->FreeNotification(this);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

// Reads the whole lookup dataset into pairs of key and result. If there is no lookup dataset or it
// is closed, the list keeps what it had. Two rows with the same key are both added, and
// TLookupList::ValueOfKey returns the first of them.
void TField::RefreshLookupList() {
  if (!FLookupDataSet || !FLookupDataSet->Active()) return;
  if (!FLookupList) FLookupList = std::make_unique<TLookupList>();
  FLookupList->Clear();
  // The loop moves the lookup dataset's own cursor, so its place is noted here and restored below.
  // Controls are disabled meanwhile, so that they do not follow every row.
  const TBookmark Start = FLookupDataSet->GetBookmark();
  FLookupDataSet->DisableControls();
  FLookupDataSet->First();
  while (!FLookupDataSet->Eof()) {
    FLookupList->Add(FLookupDataSet->FieldValues(FLookupKeyFields), FLookupDataSet->FieldValues(FLookupResultField));
    FLookupDataSet->Next();
  }
  // An empty bookmark names no record, so there is no place to go back to.
  if (!Start.empty()) FLookupDataSet->GotoBookmark(Start);
  FLookupDataSet->EnableControls();
}

// Fills the cache once as the field is bound, and only for a lookup field with LookupCache on.
// Later changes in the lookup dataset show after another call of RefreshLookupList.
void TField::Bind(bool Binding) {
  if (Binding && FFieldKind == fkLookup && FLookupCache) RefreshLookupList();
}

// While OnValidate runs, the value comes from DataRef and the dataset is not asked. False then
// means that there is no value.
bool TField::GetData(Variant& Value) const {
  if (const Variant* V = FValidating ? DataRef() : nullptr) {
    Value = *V;
    return true;
  }
  // No value during validation is an answer in itself; going on to the dataset would return the
  // stored value in place of the proposed one.
  if (FValidating || !FDataSet) return false;
  return FDataSet->GetFieldValue(this, Value);
}


// The typed setters convert and check first and end here, so a value they refuse raises before the
// dataset is touched.
void TField::SetData(const Variant& Value) {
  if (!FDataSet) DatabaseErrorFmt("Field '%s' has no dataset", {DisplayName()});
  FDataSet->SetFieldValue(this, Value);
}

// A null pointer from DataRef is how a null field shows itself; the typed getters below test for
// it in the same way.
bool TField::IsNull() const { return !DataRef(); }

void TField::Clear() { SetData(Null()); }

// Null and Empty both clear the field, so the SetVarValue overrides called from here get real
// values and need no test for null.
void TField::SetAsVariant(const Variant& Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value)) Clear();
  else SetVarValue(Value);
}

void TField::SetVarValue(const Variant& Value) { SetData(Value); }

Variant TField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? *V : Null();
}

// This must not return: the base getters that call it have no return statement after it.
void TField::AccessError(std::string_view TypeName) const {
  DatabaseErrorFmt("Cannot access field '%s' as type %s", {DisplayName(), AnsiString(TypeName)});
}

void TField::RangeError(const AnsiString& Value, const AnsiString& Min, const AnsiString& Max) const {
  DatabaseErrorFmt("%s is not a valid value for field '%s'. The allowed range is %s to %s",
                   {Value, DisplayName(), Min, Max});
}

// Null reads as empty text, so a caller who must tell the two apart has to ask IsNull.
AnsiString TField::GetAsString() const {
  const Variant* V = DataRef();
  return V ? V->AsString() : AnsiString();
}
// The base class refuses the typed reads and writes that it cannot derive from another one. A
// descendant overrides those that make sense for its data, and the rest raise.
Integer TField::GetAsInteger() const { AccessError("Integer"); }
double TField::GetAsFloat() const { AccessError("Float"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
// Goes through the virtual GetAsFloat, so a class that overrides only that one gets BCD too, at
// the precision of a double. A null field gives zero before GetAsFloat is reached, and so raises
// no access error.
TBcd TField::GetAsBCD() const { return IsNull() ? TBcd() : DoubleToBcd(GetAsFloat()); }
TSQLTimeStamp TField::GetAsSQLTimeStamp() const { AccessError("SQLTimeStamp"); }
void TField::SetAsStringImpl(const AnsiString& Value) { SetData(Value); }
void TField::SetAsIntegerImpl(Integer) { AccessError("Integer"); }
void TField::SetAsFloatImpl(double) { AccessError("Float"); }
void TField::SetAsBooleanImpl(bool) { AccessError("Boolean"); }
void TField::SetAsDateTimeImpl(TDateTime) { AccessError("DateTime"); }
// Passes through a double as well; a class that must keep every digit, such as TFMTBCDField,
// overrides it.
void TField::SetAsBCDImpl(const TBcd& Value) { SetAsFloatImpl(BcdToDouble(Value)); }
void TField::SetAsSQLTimeStampImpl(const TSQLTimeStamp&) { AccessError("SQLTimeStamp"); }

// Narrow strings are treated as UTF-8, so both wide accessors convert and leave the rest to the
// narrow ones.
WideString TField::AsWideString() const { return Utf8ToWide(GetAsString()); }
void TField::SetAsWideString(const WideString& Value) { SetAsStringImpl(WideToUtf8(Value)); }

// Switches the dataset to the old-value state for one read, which makes the ordinary getter fetch
// the value from before the edit. The former state is put back before the value is returned.
Variant TField::OldValue() const {
  if (!FDataSet) return Null();
  TDataSetState Old = FDataSet->SetTempState(dsOldValue);
  Variant V = GetAsVariant();
  FDataSet->RestoreState(Old);
  return V;
}

// Works like OldValue, with the dataset's current-value state.
Variant TField::CurValue() const {
  if (!FDataSet) return Null();
  TDataSetState Old = FDataSet->SetTempState(dsCurValue);
  Variant V = GetAsVariant();
  FDataSet->RestoreState(Old);
  return V;
}

Variant TField::NewValue() const { return GetAsVariant(); }
void TField::SetNewValue(const Variant& V) { SetAsVariant(V); }

// A handler of OnGetText decides alone, even for a null field, and what it leaves empty is shown
// empty. Without one, null gives empty text here, so that GetText is not asked: TFloatField, for
// one, would print a null as 0.
AnsiString TField::DisplayText() const {
  AnsiString Text;
  if (OnGetText.Assigned()) {
    OnGetText(const_cast<TField*>(this), Text, true);
    return Text;
  }
  return IsNull() ? AnsiString() : GetText(true);
}

AnsiString TField::Text() const {
  AnsiString Text;
  if (OnGetText.Assigned()) {
    // The last argument is false for text that will be edited and true for display, so one handler
    // can serve both.
    OnGetText(const_cast<TField*>(this), Text, false);
    return Text;
  }
  return IsNull() ? AnsiString() : GetText(false);
}

void TField::SetText(const AnsiString& Value) {
  // The handler receives the text as typed, without the edit mask; it has to store the value
  // itself.
  if (OnSetText.Assigned()) OnSetText(this, Value);
  else SetAsStringImpl(MaskedText(Value));
}

// Returns the text in the form the mask gives it, or raises if the mask does not accept it.
AnsiString TField::MaskedText(const AnsiString& Value) const {
  // Empty text passes whatever the mask requires, so that a masked field can still be cleared.
  if (FEditMask.empty() || Value.empty()) return Value;
  const TMask Mask(FEditMask);
  if (Mask.Empty()) return Value;
  // A character a position refuses is left out by Apply: the text read back then differs from
  // the typed one by more than the case the mask changed.
  const std::u32string Edit = Mask.Apply(Utf8CodePoints(Value));
  const AnsiString Text = TrimRight(Utf8FromCodePoints(Mask.TextOf(Edit)));
  // FirstInvalid finds a position that is not properly filled, and the comparison finds typed
  // characters that were dropped. With a mask that capitalises letters, 'ab' read back as 'AB'
  // passes, while 'a1b' read back as 'AB' is refused. Blanks at the end are trimmed on both sides
  // and do not count.
  if (Mask.FirstInvalid(Edit) >= 0 || AnsiUpperCase(Text) != AnsiUpperCase(TrimRight(Value)))
    DatabaseErrorFmt("'%s' does not match the edit mask of field '%s'", {Value, DisplayName()});
  return Text;
}

// Sends each kind of open-array element to the setter of its type, so the field's own conversion
// and range checks apply.
void TField::AssignValue(const TVarRec& Value) {
  switch (Value.VType) {
    case TVarRec::vtInteger:
      SetAsInteger(Value.VInteger);
      break;
    case TVarRec::vtBoolean:
      SetAsBoolean(Value.VBoolean);
      break;
    case TVarRec::vtChar:
      SetAsString(AnsiString(1, Value.VChar));
      break;
    case TVarRec::vtWideChar:
      SetAsWideString(WideString(1, Value.VWideChar));
      break;
    case TVarRec::vtExtended:
      SetAsFloat(Value.VExtended);
      break;
    case TVarRec::vtPChar:
      // A null string pointer counts as empty text, here and in the two string cases below. What
      // empty text does is up to the field: a number is cleared, a TStringField stores it.
      SetAsString(Value.VPChar ? Value.VPChar : "");
      break;
    case TVarRec::vtAnsiString:
      SetAsString(Value.VAnsiString ? *Value.VAnsiString : AnsiString());
      break;
    case TVarRec::vtWideString:
      SetAsWideString(Value.VWideString ? *Value.VWideString : WideString());
      break;
    case TVarRec::vtCurrency:
      // Currency and Variant elements come as pointers and are read without a test, so they must
      // not be null.
      SetAsCurrency(*Value.VCurrency);
      break;
    case TVarRec::vtVariant:
      SetAsVariant(*Value.VVariant);
      break;
    case TVarRec::vtInt64:
      SetAsLargeInt(Value.VInt64);
      break;
    // Other kinds of element have no matching setter and raise.
    default:
      DatabaseErrorFmt("Invalid value for field '%s'", {DisplayName()});
  }
}

void TField::Validate(const Variant& Value) {
  if (!OnValidate.Assigned()) return;
  // FValidating makes the field read as the proposed value, so a handler that asks for AsInteger
  // or AsString sees what is about to be stored. The pointer is to the caller's value and must not
  // outlive this call; the scope object restores the former one even if the handler raises to
  // refuse the value.
  auto Restore = ScopedValue(FValidating, &Value);
  TGuardScope Guard(FDataSet, "the dataset is in use");
  OnValidate(this);
}

void TField::FocusControl() {
  // The field travels as an integer in the event's argument; whoever receives the event has to
  // cast it back to TField.
  if (FDataSet) FDataSet->DataEvent(deFocusControl, reinterpret_cast<NativeInt>(this));
}

// A set given explicitly wins. Otherwise the answer is built on each call by asking AcceptsChar
// about all 256 byte values; for TNumericField that gives 15 characters: ten digits, two signs,
// the point, 'e' and 'E'.
std::bitset<256> TField::ValidChars() const {
  if (FValidChars) return *FValidChars;
  std::bitset<256> Chars;
  for (Integer C = 0; C < 256; ++C) Chars[size_t(C)] = AcceptsChar(char(C));
  return Chars;
}

// ---- Strings

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
  SetDataType(ftString);
  SetSize(20);
}

Variant TStringField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? *V : Null();
}
AnsiString TStringField::GetAsString() const {
  const Variant* V = DataRef();
  return V ? V->AsString() : AnsiString();
}
// Text that is no integer raises and is not read as 0.
Integer TStringField::GetAsInteger() const {
  const AnsiString S = GetAsString();
  Integer R = 0;
  if (!TryStrToInt(S, R)) throw EConvertError("'%s' is not a valid integer value", {S});
  return R;
}
double TStringField::GetAsFloat() const { return StrToFloat(GetAsString()); }
bool TStringField::GetAsBoolean() const {
  const AnsiString S = AnsiUpperCase(GetAsString());
  // The first letter decides, in either case: 'true' and 'Yes' are true, while '1', 'False' and an
  // empty or null string are false. The 'True' and 'False' written by SetAsBooleanImpl read back
  // correctly even when a short field cuts them.
  return !S.empty() && (S[0] == 'T' || S[0] == 'Y');
}
TDateTime TStringField::GetAsDateTime() const { return StrToDateTime(GetAsString()); }

// With Size 3, 'abcd' is stored as 'abc'. The size counts bytes of the string, and a Size of 0
// turns the cut off. The other setters of this class come through here, so the same limit applies
// to them.
void TStringField::SetAsStringImpl(const AnsiString& Value) {
  // Longer text is cut to the field's size, as the record holds no more.
  if (Size() > 0 && Integer(Value.size()) > Size()) SetData(Value.substr(0, size_t(Size())));
  else SetData(Value);
}
void TStringField::SetAsIntegerImpl(Integer Value) { SetAsStringImpl(IntToStr(Value)); }
void TStringField::SetAsFloatImpl(double Value) { SetAsStringImpl(FloatToStr(Value)); }
void TStringField::SetAsBooleanImpl(bool Value) { SetAsStringImpl(Value ? "True" : "False"); }
void TStringField::SetAsDateTimeImpl(TDateTime Value) { SetAsStringImpl(DateTimeToStr(Value)); }
void TStringField::SetVarValue(const Variant& Value) { SetAsStringImpl(VarToStr(Value)); }

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { SetDataType(ftWideString); }

TGuidField::TGuidField(TComponent* AOwner) : TStringField(AOwner) {
  SetDataType(ftGuid);
  // Replaces the 20 set by the base constructor: 32 hexadecimal digits, four hyphens and two
  // braces make 38 characters.
  SetSize(38);
}

// ---- Numbers

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) {}

bool TNumericField::AcceptsChar(char C) const {
  return (C >= '0' && C <= '9') || C == '+' || C == '-' || C == '.' || C == 'e' || C == 'E';
}

// The display format is not used for editing, because its separators or added words might not be
// readable as a number again. With DisplayFormat set and EditFormat empty, the display is
// formatted and the editor gets the plain GetAsString.
AnsiString TNumericField::GetText(bool ForDisplay) const {
  const AnsiString& Fmt = ForDisplay || FEditFormat.empty() ? FDisplayFormat : FEditFormat;
  if (Fmt.empty() || (!ForDisplay && FEditFormat.empty())) return GetAsString();
  return FormatFloat(Fmt, GetAsFloat());
}

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftInteger); }

// Takes an Int64 so that setters can test a value before narrowing it: 70000 for a TWordField is
// refused against 65535 and does not wrap to 4464.
void TIntegerField::CheckRange(Int64 Value) const {
  Int64 Low = FLow, High = FHigh;
  // Both bounds at 0 mean that none were set, and the limits of the type apply. Once either
  // differs from 0 both are used, so MaxValue 100 with MinValue left at 0 allows 0 to 100.
  if (FMinValue != 0 || FMaxValue != 0) {
    Low = FMinValue;
    High = FMaxValue;
  }
  if (Value < Low || Value > High) RangeError(std::to_string(Value), std::to_string(Low), std::to_string(High));
}

// Converts to Integer whatever type the record's variant has, and keeps null apart from 0;
// GetAsInteger gives 0 for both.
Variant TIntegerField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? Variant(V->AsInteger()) : Null();
}
AnsiString TIntegerField::GetAsString() const {
  const Variant* V = DataRef();
  return V ? IntToStr(V->AsInteger()) : AnsiString();
}
Integer TIntegerField::GetAsInteger() const {
  const Variant* V = DataRef();
  return V ? int(*V) : 0;
}
double TIntegerField::GetAsFloat() const { return GetAsInteger(); }
void TIntegerField::SetAsStringImpl(const AnsiString& Value) {
  // Emptying the text of a number means null, not an error and not 0. The other number fields
  // follow the same rule.
  if (Value.empty()) {
    Clear();
    return;
  }
  Int64 V = 0;
  if (!TryStrToInt64(Value, V)) throw EConvertError("'%s' is not a valid integer value", {Value});
  CheckRange(V);
  // The cast comes after CheckRange, which has already refused what the field's range excludes.
  SetData(Integer(V));
}
void TIntegerField::SetAsIntegerImpl(Integer Value) {
  CheckRange(Value);
  SetData(Value);
}
void TIntegerField::SetAsLargeIntImpl(Int64 Value) {
  CheckRange(Value);
  SetData(Integer(Value));
}
void TIntegerField::SetAsFloatImpl(double Value) {
  // Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  const double R = std::round(Value);
  // Converting a double outside the range of Int64 is undefined, so that is ruled out before
  // CheckRange can do the finer test; 9.2e18 lies just below 2^63. NaN fails both comparisons, and
  // the negation turns that into a refusal.
  if (!(R >= -9.2e18 && R <= 9.2e18)) RangeError(FloatToStr(Value), std::to_string(FLow), std::to_string(FHigh));
  CheckRange(Int64(R));
  SetData(Integer(R));
}
void TIntegerField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsStringImpl(VarToStr(Value));
  else SetAsFloatImpl(Value.AsDouble());
}

// The limits set here and in TWordField are those of 16 bits, signed and unsigned. CheckRange
// falls back on them while MinValue and MaxValue are both 0.
TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftSmallint);
  FLow = -32768;
  FHigh = 32767;
}
TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftWord);
  FLow = 0;
  FHigh = 65535;
}
TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftAutoInc); }

// Derives from TNumericField and not from TIntegerField, so there is no MinValue or MaxValue; the
// range is that of Int64 itself.
TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftLargeint); }
Variant TLargeintField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? Variant(V->AsInt64()) : Null();
}
AnsiString TLargeintField::GetAsString() const {
  const Variant* V = DataRef();
  return V ? std::to_string(V->AsInt64()) : AnsiString();
}
Integer TLargeintField::GetAsInteger() const { return Integer(GetAsLargeInt()); }
Int64 TLargeintField::GetAsLargeInt() const {
  const Variant* V = DataRef();
  return V ? V->AsInt64() : 0;
}
double TLargeintField::GetAsFloat() const { return double(GetAsLargeInt()); }
void TLargeintField::SetAsStringImpl(const AnsiString& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  Int64 V = 0;
  if (!TryStrToInt64(Value, V)) throw EConvertError("'%s' is not a valid integer value", {Value});
  SetData(V);
}
void TLargeintField::SetAsLargeIntImpl(Int64 Value) { SetData(Value); }
// Here too the negated test refuses NaN. The lower bound is inclusive because -2^63 is a valid
// Int64, while the upper one is exclusive.
void TLargeintField::SetAsFloatImpl(double Value) {
  const double R = std::round(Value);
  // 2^63 is the first value past the range; below it every double converts exactly.
  if (!(R >= -9223372036854775808.0 && R < 9223372036854775808.0))
    RangeError(FloatToStr(Value), "-9223372036854775808", "9223372036854775807");
  SetData(Int64(R));
}
// Reads the variant as an Int64 and avoids a double, which is exact only up to 2^53:
// 9007199254740993 would arrive as 9007199254740992.
void TLargeintField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsStringImpl(VarToStr(Value));
  else SetData(Value.AsInt64());
}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftFloat); }
Variant TFloatField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? Variant(V->AsDouble()) : Null();
}
AnsiString TFloatField::GetAsString() const {
  const Variant* V = DataRef();
  return V ? FloatToStr(V->AsDouble()) : AnsiString();
}
// Rounds to the nearest integer, halves away from zero, where a plain cast would cut the fraction
// off.
Integer TFloatField::GetAsInteger() const { return Integer(std::lround(GetAsFloat())); }
double TFloatField::GetAsFloat() const {
  const Variant* V = DataRef();
  return V ? double(*V) : 0.0;
}
void TFloatField::SetAsStringImpl(const AnsiString& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  double V = 0;
  if (!TryStrToFloat(Value, V)) throw EConvertError("'%s' is not a valid floating point value", {Value});
  // Goes through the float setter so that typed text is held to MinValue and MaxValue too.
  SetAsFloatImpl(V);
}
void TFloatField::SetAsFloatImpl(double Value) {
  // As with integers, both limits at 0 mean no limits, and setting one brings the other in as 0.
  if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
    RangeError(FloatToStr(Value), FloatToStr(FMinValue), FloatToStr(FMaxValue));
  SetData(Value);
}
void TFloatField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsStringImpl(VarToStr(Value));
  else SetAsFloatImpl(Value.AsDouble());
}
// An explicit format comes first, then the currency style with two decimals, then general notation
// with FPrecision significant digits. At 15 digits the sum of 0.1 and 0.2 shows as 0.3 and not as
// 0.30000000000000004.
AnsiString TFloatField::GetText(bool ForDisplay) const {
  const AnsiString& Fmt = ForDisplay ? DisplayFormat() : EditFormat();
  if (!Fmt.empty()) return FormatFloat(Fmt, GetAsFloat());
  // Display uses the currency style; editing uses plain fixed decimals, which leave no currency
  // sign to be parsed on the way back.
  if (FCurrency) return CurrToStrF(Currency(GetAsFloat()), ForDisplay ? ffCurrency : ffFixed, 2);
  return FloatToStrF(GetAsFloat(), ffGeneral, FPrecision, 0);
}

// Still a floating-point field that stores a double; the data type and the Currency flag, and with
// it the text, are what differ.
TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
  SetDataType(ftCurrency);
  SetCurrency(true);
}

// Values pass through Currency on every read and write, so what is kept is what that type can
// hold. TFMTBCDField keeps decimal text for numbers that need more.
TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftBCD);
  SetSize(4);
}
Variant TBCDField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? Variant(V->AsCurrency()) : Null();
}
Currency TBCDField::GetAsCurrency() const {
  const Variant* V = DataRef();
  return V ? V->AsCurrency() : Currency();
}
// Builds the text from decimal digits and not from a double, so no binary rounding shows in it.
AnsiString TBCDField::GetAsString() const { return IsNull() ? AnsiString() : BcdToStr(CurrToBcd(GetAsCurrency())); }
Integer TBCDField::GetAsInteger() const { return Integer(GetAsCurrency().Round()); }
double TBCDField::GetAsFloat() const { return GetAsCurrency().ToDouble(); }
TBcd TBCDField::GetAsBCD() const { return CurrToBcd(GetAsCurrency()); }
void TBCDField::SetAsStringImpl(const AnsiString& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  // Parsed as decimal, so that text such as 0.1 reaches Currency without passing through a double.
  TBcd B;
  if (!TryStrToBcd(Value, B)) throw EConvertError("'%s' is not a valid BCD value", {Value});
  SetAsCurrencyImpl(BcdToCurr(B));
}
void TBCDField::SetAsCurrencyImpl(Currency Value) { SetData(Value); }
void TBCDField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsStringImpl(VarToStr(Value));
  else SetAsCurrencyImpl(Value.AsCurrency());
}
// Like the float version, except that without a format or the Currency flag the exact decimal text
// is used, and Precision plays no part.
AnsiString TBCDField::GetText(bool ForDisplay) const {
  const AnsiString& Fmt = ForDisplay ? DisplayFormat() : EditFormat();
  if (!Fmt.empty()) return FormatFloat(Fmt, GetAsFloat());
  if (FCurrency) return CurrToStrF(GetAsCurrency(), ForDisplay ? ffCurrency : ffFixed, 2);
  return GetAsString();
}

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftFMTBcd);
  SetSize(8);
}
// The variant holds text: a double or a Currency could not carry all the digits this field may
// have.
Variant TFMTBCDField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? Variant(VarToStr(*V)) : Null();
}
AnsiString TFMTBCDField::GetAsString() const {
  const Variant* V = DataRef();
  return V ? V->AsString() : AnsiString();
}
// The stored text is the source of each typed read: BCD is parsed from it, and float and Currency
// are made from the BCD. Null gives zero in each.
TBcd TFMTBCDField::GetAsBCD() const { return IsNull() ? TBcd() : StrToBcd(GetAsString()); }
Integer TFMTBCDField::GetAsInteger() const { return Integer(std::lround(GetAsFloat())); }
double TFMTBCDField::GetAsFloat() const { return IsNull() ? 0.0 : BcdToDouble(GetAsBCD()); }
Currency TFMTBCDField::GetAsCurrency() const { return IsNull() ? Currency() : BcdToCurr(GetAsBCD()); }
void TFMTBCDField::SetAsStringImpl(const AnsiString& Value) {
  if (Value.empty()) Clear();
  else SetAsBCDImpl(StrToBcd(Value));
}
void TFMTBCDField::SetAsBCDImpl(const TBcd& Value) {
  // Kept as the exact text, so that no digit is lost to floating point.
  SetData(BcdToStr(Value));
}
// The order of the tests decides how much precision survives. Currency is taken as such, integers
// go through their decimal text, and only what remains is read as a double.
void TFMTBCDField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsStringImpl(VarToStr(Value));
  else if (Value.Type() == varCurrency) SetAsBCDImpl(CurrToBcd(Value.AsCurrency()));
  else if (VarIsOrdinal(Value)) SetAsBCDImpl(StrToBcd(std::to_string(Value.AsInt64())));
  else SetAsBCDImpl(DoubleToBcd(Value.AsDouble()));
}
// Formatting works on a double, so the full digits of a long number appear only when no format is
// set.
AnsiString TFMTBCDField::GetText(bool ForDisplay) const {
  const AnsiString& Fmt = ForDisplay ? DisplayFormat() : EditFormat();
  if (!Fmt.empty()) return FormatFloat(Fmt, GetAsFloat());
  return GetAsString();
}

// ---- Booleans

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

// 'Yes;No' gives 'Yes' for true and 'No' for false. Without a semicolon the whole text stands for
// true and false shows as empty. Only the first semicolon divides: 'A;B;C' leaves 'B;C' for false.
void TBooleanField::SetDisplayValues(const AnsiString& Value) {
  const size_t P = Value.find(';');
  if (P == AnsiString::npos || Value.empty()) {
    FTrue = Value;
    FFalse.clear();
  } else {
    FTrue = Value.substr(0, P);
    FFalse = Value.substr(P + 1);
  }
  FDisplayValues = Value;
}
Variant TBooleanField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? Variant(V->AsBoolean()) : Null();
}
// Null reads as false; IsNull or GetAsVariant tells the two apart.
bool TBooleanField::GetAsBoolean() const {
  const Variant* V = DataRef();
  return V && V->AsBoolean();
}
// Reads with the display words, the same ones that SetAsStringImpl accepts.
AnsiString TBooleanField::GetAsString() const { return IsNull() ? AnsiString() : GetAsBoolean() ? FTrue : FFalse; }
void TBooleanField::SetAsStringImpl(const AnsiString& Value) {
  // This has to come before the prefix test, since an empty text is a prefix of every word.
  if (Value.empty()) {
    Clear();
    return;
  }
  // The typed text may be any beginning of the word, in either case: 't' matches 'True', but
  // 'Truest' does not. An empty word matches nothing.
  auto Prefix = [&](const AnsiString& Word) {
    return !Word.empty() && AnsiUpperCase(Word).compare(0, Value.size(), AnsiUpperCase(Value)) == 0;
  };
  // True is tried first and so wins a shared beginning: with 'On;Off', a typed 'o' means true and
  // 'of' means false.
  if (Prefix(FTrue)) SetAsBooleanImpl(true);
  else if (Prefix(FFalse)) SetAsBooleanImpl(false);
  else DatabaseErrorFmt("'%s' is not a valid boolean value for field '%s'", {Value, DisplayName()});
}
void TBooleanField::SetAsBooleanImpl(bool Value) { SetData(Value); }
void TBooleanField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsStringImpl(VarToStr(Value));
  else SetAsBooleanImpl(Value.AsBoolean());
}

// ---- Dates and times

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDateTime); }
// The record's number is wrapped as a date variant, so that a caller who turns it into text gets a
// date and not a plain number.
Variant TDateTimeField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? VarFromDateTime(V->AsDouble()) : Null();
}
// Null reads as 0.0, which is itself a valid date value, so test IsNull where the difference
// matters.
TDateTime TDateTimeField::GetAsDateTime() const {
  const Variant* V = DataRef();
  return V ? double(*V) : 0.0;
}
void TDateTimeField::SetAsStringImpl(const AnsiString& Value) {
  if (Value.empty()) Clear();
  else SetAsDateTimeImpl(StrToDateTime(Value));
}
// Text, time stamps and variants all arrive here, so each passes Normalize, through which
// TDateField and TTimeField drop the part they do not keep.
void TDateTimeField::SetAsDateTimeImpl(TDateTime Value) { SetData(VarFromDateTime(Normalize(Value))); }
void TDateTimeField::SetAsSQLTimeStampImpl(const TSQLTimeStamp& Value) {
  SetAsDateTimeImpl(SQLTimeStampToDateTime(Value));
}
void TDateTimeField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) SetAsStringImpl(VarToStr(Value));
  else SetAsDateTimeImpl(Value.AsDouble());
}
// DisplayFormat applies to display alone; editing uses DefaultFormat even when a display format is
// set.
AnsiString TDateTimeField::GetText(bool ForDisplay) const {
  const AnsiString Fmt = ForDisplay && !FDisplayFormat.empty() ? FDisplayFormat : DefaultFormat();
  return FormatDateTime(Fmt, GetAsDateTime());
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftDate); }
// The whole part of the number is the day: 45000.75 becomes 45000.
TDateTime TDateField::Normalize(TDateTime Value) const { return std::trunc(Value); }
TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTime); }
// The fraction is the time of day and counts forward even for negative dates, hence the absolute
// value: both 45000.25 and -1.25 give 0.25, six in the morning.
TDateTime TTimeField::Normalize(TDateTime Value) const { return std::fabs(Value - std::trunc(Value)); }
TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTimeStamp); }

// ---- Bytes and blobs

TBinaryField::TBinaryField(TComponent* AOwner) : TField(AOwner) { SetSize(16); }
Variant TBinaryField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? *V : Null();
}
AnsiString TBinaryField::GetAsString() const {
  const Variant* V = DataRef();
  return V ? V->AsString() : AnsiString();
}
// The string is a container for raw bytes; unlike TStringField, this stores it whole and does not
// cut it to Size.
void TBinaryField::SetAsStringImpl(const AnsiString& Value) { SetData(Value); }
void TBinaryField::SetVarValue(const Variant& Value) { SetData(VarToStr(Value)); }
TBytesField::TBytesField(TComponent* AOwner) : TBinaryField(AOwner) { SetDataType(ftBytes); }
TVarBytesField::TVarBytesField(TComponent* AOwner) : TBytesField(AOwner) { SetDataType(ftVarBytes); }

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBlob); }
// The length in bytes, found by reading the whole value; null gives 0.
Integer TBlobField::BlobSize() const { return Integer(GetAsString().size()); }
Variant TBlobField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? *V : Null();
}
AnsiString TBlobField::GetAsString() const {
  const Variant* V = DataRef();
  return V ? V->AsString() : AnsiString();
}
void TBlobField::SetAsStringImpl(const AnsiString& Value) {
  // Empty content is stored as null, so an empty blob and a null one cannot be told apart
  // afterwards.
  SetData(Value.empty() ? Null() : Variant(Value));
  // Set after SetData, so a refused value does not mark the blob as modified.
  FModified = true;
}
void TBlobField::SetVarValue(const Variant& Value) { SetAsStringImpl(VarToStr(Value)); }
// The contents may not be text, so a placeholder stands in for both display and editing. The memo
// classes override this.
AnsiString TBlobField::GetText(bool) const { return "(" + AnsiString(DataType() == ftGraphic ? "GRAPHIC" : "BLOB") + ")"; }
void TBlobField::LoadFromStream(TStream* Stream) {
  // Takes what lies between the current position and the end, so a caller who wants the whole
  // stream has to rewind it first. With nothing left to read, the field becomes null.
  AnsiString Data(size_t(Stream->Size() - Stream->Position()), '\0');
  if (!Data.empty()) Stream->ReadBuffer(Data.data(), Integer(Data.size()));
  SetAsStringImpl(Data);
}
void TBlobField::SaveToStream(TStream* Stream) {
  const AnsiString Data = GetAsString();
  // A null or empty blob writes nothing to the stream.
  if (!Data.empty()) Stream->WriteBuffer(Data.data(), Integer(Data.size()));
}
// FField refers to the stream's own pointer and not to a copy, so that Notification can set it to
// null. It registers with the field and with its dataset, since either may be freed while the
// stream lives.
TBlobFieldLink::TBlobFieldLink(TBlobField*& Field) : TComponent(nullptr), FField(Field) {
  Field->FreeNotification(this);
  if (TDataSet* D = Field->DataSet()) D->FreeNotification(this);
}

void TBlobFieldLink::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Whichever of the two goes first, the stream loses its field; its next Store then raises and
  // does not touch freed memory.
  if (Operation == opRemove) FField = nullptr;
}

TClientBlobStream::TClientBlobStream(TBlobField* Field, TBlobStreamMode Mode) : FField(Field), FMode(Mode) {
  if (!Field) DatabaseError("A blob stream needs its blob field");
  // Reading is possible in any state. Writing needs a dataset in an edit mode and a field that is
  // not read-only, and this is checked before the field is changed.
  if (Mode != bmRead) {
    TDataSet* D = Field->DataSet();
    if (!D || !dsEditModes.Contains(D->State())) DatabaseError("Dataset not in edit or insert mode", D);
    if (Field->ReadOnly()) DatabaseErrorFmt("Field '%s' cannot be modified", {Field->FieldName()}, D);
  }
  if (Mode == bmWrite) {
    // Opening for writing empties the field at once, so a stream closed without a write leaves it
    // null.
    Field->Clear();
  } else {
    const AnsiString Data = Field->AsString();
    // Calls the base Write directly: the override would refuse in read mode and would otherwise
    // store the data straight back into the field.
    if (!Data.empty()) TMemoryStream::Write(Data.data(), Integer(Data.size()));
    // The copy left the position at the end, while callers expect to start reading at the
    // beginning.
    Seek(0, soBeginning);
  }
  // Made last, so that a constructor that raises has registered nothing. The stream owns the link,
  // and the two go together.
  FLink = std::make_unique<TBlobFieldLink>(FField);
}
TClientBlobStream::~TClientBlobStream() = default;
// Each write puts the whole buffer back into the field, so there is nothing to flush on
// destruction. Many small writes to a large blob copy it each time.
Integer TClientBlobStream::Write(const void* Buffer, Integer Count) {
  if (FMode == bmRead) throw EStreamError("Cannot write to a blob opened for reading");
  const Integer Done = TMemoryStream::Write(Buffer, Count);
  Store();
  return Done;
}
void TClientBlobStream::SetSize(Int64 NewSize) {
  // Setting the size it already has changes nothing and is allowed for reading as well.
  if (FMode == bmRead && NewSize != Size()) throw EStreamError("Cannot write to a blob opened for reading");
  TMemoryStream::SetSize(NewSize);
  if (FMode != bmRead) Store();
}
// Cuts everything after the current position, through SetSize, so the field is updated and read
// mode is respected.
void TClientBlobStream::Truncate() { SetSize(Position()); }
void TClientBlobStream::Store() {
  // The link has set the pointer to null if the field or its dataset was freed.
  if (!FField) DatabaseError("The blob stream's field or its dataset has been freed");
  FField->SetAsString(AnsiString(static_cast<const char*>(Memory()), size_t(Size())));
}

// The caller owns the stream returned. A null field and one that is no blob end in the same error,
// the first with an empty name.
TStream* TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  if (!Blob) DatabaseErrorFmt("Field '%s' is not a blob field", {Field ? Field->FieldName() : AnsiString()}, this);
  return new TClientBlobStream(Blob, Mode);
}

void TBlobField::LoadFromFile(std::string_view FileName) {
  // Others may read the file meanwhile but not write to it, so its size stays as measured for the
  // buffer.
  TFileStream S(AnsiString(FileName), fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&S);
}
void TBlobField::SaveToFile(std::string_view FileName) {
  // The file is created even for a null blob, and is then empty.
  TFileStream S(AnsiString(FileName), fmCreate);
  SaveToStream(&S);
}
TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftMemo); }
// The placeholder is for display alone; an editor gets the real text, since that text can be
// stored again.
AnsiString TMemoField::GetText(bool ForDisplay) const { return ForDisplay ? "(MEMO)" : GetAsString(); }
TWideMemoField::TWideMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftWideMemo); }
AnsiString TWideMemoField::GetText(bool ForDisplay) const { return ForDisplay ? "(WIDEMEMO)" : GetAsString(); }
TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftGraphic); }

TVariantField::TVariantField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftVariant); }
TInterfaceField::TInterfaceField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftInterface); }
TIDispatchField::TIDispatchField(TComponent* AOwner) : TInterfaceField(AOwner) { SetDataType(ftIDispatch); }

// ---- Aggregates and object fields

TAggregateField::TAggregateField(TComponent* AOwner) : TField(AOwner) {
  // Works here because a new field has no dataset yet. The kind also makes CanModify false, so the
  // value is for reading only.
  SetFieldKind(fkAggregate);
  SetVisible(false);
}
Variant TAggregateField::GetAsVariant() const {
  const Variant* V = DataRef();
  return V ? *V : Null();
}
// The format applies to numeric results; an aggregate that yields text is shown as it is. Null is
// tested here too, although DisplayText and Text filter it out before they call.
AnsiString TAggregateField::GetText(bool) const {
  const Variant V = GetAsVariant();
  if (VarIsNull(V)) return {};
  if (!FDisplayFormat.empty() && VarIsNumeric(V)) return FormatFloat(FDisplayFormat, V.AsDouble());
  return VarToStr(V);
}

// The list of parts is given no dataset, so adding or removing a part sends no field list event.
TObjectField::TObjectField(TComponent* AOwner) : TField(AOwner), FFields(std::make_unique<TFields>(nullptr)) {}
// With FParentField null, a part destroyed later does not try to leave a list that is gone.
TObjectField::~TObjectField() {
  // The parts outlive their parent only as fields of nothing.
  for (TField* Part : *FFields) Part->FParentField = nullptr;
}
Integer TObjectField::FieldCount() const { return FFields->Count(); }
// An index out of range raises in TFields::Fields, for reading and for writing.
Variant TObjectField::FieldValues(Integer Index) const { return FFields->Fields(Index)->AsVariant(); }
void TObjectField::SetFieldValues(Integer Index, const Variant& Value) { FFields->Fields(Index)->SetAsVariant(Value); }
TADTField::TADTField(TComponent* AOwner) : TObjectField(AOwner) { SetDataType(ftADT); }
TArrayField::TArrayField(TComponent* AOwner) : TObjectField(AOwner) { SetDataType(ftArray); }
TDataSetField::TDataSetField(TComponent* AOwner) : TObjectField(AOwner) { SetDataType(ftDataSet); }
// Leave does this already when BeforeDestruction runs. Here it covers a field destroyed without
// that call, since by ~TField the object can no longer be cast to TDataSetField.
TDataSetField::~TDataSetField() {
  if (FNested) FNested->SetDataSetField(nullptr);
}
AnsiString TDataSetField::GetText(bool) const { return "(DataSet)"; }
TReferenceField::TReferenceField(TComponent* AOwner) : TDataSetField(AOwner) { SetDataType(ftReference); }

// ---- TFields

TFields::TFields(TDataSet* ADataSet) : FDataSet(ADataSet, "The dataset of these fields has been freed") {}

// The list does not own its fields; it only takes back the pointers to the dataset, so that they
// do not try to leave a destroyed list.
TFields::~TFields() {
  for (TField* F : FList) F->FDataSet = nullptr;
}

// Called when the dataset goes before the list. After Release, code that still needs the dataset
// raises the message given in the constructor, and the fields, now without a dataset, no longer
// call Remove here.
void TFields::OwnerFreed() {
  FDataSet.Release();
  for (TField* F : FList) F->FDataSet = nullptr;
}

TField* TFields::Fields(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (%d)", {Index});
  return FList[size_t(Index)];
}

// Copies the value of the given field into the one at Index; the list itself keeps the same field.
void TFields::SetFields(Integer Index, TField* Value) { Fields(Index)->SetAsVariant(Value->AsVariant()); }

namespace {

// Counts the renames of fields: a list's index of names older than the last one is made again.
std::atomic<UInt64> FieldRenames{0};

}  // namespace

// Two names that are equal apart from case must give the same key, since the index compares keys
// byte by byte. Names of pure ASCII take the cheaper path.
AnsiString FieldNameKey(std::string_view Name) {
  if (std::all_of(Name.begin(), Name.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
    return LowerCase(Name);
  return AnsiLowerCase(AnsiUpperCase(Name));  // the form AnsiSameText compares letters in
}

// One counter serves all lists: a rename makes each of them rebuild its index at the next
// FindField, with no need to know which list holds the field.
void TField::SetFieldName(const AnsiString& Value) {
  FFieldName = Value;
  ++FieldRenames;
}

void TFields::Add(TField* Field) {
  TDataSet* DS = FDataSet;  // refuses before the list changes once the dataset has been freed
  FList.push_back(Field);
  // A valid index is extended and need not be rebuilt. try_emplace keeps the entry already there,
  // so the first of two equal names is the one found, as after a rebuild.
  if (FNamesValid) FByName.try_emplace(FieldNameKey(Field->FieldName()), Field);
  Field->FDataSet = DS;
  // Sent last, when the list and the field already agree, so whoever handles it sees the finished
  // state.
  if (DS) DS->DataEvent(deFieldListChange, 0);
}

void TFields::Remove(TField* Field) {
  TDataSet* DS = FDataSet;  // as Add
  // From the end: fields go last first as a dataset closes.
  auto It = std::find(FList.rbegin(), FList.rend(), Field);
  if (It == FList.rend()) return;
  // A reverse iterator points one element past the one it names, so the next one's base is the
  // element to erase.
  FList.erase(std::next(It).base());
  // The index is dropped and not patched: a later field with the same name may have to take the
  // place of the one removed.
  FNamesValid = false;
  Field->FDataSet = nullptr;
  // A dataset that is being destroyed gets no event, as its handlers could reach parts that are
  // already gone.
  if (DS && !DS->ComponentState().Contains(csDestroying)) DS->DataEvent(deFieldListChange, 0);
}

// Destroys the fields, from the last to the first, so that Remove finds each one at its first
// step.
void TFields::Clear() {
  FNamesValid = false;
  while (!FList.empty()) {
    TField* F = FList.back();
    Free(F);  // a field of the list's dataset takes itself out
    // Only the pointer's value is compared, which does not touch the freed field. Without this a
    // field that did not remove itself would be freed again in an endless loop.
    if (!FList.empty() && FList.back() == F) FList.pop_back();  // a list of no dataset's
  }
}

// Looks names up in an index without regard to case. The index is rebuilt when a removal or a move
// marked it invalid, or when any field was renamed since it was made. Among equal names the first
// in the list wins.
TField* TFields::FindField(std::string_view FieldName) const {
  if (!FNamesValid || FNamesAt != FieldRenames) {
    FByName.clear();
    for (TField* F : FList) FByName.try_emplace(FieldNameKey(F->FieldName()), F);
    FNamesValid = true;
    FNamesAt = FieldRenames;
  }
  const auto Found = FByName.find(FieldNameKey(FieldName));
  return Found == FByName.end() ? nullptr : Found->second;
}

// For callers who need the field to exist; FindField returns null for the same miss.
TField* TFields::FieldByName(std::string_view FieldName) const {
  TField* F = FindField(FieldName);
  if (!F) DatabaseErrorFmt("Field '%s' not found", {AnsiString(FieldName)}, FDataSet);
  return F;
}

// Searches the list in order and returns null if no field has the number.
TField* TFields::FieldByNumber(Integer FieldNo) const {
  for (TField* F : FList)
    if (F->FieldNo() == FieldNo) return F;
  return nullptr;
}

Integer TFields::IndexOf(const TField* Field) const {
  auto It = std::find(FList.begin(), FList.end(), Field);
  return It == FList.end() ? -1 : Integer(It - FList.begin());
}

void TFields::GetFieldNames(TStrings* List) const {
  List->Clear();
  for (TField* F : FList) List->Add(F->FieldName());
}

// Has to run before the field is in the list, or it would find the field's own name and report a
// duplicate.
void TFields::CheckFieldName(std::string_view FieldName) const {
  if (FieldName.empty()) DatabaseError("Field name missing", FDataSet);
  if (FindField(FieldName)) DatabaseErrorFmt("Duplicate field name '%s'", {AnsiString(FieldName)}, FDataSet);
}

void TFields::CheckFieldNames(std::string_view FieldNames) const {
  // ExtractFieldName moves Pos, which counts from 1, on to the next name. An empty list checks
  // nothing, and the first unknown name raises.
  Integer Pos = 1;
  while (Pos <= Integer(FieldNames.size())) FieldByName(ExtractFieldName(FieldNames, Pos));
}

// The index wanted is the one after the move: with A, B, C, D, moving A to 2 gives B, C, A, D.
// Values outside the list go to the nearest end, and a field that is not in the list is ignored.
void TFields::SetFieldIndex(TField* Field, Integer Value) {
  const Integer Cur = IndexOf(Field);
  if (Cur < 0) return;
  Value = std::clamp<Integer>(Value, 0, Count() - 1);
  FList.erase(FList.begin() + Cur);
  FList.insert(FList.begin() + Value, Field);
  // Order decides which of two equal names is found, so a move makes the index invalid too.
  FNamesValid = false;
  if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
}

// ---- Lookup lists

Variant TLookupList::ValueOfKey(const Variant& AKey) const {
  // A missing key matches nothing, not even an entry whose own key is null.
  if (VarIsNull(AKey) || VarIsEmpty(AKey)) return Null();
  // The entries are compared one by one in the order they were added, so the first match wins and
  // the cost grows with the size of the lookup dataset.
  for (const TEntry& E : FList) {
    // A key of several fields is an array; it can match only another array, never a single value.
    if (VarIsArray(AKey) != VarIsArray(E.Key)) continue;
    if (!VarIsArray(AKey)) {
      if (VarCompareValue(E.Key, AKey) == vrEqual) return E.Value;
      continue;
    }
    // Arrays of different length differ without a look at their elements, which also keeps the
    // loop from reading past the shorter one.
    bool Same = VarArrayHighBound(AKey, 1) == VarArrayHighBound(E.Key, 1);
    for (Integer I = VarArrayLowBound(AKey, 1); Same && I <= VarArrayHighBound(AKey, 1); ++I)
      Same = VarCompareValue(VarArrayGet(E.Key, {I}), VarArrayGet(AKey, {I})) == vrEqual;
    if (Same) return E.Value;
  }
  // No match gives Null, the same result as a missing key.
  return Null();
}

}  // namespace qw
