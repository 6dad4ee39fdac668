// A raise at the bottom of a recursion 100,000 deep that leaves a protected block in every frame on
// its way out, the finally blocks of half the frames and the handlers of the other half, which
// raise it again; five times.
var Count, Round;

procedure Down(n);
begin
  if n mod 2 = 1 then
    try
      if n = 1 then raise('bottom');
      Down(n - 1);
    finally
      Count := Count + 1;
    end
  else
    try
      Down(n - 1);
    except
      Count := Count + 1;
      raise;
    end;
end;

begin
  Count := 0;
  for Round := 1 to 5 do
    try
      Down(100001);
    except
    end;
  Writeln(Count);
end.
