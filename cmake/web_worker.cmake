# cmake -P: writes the page's service worker (OUT) from its template (TEMPLATE), naming every
# file of the page folder (PAGE) but itself, and the build by the files' contents, so that any
# change of any file makes a new build for the browsers that keep the page.
file(GLOB names RELATIVE ${PAGE} ${PAGE}/*)
get_filename_component(own ${OUT} NAME)
list(REMOVE_ITEM names ${own})
list(SORT names)
set(digests "")
set(files "'./'")
foreach(name ${names})
  file(SHA256 ${PAGE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND files ", '${name}'")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 build)
configure_file(${TEMPLATE} ${OUT} @ONLY)
