# cpack -G DEB: a Debian package of everything installed. The libraries the binaries link are
# found by dpkg-shlibdeps; other packages the program needs at run time go in
# CELBOX_DEB_DEPENDS (a list) before this file is included.
set(CPACK_PACKAGE_NAME celbox)
set(CPACK_PACKAGE_VENDOR "The CelBox authors")
set(CPACK_PACKAGE_CONTACT "The CelBox authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "CelBox draws pictures made of code page 437 characters in 16 \
colours with the mouse, in a Linux terminal: boxes, blocks copied and moved, text, a colour \
chooser, and drawings saved, loaded and printed as plain 21-line text files.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CELBOX_DEB_DEPENDS)
  list(JOIN CELBOX_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()

include(CPack)
