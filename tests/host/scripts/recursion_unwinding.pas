// exit: 1
// A recursion that runs out of stack inside a protected block in every frame: on the way out each
// finally block runs once and each handler that raises again passes the error on, at no more cost
// than the way in; the script catches the overflow and recurses again. An error raised 100,000
// calls deep that nobody catches ends the run where it was raised, once the finally blocks ran.
var Entered, Finallies, Handlers;

procedure Plain(n);
begin
  Plain(n + 1);
end;

procedure Guarded(n);
begin
  try
    Entered := Entered + 1;
    Guarded(n + 1);
  finally
    Finallies := Finallies + 1;
  end;
end;

procedure Handled(n);
begin
  try
    Entered := Entered + 1;
    Handled(n + 1);
  except
    Handlers := Handlers + 1;
    raise;
  end;
end;

procedure Down(n);
begin
  try
    if n = 0 then raise('bottom');
    Down(n - 1);
  finally
    Finallies := Finallies + 1;
    if n = 100000 then Writeln('finally blocks on the way: ', Finallies);
  end;
end;

var Round;
begin
  try Plain(0) except Writeln('plain: ', ExceptionMessage) end;
  for Round := 1 to 3 do
  begin
    Entered := 0;
    Finallies := 0;
    try Guarded(0) except Writeln('finally: ', ExceptionMessage, ', every block ran once: ', Finallies = Entered) end;
    Entered := 0;
    Handlers := 0;
    try Handled(0) except Writeln('except: ', ExceptionMessage, ', every handler ran once: ', Handlers = Entered) end;
  end;
  Writeln('deep enough: ', Entered > 100000);
  Finallies := 0;
  Down(100000);
end.
