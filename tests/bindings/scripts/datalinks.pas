// A detail dataset's link to its master: its field names, the dataset it serves and the master's
// fields it follows.
var
  DS, Master: TClientDataSet;
  Source: TDataSource;
  L: TMasterDataLink;
begin
  DS := TClientDataSet.Create(nil);
  L := TMasterDataLink.Create(DS);
  L.FieldNames := 'ID;Name';
  WriteLn(L.FieldNames);
  WriteLn(L.DetailDataSet = DS);
  WriteLn(L.GetDetailDataSet = DS);
  // No master yet: no fields.
  WriteLn(L.Fields.Count);

  Master := TClientDataSet.Create(nil);
  Master.FieldDefs.Add('ID', ftInteger);
  Master.FieldDefs.Add('Name', ftString, 10);
  Master.FieldDefs.Add('City', ftString, 10);
  Master.CreateDataSet;
  Source := TDataSource.Create(nil);
  Source.DataSet := Master;
  L.DataSource := Source;
  WriteLn(L.Fields.Count);
  WriteLn(L.Fields.IndexOf(Master.FieldByName('ID')), ' ', L.Fields.IndexOf(Master.FieldByName('Name')),
    ' ', L.Fields.IndexOf(Master.FieldByName('City')));
  WriteLn(TField(L.Fields[1]).FieldName);
  L.FieldNames := 'City';
  WriteLn(L.Fields.Count, ' ', L.Fields[0] = Master.FieldByName('City'));
  // The master closes: the link follows no fields.
  Master.Close;
  WriteLn(L.Fields.Count);
  L.Free;
  Source.Free;
  Master.Free;
  DS.Free;
end.
