// Expressions and declarations: constants, var and default parameters, static and literal
// arrays, text elements, between, like, the short-circuit and bitwise operators, the intrinsics.
const Size = 3;
      Greeting = 'hi';
var Grid: array[1..3, 0..1] of Integer;
var Row: array[0..2] of Integer;
var s, i, j, t, List, Calls;

procedure Swap(var a, b);
var c;
begin
  c := a;
  a := b;
  b := c;
end;

function Scale(x, Factor = 10): Integer;
begin
  Result := x * Factor;
end;

function Touch(Value): Boolean;
begin
  Calls := Calls + 1;
  Result := Value;
end;

begin
  i := 1;
  j := 2;
  Swap(i, j);
  Writeln('var parameters: ', i, ' ', j);
  Writeln('defaults: ', Scale(4), ' ', Scale(4, 2));
  for i := 1 to Size do
    for j := 0 to 1 do
      Grid[i, j] := i * 10 + j;
  Writeln('grid: ', Grid[1, 0], ' ', Grid[3, 1]);
  for i := 0 to 2 do Row[i] := Size - i;
  Writeln('row: ', Row[0] + Row[2]);
  List := [5, 'x', 2.5];
  Writeln('literal array: ', List[0], ' ', List[1], ' ', List[2]);
  s := 'cat';
  s[1] := 'b';
  Writeln('text element: ', s, ' ', s[3], ' ', Greeting + '!');
  Writeln('between: ', 5 between 1 and 9, ' ', 0 between 1 and 9);
  Writeln('like: ', 'Quillwork' like 'q*W?RK', ' ', 'Quill' like 'x*');
  Calls := 0;
  t := Touch(False) and Touch(True);
  Writeln('and: ', t, ' after ', Calls, ' call');
  Calls := 0;
  t := Touch(True) or Touch(False);
  Writeln('or: ', t, ' after ', Calls, ' call');
  Writeln('&& ||: ', (1 < 2) && (2 < 3), ' ', (1 > 2) || (2 > 3));
  Writeln('bits: ', 1 shl 4, ' ', 256 shr 2, ' ', 6 xor 3, ' ', 6 and 3, ' ', 6 or 3, ' ', not 0);
  Writeln('arithmetic: ', 7 div 2, ' ', 7 mod 3, ' ', 7 / 2, ' ', -(2 - 5));
  Writeln('intrinsics: ', Sqr(3), ' ', Sqrt(16), ' ', Round(Exp(0) + Ln(1) + Cos(0) + Sin(0) + ArcTan(0)));
  t := Unassigned;
  Writeln('unassigned: [', t, ']');
end.
