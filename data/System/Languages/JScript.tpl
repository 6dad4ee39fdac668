# Code templates of JScript. The format is described in docs/syntax-files.md.

template "if" "if statement"
|if (|) {
|
|}

template "ife" "if ... else statement"
|if (|) {
|
|} else {
|
|}

template "for" "for loop"
|for (var i = 0; i < |; i++) {
|
|}

template "forin" "for ... in loop"
|for (var | in ) {
|
|}

template "while" "while loop"
|while (|) {
|
|}

template "switch" "switch statement"
|switch (|) {
|  case :
|    break;
|  default:
|}

template "try" "try ... catch block"
|try {
|  |
|} catch (e) {
|
|}

template "func" "function declaration"
|function |() {
|
|}
