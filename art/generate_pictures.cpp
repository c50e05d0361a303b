// The picture generator the build runs: draws the 42 scene pictures into a directory as bitmaps,
// and optionally a contact sheet and a scene mock-up as PNG files.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "cli/option_parser.h"
#include "contact_sheet.h"
#include "pictures.h"

int main(int argc, char** argv) {
  std::string outDir, contactSheet, mockup;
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
          },
      .epilogue = {},
      .check = [](const cli::Given& given) -> std::string {
        return given.contains("--out") ? "" : "--out DIR is needed";
      },
  };
  if (auto status = cli::Finish(program, cli::Parse(program, argc, argv))) return *status;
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
