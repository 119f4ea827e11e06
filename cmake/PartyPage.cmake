# The phones' page as the host serves it, put together in the build's party/ folder: the page's
# own files (src/party/page), the protocol they share with the host, the web page's display
# (src/web/page/display.js, which the mirror draws with) and its audio thread's chip
# (chip-worklet.js; its WebAssembly, bravik-chip.wasm, comes from the web build: see make web), and the glyphs of both
# code pages that the mirror draws with (made by bravik-fonts from the console fonts). The
# launcher serves that folder, or the installed share/bravik/party.
set(BRAVIK_PARTY_PAGE_OUT ${PROJECT_BINARY_DIR}/party)
set(party_page_source ${PROJECT_SOURCE_DIR}/src/party/page)
add_custom_target(bravik_party_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BRAVIK_PARTY_PAGE_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/src/party/protocol.json
          ${BRAVIK_PARTY_PAGE_OUT}/protocol.json
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/src/web/page/display.js
          ${PROJECT_SOURCE_DIR}/src/web/page/chip-worklet.js ${BRAVIK_PARTY_PAGE_OUT}/
  COMMAND ${CMAKE_COMMAND} -DFROM=${party_page_source} -DTO=${BRAVIK_PARTY_PAGE_OUT}
          -P ${PROJECT_SOURCE_DIR}/cmake/copy_folder.cmake
  COMMENT "The party page")
if(TARGET bravik-fonts)
  set(party_fonts ${BRAVIK_PARTY_PAGE_OUT}/vga-fonts-437.bin ${BRAVIK_PARTY_PAGE_OUT}/vga-fonts-865.bin
                  ${BRAVIK_PARTY_PAGE_OUT}/fonts-licence.txt)
  add_custom_command(OUTPUT ${party_fonts}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRAVIK_PARTY_PAGE_OUT}
    COMMAND bravik-fonts --codepage 437 ${BRAVIK_PARTY_PAGE_OUT}/vga-fonts-437.bin
            ${BRAVIK_PARTY_PAGE_OUT}/fonts-licence.txt
    COMMAND bravik-fonts --codepage 865 ${BRAVIK_PARTY_PAGE_OUT}/vga-fonts-865.bin
            ${BRAVIK_PARTY_PAGE_OUT}/fonts-licence.txt
    DEPENDS bravik-fonts
    COMMENT "The party page's glyphs")
  add_custom_target(bravik_party_fonts ALL DEPENDS ${party_fonts})
endif()
install(DIRECTORY ${BRAVIK_PARTY_PAGE_OUT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bravik/party)
