// exit: 1
var a, b;
begin
  b := 0;
  Writeln('before');
  a := 1 div b;
  Writeln('after');
end.
