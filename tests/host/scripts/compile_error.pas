// exit: 1
var a;
begin
  a := 1 +;
end.
