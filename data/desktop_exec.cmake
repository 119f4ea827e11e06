# Run at install time, when the prefix is known: the program's full path as the quoted first
# argument of the desktop entry's Exec key. Inside the quotes ", `, $ and \ take a backslash and
# % is doubled (alone it starts a field code); then come the escapes of the value as a string,
# which a reader undoes first: a backslash doubled, a newline, tab or carriage return written
# out. A prefix with spaces, quotes, dollars or per cents then starts the right program.
function(bravik_exec_argument path out)
  set(a "${path}")
  string(REPLACE "\\" "\\\\" a "${a}")
  string(REPLACE "\"" "\\\"" a "${a}")
  string(REPLACE "`" "\\`" a "${a}")
  string(REPLACE "$" "\\$" a "${a}")
  string(REPLACE "%" "%%" a "${a}")
  set(a "\"${a}\"")
  string(REPLACE "\\" "\\\\" a "${a}")
  string(REPLACE "\n" "\\n" a "${a}")
  string(REPLACE "\t" "\\t" a "${a}")
  string(REPLACE "\r" "\\r" a "${a}")
  set(${out} "${a}" PARENT_SCOPE)
endfunction()
