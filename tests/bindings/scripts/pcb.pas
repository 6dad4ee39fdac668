var L, R, K;
begin
  // The PCB object model's records, constants and routines in the test host, which has no PCB
  // editor.
  L := TV7_Layer;
  L.Genus := 1;
  L.DEBUG_V6_LAYER := 2;
  Writeln(L.ID, ' ', L.Flags, ' ', L.N);
  // The schematic unit's rectangle and object-kind routines come first: the names both register
  // are the schematic's.
  R := TCoordRect;
  R.left := 10;
  R.Top := 40;
  Writeln(R.x1, ' ', R.top, ' ', R.bottom);
  StringToObjectKinds('Wire, Port', K);
  Writeln(ObjectKindsToString(K, False), ' / ', GetStateString_PcbObjectId(eTrackObject));
  Writeln(PCBServer = nil);
end.
