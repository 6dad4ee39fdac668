var i, s, t;
begin
  t := 0;
  for i := 1 to 200000 do begin
    s := IntToStr(i) + ':' + Format('%d-%s', [i mod 7, 'x']);
    t := t + Length(s);
  end;
  Writeln(t);
end.
