// Face names to font files: our compiled-in aliases, then fontconfig, checked and with a fallback.
#include "text/font_match.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/error.h"

namespace platform {
namespace {

constexpr const char* kFallbackFamily = "DejaVu Sans";
// Address space fontconfig must find free before it loads under a memory limit: its load takes
// under 1 MB here, and the room leaves it several times that.
constexpr std::size_t kFontConfigRoom = 8u << 20;

// A lack of descriptors or memory that fontconfig met while loading (errno as its last call left it),
// so that "no face" can be told from "no room to open one".
std::atomic<int> loadShortage{0};

// Whether `bytes` of address space can still be had: mapped, never touched, and given back.
bool RoomFor(std::size_t bytes) {
  void* probe = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  munmap(probe, bytes);
  return true;
}

// A shortage that makes faces impossible to open now: no descriptor free, or no memory to speak of.
int ShortageNow() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IsResourceShortage(errno) ? errno : 0;
  close(fd);
  return RoomFor(1u << 20) ? 0 : ENOMEM;
}

struct Alias {
  const char* name;  // normalised
  std::vector<FaceCandidate> families;
};

// Faces the Windows programs of the day took for granted, mapped to the free faces that match
// their look. Stock fontconfig maps "Impact" to a dingbat face, so it gets our own heavy condensed
// Latin faces; "Veranda" is the arkpandora face of that very name.
const std::vector<Alias>& Aliases() {
  static const std::vector<Alias> aliases = {
      {"impact",
       {{"Liberation Sans Narrow", true},
        {"Bebas Neue", true},
        {"Nimbus Sans Narrow", true},
        {"DejaVu Sans Condensed", true},
        {kFallbackFamily, true}}},
      {"veranda", {{"Veranda", false}, {kFallbackFamily, false}}},
      {"verdana", {{"Veranda", false}, {kFallbackFamily, false}}},
      {"arial", {{"Liberation Sans", false}, {"Aerial", false}, {"Arimo", false}, {kFallbackFamily, false}}},
      {"timesnewroman", {{"Liberation Serif", false}, {"Tymes", false}, {"DejaVu Serif", false}}},
      {"couriernew", {{"Liberation Mono", false}, {"DejaVu Sans Mono", false}}},
  };
  return aliases;
}

struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};

FcConfig* LoadConfig() {
  const std::string failed = "fontconfig: cannot load its configuration and font list";
  if (UnderMemoryLimit() && !RoomFor(kFontConfigRoom)) throw PlatformError(failed + ": " + ResourceShortage(ENOMEM));
  errno = 0;
  FcConfig* config = FcInitLoadConfigAndFonts();
  const int error = errno;
  if (IsResourceShortage(error)) loadShortage = error;
  if (config == nullptr) throw PlatformError(failed + (IsResourceShortage(error) ? ": " + ResourceShortage(error) : ""));
  return config;
}

// Our own configuration, loaded once per process and released at exit (fontconfig's implicit
// default one is never released). A failed load is tried again by the next call.
FcConfig* Config() {
  static const std::unique_ptr<FcConfig, ConfigDeleter> config(LoadConfig());
  return config.get();
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

bool HasLatinLetters(FcPattern* match) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) != FcResultMatch || charset == nullptr) return false;
  for (FcChar32 c = 'A'; c <= 'Z'; ++c) {
    if (!FcCharSetHasChar(charset, c) || !FcCharSetHasChar(charset, c + ('a' - 'A'))) return false;
  }
  return true;
}

bool ReportsFamily(FcPattern* match, const std::string& family, std::string& reported) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    std::string name(reinterpret_cast<const char*>(value));
    if (family.empty() || SameFamilyName(name, family)) {
      reported = name;
      return true;
    }
  }
  return false;
}

// Asks fontconfig for one family; an empty family accepts whatever fontconfig likes best. Gives
// false when fontconfig substitutes another family, or a face we could not draw Latin text with.
bool Query(const std::string& family, bool bold, bool italic, MatchedFace& out, int& shortage) {
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) {
    shortage = ENOMEM;
    return false;
  }
  FcPatternAddString(pattern.get(), FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(Config(), pattern.get(), FcMatchPattern)) return false;
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(Config(), pattern.get(), &result));
  if (!match || result != FcResultMatch) return false;

  std::string reported;
  if (!ReportsFamily(match.get(), family, reported)) return false;
  FcBool scalable = FcFalse;
  if (FcPatternGetBool(match.get(), FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) return false;
  if (!HasLatinLetters(match.get())) return false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return false;
  // A stale fontconfig cache may still list a removed file.
  if (access(reinterpret_cast<const char*>(file), R_OK) != 0) return false;

  int index = 0;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);

  out.file = reinterpret_cast<const char*>(file);
  out.index = index;
  out.family = reported;
  out.bold = weight >= FC_WEIGHT_DEMIBOLD;
  out.italic = slant != FC_SLANT_ROMAN;
  return true;
}

}  // namespace

std::string FaceNameKey(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    if (!std::isspace(c)) out.push_back(static_cast<char>(std::tolower(c)));
  }
  return out;
}

bool SameFamilyName(const std::string& a, const std::string& b) { return FaceNameKey(a) == FaceNameKey(b); }

std::vector<FaceCandidate> FaceCandidates(const std::string& name) {
  const std::string key = FaceNameKey(name);
  std::vector<FaceCandidate> out;
  auto alias = std::find_if(Aliases().begin(), Aliases().end(), [&](const Alias& a) { return key == a.name; });
  if (alias != Aliases().end()) {
    out = alias->families;
  } else if (!key.empty()) {
    out.push_back({name, false});
  }
  const bool hasFallback = std::any_of(out.begin(), out.end(), [](const FaceCandidate& c) {
    return SameFamilyName(c.family, kFallbackFamily);
  });
  if (!hasFallback) out.push_back({kFallbackFamily, false});
  return out;
}

void LoadFontConfig() { Config(); }

bool UnderMemoryLimit() {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

bool IsResourceShortage(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

std::string ResourceShortage(int error) {
  const std::string what = std::strerror(error);
  switch (error) {
    case EMFILE:
      return what + " (EMFILE: the process has no file descriptor free; see ulimit -n)";
    case ENFILE:
      return what + " (ENFILE: the system has no file descriptor free)";
    case ENOMEM:
      return what + " (ENOMEM: out of memory; see ulimit -v)";
    default:
      return what;
  }
}

namespace {

std::atomic<FaceReport> faceReport{nullptr};

MatchedFace Reported(const std::string& name, bool bold, bool italic, const MatchedFace& face) {
  if (const FaceReport report = faceReport.load(); report != nullptr) report(name, bold, italic, face);
  return face;
}

}  // namespace

void ReportMatchedFaces(FaceReport report) { faceReport.store(report); }

MatchedFace MatchFace(const std::string& name, bool bold, bool italic, const FaceCheck& usable) {
  int shortage = 0;
  const auto usableFace = [&](const MatchedFace& face) {
    if (!usable) return true;
    errno = 0;
    if (usable(face)) return true;
    if (shortage == 0 && IsResourceShortage(errno)) shortage = errno;
    return false;
  };
  MatchedFace face;
  for (const FaceCandidate& candidate : FaceCandidates(name)) {
    if (Query(candidate.family, bold || candidate.heavy, italic, face, shortage) && usableFace(face)) {
      face.heavy = candidate.heavy;
      return Reported(name, bold, italic, face);
    }
  }
  // Without even the fallback family installed, any Latin face is better than no text at all.
  if (Query("", bold, italic, face, shortage) && usableFace(face)) return Reported(name, bold, italic, face);
  if (shortage == 0) shortage = loadShortage;
  if (shortage == 0) shortage = ShortageNow();
  if (shortage != 0) throw PlatformError("font \"" + name + "\": no face can be opened: " + ResourceShortage(shortage));
  throw PlatformError("font \"" + name + "\": fontconfig finds no scalable face with Latin letters");
}

}  // namespace platform
