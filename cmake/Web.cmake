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

add_subdirectory(src/opl2)
add_subdirectory(src/card)
add_subdirectory(src/platform)
add_subdirectory(src/screen)
add_subdirectory(src/music)
add_subdirectory(src/state)
add_subdirectory(src/flow)
add_subdirectory(src/host)
add_subdirectory(src/window)
add_subdirectory(src/web)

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
  -sALLOW_MEMORY_GROWTH -sEXPORTED_RUNTIME_METHODS=ccall
  ${preload_options})
set_target_properties(bravik-game PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page_out}
                      LINK_DEPENDS "${preloaded};${BRAVIK_WEB_FONTS}")

# The audio thread's chip: the chip and card libraries and the engine alone, standalone
# WebAssembly with no JavaScript of its own (the worklet instantiates it), built without
# exceptions.
file(GLOB opl2_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/opl2/*.cpp ${PROJECT_SOURCE_DIR}/src/card/*.cpp)
add_executable(bravik-chip ${web_src}/programs/chip.cpp ${web_src}/chip_engine.cpp ${opl2_sources})
bravik_target(bravik-chip)
target_include_directories(bravik-chip PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(bravik-chip PRIVATE -fno-exceptions -O3)
target_link_options(bravik-chip PRIVATE -fno-exceptions -sSTANDALONE_WASM --no-entry -sALLOW_MEMORY_GROWTH)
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
add_custom_target(web_page ALL DEPENDS ${page_copies} bravik-game bravik-chip)

# The chip's speed as WebAssembly, under Node (make bench-web).
add_executable(bench_opl2_wasm ${PROJECT_SOURCE_DIR}/bench/wasm/opl2_chip.cpp ${opl2_sources})
bravik_target(bench_opl2_wasm)
target_include_directories(bench_opl2_wasm PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
target_compile_options(bench_opl2_wasm PRIVATE -fno-exceptions -O3)
target_link_options(bench_opl2_wasm PRIVATE -fno-exceptions -sENVIRONMENT=node -sSINGLE_FILE)
set_target_properties(bench_opl2_wasm PROPERTIES SUFFIX ".js")
