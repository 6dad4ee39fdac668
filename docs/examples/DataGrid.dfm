object PartsForm: TPartsForm
  Left = 120
  Top = 120
  Caption = 'Parts'
  ClientHeight = 236
  ClientWidth = 440
  OnCreate = FormCreate
  object DBNavigator1: TDBNavigator
    Left = 8
    Top = 8
    Width = 250
    Height = 25
    DataSource = PartsSource
    TabOrder = 0
  end
  object DBGrid1: TDBGrid
    Left = 8
    Top = 40
    Width = 424
    Height = 188
    DataSource = PartsSource
    TabOrder = 1
  end
  object PartsConnection: TADOConnection
    ConnectionString = 'Provider=SQLite;Data Source=/tmp/data-grid.db'
    Left = 280
    Top = 4
  end
  object PartsQuery: TADOQuery
    Connection = PartsConnection
    SQL.Strings = (
      'select ID, Name, Package, Stock from Parts order by ID')
    Left = 320
    Top = 4
  end
  object PartsSource: TDataSource
    DataSet = PartsQuery
    Left = 360
    Top = 4
  end
end
