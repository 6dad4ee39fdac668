// Statement forms: with (over values that are no objects), break, continue, exit, goto, case
// lists and ranges, Inc and Dec, nested protected blocks, raise and re-raise.
label Again;
var i, n, s, Box;

function FirstOver(Limit): Integer;
var k;
begin
  Result := -1;
  for k := 1 to 100 do
    if k * k > Limit then
    begin
      Result := k;
      exit;
    end;
end;

procedure Guarded(Fail);
begin
  try
    try
      if Fail then raise('inner');
      Writeln('guarded: no error');
      exit;
    finally
      Writeln('guarded: finally runs');
    end;
  except
    Writeln('guarded: caught ', ExceptionMessage);
  end;
end;

function Kind(x): String;
begin
  case x of
    1, 2: Result := 'small';
    5..9: Result := 'medium';
    10: Result := 'ten';
  else
    Result := 'other';
  end;
end;

begin
  s := '';
  for i := 1 to 10 do
  begin
    if i mod 2 = 0 then continue;
    if i > 7 then break;
    s := s + Copy('0123456789', i + 1, 1);
  end;
  Writeln('break/continue: ', s);
  n := 0;
  while True do
  begin
    n := n + 1;
    if n = 3 then break;
  end;
  Writeln('while break: ', n);
  n := 0;
  repeat
    Inc(n);
    if n < 4 then continue;
    Inc(n, 10);
  until n > 4;
  Writeln('repeat/inc: ', n);
  Dec(n);
  Dec(n, 4);
  Writeln('dec: ', n);
  Writeln('exit: ', FirstOver(50));
  Guarded(False);
  Guarded(True);
  Writeln('case: ', Kind(2), ' ', Kind(7), ' ', Kind(10), ' ', Kind(4));
  n := 0;
Again:
  n := n + 1;
  if n < 3 then goto Again;
  Writeln('goto: ', n);
  with n, s do
    Writeln('with: ', Length(s));
  try
    try
      raise('first');
    except
      Writeln('re-raise: handling ', ExceptionMessage);
      raise;
    end;
  except
    Writeln('re-raise: outer got ', ExceptionMessage);
  end;
  try
    for i := 1 to 3 do
      try
        if i = 2 then break;
      finally
        Writeln('loop finally ', i);
      end;
  finally
    Writeln('after loop i = ', i);
  end;
end.
