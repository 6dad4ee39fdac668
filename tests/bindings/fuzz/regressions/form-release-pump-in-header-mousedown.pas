// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | std::vector<qw::TCollectionItem*, std::allocator<qw::TCollectionItem*> >::size | qw::TCustomHeaderControl::MouseDown
var O0, O1, O2, O4, O14, QN;

procedure H2(PSender; PButton; PShift; PX; PY);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O1.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O1 := TForm.CreateNew(nil, 0) except end;
  try O2 := TPanel.Create(O0) except end;
  try O2.Parent := O1 except end;
  try O4 := TToolBar.Create(O1) except end;
  try O4.Parent := O2 except end;
  try O14 := THeaderControl.Create(nil) except end;
  try O14.Parent := O4 except end;
  try O0.Show except end;
  try O14.OnMouseDown := H2 except end;
  try O14.Perform(WM_LBUTTONDOWN, 0, $000F000F); O14.Perform(WM_LBUTTONUP, 0, $000F000F) except end;
end.
