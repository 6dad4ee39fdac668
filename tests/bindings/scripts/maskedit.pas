var E, P;
begin
  E := TMaskEdit.Create(nil);
  E.EditMask := '!99/99/0000;1;_';
  Writeln(E.IsMasked, ' [', E.EditText, ']');
  E.Text := '12/3';
  Writeln('[', E.EditText, '] [', E.Text, '] ', E.GetTextLen);
  if not E.Validate(E.EditText, P) then
  try
    E.ValidateError;
  except
    Writeln('refused at ', P, ': ', ExceptionMessage);
  end;
  E.Text := '12/31/2024';
  Writeln(E.Validate(E.EditText, P), ' [', E.Text, ']');
  E.EditMask := '000-0000;0;_';
  E.Text := '5551234';
  Writeln('[', E.EditText, '] [', E.Text, '] ', msReEnter);
  E.Free;
end.
