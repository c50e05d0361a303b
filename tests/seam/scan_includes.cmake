# The seam, as a scan of the includes: no system source may include SDL (in any spelling: the
# compiler's own include directories make <SDL2/SDL.h> reachable whatever our targets say),
# fontconfig, SDL_ttf or one of the platform's internal folders (bmp/, text/, soft/, sdl/,
# headless/, web/, present/). The system reaches the platform through its API headers ("platform/...")
# only.
#
# Inside the system, each room includes only the rooms below it: the window object (window/) none,
# the scene (scene/) the window object, the display (display/) and the behaviour (behaviour/) those
# two, and the shell (shell/) every room. A file's room is the first folder of its path under ROOT.
#
#   cmake -DROOT=<dir> -P scan_includes.cmake
#       Scans every C and C++ source and header under ROOT; fails naming each forbidden include.
#   cmake -DROOT=<dir> -DEXPECT=by-name -P scan_includes.cmake
#       The scan's own check: every file named forbidden_* must be refused, and no file named
#       allowed_* may be.
#
# A computed include (#include MACRO) cannot be checked and is refused as well.

cmake_policy(VERSION 3.25)

if(NOT DEFINED ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "seam scan: ROOT must name a directory (got \"${ROOT}\")")
endif()

set(internal_folders bmp text soft sdl headless web present)

# The system's rooms, each with the rooms its files may include besides its own.
set(rooms window scene display behaviour shell)
set(room_window_may "")
set(room_scene_may window)
set(room_display_may window scene)
set(room_behaviour_may window scene)
set(room_shell_may window scene display behaviour)

# Sets ${out} to why `spelling` (what stands between the quotes or angle brackets) is forbidden in
# a file of `room` (one of ${rooms}, or "" for none), or to "" when it is allowed.
function(forbidden_reason spelling room out)
  string(TOLOWER "${spelling}" path)
  string(REPLACE "\\" "/" path "${path}")
  string(REGEX REPLACE "//+" "/" path "${path}")
  set(reason "")
  # An internal folder at the start of the path, after "platform/" or "src/platform/", or after any "../".
  foreach(folder IN LISTS internal_folders)
    if(path MATCHES "^(\\./)*((src/)?platform/)?${folder}/" OR
       path MATCHES "(^|/)src/platform/${folder}/" OR
       path MATCHES "(^|/)\\.\\./(platform/)?${folder}/")
      set(reason "the platform's internal folder ${folder}/")
      break()
    endif()
  endforeach()
  if(NOT reason STREQUAL "")
  elseif(path MATCHES "(^|/)sdl[^/]*ttf")
    set(reason "SDL_ttf")
  elseif(path MATCHES "(^|/)sdl[^/]*")
    set(reason "SDL")
  elseif(path MATCHES "fontconfig")
    set(reason "fontconfig")
  elseif(NOT room STREQUAL "")
    foreach(other IN LISTS rooms)
      if(NOT other STREQUAL room AND NOT other IN_LIST room_${room}_may AND
         (path MATCHES "^(\\./)*((src/)?system/)?${other}/" OR path MATCHES "(^|/)\\.\\./${other}/"))
        set(reason "the room ${other}/, above ${room}/")
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

# Sets ${out} to the list of "line: include: reason" findings of one file of `room`.
function(scan_file file room out)
  file(STRINGS "${file}" lines)
  set(findings "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # Comments before the spelling do not hide it: #include /* note */ <SDL.h>
    string(REGEX REPLACE "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/" " " bare "${line}")
    set(spellings "")
    if(bare MATCHES "^[ \t]*#[ \t]*(include_next|include|import)[ \t]*(.*)$")
      set(rest "${CMAKE_MATCH_2}")
      # One test per form: a failed MATCHES clears what an earlier one captured.
      if(rest MATCHES "^<([^>]*)>")
        list(APPEND spellings "${CMAKE_MATCH_1}")
      elseif(rest MATCHES "^\"([^\"]*)\"")
        list(APPEND spellings "${CMAKE_MATCH_1}")
      else()
        list(APPEND findings "${number}: ${line}: a computed include cannot be checked")
      endif()
    endif()
    # __has_include(<SDL.h>) reaches for a header just the same.
    string(REGEX MATCHALL "__has_include(_next)?[ \t]*\\([ \t]*(<[^>]*>|\"[^\"]*\")" probes "${bare}")
    foreach(probe IN LISTS probes)
      string(REGEX REPLACE "^.*\\([ \t]*[<\"]([^>\"]*)[>\"]$" "\\1" spelling "${probe}")
      list(APPEND spellings "${spelling}")
    endforeach()
    foreach(spelling IN LISTS spellings)
      forbidden_reason("${spelling}" "${room}" reason)
      if(NOT reason STREQUAL "")
        list(APPEND findings "${number}: ${line}: ${reason}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${findings}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources LIST_DIRECTORIES false
  "${ROOT}/*.h" "${ROOT}/*.hh" "${ROOT}/*.hpp" "${ROOT}/*.hxx" "${ROOT}/*.inc" "${ROOT}/*.ipp"
  "${ROOT}/*.c" "${ROOT}/*.cc" "${ROOT}/*.cpp" "${ROOT}/*.cxx")
list(SORT sources)
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "seam scan: no sources under ${ROOT}; nothing would be checked")
endif()

set(failures 0)
foreach(file IN LISTS sources)
  file(RELATIVE_PATH name "${ROOT}" "${file}")
  get_filename_component(base "${file}" NAME)
  set(room "")
  if(name MATCHES "^([^/]+)/" AND CMAKE_MATCH_1 IN_LIST rooms)
    set(room "${CMAKE_MATCH_1}")
  endif()
  scan_file("${file}" "${room}" findings)
  if(EXPECT STREQUAL "by-name")
    if(base MATCHES "^forbidden_" AND findings STREQUAL "")
      message("seam scan: ${name} was let through, but it includes a forbidden header")
      math(EXPR failures "${failures} + 1")
    elseif(base MATCHES "^allowed_" AND NOT findings STREQUAL "")
      foreach(finding IN LISTS findings)
        message("seam scan: ${name}:${finding} was refused, but it is allowed")
      endforeach()
      math(EXPR failures "${failures} + 1")
    endif()
  else()
    foreach(finding IN LISTS findings)
      message("seam scan: ${name}:${finding}")
      math(EXPR failures "${failures} + 1")
    endforeach()
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "seam scan: ${failures} finding(s) in ${count} files under ${ROOT}")
endif()
message(STATUS "seam scan: ${count} files under ${ROOT}, every include on the right side of the seam")
