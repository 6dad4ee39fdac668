// The dataset engine: datasets with their states, record buffers and events, fields of every data
// type, field and index definitions, parameters, data sources and the links that data-aware
// controls use. A descendant stores records and implements the cursor protocol (the Internal...
// operations, GetRecord and the bookmark operations); everything else lives here.
#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/Collection.h"
#include "base/Com.h"
#include "base/Component.h"
#include "base/OwnerRef.h"
#include "base/Events.h"
#include "base/Exceptions.h"
#include "base/Set.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/Variant.h"
#include "data/Bcd.h"

namespace qw {

class TDataSet;
class TDataSource;
class TDataLink;
class TField;
class TFields;
class TFieldDefs;
class TIndexDefs;
class TParams;
class TObjectField;
class TDataSetField;
class TLookupList;
class TDataSetDesigner;
class TFieldList;
class TFieldDefList;

// ---- Enumerations and sets

QW_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
        ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
        ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference,
        ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd,
        ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval)
QW_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
        dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening)
QW_SET(TDataSetStates, TDataSetState)
QW_ENUM(TDataEvent, deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord,
        deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl, deParentScroll,
        deConnectChange, deReconcileError, deDisabledStateChange)
QW_ENUM(TUpdateStatus, usUnmodified, usModified, usInserted, usDeleted)
QW_SET(TUpdateStatusSet, TUpdateStatus)
QW_ENUM(TUpdateAction, uaFail, uaAbort, uaSkip, uaRetry, uaApplied)
QW_ENUM(TUpdateRecordType, rtModified, rtInserted, rtDeleted, rtUnmodified)
QW_ENUM(TUpdateMode, upWhereAll, upWhereChanged, upWhereKeyOnly)
QW_ENUM(TUpdateKind, ukModify, ukInsert, ukDelete)
QW_ENUM(TFieldAttribute, faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed)
QW_SET(TFieldAttributes, TFieldAttribute)
QW_ENUM(TIndexOption, ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained)
QW_SET(TIndexOptions, TIndexOption)
QW_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)
QW_ENUM(TProviderFlag, pfInUpdate, pfInWhere, pfInKey, pfHidden)
QW_SET(TProviderFlags, TProviderFlag)
// Scoped: other units of the library use some of these names.
enum class TAutoRefreshFlag : Byte { arNone, arAutoInc, arDefault };
QW_ENUM_INFO(TAutoRefreshFlag, arNone, arAutoInc, arDefault)
QW_ENUM(TParamType, ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult)
QW_SET(TParamTypes, TParamType)
QW_ENUM(TPSCommandType, ctUnknown, ctQuery, ctTable, ctStoredProc, ctSelect, ctInsert, ctUpdate, ctDelete, ctDDL)
QW_ENUM(TBookmarkFlag, bfCurrent, bfBOF, bfEOF, bfInserted)
QW_ENUM(TGetMode, gmCurrent, gmNext, gmPrior)
QW_ENUM(TGetResult, grOK, grBOF, grEOF, grError)
enum class TResyncModeItem : Byte { rmExact, rmCenter };
QW_ENUM_INFO(TResyncModeItem, rmExact, rmCenter)
QW_SET(TResyncMode, TResyncModeItem)
QW_ENUM(TDataAction, daFail, daAbort, daRetry)
QW_ENUM(TBlobStreamMode, bmRead, bmWrite, bmReadWrite)
QW_ENUM(TLocateOption, loCaseInsensitive, loPartialKey)
QW_SET(TLocateOptions, TLocateOption)
QW_ENUM(TFilterOption, foCaseInsensitive, foNoPartialCompare)
QW_SET(TFilterOptions, TFilterOption)
QW_ENUM(TGroupPosInd, gbFirst, gbMiddle, gbLast)
QW_SET(TGroupPosInds, TGroupPosInd)
QW_ENUM(TDBScreenCursor, dcrDefault, dcrHourGlass, dcrSQLWait, dcrOther)

inline constexpr TDataSetStates dsEditModes{dsEdit, dsInsert, dsSetKey};
inline constexpr TDataSetStates dsWriteModes{dsEdit,   dsInsert,   dsSetKey,      dsCalcFields,
                                             dsFilter, dsNewValue, dsInternalCalc};
inline constexpr Word dsMaxStringSize = 8192;

/// A bookmark: the bytes a dataset gives to find a record again (empty: none).
using TBookmark = AnsiString;
using TBookmarkStr = AnsiString;
/// The contents of a blob: bytes in a string.
using TBlobData = AnsiString;

// ---- Errors

QW_EXCEPTION(EDatabaseError, Exception)
/// An error of one record while updates are applied; Context names what was done.
class EUpdateError : public EDatabaseError {
  QW_CLASS(EUpdateError, EDatabaseError)
public:
  /// E, the error that caused this one, becomes the error's own: it is freed with the last copy
  /// of the error (nullptr for none).
  EUpdateError(AnsiString NativeError, AnsiString Context, Integer ErrCode, Integer PrevError,
               Exception* E = nullptr);
  /// An error caused by Handled, the exception being handled in the current catch block: the
  /// error keeps that exception object alive as its original one.
  static EUpdateError OfHandled(const Exception& Handled, AnsiString Context, Integer ErrCode, Integer PrevError);
  /// The error that caused this one (nullptr for none).
  Exception* OriginalException() const { return FOriginalException.get(); }
  AnsiString Context;
  Integer ErrorCode = 0;
  Integer PreviousError = 0;

private:
  // Shared, as the error is thrown by value: every copy answers the same original.
  std::shared_ptr<Exception> FOriginalException;
};

/// Raises EDatabaseError: the message, preceded by "Component: " when a named component is given.
[[noreturn]] void DatabaseError(std::string_view Message, TComponent* Component = nullptr);
[[noreturn]] void DatabaseErrorFmt(std::string_view Message, TVarRecs Args, TComponent* Component = nullptr);
/// The next name of a semicolon-separated list of field names from Pos (1-based), moving Pos
/// past it.
AnsiString ExtractFieldName(std::string_view Fields, Integer& Pos);
/// The case-free form of a field name: two names are AnsiSameText exactly when their keys are
/// equal, so that fields are found by name in one step.
AnsiString FieldNameKey(std::string_view Name);
/// The field type of a Variant type.
TFieldType VarTypeToDataType(Integer VarType);
/// The field class that holds values of a data type (nullptr for none).
TClass FieldClassOf(TFieldType Type);
/// Whether the first Size bytes of two buffers are equal (a shorter buffer is unequal).
bool BuffersEqual(std::string_view Buf1, std::string_view Buf2, Integer Size);
/// The field named FieldName of DataSet, for the data-aware control Control ("<control>: Field
/// 'X' not found" when there is none).
TField* GetFieldProperty(TDataSet* DataSet, TComponent* Control, std::string_view FieldName);

// ---- The application, the screen and sessions, as datasets see them

/// The application's title and its message loop, for datasets that wait.
struct IDBApplication : IInterface {
  static constexpr GUID IID{"{FAA0DF76-EC6A-48AA-9754-2D36DF815C0D}"};
  virtual AnsiString GetTitle() = 0;
  virtual void ProcessMessages() = 0;
  virtual void SetTitle(const AnsiString& Value) = 0;
};
/// The screen's cursor while datasets work.
struct IDBScreen : IInterface {
  static constexpr GUID IID{"{29A1C508-6ADC-44CD-88DE-4F51B25D5995}"};
  virtual TDBScreenCursor GetCursor() = 0;
  virtual void SetCursor(TDBScreenCursor Cursor) = 0;
};
/// The passwords of a session of a database engine.
struct IDBSession : IInterface {
  static constexpr GUID IID{"{CC2448FB-B672-4BA2-93F7-77CBEDA815FE}"};
  virtual void AddPassword(const AnsiString& APassword) = 0;
  virtual void RemovePassword(const AnsiString& APassword) = 0;
  virtual void RemoveAllPasswords() = 0;
};
/// The application and the screen datasets use. The user interface may install its own; until
/// then they keep a title and a cursor and have no messages to process.
IDBApplication* DBApplication();
IDBScreen* DBScreen();
/// Installs the application or the screen (nullptr: the plain one again); the caller keeps it
/// alive while it is installed.
void SetDBApplication(IDBApplication* Value);
void SetDBScreen(IDBScreen* Value);

// ---- Events

QW_EVENT(TDataSetNotifyEvent, void(TDataSet* DataSet), "procedure(DataSet: TDataSet) of object");
/// A step a dataset runs inside its error handling (Post, Delete, Edit).
QW_EVENT(TDataOperation, void(), "procedure of object");
/// How definitions bring themselves up to date.
QW_EVENT(TDefUpdateMethod, void(), "procedure of object");
QW_EVENT(TDataSetErrorEvent, void(TDataSet* DataSet, EDatabaseError* E, TDataAction& Action),
         "procedure(DataSet: TDataSet; E: EDatabaseError; var Action: TDataAction) of object");
QW_EVENT(TFilterRecordEvent, void(TDataSet* DataSet, bool& Accept),
         "procedure(DataSet: TDataSet; var Accept: Boolean) of object");
QW_EVENT(TFieldNotifyEvent, void(TField* Sender), "procedure(Sender: TField) of object");
QW_EVENT(TFieldGetTextEvent, void(TField* Sender, AnsiString& Text, bool DisplayText),
         "procedure(Sender: TField; var Text: string; DisplayText: Boolean) of object");
QW_EVENT(TFieldSetTextEvent, void(TField* Sender, const AnsiString& Text),
         "procedure(Sender: TField; const Text: string) of object");
QW_EVENT(TDataChangeEvent, void(TObject* Sender, TField* Field),
         "procedure(Sender: TObject; Field: TField) of object");
QW_EVENT(TUpdateErrorEvent, void(TDataSet* DataSet, EDatabaseError* E, TUpdateKind UpdateKind, TUpdateAction& UpdateAction),
         "procedure(DataSet: TDataSet; E: EDatabaseError; UpdateKind: TUpdateKind; var UpdateAction: TUpdateAction) of object");
QW_EVENT(TUpdateRecordEvent, void(TDataSet* DataSet, TUpdateKind UpdateKind, TUpdateAction& UpdateAction),
         "procedure(DataSet: TDataSet; UpdateKind: TUpdateKind; var UpdateAction: TUpdateAction) of object");
QW_EVENT(TConnectChangeEvent, void(TObject* Sender, bool Connecting),
         "procedure(Sender: TObject; Connecting: Boolean) of object");

// ---- Definitions

/// An item of a definition collection, found by its name.
class TNamedItem : public TCollectionItem {
  QW_CLASS(TNamedItem, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& Value) { FName = Value; }
  void SetDisplayName(const AnsiString& Value) override;

protected:
  AnsiString GetDisplayName() override { return FName; }

private:
  AnsiString FName;
};

/// A collection of named definitions belonging to a dataset.
class TDefCollection : public TCollection {
  QW_CLASS(TDefCollection, TCollection)
public:
  TDefCollection(TDataSet* ADataSet, TClass ItemClass);
  TDataSet* DataSet() const { return FDataSet; }
  /// The dataset has been freed (definitions a script made for it): they refuse from then on.
  void OwnerFreed() { FDataSet.Release(); }
  TNamedItem* Find(std::string_view AName) const;
  void GetItemNames(TStrings* List) const;
  Integer IndexOf(std::string_view AName) const;
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool Value) { FUpdated = Value; }

private:
  TOwnerRef<TDataSet, EDatabaseError> FDataSet;
  bool FUpdated = false;
};

/// The definition of one stored field: name, type, size, whether it must have a value.
class TFieldDef : public TNamedItem {
  QW_CLASS(TFieldDef, TNamedItem)
public:
  using TNamedItem::TNamedItem;
  TFieldDef(TFieldDefs* Owner, std::string_view Name, TFieldType DataType, Integer Size, bool Required, Integer FieldNo);
  ~TFieldDef() override;

  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value) { FPrecision = Value; }
  bool Required() const { return FAttributes.Contains(faRequired); }
  void SetRequired(bool Value);
  TFieldAttributes Attributes() const { return FAttributes; }
  void SetAttributes(TFieldAttributes Value) { FAttributes = Value; }
  /// The field's number in the record, counting from 1.
  Integer FieldNo() const { return FieldNoAt(Index()); }
  /// FieldNo of the definition when it stands at Index of its collection (which Index() finds
  /// by looking through the collection).
  Integer FieldNoAt(Integer Index) const { return FFieldNo ? FFieldNo : Index + 1; }
  void SetFieldNo(Integer Value) { FFieldNo = Value; }
  bool InternalCalcField() const { return FInternalCalcField; }
  void SetInternalCalcField(bool Value) { FInternalCalcField = Value; }
  /// The definition whose child this one is (a nested dataset's field), nullptr at the top.
  TFieldDef* ParentDef() const;
  /// The definitions of the fields inside this one: the fields of a nested dataset.
  TFieldDefs* ChildDefs() const;
  /// Makes the child definitions copies of Value's.
  void SetChildDefs(TFieldDefs* Value);
  bool HasChildDefs() const;
  TFieldDef* AddChild();
  TClass FieldClass() const { return FieldClassOf(FDataType); }
  /// Makes the field of this definition in its dataset, or as a part of ParentField.
  TField* CreateField(TComponent* Owner, TObjectField* ParentField = nullptr, std::string_view FieldName = {},
                      bool CreateChildren = true);
  void Assign(TPersistent* Source) override;

private:
  TFieldType FDataType = ftUnknown;
  Integer FSize = 0;
  Integer FPrecision = 0;
  Integer FFieldNo = 0;
  TFieldAttributes FAttributes;
  bool FInternalCalcField = false;
  mutable std::unique_ptr<TFieldDefs> FChildDefs;
};

class TFieldDefs : public TDefCollection {
  QW_CLASS(TFieldDefs, TDefCollection)
public:
  explicit TFieldDefs(TPersistent* AOwner);
  TFieldDef* Items(Integer Index) const { return static_cast<TFieldDef*>(TCollection::Items(Index)); }
  TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }
  void Add(std::string_view Name, TFieldType DataType, Integer Size = 0, bool Required = false);
  /// The definition named AName; EDatabaseError "Field 'X' not found" when there is none.
  TFieldDef* Find(std::string_view AName) const;
  /// Reads the definitions from the dataset when they are not current.
  void Update();
  bool HiddenFields() const { return FHiddenFields; }
  void SetHiddenFields(bool Value) { FHiddenFields = Value; }
  /// The definition these are the children of, nullptr for a dataset's own.
  TFieldDef* ParentDef() const { return FParentDef; }

private:
  friend class TFieldDef;
  TFieldDef* FParentDef = nullptr;
  bool FHiddenFields = false;
};

/// The definition of an index: its fields (semicolon-separated) and options.
class TIndexDef : public TNamedItem {
  QW_CLASS(TIndexDef, TNamedItem)
public:
  using TNamedItem::TNamedItem;
  TIndexDef(TIndexDefs* Owner, std::string_view Name, std::string_view Fields, TIndexOptions Options);
  const AnsiString& Fields() const { return FFields; }
  void SetFields(const AnsiString& Value) { FFields = Value; }
  TIndexOptions Options() const { return FOptions; }
  void SetOptions(TIndexOptions Value) { FOptions = Value; }
  /// The fields sorted in descending order (with ixDescending: all of them).
  const AnsiString& DescFields() const { return FDescFields; }
  void SetDescFields(const AnsiString& Value) { FDescFields = Value; }
  const AnsiString& CaseInsFields() const { return FCaseInsFields; }
  void SetCaseInsFields(const AnsiString& Value) { FCaseInsFields = Value; }
  Integer GroupingLevel() const { return FGroupingLevel; }
  void SetGroupingLevel(Integer Value) { FGroupingLevel = Value; }
  AnsiString FieldExpression() const { return FOptions.Contains(ixExpression) ? FFields : AnsiString(); }
  /// Makes the index one over the expression Value (an empty one: over its fields again); the
  /// expression is kept as the fields.
  void SetExpression(const AnsiString& Value);
  void Assign(TPersistent* Source) override;

private:
  AnsiString FFields, FDescFields, FCaseInsFields;
  TIndexOptions FOptions;
  Integer FGroupingLevel = 0;
};

class TIndexDefs : public TDefCollection {
  QW_CLASS(TIndexDefs, TDefCollection)
public:
  explicit TIndexDefs(TDataSet* ADataSet);
  TIndexDef* Items(Integer Index) const { return static_cast<TIndexDef*>(TCollection::Items(Index)); }
  TIndexDef* AddIndexDef() { return static_cast<TIndexDef*>(TCollection::Add()); }
  void Add(std::string_view Name, std::string_view Fields, TIndexOptions Options);
  /// The index named AName; EDatabaseError "Index 'X' not found" when there is none.
  TIndexDef* Find(std::string_view AName) const;
  /// The first index whose leading fields are Fields (nullptr: none).
  TIndexDef* GetIndexForFields(std::string_view Fields, bool CaseInsensitive) const;
  /// GetIndexForFields, raising "No index for fields 'X'" when there is none.
  TIndexDef* FindIndexForFields(std::string_view Fields) const;
  void Update();
};

// ---- Fields

/// One column of a dataset, read and written through the dataset's active record. Each data type
/// has its descendant; their values cross as the class library's types.
class TField : public TComponent {
  QW_CLASS(TField, TComponent)
public:
  explicit TField(TComponent* AOwner);
  ~TField() override;
  /// A freed field leaves its dataset (whose data links hear of it) or its parent field at once.
  void BeforeDestruction() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  const AnsiString& FieldName() const { return FFieldName; }
  void SetFieldName(const AnsiString& Value);
  AnsiString DisplayName() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  const AnsiString& DisplayLabel() const { return FDisplayLabel; }
  void SetDisplayLabel(const AnsiString& Value) { FDisplayLabel = Value; }
  AnsiString FullName() const { return FFieldName; }
  TFieldType DataType() const { return FDataType; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind Value);
  bool Calculated() const { return FFieldKind == fkCalculated; }
  void SetCalculated(bool Value) { SetFieldKind(Value ? fkCalculated : fkData); }
  /// The object field this field is a part of (nullptr: a field of the record itself).
  TObjectField* ParentField() const { return FParentField; }
  /// Makes the field a part of Value (taken out of its dataset's or former parent's fields).
  void SetParentField(TObjectField* Value);
  bool Lookup() const { return FFieldKind == fkLookup; }
  void SetLookup(bool Value) { SetFieldKind(Value ? fkLookup : fkData); }
  /// The number of the field in the record (from 1); 0 for calculated and lookup fields.
  Integer FieldNo() const { return FFieldNo; }
  Integer Index() const;
  void SetIndex(Integer Value);
  Integer Size() const { return FSize; }
  virtual void SetSize(Integer Value);
  virtual Integer DataSize() const;
  bool Required() const { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  Integer DisplayWidth() const { return FDisplayWidth ? FDisplayWidth : GetDefaultWidth(); }
  void SetDisplayWidth(Integer Value) { FDisplayWidth = Value; }
  const AnsiString& EditMask() const { return FEditMask; }
  void SetEditMask(const AnsiString& Value) { FEditMask = Value; }
  /// An expression whose value a new record takes ("0", "'none'", "Date").
  const AnsiString& DefaultExpression() const { return FDefaultExpression; }
  void SetDefaultExpression(const AnsiString& Value) { FDefaultExpression = Value; }
  /// A filter-language condition a value must meet on Post (ConstraintErrorMessage when not).
  const AnsiString& CustomConstraint() const { return FCustomConstraint; }
  void SetCustomConstraint(const AnsiString& Value) { FCustomConstraint = Value; }
  const AnsiString& ConstraintErrorMessage() const { return FConstraintErrorMessage; }
  void SetConstraintErrorMessage(const AnsiString& Value) { FConstraintErrorMessage = Value; }
  const AnsiString& AttributeSet() const { return FAttributeSet; }
  void SetAttributeSet(const AnsiString& Value) { FAttributeSet = Value; }
  TProviderFlags ProviderFlags() const { return FProviderFlags; }
  void SetProviderFlags(TProviderFlags Value) { FProviderFlags = Value; }
  const AnsiString& Origin() const { return FOrigin; }
  void SetOrigin(const AnsiString& Value) { FOrigin = Value; }
  /// The field's position in the record buffers (the dataset gives it when it binds the field).
  Integer Offset() const { return FOffset; }
  bool CanModify() const;
  bool IsIndexField() const;
  virtual bool IsBlob() const { return false; }

  // Lookup fields: the value of LookupResultField in the record of LookupDataSet whose
  // LookupKeyFields equal this dataset's KeyFields.
  TDataSet* LookupDataSet() const { return FLookupDataSet; }
  void SetLookupDataSet(TDataSet* Value);
  const AnsiString& KeyFields() const { return FKeyFields; }
  void SetKeyFields(const AnsiString& Value) { FKeyFields = Value; }
  const AnsiString& LookupKeyFields() const { return FLookupKeyFields; }
  void SetLookupKeyFields(const AnsiString& Value) { FLookupKeyFields = Value; }
  const AnsiString& LookupResultField() const { return FLookupResultField; }
  void SetLookupResultField(const AnsiString& Value) { FLookupResultField = Value; }
  bool LookupCache() const { return FLookupCache; }
  void SetLookupCache(bool Value) { FLookupCache = Value; }
  TLookupList* LookupList() const { return FLookupList.get(); }
  void RefreshLookupList();

  // Values
  bool IsNull() const;
  Variant AsVariant() const { return GetAsVariant(); }
  void SetAsVariant(const Variant& Value);
  AnsiString AsString() const { return GetAsString(); }
  void SetAsString(const AnsiString& Value) { SetAsStringImpl(Value); }
  WideString AsWideString() const;
  void SetAsWideString(const WideString& Value);
  Integer AsInteger() const { return GetAsInteger(); }
  void SetAsInteger(Integer Value) { SetAsIntegerImpl(Value); }
  Int64 AsLargeInt() const { return GetAsLargeInt(); }
  void SetAsLargeInt(Int64 Value) { SetAsLargeIntImpl(Value); }
  double AsFloat() const { return GetAsFloat(); }
  void SetAsFloat(double Value) { SetAsFloatImpl(Value); }
  Currency AsCurrency() const { return GetAsCurrency(); }
  void SetAsCurrency(Currency Value) { SetAsCurrencyImpl(Value); }
  bool AsBoolean() const { return GetAsBoolean(); }
  void SetAsBoolean(bool Value) { SetAsBooleanImpl(Value); }
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime Value) { SetAsDateTimeImpl(Value); }
  TBcd AsBCD() const { return GetAsBCD(); }
  void SetAsBCD(const TBcd& Value) { SetAsBCDImpl(Value); }
  TSQLTimeStamp AsSQLTimeStamp() const { return GetAsSQLTimeStamp(); }
  void SetAsSQLTimeStamp(const TSQLTimeStamp& Value) { SetAsSQLTimeStampImpl(Value); }
  Variant Value() const { return GetAsVariant(); }
  void SetValue(const Variant& V) { SetAsVariant(V); }
  /// The value before the record was edited (the dataset's old-value state).
  Variant OldValue() const;
  Variant CurValue() const;
  Variant NewValue() const;
  void SetNewValue(const Variant& V);
  /// The text a control shows (OnGetText, or the value formatted by DisplayFormat).
  AnsiString DisplayText() const;
  /// The text a control edits; setting it goes through OnSetText.
  AnsiString Text() const;
  /// Sets the value from text a person typed: through OnSetText, else checked against EditMask.
  void SetText(const AnsiString& Value);
  /// Value put into EditMask's picture (case changed, literals as the mask keeps them); raises
  /// when a position refuses its character or a required one is left blank.
  AnsiString MaskedText(const AnsiString& Value) const;
  void Clear();
  /// Copies the value of Source (a TVarRec argument).
  void AssignValue(const TVarRec& Value);
  /// Calls OnValidate and checks the value; the dataset calls it before storing a new value.
  /// While OnValidate runs, the field reads as the value being stored.
  virtual void Validate(const Variant& Value);
  void FocusControl();
  /// Whether C may be typed into the field: in ValidChars when code set them, else what the
  /// field's kind of value takes.
  bool IsValidChar(char C) const { return FValidChars ? (*FValidChars)[Byte(C)] : AcceptsChar(C); }
  std::bitset<256> ValidChars() const;
  void SetValidChars(const std::bitset<256>& Value) { FValidChars = Value; }

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

  // The dataset's side.
  /// Reads the stored value of the active record; false when it is null.
  bool GetData(Variant& Value) const;
  /// The stored value in place (nullptr when it is null): the typed getters read through it.
  const Variant* DataRef() const;
  /// Stores a value into the active record (Null clears it).
  void SetData(const Variant& Value);
  void Bind(bool Binding);
  virtual TVarType NativeType() const { return varVariant; }

protected:
  /// The characters the field's kind of value takes.
  virtual bool AcceptsChar(char) const { return true; }
  virtual Integer GetDefaultWidth() const { return 10; }
  virtual Variant GetAsVariant() const;
  virtual AnsiString GetAsString() const;
  virtual Integer GetAsInteger() const;
  virtual Int64 GetAsLargeInt() const { return GetAsInteger(); }
  virtual double GetAsFloat() const;
  virtual Currency GetAsCurrency() const { return Currency(GetAsFloat()); }
  virtual bool GetAsBoolean() const;
  virtual TDateTime GetAsDateTime() const;
  virtual TBcd GetAsBCD() const;
  virtual TSQLTimeStamp GetAsSQLTimeStamp() const;
  virtual void SetAsStringImpl(const AnsiString& Value);
  virtual void SetAsIntegerImpl(Integer Value);
  virtual void SetAsLargeIntImpl(Int64 Value) { SetAsIntegerImpl(Integer(Value)); }
  virtual void SetAsFloatImpl(double Value);
  virtual void SetAsCurrencyImpl(Currency Value) { SetAsFloatImpl(Value.ToDouble()); }
  virtual void SetAsBooleanImpl(bool Value);
  virtual void SetAsDateTimeImpl(TDateTime Value);
  virtual void SetAsBCDImpl(const TBcd& Value);
  virtual void SetAsSQLTimeStampImpl(const TSQLTimeStamp& Value);
  virtual void SetVarValue(const Variant& Value);
  /// The text of the value: for display (DisplayFormat) or for editing.
  virtual AnsiString GetText(bool) const { return GetAsString(); }
  [[noreturn]] void AccessError(std::string_view TypeName) const;
  [[noreturn]] void RangeError(const AnsiString& Value, const AnsiString& Min, const AnsiString& Max) const;
  void SetDataType(TFieldType Value) { FDataType = Value; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TDataSet;
  friend class TFields;
  friend class TFieldDef;
  friend class TObjectField;
  void Leave();
  /// Whether a width was given (else the data type's own is read).
  bool DisplayWidthGiven() const { return FDisplayWidth > 0; }
  TDataSet* FDataSet = nullptr;
  AnsiString FFieldName, FDisplayLabel, FEditMask, FDefaultExpression, FCustomConstraint, FConstraintErrorMessage,
      FAttributeSet, FOrigin;
  AnsiString FKeyFields, FLookupKeyFields, FLookupResultField;
  TDataSet* FLookupDataSet = nullptr;
  TObjectField* FParentField = nullptr;
  std::optional<std::bitset<256>> FValidChars;
  bool FLookupCache = false;
  const Variant* FValidating = nullptr;  // the value being stored, while OnValidate runs
  std::unique_ptr<TLookupList> FLookupList;
  TFieldType FDataType = ftUnknown;
  TFieldKind FFieldKind = fkData;
  TProviderFlags FProviderFlags{pfInWhere, pfInUpdate};
  Integer FFieldNo = 0;
  Integer FOffset = -1;
  Integer FSize = 0;
  Integer FDisplayWidth = 0;
  bool FRequired = false;
  bool FReadOnly = false;
  bool FVisible = true;
};

class TStringField : public TField {
  QW_CLASS(TStringField, TField)
public:
  explicit TStringField(TComponent* AOwner);
  bool FixedChar() const { return FFixedChar; }
  void SetFixedChar(bool Value) { FFixedChar = Value; }
  TVarType NativeType() const override { return varString; }
  Integer DataSize() const override { return Size() + 1; }

protected:
  Integer GetDefaultWidth() const override { return Size(); }
  Variant GetAsVariant() const override;
  AnsiString GetAsString() const override;
  Integer GetAsInteger() const override;
  double GetAsFloat() const override;
  bool GetAsBoolean() const override;
  TDateTime GetAsDateTime() const override;
  void SetAsStringImpl(const AnsiString& Value) override;
  void SetAsIntegerImpl(Integer Value) override;
  void SetAsFloatImpl(double Value) override;
  void SetAsBooleanImpl(bool Value) override;
  void SetAsDateTimeImpl(TDateTime Value) override;
  void SetVarValue(const Variant& Value) override;

private:
  bool FFixedChar = false;
};

class TWideStringField : public TStringField {
  QW_CLASS(TWideStringField, TStringField)
public:
  explicit TWideStringField(TComponent* AOwner);
  Integer DataSize() const override { return (Size() + 1) * 2; }
};

class TGuidField : public TStringField {
  QW_CLASS(TGuidField, TStringField)
public:
  explicit TGuidField(TComponent* AOwner);
};

/// A field of numbers: DisplayFormat and EditFormat are FormatFloat pictures.
class TNumericField : public TField {
  QW_CLASS(TNumericField, TField)
public:
  explicit TNumericField(TComponent* AOwner);
  const AnsiString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const AnsiString& Value) { FDisplayFormat = Value; }
  const AnsiString& EditFormat() const { return FEditFormat; }
  void SetEditFormat(const AnsiString& Value) { FEditFormat = Value; }

protected:
  bool AcceptsChar(char C) const override;
  AnsiString GetText(bool ForDisplay) const override;

private:
  AnsiString FDisplayFormat, FEditFormat;
};

class TIntegerField : public TNumericField {
  QW_CLASS(TIntegerField, TNumericField)
public:
  explicit TIntegerField(TComponent* AOwner);
  Integer MinValue() const { return FMinValue; }
  void SetMinValue(Integer Value) { FMinValue = Value; }
  Integer MaxValue() const { return FMaxValue; }
  void SetMaxValue(Integer Value) { FMaxValue = Value; }
  TVarType NativeType() const override { return varInteger; }
  Integer DataSize() const override { return 4; }

protected:
  Variant GetAsVariant() const override;
  AnsiString GetAsString() const override;
  Integer GetAsInteger() const override;
  double GetAsFloat() const override;
  void SetAsStringImpl(const AnsiString& Value) override;
  void SetAsIntegerImpl(Integer Value) override;
  void SetAsFloatImpl(double Value) override;
  void SetAsLargeIntImpl(Int64 Value) override;
  void SetVarValue(const Variant& Value) override;
  /// The range the type itself allows.
  Int64 FLow = -2147483647 - 1, FHigh = 2147483647;
  void CheckRange(Int64 Value) const;

private:
  Integer FMinValue = 0, FMaxValue = 0;
};

class TSmallintField : public TIntegerField {
  QW_CLASS(TSmallintField, TIntegerField)
public:
  explicit TSmallintField(TComponent* AOwner);
  Integer DataSize() const override { return 2; }
};
class TWordField : public TIntegerField {
  QW_CLASS(TWordField, TIntegerField)
public:
  explicit TWordField(TComponent* AOwner);
  Integer DataSize() const override { return 2; }
};
class TAutoIncField : public TIntegerField {
  QW_CLASS(TAutoIncField, TIntegerField)
public:
  explicit TAutoIncField(TComponent* AOwner);
};

class TLargeintField : public TNumericField {
  QW_CLASS(TLargeintField, TNumericField)
public:
  explicit TLargeintField(TComponent* AOwner);
  TVarType NativeType() const override { return varInt64; }
  Integer DataSize() const override { return 8; }

protected:
  Variant GetAsVariant() const override;
  AnsiString GetAsString() const override;
  Integer GetAsInteger() const override;
  Int64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  void SetAsStringImpl(const AnsiString& Value) override;
  void SetAsIntegerImpl(Integer Value) override { SetAsLargeIntImpl(Value); }
  void SetAsLargeIntImpl(Int64 Value) override;
  void SetAsFloatImpl(double Value) override;
  void SetVarValue(const Variant& Value) override;
};

class TFloatField : public TNumericField {
  QW_CLASS(TFloatField, TNumericField)
public:
  explicit TFloatField(TComponent* AOwner);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double Value) { FMinValue = Value; }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value) { FMaxValue = Value; }
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value) { FPrecision = Value; }
  bool IsCurrency() const { return FCurrency; }
  void SetCurrency(bool Value) { FCurrency = Value; }
  TVarType NativeType() const override { return varDouble; }
  Integer DataSize() const override { return 8; }

protected:
  Variant GetAsVariant() const override;
  AnsiString GetAsString() const override;
  Integer GetAsInteger() const override;
  double GetAsFloat() const override;
  void SetAsStringImpl(const AnsiString& Value) override;
  void SetAsIntegerImpl(Integer Value) override { SetAsFloatImpl(Value); }
  void SetAsFloatImpl(double Value) override;
  void SetVarValue(const Variant& Value) override;
  AnsiString GetText(bool ForDisplay) const override;

private:
  double FMinValue = 0, FMaxValue = 0;
  Integer FPrecision = 15;
  bool FCurrency = false;
};

class TCurrencyField : public TFloatField {
  QW_CLASS(TCurrencyField, TFloatField)
public:
  explicit TCurrencyField(TComponent* AOwner);
};

/// A decimal of up to four places kept as a Currency.
class TBCDField : public TNumericField {
  QW_CLASS(TBCDField, TNumericField)
public:
  explicit TBCDField(TComponent* AOwner);
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value) { FPrecision = Value; }
  bool IsCurrency() const { return FCurrency; }
  void SetCurrency(bool Value) { FCurrency = Value; }
  TVarType NativeType() const override { return varCurrency; }
  Integer DataSize() const override { return 34; }

protected:
  Variant GetAsVariant() const override;
  AnsiString GetAsString() const override;
  Integer GetAsInteger() const override;
  double GetAsFloat() const override;
  Currency GetAsCurrency() const override;
  TBcd GetAsBCD() const override;
  void SetAsStringImpl(const AnsiString& Value) override;
  void SetAsIntegerImpl(Integer Value) override { SetAsCurrencyImpl(Currency(Value)); }
  void SetAsFloatImpl(double Value) override { SetAsCurrencyImpl(Currency(Value)); }
  void SetAsCurrencyImpl(Currency Value) override;
  void SetAsBCDImpl(const TBcd& Value) override { SetAsCurrencyImpl(BcdToCurr(Value)); }
  void SetVarValue(const Variant& Value) override;
  AnsiString GetText(bool ForDisplay) const override;

private:
  Integer FPrecision = 18;
  bool FCurrency = false;
};

/// A decimal of up to 64 digits, kept as its exact text.
class TFMTBCDField : public TNumericField {
  QW_CLASS(TFMTBCDField, TNumericField)
public:
  explicit TFMTBCDField(TComponent* AOwner);
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value) { FPrecision = Value; }
  TVarType NativeType() const override { return varString; }
  Integer DataSize() const override { return 34; }

protected:
  Variant GetAsVariant() const override;
  AnsiString GetAsString() const override;
  Integer GetAsInteger() const override;
  double GetAsFloat() const override;
  Currency GetAsCurrency() const override;
  TBcd GetAsBCD() const override;
  void SetAsStringImpl(const AnsiString& Value) override;
  void SetAsIntegerImpl(Integer Value) override { SetAsBCDImpl(IntegerToBcd(Value)); }
  void SetAsFloatImpl(double Value) override { SetAsBCDImpl(DoubleToBcd(Value)); }
  void SetAsCurrencyImpl(Currency Value) override { SetAsBCDImpl(CurrToBcd(Value)); }
  void SetAsBCDImpl(const TBcd& Value) override;
  void SetVarValue(const Variant& Value) override;
  AnsiString GetText(bool ForDisplay) const override;

private:
  Integer FPrecision = 15;
};

class TBooleanField : public TField {
  QW_CLASS(TBooleanField, TField)
public:
  explicit TBooleanField(TComponent* AOwner);
  /// The texts of True and False, "True;False" unless set.
  const AnsiString& DisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(const AnsiString& Value);
  TVarType NativeType() const override { return varBoolean; }
  Integer DataSize() const override { return 2; }

protected:
  Variant GetAsVariant() const override;
  AnsiString GetAsString() const override;
  bool GetAsBoolean() const override;
  Integer GetAsInteger() const override { return GetAsBoolean() ? 1 : 0; }
  void SetAsStringImpl(const AnsiString& Value) override;
  void SetAsBooleanImpl(bool Value) override;
  void SetAsIntegerImpl(Integer Value) override { SetAsBooleanImpl(Value != 0); }
  void SetVarValue(const Variant& Value) override;

private:
  bool DisplayValuesGiven() const { return FDisplayValues != "True;False"; }
  AnsiString FDisplayValues = "True;False", FTrue = "True", FFalse = "False";
};

/// Dates and times; DisplayFormat is a FormatDateTime picture.
class TDateTimeField : public TField {
  QW_CLASS(TDateTimeField, TField)
public:
  explicit TDateTimeField(TComponent* AOwner);
  const AnsiString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const AnsiString& Value) { FDisplayFormat = Value; }
  TVarType NativeType() const override { return varDate; }
  Integer DataSize() const override { return 8; }

protected:
  Variant GetAsVariant() const override;
  AnsiString GetAsString() const override { return IsNull() ? AnsiString() : GetText(true); }
  double GetAsFloat() const override { return GetAsDateTime(); }
  TDateTime GetAsDateTime() const override;
  TSQLTimeStamp GetAsSQLTimeStamp() const override { return DateTimeToSQLTimeStamp(GetAsDateTime()); }
  void SetAsStringImpl(const AnsiString& Value) override;
  void SetAsFloatImpl(double Value) override { SetAsDateTimeImpl(Value); }
  void SetAsDateTimeImpl(TDateTime Value) override;
  void SetAsSQLTimeStampImpl(const TSQLTimeStamp& Value) override;
  void SetVarValue(const Variant& Value) override;
  AnsiString GetText(bool ForDisplay) const override;
  /// The picture used when DisplayFormat is empty.
  virtual AnsiString DefaultFormat() const { return "c"; }
  /// The part of a value the field keeps.
  virtual TDateTime Normalize(TDateTime Value) const { return Value; }

private:
  AnsiString FDisplayFormat;
};

class TDateField : public TDateTimeField {
  QW_CLASS(TDateField, TDateTimeField)
public:
  explicit TDateField(TComponent* AOwner);
  Integer DataSize() const override { return 4; }

protected:
  AnsiString DefaultFormat() const override { return "ddddd"; }
  TDateTime Normalize(TDateTime Value) const override;
};

class TTimeField : public TDateTimeField {
  QW_CLASS(TTimeField, TDateTimeField)
public:
  explicit TTimeField(TComponent* AOwner);
  Integer DataSize() const override { return 4; }

protected:
  AnsiString DefaultFormat() const override { return "tt"; }
  TDateTime Normalize(TDateTime Value) const override;
};

class TSQLTimeStampField : public TDateTimeField {
  QW_CLASS(TSQLTimeStampField, TDateTimeField)
public:
  explicit TSQLTimeStampField(TComponent* AOwner);
  Integer DataSize() const override { return 16; }
};

/// Bytes of a fixed (TBytesField) or varying (TVarBytesField) length, held in a string.
class TBinaryField : public TField {
  QW_CLASS(TBinaryField, TField)
public:
  explicit TBinaryField(TComponent* AOwner);
  TVarType NativeType() const override { return varString; }

protected:
  Variant GetAsVariant() const override;
  AnsiString GetAsString() const override;
  void SetAsStringImpl(const AnsiString& Value) override;
  void SetVarValue(const Variant& Value) override;
};
class TBytesField : public TBinaryField {
  QW_CLASS(TBytesField, TBinaryField)
public:
  explicit TBytesField(TComponent* AOwner);
};
class TVarBytesField : public TBytesField {
  QW_CLASS(TVarBytesField, TBytesField)
public:
  explicit TVarBytesField(TComponent* AOwner);
};

/// Binary data of any length.
class TBlobField : public TField {
  QW_CLASS(TBlobField, TField)
public:
  explicit TBlobField(TComponent* AOwner);
  bool IsBlob() const override { return true; }
  Integer BlobSize() const;
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool Transliterate() const { return FTransliterate; }
  void SetTransliterate(bool Value) { FTransliterate = Value; }
  TFieldType BlobType() const { return DataType(); }
  void SetBlobType(TFieldType Value) { SetDataType(Value); }
  void LoadFromFile(std::string_view FileName);
  void SaveToFile(std::string_view FileName);
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  TVarType NativeType() const override { return varString; }

protected:
  Variant GetAsVariant() const override;
  AnsiString GetAsString() const override;
  void SetAsStringImpl(const AnsiString& Value) override;
  void SetVarValue(const Variant& Value) override;
  AnsiString GetText(bool ForDisplay) const override;

private:
  bool FModified = false;
  bool FTransliterate = false;
};
class TMemoField : public TBlobField {
  QW_CLASS(TMemoField, TBlobField)
public:
  explicit TMemoField(TComponent* AOwner);

protected:
  AnsiString GetText(bool ForDisplay) const override;
};
class TWideMemoField : public TBlobField {
  QW_CLASS(TWideMemoField, TBlobField)
public:
  explicit TWideMemoField(TComponent* AOwner);

protected:
  AnsiString GetText(bool ForDisplay) const override;
};
class TGraphicField : public TBlobField {
  QW_CLASS(TGraphicField, TBlobField)
public:
  explicit TGraphicField(TComponent* AOwner);
};

/// Any Variant value.
class TVariantField : public TField {
  QW_CLASS(TVariantField, TField)
public:
  explicit TVariantField(TComponent* AOwner);
};
class TInterfaceField : public TField {
  QW_CLASS(TInterfaceField, TField)
public:
  explicit TInterfaceField(TComponent* AOwner);
};
class TIDispatchField : public TInterfaceField {
  QW_CLASS(TIDispatchField, TInterfaceField)
public:
  explicit TIDispatchField(TComponent* AOwner);
};

/// The value of an aggregate of a client dataset over its records.
class TAggregateField : public TField {
  QW_CLASS(TAggregateField, TField)
public:
  explicit TAggregateField(TComponent* AOwner);
  const AnsiString& Expression() const { return FExpression; }
  void SetExpression(const AnsiString& Value) { FExpression = Value; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  const AnsiString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const AnsiString& Value) { FDisplayFormat = Value; }
  TFieldType ResultType() const { return FResultType; }
  void SetResultType(TFieldType Value) { FResultType = Value; }
  void* Handle() const { return FHandle; }
  void SetHandle(void* Value) { FHandle = Value; }

protected:
  Variant GetAsVariant() const override;
  AnsiString GetText(bool ForDisplay) const override;

private:
  AnsiString FExpression, FDisplayFormat;
  TFieldType FResultType = ftUnknown;
  void* FHandle = nullptr;
  bool FActive = false;
};

/// Fields made of fields (abstract data types, arrays, references, nested datasets). The
/// in-memory datasets here store none; they are declared for the classes scripts name.
class TObjectField : public TField {
  QW_CLASS(TObjectField, TField)
public:
  explicit TObjectField(TComponent* AOwner);
  ~TObjectField() override;
  TFields* Fields() const { return FFields.get(); }
  Integer FieldCount() const;
  bool UnNamed() const { return false; }
  Variant FieldValues(Integer Index) const;
  void SetFieldValues(Integer Index, const Variant& Value);

private:
  std::unique_ptr<TFields> FFields;
};
class TADTField : public TObjectField {
  QW_CLASS(TADTField, TObjectField)
public:
  explicit TADTField(TComponent* AOwner);
};
class TArrayField : public TObjectField {
  QW_CLASS(TArrayField, TObjectField)
public:
  explicit TArrayField(TComponent* AOwner);
};
/// A field whose value is a dataset: the nested dataset linked to it (a client dataset whose
/// DataSetField it is) shows the records of the master's active record and writes its changes
/// back into the field. The value is the nested records' data packet.
class TDataSetField : public TObjectField {
  QW_CLASS(TDataSetField, TObjectField)
public:
  explicit TDataSetField(TComponent* AOwner);
  ~TDataSetField() override;
  TDataSet* NestedDataSet() const { return FNested; }

protected:
  AnsiString GetText(bool ForDisplay) const override;

private:
  friend class TDataSet;
  TDataSet* FNested = nullptr;
};
class TReferenceField : public TDataSetField {
  QW_CLASS(TReferenceField, TDataSetField)
public:
  explicit TReferenceField(TComponent* AOwner);
};

/// The fields of a dataset in their order.
class TFields : public TObject {
  QW_CLASS(TFields, TObject)
public:
  explicit TFields(TDataSet* ADataSet);
  ~TFields() override;
  TDataSet* DataSet() const { return FDataSet; }
  /// The dataset has been freed (fields a script made for it): they and their fields refuse
  /// from then on.
  void OwnerFreed();
  Integer Count() const { return Integer(FList.size()); }
  /// The field at Index; EListError for an index out of bounds.
  TField* Fields(Integer Index) const;
  void SetFields(Integer Index, TField* Value);
  void Add(TField* Field);
  void Remove(TField* Field);
  void Clear();
  TField* FindField(std::string_view FieldName) const;
  /// FindField, raising "Field 'X' not found" when there is none.
  TField* FieldByName(std::string_view FieldName) const;
  TField* FieldByNumber(Integer FieldNo) const;
  Integer IndexOf(const TField* Field) const;
  void GetFieldNames(TStrings* List) const;
  /// Raises "Field name missing" or "Duplicate field name 'X'".
  void CheckFieldName(std::string_view FieldName) const;
  void CheckFieldNames(std::string_view FieldNames) const;
  void SetFieldIndex(TField* Field, Integer Value);
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

private:
  TOwnerRef<TDataSet, EDatabaseError> FDataSet;
  std::vector<TField*> FList;
  /// The first field of each name, by FieldNameKey; kept as fields are added, made again after
  /// any other change (FNamesValid false, or a field renamed anywhere since FNamesAt).
  mutable std::unordered_map<AnsiString, TField*> FByName;
  mutable bool FNamesValid = false;
  mutable UInt64 FNamesAt = 0;
};

/// Enumerates the fields of a TFields.
class TFieldsEnumerator : public TObject {
  QW_CLASS(TFieldsEnumerator, TObject)
public:
  explicit TFieldsEnumerator(TFields* AFields) : FFields(AFields) {}
  TField* GetCurrent() const { return FFields->Fields(FIndex); }
  bool MoveNext() { return ++FIndex < FFields->Count(); }

private:
  TFields* FFields;
  Integer FIndex = -1;
};

/// The keys and values a lookup field caches.
class TLookupList : public TObject {
  QW_CLASS(TLookupList, TObject)
public:
  void Add(const Variant& AKey, const Variant& AValue) { FList.push_back({AKey, AValue}); }
  void Clear() { FList.clear(); }
  /// The value of the key (Null when it is not in the list).
  Variant ValueOfKey(const Variant& AKey) const;

private:
  struct TEntry {
    Variant Key, Value;
  };
  std::vector<TEntry> FList;
};

// ---- Parameters

/// A value handed to a command: name, type, direction and value.
class TParam : public TCollectionItem {
  QW_CLASS(TParam, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  TParam(TParams* AParams, TParamType AParamType);
  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& Value) { FName = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType Value) { FParamType = Value; }
  bool Bound() const { return FBound; }
  void SetBound(bool Value) { FBound = Value; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value) { FPrecision = Value; }
  Integer NumericScale() const { return FNumericScale; }
  void SetNumericScale(Integer Value) { FNumericScale = Value; }
  bool IsNull() const { return VarIsNull(FData) || VarIsEmpty(FData); }
  const Variant& Value() const { return FData; }
  void SetValue(const Variant& Value);
  AnsiString AsString() const { return IsNull() ? AnsiString() : VarToStr(FData); }
  void SetAsString(const AnsiString& V) { SetTyped(ftString, V); }
  Integer AsInteger() const { return IsNull() ? 0 : FData.AsInteger(); }
  void SetAsInteger(Integer V) { SetTyped(ftInteger, V); }
  void SetAsSmallInt(Integer V) { SetTyped(ftSmallint, V); }
  void SetAsWord(Integer V) { SetTyped(ftWord, V); }
  double AsFloat() const { return IsNull() ? 0 : FData.AsDouble(); }
  void SetAsFloat(double V) { SetTyped(ftFloat, V); }
  Currency AsCurrency() const { return IsNull() ? Currency() : FData.AsCurrency(); }
  void SetAsCurrency(Currency V) { SetTyped(ftCurrency, V.ToDouble()); }
  void SetAsBCD(Currency V) { SetTyped(ftBCD, V); }
  TBcd AsFMTBCD() const { return IsNull() ? TBcd() : StrToBcd(VarToStr(FData)); }
  void SetAsFMTBCD(const TBcd& V) { SetTyped(ftFMTBcd, BcdToStr(V)); }
  bool AsBoolean() const { return !IsNull() && FData.AsBoolean(); }
  void SetAsBoolean(bool V) { SetTyped(ftBoolean, V); }
  TDateTime AsDateTime() const { return IsNull() ? 0 : FData.AsDateTime(); }
  void SetAsDateTime(TDateTime V) { SetTyped(ftDateTime, VarFromDateTime(V)); }
  void SetAsDate(TDateTime V) { SetTyped(ftDate, VarFromDateTime(V)); }
  void SetAsTime(TDateTime V) { SetTyped(ftTime, VarFromDateTime(V)); }
  TSQLTimeStamp AsSQLTimeStamp() const { return DateTimeToSQLTimeStamp(AsDateTime()); }
  void SetAsSQLTimeStamp(const TSQLTimeStamp& V) { SetTyped(ftTimeStamp, VarFromDateTime(SQLTimeStampToDateTime(V))); }
  void SetAsMemo(const AnsiString& V) { SetTyped(ftMemo, V); }
  void SetAsBlob(const TBlobData& V) { SetTyped(ftBlob, V); }
  WideString AsWideString() const { return Utf8ToWide(AsString()); }
  void SetAsWideString(const WideString& V) { SetTyped(ftWideString, WideToUtf8(V)); }
  /// The value as the native interface passes it: its text.
  AnsiString NativeStr() const { return AsString(); }
  void SetNativeStr(const AnsiString& V) { SetValue(V); }
  /// The bytes the value takes in a record buffer of its data type (a string's with its
  /// terminator); 0 for an unknown type.
  Integer GetDataSize() const;
  /// The stream's (or file's) bytes from its position on as a value of BlobType.
  void LoadFromStream(TStream* Stream, TFieldType BlobType);
  void LoadFromFile(std::string_view FileName, TFieldType BlobType);
  AnsiString Text() const { return AsString(); }
  void SetText(const AnsiString& V) { SetValue(V); }
  void Clear() { FData = Null(); }
  /// Copies the field's type and value (AssignFieldValue: the value only, the type kept).
  void AssignField(TField* Field);
  void AssignFieldValue(TField* Field, const Variant& Value);
  void Assign(TPersistent* Source) override;

protected:
  AnsiString GetDisplayName() override { return FName; }

private:
  void SetTyped(TFieldType Type, const Variant& V);
  AnsiString FName;
  Variant FData = Null();
  TFieldType FDataType = ftUnknown;
  TParamType FParamType = ptUnknown;
  Integer FSize = 0, FPrecision = 0, FNumericScale = 0;
  bool FBound = false;
};

class TParams : public TCollection {
  QW_CLASS(TParams, TCollection)
public:
  explicit TParams(TPersistent* Owner = nullptr);
  /// The owner has been freed (parameters a script made for it): they have none from then on.
  void OwnerFreed() { FOwner = nullptr; }
  TParam* Items(Integer Index) const { return static_cast<TParam*>(TCollection::Items(Index)); }
  TParam* CreateParam(TFieldType FldType, std::string_view ParamName, TParamType ParamType);
  void AddParam(TParam* Value);
  void RemoveParam(TParam* Value);
  TParam* FindParam(std::string_view Value) const;
  /// FindParam, raising "Parameter 'X' not found" when there is none.
  TParam* ParamByName(std::string_view Value) const;
  /// Copies the values of the parameters of the same names in Value.
  void AssignValues(TParams* Value);
  bool IsEqual(TParams* Value) const;
  /// The parameters named in SQL (":Name", or ":"Name"" quoted) as "?"; with DoCreate, a
  /// parameter for each name. Quoted text and doubled colons are left alone.
  AnsiString ParseSQL(std::string_view SQL, bool DoCreate);
  Variant ParamValues(std::string_view ParamName) const;
  void SetParamValues(std::string_view ParamName, const Variant& Value);
  void GetParamList(TList* List, std::string_view ParamNames) const;
  TPersistent* GetOwner() override { return FOwner; }

private:
  TPersistent* FOwner;
};

// ---- Data sources and links

/// Connects data-aware controls with a dataset: its links hear of every change.
class TDataSource : public TComponent {
  QW_CLASS(TDataSource, TComponent)
public:
  explicit TDataSource(TComponent* AOwner);
  ~TDataSource() override;
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool AutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool Value) { FAutoEdit = Value; }
  TDataSetState State() const { return FState; }
  /// Puts the dataset into edit mode when AutoEdit allows.
  void Edit();
  bool IsLinkedTo(TDataSet* ADataSet) const;

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent Event, NativeInt Info);
  void NotifyLinks(TDataEvent Event, NativeInt Info);
  void UpdateState();
  void AddDataLink(TDataLink* Link);
  void RemoveDataLink(TDataLink* Link);
  TDataSet* FDataSet = nullptr;
  std::vector<TDataLink*> FDataLinks;
  TDataSetState FState = dsInactive;
  bool FEnabled = true;
  bool FAutoEdit = true;
};

/// What a data-aware control or a detail dataset holds to hear of a data source's changes. Its
/// window of BufferCount records (ActiveRecord the current one) is the dataset's buffers.
class TDataLink : public TPersistent {
  QW_CLASS(TDataLink, TPersistent)
public:
  TDataLink();
  ~TDataLink() override;
  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  bool DataSourceFixed() const { return FDataSourceFixed; }
  void SetDataSourceFixed(bool Value) { FDataSourceFixed = Value; }
  TDataSet* DataSet() const;
  bool Active() const { return FActive; }
  bool Editing() const { return FEditing; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  Integer ActiveRecord() const;
  void SetActiveRecord(Integer Value);
  Integer BufferCount() const { return FBufferCount; }
  void SetBufferCount(Integer Value);
  Integer RecordCount() const;
  bool BOF() const;
  bool Eof() const;
  /// Puts the dataset into edit mode (when the source allows); answers Editing.
  bool Edit();
  /// Asks the control to write its value back (UpdateData).
  void UpdateRecord();
  Integer MoveBy(Integer Distance);
  bool ExecuteAction(TObject*) { return false; }
  bool UpdateAction(TObject*) { return false; }

protected:
  friend class TDataSource;
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataEvent(TDataEvent Event, NativeInt Info);
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(Integer) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField**) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField*) {}
  virtual void UpdateData() {}
  /// Reads the dataset's state: active, editing, the window of records.
  void UpdateState();

private:
  void SetActive(bool Value);
  void SetEditing(bool Value);
  TDataSource* FDataSource = nullptr;
  Integer FFirstRecord = 0;
  Integer FBufferCount = 1;
  bool FActive = false;
  bool FEditing = false;
  bool FReadOnly = false;
  bool FUpdating = false;
  bool FDataSourceFixed = false;
};

/// A link whose owner is a detail dataset.
class TDetailDataLink : public TDataLink {
  QW_CLASS(TDetailDataLink, TDataLink)
public:
  virtual TDataSet* GetDetailDataSet() const { return nullptr; }
  TDataSet* DetailDataSet() const { return GetDetailDataSet(); }
};

/// The link of a detail dataset to its master: FieldNames (semicolon-separated) are the master's
/// fields whose values select the detail records; OnMasterChange runs when they change.
class TMasterDataLink : public TDetailDataLink {
  QW_CLASS(TMasterDataLink, TDetailDataLink)
public:
  explicit TMasterDataLink(TDataSet* ADataSet);
  const AnsiString& FieldNames() const { return FFieldNames; }
  void SetFieldNames(const AnsiString& Value);
  /// The master's fields, TField pointers (empty while the master is inactive).
  TList* Fields() const { return &FFields; }
  TField* Field(Integer Index) const { return static_cast<TField*>(FFields.Get(Index)); }
  TDataSet* GetDetailDataSet() const override { return FDataSet; }
  /// The detail dataset has been freed (a link a script made for it): it refuses from then on.
  void OwnerFreed() { FDataSet.Release(); }
  std::function<void()> OnMasterChange;
  std::function<void()> OnMasterDisable;

protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;

private:
  void UpdateFields();
  TOwnerRef<TDataSet, EDatabaseError> FDataSet;
  AnsiString FFieldNames;
  mutable TList FFields;
};

// ---- Datasets

/// One record as the dataset's buffers hold it: a value per field slot (the stored fields first,
/// then the calculated and lookup ones) and what the descendant keeps to find it again.
struct TRecordBuffer {
  std::vector<Variant> Values;
  Int64 Bookmark = 0;
  TBookmarkFlag BookmarkFlag = bfCurrent;
  Integer RecNo = 0;
  TUpdateStatus Status = usUnmodified;
};

/// What a provider asks of the dataset it reads and resolves to; every dataset answers it with its
/// own PS methods. Command text, key fields, quote character and table name are 8-bit strings here.
struct IProviderSupport : IInterface {
  static constexpr GUID IID{"{7AF8F684-0660-47B5-A1B3-E168D2ACB908}"};
  virtual void PSEndTransaction(bool Commit) = 0;
  virtual void PSExecute() = 0;
  virtual Integer PSExecuteStatement(const AnsiString& ASQL, TParams* AParams) = 0;
  virtual void PSGetAttributes(TList* List) = 0;
  virtual AnsiString PSGetCommandText() = 0;
  virtual TPSCommandType PSGetCommandType() = 0;
  virtual TIndexDef* PSGetDefaultOrder() = 0;
  virtual AnsiString PSGetKeyFields() = 0;
  virtual TParams* PSGetParams() = 0;
  virtual AnsiString PSGetQuoteChar() = 0;
  virtual AnsiString PSGetTableName() = 0;
  virtual TIndexDefs* PSGetIndexDefs(TIndexOptions IndexTypes) = 0;
  virtual EUpdateError* PSGetUpdateException(Exception* E, EUpdateError* Prev) = 0;
  virtual bool PSInTransaction() = 0;
  virtual bool PSIsSQLBased() = 0;
  virtual bool PSIsSQLSupported() = 0;
  virtual void PSReset() = 0;
  virtual void PSSetParams(TParams* AParams) = 0;
  virtual void PSSetCommandText(const AnsiString& CommandText) = 0;
  virtual void PSStartTransaction() = 0;
  virtual bool PSUpdateRecord(TUpdateKind UpdateKind, TDataSet* Delta) = 0;
};
/// IProviderSupport with those texts as wide strings.
struct IProviderSupport2 : IInterface {
  static constexpr GUID IID{"{BA98319B-A3FD-4A6A-AC15-FAD83C28E253}"};
  virtual void PSEndTransaction(bool Commit) = 0;
  virtual void PSExecute() = 0;
  virtual Integer PSExecuteStatement(const WideString& ASQL, TParams* AParams) = 0;
  virtual void PSGetAttributes(TList* List) = 0;
  virtual WideString PSGetCommandText() = 0;
  virtual TPSCommandType PSGetCommandType() = 0;
  virtual TIndexDef* PSGetDefaultOrder() = 0;
  virtual WideString PSGetKeyFields() = 0;
  virtual TParams* PSGetParams() = 0;
  virtual WideString PSGetQuoteChar() = 0;
  virtual WideString PSGetTableName() = 0;
  virtual TIndexDefs* PSGetIndexDefs(TIndexOptions IndexTypes) = 0;
  virtual EUpdateError* PSGetUpdateException(Exception* E, EUpdateError* Prev) = 0;
  virtual bool PSInTransaction() = 0;
  virtual bool PSIsSQLBased() = 0;
  virtual bool PSIsSQLSupported() = 0;
  virtual void PSReset() = 0;
  virtual void PSSetParams(TParams* AParams) = 0;
  virtual void PSSetCommandText(const WideString& CommandText) = 0;
  virtual void PSStartTransaction() = 0;
  virtual bool PSUpdateRecord(TUpdateKind UpdateKind, TDataSet* Delta) = 0;
};

/// A set of records with a cursor: the class library's dataset. Descendants store the records.
class TCheckConstraints;

/// What a blob stream holds to hear its field and the field's dataset go (a stream is no
/// component): when either is freed, the stream's pointer to its field becomes nil.
class TBlobFieldLink : public TComponent {
public:
  explicit TBlobFieldLink(TBlobField*& Field);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TBlobField*& FField;
};

/// A blob field's bytes as a stream (what a dataset's CreateBlobStream answers): read from the
/// field when it opens (empty for bmWrite, which replaces the value); every write, and Truncate
/// at the position, stores the bytes back into the record being edited. Once the field or its
/// dataset is freed the stream refuses to store (EDatabaseError); its bytes stay readable.
class TClientBlobStream : public TMemoryStream {
  QW_CLASS(TClientBlobStream, TMemoryStream)
public:
  TClientBlobStream(TBlobField* Field, TBlobStreamMode Mode);
  ~TClientBlobStream() override;
  Integer Write(const void* Buffer, Integer Count) override;
  void SetSize(Int64 NewSize) override;
  void Truncate();

private:
  void Store();
  TBlobField* FField;
  TBlobStreamMode FMode;
  std::unique_ptr<TBlobFieldLink> FLink;
};

class TDataSet : public TComponent {
  QW_CLASS(TDataSet, TComponent)
public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  // State
  bool Active() const { return FState != dsInactive && FState != dsOpening; }
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return FState; }
  bool Modified() const { return FModified; }
  bool CanModify() const { return GetCanModify(); }
  bool IsEmpty() const { return Active() && FRecordCount == 0 && FState != dsInsert; }
  bool BOF() const { return FBOF; }
  bool Eof() const { return FEOF; }
  bool Found() const { return FFound; }
  bool IsUniDirectional() const { return false; }
  bool DefaultFields() const { return FDefaultFields; }
  bool AutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }
  bool ObjectView() const { return FObjectView; }
  void SetObjectView(bool Value) { FObjectView = Value; }
  bool SparseArrays() const { return FSparseArrays; }
  void SetSparseArrays(bool Value) { FSparseArrays = Value; }
  Integer BlockReadSize() const { return FBlockReadSize; }
  void SetBlockReadSize(Integer Value) { FBlockReadSize = Value; }
  Word RecordSize() const { return Word(GetRecordSize()); }
  /// The designer working on the dataset (nullptr: none).
  TDataSetDesigner* Designer() const { return FDesigner; }

  // Fields
  TFields* Fields() const { return FFields.get(); }
  TFields* AggFields() const { return FAggFields.get(); }
  Integer FieldCount() const { return FFields->Count(); }
  TFieldDefs* FieldDefs() const { return FFieldDefs.get(); }
  /// The record-level constraints kept with the dataset (made on first use).
  TCheckConstraints* Constraints();
  void SetConstraints(TCheckConstraints* Value);
  void SetFieldDefs(TFieldDefs* Value);
  /// The fields and the definitions, nested ones included, as flat lists (made when first read).
  TFieldList* FieldList() const;
  TFieldDefList* FieldDefList() const;
  TField* FindField(std::string_view FieldName) const;
  /// FindField, raising "<dataset>: Field 'X' not found" when there is none.
  TField* FieldByName(std::string_view FieldName) const;
  void GetFieldNames(TStrings* List) const;
  /// The fields named in FieldNames (semicolon-separated); raises for a missing one.
  void GetFieldList(std::vector<TField*>& List, std::string_view FieldNames) const;
  /// The value of one field, or of several ("A;B") as a Variant array.
  Variant FieldValues(std::string_view FieldName) const;
  void SetFieldValues(std::string_view FieldName, const Variant& Value);
  void ClearFields();

  // Navigation
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  Integer MoveBy(Integer Distance);
  bool FindFirst();
  bool FindLast();
  bool FindNext();
  bool FindPrior();
  Integer RecordCount() const;
  /// The number of the active record from 1; -1 when the dataset cannot tell.
  Integer RecNo() const;
  void SetRecNo(Integer Value);
  void Refresh();
  void Resync(TResyncMode Mode);

  // Editing
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  /// Appends (or inserts) a record with Values field by field, and posts it.
  void AppendRecord(std::span<const Variant> Values);
  void InsertRecord(std::span<const Variant> Values);
  void SetFields(std::span<const Variant> Values);
  /// Posts or cancels an edit in progress and checks the dataset is open.
  void CheckBrowseMode();
  void UpdateRecord();
  TUpdateStatus UpdateStatus() const;

  // Bookmarks
  TBookmark Bookmark() const { return GetBookmark(); }
  void SetBookmark(const TBookmark& Value) { GotoBookmark(Value); }
  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& Value);
  void FreeBookmark(TBookmark&) {}
  virtual bool BookmarkValid(const TBookmark& Value) const;
  virtual Integer CompareBookmarks(const TBookmark& A, const TBookmark& B) const;

  // Searching
  /// Moves to the first record whose KeyFields equal KeyValues (a Variant array for several);
  /// answers whether one was found.
  virtual bool Locate(std::string_view KeyFields, const Variant& KeyValues, TLocateOptions Options);
  /// The ResultFields of the first record whose KeyFields equal KeyValues (Null: none), without
  /// moving the cursor.
  virtual Variant Lookup(std::string_view KeyFields, const Variant& KeyValues, std::string_view ResultFields);

  // Filters
  const AnsiString& Filter() const { return FFilterText; }
  void SetFilter(const AnsiString& Value);
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool Value);
  TFilterOptions FilterOptions() const { return FFilterOptions; }
  void SetFilterOptions(TFilterOptions Value);

  // Links
  TDataSource* DataSource() const { return GetDataSource(); }
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount != 0; }
  bool IsLinkedTo(TDataSource* DataSource) const;
  TDataSetField* DataSetField() const { return FDataSetField; }
  /// Makes this dataset the nested dataset of Value (nullptr: a dataset of its own again).
  void SetDataSetField(TDataSetField* Value);
  void GetDetailDataSets(TList* List) const;
  void GetDetailLinkFields(std::vector<TField*>& MasterFields, std::vector<TField*>& DetailFields) const;
  /// The active record's buffer, nullptr when there is none.
  TRecordBuffer* ActiveBuffer() const;
  virtual bool IsSequenced() const { return true; }
  // What providers ask of the dataset they read and resolve to.
  /// The dataset's indexes, for providers and SQL utilities (nullptr: it has none).
  virtual TIndexDefs* PSGetIndexDefs() const { return nullptr; }
  /// Runs SQL with Params bound to its "?" placeholders in order; answers the rows affected.
  /// A dataset that runs no SQL raises EDatabaseError.
  virtual Integer PSExecuteStatement(std::string_view SQL, TParams* Params);
  virtual AnsiString PSGetTableName() const { return {}; }
  /// The fields (semicolon-separated) that identify a record: those whose provider flags hold
  /// pfInKey.
  virtual AnsiString PSGetKeyFields() const;
  virtual AnsiString PSGetQuoteChar() const { return "\""; }
  virtual void PSStartTransaction() {}
  virtual void PSEndTransaction(bool Commit) { (void)Commit; }
  virtual bool PSInTransaction() const { return false; }
  virtual bool PSIsSQLBased() const { return false; }
  virtual bool PSIsSQLSupported() const { return false; }
  virtual void PSReset() {}
  /// Runs the dataset's command (a dataset that runs none raises EDatabaseError).
  virtual void PSExecute();
  virtual void PSGetAttributes(TList* List) const { (void)List; }
  virtual AnsiString PSGetCommandText() const { return {}; }
  virtual void PSSetCommandText(const AnsiString& CommandText) { (void)CommandText; }
  virtual TPSCommandType PSGetCommandType() const { return ctUnknown; }
  /// The index whose order the records are in (nullptr: none).
  virtual TIndexDef* PSGetDefaultOrder() const { return nullptr; }
  virtual TParams* PSGetParams() const { return nullptr; }
  virtual void PSSetParams(TParams* AParams) { (void)AParams; }
  /// A new update error for E that keeps Prev's code as its previous one; the caller owns it.
  virtual EUpdateError* PSGetUpdateException(Exception* E, EUpdateError* Prev) const;
  /// Applies one change of Delta's active record itself; false leaves it to the resolver.
  virtual bool PSUpdateRecord(TUpdateKind UpdateKind, TDataSet* Delta) { return (void)UpdateKind, (void)Delta, false; }
  /// Copies the values of the fields of Source with the same names into the active record.
  Integer CopyFields(TDataSet* Source);
  /// A stream over the value of a blob field of the active record; the caller frees it.
  virtual TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);
  /// Tells the data sources (and their links) of a change; Info is the event's argument.
  virtual void DataEvent(TDataEvent Event, NativeInt Info);
  /// Marks the descendant's cursor as out of step with the buffers.
  void CursorPosChanged() { FCurrentRecord = -1; }
  void UpdateCursorPos();
  bool GetCurrentRecord(TRecordBuffer& Buffer);

  // Events
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
      AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
      AfterScroll, BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
  TFilterRecordEvent OnFilterRecord;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

  // The field side: the value of Field in the record the state selects.
  bool GetFieldValue(const TField* Field, Variant& Value) const;
  /// The same value in place, in the record buffer (nullptr when it is null); valid until the
  /// dataset moves or changes the record.
  const Variant* FieldRef(const TField* Field) const;
  /// The value in Slot of Buffer, nullptr when the slot is missing or holds Null or Empty.
  static const Variant* StoredValue(const TRecordBuffer& Buffer, Integer Slot);
  void SetFieldValue(TField* Field, const Variant& Value);
  /// The number of field slots of a record buffer.
  Integer SlotCount() const { return FSlotCount; }
  /// The filter expression in force (nullptr: none), for descendants that filter.
  const class TFilterExpr* FilterExpr() const { return FFilterExpr.get(); }

protected:
  // The cursor protocol of descendants.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  /// Fills Buffer with the record at the cursor (gmCurrent), after it (gmNext) or before it
  /// (gmPrior), moving the cursor; grBOF/grEOF when there is none.
  virtual TGetResult GetRecord(TRecordBuffer& Buffer, TGetMode GetMode, bool DoCheck) = 0;
  virtual void InternalInitRecord(TRecordBuffer& Buffer);
  virtual void InternalPost() = 0;
  virtual void InternalDelete() = 0;
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  virtual void InternalRefresh() {}
  virtual void InternalGotoBookmark(Int64 Bookmark) = 0;
  virtual void InternalSetToRecord(const TRecordBuffer& Buffer) { InternalGotoBookmark(Buffer.Bookmark); }
  virtual void InternalHandleException();
  virtual Integer GetRecordCount() const { return -1; }
  virtual Integer GetRecNo() const { return -1; }
  virtual void SetRecNoImpl(Integer) {}
  virtual bool GetCanModify() const { return true; }
  virtual Integer GetRecordSize() const { return 0; }
  virtual TDataSource* GetDataSource() const { return nullptr; }
  /// The stored value of a data field in Buffer (its slot); false when it is null. Descendants
  /// keep the values in the slots: fields read them in place.
  bool GetFieldData(const TField* Field, const TRecordBuffer& Buffer, Variant& Value) const;
  virtual void SetFieldData(TField* Field, TRecordBuffer& Buffer, const Variant& Value);
  /// The buffer of the old (dsOldValue) or current (dsCurValue) values, or of the key being
  /// set (dsSetKey); nullptr when the descendant has none (the active buffer serves).
  virtual TRecordBuffer* GetStateBuffer(TDataSetState) const { return nullptr; }
  virtual void SetFiltered_(bool Value);
  virtual void SetFilterText(const AnsiString& Value);
  virtual void OpenCursor(bool InfoQuery = false);
  virtual void CloseCursor();
  virtual void CreateFields();
  virtual void DestroyFields();
  virtual void ClearCalcFields(TRecordBuffer& Buffer);
  virtual void CalculateFields(TRecordBuffer& Buffer);
  virtual void DoOnNewRecord();
  virtual void DataConvert(TField*, const Variant&, Variant&) {}
  virtual void CheckActive() const;
  virtual void CheckInactive() const;
  /// Whether a record passes the filter (the expression and OnFilterRecord): descendants call it
  /// with the record in Buffer.
  bool RecordFilter(TRecordBuffer& Buffer);
  /// Runs Action with the fields reading the record in Buffer (its calculated fields computed).
  void ReadRecord(TRecordBuffer& Buffer, const std::function<void()>& Action);
  bool FilterActive() const { return FFiltered && (FFilterExpr || OnFilterRecord.Assigned()); }
  /// Sets the state for the time of a private operation; RestoreState puts the old one back.
  TDataSetState SetTempState(TDataSetState Value);
  void RestoreState(TDataSetState Value);
  void SetState(TDataSetState Value);
  void SetFound(bool Value) { FFound = Value; }
  void CheckOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent& ErrorEvent);
  void CheckRequiredFields();
  void InitRecord(TRecordBuffer& Buffer);
  void GetCalcFields(TRecordBuffer& Buffer);
  void ClearBuffers();
  void SetBufListSize(Integer Value);
  Integer BufferCount() const { return FBufferCount; }
  TRecordBuffer& Buffers(Integer Index) const { return *FBuffers[Index]; }
  Integer ActiveRecord() const { return FActiveRecord; }
  Integer BufferedRecords() const { return FRecordCount; }
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// A new record buffer of the dataset's slots.
  void SizeBuffer(TRecordBuffer& Buffer) const;
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  /// Of a nested dataset: its master moved, changed or closed.
  virtual void DataSetFieldChanged() {}
  /// Runs the event's handler, which may not close the dataset meanwhile; the event of an operation
  /// that has ended (Ended: after a post, a cancel, a delete) may.
  void FireEvent(const TDataSetNotifyEvent& Event, bool Ended = false);
  /// A record is being read for a filter or a search: the cursor is on its way through the order.
  bool ReadingRecord() const { return FFilterBuffer != nullptr; }
  /// Defines the fields from the definitions (the stored ones), keeping the persistent ones.
  void BindFields(bool Binding);

  /// Raises when Field cannot hold the values FieldDef describes.
  virtual void CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef) const;
  /// Whether Buffer is one of the dataset's own record buffers.
  bool HoldsBuffer(const TRecordBuffer* Buffer) const;
  // The events, each called where its state change happens.
  virtual void DoBeforeOpen() { FireEvent(BeforeOpen); }
  virtual void DoAfterOpen() { FireEvent(AfterOpen); }
  virtual void DoBeforeClose() { FireEvent(BeforeClose); }
  virtual void DoAfterClose() { FireEvent(AfterClose); }
  virtual void DoBeforeInsert() { FireEvent(BeforeInsert); }
  virtual void DoAfterInsert() { FireEvent(AfterInsert); }
  virtual void DoBeforeEdit() { FireEvent(BeforeEdit); }
  virtual void DoAfterEdit() { FireEvent(AfterEdit); }
  virtual void DoBeforePost() { FireEvent(BeforePost); }
  virtual void DoAfterPost() { FireEvent(AfterPost, true); }
  virtual void DoBeforeCancel() { FireEvent(BeforeCancel); }
  virtual void DoAfterCancel() { FireEvent(AfterCancel, true); }
  virtual void DoBeforeDelete() { FireEvent(BeforeDelete); }
  virtual void DoAfterDelete() { FireEvent(AfterDelete, true); }
  virtual void DoBeforeRefresh() { FireEvent(BeforeRefresh); }
  virtual void DoAfterRefresh() { FireEvent(AfterRefresh); }
  virtual void DoOnCalcFields() { FireEvent(OnCalcFields); }
  bool GetNextRecord();
  bool GetPriorRecord();
  Integer GetNextRecords();
  Integer GetPriorRecords();
  void ActivateBuffers();
  void SetCurrentRecord(Integer Index);

private:
  friend class TField;
  friend class TDataSource;
  const Variant* FieldRefInState(const TField* Field) const;
  friend class TDataLink;
  friend class TFields;
  void MoveBuffer(Integer CurIndex, Integer NewIndex);
  bool FetchRecord(TRecordBuffer& Buffer, TGetMode Mode, bool DoCheck);
  void BeginInsertAppend();
  void EndInsertAppend();
  void DoInternalPost() { InternalPost(); }
  void DoInternalDelete() { InternalDelete(); }
  void DoInternalEdit() { InternalEdit(); }
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source);
  void UpdateBufferCount();
  TRecordBuffer* ActiveRecBuf() const;
  void ApplyDefaults(TRecordBuffer& Buffer);
  bool LocateScan(const std::vector<TField*>& Fields, const Variant& KeyValues, TLocateOptions Options,
                  bool Move);

  std::unique_ptr<TFields> FFields, FAggFields;
  std::unique_ptr<TFieldDefs> FFieldDefs;
  std::unique_ptr<TCheckConstraints> FConstraints;
  mutable std::unique_ptr<TFieldList> FFieldList;
  mutable std::unique_ptr<TFieldDefList> FFieldDefList;
  std::vector<TDataSource*> FDataSources;
  std::vector<std::unique_ptr<TRecordBuffer>> FBuffers;  // the window, then one spare
  std::unique_ptr<TRecordBuffer> FTempBuffer;            // lookups and filters
  TRecordBuffer* FCalcBuffer = nullptr;
  TRecordBuffer* FFilterBuffer = nullptr;
  std::unique_ptr<class TFilterExpr> FFilterExpr;
  AnsiString FFilterText;
  TDataSetState FState = dsInactive;
  TDataEvent FPendingEvent = deFieldChange;
  TFilterOptions FFilterOptions;
  TDataSetField* FDataSetField = nullptr;
  std::vector<TDataSet*> FNestedDataSets;  // the datasets of this one's dataset fields
  TDataSet* FNestMaster = nullptr;         // the dataset of FDataSetField
  Integer FBufferCount = 0;
  Integer FRecordCount = 0;
  Integer FActiveRecord = 0;
  Integer FCurrentRecord = -1;
  Integer FSlotCount = 0;
  Integer FDisableCount = 0;
  Integer FBlockReadSize = 0;
  bool FBOF = true;
  bool FEOF = true;
  bool FModified = false;
  bool FFound = false;
  bool FFiltered = false;
  bool FDefaultFields = false;
  /// Whether the dataset has owned a component that it did not know for a field (Notification).
  bool FOwnsOthers = false;
  bool FAutoCalcFields = true;
  bool FObjectView = false;
  bool FSparseArrays = false;
  bool FInternalCalcFields = false;
  bool FHasCalcFields = false;
  bool FEventPending = false;
  bool FStreamedActive = false;

  /// The provider-support interfaces: parts of the dataset, not counted, that call its PS methods.
  template <class I, class Text>
  struct TProviderSupport final : I {
    explicit TProviderSupport(TDataSet* D) : DataSet(D) {}
    static Text Out(const AnsiString& S) {
      if constexpr (std::is_same_v<Text, WideString>) return Utf8ToWide(S);
      else return S;
    }
    static AnsiString In(const Text& S) {
      if constexpr (std::is_same_v<Text, WideString>) return WideToUtf8(S);
      else return S;
    }
    HRESULT QueryInterface(const GUID& IID, void** Obj) override {
      if (!Obj) return E_POINTER;
      if (IID != IInterface::IID) return DataSet->GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE;
      *Obj = static_cast<I*>(this);
      return S_OK;
    }
    Integer AddRef() override { return -1; }
    Integer Release() override { return -1; }
    void PSEndTransaction(bool Commit) override { DataSet->PSEndTransaction(Commit); }
    void PSExecute() override { DataSet->PSExecute(); }
    Integer PSExecuteStatement(const Text& SQL, TParams* Params) override {
      return DataSet->PSExecuteStatement(In(SQL), Params);
    }
    void PSGetAttributes(TList* List) override { DataSet->PSGetAttributes(List); }
    Text PSGetCommandText() override { return Out(DataSet->PSGetCommandText()); }
    TPSCommandType PSGetCommandType() override { return DataSet->PSGetCommandType(); }
    TIndexDef* PSGetDefaultOrder() override { return DataSet->PSGetDefaultOrder(); }
    Text PSGetKeyFields() override { return Out(DataSet->PSGetKeyFields()); }
    TParams* PSGetParams() override { return DataSet->PSGetParams(); }
    Text PSGetQuoteChar() override { return Out(DataSet->PSGetQuoteChar()); }
    Text PSGetTableName() override { return Out(DataSet->PSGetTableName()); }
    TIndexDefs* PSGetIndexDefs(TIndexOptions) override { return DataSet->PSGetIndexDefs(); }
    EUpdateError* PSGetUpdateException(Exception* E, EUpdateError* Prev) override {
      return DataSet->PSGetUpdateException(E, Prev);
    }
    bool PSInTransaction() override { return DataSet->PSInTransaction(); }
    bool PSIsSQLBased() override { return DataSet->PSIsSQLBased(); }
    bool PSIsSQLSupported() override { return DataSet->PSIsSQLSupported(); }
    void PSReset() override { DataSet->PSReset(); }
    void PSSetParams(TParams* Params) override { DataSet->PSSetParams(Params); }
    void PSSetCommandText(const Text& CommandText) override { DataSet->PSSetCommandText(In(CommandText)); }
    void PSStartTransaction() override { DataSet->PSStartTransaction(); }
    bool PSUpdateRecord(TUpdateKind Kind, TDataSet* Delta) override { return DataSet->PSUpdateRecord(Kind, Delta); }
    TDataSet* DataSet;
  };
  TProviderSupport<IProviderSupport, AnsiString> FProviderSupport{this};
  friend class TDataSetDesigner;
  TDataSetDesigner* FDesigner = nullptr;  // owned
  TProviderSupport<IProviderSupport2, WideString> FProviderSupport2{this};

protected:
  /// Every dataset answers IProviderSupport and IProviderSupport2.
  void* InterfaceOf(const GUID& IID) override;
};

/// A dataset that hands its strings out wide as well; every dataset here does.
class TWideDataSet : public TDataSet {
  QW_CLASS(TWideDataSet, TDataSet)
public:
  using TDataSet::TDataSet;
};

/// A constraint of a record: a filter-language condition and the message shown when it fails.
class TCheckConstraint : public TCollectionItem {
  QW_CLASS(TCheckConstraint, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  AnsiString CustomConstraint, ErrorMessage, FromDictionary, ImportedConstraint;
};
class TCheckConstraints : public TCollection {
  QW_CLASS(TCheckConstraints, TCollection)
public:
  explicit TCheckConstraints(TPersistent* Owner = nullptr);
  TCheckConstraint* Items(Integer Index) const { return static_cast<TCheckConstraint*>(TCollection::Items(Index)); }
  TCheckConstraint* Add() { return static_cast<TCheckConstraint*>(TCollection::Add()); }
};

/// A dataset's definitions or fields as a list of names with the items as objects, the parts of
/// object fields after their parent; refilled when it is out of step with the dataset.
class TFlatList : public TStringList {
  QW_CLASS(TFlatList, TStringList)
public:
  explicit TFlatList(TDataSet* ADataSet) : FDataSet(ADataSet) {}
  TDataSet* DataSet() const { return FDataSet; }
  /// Whether the list holds what the dataset has now.
  virtual bool GetUpdated() = 0;
  /// Fills the list anew from the dataset.
  virtual void UpdateList() = 0;
  /// Refills the list when it is out of step.
  void Update() {
    if (!GetUpdated()) UpdateList();
  }

protected:
  /// The index of Name after an update; raises "<dataset>: Field 'X' not found" when Raise.
  Integer IndexFor(std::string_view Name, bool Raise);
  TDataSet* FDataSet;
};

/// The field definitions of a dataset.
class TFieldDefList : public TFlatList {
  QW_CLASS(TFieldDefList, TFlatList)
public:
  using TFlatList::TFlatList;
  TFieldDef* FieldDefs(Integer Index);
  TFieldDef* Find(std::string_view Name);
  TFieldDef* FieldByName(std::string_view Name);
  bool GetUpdated() override;
  void UpdateList() override;
};

/// The fields of a dataset, the parts of object fields included.
class TFieldList : public TFlatList {
  QW_CLASS(TFieldList, TFlatList)
public:
  using TFlatList::TFlatList;
  TField* Fields(Integer Index);
  TField* Find(std::string_view Name);
  TField* FieldByName(std::string_view Name);
  bool GetUpdated() override;
  void UpdateList() override;

private:
  std::vector<TField*> FlatFields() const;
};

QW_EVENT(TLoginEvent, void(TObject* Sender, const AnsiString& Username, const AnsiString& Password),
         "procedure(Sender: TObject; Username, Password: string) of object");

/// A connection that datasets go through. Descendants connect (DoConnect) and disconnect
/// (DoDisconnect); the events come before and after each.
class TCustomConnection : public TComponent {
  QW_CLASS(TCustomConnection, TComponent)
public:
  using TComponent::TComponent;
  ~TCustomConnection() override;
  bool Connected() const { return GetConnected(); }
  void SetConnected(bool Value);
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }
  /// The datasets that use the connection (RegisterClient adds one, UnRegisterClient removes it).
  virtual TDataSet* GetDataSet(Integer Index) const;
  virtual Integer GetDataSetCount() const;
  TDataSet* DataSets(Integer Index) const { return GetDataSet(Index); }
  Integer DataSetCount() const { return GetDataSetCount(); }
  virtual void RegisterClient(TObject* Client);
  virtual void UnRegisterClient(TObject* Client);

  TNotifyEvent AfterConnect, BeforeConnect, AfterDisconnect, BeforeDisconnect;
  TLoginEvent OnLogin;

protected:
  virtual void DoConnect() { FConnected = true; }
  virtual void DoDisconnect() { FConnected = false; }
  virtual bool GetConnected() const { return FConnected; }
  void Loaded() override;

private:
  std::vector<TObject*> FClients;
  bool FConnected = false;
  bool FLoginPrompt = false;
  bool FStreamedConnected = false;
};

/// What works on a dataset while it is designed: the dataset is closed from BeginDesign to the
/// matching EndDesign and then opened again if it was open. The dataset frees its designer.
class TDataSetDesigner : public TObject {
  QW_CLASS(TDataSetDesigner, TObject)
public:
  explicit TDataSetDesigner(TDataSet* DataSet);
  ~TDataSetDesigner() override;
  TDataSet* DataSet() const { return FDataSet; }
  void BeginDesign();
  void EndDesign();
  /// Hears of the dataset's changes.
  virtual void DataEvent(TDataEvent Event, NativeInt Info) { (void)Event, (void)Info; }

private:
  TDataSet* FDataSet;
  Integer FDesignCount = 0;
  bool FSaveActive = false;
};

// Reading a field's value while browsing is the common case: it stays inline.
inline const Variant* TDataSet::StoredValue(const TRecordBuffer& Buffer, Integer Slot) {
  if (size_t(Slot) >= Buffer.Values.size()) return nullptr;  // a negative slot too
  const Variant& V = Buffer.Values[size_t(Slot)];
  const TVarType T = V.Type();
  if (T <= varNull || ((T & varByRef) && (VarIsNull(V) || VarIsEmpty(V)))) return nullptr;
  return &V;
}

inline const Variant* TDataSet::FieldRef(const TField* Field) const {
  if (FState != dsBrowse) return FieldRefInState(Field);
  if (FRecordCount == 0) return nullptr;
  return StoredValue(*FBuffers[size_t(FActiveRecord)], Field->Offset());
}

inline const Variant* TField::DataRef() const {
  if (FValidating) return VarIsNull(*FValidating) || VarIsEmpty(*FValidating) ? nullptr : FValidating;
  return FDataSet ? FDataSet->FieldRef(this) : nullptr;
}

}  // namespace qw
