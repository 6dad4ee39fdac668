// A client dataset that fetches from a provider on the same owner, a record at a time, tells the
// script of each call; an older connection keeps its type and whether it uses a broker.
var
  Calls: Integer;
  Owner, Source, Provider, Copy, Conn;

procedure Fetching(Sender; var OwnerData);
begin
  Calls := Calls + 1;
end;

procedure Connecting(Sender);
begin
  WriteLn('connecting by ', Sender.ConnectType);
end;

begin
  Owner := TComponent.Create(nil);
  Source := TClientDataSet.Create(Owner);
  Source.FieldDefs.Add('ID', ftInteger);
  Source.CreateDataSet;
  Source.AppendRecord([1]);
  Source.AppendRecord([2]);
  Source.AppendRecord([3]);
  Provider := TDataSetProvider.Create(Owner);
  Provider.Name := 'Provider';
  Provider.DataSet := Source;
  Copy := TClientDataSet.Create(Owner);
  Copy.ProviderName := 'Provider';
  Copy.PacketRecords := 1;
  Copy.FetchOnDemand := False;
  Copy.BeforeGetRecords := @Fetching;
  Copy.Open;
  WriteLn(Copy.RecordCount, ' record after ', Calls, ' call');
  Copy.GetNextPacket;
  Copy.GetNextPacket;
  WriteLn(Copy.RecordCount, ' records after ', Calls, ' calls');

  Conn := TMidasConnection.Create(Owner);
  Conn.ServerName := 'Server';
  Conn.ConnectType := ctSockets;
  Conn.UseBroker := False;
  Conn.Port := 1;
  Conn.Address := '127.0.0.1';
  Conn.BeforeConnect := @Connecting;
  try
    Conn.Open;
  except
    WriteLn('not connected');
  end;
  Owner.Free;
end.
