# One place sets the language standard, the warnings and the sanitizers for every target.
function(bravik_target name)
  target_compile_features(${name} PUBLIC cxx_std_20)
  set_target_properties(${name} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                         -Wno-sign-conversion)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports std::string concatenation as overlapping memcpy at -O2 (a known false
    # positive of its -Wrestrict, gone in GCC 13).
    target_compile_options(${name} PRIVATE -Wno-restrict)
  endif()
  if(BRAVIK_WERROR)
    # The tests' builds (make test, CI): only the project's own code, never a library's headers.
    target_compile_options(${name} PRIVATE -Werror)
  endif()
  if(BRAVIK_SANITIZE)
    target_compile_options(${name} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer
                                          -fno-sanitize-recover=undefined)
    target_link_options(${name} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# A library made of every source file in a folder; new files are picked up on the next build.
function(bravik_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    # A folder whose code has not landed yet still gives a library to link.
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  bravik_target(${name})
  # Every library sees all of src/ (includes name their folder: "platform/files.h"), so the
  # compiler cannot tell an include in the wrong direction: tools/check_includes.sh, one of
  # the tests, holds them to the README's table.
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# One GoogleTest executable per test folder, registered with ctest.
function(bravik_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  bravik_target(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(TARGET bravik_data)
    add_dependencies(${name} bravik_data)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "BRAVIK_DATA=${PROJECT_BINARY_DIR}/data;SDL_AUDIODRIVER=dummy")
endfunction()

# SDL2 for a target, from its CMake package (found once by the top-level file).
function(bravik_link_sdl2 name)
  if(TARGET SDL2::SDL2)
    target_link_libraries(${name} PUBLIC SDL2::SDL2)
  else()
    target_include_directories(${name} PUBLIC ${SDL2_INCLUDE_DIRS})
    target_link_libraries(${name} PUBLIC ${SDL2_LIBRARIES})
  endif()
endfunction()
