// The real file a data file's name reaches through symbolic links, followed
// by festra itself so that a save can write the file and keep the links. The
// kernel's rules for links in shared directories are kept as it would keep
// them: a link in a sticky directory that everyone may write is followed only
// when it belongs to the user or to the directory's owner, and no new file is
// made through a dangling link that belongs to another user.
#pragma once

#include <string>

namespace festra {

struct RealFile {
  std::string Path;  // the last name reached; the name itself when it is no link
  // A link that the rule above forbids to follow was met: Path is that link.
  bool Refused = false;
  // A link of another user was followed: a missing Path may not be created.
  bool ThroughOthersLink = false;
};

// Relative links are taken from the directory of the link; the last file need
// not exist. A loop of links gives the name itself (opening it reports it).
RealFile ResolveRealFile(const std::string& name);

// ResolveRealFile's path alone.
std::string RealFileOf(const std::string& name);

}  // namespace festra
