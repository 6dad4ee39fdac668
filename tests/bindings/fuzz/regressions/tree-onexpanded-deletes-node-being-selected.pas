// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TOwnerRef<qw::TCustomTreeView, qw::EInvalidOperation>::Needed | qw::TTreeNode::MakeVisible
var O2, QN;

procedure H1(PSender; PNode);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O2.Items[1].Delete except end;
  end;
end;

begin
  QN := 0;
  try O2 := TTreeView.Create(nil) except end;
  try O2.Items.Add(nil, 'b') except end;
  try O2.Items.AddChild(O2.Items[0], 'c') except end;
  try O2.OnExpanded := H1 except end;
  try O2.Selected := O2.Items[1] except end;
end.
