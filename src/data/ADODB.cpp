// ADO connections, parameters and commands; the data-link files.
#include "data/ADODB.h"

#include <unordered_map>
#include <unordered_set>

#include "base/Environment.h"
#include "base/Published.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/VarArray.h"
#include "base/Streams.h"
#include "data/ADOEngine.h"

namespace qw {

QW_CLASS_IMPL(EADOError, "ADODB")
QW_PUBLISHED(TADOConnection, "ADODB",
             Property("ConnectionString", &TADOConnection::ConnectionString, &TADOConnection::SetConnectionString),
             Property("Connected", &TCustomConnection::Connected, &TCustomConnection::SetConnected).Default(false),
             Property("LoginPrompt", &TCustomConnection::LoginPrompt, &TCustomConnection::SetLoginPrompt).Default(false),
             Event("AfterConnect", &TCustomConnection::AfterConnect),
             Event("AfterDisconnect", &TCustomConnection::AfterDisconnect),
             Event("BeforeConnect", &TCustomConnection::BeforeConnect),
             Event("BeforeDisconnect", &TCustomConnection::BeforeDisconnect))
QW_PUBLISHED(TADOParameter, "ADODB",
             Property("Attributes", &TADOParameter::Attributes, &TADOParameter::SetAttributes)
                 .Default(TParameterAttributes()),
             Property("DataType", &TADOParameter::DataType, &TADOParameter::SetDataType).Default(ftUnknown),
             Property("Direction", &TADOParameter::Direction, &TADOParameter::SetDirection).Default(pdInput),
             Property("Name", &TADOParameter::Name, &TADOParameter::SetName),
             Property("NumericScale", &TADOParameter::NumericScale, &TADOParameter::SetNumericScale).Default(0),
             Property("Precision", &TADOParameter::Precision, &TADOParameter::SetPrecision).Default(0),
             Property("Size", &TADOParameter::Size, &TADOParameter::SetSize).Default(0),
             Property("Value", &TADOParameter::Value, &TADOParameter::SetValue))
QW_CLASS_IMPL(TParameters, "ADODB")
QW_PUBLISHED(TADOCommand, "ADODB", Property("CommandText", &TADOCommand::CommandText, &TADOCommand::SetCommandText),
             Property("CommandTimeout", &TADOCommand::CommandTimeout, &TADOCommand::SetCommandTimeout).Default(30),
             Property("Connection", &TADOCommand::Connection, &TADOCommand::SetConnection),
             Property("ExecuteOptions", &TADOCommand::ExecuteOptions, &TADOCommand::SetExecuteOptions),
             Property("Prepared", &TADOCommand::Prepared, &TADOCommand::SetPrepared).Default(false))
QW_CLASS_IMPL(TRDSConnection, "ADODB")

void ado::ADOError(std::string_view Message, TComponent* Component) {
  AnsiString Text(Message);
  // A named component leads the message, as in "Conn1: No transaction is active"; an unnamed one
  // adds nothing.
  if (Component && !Component->Name().empty()) Text = Component->Name() + ": " + Text;
  throw EADOError(Text);
}

namespace {

using ado::ADOError;
using ado::Narrow;
using ado::Wide;

}  // namespace

// ---- The connection

TADOConnection::TADOConnection(TComponent* AOwner) : TCustomConnection(AOwner) {}

TADOConnection::~TADOConnection() {
  Destroying();
  // Walks a copy, because SetConnection(nullptr) erases the command from FCommands and would upset
  // a loop over the list itself.
  for (TADOCommand* C : std::vector<TADOCommand*>(FCommands)) C->SetConnection(nullptr);
  // Closing has to happen here: once this destructor has ended, a virtual call from the base class
  // would no longer reach DoDisconnect of this class.
  if (Connected()) Close();
}

void TADOConnection::SetConnectionString(const WideString& Value) {
  // An equal string leaves an open connection alone. A different one closes it and does not reopen
  // it.
  if (Value == FConnectionString) return;
  if (Connected()) Close();
  FConnectionString = Value;
}

WideString TADOConnection::Provider() const {
  return Wide(ado::ConnectionValue(ado::ParseConnectionString(Narrow(FConnectionString)), "Provider"));
}

void TADOConnection::SetProvider(const WideString& Value) {
  ado::TConnectionParts Parts = ado::ParseConnectionString(Narrow(FConnectionString));
  auto It = std::find_if(Parts.begin(), Parts.end(), [](const auto& P) { return SameText(P.first, "Provider"); });
  // A missing provider goes to the front: the parts of "Data Source=a.db" become Provider, then
  // Data Source. An existing entry is changed in place, whatever the case of its key.
  if (It == Parts.end()) Parts.insert(Parts.begin(), {"Provider", Narrow(Value)});
  else It->second = Narrow(Value);
  // Going through the setter closes an open connection when the text really changes.
  SetConnectionString(Wide(ado::JoinConnectionString(Parts)));
}

namespace {

/// Whether the connection opens for a designed form, which must write nothing: the connection is
/// designed, or it is the one a designed dataset or command makes of its own connection string.
bool Designing(const TADOConnection& C) {
  auto Designed = [](const TComponent* Component) { return Component->ComponentState().Contains(csDesigning); };
  if (Designed(&C)) return true;
  for (Integer I = 0; I < C.DataSetCount(); ++I)
    if (Designed(C.DataSets(I))) return true;
  for (Integer I = 0; I < C.CommandCount(); ++I)
    if (Designed(C.Commands(I))) return true;
  return false;
}

}  // namespace

void TADOConnection::Connect(const WideString& UserID, const WideString& Password) {
  WideString Text = FConnectionString, User = UserID, Pass = Password;
  TConnectOption Option = coConnectUnspecified;
  TEventStatus Status = esOK;
  // The handler works on local copies, so what it changes counts for this attempt only and
  // FConnectionString stays as it was.
  if (OnWillConnect.Assigned()) OnWillConnect(this, Text, User, Pass, Option, Status);
  if (Status == esCancel) ADOError("Operation cancelled", this);
  std::unique_ptr<ado::TEngine> Engine;
  try {
    // The engine is opened into a local variable, so a failure leaves FEngine and the transaction
    // level as they were.
    Engine = ado::OpenEngine(Narrow(Text), Narrow(User), Narrow(Pass), !Designing(*this));
  } catch (const EDatabaseError& E) {
    Status = esErrorsOccured;
    // The handler hears of the failure before the exception leaves. ADOError then raises the same
    // text as EADOError, with the component's name in front.
    if (OnConnectComplete.Assigned()) OnConnectComplete(this, nullptr, Status);
    ADOError(E.Message, this);
  }
  FEngine = std::move(Engine);
  FTransLevel = 0;
  if (OnConnectComplete.Assigned()) OnConnectComplete(this, nullptr, Status);
}

void TADOConnection::DoConnect() {
  // Passes no user or password, so these have to come from the connection string or from
  // OnWillConnect.
  if (!FEngine) Connect({}, {});
}

void TADOConnection::DoDisconnect() {
  if (!FEngine) return;
  // Datasets close first, while the engine still exists. Counting down keeps the index valid if a
  // dataset leaves the list as it closes.
  for (Integer I = DataSetCount() - 1; I >= 0; --I) DataSets(I)->Close();
  TEventStatus Status = esOK;
  // Runs before the engine is released, so a handler still finds the connection's engine in place.
  if (OnDisconnect.Assigned()) OnDisconnect(this, Status);
  FEngine.reset();  // an open transaction ends with the connection, undone
  FTransLevel = 0;
}

void TADOConnection::Open(const WideString& UserID, const WideString& Password) {
  // On an open connection the user and password given are ignored. Otherwise this calls Connect
  // directly and so has to raise the two events itself; AfterConnect stays out when Connect
  // throws.
  if (Connected()) return;
  if (BeforeConnect.Assigned()) BeforeConnect(this);
  Connect(UserID, Password);
  if (AfterConnect.Assigned()) AfterConnect(this);
}

void TADOConnection::CheckDisconnect() {
  // A command counts by being attached, even if it never runs, so one of them is enough to keep
  // the connection open.
  if (!FKeepConnection && Connected() && DataSetCount() == 0 && FCommands.empty()) Close();
}

ado::TEngine& TADOConnection::CheckEngine() {
  // Opens on demand, and through SetConnected so that the usual connection events take part. A
  // failed open throws in Connect, so the dereference below is not reached without an engine.
  if (!FEngine) SetConnected(true);
  return *FEngine;
}

Integer TADOConnection::BeginTrans() {
  // Comes before the level test because opening a connection resets FTransLevel to 0.
  ado::TEngine& E = CheckEngine();
  if (FTransLevel > 0) ADOError("A transaction is already active; the engine does not nest them", this);
  E.BeginTrans();
  // Raised only after the engine has accepted, so an exception there leaves the level at 0. The
  // level is 0 or 1, never deeper.
  FTransLevel = 1;
  TEventStatus Status = esOK;
  if (OnBeginTransComplete.Assigned()) OnBeginTransComplete(this, FTransLevel, nullptr, Status);
  return FTransLevel;
}

void TADOConnection::CommitTrans() {
  // This test also guards FEngine: opening and closing both reset the level, so a level above 0
  // implies an engine.
  if (FTransLevel == 0) ADOError("No transaction is active", this);
  FEngine->CommitTrans();
  FTransLevel = 0;
  TEventStatus Status = esOK;
  if (OnCommitTransComplete.Assigned()) OnCommitTransComplete(this, nullptr, Status);
  // A retaining connection starts its next transaction at once, but after the completion event,
  // whose handler therefore still runs at level 0.
  if (FAttributes.Contains(xaCommitRetaining)) BeginTrans();
}

void TADOConnection::RollbackTrans() {
  if (FTransLevel == 0) ADOError("No transaction is active", this);
  // If the engine throws here, FTransLevel stays at 1 and the transaction still counts as active.
  FEngine->RollbackTrans();
  FTransLevel = 0;
  TEventStatus Status = esOK;
  if (OnRollbackTransComplete.Assigned()) OnRollbackTransComplete(this, nullptr, Status);
  // The counterpart of the retaining commit: the new transaction begins once the rollback has been
  // reported.
  if (FAttributes.Contains(xaAbortRetaining)) BeginTrans();
}

Integer TADOConnection::Execute(const WideString& CommandText, const std::vector<Variant>& Parameters) {
  ado::TResult R;
  // Text and values go to the engine as they are, without the name matching that ValuesFor does
  // for a command.
  CheckEngine().Execute(Narrow(CommandText), Parameters, R);
  // A negative count from the engine is reported as 0 rows.
  return Integer(std::max<Int64>(R.RowsAffected, 0));
}

namespace {
void FillList(TStrings* List, const std::vector<AnsiString>& Names) {
  // The update bracket lets a list shown on screen redraw once for the whole refill.
  List->BeginUpdate();
  List->Clear();
  for (const AnsiString& N : Names) List->Add(N);
  List->EndUpdate();
}
}  // namespace

void TADOConnection::GetTableNames(TStrings* List, bool SystemTables) {
  std::vector<AnsiString> Names;
  // The names are collected before List is touched, so an engine error leaves the old entries in
  // place.
  CheckEngine().GetTableNames(Names, SystemTables);
  FillList(List, Names);
}

void TADOConnection::GetFieldNames(const WideString& TableName, TStrings* List) {
  std::vector<ado::TColumn> Columns;
  CheckEngine().GetColumns(Narrow(TableName), Columns);
  std::vector<AnsiString> Names;
  for (const auto& C : Columns) Names.push_back(C.Name);
  FillList(List, Names);
}

void TADOConnection::GetProcedureNames(TStrings* List) {
  std::vector<AnsiString> Names;
  CheckEngine().GetProcedureNames(Names);
  FillList(List, Names);
}

// Copies schema information into DataSet as ordinary records. All rows are gathered first, so an
// unsupported schema or an engine error leaves the dataset as it was.
void TADOConnection::OpenSchema(TSchemaInfo Schema, const Variant& Restrictions, const Variant& SchemaID,
                                TADODataSet* DataSet) {
  (void)SchemaID;
  ado::TEngine& E = CheckEngine();
  // Restrictions: catalog, schema, then the table's name (for columns, indexes and keys).
  AnsiString Table;
  // In a zero-based array of catalog, schema and table this reads element 2. The lists of tables
  // and procedures ignore it.
  if (VarIsArray(Restrictions) && VarArrayHighBound(Restrictions, 1) >= 2)
    Table = VarToStr(VarArrayGet(Restrictions, {VarArrayLowBound(Restrictions, 1) + 2}));
  // A given table stands alone and is not checked against the engine's list; without one, all
  // tables except system tables are visited.
  auto Tables = [&] {
    std::vector<AnsiString> Names;
    if (!Table.empty()) Names.push_back(Table);
    else E.GetTableNames(Names, false);
    return Names;
  };
  std::vector<std::pair<AnsiString, TFieldType>> Columns;
  std::vector<std::vector<Variant>> Rows;
  switch (Schema) {
    case siTables: {
      Columns = {{"TABLE_NAME", ftString}, {"TABLE_TYPE", ftString}};
      std::vector<AnsiString> Names;
      E.GetTableNames(Names, false);
      for (const AnsiString& N : Names) Rows.push_back({N, "TABLE"});
      break;
    }
    case siColumns:
      Columns = {{"TABLE_NAME", ftString}, {"COLUMN_NAME", ftString}, {"ORDINAL_POSITION", ftInteger},
                 {"IS_NULLABLE", ftBoolean}, {"DATA_TYPE", ftInteger}};
      for (const AnsiString& T : Tables()) {
        std::vector<ado::TColumn> Cols;
        E.GetColumns(T, Cols);
        // Ordinal positions count from 1, the loop from 0. IS_NULLABLE is the reverse of the
        // column's Required flag.
        for (size_t I = 0; I < Cols.size(); ++I)
          Rows.push_back({T, Cols[I].Name, Integer(I + 1), !Cols[I].Required, Integer(Cols[I].DataType)});
      }
      break;
    case siPrimaryKeys:
      Columns = {{"TABLE_NAME", ftString}, {"COLUMN_NAME", ftString}};
      for (const AnsiString& T : Tables()) {
        std::vector<ado::TColumn> Cols;
        E.GetColumns(T, Cols);
        // A key over two columns gives two rows, in the order in which GetColumns lists the
        // columns.
        for (const auto& C : Cols)
          if (C.Key) Rows.push_back({T, C.Name});
      }
      break;
    case siIndexes:
      Columns = {{"TABLE_NAME", ftString}, {"INDEX_NAME", ftString}, {"COLUMN_NAME", ftString},
                 {"UNIQUE", ftBoolean}, {"PRIMARY_KEY", ftBoolean}};
      for (const AnsiString& T : Tables()) {
        std::vector<ado::TEngine::TIndex> Indexes;
        E.GetIndexes(T, Indexes);
        // One row stands for one index, with its Fields value put whole into COLUMN_NAME instead
        // of a row per column.
        for (const auto& I : Indexes) Rows.push_back({T, I.Name, I.Fields, I.Unique, I.Primary});
      }
      break;
    case siProcedures: {
      Columns = {{"PROCEDURE_NAME", ftString}};
      std::vector<AnsiString> Names;
      E.GetProcedureNames(Names);
      for (const AnsiString& N : Names) Rows.push_back({N});
      break;
    }
    default:
      ADOError("The engine cannot list this schema", this);
  }
  // The dataset has to be closed before its field definitions are replaced, and these must be
  // complete before CreateDataSet builds the fields from them.
  DataSet->Close();
  DataSet->FieldDefs()->Clear();
  for (const auto& [Name, Type] : Columns) DataSet->FieldDefs()->Add(Name, Type, Type == ftString ? 255 : 0);
  DataSet->CreateDataSet();
  for (const auto& Row : Rows) DataSet->AppendRecord(Row);
  // Appending leaves the cursor on the last record, so it goes back to the first for the reader.
  DataSet->First();
}

// Null for an attached dataset that is not an ADO one, so callers looping over the indexes must
// test the result.
TCustomADODataSet* TADOConnection::DataSetsADO(Integer Index) const {
  return dynamic_cast<TCustomADODataSet*>(DataSets(Index));
}

TObjectStates TADOConnection::State() const { return FEngine ? TObjectStates{stOpen} : TObjectStates{stClosed}; }

// Empty while closed: unlike the methods that use CheckEngine, this does not open the connection.
WideString TADOConnection::Version() const { return FEngine ? Wide(FEngine->Version()) : WideString(); }

// ---- Parameters

void TADOParameter::SetValue(const Variant& Value) {
  FValue = Value;
  // The type is guessed only while it is unknown, so the first typed value fixes it: after 5 the
  // type is ftInteger, and a later "abc" does not change it. Null and empty values match no case
  // and leave the guess to a later value.
  if (FDataType != ftUnknown) return;
  switch (VarType(Value) & varTypeMask) {
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
    case varInteger:
      FDataType = ftInteger;
      break;
    // An unsigned 32-bit value can reach 4294967295, beyond a signed Integer, so it shares the
    // 64-bit type.
    case varLongWord:
    case varInt64:
      FDataType = ftLargeint;
      break;
    case varSingle:
    case varDouble:
      FDataType = ftFloat;
      break;
    case varCurrency:
      FDataType = ftCurrency;
      break;
    case varBoolean:
      FDataType = ftBoolean;
      break;
    case varDate:
      FDataType = ftDateTime;
      break;
    case varOleStr:
    case varString:
      FDataType = ftWideString;
      break;
    default:
      break;
  }
}

void TADOParameter::AppendChunk(const Variant& Val) {
  // A first chunk replaces a null or empty value; later ones are joined as text, so 12 followed by
  // 34 gives "1234". The data type stays as it was.
  FValue = VarIsNull(FValue) || VarIsEmpty(FValue) ? Variant(VarToStr(Val)) : Variant(VarToStr(FValue) + VarToStr(Val));
}

void TADOParameter::LoadFromFile(const AnsiString& FileName, TFieldType DataType) {
  TFileStream S(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&S, DataType);
}

void TADOParameter::LoadFromStream(TStream* Stream, TFieldType DataType) {
  // Reads from the current position, not from the start: a stream of 100 bytes at position 40
  // yields 60. With nothing left the value is an empty string, not null.
  AnsiString Bytes(size_t(Stream->Size() - Stream->Position()), '\0');
  if (!Bytes.empty()) Stream->ReadBuffer(Bytes.data(), Integer(Bytes.size()));
  FDataType = DataType;
  FValue = Variant(std::move(Bytes));
}

// The unchecked cast relies on parameters living only in a TParameters collection.
TParameters* TADOParameter::Parameters() const { return static_cast<TParameters*>(Collection()); }

void TADOParameter::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TADOParameter*>(Source)) {
    // The fields are copied directly, not through the setters, so SetValue cannot guess a type: an
    // ftUnknown source stays ftUnknown here.
    FName = P->FName;
    FValue = P->FValue;
    FDataType = P->FDataType;
    FDirection = P->FDirection;
    FAttributes = P->FAttributes;
    FSize = P->FSize;
    FPrecision = P->FPrecision;
    FNumericScale = P->FNumericScale;
    return;
  }
  TCollectionItem::Assign(Source);
}

AnsiString TADOParameter::GetDisplayName() { return FName.empty() ? TCollectionItem::GetDisplayName() : Narrow(FName); }

TParameters::TParameters(TPersistent* Owner) : TCollection(TADOParameter::StaticClass()), FOwner(Owner) {}

TADOParameter* TParameters::CreateParameter(const WideString& Name, TFieldType DataType, TParameterDirection Direction,
                                         Integer Size, const Variant& Value) {
  TADOParameter* P = AddParameter();
  P->SetName(Name);
  // Set before the value, so that SetValue infers a type only when the caller passed ftUnknown.
  P->SetDataType(DataType);
  P->SetDirection(Direction);
  P->SetSize(Size);
  P->SetValue(Value);
  return P;
}

// Ignores case, returns the first of several equal names, and answers null for an unknown one
// where ParamByName throws.
TADOParameter* TParameters::FindParam(const WideString& Value) const {
  const AnsiString Name = Narrow(Value);
  for (Integer I = 0; I < Count(); ++I)
    if (SameText(Narrow(Items(I)->Name()), Name)) return Items(I);
  return nullptr;
}

namespace {

[[noreturn]] void ParamNotFound(std::string_view Name) {
  throw EADOError("Parameter '" + AnsiString(Name) + "' not found");
}

// Parameter names compared as FindParam compares them.
AnsiString ParamKey(std::string_view Name) { return UpperCase(Name); }

/// The parameters by name, each found in one step (so that a query of many parameters is
/// handled in time that grows with them): of two of a name, the first, as FindParam finds it.
class TParamIndex {
public:
  explicit TParamIndex(const TParameters& Params) {
    // try_emplace keeps the entry already there, so the first of two equal names wins. The index
    // stores bare pointers and is valid only while no parameter is removed.
    for (Integer I = 0; I < Params.Count(); ++I)
      FByName.try_emplace(ParamKey(Narrow(Params.Items(I)->Name())), Params.Items(I));
  }
  TADOParameter* Find(std::string_view Name) const {
    const auto Found = FByName.find(ParamKey(Name));
    return Found == FByName.end() ? nullptr : Found->second;
  }

private:
  std::unordered_map<AnsiString, TADOParameter*> FByName;
};

}  // namespace

TADOParameter* TParameters::ParamByName(const WideString& Value) const {
  if (TADOParameter* P = FindParam(Value)) return P;
  ParamNotFound(Narrow(Value));
}

// Matches by name and takes over the whole parameter, type and direction included. Parameters
// without a partner in Value stay as they are, and names found only in Value are not added.
void TParameters::AssignValues(TParameters* Value) {
  const TParamIndex Mine(*this);
  for (Integer I = 0; I < Value->Count(); ++I)
    if (TADOParameter* P = Mine.Find(Narrow(Value->Items(I)->Name()))) P->Assign(Value->Items(I));
}

bool TParameters::IsEqual(TParameters* Value) const {
  if (Value->Count() != Count()) return false;
  for (Integer I = 0; I < Count(); ++I) {
    const TADOParameter *A = Items(I), *B = Value->Items(I);
    // Compares position by position, and names with their case, unlike FindParam. Size, precision,
    // scale and attributes are left out.
    if (A->Name() != B->Name() || A->DataType() != B->DataType() || A->Direction() != B->Direction() ||
        VarCompareValue(A->Value(), B->Value()) != vrEqual)
      return false;
  }
  return true;
}

void TParameters::GetParamList(TList* List, const WideString& ParamNames) const {
  const AnsiString Names = Narrow(ParamNames);
  size_t I = 0;
  // Blank pieces are skipped and spaces trimmed, so "A; B;;" yields A and B. An unknown name
  // throws from ParamByName, with the parameters before it already in List.
  while (I <= Names.size()) {
    const size_t End = std::min(Names.find(';', I), Names.size());
    const AnsiString Name = Trim(Names.substr(I, End - I));
    if (!Name.empty()) List->Add(ParamByName(Wide(Name)));
    I = End + 1;
  }
}

// Returns the text with its named markers rewritten by TParams. Without DoCreate the collection
// stays as it is.
WideString TParameters::ParseSQL(const WideString& SQL, bool DoCreate) {
  TParams Names;
  const AnsiString Text = Names.ParseSQL(Narrow(SQL), true);
  if (DoCreate) {
    // Existing parameters and their values are lost here, so a caller that wants to keep them must
    // save them first, as SetCommandText does.
    Clear();
    // A name used several times, in whatever case, gets one parameter: ":Id" and ":ID" share it.
    std::unordered_set<AnsiString> Taken;
    for (Integer I = 0; I < Names.Count(); ++I)
      if (Taken.insert(ParamKey(Names.Items(I)->Name())).second) AddParameter()->SetName(Wide(Names.Items(I)->Name()));
  }
  return Wide(Text);
}

// Rebuilds the list from the owner's command text without asking the engine, and so drops the
// current values. With an owner of another kind the list is left as it is.
bool TParameters::Refresh() {
  if (TADOCommand* C = Command()) ParseSQL(C->CommandText(), true);
  else if (auto* D = dynamic_cast<TCustomADODataSet*>(FOwner)) ParseSQL(D->CommandText(), true);
  return Count() > 0;
}

TADOCommand* TParameters::Command() const { return dynamic_cast<TADOCommand*>(FOwner); }

// Builds the positional values that go with Text. A name that occurs twice yields its value twice,
// so "A = :X or B = :X" gives two values for the single parameter X.
std::vector<Variant> TParameters::ValuesFor(std::string_view SQL, AnsiString& Text) const {
  TParams Names;
  Text = Names.ParseSQL(SQL, true);
  std::vector<Variant> Values;
  // Output and return parameters carry nothing in, so they take up no placeholder: of a return, an
  // input and an output parameter only the input is passed.
  if (Names.Count() == 0) {
    // "?" placeholders take the parameters in order.
    for (Integer I = 0; I < Count(); ++I)
      if (Items(I)->Direction() != pdOutput && Items(I)->Direction() != pdReturnValue) Values.push_back(Items(I)->Value());
    return Values;
  }
  const TParamIndex Index(*this);
  for (Integer I = 0; I < Names.Count(); ++I) {
    const TADOParameter* P = Index.Find(Names.Items(I)->Name());
    // A marker without a parameter is an error, because leaving it out would shift the later
    // values by one place.
    if (!P) ParamNotFound(Names.Items(I)->Name());
    Values.push_back(P->Value());
  }
  return Values;
}

// ---- Commands

TADOCommand::TADOCommand(TComponent* AOwner)
    : TComponent(AOwner), FParameters(std::make_unique<TParameters>(this)) {}

TADOCommand::~TADOCommand() {
  Destroying();
  // Takes the command out of the connection's list, which would otherwise keep a pointer to a
  // destroyed object.
  SetConnection(nullptr);
}

void TADOCommand::SetConnection(TADOConnection* Value) {
  if (Value == FConnection) return;
  if (FConnection) {
    // The list entry and the free notification are made and undone together; a change to one of
    // them needs the other.
    std::erase(FConnection->FCommands, this);
    FConnection->RemoveFreeNotification(this);
  }
  FConnection = Value;
  if (Value) {
    Value->FCommands.push_back(this);
    Value->FreeNotification(this);
    // A connection assigned here replaces the command's own one. The release comes last because a
    // dying connection detaches the commands in its list, and by now this command is no longer in
    // the old connection's list.
    FOwnConnection.reset();
  }
}

WideString TADOCommand::ConnectionString() const {
  return FConnection ? FConnection->ConnectionString() : WideString();
}

void TADOCommand::SetConnectionString(const WideString& Value) {
  ado::SetOwnConnectionString(*this, FOwnConnection, Value);
}

void TADOCommand::SetCommandText(const WideString& Value) {
  FCommandText = Value;
  // Only SQL text is searched for parameters; for a table or a procedure the parameters stay as
  // they were set.
  if (FParamCheck && (FCommandType == cmdText || FCommandType == cmdUnknown)) {
    // Holds the old parameters while ParseSQL rebuilds the list. When a text with :A and :B
    // changes to one with :B and :C, B keeps its value and type, A is gone and C starts empty.
    TParameters Old(nullptr);
    Old.Assign(FParameters.get());
    FParameters->ParseSQL(Value, true);
    FParameters->AssignValues(&Old);
  }
}

void TADOCommand::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FConnection) {
    // The connection is going away together with its list of commands, so dropping the pointer is
    // enough.
    FConnection = nullptr;
  }
}

void TADOCommand::OpenConnection() {
  if (!FConnection) ADOError("Missing Connection or ConnectionString", this);
  // Opens the connection if needed, which is what lets Execute use its engine without a null test.
  FConnection->CheckEngine();
}

bool TADOCommand::SetConnectionFlag(Integer Flag, bool Value) {
  (void)Flag;
  return Value;
}

TObjectStates TADOCommand::States() const {
  return FConnection && FConnection->Connected() ? TObjectStates{stOpen} : TObjectStates{stClosed};
}

Integer TADOCommand::Execute() {
  OpenConnection();
  AnsiString Text;
  // Must come before the branches below: it sets Text as well as the values, and a procedure call
  // needs the number of values.
  std::vector<Variant> Values = FParameters->ValuesFor(Narrow(FCommandText), Text);
  ado::TEngine& E = *FConnection->Engine();
  if (FCommandType == cmdStoredProc) {
    // For a procedure the command text is its name, from which the engine builds the call. An
    // empty answer means that it has no such calls.
    Text = E.CallText(Text, Integer(Values.size()));
    if (Text.empty()) ADOError("The engine has no stored procedures", this);
  } else if (FCommandType == cmdTable || FCommandType == cmdTableDirect) {
    ADOError("A table returns rows: open it with a dataset", this);
  }
  ado::TResult R;
  E.Execute(Text, Values, R);
  FRowsAffected = Integer(std::max<Int64>(R.RowsAffected, 0));
  return FRowsAffected;
}

// ---- Remote data spaces

void TRDSConnection::DoConnect() {
  throw EADOError("Remote data-space connections are not available on this system");
}

// ---- Providers and data-link files

void GetProviderNames(TStrings* Names) {
  Names->Clear();
  Names->Add("SQLite");
  Names->Add("ODBC");
}

// QUILLWORK_HOME takes precedence over HOME. The directory is only named here, neither created nor
// checked.
AnsiString DataLinkDir() {
  AnsiString Home = GetEnvironmentVariable("QUILLWORK_HOME");
  if (Home.empty()) Home = GetEnvironmentVariable("HOME");
  return IncludeTrailingPathDelimiter(Home) + "Data Links";
}

void CreateUDLFile(const WideString& FileName, const WideString& ProviderName, const WideString& DataSourceName) {
  const ado::TConnectionParts Parts{{"Provider", Narrow(ProviderName)}, {"Data Source", Narrow(DataSourceName)}};
  // The two fixed lines begin with "[" and ";", the signs by which ReadDataLinkFile skips them to
  // reach the connection string.
  const AnsiString Text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" +
                          ado::JoinConnectionString(Parts) + "\r\n";
  // fmCreate empties a file that already exists.
  TFileStream S(Narrow(FileName), fmCreate);
  S.WriteBuffer(Text.data(), Integer(Text.size()));
}

WideString ReadDataLinkFile(const WideString& FileName) {
  TFileStream S(Narrow(FileName), fmOpenRead | fmShareDenyWrite);
  AnsiString Text(size_t(S.Size()), '\0');
  if (!Text.empty()) S.ReadBuffer(Text.data(), Integer(Text.size()));
  // The first line that is neither a section nor a comment is the connection string.
  size_t I = 0;
  while (I < Text.size()) {
    const size_t End = std::min(Text.find('\n', I), Text.size());
    // Trim also removes the carriage return left in front of the line feed.
    const AnsiString Line = Trim(Text.substr(I, End - I));
    if (!Line.empty() && Line[0] != '[' && Line[0] != ';') return Wide(Line);
    I = End + 1;
  }
  // A file with only headings, comments and blank lines gives an empty string, not an error.
  return {};
}

Integer GetDataLinkFiles(TStrings* FileNames, const AnsiString& Directory) {
  const AnsiString Dir = Directory.empty() ? DataLinkDir() : Directory;
  FileNames->Clear();
  TSearchRec R;
  // Only file names are listed, without Dir, so a caller has to add the directory to open one.
  // FindClose belongs inside the branch, because a search that found nothing has none to close.
  if (FindFirst(IncludeTrailingPathDelimiter(Dir) + "*.udl", faAnyFile, R) == 0) {
    do FileNames->Add(R.Name);
    while (FindNext(R) == 0);
    FindClose(R);
  }
  return FileNames->Count();
}

}  // namespace qw
