var Supplier, Found, Kept, Link, Stats, List, Item, Value, Params, Args, Own, I;
begin
  // The module's result list keeps what the test host's supplier found, with statistics and an
  // error of the module's own classes.
  Supplier := SupplierManager.GetSupplierByName('Bench Stock');
  Found := Supplier.SearchByKeyword('northfield', 10, 0, '');
  Kept := TSupplierSearchResults.Create;
  Kept.SetCount(Found.SearchStatistics.SearchResultCount);
  for I := 0 to Kept.Count - 1 do
    Kept.Put(I, Found.GetSupplierSourceRelationship(I));
  Kept.SetSearchStatistics(TSearchStatistics.Create(Found.SearchStatistics.RecordCount, Kept.Count, 'Bench Stock'));
  Kept.SearchError := TSearchError.Create('prices are a day old', 'Bench Stock');
  Stats := Kept.GetSearchStatistics;
  Writeln(Kept.Count, ' kept of ', Stats.RecordCount, ' from ', Stats.SupplierName, ', ',
    Stats.SearchResultCount, ' given');
  Writeln('second: ', Kept.Items[1].SupplierPartNumber, ', note: ', Kept.SearchError.ErrorMessage, ' (',
    Kept.GetSearchError.SupplierName, ')');

  // The supplier link's parameters as a component would get them.
  Link := Kept.GetSupplierSourceRelationship(0);
  List := TEncodedParameterList.Create;
  GetEncodedParametersForSourceRelationship(0, Link, List, False);
  for I := 0 to List.Count - 1 do
  begin
    Item := List.EncodedParameter[I];
    Writeln('  ', Item.Name, ' = ', Item.Value, ', visible ', Item.Visible);
  end;
  Item := List.GetState_ParameterByName('Supplier Part Number');
  Item.Visible := 1;
  Writeln('shown: ', List.EncodedParameter[1].Visible);
  List.SetState_AddEncodedParameter('Note', 'bench', True);
  if List.GetState_ParameterAsString('Note', Value) then Writeln('note: ', Value);
  Params := TParameterList.Create;
  List.GetState_AsOrdinaryParameterList(Params);
  Writeln(Params.GetState_ToString);
  Params.Free;
  List.Free;

  // The arguments a background search travels with.
  Args := TSearchBySupplierPartNumberArgs.Create;
  Args.PartNumber := 'BS-2001';
  Args.SkipOptions := [eSkipPricing, eSkipDatasheets];
  Writeln(Args.PartNumber, ' skipping ', Args.SkipOptions);
  Args.Free;
  Args := TSearchByKeywordArgs.Create;
  Args.Keywords := 'timer';
  Args.RecordCount := 5;
  Writeln(Args.Keywords, ' ', Args.RecordCount, ' from ', Args.StartRecord);
  Args.Free;

  // A supplier of the module's base class has no search thread: it finds nothing.
  Own := TAbstractSupplier.Create(0);
  Writeln('base supplier enabled: ', Own.Enabled, ', finds: ', VarIsNull(Own.SearchByKeyword('timer', 5, 0, '')));
  try
    Own.GetOptionsPage;
  except
    Writeln('options page: ', ExceptionMessage);
  end;
  try
    TSupplierThread.Create(True, 'Bench Stock');
  except
    Writeln(ExceptionMessage);
  end;
end.
