# Writes PAGE/index.html from TEMPLATE with the sizes of the files the page downloads itself, for its
# progress line.   cmake -DPAGE=dir -DTEMPLATE=index.html.in -P page_sizes.cmake
file(SIZE "${PAGE}/korvel.data" KORVEL_DATA_BYTES)
file(SIZE "${PAGE}/korvel.wasm" KORVEL_WASM_BYTES)
configure_file("${TEMPLATE}" "${PAGE}/index.html" @ONLY)
