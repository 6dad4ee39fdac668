// A detail dataset's link to its master: its field names and the dataset it serves.
var
  DS: TClientDataSet;
  L: TMasterDataLink;
begin
  DS := TClientDataSet.Create(nil);
  L := TMasterDataLink.Create(DS);
  L.FieldNames := 'ID;Name';
  WriteLn(L.FieldNames);
  WriteLn(L.DetailDataSet = DS);
  WriteLn(L.GetDetailDataSet = DS);
  L.Free;
  DS.Free;
end.
