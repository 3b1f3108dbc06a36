# Where Brickfall installs, the way Debian lays out its games, under any
# prefix:
#   games/brickfall                     the command players type (a launcher,
#                                       platform/desktop/launcher.cpp)
#   lib/games/brickfall/brickfall       the program itself
#   share/games/brickfall/GFX/          the images it reads from GFX/
# plus the desktop entry, the icons, the AppStream metainfo and the manual
# page, whose dates come from debian/changelog (cmake/Version.cmake).
# The game reads GFX/ from its working directory, so the launcher changes
# to the data folder first; it finds that folder from its own location,
# which keeps a staging install (cmake --install --prefix DIR) working just
# like one under /usr. Read before the targets: the launcher, its test and
# the program's --help are built with these paths, and the programs'
# install rules are beside them (platform/desktop/CMakeLists.txt).
include(GNUInstallDirs)

set(BRICKFALL_INSTALL_GAMESDIR "games" CACHE STRING
    "Folder of the brickfall command, relative to the prefix")
set(BRICKFALL_INSTALL_PROGRAMDIR "lib/games/brickfall" CACHE STRING
    "Folder of the program the command starts, relative to the prefix")
set(BRICKFALL_INSTALL_DATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/brickfall" CACHE STRING
    "Folder holding GFX/, relative to the prefix")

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
option(BRICKFALL_INSTALL_LICENSE
       "Install LICENSE into the documentation folder (a Debian package has its copyright file instead)" ON)

set(BRICKFALL_DATA_IN "${PROJECT_SOURCE_DIR}/data")
set(BRICKFALL_DATA_OUT "${PROJECT_BINARY_DIR}/data")
configure_file("${BRICKFALL_DATA_IN}/org.brickfall.brickfall.metainfo.xml.in"
               "${BRICKFALL_DATA_OUT}/org.brickfall.brickfall.metainfo.xml" @ONLY)
configure_file("${BRICKFALL_DATA_IN}/brickfall.6.in" "${BRICKFALL_DATA_OUT}/brickfall.6" @ONLY)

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
