# What every target of the Windows build is compiled and linked with; included by the top
# CMakeLists.txt before its targets when it builds for Windows.

# The pictures and the packed text lines come from the native build, as for the web page.
set(KORVEL_WINDOWS_ASSETS_DIR "" CACHE PATH "The native build's bin directory: the pictures and korvel-text.pack")
set(KORVEL_WINDOWS_ICON_DIR "" CACHE PATH "The native build's generated/icons directory")
if(NOT IS_DIRECTORY "${KORVEL_WINDOWS_ASSETS_DIR}" OR NOT EXISTS "${KORVEL_WINDOWS_ASSETS_DIR}/korvel-text.pack")
  message(FATAL_ERROR "KORVEL_WINDOWS_ASSETS_DIR must name a directory with the pictures and korvel-text.pack "
                      "(scripts/build-windows.sh makes one)")
endif()

# Unicode throughout: every Win32 call that takes text takes UTF-16. Windows' loader has no ifunc
# to pick a row loop's clone with: the baseline (SSE2) loops alone.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 KORVEL_NO_MULTIVERSIONING)
# GCC 12 warns of overlapping copies inside libstdc++'s own string concatenation (its bug 105651).
add_compile_options(-Wno-restrict)
# Static and stripped: the executables need only the DLLs every Windows has. The system's state
# and its recursion want more than Windows' default 1 MiB of main-thread stack.
add_link_options(-static -Wl,--stack,16777216 $<$<CONFIG:Release>:-s>)
