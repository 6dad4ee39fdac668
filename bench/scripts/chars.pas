var s, i, n, count;
begin
  n := 1000000;
  s := StringOfChar('a', n);
  for i := 1 to n do s[i] := 'b';
  count := 0;
  for i := 1 to n do
    if s[i] = 'b' then count := count + 1;
  Writeln(count);
end.
