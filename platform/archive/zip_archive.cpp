/*
 * Lists the members of a ZIP archive and reads the data of those the caller picks. ScanZipArchive
 * takes the list from ReadZipDirectory and stops there if the archive's parts disagree or no data
 * is wanted. Otherwise Library() loads libarchive, and its entries are matched by name with the
 * listed members and read to their end. Shrink and implode, which libarchive refuses, go through
 * UnzipData, and a last loop settles the members libarchive did not give by name. The loaded
 * functions and libraryOverride are state shared between calls.
 */
#include "platform/archive/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>

#include <array>
#include <map>
#include <memory>

#include "platform/archive/unzip_member.h"
#include "platform/archive/zip_directory.h"

namespace festra {

const char* const ArchiveLibraryName = "libarchive.so.13";
const char* const ArchiveLibraryPackage = "libarchive13";

namespace {

// The functions of libarchive that festra calls, found in the library once
// it is loaded. Its headers give their types; nothing is linked.
struct ArchiveLibrary {
  decltype(&archive_read_new) ReadNew = nullptr;
  decltype(&archive_read_support_format_zip) SupportZip = nullptr;
  decltype(&archive_read_open_memory) OpenMemory = nullptr;
  decltype(&archive_read_next_header) NextHeader = nullptr;
  decltype(&archive_read_data) ReadData = nullptr;
  decltype(&archive_read_data_skip) SkipData = nullptr;
  decltype(&archive_read_free) Free = nullptr;
  decltype(&archive_error_string) ErrorString = nullptr;
  decltype(&archive_entry_pathname) EntryPathname = nullptr;
  std::string LoadError;  // empty when every function was found
};

// Empty means the default library. Library() compares the name on each call, so a change takes
// effect at the next scan that reads data.
std::string libraryOverride;

// Taking the field by reference lets its own type choose the cast, so a function's type is written
// only once, in ArchiveLibrary. The field is null when the name is missing.
template <typename F>
bool Find(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(::dlsym(handle, name));
  return f != nullptr;
}

// Failure is reported only through LoadError. The functions must not be called unless it is empty,
// since some of them may then be null.
ArchiveLibrary LoadLibrary(const std::string& name) {
  ArchiveLibrary lib;
  // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at a later
  // call. RTLD_LOCAL keeps the library's symbols from serving libraries loaded afterwards.
  void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears its message when it is read, so it is called once and the result kept.
    const char* why = ::dlerror();
    lib.LoadError = "cannot read ZIP archives without " + name + " (Debian package " +
                    ArchiveLibraryPackage + "): " + (why != nullptr ? why : "not found");
    return lib;
  }
  // The handle stays open for the rest of the run.
  const bool all = Find(handle, "archive_read_new", lib.ReadNew) &&
                   Find(handle, "archive_read_support_format_zip", lib.SupportZip) &&
                   Find(handle, "archive_read_open_memory", lib.OpenMemory) &&
                   Find(handle, "archive_read_next_header", lib.NextHeader) &&
                   Find(handle, "archive_read_data", lib.ReadData) &&
                   Find(handle, "archive_read_data_skip", lib.SkipData) &&
                   Find(handle, "archive_read_free", lib.Free) &&
                   Find(handle, "archive_error_string", lib.ErrorString) &&
                   Find(handle, "archive_entry_pathname", lib.EntryPathname);
  if (!all) lib.LoadError = name + " is not the libarchive festra needs: a function is missing";
  return lib;
}

// Loads once per name and keeps a failure as well, so a missing library is not searched for again.
// The reference holds until a call under another name replaces the table.
const ArchiveLibrary& Library() {
  static std::unique_ptr<ArchiveLibrary> lib;
  static std::string loadedName;
  const std::string name = libraryOverride.empty() ? ArchiveLibraryName : libraryOverride;
  if (!lib || loadedName != name) {
    lib = std::make_unique<ArchiveLibrary>(LoadLibrary(name));
    loadedName = name;
  }
  return *lib;
}

// Copies the text, which belongs to the archive handle, so it must be called before Free.
// libarchive may have no text to give, hence the fallback.
std::string ErrorOf(const ArchiveLibrary& lib, archive* a, const char* fallback) {
  const char* text = lib.ErrorString(a);
  return text != nullptr && *text != '\0' ? std::string(text) : std::string(fallback);
}

// Reads the data of the current member, keeping at most `keep` bytes.
void ReadMemberData(const ArchiveLibrary& lib, archive* a, ArchiveMember& member,
                    std::size_t keep) {
  member.DataRead = true;
  std::array<std::uint8_t, 16384> chunk;
  for (;;) {
    // Reading goes on after `keep` is reached, because libarchive compares the CRC only at the end
    // of the data.
    const la_ssize_t got = lib.ReadData(a, chunk.data(), chunk.size());
    if (got == 0) return;
    if (got < 0) {
      member.Unreadable = ErrorOf(lib, a, "its data cannot be read");
      // A member with a reason in Unreadable keeps no partial data.
      member.Data.clear();
      return;
    }
    const std::size_t n = static_cast<std::size_t>(got);
    // With `keep` 20000 and two full chunks, the first adds 16384 bytes, the second 3616, and
    // later ones nothing. The comparison keeps the unsigned subtraction from wrapping.
    const std::size_t room = keep > member.Data.size() ? keep - member.Data.size() : 0;
    member.Data.insert(member.Data.end(), chunk.begin(),
                       chunk.begin() + static_cast<std::ptrdiff_t>(std::min(n, room)));
  }
}

bool IsReduce(std::uint16_t method) {
  return method >= 2 && method <= 5;
}

// libarchive's words for a method it does not unpack.
bool UnsupportedMethod(const std::string& why) {
  // This rests on the wording of libarchive's message. Without a match, ScanZipArchive marks the
  // member Broken and does not try unzip.
  return why.find("Unsupported ZIP compression method") != std::string::npos;
}

// A member of a method libarchive cannot read, unpacked by unzip.
void UnzipData(std::span<const std::uint8_t> bytes, const ZipDirectoryEntry& entry,
               ArchiveMember& member, std::size_t keep) {
  // unzip is handed the member alone under a plain name: by its stored name
  // it would also unpack every other member of that name, and not find one
  // whose code page 437 letters it converts before comparing.
  const std::string plain = "SCREEN";
  const std::vector<std::uint8_t> alone = ZipOfOneMember(bytes, entry, plain);
  UnzippedMember got = UnzipMember(alone, plain, keep);
  // Whatever was kept earlier goes first, so each failure below leaves Data empty.
  member.Data.clear();
  if (!got.Problem.empty()) {
    member.Unreadable = got.Problem;
    // If unzip could not be started, the fault is this machine's and the member may be sound.
    member.Broken = !got.NoProgram;
  } else if (got.Crc != entry.Crc || got.Size != entry.Size) {
    // Crc and Size cover the whole member, not just the kept part, so the comparison also holds
    // when `keep` cut the data short.
    member.Unreadable = "its data does not match its CRC";
    member.Broken = true;
  } else {
    // On the way from ReadMemberData this still holds libarchive's refusal, which no longer
    // applies.
    member.Unreadable.clear();
    member.Data = std::move(got.Data);
  }
}

}  // namespace

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Folds only A to Z, whatever the locale: "SCREEN" equals "screen", while bytes above 127 must
  // match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void UseArchiveLibraryForTests(const std::string& name) {
  libraryOverride = name;
}

// A failure of the whole archive goes into Error; a failure of one member goes into its Unreadable
// and the scan carries on. Members already listed stay in the result when the library is missing
// or reading stops early.
ArchiveScan ScanZipArchive(std::span<const std::uint8_t> bytes, const ArchiveScanOptions& options) {
  ArchiveScan scan;
  const ZipDirectory dir = ReadZipDirectory(bytes);
  if (!dir.Damage.empty()) {
    scan.Error = dir.Damage;
    scan.Damaged = true;
    scan.NotZip = dir.NotZip;
    return scan;
  }
  scan.Zip64 = dir.Zip64;
  // The members an unpacker goes by, and for each name the members stored
  // with it, in order, to meet libarchive's entries with.
  std::map<std::string, std::vector<std::size_t>> byName;
  bool libraryWanted = false;
  for (std::size_t i = 0; i < dir.Entries.size(); ++i) {
    const ZipDirectoryEntry& e = dir.Entries[i];
    ArchiveMember member;
    member.Name = e.Name;
    member.Method = e.Method;
    member.Encrypted = e.Encrypted() || e.Method == 99;
    member.Zip64 = e.Zip64 || dir.Zip64;
    // An empty std::function is tested first, because calling one throws.
    if (options.ReadData && options.ReadData(member.Name)) {
      // Set before anything is read, it marks the member as wanted; the later loops go by it.
      member.DataRead = true;
      if (member.Encrypted) {
        member.Unreadable = "it is encrypted";
        member.Broken = true;
      } else if (IsReduce(e.Method)) {
        // Broken stays false, since the data itself may be good.
        member.Unreadable = "stored with reduce, which no unpacker on this machine reads";
      } else {
        libraryWanted = true;
      }
    }
    // Two members named "A" at positions 0 and 3 give the list {0, 3}. One member is pushed for
    // each entry, so an index means the same in dir.Entries, scan.Members and `reached`.
    byName[member.Name].push_back(i);
    scan.Members.push_back(std::move(member));
  }
  // A plain listing, or one whose wanted members are all encrypted or reduced, never loads the
  // library.
  if (!libraryWanted) return scan;

  const ArchiveLibrary& lib = Library();
  if (!lib.LoadError.empty()) {
    scan.Error = lib.LoadError;
    scan.NoLibrary = true;
    scan.LibraryNeeded =
        "needs " + (libraryOverride.empty() ? std::string(ArchiveLibraryName) : libraryOverride) +
        " (Debian package " + ArchiveLibraryPackage + ")";
    return scan;
  }
  archive* a = lib.ReadNew();
  if (a == nullptr) {
    scan.Error = "not enough memory to read the archive";
    return scan;
  }
  (void)lib.SupportZip(a);
  // libarchive's signature takes a non-const pointer; it only reads.
  if (lib.OpenMemory(a, const_cast<std::uint8_t*>(bytes.data()), bytes.size()) != ARCHIVE_OK) {
    scan.Error = ErrorOf(lib, a, "not a ZIP archive");
    lib.Free(a);
    return scan;
  }
  std::vector<bool> reached(scan.Members.size(), false);
  for (;;) {
    archive_entry* entry = nullptr;
    const int r = lib.NextHeader(a, &entry);
    if (r == ARCHIVE_EOF) break;
    // libarchive's codes fall as they get worse: a warning still gives a usable entry, and
    // anything below it ends the pass.
    if (r < ARCHIVE_WARN || entry == nullptr) {
      scan.Error = ErrorOf(lib, a, "damaged archive");
      break;
    }
    const char* name = lib.EntryPathname(entry);
    const auto found = byName.find(name != nullptr ? name : "");
    // Moving on without reading is allowed: the next NextHeader call skips the data left over.
    if (found == byName.end() || found->second.empty()) continue;
    const std::size_t index = found->second.front();
    // Taking the first index off the list makes the next entry of the same name meet the next
    // member stored with it.
    found->second.erase(found->second.begin());
    ArchiveMember& member = scan.Members[index];
    reached[index] = true;
    if (!member.DataRead || !member.Unreadable.empty()) continue;
    ReadMemberData(lib, a, member, options.KeepBytes);
    if (member.Unreadable.empty()) continue;
    if (UnsupportedMethod(member.Unreadable) && (member.Method == 1 || member.Method == 6)) {
      UnzipData(bytes, dir.Entries[index], member, options.KeepBytes);
    } else {
      // A method libarchive does not know leaves Broken false; a bad CRC or damaged data sets it.
      member.Broken = !UnsupportedMethod(member.Unreadable);
    }
  }
  lib.Free(a);
  // A member libarchive did not give under the directory's name (it may
  // convert a name it reads as another character set).
  for (std::size_t i = 0; i < scan.Members.size() && scan.Error.empty(); ++i) {
    ArchiveMember& member = scan.Members[i];
    // Members already read, refused or not wanted are passed over. The loop does not run at all
    // once Error is set, as that already tells why members were not reached.
    if (reached[i] || !member.DataRead || !member.Unreadable.empty()) continue;
    // UnzipData finds the data by its offset in the directory, so the name that failed to match
    // does not matter.
    if (member.Method == 1 || member.Method == 6) {
      UnzipData(bytes, dir.Entries[i], member, options.KeepBytes);
    } else {
      member.Unreadable = "libarchive does not give it by its stored name";
    }
  }
  return scan;
}

}  // namespace festra
