// A registered variable is found again by every write; an error inside a member chain or a
// `with` leaves no object behind for the names that follow.
var z, Seen, L;
begin
  Win32CSDVersion := 'a';
  Win32CSDVersion := Win32CSDVersion + 'b';
  Writeln(Win32CSDVersion);
  z := 0;
  L := TStringList.Create;
  try
    L.Add(1 div z);
  except
  end;
  Win32CSDVersion := 'c';
  Writeln(Win32CSDVersion);
  try
    with L do Add(1 div z);
  except
  end;
  try
    Seen := Count;
  except
    Seen := 'no Count outside the with';
  end;
  Writeln(Seen);
  L.Free;
end.
