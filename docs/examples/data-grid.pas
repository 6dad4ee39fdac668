{ A form over a SQLite file: a navigator and a grid on the table Parts. Run it from the Script
  menu; browse with the arrows or the navigator, type into a cell, and post with the navigator's
  tick or by moving to another row. The file is /tmp/data-grid.db (made on the first run). }

procedure Exec(Conn, SQL);
var Q;
begin
  Q := TADOQuery.Create(nil);
  Q.Connection := Conn;
  Q.SQL.Text := SQL;
  Q.ExecSQL;
  Q.Free;
end;

procedure RunForm;
var Conn, T, S, F, Grid, Nav;
begin
  Conn := TADOConnection.Create(nil);
  Conn.ConnectionString := 'Provider=SQLite;Data Source=/tmp/data-grid.db';
  Conn.Connected := True;
  Exec(Conn, 'create table if not exists Parts (ID integer primary key, Name varchar(30), ' +
    'Package varchar(12), Stock integer)');
  T := TADOQuery.Create(nil);
  T.Connection := Conn;
  T.SQL.Text := 'select count(*) as N from Parts';
  T.Open;
  if T.FieldByName('N').AsInteger = 0 then
    Exec(Conn, 'insert into Parts values (1, ''Resistor 10k'', ''0603'', 4000), ' +
      '(2, ''Capacitor 100n'', ''0402'', 2500), (3, ''Diode 1N4148'', ''SOD-323'', 800), ' +
      '(4, ''LED red'', ''0805'', 1200), (5, ''Crystal 16 MHz'', ''HC-49'', 60)');
  T.Free;

  T := TADOTable.Create(nil);
  T.Connection := Conn;
  T.TableName := 'Parts';
  T.Open;
  S := TDataSource.Create(nil);
  S.DataSet := T;

  F := TForm.Create(nil);
  F.Caption := 'Parts';
  F.ClientWidth := 460;
  F.ClientHeight := 260;
  Nav := TDBNavigator.Create(F);
  Nav.Parent := F;
  Nav.SetBounds(8, 8, 250, 25);
  Nav.DataSource := S;
  Grid := TDBGrid.Create(F);
  Grid.Parent := F;
  Grid.SetBounds(8, 40, 444, 212);
  Grid.DataSource := S;
  F.ShowModal;
  F.Free;
  S.Free;
  T.Free;
  Conn.Free;
end;

begin
  RunForm;
end.
