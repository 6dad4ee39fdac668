// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TCustomEdit::WMLButtonDblClk
var O0, O2, O4, QN;

procedure H3(PSender);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O4.Clear except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O2 := TDBEdit.Create(nil) except end;
  try O2.Parent := O0 except end;
  try O4 := TObjectList.Create except end;
  try O4.Add(O0) except end;
  try O2.OnDblClick := H3 except end;
  try O2.Perform(WM_LBUTTONDBLCLK, 0, $000F000F) except end;
  WriteLn('the end');
end.
