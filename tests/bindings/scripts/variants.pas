var A, V, I, T;
begin
  A := VarArrayCreate([0, 2], varVariant);
  A[0] := 1;
  A[1] := 'two';
  A[2] := 3.5;
  for I := VarArrayLowBound(A, 1) to VarArrayHighBound(A, 1) do Writeln(I, ': ', VarToStr(A[I]), ' ', VarTypeAsText(VarType(A[I])));
  V := VarArrayOf([10, 20, 30]);
  T := 0;
  for I := 0 to VarArrayHighBound(V, 1) do T := T + V[I];
  Writeln(T, ' ', VarArrayDimCount(V));
  V := Null;
  Writeln(VarIsNull(V), ' ', VarIsEmpty(Unassigned), ' [', VarToStr(V), ']');
  Writeln(VarCompareValue(1, 2), ' ', VarAsType('12', varInteger) + 1);
end.
