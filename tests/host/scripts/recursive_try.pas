// A routine that calls itself from inside its own protected block: exit, break, continue and raise
// leave the blocks of their own frame only, so every finally runs once and every handler sees its
// own frame.
procedure P(n);
begin
  try
    if n > 0 then P(n - 1);
    Writeln('body ', n);
    if n < 3 then exit;
    Writeln('after exit ', n);
  finally
    Writeln('finally ', n);
  end;
end;

procedure Q(n);
begin
  try
    if n > 0 then Q(n - 1) else raise('deep');
    Writeln('returned to ', n);
  except
    Writeln('caught in ', n, ': ', ExceptionMessage);
    if n < 2 then raise;
  end;
end;

procedure L(n);
var i;
begin
  for i := 1 to 2 do
    try
      if n > 0 then L(n - 1);
      if i = 1 then continue;
      Writeln('loop ', n, ' ', i);
      break;
    finally
      Writeln('leave ', n, ' ', i);
    end;
end;

begin
  P(3);
  Q(3);
  L(1);
  Writeln('done');
end.
