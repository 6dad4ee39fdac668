// TIndexDefs.Update takes no argument, as TFieldDefs.Update.
var D;
begin
  D := TClientDataSet.Create(nil);
  D.IndexDefs.Updated := False;
  D.IndexDefs.Update;
  D.FieldDefs.Update;
  Writeln(D.IndexDefs.Updated, ' ', D.FieldDefs.Updated);
  D.Free;
end.
