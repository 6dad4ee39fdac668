var i, s;
begin
  s := '';
  for i := 1 to 2000000 do s := s + 'x';
  Writeln(Length(s));
end.
