// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TCustomEdit::TextArea | qw::TCustomEdit::PosAtPoint
var O0, O4, QN;

procedure H1(PSender; PButton; PShift; PX; PY);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O4 := TDBEdit.Create(O0) except end;
  try O4.Parent := O0 except end;
  try O4.OnMouseDown := H1 except end;
  try O4.Perform(WM_LBUTTONDBLCLK, 0, $000F000F) except end;
end.
