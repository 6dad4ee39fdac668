var Datafile, Model, Name;
begin
  Writeln(cModelType_SCH, ' ', cModelCaption_PCB3D, ' ', cModelType_Tarnel, ' ', cModelCaption_SI);
  // The library kinds and editing contexts are four-byte values.
  Writeln(eLibDesignItems, ' ', VarType(eLibDesignItems), ' ', eModelEditContext_VerdaneLibrary);
  // The test host's library service has no library, model-type or device-sheet manager.
  Writeln(VarIsNull(IntegratedLibraryManager), ' ', VarIsNull(ModelTypeManager), ' ', VarIsNull(DeviceSheetManager));
  // The module's own datafile and server-model objects.
  Datafile := TModelDatafile.Create('/models/amps.ckt');
  Datafile.AddEntity('OPAMP');
  Datafile.AddEntity('COMPARATOR');
  Writeln(Datafile.FullPath, ': ', Datafile.EntityCount, ' entities, the second ', Datafile.EntityNames[1]);
  Model := TServerModel.Create('OPA', True, False);
  Model.AddPort('IN+');
  Writeln(Model.PortCount, ' port, pins checked: ', Model.CheckSchPins, ' ', Model.CheckModelPins);
  // The texts the model answers by pointer reach the script as strings of its own.
  Model.AddPort('OUT');
  Name := Model.Name;
  Model := nil;
  Writeln(Name, ' ', Length(Name));
  Model := TServerModel.Create('COMP', False, False);
  Model.AddPort('IN-');
  Writeln(Model.Name, ': ', Model.PortName(0), ' ', Model.PortNames[0]);
  try
    Model.PortNames[1];
  except
    Writeln(ExceptionMessage);
  end;
end.
