object PartsForm: TPartsForm
  Left = 120
  Top = 120
  Caption = 'Parts'
  ClientHeight = 236
  ClientWidth = 440
  OnCreate = FormCreate
end
