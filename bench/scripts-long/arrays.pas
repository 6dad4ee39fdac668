var A: array[0..999] of Integer;
var i, k, s;
begin
  for i := 0 to 999 do A[i] := i;
  s := 0;
  for k := 1 to 4000 do
    for i := 0 to 999 do s := s + A[i];
  Writeln(s);
end.
