// The one writer of the data files (FESTRA.DAT, FESTRA.INI, FESTRA.SWP,
// Printer.Dft): it rewrites the file the name reaches without changing which
// file that is.
//
// Links are followed to the real file. Where a new file can take the old one's
// place unnoticed (one hard link, an owner and group that can be given back,
// extended attributes and ACLs that can be copied, a directory that can be
// written), the new content goes to a temporary file beside the real file,
// which is flushed and renamed over it: the file is the old or the new content
// at every moment. Otherwise the content is written into the file itself from
// its first byte and flushed, after a journal of the new content has been made
// durable (platform/files/save_journal.h): a save stopped at any moment is completed
// by the next festra that opens the file, and a write that fails part way puts
// the old bytes back. Bytes behind the new content are copied or left where
// they are, never read into memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/io_error.h"
#include "platform/files/file_stamp.h"
#include "platform/files/real_file.h"

namespace festra {

enum class TailRule {
  Keep,  // bytes behind the new content stay; the file is never shortened
  Cut,   // the file ends with the new content
};

struct RewriteResult {
  IoError Error{};  // DosOk when written
  // The file was not what `expected` says: nothing has been written.
  bool Changed = false;
  bool InPlace = false;  // written into the file rather than replaced
  FileStamp Stamp;       // the file as written, its digest over the new content
  // Written, but another program wrote the old file in the last moment before
  // it was replaced: what it wrote is kept in the file KeptElsewhere (empty
  // when that could not be made). Told as a SaveNotice as well.
  bool ChangedDuring = false;
  std::string KeptElsewhere;
};

// Writes `bytes` as the start of the file `name` reaches (created, with that
// spelling, when missing). With `expected` (a stamp that was taken), the file
// must still be as it was loaded: not changed, not replaced, and not made
// where the load found none; a file removed since is written anew. The stamp
// is looked at again right before the first byte written in place and right
// before the rename. An interrupted save of the file is completed and
// leftovers of interrupted rewrites are removed first. Signals that end the
// program wait until the rewrite is complete.
RewriteResult RewriteFile(const std::string& name, std::span<const std::uint8_t> bytes,
                          TailRule tail, const FileStamp* expected = nullptr);

// The temporary files that rewrites of `base` leave when they are interrupted
// are named ".<base>.festra-save-XXXXXX"; nothing else has such a name.
bool IsRewriteLeftover(const std::string& base, const std::string& entry);

}  // namespace festra
