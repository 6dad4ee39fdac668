var s, x, p, i, ok;
begin
  Writeln(Copy('Quillwork', 2, 4), ' ', Pos('work', 'Quillwork'), ' ', Length('abc'));
  s := 'Hello';
  Delete(s, 2, 3);
  Insert('ell', s, 2);
  Writeln(s);
  SetLength(s, 2);
  Writeln(s);
  Writeln(Round(2.5), ' ', Round(3.5), ' ', Trunc(-1.7), ' ', Int(2.75), ' ', Frac(2.5), ' ', Abs(-3));
  Writeln(Ord('A'), ' ', Ord(''), ' ', Ord(True), ' ', Pred(5), ' ', Succ(5));
  x := 0;
  Include(x, 33);
  Include(x, 3);
  Exclude(x, 1);
  Writeln(x);
  ok := True;
  for i := 1 to 100 do
    if (Random(10) < 0) or (Random(10) > 9) then ok := False;
  Writeln('random in range: ', ok);
  GetMem(p, 4);
  FillChar(p, 4, 0);
  Writeln('assigned: ', Assigned(p), ' ', Assigned(nil));
  ReallocMem(p, 8);
  FreeMem(p);
  try
    FreeMem(p);
  except
    Writeln('freed twice: refused');
  end;
  try
    FillChar(12345, 1, 0);
  except
    Writeln('made-up address: refused');
  end;
end.
