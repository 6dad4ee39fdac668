unit DataGrid;

{ A designed data form over a SQLite file: the connection, the query, the data source, the navigator
  and the grid were placed from the Tool Palette and set in the Object Inspector (open the unit
  and press F12 to see them). FormCreate makes the table Parts of /tmp/data-grid.db on the first
  run and opens the query. Run it from the Script menu; browse with the arrows, the mouse, the
  scroll bar or the navigator, type into a cell, and post with the navigator's tick or by moving
  to another row. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, DB, ADODB, DBCtrls, DBGrids;

type
  TPartsForm = class(TForm)
    PartsConnection: TADOConnection;
    PartsQuery: TADOQuery;
    PartsSource: TDataSource;
    DBNavigator1: TDBNavigator;
    DBGrid1: TDBGrid;
    procedure FormCreate(Sender: TObject);
  private
  public
  end;

var
  PartsForm: TPartsForm;

implementation

{$R *.DFM}

procedure TPartsForm.FormCreate(Sender: TObject);
var Q;
begin
  Q := TADOQuery.Create(nil);
  try
    Q.Connection := PartsConnection;
    Q.SQL.Text := 'create table if not exists Parts (ID integer primary key, Name varchar(24), ' +
      'Package varchar(10), Stock integer)';
    Q.ExecSQL;
    Q.SQL.Text := 'insert or ignore into Parts values (1, ''Resistor 10k'', ''0603'', 4000), ' +
      '(2, ''Capacitor 100n'', ''0402'', 2500), (3, ''Diode 1N4148'', ''SOD-323'', 800), ' +
      '(4, ''LED red'', ''0805'', 1200), (5, ''Crystal 16 MHz'', ''HC-49'', 60)';
    Q.ExecSQL;
  finally
    Q.Free;
  end;
  PartsQuery.Open;
  ActiveControl := DBGrid1;
end;

end.
