# cpack -G DEB: two Debian packages from one build, one for each install component: celbox (the
# terminal program) and, where the window is built, celbox-window. The libraries each package's
# binaries link are found by dpkg-shlibdeps; other packages the window needs at run time go in
# CELBOX_WINDOW_DEB_DEPENDS (a list) before this file is included. scripts/package.sh builds the
# packages with Debian's hardening flags.
set(CELBOX_MAINTAINER "The CelBox authors <maintainer@celbox.invalid>" CACHE STRING
    "Maintainer of the Debian packages, as \"Name <address>\"")
if(NOT CELBOX_MAINTAINER MATCHES "^[^<>]+ <[^<> ]+@[^<> ]+>$")
  message(FATAL_ERROR "CELBOX_MAINTAINER must read \"Name <address>\", not \"${CELBOX_MAINTAINER}\"")
endif()

set(CELBOX_DEB_RELEASE 1)
set(CELBOX_DEB_VERSION "${PROJECT_VERSION}-${CELBOX_DEB_RELEASE}")
set(CELBOX_DEB_COMPONENTS celbox)
if(CELBOX_WINDOW)
  list(APPEND CELBOX_DEB_COMPONENTS celbox-window)
endif()

# Each package carries its own Debian changelog (compressed as Debian's tools do), copyright file,
# and the lintian warnings that do not apply to a package built outside Debian's archive. They
# are Debian's files: a plain `cmake --install` leaves them out.
# The changelog is dated by the build: SOURCE_DATE_EPOCH where the builder sets it (a reproducible
# build), else the date of the last commit, else now. CMake's TIMESTAMP reads SOURCE_DATE_EPOCH
# itself, so the commit's date is handed to it that way.
set(celbox_epoch_given "$ENV{SOURCE_DATE_EPOCH}")
if(celbox_epoch_given STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE celbox_commit_epoch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(celbox_commit_epoch MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} "${celbox_commit_epoch}")
    endif()
  endif()
endif()
string(TIMESTAMP CELBOX_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(celbox_epoch_given STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in debian/changelog @ONLY)
add_custom_command(OUTPUT debian/changelog.Debian.gz
                   COMMAND ${GZIP_PROGRAM} -9n -c changelog > changelog.Debian.gz
                   WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/debian
                   DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(celbox_deb_changelog ALL DEPENDS debian/changelog.Debian.gz)
foreach(component IN LISTS CELBOX_DEB_COMPONENTS)
  install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
                ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/${component}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${component}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# A stripped install (the packages' is) also drops the compiler's .comment section, as Debian's
# own strip does.
function(celbox_strip_comment file component)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endfunction()
celbox_strip_comment(${CMAKE_INSTALL_BINDIR}/celbox celbox)
if(CELBOX_WINDOW)
  celbox_strip_comment(${CMAKE_INSTALL_LIBEXECDIR}/celbox/celbox-window celbox-window)
endif()

set(CPACK_PACKAGE_NAME celbox)
set(CPACK_PACKAGE_VENDOR "The CelBox authors")
set(CPACK_PACKAGE_CONTACT "${CELBOX_MAINTAINER}")
# Each package has a synopsis of its own, which CPack would otherwise put the project's before.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${CELBOX_DEB_COMPONENTS})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CELBOX_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CELBOX_PACKAGE_NAME celbox)
# celbox --window and --png name the package they need; apt shows it beside celbox too.
set(CPACK_DEBIAN_CELBOX_PACKAGE_SUGGESTS celbox-window)
set(CPACK_DEBIAN_CELBOX_DESCRIPTION "\
Mouse-driven editor for pictures made of characters on a text screen
CelBox draws pictures made of code page 437 characters in the 16 colours of
the PC's 80 x 25 text screen, with the mouse, in a Linux terminal: boxes,
blocks copied and moved, text, a colour chooser, undo, and drawings saved,
loaded and printed as plain 21-line text files or as ANSI art.
.
This package holds the terminal program, its manual page and example
drawings. The window of its own (celbox --window) is in celbox-window.")

set(CPACK_DEBIAN_CELBOX-WINDOW_PACKAGE_NAME celbox-window)
set(CPACK_DEBIAN_CELBOX-WINDOW_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_CELBOX-WINDOW_DESCRIPTION "\
Window of its own for the CelBox character picture editor
The CelBox character picture editor in an X window instead of a terminal,
started by celbox --window or from the desktop menu: the PC's 8 x 16 font
and its 16 colours exactly, blinking at the VGA's rate, and the shell of F3
on the screen inside the window.")
set(CELBOX_WINDOW_DEPENDS "celbox (= ${CELBOX_DEB_VERSION})" ${CELBOX_WINDOW_DEB_DEPENDS})
list(JOIN CELBOX_WINDOW_DEPENDS ", " CPACK_DEBIAN_CELBOX-WINDOW_PACKAGE_DEPENDS)

include(CPack)
