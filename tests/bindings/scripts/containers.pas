var L, S, O, C, K, Q, E, I, Coll;
begin
  L := TObjectList.Create;
  L.Add(TStringList.Create);
  L[0].Add('kept by the list');
  Writeln(L.Count, ' ', L[0].Strings[0]);
  S := TStringList.Create;
  L.Add(S);
  L.Extract(S);
  S.Add('mine again');
  Writeln(L.Count, ' ', S[0]);
  O := TComponent.Create(nil);
  C := TComponent.Create(O);
  C.Name := 'Child';
  Writeln(O.ComponentCount, ' ', O.FindComponent('child').Name);
  Coll := TCollection.Create(TCollectionItem);
  Coll.Add;
  Coll.Add;
  Coll.Items[1].Index := 0;
  Writeln(Coll.Count, ' ', Coll.Items[0].ID);
  Q := TObjectQueue.Create;
  Q.Push(S);
  Q.Push(O);
  Writeln(Q.Pop.ClassName, ' ', Q.Count);
  K := TIntegerBucketList.Create(bl16);
  K.Data[3] := 30;
  Writeln(K.Data[3]);
  E := EConvertError.CreateFmt('bad value %d', [7]);
  try
    raise(E.Message);
  except
    Writeln(ExceptionMessage);
  end;
  I := Languages.IndexOf(1033);
  Writeln(Languages.Name[I]);
  L.Free;
  O.Free;
end.
