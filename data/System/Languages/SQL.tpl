# Code templates of SQL. The format is described in docs/syntax-files.md.

template "sel" "select statement"
|select |
|  from
| where

template "ins" "insert statement"
|insert into | ()
|values ()

template "upd" "update statement"
|update |
|   set
| where

template "del" "delete statement"
|delete from |
| where
