// exit: 1
begin
  Writeln('x');
  NoSuchRoutine(1);
  Writeln('y');
end.
