# Read by cpack for each generator it runs. The Debian package is made only in the tree that
# scripts/build-deb.sh configures: another tree's package would lack Debian's hardening flags and
# put a game's command in /usr/bin.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_KORVEL_DEB_PACKAGE)
  message(FATAL_ERROR "  this build tree is not configured for the Debian package: make it with scripts/build-deb.sh")
endif()
