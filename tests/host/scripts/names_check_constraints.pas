// Items is the default property of TCheckConstraints: the collection indexed directly.
var C;
begin
  C := TCheckConstraints.Create(nil);
  C.Add.ErrorMessage := 'positive';
  C.Add.ErrorMessage := 'short';
  Writeln(C[0].ErrorMessage, ' ', C[1].ErrorMessage);
  Writeln(C.Items[1].ErrorMessage);
  C.Free;
end.
