// Opens the project's sheets in the schematic editor, lists the components, renames the value of
// every resistor, adds a port, follows a net through the sheet symbol, saves the sheets and
// generates the project's bill of materials into its output folder.
// An at sign in a path stands for the project's folder.
var
  Report, W, P, D, I, J, Server, Main, Power, It, Obj, PIt, Par, Port, Loc, Entry, SubIt, Target, Robots, Outputer;
begin
  Report := TStringList.Create;
  W := GetWorkspace;
  for I := 0 to W.DM_ProjectCount - 1 do
  begin
    P := W.DM_Projects(I);
    for J := 0 to P.DM_LogicalDocumentCount - 1 do
    begin
      D := P.DM_LogicalDocuments(J);
      if SameText(ExtractFileExt(D.DM_FullPath), '.SchDoc') then Client.OpenDocument('SCH', D.DM_FullPath);
    end;
  end;

  Server := SchServer;
  Robots := Server.RobotManager;
  Main := Server.GetSchDocumentByPath('@Main.SchDoc');
  Power := Server.GetSchDocumentByPath('@Power.SchDoc');

  It := Main.SchIterator_Create;
  It.AddFilter_ObjectSet(MkSet(eSchComponent));
  Obj := It.FirstSchObject;
  while Obj <> nil do
  begin
    Report.Add('component ' + Obj.Designator.Text + ' ' + Obj.LibReference);
    if Obj.LibReference = 'Resistor' then
    begin
      PIt := Obj.SchIterator_Create;
      PIt.AddFilter_ObjectSet(MkSet(eParameter));
      Par := PIt.FirstSchObject;
      while Par <> nil do
      begin
        if Par.Name = 'Value' then
        begin
          Robots.SendMessage(Par.I_ObjectAddress, c_BroadCast, SCHM_BeginModify, c_NoEventData);
          Par.Name := 'Resistance';
          Robots.SendMessage(Par.I_ObjectAddress, c_BroadCast, SCHM_EndModify, c_NoEventData);
        end;
        Par := PIt.NextSchObject;
      end;
      Obj.SchIterator_Destroy(PIt);
    end;
    Obj := It.NextSchObject;
  end;
  Main.SchIterator_Destroy(It);

  Port := Server.SchObjectFactory(ePort, eCreate_Default);
  Port.Name := 'RESET';
  Port.IOType := ePortInput;
  Loc := TLocation;
  Loc.X := 500000;
  Loc.Y := 600000;
  Port.Location := Loc;
  Main.AddSchObject(Port);
  Robots.SendMessage(Main.I_ObjectAddress, c_BroadCast, SCHM_PrimitiveRegistration, Port.I_ObjectAddress);
  Report.Add('port ' + Port.Name + ' at ' + IntToStr(Port.Location.X) + ',' + IntToStr(Port.Location.Y));

  It := Main.SchIterator_Create;
  It.AddFilter_ObjectSet(MkSet(eSheetSymbol));
  Obj := It.FirstSchObject;
  while Obj <> nil do
  begin
    Target := Server.GetSchDocumentByPath('@' + Obj.SheetFileName.Text);
    PIt := Obj.SchIterator_Create;
    PIt.AddFilter_ObjectSet(MkSet(eSheetEntry));
    Entry := PIt.FirstSchObject;
    while Entry <> nil do
    begin
      SubIt := Target.SchIterator_Create;
      SubIt.AddFilter_ObjectSet(MkSet(ePort));
      Port := SubIt.FirstSchObject;
      while Port <> nil do
      begin
        if Port.Name = Entry.Name then
          Report.Add('net ' + Entry.Name + ' enters ' + Obj.SheetName.Text + ' at port ' + Port.Name + ' ' +
            IntToStr(Port.Location.X) + ',' + IntToStr(Port.Location.Y));
        Port := SubIt.NextSchObject;
      end;
      Target.SchIterator_Destroy(SubIt);
      Entry := PIt.NextSchObject;
    end;
    Obj.SchIterator_Destroy(PIt);
    Obj := It.NextSchObject;
  end;
  Main.SchIterator_Destroy(It);

  Client.GetDocumentByPath('@Main.SchDoc').DoFileSave('SCH');

  for I := 0 to W.DM_ProjectCount - 1 do
    if SameText(W.DM_Projects(I).DM_ProjectFileName, 'Design.PrjPcb') then P := W.DM_Projects(I);
  Outputer := P.DM_Outputers('Bill of Materials');
  Outputer.DM_ClearParameters;
  Outputer.DM_AddParameter('Columns', 'Resistance,Value');
  Report.Add('output ' + Outputer.DM_GeneratorName + ' ' +
    BoolToStr(Outputer.DM_Generate_OutputFilesTo(P.DM_GetOutputPath, ''), True));
  Report.SaveToFile('@report.txt');
  Report.Free;
end.
