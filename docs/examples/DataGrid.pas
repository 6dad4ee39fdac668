unit DataGrid;

{ A form over a SQLite file: a navigator and a grid on the table Parts of /tmp/data-grid.db (made
  on the first run). Run it from the Script menu; browse with the arrows, the mouse or the
  navigator, type into a cell, and post with the navigator's tick or by moving to another row. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, DB, ADODB, DBCtrls, DBGrids;

type
  TPartsForm = class(TForm)
    procedure FormCreate(Sender: TObject);
  private
  public
  end;

var
  PartsForm: TPartsForm;

implementation

{$R *.DFM}

procedure Exec(Conn, SQL);
var Q;
begin
  Q := TADOQuery.Create(nil);
  Q.Connection := Conn;
  Q.SQL.Text := SQL;
  Q.ExecSQL;
  Q.Free;
end;

procedure TPartsForm.FormCreate(Sender: TObject);
var Conn, Count, Table, Source, Nav, Grid;
begin
  Conn := TADOConnection.Create(Self);
  Conn.ConnectionString := 'Provider=SQLite;Data Source=/tmp/data-grid.db';
  Conn.Connected := True;
  Exec(Conn, 'create table if not exists Parts (ID integer primary key, Name varchar(24), ' +
    'Package varchar(10), Stock integer)');
  Count := TADOQuery.Create(nil);
  Count.Connection := Conn;
  Count.SQL.Text := 'select count(*) as N from Parts';
  Count.Open;
  if Count.FieldByName('N').AsInteger = 0 then
    Exec(Conn, 'insert into Parts values (1, ''Resistor 10k'', ''0603'', 4000), ' +
      '(2, ''Capacitor 100n'', ''0402'', 2500), (3, ''Diode 1N4148'', ''SOD-323'', 800), ' +
      '(4, ''LED red'', ''0805'', 1200), (5, ''Crystal 16 MHz'', ''HC-49'', 60)');
  Count.Free;

  Table := TADOTable.Create(Self);
  Table.Connection := Conn;
  Table.TableName := 'Parts';
  Table.Open;
  Source := TDataSource.Create(Self);
  Source.DataSet := Table;
  Nav := TDBNavigator.Create(Self);
  Nav.Parent := Self;
  Nav.SetBounds(8, 8, 250, 25);
  Nav.DataSource := Source;
  Grid := TDBGrid.Create(Self);
  Grid.Parent := Self;
  Grid.SetBounds(8, 40, 424, 188);
  Grid.DataSource := Source;
  ActiveControl := Grid;
end;

end.
