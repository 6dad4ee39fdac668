var i, s;
begin
  s := 0;
  for i := 1 to 3000000 do s := s + Length(Copy('abcdef', 2, 3));
  Writeln(s);
end.
