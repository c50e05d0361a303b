// The picture generator the build runs: draws the 42 scene pictures into a directory as bitmaps,
// optionally a contact sheet and a scene mock-up as PNG files, and the program's icon.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "cli/option_parser.h"
#include "contact_sheet.h"
#include "icon_art.h"
#include "pictures.h"

// Turns command-line options into output files: parsing fills four strings, and one left empty
// means that its output was not asked for. The icons are drawn independently of the pictures,
// while the sheet and the mock-up reuse the vector that is also written out as bitmaps. An
// exception thrown while drawing or writing ends the run with a message and exit code 1, so the
// calling build can tell.
int main(int argc, char** argv) {
  std::string outDir, contactSheet, mockup, iconDir;
  const cli::Program program{
      .name = "korvel_art",
      .summary = "Draws ball0..14.bmp, babe0..22.bmp, sign.bmp, rocks.bmp, background.bmp and splash.bmp into\n"
                 "a directory; the build runs it whenever its sources change.",
      .options =
          {
              {"--out", "DIR", "the directory the pictures go into (needed)", cli::StoreText(outDir, "--out needs a directory")},
              {"--contact-sheet", "FILE", "also draw all pictures on one PNG sheet",
               cli::StoreText(contactSheet, "--contact-sheet needs a file")},
              {"--mockup", "FILE", "also draw a PNG mock-up of the scene", cli::StoreText(mockup, "--mockup needs a file")},
              {"--icons", "DIR",
               "draw the program's icon into DIR: korvel-256.png, korvel-48.png and korvel-48.inc\n"
               "(the 48 px icon as C++ array values, for the window)",
               cli::StoreText(iconDir, "--icons needs a directory")},
          },
      .epilogue = {},
      .check = [](const cli::Given& given) -> std::string {
        if (!given.contains("--out") && !given.contains("--icons")) return "--out DIR or --icons DIR is needed";
        // The sheet and the mock-up are reached only inside the --out branch below, so without
        // this test `--icons d --mockup f` would succeed and write no mock-up.
        if (!given.contains("--out") && (given.contains("--contact-sheet") || given.contains("--mockup"))) {
          return "--contact-sheet and --mockup are drawn from the pictures, so they need --out DIR";
        }
        return "";
      },
  };
  // A returned status ends the program here, before anything is drawn; an empty result lets the
  // run go on.
  if (auto status = cli::Finish(program, cli::Parse(program, argc, argv))) return *status;
  try {
    if (!iconDir.empty()) {
      art::WriteIconPng(256, iconDir + "/korvel-256.png");
      art::WriteIconPng(48, iconDir + "/korvel-48.png");
      art::WriteIconPixels(48, iconDir + "/korvel-48.inc");
    }
    if (!outDir.empty()) {
      const std::vector<art::Picture> pictures = art::DrawAllPictures();
      for (const art::Picture& picture : pictures) art::WriteBmp24(picture, outDir + "/" + picture.fileName);
      if (!contactSheet.empty()) art::WriteContactSheet(pictures, contactSheet);
      if (!mockup.empty()) art::WriteSceneMockup(pictures, mockup);
    }
    // Has to follow the last drawing, because the sign and the splash select faces while they are
    // drawn.
    art::ReleaseFaces();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvel_art: %s\n", error.what());
    return 1;
  }
  return 0;
}
