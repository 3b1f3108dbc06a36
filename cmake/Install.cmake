# Installs Brickfall the way Debian lays out its games, under any prefix:
#   games/brickfall                     the command players type (a launcher,
#                                       platform/desktop/launcher.cpp)
#   lib/games/brickfall/brickfall       the program itself
#   share/games/brickfall/GFX/          the images it reads from GFX/
# plus the desktop entry, the icons, the AppStream metainfo and the manual
# page. The game reads GFX/ from its working directory, so the launcher
# changes to the data folder first; it finds that folder from its own
# location, which keeps a staging install (cmake --install --prefix DIR)
# working just like one under /usr.
#
# The package version lives in debian/changelog as well as in project():
# the release in the metainfo takes its date from there, and the test
# PackageVersion fails when the two versions differ.

# Reads the newest entry of a Debian changelog: its version and its date as
# YYYY-MM-DD.
function(brickfall_read_changelog file out_version out_date)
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
      list(FIND BRICKFALL_MONTHS "${CMAKE_MATCH_2}" month)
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
set(BRICKFALL_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# Run as a script by the test PackageVersion:
#   cmake -DPROJECT_VERSION=x.y.z -DCHANGELOG=debian/changelog -P Install.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  brickfall_read_changelog("${CHANGELOG}" changelog_version changelog_date)
  if(NOT changelog_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog says ${changelog_version}, "
                        "CMakeLists.txt says ${PROJECT_VERSION}: add a changelog entry")
  endif()
  if(changelog_date STREQUAL "")
    message(FATAL_ERROR "no date found in the newest entry of ${CHANGELOG}")
  endif()
  message(STATUS "version ${PROJECT_VERSION} of ${changelog_date} in both places")
  return()
endif()

include(GNUInstallDirs)

set(BRICKFALL_INSTALL_GAMESDIR "games" CACHE STRING
    "Folder of the brickfall command, relative to the prefix")
set(BRICKFALL_INSTALL_PROGRAMDIR "lib/games/brickfall" CACHE STRING
    "Folder of the program the command starts, relative to the prefix")
set(BRICKFALL_INSTALL_DATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/brickfall" CACHE STRING
    "Folder holding GFX/, relative to the prefix")
option(BRICKFALL_INSTALL_LICENSE
       "Install LICENSE into the documentation folder (a Debian package has its copyright file instead)" ON)

foreach(dir BRICKFALL_INSTALL_GAMESDIR BRICKFALL_INSTALL_PROGRAMDIR BRICKFALL_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix, so that the launcher works under any prefix")
  endif()
endforeach()

# The launcher goes from its own folder to the others by these paths.
file(RELATIVE_PATH BRICKFALL_LAUNCHER_TO_DATA
     "/prefix/${BRICKFALL_INSTALL_GAMESDIR}" "/prefix/${BRICKFALL_INSTALL_DATADIR}")
file(RELATIVE_PATH BRICKFALL_LAUNCHER_TO_PROGRAM
     "/prefix/${BRICKFALL_INSTALL_GAMESDIR}" "/prefix/${BRICKFALL_INSTALL_PROGRAMDIR}/brickfall")
# A small program rather than a shell script (see the source), built as
# data/brickfall beside the game's own brickfall.
add_executable(brickfall_launcher platform/desktop/launcher.cpp)
target_compile_definitions(brickfall_launcher PRIVATE
  BRICKFALL_LAUNCHER_TO_DATA="${BRICKFALL_LAUNCHER_TO_DATA}"
  BRICKFALL_LAUNCHER_TO_PROGRAM="${BRICKFALL_LAUNCHER_TO_PROGRAM}")
target_compile_options(brickfall_launcher PRIVATE ${BRICKFALL_WARNINGS})
set_target_properties(brickfall_launcher PROPERTIES
  OUTPUT_NAME brickfall RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/data")
if(BRICKFALL_TESTS)
  # The launcher test lays the folders out as these paths say.
  target_compile_definitions(brickfall_tests PRIVATE
    BRICKFALL_LAUNCHER_EXE="$<TARGET_FILE:brickfall_launcher>"
    BRICKFALL_LAUNCHER_TO_DATA="${BRICKFALL_LAUNCHER_TO_DATA}"
    BRICKFALL_LAUNCHER_TO_PROGRAM="${BRICKFALL_LAUNCHER_TO_PROGRAM}")
  add_dependencies(brickfall_tests brickfall_launcher)
endif()

# The program's --help names the folder the launcher changes to.
target_compile_definitions(brickfall PRIVATE
  BRICKFALL_DATA_FOLDER="${CMAKE_INSTALL_PREFIX}/${BRICKFALL_INSTALL_DATADIR}")

set(BRICKFALL_CHANGELOG "${PROJECT_SOURCE_DIR}/debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${BRICKFALL_CHANGELOG}")
brickfall_read_changelog("${BRICKFALL_CHANGELOG}" BRICKFALL_CHANGELOG_VERSION BRICKFALL_RELEASE_DATE)
if(NOT BRICKFALL_CHANGELOG_VERSION STREQUAL PROJECT_VERSION)
  message(WARNING "debian/changelog says ${BRICKFALL_CHANGELOG_VERSION}, "
                  "project() says ${PROJECT_VERSION}: add a changelog entry")
endif()

set(BRICKFALL_DATA_IN "${PROJECT_SOURCE_DIR}/data")
set(BRICKFALL_DATA_OUT "${PROJECT_BINARY_DIR}/data")
configure_file("${BRICKFALL_DATA_IN}/org.brickfall.brickfall.metainfo.xml.in"
               "${BRICKFALL_DATA_OUT}/org.brickfall.brickfall.metainfo.xml" @ONLY)
configure_file("${BRICKFALL_DATA_IN}/brickfall.6.in" "${BRICKFALL_DATA_OUT}/brickfall.6" @ONLY)

install(TARGETS brickfall RUNTIME DESTINATION "${BRICKFALL_INSTALL_PROGRAMDIR}")
install(TARGETS brickfall_launcher RUNTIME DESTINATION "${BRICKFALL_INSTALL_GAMESDIR}")
install(FILES ${BRICKFALL_IMAGES} DESTINATION "${BRICKFALL_INSTALL_DATADIR}/GFX")
install(FILES "${BRICKFALL_DATA_IN}/brickfall.desktop"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
foreach(size 16 32 48 64 128 256)
  install(FILES "${BRICKFALL_DATA_IN}/icons/hicolor/${size}x${size}/apps/brickfall.png"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${BRICKFALL_DATA_OUT}/org.brickfall.brickfall.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
install(FILES "${BRICKFALL_DATA_OUT}/brickfall.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
if(BRICKFALL_INSTALL_LICENSE)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/brickfall")
endif()

if(BRICKFALL_TESTS)
  add_test(NAME PackageVersion
           COMMAND "${CMAKE_COMMAND}" "-DPROJECT_VERSION=${PROJECT_VERSION}"
                   "-DCHANGELOG=${BRICKFALL_CHANGELOG}" -P "${CMAKE_CURRENT_LIST_FILE}")
endif()
