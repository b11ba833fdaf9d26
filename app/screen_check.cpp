#include "app/screen_check.h"

#include <map>
#include <optional>
#include <set>

#include "config/config_file.h"
#include "holidays/holiday_file.h"
#include "platform/archive/zip_directory.h"
#include "platform/files/dos_file.h"
#include "platform/files/dos_path.h"
#include "screens/screen_source.h"
#include "swap/swap_file.h"
#include "tui/messages.h"
#include "util/strings.h"

namespace festra {

namespace {

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A control byte (a NUL kept in a stored path, an ESC) as ^@, ^[: the report
// goes to terminals and logs, where a raw one would act or vanish.
std::string Visible(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      out += '^';
      out += static_cast<char>(b ^ 0x40);
    } else {
      out += c;
    }
  }
  return out;
}

CheckResult Failure(const std::string& named, const std::string& reason, IoError error) {
  const int code = error.Code;
  return {
      code,
      {},
      Visible("festra: " + named + ": " + reason + " (DOS error " + std::to_string(code) + ")")};
}

// A name in a column of `width`, never cut.
std::string Column(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// Names found in any letter case: the exact spelling first, else the first
// in byte order of those that differ only in case, as file names are found.
class NameIndex {
 public:
  void Add(const std::string& name, std::size_t value) {
    exact_.emplace(name, value);
    auto [it, added] = folded_.emplace(Folded(name), std::pair(name, value));
    if (!added && name < it->second.first) it->second = {name, value};
  }
  std::optional<std::pair<std::string, std::size_t>> Find(const std::string& name) const {
    if (const auto it = exact_.find(name); it != exact_.end()) return std::pair(name, it->second);
    if (const auto it = folded_.find(Folded(name)); it != folded_.end()) return it->second;
    return std::nullopt;
  }

 private:
  std::map<std::string, std::size_t> exact_;
  std::map<std::string, std::pair<std::string, std::size_t>> folded_;
};

class Checker {
 public:
  Checker(const CheckRequest& request, const TextConverter& toLocale, const ConfigRecord& config,
          const ScreenPlaces& places)
      : request_(request), toLocale_(toLocale), config_(config), places_(places) {
    for (const std::string& name : FilesIn(places.Directory.Path)) files_.Add(name, 0);
  }

  void UseArchive(const ArchiveScan& scan) {
    archive_ = &scan;
    for (std::size_t i = 0; i < scan.Members.size(); ++i) {
      // A name stored twice: the first member is the one an unpacker meets.
      if (!members_.Find(scan.Members[i].Name)) members_.Add(scan.Members[i].Name, i);
    }
  }

  void Holiday(const HolidayRecord& record) {
    const std::string& stored = record.ScreenFileName;
    const std::string holiday = toLocale_(TrimRight(record.Name));
    const std::string where = Where(stored);
    const ArchiveMember* archived = where.starts_with("archived") ? Member(stored) : nullptr;
    if (archived != nullptr && archived->Broken) {
      // Listed, but nobody can unpack it: the swapper finds no screen.
      ++missing_;
      Line("missing", toLocale_(stored), holiday,
           "cannot be unpacked from " + toLocale_(places_.ArchiveFile) + ": " +
               toLocale_(archived->Unreadable));
    } else if (where.empty()) {
      ++missing_;
      Line("missing", stored.empty() ? "(none)" : toLocale_(stored), holiday, "");
    } else if (request_.Verbose) {
      Line(where.starts_with("archived") ? "archived" : "extracted", toLocale_(stored), holiday,
           where.substr(where.find(' ') + 1));
    }
    if (archived != nullptr) ArchivedNotes(*archived, stored, holiday);
    const bool lacking = where.empty() || (archived != nullptr && archived->Broken);
    for (const OtherForm& form : OtherForms(config_, stored)) {
      const std::string found = Where(form.Name);
      if (found.empty() && request_.Verbose) {
        Line("note", toLocale_(form.Name), holiday,
             "the " + std::string(form.Label) + " form is missing");
      } else if (!found.empty() && (request_.Verbose || lacking)) {
        Line("note", toLocale_(form.Name), holiday,
             "the " + std::string(form.Label) + " form, " + found);
      }
    }
  }

  void Target(int n, const TargetFileRecord& target) {
    const std::string shown =
        "target " +
        (target.TargetName.empty() ? "#" + std::to_string(n) : toLocale_(target.TargetName));
    const DosPathResult dir = FindDosDirectory(target.TargetPath);
    if (dir.Error) {
      ++missing_;
      Line("missing", shown, toLocale_(target.TargetPath), dir.Problem);
    } else if (request_.Verbose) {
      Line("found", shown, toLocale_(target.TargetPath), dir.Path);
    }
  }

  int Missing() const { return missing_; }

  // The notes of a member that the swapper can unpack: what this machine
  // cannot read of it, and what PKUNZIP 2.04g cannot.
  void ArchivedNotes(const ArchiveMember& member, const std::string& stored,
                     const std::string& holiday) {
    if (member.Broken) return;
    if (!member.Unreadable.empty()) {
      Line("note", toLocale_(stored), holiday,
           "cannot be read from " + toLocale_(places_.ArchiveFile) +
               " here: " + toLocale_(member.Unreadable));
    }
    if (!DosUnpackerReads(member.Method)) {
      Line("note", toLocale_(stored), holiday,
           "stored with " + ZipMethodName(member.Method) + ", which PKUNZIP 2.04g cannot read");
    } else if (member.Zip64) {
      Line("note", toLocale_(stored), holiday,
           "stored with ZIP64 sizes, which PKUNZIP 2.04g cannot read");
    }
  }
  std::string& Out() { return out_; }

 private:
  const ArchiveMember* Member(const std::string& name) const {
    if (archive_ == nullptr) return nullptr;
    const auto found = members_.Find(name);
    return found ? &archive_->Members[found->second] : nullptr;
  }

  // "extracted PATH", "archived ARCHIVE", or empty when the screen is in neither.
  std::string Where(const std::string& name) const {
    if (name.empty()) return {};
    // DOS opens a file by its name up to the first NUL, as F3 looks for it.
    if (const auto found = files_.Find(name.substr(0, name.find('\0')))) {
      std::string path = places_.Directory.Path;
      if (path.empty() || path.back() != '/') path += '/';
      return "extracted " + path + found->first;
    }
    if (Member(name) != nullptr) return "archived in " + toLocale_(places_.ArchiveFile);
    return {};
  }

  void Line(std::string_view word, const std::string& what, const std::string& name,
            const std::string& detail) {
    std::string line = Column(word, 10) + Column(what, 13) + " " + name;
    if (!detail.empty()) line += ": " + detail;
    out_ += Visible(line) + "\n";
  }

  const CheckRequest& request_;
  const TextConverter& toLocale_;
  const ConfigRecord& config_;
  const ScreenPlaces& places_;
  NameIndex files_, members_;
  const ArchiveScan* archive_ = nullptr;
  int missing_ = 0;
  std::string out_;
};

}  // namespace

CheckResult CheckScreens(const CheckRequest& request, const TextConverter& toLocale) {
  const std::string& dir = request.DirectoryShown;
  ConfigRecord config;
  if (const auto err = ReadConfigFile(config)) {
    // The full-screen program makes FESTRA.INI with its defaults when it starts.
    return Failure(
        dir + ConfigFileName,
        IoErrorText(err) + (err == DosFileNotFound
                                ? std::string(" Start festra") + (dir.empty() ? "" : " in " + dir) +
                                      " once to make it, then set it up in \"Configure Festra!\""
                                : std::string()),
        err);
  }
  HolidayArray holidays;
  if (const auto failure = ReadHolidays(holidays)) {
    const bool io = failure->What == HolidayLoadFailure::Reason::Io ||
                    failure->What == HolidayLoadFailure::Reason::Missing;
    return Failure(dir + HolidayFileName,
                   io ? IoErrorText(failure->Code) : std::string(HolidayLoadMessage(*failure)),
                   failure->Code);
  }
  // No FESTRA.SWP yet: no target file is switched On.
  SwapDatabase swap;
  if (const auto err = ReadSwapFile(swap); err && err != DosFileNotFound) {
    return Failure(dir + SwapFileName, IoErrorText(err), err);
  }
  const ScreenPlaces places = FindScreenPlaces(config);
  if (places.Directory.Error) {
    return Failure(toLocale(places.SourcePath), places.Directory.Problem, places.Directory.Error);
  }
  Checker checker(request, toLocale, config, places);
  ScreenArchive archive;
  if (!places.ArchiveFile.empty()) {
    if (const auto err = FileAttributes(places.ArchivePath)) {
      return Failure(places.ArchivePath, IoErrorText(err), err);
    }
    // The data of the members that holidays use is read, which checks it.
    std::set<std::string> wanted;
    for (int n = 1; n <= holidays.Count(); ++n) {
      const HolidayRecord record = holidays.Record(n);
      if (record.OnOffSwitch == 1) wanted.insert(Folded(record.ScreenFileName));
    }
    archive = ReadScreenArchive(places.ArchivePath, {.ReadData = [&](std::string_view name) {
                                  return wanted.contains(Folded(name));
                                }});
    if (archive.Error) {
      return Failure(places.ArchivePath,
                     archive.Problem.empty() ? IoErrorText(archive.Error) : archive.Problem,
                     archive.Error);
    }
    checker.UseArchive(archive.Scan);
  }
  for (int n = 1; n <= holidays.Count(); ++n) {
    const HolidayRecord record = holidays.Record(n);
    if (record.OnOffSwitch == 1) checker.Holiday(record);
  }
  for (int n = 1; n <= TargetFileCount; ++n) {
    if (swap.Target(n).OnOffSwitch == 1) checker.Target(n, swap.Target(n));
  }
  return {checker.Missing() > 0 ? 1 : 0, std::move(checker.Out()), {}};
}

}  // namespace festra
