// exit: 1
// An array nested 1,000,000 levels deep, each level made after the one that holds it, and an error
// nobody catches while a variable still holds the array: the run ends once the error is told,
// without walking the array level by level.
var root = [], last = root;
for (var i = 0; i < 1000000; i++) {
  var next = [];
  last.push(next);
  last = next;
}
String(root);
