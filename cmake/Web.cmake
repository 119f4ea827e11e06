# The web build (configured with emcmake into its own folder): the game libraries and the web
# front end compiled to WebAssembly, the audio thread's chip program, and the folder of static
# files that is the page. The pictures, songs and fonts come from a native build
# (BRAVIK_DATA_DIR, BRAVIK_WEB_DATA_DIR), since the tools that make them run on the host.
set(BRAVIK_DATA_DIR "" CACHE PATH "The native build's data folder (Ansi.dat and the songs)")
set(BRAVIK_WEB_DATA_DIR "" CACHE PATH "The native build's web folder (the packed fonts, bravik.cfg)")
# The fonts of each code page the page may choose.
set(BRAVIK_WEB_FONTS ${BRAVIK_WEB_DATA_DIR}/vga-fonts-437.bin ${BRAVIK_WEB_DATA_DIR}/vga-fonts-865.bin)
foreach(file ${BRAVIK_DATA_DIR}/Ansi.dat ${BRAVIK_WEB_FONTS})
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "The web build needs BRAVIK_DATA_DIR and BRAVIK_WEB_DATA_DIR from a native build (make web)")
  endif()
endforeach()
# Every song the native build makes from data/songs, so that the settings may name any of them.
file(GLOB song_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/songs/*.bsong)
set(songs)
set(song_options "")
foreach(src ${song_sources})
  get_filename_component(name ${src} NAME_WE)
  list(APPEND songs ${BRAVIK_DATA_DIR}/${name}.amd)
  string(APPEND song_options "<option value=\"${name}.amd\">")
endforeach()

# The game waits for keys in the middle of its own code: Asyncify sets its stack aside and
# gives the browser its turn. C++ exceptions end the program (ProgramExit) as on the desktop.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

bravik_add_libraries()

set(page_out ${PROJECT_BINARY_DIR}/page)
file(MAKE_DIRECTORY ${page_out})
set(web_src ${PROJECT_SOURCE_DIR}/src/web)

# The game: main, the settings panel's calls, and the shipped files in the page's file system.
set(preloaded ${BRAVIK_DATA_DIR}/Ansi.dat ${songs} ${BRAVIK_WEB_DATA_DIR}/bravik.cfg)
add_executable(bravik-game ${web_src}/programs/game.cpp ${web_src}/programs/settings.cpp)
bravik_target(bravik-game)
target_link_libraries(bravik-game PRIVATE bravik_web bravik_flow)
set(preload_options)
foreach(file ${preloaded})
  get_filename_component(name ${file} NAME)
  list(APPEND preload_options "SHELL:--preload-file ${file}@/game/${name}")
endforeach()
foreach(file ${BRAVIK_WEB_FONTS})
  get_filename_component(name ${file} NAME)
  list(APPEND preload_options "SHELL:--preload-file ${file}@/page/${name}")
endforeach()
target_link_options(bravik-game PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE -sEXPORT_NAME=createBravikGame -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -sEXPORTED_RUNTIME_METHODS=ccall,abort
  ${preload_options})
set_target_properties(bravik-game PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page_out}
                      LINK_DEPENDS "${preloaded};${BRAVIK_WEB_FONTS}")

# The chip on its own, for the audio thread's program and the chip's benchmark: built for speed
# and without exceptions (neither program has anything to catch them), so compiled once more
# than for the game, from the same sources, into one library both link.
function(bravik_without_exceptions name)
  bravik_target(${name})
  target_compile_options(${name} PRIVATE -fno-exceptions -O3)
  target_link_options(${name} PRIVATE -fno-exceptions)
endfunction()
# The libraries the chip engine runs on: their sources, wherever their folders are.
set(chip_libraries bravik_opl2 bravik_card)
set(chip_sources)
foreach(library ${chip_libraries})
  get_target_property(sources ${library} SOURCES)
  get_target_property(folder ${library} SOURCE_DIR)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
    list(APPEND chip_sources ${source})
  endforeach()
endforeach()
add_library(bravik_opl2_standalone STATIC ${chip_sources})
bravik_without_exceptions(bravik_opl2_standalone)
target_include_directories(bravik_opl2_standalone PUBLIC ${PROJECT_SOURCE_DIR}/src)

# The audio thread's chip: the chip, the card's write queue and resampler, and the engine
# alone, standalone WebAssembly with no JavaScript of its own (the worklet instantiates it).
add_executable(bravik-chip ${web_src}/programs/chip.cpp ${web_src}/chip_engine.cpp)
bravik_without_exceptions(bravik-chip)
target_link_libraries(bravik-chip PRIVATE bravik_opl2_standalone)
target_link_options(bravik-chip PRIVATE -sSTANDALONE_WASM --no-entry -sALLOW_MEMORY_GROWTH)
set_target_properties(bravik-chip PROPERTIES SUFFIX ".wasm" RUNTIME_OUTPUT_DIRECTORY ${page_out})

# The page's own files beside them; the page offers the songs in its settings.
file(GLOB page_files CONFIGURE_DEPENDS ${web_src}/page/*)
list(REMOVE_ITEM page_files ${web_src}/page/index.html)
configure_file(${web_src}/page/index.html ${page_out}/index.html @ONLY)
set(page_copies)
foreach(file ${page_files})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${page_out}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${page_out}/${name}
                     DEPENDS ${file})
  list(APPEND page_copies ${page_out}/${name})
endforeach()
add_custom_command(OUTPUT ${page_out}/fonts-licence.txt
                   COMMAND ${CMAKE_COMMAND} -E copy ${BRAVIK_WEB_DATA_DIR}/fonts-licence.txt ${page_out}/
                   DEPENDS ${BRAVIK_WEB_DATA_DIR}/fonts-licence.txt)
list(APPEND page_copies ${page_out}/fonts-licence.txt)
# The manifest's icons, drawn with the page's own font by the Node that emscripten runs on
# (without the options emscripten gives it for its own programs).
set(node node)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 node)
endif()
set(icons ${page_out}/icon-192.png ${page_out}/icon-512.png)
add_custom_command(OUTPUT ${icons}
                   COMMAND ${node} ${web_src}/icons.mjs ${BRAVIK_WEB_DATA_DIR}/vga-fonts-437.bin ${page_out}
                   DEPENDS ${web_src}/icons.mjs ${BRAVIK_WEB_DATA_DIR}/vga-fonts-437.bin)
list(APPEND page_copies ${icons})
# The service worker last, from every other file of the page: the list it keeps, and a build
# named by their contents.
set(page_built ${page_copies} ${page_out}/index.html)
add_custom_command(OUTPUT ${page_out}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DPAGE=${page_out} -DOUT=${page_out}/sw.js
                           -DTEMPLATE=${web_src}/service-worker.js.in -P ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake
                   DEPENDS ${page_built} bravik-game bravik-chip ${web_src}/service-worker.js.in
                           ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake)
add_custom_target(web_page ALL DEPENDS ${page_copies} ${page_out}/sw.js bravik-game bravik-chip)

# The chip's speed as WebAssembly, under Node (make bench-web).
add_executable(bench_opl2_wasm ${PROJECT_SOURCE_DIR}/bench/wasm/opl2_chip.cpp)
bravik_without_exceptions(bench_opl2_wasm)
target_link_libraries(bench_opl2_wasm PRIVATE bravik_opl2_standalone)
target_include_directories(bench_opl2_wasm PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_link_options(bench_opl2_wasm PRIVATE -sENVIRONMENT=node -sSINGLE_FILE)
set_target_properties(bench_opl2_wasm PROPERTIES SUFFIX ".js")
