{ A client dataset on the test application server: fetched over a socket, edited, its changes
  applied back and fetched again; the server's calls and its own methods called by name through
  its AppServer; a server object made by its class id and called through the connection's
  interpreter by dispatch id; a bare block through a transport the connection makes (the server
  wants a login first); an interpreter of the script's own over the connection; an answer after
  the read timeout, which closes the connection, and the next call's own answer; a wrong password
  is refused. The port is the last argument,
  the password comes from the environment. }
var Connection, People, Wrong, S, Server, Rest, RecsOut, Params, OwnerData, Data;
    Interpreter, Index, IDs, Args, Answer, Why, ArgErr, NoIID, Kept, ID, Transport, Block, Reply;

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

  Interpreter := Connection.GetInterpreter;
  NoIID := StringToGUID('{00000000-0000-0000-0000-000000000000}');
  Index := Interpreter.CallCreateObject('{5B0C3E71-9A2D-4F68-B1E4-7C2A90D35F16}');
  Writeln('names ', Interpreter.CallGetIDsOfNames(Index, NoIID, VarArrayOf(['Split', 'Greet']), 1, 0, IDs),
    ' ', IDs[0], ' ', VarArrayHighBound(IDs, 1) + 1);
  Args := VarArrayOf(['alpha beta gamma', '']);
  Writeln('invoke ', Interpreter.CallInvoke(Index, IDs[0], NoIID, 0, 1, Args, Answer, Why, ArgErr),
    ' ', Answer, ' | ', Args[1]);
  Writeln('invoke ', Interpreter.CallInvoke(Index, 999, NoIID, 0, 1, Args, Answer, Why, ArgErr), ' ', Why);
  try
    Interpreter.CallGetIDsOfNames(Index, nil, 'Split', 1, 0, IDs);
    Writeln('called without an interface id');
  except
    Writeln(ExceptionMessage);
  end;
  Writeln('class offered by the client: ', Interpreter.CanCreateObject(NoIID), ' ', Interpreter.CanCreateObject(nil));
  Interpreter.CallFreeObject(Index);
  try
    Interpreter.CallCreateObject('{00000000-0000-0000-0000-0000000000A1}');
  except
    Writeln(ExceptionMessage);
  end;
  { The client's end keeps objects too: one locked and released stays until it is unlocked. }
  Kept := TStringList.Create;
  Kept.Add('kept');
  ID := Interpreter.StoreObject(Kept);
  Data := Interpreter.LockObject(ID);
  Interpreter.ReleaseObject(ID);
  Writeln('locked ', Data.Strings[0]);
  Interpreter.UnlockObject(ID, Data);
  try
    Interpreter.LockObject(ID);
  except
    Writeln(ExceptionMessage);
  end;
  Kept.Free;

  Transport := Connection.CreateTransport;
  Transport.Connected := True;
  Block := TDataBlock.Create;
  Block.Signature := CallSig or asGetServers;
  Transport.Send(Block);
  Reply := Transport.Receive(True, 0);
  Writeln('answered with an error: ', Reply.Signature = (ResultSig or asError));
  Reply.Free;
  Block.Free;
  Transport.Free;

  { An interpreter of the script's own, sending through the connection. }
  Interpreter := TDataBlockInterpreter.Create(Connection, '');
  Data := Interpreter.CallGetServerList;
  Writeln('servers ', VarArrayHighBound(Data, 1) + 1, ' ', Data[0]);
  Interpreter.Free;

  { A call whose answer comes after the connection's read timeout fails and closes the
    connection: the next call connects again and gets its own answer, never the late one. }
  Writeln('read timeout ', Connection.ReadTimeout);
  Connection.ReadTimeout := 1000;
  try
    Writeln(Connection.AppServer.Later('late', 1500));
  except
    Writeln(ExceptionMessage);
  end;
  Writeln('connected ', Connection.Connected);
  Sleep(1000);
  Writeln(Connection.AppServer.Later('on time', 0));
  Writeln('connected ', Connection.Connected);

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
