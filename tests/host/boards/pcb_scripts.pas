// What scripts do with a board: pads per component, the vias of a net moved, a track's width
// changed and undone, a text added, the tracks of a layer set, the clearance rule of a track, and
// a move and a layer the board's file cannot hold refused.
var Board, It, GIt, Comp, P, N, Net, Track, Text, Rule, Report;
begin
  Report := TStringList.Create;
  Board := PCBServer.GetCurrentPCBBoard;

  It := Board.BoardIterator_Create;
  It.AddFilter_ObjectSet(MkSet(eComponentObject));
  Comp := It.FirstPCBObject;
  while Comp <> nil do
  begin
    GIt := Comp.GroupIterator_Create;
    GIt.AddFilter_ObjectSet(MkSet(ePadObject));
    N := 0;
    P := GIt.FirstPCBObject;
    while P <> nil do
    begin
      N := N + 1;
      P := GIt.NextPCBObject;
    end;
    Comp.GroupIterator_Destroy(GIt);
    Report.Add(Comp.Name.Text + ' ' + Comp.Pattern + ' has ' + IntToStr(N) + ' pads');
    Comp := It.NextPCBObject;
  end;
  Board.BoardIterator_Destroy(It);

  // Every via of the ground net 10 mil to the right, as one undoable process.
  PCBServer.PreProcess;
  It := Board.BoardIterator_Create;
  It.AddFilter_ObjectSet(MkSet(eViaObject));
  P := It.FirstPCBObject;
  while P <> nil do
  begin
    Net := P.Net;
    if Net <> nil then
      if Net.Name = 'GND' then
      begin
        PCBServer.SendMessageToRobots(P.I_ObjectAddress, nil, PCBM_BeginModify, c_NoEventData);
        P.MoveByXY(100000, 0);
        PCBServer.SendMessageToRobots(P.I_ObjectAddress, nil, PCBM_EndModify, c_NoEventData);
        Report.Add('via moved to ' + IntToStr(P.x));
      end;
    P := It.NextPCBObject;
  end;
  Board.BoardIterator_Destroy(It);
  PCBServer.PostProcess;

  It := Board.BoardIterator_Create;
  It.AddFilter_ObjectSet(MkSet(eTrackObject));
  Track := It.FirstPCBObject;
  Board.BoardIterator_Destroy(It);
  Board.NewUndo;
  Track.Width := 250000;
  Board.EndUndo;
  Report.Add('track width ' + IntToStr(Track.Width));
  Board.DoUndo;
  Report.Add('after undo ' + IntToStr(Track.Width));

  Text := PCBServer.PCBObjectFactory(eTextObject, eNoDimension, eCreate_Default);
  Text.XLocation := 10000000;
  Text.YLocation := 12000000;
  Text.Layer := eTopOverlay;
  Text.Size := 600000;
  Text.Width := 100000;
  Text.Text := 'Checked by a script';
  Board.AddPCBObject(Text);
  PCBServer.SendMessageToRobots(Board.I_ObjectAddress, nil, PCBM_BoardRegisteration, Text.I_ObjectAddress);

  It := Board.BoardIterator_Create;
  It.AddFilter_ObjectSet(MkSet(eTrackObject, eArcObject));
  It.AddFilter_LayerSet(MkSet(eBottomLayer));
  N := 0;
  P := It.FirstPCBObject;
  while P <> nil do
  begin
    N := N + 1;
    P := It.NextPCBObject;
  end;
  Board.BoardIterator_Destroy(It);
  Report.Add('bottom layer tracks and arcs ' + IntToStr(N));

  Rule := Board.FindDominantRuleForObject(Track, eRule_Clearance);
  Report.Add('clearance of the VCC track ' + Rule.Name + ' ' + IntToStr(Rule.Gap));
  It := Board.BoardIterator_Create;
  It.AddFilter_ObjectSet(MkSet(eViaObject));
  Rule := Board.FindDominantRuleForObject(It.FirstPCBObject, eRule_Clearance);
  Board.BoardIterator_Destroy(It);
  Report.Add('clearance of a GND via ' + Rule.Name + ' ' + IntToStr(Rule.Gap));

  // What the board's file cannot hold is refused, and the objects stay as they were.
  It := Board.BoardIterator_Create;
  It.AddFilter_ObjectSet(MkSet(eComponentObject));
  Comp := It.FirstPCBObject;
  Board.BoardIterator_Destroy(It);
  try
    Comp.MoveByXY(2147483647, 2147483647);
  except
    Report.Add('move refused, ' + Comp.Name.Text + ' at ' + IntToStr(Comp.x) + ': ' + ExceptionMessage);
  end;
  try
    Track.Layer := 9999;
  except
    Report.Add('layer refused, the track on ' + IntToStr(Track.Layer) + ': ' + ExceptionMessage);
  end;

  Report.SaveToFile(ReportFile);
  Report.Free;
end.
