# Code templates of HTML. The format is described in docs/syntax-files.md.

template "html" "page skeleton"
|<!DOCTYPE html>
|<html>
|<head>
|  <title>|</title>
|</head>
|<body>
|
|</body>
|</html>

template "a" "link"
|<a href="|"></a>

template "table" "table with one row"
|<table>
|  <tr>
|    <td>|</td>
|  </tr>
|</table>

template "ul" "list"
|<ul>
|  <li>|</li>
|</ul>
