// Face names to font files: the aliases, the family check, bold faces and the fallback.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/error.h"
#include "text/font_match.h"

namespace platform {
namespace {

// Checks the face lookup in two layers: the name work of FaceCandidates, SameFamilyName and
// FaceNameKey, then MatchFace, which turns a name and the bold and italic flags into a font file.
// The MatchFace tests depend on the fonts installed, since they expect particular families and
// files. FileName drops the directory, so those expectations hold wherever the fonts are kept. Two
// tests pass MatchFace a predicate that refuses faces, to drive it down the candidate list and off
// its end.
std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// SDL_ttf for the tests that look inside a matched face.
class TtfSession {
 public:
  // EXPECT, not ASSERT: a fatal assertion returns from its function, which a constructor does not
  // allow.
  TtfSession() { EXPECT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  ~TtfSession() { TTF_Quit(); }
};

TEST(FaceCandidates, AliasesComeFirstAndTheFallbackLast) {
  struct Case {
    const char* name;
    const char* first;
    bool heavy;
  };
  // The padded "  iMPACT " must reach the same alias as "Impact". A name without an alias is its
  // own first candidate, and the empty name starts straight at the fallback.
  const Case cases[] = {
      {"Impact", "Liberation Sans Narrow", true},
      {"  iMPACT ", "Liberation Sans Narrow", true},
      {"Veranda", "Veranda", false},
      {"Verdana", "Veranda", false},
      {"Arial", "Liberation Sans", false},
      {"Times New Roman", "Liberation Serif", false},
      {"Some Other Face", "Some Other Face", false},
      {"", "DejaVu Sans", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto candidates = FaceCandidates(c.name);
    // Fatal, because front() and back() on an empty container are undefined.
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front().family, c.first);
    EXPECT_EQ(candidates.front().heavy, c.heavy);
    EXPECT_EQ(candidates.back().family, "DejaVu Sans");
  }
}

TEST(FaceNames, CompareWithoutCaseOrBlanks) {
  EXPECT_TRUE(SameFamilyName("Liberation Sans Narrow", "liberationsansnarrow"));
  EXPECT_TRUE(SameFamilyName(" DejaVu  Sans", "DEJAVU SANS"));
  // A shared beginning is not a match; otherwise the narrow face could pass for the regular one.
  EXPECT_FALSE(SameFamilyName("Liberation Sans", "Liberation Sans Narrow"));
  EXPECT_EQ(FaceNameKey("Times New Roman"), "timesnewroman");
}

TEST(MatchFace, ImpactIsAHeavyCondensedLatinFaceNeverASymbolFace) {
  TtfSession ttf;
  for (bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "regular");
    const MatchedFace face = MatchFace("Impact", bold, false);
    EXPECT_TRUE(face.family == "Liberation Sans Narrow" || face.family == "Bebas Neue") << face.family;
    EXPECT_TRUE(face.bold) << "Impact must be heavy even when Bold is off: " << face.file;
    EXPECT_FALSE(face.italic);
    EXPECT_TRUE(face.heavy);
    // A font file can hold several faces, so the index must go along with the path. The size is of
    // no account here: only glyph coverage and the family name are read.
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), 20, face.index);
    ASSERT_NE(font, nullptr) << face.file << ": " << TTF_GetError();
    for (Uint32 c = 'A'; c <= 'z'; ++c) {
      // Between 'Z' (90) and 'a' (97) lie six punctuation characters; skipping them leaves the 52
      // letters.
      if (c > 'Z' && c < 'a') continue;
      EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << face.file << " lacks '" << static_cast<char>(c) << "'";
    }
    // The name is read from the opened font itself, as a check independent of what MatchFace
    // reports. The string belongs to the font, so it is used before the font is closed.
    const char* family = TTF_FontFaceFamilyName(font);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(std::string(family).find("Dingbat"), std::string::npos) << family;
    TTF_CloseFont(font);
  }
}

TEST(MatchFace, VerandaIsTheArkpandoraFaceAndArialIsLiberationSans) {
  struct Case {
    const char* name;
    bool bold;
    const char* family;
    const char* file;
  };
  const Case cases[] = {
      {"Veranda", false, "Veranda", "Veranda.ttf"},
      {"Veranda", true, "Veranda", "VerandaBd.ttf"},
      {"Arial", false, "Liberation Sans", "LiberationSans-Regular.ttf"},
      {"Arial", true, "Liberation Sans", "LiberationSans-Bold.ttf"},
      {"Impact", true, "Liberation Sans Narrow", "LiberationSansNarrow-Bold.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.bold ? " bold" : ""));
    const MatchedFace face = MatchFace(c.name, c.bold, false);
    EXPECT_EQ(face.family, c.family);
    EXPECT_EQ(FileName(face.file), c.file);
    EXPECT_EQ(face.bold, c.bold);
  }
}

TEST(MatchFace, ItalicPicksTheItalicFace) {
  const MatchedFace face = MatchFace("Arial", true, true);
  EXPECT_EQ(FileName(face.file), "LiberationSans-BoldItalic.ttf");
  EXPECT_TRUE(face.bold);
  EXPECT_TRUE(face.italic);
}

TEST(MatchFace, UnknownFacesFallBackToDejaVuSansNotToFontconfigsSubstitute) {
  // fontconfig answers every name with some face, for names it does not know often a symbol or
  // dingbat face; only a face of the family asked for is taken, or else our fallback.
  for (const char* name : {"No Such Face At All", "Impactt", "Wingdings", ""}) {
    // "Impactt" shows that a near miss of an alias gets no special treatment.
    SCOPED_TRACE(name);
    const MatchedFace face = MatchFace(name, false, false);
    EXPECT_EQ(face.family, "DejaVu Sans");
    EXPECT_FALSE(face.bold);
  }
}

TEST(MatchFace, AFaceThatCannotBeUsedGivesWayToTheNextCandidate) {
  // The predicate refuses Veranda alone, so the search moves on and ends at the fallback.
  const MatchedFace face = MatchFace("Veranda", false, false, [](const MatchedFace& f) {
    return f.family != "Veranda";
  });
  EXPECT_EQ(face.family, "DejaVu Sans");
}

TEST(MatchFace, NothingUsableRaisesNamingTheFace) {
  try {
    // Even the fallback is refused here, which leaves no candidate to return.
    MatchFace("Veranda", false, false, [](const MatchedFace&) { return false; });
    FAIL() << "expected PlatformError";
  } catch (const PlatformError& e) {
    // The message must carry the name asked for, not just the last candidate tried.
    EXPECT_NE(std::string(e.what()).find("Veranda"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace platform
