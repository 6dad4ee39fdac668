# Code templates of plain text. The format is described in docs/syntax-files.md.

template "date" "a dated note"
|Note (|):
