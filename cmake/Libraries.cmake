# The project's libraries, one folder of src/ each, for the desktop build (CMakeLists.txt) and
# the web build (cmake/Web.cmake) alike. Libraries depend one way (the README's table "May
# use"): the chip on nothing; the card and the PC's timing in chip samples on the chip; the PC
# as the game sees it on the card; the game (screen and music, then state, then flow) on the
# PC alone. The host services, the front ends and the scripted machine implement the PC's
# interfaces; only the programs (main, tools, tests) bring a game and a front end together.
#
# One line a folder, in that order; DESKTOP marks a folder the web build leaves out. A folder
# that is in both builds but has parts that are not decides that in its own CMakeLists.txt
# (EMSCRIPTEN), as window and web do.
macro(bravik_add_libraries)
  bravik_library_folder(opl2)
  bravik_library_folder(card)
  bravik_library_folder(platform)
  bravik_library_folder(screen)
  bravik_library_folder(music)
  # The song compiler and the offline renders, beside the player, for the programs that are not
  # the game.
  bravik_library_folder(music_tools DESKTOP)
  bravik_library_folder(state)
  bravik_library_folder(flow)
  bravik_library_folder(host)
  bravik_library_folder(terminal DESKTOP)
  bravik_library_folder(window)
  bravik_library_folder(web)
  # Party mode: the phones' server, their seats and the key gate, the screen's mirror.
  bravik_library_folder(party DESKTOP)
  bravik_library_folder(scripted DESKTOP)
  bravik_library_folder(launcher DESKTOP)
endmacro()

# A macro, not a function, so that the folder's CMakeLists.txt sees and sets the variables of
# the file that adds the libraries, as add_subdirectory there would.
macro(bravik_library_folder folder)
  if(NOT (EMSCRIPTEN AND "${ARGN}" STREQUAL "DESKTOP"))
    add_subdirectory(${PROJECT_SOURCE_DIR}/src/${folder} ${PROJECT_BINARY_DIR}/src/${folder})
  endif()
endmacro()
