// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TWinControl::Handle
var O0, O1, QN;

procedure H3(PSender);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O1 := TForm.CreateNew(nil, 0) except end;
  try O0.Show except end;
  try O1.OnDeactivate := H3 except end;
  try O1.Show except end;
  try O1.Free except end;
  WriteLn('the end');
end.
