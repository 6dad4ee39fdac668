{ A script answers a component's event with its own routines. }
var L, Runs;

procedure Changed(Sender);
begin
  Runs := Runs + 1;
  Writeln('changed ', Sender.Name);
end;

procedure Other(Sender);
begin
  Writeln('other ', Sender.Name);
end;

begin
  Runs := 0;
  L := TActionList.Create(nil);
  L.Name := 'Actions';
  L.OnChange := Changed;
  L.Change;
  L.OnChange := @Other;
  L.Change;
  L.OnChange := nil;
  L.Change;
  L.OnChange := Changed;
  L.Change;
  Writeln(Runs, ' runs');
  try
    L.OnChange := 'Changed';
  except
    Writeln('a text is not a handler');
  end;
  L.Free;
end.
