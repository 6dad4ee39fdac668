// A query's parameters, a table's field and index definitions and its constraints, set up and
// read back as a script sees them; then a field that checks and shows its own values.
var
  Ps, P, DS, D, X, C, F;

procedure CheckAmount(Sender);
begin
  WriteLn('checking ', Sender.AsString);
  if Sender.AsFloat > 100 then raise('too large');
end;

procedure ShowAmount(Sender; var Text; DisplayText);
begin
  if DisplayText then Text := FormatFloat('0.00', Sender.AsFloat) + ' EUR' else Text := Sender.AsString;
end;

begin
  Ps := TParams.Create(nil);
  P := Ps.CreateParam(ftString, 'City', ptInput);
  P.Size := 20;
  P.AsString := 'Oslo';
  WriteLn(P.Name, ' ', P.DataType = ftString, ' ', P.ParamType = ptInput, ' ', P.Size);
  P := Ps.CreateParam(ftBCD, 'Amount', ptOutput);
  P.Precision := 12;
  P.NumericScale := 2;
  WriteLn(P.Name, ' ', P.Precision, ' ', P.NumericScale, ' ', P.ParamType = ptOutput);
  Ps.Free;

  DS := TClientDataSet.Create(nil);
  DS.FieldDefs.Add('ID', ftInteger, 0, True);
  DS.FieldDefs.Add('Name', ftString, 20);
  D := DS.FieldDefs.Find('ID');
  WriteLn(D.Name, ' attributes ', D.Attributes, ' children ', D.ChildDefs.Count);
  X := DS.IndexDefs.AddIndexDef;
  X.Name := 'ByName';
  X.Fields := 'Name';
  X.Options := 4 + 8;
  X.CaseInsFields := 'Name';
  WriteLn(X.Name, ' ', X.Fields, ' options ', X.Options, ' ', X.CaseInsFields);
  WriteLn(TDefCollection(DS.IndexDefs).Find('ByName').Name);
  C := DS.Constraints.Add;
  C.CustomConstraint := 'ID > 0';
  C.ErrorMessage := 'An ID is positive';
  WriteLn(C.CustomConstraint, ': ', C.ErrorMessage);
  DS.CreateDataSet;
  WriteLn(TDataSetDesigner.Create(DS).DataSet = DS);
  DS.Free;

  DS := TClientDataSet.Create(nil);
  DS.FieldDefs.Add('Amount', ftFloat);
  DS.CreateDataSet;
  F := DS.FieldByName('Amount');
  F.Currency := True;
  F.Precision := 8;
  F.Origin := 'Orders.Amount';
  F.OnValidate := CheckAmount;
  F.OnGetText := ShowAmount;
  DS.Append;
  F.AsFloat := 12.5;
  try
    F.AsFloat := 250;
  except
    WriteLn('refused');
  end;
  DS.Post;
  WriteLn(F.Origin, ' ', F.Precision, ' ', F.DisplayText, ' ', F.Text);
  DS.Free;
end.
