// Integer literals: 32-bit Integers where they fit, 64-bit beyond; eight hex digits are 32 bits.
const Big = 5000000000;
var a;
begin
  a := 9000000000;
  Writeln(a + 1);
  Writeln(Big * 2);
  Writeln(-9223372036854775807);
  Writeln($FFFFFFFF);
  Writeln($100000000);
  Writeln(VarType(a), ' ', VarType(2147483647));
end.
