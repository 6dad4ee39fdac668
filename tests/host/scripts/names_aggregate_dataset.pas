// TAggregate.Create(Aggregates, ADataSet) keeps the dataset it is given.
var D, L, A;
begin
  D := TClientDataSet.Create(nil);
  D.Name := 'Sales';
  L := TAggregates.Create(nil);
  A := TAggregate.Create(L, D);
  Writeln(A.DataSet.Name);
  A := TAggregate.Create(nil, D);
  Writeln(A.DataSet.Name);
  A.Free;
  L.Free;
  D.Free;
end.
