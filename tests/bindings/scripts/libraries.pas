var Kind;
begin
  // The library identifier kinds are one-byte values.
  Writeln(eLibIdentifierKind_Any, ' ', eLibIdentifierKind_FullPath, ' ', VarType(eLibIdentifierKind_FullPath));
  Kind := GetLibIdentifierKindFromString('Library Name And Type', eLibIdentifierKind_Any);
  Writeln('kind from its name: ', Kind);
  Writeln('unknown name: ', GetLibIdentifierKindFromString('nothing of the kind', eLibIdentifierKind_FullPath));
  // The test host has no library manager of design items and no configurator library.
  Writeln('library manager: ', VarIsNull(VerdaneLibraryManager));
  Writeln('configurators: ', VarIsNull(GetConfiguratorManager));
  Writeln(IsControlledInstrumentConfigurator('digital_io'), ' ', IsControlledInstrumentConfigurator(cConfiguratorName_Gate));
  Writeln(cSysParamName_VHDLConfiguration, ' ', cConfiguratorName_SineWaveTable);
end.
