// args: --proc Main {tmp}
{ Data-aware controls on a SQLite table: a grid and an edit follow the navigator, a value typed
  into the edit is posted by the navigator's Post button and read back from the file. }

procedure Exec(Conn, SQL);
var Q;
begin
  Q := TADOQuery.Create(nil);
  Q.Connection := Conn;
  Q.SQL.Text := SQL;
  Q.ExecSQL;
  Q.Free;
end;

procedure Main(Folder);
var Conn, Q, T, S, F, Grid, Nav, Edit, Check;
begin
  Conn := TADOConnection.Create(nil);
  Conn.ConnectionString := 'Provider=SQLite;Data Source=' + Folder + '/parts.db';
  Conn.Connected := True;
  Exec(Conn, 'create table Parts (ID integer primary key, Name varchar(30), Stocked boolean)');
  Exec(Conn, 'insert into Parts values (1, ''resistor'', 1), (2, ''capacitor'', 0), (3, ''diode'', 1)');

  T := TADOTable.Create(nil);
  T.Connection := Conn;
  T.TableName := 'Parts';
  T.Open;
  S := TDataSource.Create(nil);
  S.DataSet := T;

  F := TComponent.Create(nil);
  Grid := TDBGrid.Create(F);
  Grid.DataSource := S;
  Nav := TDBNavigator.Create(F);
  Nav.DataSource := S;
  Edit := TDBEdit.Create(F);
  Edit.DataSource := S;
  Edit.DataField := 'Name';
  Check := TDBCheckBox.Create(F);
  Check.DataSource := S;
  Check.DataField := 'Stocked';

  Writeln('columns ', Grid.Columns.Count, ', field ', Grid.SelectedField.FieldName);
  Writeln(Edit.Field.FieldName, ' = ', Edit.Text, ', stocked ', Check.Checked);
  Nav.BtnClick(nbNext);
  Writeln(Edit.Text, ', stocked ', Check.Checked);
  Nav.BtnClick(nbEdit);
  Edit.Text := 'ceramic capacitor';
  Nav.BtnClick(nbPost);
  Nav.BtnClick(nbLast);
  Writeln(Edit.Text, ' at ', T.RecNo);

  Q := TADOQuery.Create(nil);
  Q.Connection := Conn;
  Q.SQL.Text := 'select Name from Parts where ID = :ID';
  Q.Parameters.ParamByName('ID').Value := 2;
  Q.Open;
  Writeln('in the file: ', Q.FieldByName('Name').AsString);
  Q.Free;
  F.Free;
  S.Free;
  T.Free;
  Conn.Free;
end;
