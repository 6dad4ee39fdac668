// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::DragTo | qw::TControl::Perform
var O0, O6, O9, QN;

procedure H0(PSender; PSource; PX; PY; PState; var PAccept);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O6 := TTabControl.Create(O0) except end;
  try O6.Parent := O0 except end;
  try O9 := TTabSet.Create(O0) except end;
  try O9.Parent := O0 except end;
  try O9.SetBounds(10, 10, 120, 60) except end;
  try O0.Show except end;
  try O9.OnDragOver := H0 except end;
  try O6.BeginDrag(True); O6.Perform(WM_MOUSEMOVE, 0, $00300030); O6.EndDrag(True) except end;
end.
