// TField.AssignValue takes a TVarRec record and stores the value it holds.
var D, R;
begin
  D := TClientDataSet.Create(nil);
  D.FieldDefs.Add('Count', ftInteger);
  D.FieldDefs.Add('Mark', ftString, 5);
  D.CreateDataSet;
  D.Append;
  R := TVarRec;
  R.VType := 0;
  R.VInteger := 42;
  D.FieldByName('Count').AssignValue(R);
  R.VType := 2;
  R.VChar := 'A';
  D.FieldByName('Mark').AssignValue(R);
  D.Post;
  Writeln(D.FieldByName('Count').AsInteger, ' ', D.FieldByName('Mark').AsString);
  D.Free;
end.
