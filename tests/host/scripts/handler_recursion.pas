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

procedure Change(Text);
begin
  try
    Edit.Text := Text;
    Writeln('not caught');
  except
    Writeln(Text, ': ', ExceptionMessage);
  end;
end;

begin
  Edit := TEdit.Create(nil);
  Fired := 0;
  Edit.OnChange := @Changed;
  Change('through handlers');
  Writeln('fired many times: ', Fired > 100);
  Depth := 0;
  Edit.OnChange := @Runaway;
  Change('inside a handler');
  Writeln('deep: ', Depth > 1000);
  Edit.OnChange := nil;
  Edit.Free;
  Writeln('the run goes on');
end.
