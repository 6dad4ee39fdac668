var Flags: array[0..1000000] of Boolean;
var i, j, n, count;
begin
  n := 1000000;
  for i := 2 to n do Flags[i] := True;
  count := 0;
  for i := 2 to n do
    if Flags[i] then
    begin
      count := count + 1;
      j := i + i;
      while j <= n do
      begin
        Flags[j] := False;
        j := j + i;
      end;
    end;
  Writeln(count);
end.
