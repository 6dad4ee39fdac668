// args: --proc Main {tmp}
{ A SQLite database made by the script: a table, rows inserted with parameters (one name holds a
  quote), read back, changed in a transaction that is rolled back; then the same through the
  SQLite ODBC driver. }

procedure Show(Q);
var S;
begin
  S := '';
  Q.First;
  while not Q.Eof do
  begin
    if S <> '' then S := S + ', ';
    S := S + IntToStr(Q.FieldByName('ID').AsInteger) + ' ' + Q.FieldByName('Name').AsString;
    Q.Next;
  end;
  Writeln(S);
end;

procedure Run(Title, ConnectionString);
var Conn, Q, Names, I;
begin
  Writeln('-- ', Title);
  Conn := TADOConnection.Create(nil);
  Conn.ConnectionString := ConnectionString;
  Conn.Connected := True;
  Q := TADOQuery.Create(nil);
  Q.Connection := Conn;
  Q.SQL.Text := 'create table People (ID integer primary key, Name varchar(40), City text)';
  Q.ExecSQL;
  Q.SQL.Text := 'insert into People (ID, Name, City) values (:ID, :Name, :City)';
  Names := ['Ann', 'O''Brien', 'Cy'];
  for I := 0 to 2 do
  begin
    Q.Parameters.ParamByName('ID').Value := I + 1;
    Q.Parameters.ParamByName('Name').Value := Names[I];
    Q.Parameters.ParamByName('City').Value := 'Oslo';
    Writeln('inserted ', Q.ExecSQL);
  end;

  Q.SQL.Text := 'select ID, Name from People where Name = :Name';
  Q.Parameters.ParamByName('Name').Value := 'O''Brien';
  Q.Open;
  Show(Q);
  Q.Close;

  Conn.BeginTrans;
  Q.SQL.Text := 'update People set Name = :Name';
  Q.Parameters.ParamByName('Name').Value := 'Nobody';
  Writeln('updated ', Q.ExecSQL, ' in a transaction: ', Conn.InTransaction);
  Conn.RollbackTrans;

  Q.SQL.Text := 'select ID, Name from People order by ID';
  Q.Open;
  Show(Q);
  Writeln(Q.RecordCount, ' rows after the rollback');
  Q.Free;
  Conn.Free;
end;

procedure Main(Folder);
begin
  Run('SQLite', 'Provider=SQLite;Data Source=' + Folder + '/people.db');
  Run('ODBC', 'Provider=ODBC;Driver=SQLite3;Database=' + Folder + '/people_odbc.db');
end;
