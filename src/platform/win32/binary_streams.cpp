// Every file the Windows programs write or read is binary data, their output streams included: no
// line ends are turned into CR LF, so that a trace or a line on standard output reads the same bytes
// as on Linux. Linked into each executable itself, so that it always runs before main.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <initializer_list>

namespace {

struct BinaryStreams {
  BinaryStreams() {
    _fmode = _O_BINARY;
    for (FILE* stream : {stdin, stdout, stderr}) {
      if (_fileno(stream) >= 0) _setmode(_fileno(stream), _O_BINARY);
    }
  }
} binaryStreams;

}  // namespace
