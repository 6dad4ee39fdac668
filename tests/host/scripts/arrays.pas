var a: array[0..4] of Integer;
var g: array[1..2, 1..3] of Integer;
var b, c, i, s, t;

procedure ByValue(x);
begin
  x[0] := 99;
  Writeln('inside by value: ', x[0]);
end;

procedure ByRef(var x);
begin
  x[0] := x[1] + 67;
end;

function Touch(n): Integer;
begin
  a[0] := 55;
  Result := n;
end;

begin
  for i := 0 to 4 do a[i] := i * 10;
  b := a;
  b[1] := 5;
  Writeln('copy then write: a[1]=', a[1], ' b[1]=', b[1]);
  a[2] := 7;
  Writeln('write the source: a[2]=', a[2], ' b[2]=', b[2]);
  c := b;
  s := c[1] + b[1];
  b[3] := 1;
  Writeln('read then write: b[3]=', b[3], ' c[3]=', c[3], ' s=', s);
  ByValue(a);
  Writeln('after by value: ', a[0]);
  ByRef(a);
  Writeln('after by reference: ', a[0]);
  i := 2;
  i := a[i];
  Writeln('index from the target: ', i);
  s := 0;
  for i := 0 to 4 do s := s + a[i] * 2;
  Writeln('sum of doubles: ', s);
  Writeln('the element is read from the array as it was before its index was computed: ', a[Touch(0)]);
  for i := 1 to 3 do g[2, i] := i + g[1, i];
  g[1, 2] := g[2, 2] * 4;
  Writeln('two dimensions: ', g[1, 2], ' ', g[2, 3]);
  t := 'hello';
  Writeln('characters: ', t[1], t[5]);
end.
