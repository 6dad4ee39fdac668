procedure P(a = 1; b, c = 2);
begin
  Writeln(a, ' ', b, ' ', c);
end;
begin
  P(10, 20);
end.
