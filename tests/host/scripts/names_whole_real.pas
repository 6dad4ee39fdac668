// A whole real constant is materialized as an Integer; a real with a fraction stays a Double.
// Ord of a real answers its whole value.
var X, Y;
begin
  X := 2.0;
  Y := 2.5;
  Writeln(VarType(X), ' ', X);
  Writeln(VarType(Y), ' ', Y);
  Writeln(VarType(X / 4), ' ', X / 4);
  Writeln(Ord(2.0), ' ', Ord(X));
end.
