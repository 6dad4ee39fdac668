{ A delta applied through a provider whose resolver events the script answers: every change is
  seen before it is applied, one the script takes on itself is not written, one whose record has
  gone is reported and skipped, the others go through. Then the statement a SQL resolver makes of
  the change left, its values as parameters. }
var Source, Provider, Client, Resolver, Tree, SQL, Params, I, S;

procedure BeforeUpdate(Sender, SourceDS, DeltaDS, UpdateKind; var Applied);
begin
  Writeln('before ', UpdateKind, ' ', DeltaDS.FieldByName('Name').AsString);
  if DeltaDS.FieldByName('Name').AsString = 'Skip' then
    Applied := True;
end;

procedure UpdateError(Sender, DataSet, E, UpdateKind; var Response);
begin
  Writeln('error ', E.Message);
  Response := rrSkip;
end;

procedure TableName(Sender, DataSet; var Name);
begin
  Name := 'People';
end;

procedure Show(DS);
begin
  S := '';
  DS.First;
  while not DS.Eof do
  begin
    if S <> '' then S := S + ',';
    S := S + DS.FieldByName('Name').AsString + '/' + DS.FieldByName('City').AsString;
    DS.Next;
  end;
  Writeln(S);
end;

begin
  Source := TClientDataSet.Create(nil);
  Source.FieldDefs.Add('ID', ftInteger, 0, True);
  Source.FieldDefs.Add('Name', ftString, 20);
  Source.FieldDefs.Add('City', ftString, 20);
  Source.CreateDataSet;
  Source.AppendRecord([1, 'Ann', 'Oslo']);
  Source.AppendRecord([2, 'Bob', 'Rome']);
  Source.AppendRecord([3, 'Cy', 'Lima']);
  Source.MergeChangeLog;
  Source.FieldByName('ID').ProviderFlags := [pfInUpdate, pfInWhere, pfInKey];

  Provider := TDataSetProvider.Create(nil);
  Provider.DataSet := Source;
  Provider.ResolveToDataSet := True;
  Provider.UpdateMode := upWhereKeyOnly;
  Provider.BeforeUpdateRecord := BeforeUpdate;
  Provider.OnUpdateError := UpdateError;
  Provider.OnGetTableName := TableName;

  Client := TClientDataSet.Create(nil);
  Client.SetProvider(Provider);
  Client.Open;
  Client.Edit;
  Client.FieldByName('City').AsString := 'Bergen';
  Client.Post;
  Client.Next;
  Client.Edit;
  Client.FieldByName('City').AsString := 'L''Aquila';
  Client.Post;
  Client.AppendRecord([4, 'Di', 'Nice']);
  Client.AppendRecord([5, 'Skip', 'Nowhere']);
  { Meanwhile Bob goes from the source. }
  Source.Locate('ID', 2, 0);
  Source.Delete;
  Source.MergeChangeLog;
  Writeln('errors ', Client.ApplyUpdates(-1));
  Show(Source);
  Writeln('tree has errors ', Provider.Resolver.UpdateTree.HasErrors);

  { The SQL of the one change left, made by a resolver of its own. }
  Resolver := TSQLResolver.Create(Provider);
  Tree := TUpdateTree.Create(nil, Resolver);
  Tree.InitDelta(Client.Delta);
  Tree.Source := Source;
  SQL := TStringList.Create;
  Params := TParams.Create(nil);
  Resolver.GenUpdateSQL(Tree, SQL, Params, '');
  Writeln(Trim(SQL.Text));
  for I := 0 to Params.Count - 1 do
    Writeln('  ', Params[I].Name, ' = ', Params[I].Value);
  Writeln(Resolver.UseFieldInWhere(Source.FieldByName('ID'), upWhereKeyOnly), ' ',
          Resolver.UseFieldInWhere(Source.FieldByName('City'), upWhereKeyOnly));
  Params.Free;
  SQL.Free;
  Tree.Free;
  Resolver.Free;
  Client.Free;
  Provider.Free;
  Source.Free;
end.
