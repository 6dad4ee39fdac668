# Code templates of INI files. The format is described in docs/syntax-files.md.

template "sec" "section"
|[|]
|Key=Value
