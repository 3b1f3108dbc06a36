# Writes the site's service worker, sw.js, from sw.js.in once every other
# file of the site is in place:
#   cmake -DSITE=DIR -DTEMPLATE=sw.js.in -P site_worker.cmake
# The worker gets the list of the site's files, each with the SHA-256 of its
# bytes, and a build name made of all of them: a new build is a new worker
# and a new cache, and a file whose bytes differ from the list's is never
# cached. Compressed copies (.gz, .br) stand for their file and are not
# listed, nor are the screenshots, which only install prompts fetch.
if(NOT SITE OR NOT TEMPLATE)
  message(FATAL_ERROR "usage: cmake -DSITE=DIR -DTEMPLATE=sw.js.in -P site_worker.cmake")
endif()
get_filename_component(SITE "${SITE}" ABSOLUTE)
file(GLOB_RECURSE files RELATIVE "${SITE}" "${SITE}/*")
list(FILTER files EXCLUDE REGEX "(^sw\\.js$|\\.gz$|\\.br$|^screenshots/)")
if(NOT files)
  message(FATAL_ERROR "${SITE} has no files for the service worker to keep")
endif()
list(SORT files)
set(entries "")
set(lines "")
foreach(path ${files})
  file(SHA256 "${SITE}/${path}" sha)
  string(APPEND entries "  [\"${path}\", \"${sha}\"],\n")
  string(APPEND lines "${path} ${sha}\n")
endforeach()
string(SHA256 digest "${lines}")
string(SUBSTRING "${digest}" 0 16 BRICKFALL_BUILD)
set(BRICKFALL_FILES "[\n${entries}]")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
