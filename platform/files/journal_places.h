// Where the journal of a save in place goes, and where an opener looks for
// one: beside the file (".FESTRA.DAT.festra-journal"), where every user's
// festra finds it; else in a directory of the user's own: the state directory
// ($XDG_STATE_HOME/festra, by default ~/.local/state/festra), the runtime
// directory ($XDG_RUNTIME_DIR/festra), or festra-<uid> in the temporary folder
// ($TMPDIR, else /tmp). A directory of the user's own is used only when it is
// a directory, reached as no link, owned by the user and writable by nobody
// else (festra-<uid> by nobody else at all); a journal there is named for the
// file's path, so that a remount, which may give the file another inode
// number, finds it again; a second name for the file's device and inode finds
// it from another hard link of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace festra {

struct JournalPlace {
  std::string Path;  // the journal's name
  bool Beside = false;
  // In a directory of the user's own: the journal's second name, for the
  // file's device and inode. Trusted only for a journal of that same file.
  std::string ByIdentity;
  unsigned Forbidden = 0;  // the mode bits its directory may not have
};

// The places for the journal of `real`, in the order they are tried. With
// `make`, the place beside the file is left out where its directory may not
// be written (or keeps every entry), and the user's own directories are given
// whether they are there or not (ReadyPlace makes one); without, only places
// that are there are given.
// `device` and `inode` are the file's.
std::vector<JournalPlace> JournalPlaces(const std::string& real, bool make, std::uint64_t device,
                                        std::uint64_t inode);

// Makes a place's directory of the user's own where it is missing; false when
// it is not the user's alone.
bool ReadyPlace(const JournalPlace& place);

// The journal's name beside a file of base name `base`.
std::string JournalNameBeside(const std::string& base);
// The first of the user's own directories for journals (the state directory).
std::string JournalStateDirectory();

}  // namespace festra
