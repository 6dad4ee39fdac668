// cDifferentialIOStandardTypes is a set of 13 bytes from ordinal 40: a string of its bytes, the
// highest first, whose bit n stands for the standard of ordinal 40 + n.
function Holds(Standard): Boolean;
var S, N;
begin
  S := cDifferentialIOStandardTypes;
  N := Standard - 40;
  Result := (N >= 0) and (N div 8 < Length(S)) and ((Ord(S[Length(S) - N div 8]) shr (N mod 8)) and 1 = 1);
end;

begin
  Writeln(Length(cDifferentialIOStandardTypes));
  Writeln('eLVDS ', Holds(eLVDS));
  Writeln('eLVDS_E_3R ', Holds(eLVDS_E_3R));
  Writeln('eLVCMOS33 ', Holds(eLVCMOS33));
end.
