// Found by the script fuzzer; before its mend it ended the process: no answer within 10 s
var O0, O1, QN;

procedure H4(PSender; PNewTab; var PAllowChange);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O1.Tabs.Clear except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O1 := TTabSet.Create(nil) except end;
  try O1.Parent := O0 except end;
  try O1.Tabs.Add('a') except end;
  try O1.Tabs.Add('b') except end;
  try O1.OnChange := H4 except end;
  try O1.TabIndex := 1 except end;
  try O0.Free except end;
end.
