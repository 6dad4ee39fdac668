var Manager, Supplier, Results, Stats, Link, I;
begin
  // The test host's supplier manager holds one supplier, which searches a local table.
  Manager := SupplierManager;
  Writeln('suppliers: ', Manager.SupplierCount);
  Supplier := Manager.GetSupplierByName('bench stock');
  Writeln(Supplier.SupplierName, ' enabled: ', Supplier.Enabled);
  Supplier.Enabled := False;
  Writeln('enabled after switching off: ', Supplier.Enabled);
  Supplier.Enabled := True;
  Results := Supplier.SearchByKeyword('0603', 10, 0, '');
  Stats := Results.SearchStatistics;
  Writeln(Stats.RecordCount, ' found, ', Stats.SearchResultCount, ' given by ', Stats.SupplierName);
  for I := 0 to Stats.SearchResultCount - 1 do
  begin
    Link := Results.GetSupplierSourceRelationship(I);
    Writeln(Link.SupplierPartNumber, ' ', Link.ManufacturerName, ' ', Link.ManufacturerPartNumber, ': ',
      Link.Description, ', stock ', Link.QuantityInStock);
    Writeln('  ', Link.UnitPrice[0], ' ', Link.Currency, ' each; ', Link.UnitPriceForQuantity[5000], ' from ',
      Link.BreakQuantity[1]);
    Writeln('  pricing parameter: ', GetPricingParameterValueForSourceRelationship(Link));
  end;
  // A search from the second record on, one record long.
  Results := Supplier.SearchByKeyword('northfield dip-8', 1, 1, '');
  Writeln(Results.SearchStatistics.RecordCount, ' found, first given: ',
    Results.GetSupplierSourceRelationship(0).SupplierPartNumber);
  Link := Supplier.SearchBySupplierPartNumber('BS-1001', eSkipPricing);
  Writeln(Link.Description, ', category parameter: ', Link.Parameter[0].Value);
  Writeln('by name: ', VarIsNull(Manager.GetSupplierByName('elsewhere')));
  Writeln(EncodeSupplierPartNumberParameterName(1), ' | ', ChangeEncodedParameterIndex('Supplier Unit Price 2', 1, 4));
  Writeln(cSupplierTimeoutMS, ' ', VarType(cSupplierTimeoutMS), ' ', CM_SUPPLIER_SEARCHBYKEYWORD, ' ',
    cPricingNameValueSeparator, ' ', eSourceRelationship_Stock, ' ', eSkipAttributes);
end.
