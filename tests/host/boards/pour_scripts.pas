// What scripts do with a polygon pour: read its outline, coarsen its hatch, move an object it
// keeps clear of inside a process, and add a solid pour of their own.
var Board, It, Poly, Via, P, S, G, T, R;
begin
  R := TStringList.Create;
  Board := PCBServer.GetCurrentPCBBoard;
  It := Board.BoardIterator_Create;
  It.AddFilter_ObjectSet(MkSet(ePolyObject));
  Poly := It.FirstPCBObject;
  Board.BoardIterator_Destroy(It);
  R.Add(Poly.Name + ' ' + IntToStr(Poly.PointCount) + ' corners, area ' + FloatToStr(Poly.AreaSize) + ', inside ' +
        BoolToStr(Poly.PointInPolygon(100, 100), True) + ' ' + BoolToStr(Poly.PointInPolygon(7000000, 100), True));
  R.Add('pieces ' + IntToStr(Poly.GetPrimitiveCount(MkSet(eTrackObject))));

  Poly.Grid := 1000000;
  R.Add('coarser ' + IntToStr(Poly.GetPrimitiveCount(MkSet(eTrackObject))));

  // The supply via moves; its pour is poured again when the process ends.
  PCBServer.PreProcess;
  It := Board.BoardIterator_Create;
  It.AddFilter_ObjectSet(MkSet(eViaObject));
  Via := It.FirstPCBObject;
  Board.BoardIterator_Destroy(It);
  Via.MoveToXY(2000000, 3000000);
  R.Add('spoiled ' + BoolToStr(Poly.GetState_CopperPourInvalid, True));
  PCBServer.PostProcess;
  R.Add('spoiled ' + BoolToStr(Poly.GetState_CopperPourInvalid, True));

  P := PCBServer.PCBObjectFactory(ePolyObject, eNoDimension, eCreate_Default);
  P.Layer := eBottomLayer;
  P.Name := 'BottomPour';
  P.PointCount := 3;
  S := TPolySegment;
  S.Kind := ePolySegmentLine;
  P.Segments[0] := S;
  S.vx := 2000000;
  P.Segments[1] := S;
  S.vy := 2000000;
  P.Segments[2] := S;
  P.PolyHatchStyle := ePolySolid;
  P.TrackSize := 200000;
  Board.AddPCBObject(P);
  G := P.GroupIterator_Create;
  T := G.FirstPCBObject;
  R.Add('solid piece ' + IntToStr(T.Width) + ' ' + BoolToStr(T.InPolygon, True) + ' of ' + T.Polygon.Name + ', ' +
        IntToStr(P.xBoundingRectangle.right) + ' wide');
  P.GroupIterator_Destroy(G);
  R.SaveToFile(ReportFile);
  R.Free;
  Poly.Grid := 0;
end.
