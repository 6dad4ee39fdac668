var L, i, x;
begin
  L := TStringList.Create;
  x := 12345;
  for i := 1 to 100000 do begin
    x := (x * 75 + 74) mod 65537;
    L.Add(IntToStr(x * 1000 + i mod 1000));
  end;
  L.Sort;
  Writeln(L.Count, ' ', L[0], ' ', L[L.Count - 1]);
end.
