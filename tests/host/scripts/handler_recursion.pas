// Recursion through an event handler (the handler's change fires the handler again), and runaway
// recursion inside a handler, end in "Stack overflow", which the try of the statement that fired
// the handler takes, as it takes the machine's own; the run goes on after it.
var Edit, Fired, Depth;

procedure Changed(Sender);
begin
  Fired := Fired + 1;
  Edit.Text := IntToStr(Fired);
end;

procedure Deeper;
begin
  Depth := Depth + 1;
  Deeper;
end;

procedure Runaway(Sender);
begin
  Deeper;
end;

begin
  Edit := TEdit.Create(nil);
  Fired := 0;
  Edit.OnChange := @Changed;
  try
    Edit.Text := 'first';
    Writeln('not caught');
  except
    Writeln('through handlers: ', ExceptionMessage, ', fired many times: ', Fired > 100);
  end;
  Depth := 0;
  Edit.OnChange := @Runaway;
  try
    Edit.Text := 'second';
    Writeln('not caught');
  except
    Writeln('inside a handler: ', ExceptionMessage, ', deep: ', Depth > 1000);
  end;
  Edit.OnChange := nil;
  Edit.Free;
  Writeln('the run goes on');
end.
