// The picture generator the build runs: draws the 42 scene pictures into a directory as bitmaps,
// and optionally a contact sheet and a scene mock-up as PNG files.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "contact_sheet.h"
#include "pictures.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: korvel_art --out DIR [--contact-sheet FILE.png] [--mockup FILE.png]\n"
               "Draws ball0..14.bmp, babe0..22.bmp, sign.bmp, rocks.bmp, background.bmp and splash.bmp into DIR.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir, contactSheet, mockup;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--out") outDir = argv[++i];
    else if (arg == "--contact-sheet") contactSheet = argv[++i];
    else if (arg == "--mockup") mockup = argv[++i];
    else return Usage();
  }
  if (outDir.empty()) return Usage();
  try {
    {
      const std::vector<art::Picture> pictures = art::DrawAllPictures();
      for (const art::Picture& picture : pictures) art::WriteBmp24(picture, outDir + "/" + picture.fileName);
      if (!contactSheet.empty()) art::WriteContactSheet(pictures, contactSheet);
      if (!mockup.empty()) art::WriteSceneMockup(pictures, mockup);
    }
    art::ReleaseFaces();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvel_art: %s\n", error.what());
    return 1;
  }
  return 0;
}
