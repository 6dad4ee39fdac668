// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TControl::Perform
var O0, O2, QN;

procedure H1(PSender; var PKey; PShift);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O2 := TDBRadioGroup.Create(nil) except end;
  try O2.Parent := O0 except end;
  try O2.OnKeyDown := H1 except end;
  try O2.Perform(WM_KEYDOWN, 39, 0) except end;
  WriteLn('the end');
end.
