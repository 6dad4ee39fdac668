// TFieldDef.CreateField takes the owner and, optionally, the parent field, the field's name and
// whether its children come: one to four arguments.
var D, P, F;
begin
  D := TClientDataSet.Create(nil);
  D.FieldDefs.Add('Code', ftInteger);
  D.FieldDefs.Add('Street', ftString, 20);
  F := D.FieldDefs[0].CreateField(D);
  Writeln('1: ', F.FieldName, ' ', F.ClassName);
  D.Fields.Clear;
  F := D.FieldDefs[0].CreateField(D, nil);
  Writeln('2: ', F.FieldName);
  D.Fields.Clear;
  F := D.FieldDefs[0].CreateField(D, nil, 'Number');
  Writeln('3: ', F.FieldName);
  D.Fields.Clear;
  F := D.FieldDefs[0].CreateField(D, nil, 'Id', False);
  Writeln('4: ', F.FieldName, ', fields of the dataset: ', D.FieldCount);
  // A part of an object field joins the parent's fields.
  P := TADTField.Create(D);
  F := D.FieldDefs[1].CreateField(D, P);
  Writeln('part: ', P.Fields[0].FieldName, ' ', F.ParentField = P, ', fields of the dataset: ', D.FieldCount);
  D.Free;
end.
