# The desktop entry's Exec argument, as the file holds it, for program paths with what the
# entry's format escapes. Run by ctest: cmake -P tests/launcher/desktop_exec_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../data/desktop_exec.cmake)

function(expect path written)
  bravik_exec_argument("${path}" shown)
  if(NOT shown STREQUAL written)
    message(SEND_ERROR "for [${path}] the entry holds [${shown}], not [${written}]")
  endif()
endfunction()

expect("/usr/bin/bravik" "\"/usr/bin/bravik\"")
expect("/opt/my games/bravik" "\"/opt/my games/bravik\"")
# Inside the quotes \", \$ and \`, each backslash then doubled as the value's string escape.
expect("/a\"b" "\"/a\\\\\"b\"")
expect("/a$b" "\"/a\\\\$b\"")
expect("/a`b" "\"/a\\\\`b\"")
# A backslash: \\ inside the quotes, so four in the file.
expect("/a\\b" "\"/a\\\\\\\\b\"")
expect("/100%/bravik" "\"/100%%/bravik\"")
expect("/a\nb\tc" "\"/a\\nb\\tc\"")
expect("/a;b" "\"/a;b\"")
