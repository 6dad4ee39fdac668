{ A client dataset on the test application server: fetched over a socket, edited, its changes
  applied back and fetched again; the server's calls and its own methods called by name through
  its AppServer; a wrong password is refused. The port is the last argument,
  the password comes from the environment. }
var Connection, People, Wrong, S, Server, Rest, RecsOut, Params, OwnerData, Data;

procedure Show(DS);
begin
  S := '';
  DS.First;
  while not DS.Eof do
  begin
    if S <> '' then S := S + ',';
    S := S + DS.FieldByName('Name').AsString + '/' + DS.FieldByName('City').AsString;
    DS.Next;
  end;
  Writeln(S);
end;

begin
  Connection := TSocketConnection.Create(nil);
  Connection.Address := '127.0.0.1';
  Connection.Port := StrToInt(ParamStr(ParamCount));
  Connection.ServerName := 'TestServer';
  Connection.UserName := 'tester';
  Connection.Password := GetEnvVar('QW_APPSERVER_PASSWORD');
  People := TClientDataSet.Create(nil);
  People.RemoteServer := Connection;
  People.ProviderName := 'PeopleProvider';
  People.Open;
  Show(People);
  People.First;
  People.Edit;
  People.FieldByName('City').AsString := 'Bergen';
  People.Post;
  People.AppendRecord([3, 'Cid', 'Nice']);
  Writeln('changes ', People.ChangeCount);
  Writeln('errors ', People.ApplyUpdates(0));
  People.Close;
  People.Open;
  Show(People);
  Writeln('password read back: "', Connection.Password, '"');

  Server := Connection.AppServer;
  Writeln(Server.Greet('script'));
  Rest := '';
  Writeln(Server.Split('one two three', Rest), ' | ', Rest);
  Data := Server.AS_GetProviderNames;
  Writeln(Data[0]);
  RecsOut := 0;
  OwnerData := Null;
  Params := Null;
  Data := Server.AS_GetRecords('PeopleProvider', 2, RecsOut, MetaDataOption or ResetOption, '', Params, OwnerData);
  Writeln('records ', RecsOut);
  Writeln(People.AppServer.Greet('client dataset'));
  try
    Server.NoSuchCall(1);
    Writeln('unknown call answered');
  except
    Writeln('no NoSuchCall');
  end;

  Wrong := TSocketConnection.Create(nil);
  Wrong.Address := '127.0.0.1';
  Wrong.Port := StrToInt(ParamStr(ParamCount));
  Wrong.ServerName := 'TestServer';
  Wrong.UserName := 'tester';
  Wrong.Password := 'not the password';
  try
    Wrong.Open;
    Writeln('wrong password accepted');
  except
    Writeln(ExceptionMessage);
  end;
  Writeln('connected ', Wrong.Connected);
  People.Free;
  Connection.Free;
  Wrong.Free;
end.
