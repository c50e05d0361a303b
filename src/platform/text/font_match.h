// Face names to font files: our compiled-in aliases, then fontconfig, checked and with a fallback.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// One family to ask fontconfig for, and whether to ask for its heavy weight whatever the caller's
// Bold says (a face such as Impact is heavy by design).
struct FaceCandidate {
  std::string family;
  bool heavy = false;
};

// The families to try for a face name, best first; always ends with the common fallback. Names
// are compared without regard to case or blanks. Pure: no fontconfig involved.
std::vector<FaceCandidate> FaceCandidates(const std::string& name);

// A font file that fontconfig matched, with what the file itself provides.
struct MatchedFace {
  std::string file;
  int index = 0;         // face index within the file (collections, named instances)
  std::string family;    // the family fontconfig reports for the file, as requested
  bool bold = false;     // the face's own weight is bold or heavier
  bool italic = false;   // the face's own slant is italic or oblique
  bool heavy = false;    // the alias asks for the heavy weight whatever the caller's Bold says
};

// Says whether a matched face can really be used (for instance, that its file opens). A check that
// fails for want of a resource leaves errno at EMFILE, ENFILE or ENOMEM, and the error says so.
using FaceCheck = std::function<bool(const MatchedFace&)>;

// The first candidate of FaceCandidates(name) that fontconfig really has, as a scalable face with
// Latin letters, in the bold weight when asked (or heavy), italic when asked, and that passes
// `usable` when given. Raises PlatformError when not even the fallback can be found, naming the
// cause where it was a lack of file descriptors or memory rather than of fonts.
MatchedFace MatchFace(const std::string& name, bool bold, bool italic, const FaceCheck& usable = {});

// Called with each face MatchFace finds, as asked for (for a user's report of what ran); null for none.
using FaceReport = void (*)(const std::string& name, bool bold, bool italic, const MatchedFace& face);
void ReportMatchedFaces(FaceReport report);

// Loads fontconfig's configuration and font list now, once per process, as MatchFace would on its
// first call; safe to call from any thread, and again. Raises PlatformError when it cannot. Under a
// memory limit it refuses to start without room to spare: fontconfig crashes, or prints a line for
// every failure, when malloc fails.
void LoadFontConfig();

// Whether the process runs under an address-space or data size limit (ulimit -v, ulimit -d):
// fontconfig then loads alone, on the thread that first needs it, after checking there is room.
bool UnderMemoryLimit();

// The words for a lack of a resource (EMFILE, ENFILE, ENOMEM), naming the errno and the limit.
std::string ResourceShortage(int error);

// EMFILE, ENFILE or ENOMEM: the errors that say the process, not the fonts, is short of something.
bool IsResourceShortage(int error);

// A face name as our aliases compare it: lower case, blanks removed. Pure.
std::string FaceNameKey(const std::string& name);

// Whether two family names are the same name, ignoring case and blanks. Pure.
bool SameFamilyName(const std::string& a, const std::string& b);

}  // namespace platform
