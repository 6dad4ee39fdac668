var i, s, n, t;

function Fact(x): Integer;
begin
  if x <= 1 then Result := 1 else Result := x * Fact(x - 1);
end;

procedure Show(Caption, Value);
begin
  Writeln(Caption, ': ', Value);
end;

begin
  s := 0;
  for i := 1 to 10 do s := s + i;
  Show('for', s);
  s := 'count';
  for i := 3 downto 1 do s := s + ' ' + Copy('123', i, 1);
  Show('downto', s);
  n := 0;
  while n < 5 do n := n + 2;
  Show('while', n);
  repeat n := n - 1 until n = 3;
  Show('repeat', n);
  if n > 2 then Show('if', 'then') else Show('if', 'else');
  case n of
    1: t := 'one';
    3: t := 'three';
  else
    t := 'other';
  end;
  Show('case', t);
  Show('recursion', Fact(6));
  try
    raise('boom');
  except
    Show('except', 'caught');
  end;
  try
    n := 1;
  finally
    Show('finally', n);
  end;
end.
