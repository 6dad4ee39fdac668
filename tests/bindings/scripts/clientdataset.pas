{ A client dataset built in code: filled, indexed, filtered, edited and undone, saved to XML and
  loaded back; then a master-detail pair. }
var People, Back, Orders, Source, I, FileName;

procedure Show(DS, Field);
var S;
begin
  S := '';
  DS.First;
  while not DS.Eof do
  begin
    if S <> '' then S := S + ',';
    S := S + DS.FieldByName(Field).AsString;
    DS.Next;
  end;
  Writeln(S);
end;

begin
  People := TClientDataSet.Create(nil);
  People.FieldDefs.Add('ID', ftInteger, 0, True);
  People.FieldDefs.Add('Name', ftString, 20);
  People.FieldDefs.Add('City', ftString, 20);
  People.CreateDataSet;
  People.AppendRecord([3, 'Cy', 'Rome']);
  People.AppendRecord([1, 'Ann', 'Oslo']);
  People.AppendRecord([2, 'Bob', 'Rome']);
  People.Append;
  People.FieldValues['ID'] := 4;
  People.FieldValues['Name'] := 'Di';
  People.Post;
  Writeln(People.RecordCount, ' records');
  Show(People, 'Name');

  People.IndexFieldNames := 'Name';
  Show(People, 'Name');
  if People.FindKey(['Bob']) then Writeln('found ', People.FieldByName('ID').AsInteger);

  People.Filter := 'City = ''Rome''';
  People.Filtered := True;
  Show(People, 'Name');
  People.Filtered := False;

  People.MergeChangeLog;
  People.Locate('ID', 1, 0);
  People.Edit;
  People.FieldByName('Name').AsString := 'Anna';
  People.Post;
  Writeln(People.ChangeCount, ' change: ', People.FieldByName('Name').OldValue, ' -> ', People.FieldByName('Name').AsString);
  People.UndoLastChange(True);
  Writeln('undone: ', People.FieldByName('Name').AsString, ', ', People.ChangeCount, ' changes');

  FileName := 'clientdataset_script.xml';
  People.SaveToFile(FileName, dfXML);
  Back := TClientDataSet.Create(nil);
  Back.LoadFromFile(FileName);
  DeleteFile(FileName);
  Back.IndexFieldNames := 'ID';
  Show(Back, 'Name');

  Orders := TClientDataSet.Create(nil);
  Orders.FieldDefs.Add('No', ftInteger);
  Orders.FieldDefs.Add('Person', ftInteger);
  Orders.CreateDataSet;
  for I := 1 to 6 do Orders.AppendRecord([I, I mod 3 + 1]);
  Source := TDataSource.Create(nil);
  Source.DataSet := People;
  People.IndexFieldNames := 'ID';
  Orders.IndexFieldNames := 'Person';
  Orders.MasterSource := Source;
  Orders.MasterFields := 'ID';
  People.First;
  while not People.Eof do
  begin
    Write(People.FieldByName('Name').AsString, ': ');
    Show(Orders, 'No');
    People.Next;
  end;
  try
    People.Append;
    People.Post;
  except
    Writeln('refused: ', ExceptionMessage);
  end;
  People.Cancel;
  Orders.Free;
  Source.Free;
  Back.Free;
  People.Free;
end.
