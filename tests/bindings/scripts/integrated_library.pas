var Datafile, Model;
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
end.
