// The way down and back of a recursion 100,000 deep with a protected block in every frame, five
// times: the twin of unwind, which raises at the bottom instead of returning.
var Count, Round;

procedure Down(n);
begin
  try
    if n > 0 then Down(n - 1);
  finally
    Count := Count + 1;
  end;
end;

begin
  Count := 0;
  for Round := 1 to 5 do
    try
      Down(100000);
    except
    end;
  Writeln(Count);
end.
