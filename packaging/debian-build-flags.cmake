# The Debian package's compiler and linker flags: Debian's own, from dpkg-buildflags, with every
# hardening feature (stack protector, _FORTIFY_SOURCE, format checks, full RELRO and BIND_NOW).
# The build type keeps the choice of optimisation and debug information, so dpkg's "-g -O2" is left
# out. DEB_BUILD_OPTIONS and DEB_*FLAGS_APPEND in the environment reach dpkg-buildflags as usual.
find_program(KORVEL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT KORVEL_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "KORVEL_DEB_PACKAGE needs dpkg-buildflags (the Debian package dpkg-dev)")
endif()

function(korvel_dpkg_buildflag out flag)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            "DEB_CFLAGS_MAINT_STRIP=-g -O2" "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
            ${KORVEL_DPKG_BUILDFLAGS} --get ${flag}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}  # its -ffile-prefix-map names the directory it runs in
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${flag} failed (${status})")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

korvel_dpkg_buildflag(korvel_cppflags CPPFLAGS)
korvel_dpkg_buildflag(korvel_cflags CFLAGS)
korvel_dpkg_buildflag(korvel_cxxflags CXXFLAGS)
korvel_dpkg_buildflag(korvel_ldflags LDFLAGS)
# Debian 12's dpkg leaves out two features that its later releases take with hardening=+all and
# that hardening-check looks for: stack clash protection and control-flow protection (x86 only).
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "KORVEL_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag} AND NOT " ${korvel_cxxflags} " MATCHES " ${flag}[ =]")
    string(APPEND korvel_cflags " ${flag}")
    string(APPEND korvel_cxxflags " ${flag}")
  endif()
endforeach()
# CMake has no preprocessor flags of its own: CPPFLAGS go with each compiler's.
string(APPEND CMAKE_C_FLAGS " ${korvel_cppflags} ${korvel_cflags}")
string(APPEND CMAKE_CXX_FLAGS " ${korvel_cppflags} ${korvel_cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${korvel_ldflags}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${korvel_ldflags}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS " ${korvel_ldflags}")
message(STATUS "Debian build flags: ${korvel_cppflags} ${korvel_cxxflags} | ${korvel_ldflags}")
