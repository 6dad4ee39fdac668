{ Every script error says what it is, also to the script's own except block. }
var L, C, A, Handled, Runs;

procedure NoArguments;
begin
  Runs := Runs + 1;
end;

procedure Changed(Sender);
begin
  Runs := Runs + 1;
end;

procedure ExecuteCopy(Action, Handled);
begin
  Handled := True;
end;

procedure ExecuteHandled(Action; var Handled);
begin
  Runs := Runs + 1;
  Handled := True;
end;

begin
  Runs := 0;
  L := TStringList.Create;
  try L.Count := 5; except Writeln(ExceptionMessage); end;
  try L.Add('a', 'b', 'c'); except Writeln(ExceptionMessage); end;
  try C.Add('x'); except Writeln(ExceptionMessage); end;
  L.Free;
  try L.Add('x'); except Writeln(ExceptionMessage); end;
  { An owner is a component or nil. }
  try C := TComponent.Create('owner'); except Writeln(ExceptionMessage); end;
  try C := TComponent.Create(42); except Writeln(ExceptionMessage); end;
  try C := TComponent.Create(TStringList.Create); except Writeln(ExceptionMessage); end;
  C := TComponent.Create(nil);
  Writeln('owner nil: ', C.Owner = nil);
  { A handler takes the event's arguments, its var parameters by reference. }
  A := TActionList.Create(nil);
  try A.OnChange := NoArguments; except Writeln(ExceptionMessage); end;
  try A.OnExecute := ExecuteCopy; except Writeln(ExceptionMessage); end;
  A.OnChange := Changed;
  A.OnExecute := ExecuteHandled;
  A.Change;
  Writeln(Runs, ' runs');
  A.Free;
  C.Free;
end.
