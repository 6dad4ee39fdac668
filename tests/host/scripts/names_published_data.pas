// The data classes' published properties answer GetObjectProperty and GetStringProperty as a
// form's do.
var F, D, P, B;
begin
  F := TForm.Create(nil);
  F.Caption := 'Orders';
  D := TClientDataSet.Create(F);
  D.Name := 'Orders';
  D.FieldDefs.Add('Total', ftInteger);
  D.Filter := 'Total > 10';
  P := TDataSetProvider.Create(F);
  P.DataSet := D;
  Writeln(GetStringProperty(F, 'Caption'));
  Writeln(GetObjectProperty(P, 'DataSet').Name);
  Writeln(GetObjectProperty(D, 'FieldDefs').Count);
  Writeln(GetStringProperty(D, 'Filter'));
  D.CreateDataSet;
  Writeln(GetStringProperty(D.Fields[0], 'FieldName'));
  F.Free;
end.
