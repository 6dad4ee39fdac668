// exit: 1
// The error stays at its statement when a finally on the way calls a routine.
procedure Helper;
begin
  Writeln('helper');
end;
begin
  try
    Writeln('before');
    raise('boom');
  finally
    Helper;
  end;
end.
