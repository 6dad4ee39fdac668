# Code templates of Tcl. The format is described in docs/syntax-files.md.

template "if" "if command"
|if {|} {
|
|}

template "ife" "if ... else command"
|if {|} {
|
|} else {
|
|}

template "for" "for loop"
|for {set i 0} {$i < |} {incr i} {
|
|}

template "foreach" "foreach loop"
|foreach | $list {
|
|}

template "proc" "procedure"
|proc | {args} {
|
|}
