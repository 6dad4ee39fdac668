// An update error keeps the error that caused it, and frees it with itself.
var E, O;
begin
  O := EDatabaseError.Create('disk full');
  E := EUpdateError.Create('cannot post', 'Apply', 4, 1, O);
  WriteLn(E.OriginalException = O);
  WriteLn(E.OriginalException.Message, ' ', E.OriginalException.ClassName);
  WriteLn(E.Message, ' ', E.Context, ' ', E.ErrorCode, ' ', E.PreviousError);
  E.Free;
  E := EUpdateError.Create('cannot post', '', 0, 0, nil);
  WriteLn(E.OriginalException = nil);
  E.Free;
end.
