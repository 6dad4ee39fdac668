// args: --proc Main {tmp}
{ A client dataset saved to a file and loaded back: fields whose names no record attribute can
  be, and the names of a record's own attributes, keep their values, their nulls and the change
  log; a value its field cannot hold is refused when saved, and the file stays as it was. }
procedure Main(Folder);
var DS, Back, I, S, F;
begin
  DS := TClientDataSet.Create(nil);
  DS.FieldDefs.Add('ID', ftInteger, 0, False);
  DS.FieldDefs.Add('Part Name', ftString, 20, False);
  DS.FieldDefs.Add('A=B', ftString, 20, False);
  DS.FieldDefs.Add('RowNulls', ftString, 20, False);
  DS.FieldDefs.Add('RowState', ftString, 20, False);
  DS.FieldDefs.Add('Weight', ftFloat, 0, False);
  DS.CreateDataSet;
  DS.AppendRecord([1, 'bolt', 'x', 'a', 'b', 1.5]);
  DS.MergeChangeLog;
  DS.Edit;
  DS.FieldByName('RowNulls').Clear;
  DS.Post;
  DS.AppendRecord([2, 'nut', 'y', 'c', 'd', 0.25]);
  DS.SaveToFile(Folder + '/parts.xml', dfXML);

  Back := TClientDataSet.Create(nil);
  Back.LoadFromFile(Folder + '/parts.xml');
  Writeln('changes ', Back.ChangeCount);
  Back.First;
  while not Back.Eof do
  begin
    S := '';
    for I := 0 to Back.FieldCount - 1 do
    begin
      F := Back.Fields.Fields[I];
      if F.IsNull then S := S + F.FieldName + ' null; '
      else S := S + F.FieldName + ' ' + F.AsString + '; ';
    end;
    Writeln(S);
    Back.Next;
  end;

  DS.Edit;
  DS.FieldByName('Weight').AsFloat := StrToFloat('NaN');
  DS.Post;
  try
    DS.SaveToFile(Folder + '/parts.xml', dfXML);
    Writeln('saved');
  except
    Writeln(ExceptionMessage);
  end;
  Back.LoadFromFile(Folder + '/parts.xml');
  Writeln('records ', Back.RecordCount);
  Back.Free;
  DS.Free;
end;
