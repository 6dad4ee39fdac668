# Code templates of Perl. The format is described in docs/syntax-files.md.

template "if" "if block"
|if (|) {
|
|}

template "foreach" "foreach loop"
|foreach my $item (|) {
|
|}

template "while" "while loop"
|while (|) {
|
|}

template "sub" "subroutine"
|sub | {
|    my (@args) = @_;
|
|}
