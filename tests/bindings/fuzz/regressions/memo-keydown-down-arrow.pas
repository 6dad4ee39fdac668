// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | std::vector<int, std::allocator<int> >::size | qw::TCustomMemo::EditKey
var O1, O4, QN;

begin
  QN := 0;
  try O1 := TForm.CreateNew(nil, 0) except end;
  try O4 := TMemo.Create(nil) except end;
  try O4.Parent := O1 except end;
  try O4.Perform(WM_KEYDOWN, 40, 0) except end;
end.
