// args: --proc Main {tmp}
{ A detail query of orders whose DataSource is the data source of a customers query follows its
  master: Next, Prior, Locate and a filter on the customers each show that customer's orders; an
  order edited in the detail and left by the master's move, and one inserted there, are stored
  with the customer they were shown under. Through SQLite and the SQLite ODBC driver. }

procedure Exec(Conn, SQL);
var Q;
begin
  Q := TADOQuery.Create(nil);
  Q.Connection := Conn;
  Q.SQL.Text := SQL;
  Q.ExecSQL;
  Q.Free;
end;

procedure Show(Customers, Orders);
var S;
begin
  S := Customers.FieldByName('name').AsString + ': ' + IntToStr(Orders.RecordCount);
  Orders.First;
  while not Orders.Eof do
  begin
    S := S + ' ' + Orders.FieldByName('item').AsString;
    Orders.Next;
  end;
  Writeln(S);
end;

procedure Run(Title, ConnectionString);
var Conn, Customers, Orders, Source, Q, S;
begin
  Writeln('-- ', Title);
  Conn := TADOConnection.Create(nil);
  Conn.ConnectionString := ConnectionString;
  Conn.Connected := True;
  Exec(Conn, 'create table customers (id integer primary key, name text)');
  Exec(Conn, 'create table orders (order_id integer primary key, customer_id integer, item text)');
  Exec(Conn, 'insert into customers values (1, ''Ann''), (2, ''Bob''), (3, ''Cy'')');
  Exec(Conn, 'insert into orders values (1, 1, ''pen''), (2, 1, ''ink''), (3, 2, ''cup''), ' +
    '(4, 3, ''hat''), (5, 3, ''map''), (6, 3, ''key'')');

  Customers := TADOQuery.Create(nil);
  Customers.Connection := Conn;
  Customers.SQL.Text := 'select id, name from customers order by id';
  Source := TDataSource.Create(nil);
  Source.DataSet := Customers;
  Orders := TADOQuery.Create(nil);
  Orders.Connection := Conn;
  Orders.SQL.Text := 'select order_id, customer_id, item from orders where customer_id = :id order by order_id';
  Orders.DataSource := Source;
  Customers.Open;
  Orders.Open;
  Show(Customers, Orders);
  Customers.Next;
  Show(Customers, Orders);
  Customers.Next;
  Show(Customers, Orders);
  Customers.Prior;
  Show(Customers, Orders);
  Customers.Locate('name', 'Ann', 0);
  Show(Customers, Orders);
  Customers.Filter := 'name <> ''Ann''';
  Customers.Filtered := True;
  Show(Customers, Orders);
  Customers.Last;
  Show(Customers, Orders);
  Customers.Filtered := False;
  Customers.Locate('name', 'Bob', 0);
  Show(Customers, Orders);

  // Bob's order edited; the master's move posts it before the detail reads Cy's orders.
  Orders.Edit;
  Orders.FieldByName('item').AsString := 'mug';
  Customers.Next;
  Show(Customers, Orders);
  Orders.Insert;
  Orders.FieldByName('customer_id').Value := Customers.FieldByName('id').Value;
  Orders.FieldByName('item').AsString := 'cap';
  Orders.Post;
  Show(Customers, Orders);
  Customers.First;
  Show(Customers, Orders);

  Q := TADOQuery.Create(nil);
  Q.Connection := Conn;
  Q.SQL.Text := 'select c.name, o.item from orders o join customers c on c.id = o.customer_id order by c.id, o.item';
  Q.Open;
  S := 'stored:';
  while not Q.Eof do
  begin
    S := S + ' ' + Q.Fields[0].AsString + '/' + Q.Fields[1].AsString;
    Q.Next;
  end;
  Writeln(S);
  Q.Free;
  Orders.Free;
  Source.Free;
  Customers.Free;
  Conn.Free;
end;

procedure Main(Folder);
begin
  Run('SQLite', 'Provider=SQLite;Data Source=' + Folder + '/shop.db');
  Run('ODBC', 'Provider=ODBC;Driver=SQLite3;Database=' + Folder + '/shop_odbc.db');
end;
