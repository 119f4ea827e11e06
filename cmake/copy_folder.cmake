# cmake -DFROM=DIR -DTO=DIR -P copy_folder.cmake: the files of FROM (with its subfolders) into
# TO, when FROM is there; nothing otherwise. Files that did not change are left alone.
if(NOT IS_DIRECTORY "${FROM}")
  return()
endif()
file(GLOB_RECURSE files RELATIVE "${FROM}" "${FROM}/*")
foreach(f ${files})
  get_filename_component(dir "${TO}/${f}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${FROM}/${f}" "${TO}/${f}" ONLY_IF_DIFFERENT)
endforeach()
