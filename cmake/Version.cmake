# The game's version has one home: the newest entry of debian/changelog.
# This is read before project(), which takes the version from it, so the
# program's --version, the metainfo's release and the package never differ.

# Reads the newest entry of a Debian changelog: its version and its date as
# YYYY-MM-DD.
function(brickfall_read_changelog file out_version out_date)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  file(STRINGS "${file}" lines)
  set(version "")
  set(date "")
  foreach(line IN LISTS lines)
    if(version STREQUAL "" AND line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
      set(version "${CMAKE_MATCH_1}")
    elseif(NOT version STREQUAL "" AND
           line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
      set(day "${CMAKE_MATCH_1}")
      set(year "${CMAKE_MATCH_3}")
      list(FIND months "${CMAKE_MATCH_2}" month)
      math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
      if(month LESS 10)
        set(month "0${month}")
      endif()
      if(day LESS 10)
        set(day "0${day}")
      endif()
      set(date "${year}-${month}-${day}")
      break()
    endif()
  endforeach()
  set(${out_version} "${version}" PARENT_SCOPE)
  set(${out_date} "${date}" PARENT_SCOPE)
endfunction()

set(BRICKFALL_CHANGELOG "${CMAKE_CURRENT_LIST_DIR}/../debian/changelog")
get_filename_component(BRICKFALL_CHANGELOG "${BRICKFALL_CHANGELOG}" ABSOLUTE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${BRICKFALL_CHANGELOG}")
brickfall_read_changelog("${BRICKFALL_CHANGELOG}" BRICKFALL_VERSION BRICKFALL_RELEASE_DATE)
# A native package's version is the game's own, which project() takes only
# as numbers; the metainfo's release needs the date.
if(NOT BRICKFALL_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "debian/changelog's newest version '${BRICKFALL_VERSION}' is not MAJOR.MINOR.PATCH")
endif()
if(BRICKFALL_RELEASE_DATE STREQUAL "")
  message(FATAL_ERROR "no date found in the newest entry of debian/changelog")
endif()
