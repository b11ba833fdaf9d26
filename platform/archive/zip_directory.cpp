/*
 * Reads the structure of a ZIP archive strictly and offers helpers for its methods and CRC.
 * ReadZipDirectory goes from the end record, through a ZIP64 end record if there is one, to the
 * central directory, and then compares each entry with its local header. The first disagreement is
 * put into Damage and ends the reading. ZipOfOneMember uses such an entry to copy one member,
 * still compressed, into a small archive of its own. Reading goes through Reader, whose number and
 * text methods check no bounds, so the range must be established first.
 */
#include "platform/archive/zip_directory.h"

#include <array>
#include <limits>

namespace festra {

namespace {

// These sizes are the fixed parts only; names, extra fields and comments come on top.
constexpr std::size_t EndRecordSize = 22;
constexpr std::size_t CentralHeaderSize = 46;
constexpr std::size_t LocalHeaderSize = 30;
constexpr std::size_t Zip64LocatorSize = 20;
constexpr std::size_t Zip64EndSize = 56;
// Signatures are written as U32 reads them, lowest byte first: the bytes 50 4B 05 06 give
// 0x06054B50.
constexpr std::uint32_t EndSignature = 0x06054B50;
constexpr std::uint32_t CentralSignature = 0x02014B50;
constexpr std::uint32_t LocalSignature = 0x04034B50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064B50;
constexpr std::uint32_t Zip64EndSignature = 0x06064B50;
constexpr std::uint16_t Zip64ExtraId = 0x0001;
constexpr std::uint16_t DataDescriptorFlag = 0x0008;
constexpr std::uint64_t Ones32 = 0xFFFFFFFF;

// A view of the archive, which must outlive it. Numbers are put together byte by byte, so neither
// alignment nor the machine's byte order matters.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Subtracting instead of adding keeps huge offsets from wrapping. In 100 bytes, 20 bytes at 90
  // fail because only 10 are left.
  bool Has(std::uint64_t at, std::uint64_t n) const {
    return at <= bytes_.size() && n <= bytes_.size() - at;
  }
  std::uint16_t U16(std::uint64_t at) const {
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  std::uint32_t U32(std::uint64_t at) const {
    // The upper half is widened before the shift, which would otherwise overflow a signed int; U64
    // does the same for its shift by 32.
    return U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16;
  }
  std::uint64_t U64(std::uint64_t at) const {
    return U32(at) | static_cast<std::uint64_t>(U32(at + 4)) << 32;
  }
  std::string Text(std::uint64_t at, std::uint64_t n) const {
    return {bytes_.begin() + static_cast<std::ptrdiff_t>(at),
            bytes_.begin() + static_cast<std::ptrdiff_t>(at + n)};
  }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// The last end record whose comment fits in the file, as PKUNZIP looks for
// it from the end; the file's size when there is none.
std::uint64_t FindEndRecord(const Reader& r) {
  constexpr std::size_t CommentMax = 65535;
  if (r.Size() < EndRecordSize) return r.Size();
  const std::size_t last = r.Size() - EndRecordSize;
  // A comment holds at most 65535 bytes, so the record cannot start earlier. In a file of 100000
  // bytes the search runs from 99978 down to 34443.
  const std::size_t first = last > CommentMax ? last - CommentMax : 0;
  // The test comes before the decrement, so `first` itself is tried and the loop ends properly
  // when it is 0.
  for (std::size_t at = last + 1; at-- > first;) {
    // The record's own comment length must fit in the file, which passes over many chance matches
    // of the signature. Bytes after the comment are allowed.
    if (r.U32(at) == EndSignature && at + EndRecordSize + r.U16(at + 20) <= r.Size()) return at;
  }
  return r.Size();
}

// Reads the ZIP64 extra field of a central entry into the values stored as
// all ones; false when it is missing or short.
bool ReadZip64Extra(const Reader& r, std::uint64_t at, std::uint64_t length, ZipDirectoryEntry& e,
                    bool wantSize, bool wantCompressed, bool wantOffset) {
  const std::uint64_t end = at + length;
  while (at + 4 <= end) {
    const std::uint16_t id = r.U16(at), size = r.U16(at + 2);
    // A field that claims more than the extra area holds ends the search, so nothing beyond the
    // area is read.
    if (at + 4 + size > end) return false;
    if (id == Zip64ExtraId) {
      std::uint64_t p = at + 4;
      const std::uint64_t stop = p + size;
      // The field holds only the values that are needed, with no marks to tell them apart. If just
      // the offset is wanted, it is the first 8 bytes; if the size is wanted too, the offset comes
      // after it.
      auto take = [&](bool want, std::uint64_t& v) {
        if (!want) return true;
        if (p + 8 > stop) return false;
        v = r.U64(p);
        p += 8;
        return true;
      };
      e.Zip64 = true;
      // The order of these calls is the order in the field, and && keeps it and stops at the first
      // value that is missing.
      return take(wantSize, e.Size) && take(wantCompressed, e.CompressedSize) &&
             take(wantOffset, e.LocalOffset);
    }
    at += 4 + size;
  }
  return false;
}

// Adds no quotation marks; it only gives the messages something to start with when the name is
// empty.
std::string Quoted(const std::string& name) {
  return name.empty() ? std::string("a member without a name") : name;
}

}  // namespace

// Damage must be checked before anything else is used: Entries may already hold members when a
// later check fails.
ZipDirectory ReadZipDirectory(std::span<const std::uint8_t> bytes) {
  ZipDirectory dir;
  const Reader r(bytes);
  const std::uint64_t end = FindEndRecord(r);
  if (end == r.Size()) {
    // A file that begins with a local header is taken for a ZIP archive that lost its end;
    // anything else is no ZIP archive.
    dir.NotZip = !r.Has(0, 4) || r.U32(0) != LocalSignature;
    dir.Damage = dir.NotZip ? "it is no ZIP archive" : "its central directory is missing or cut";
    return dir;
  }
  std::uint64_t count = r.U16(end + 10);
  std::uint64_t size = r.U32(end + 12);
  std::uint64_t offset = r.U32(end + 16);
  // Both disk numbers must be 0, and the members on this disk must be all the members.
  if (r.U16(end + 4) != 0 || r.U16(end + 6) != 0 || r.U16(end + 8) != count) {
    dir.Damage = "it is one disk of an archive that spans several";
    return dir;
  }
  // Where the central directory must end: at the end record, or at the
  // ZIP64 end record that an archive too large for the old fields has.
  std::uint64_t directoryEnd = end;
  // The locator has a fixed place, directly before the end record, so there is nothing to search
  // for.
  if (end >= Zip64LocatorSize && r.U32(end - Zip64LocatorSize) == Zip64LocatorSignature) {
    const std::uint64_t at = r.U64(end - Zip64LocatorSize + 8);
    // Has comes first because the offset is any 64-bit number from the file; it also keeps the sum
    // below from wrapping. The record must end before its locator begins.
    if (!r.Has(at, Zip64EndSize) || r.U32(at) != Zip64EndSignature ||
        at + Zip64EndSize > end - Zip64LocatorSize) {
      dir.Damage = "its ZIP64 end record is not where its locator says";
      return dir;
    }
    dir.Zip64 = true;
    // The ZIP64 values replace all three old ones, whether or not those were filled with ones.
    count = r.U64(at + 32);
    size = r.U64(at + 40);
    offset = r.U64(at + 48);
    directoryEnd = at;
  }
  // The directory must fill the space up to directoryEnd exactly: with the end at 1000 and an
  // offset of 900, the size must be 100. Bytes added in front without correcting the offsets fail
  // here. The first test keeps the subtraction from wrapping.
  if (offset > directoryEnd || size != directoryEnd - offset) {
    dir.Damage =
        "its end record does not point to its central directory (the archive was changed "
        "after it was made, or sent as text)";
    return dir;
  }
  std::uint64_t at = offset;
  // A huge count does no harm: each round uses at least 46 bytes of the directory, so the loop
  // runs out of headers, and no memory is reserved by the count.
  for (std::uint64_t n = 0; n < count; ++n) {
    if (!r.Has(at, CentralHeaderSize) || at + CentralHeaderSize > directoryEnd ||
        r.U32(at) != CentralSignature) {
      dir.Damage = "its central directory holds fewer members than its end record says";
      return dir;
    }
    ZipDirectoryEntry e;
    e.Flags = r.U16(at + 8);
    e.Method = r.U16(at + 10);
    e.Crc = r.U32(at + 16);
    e.CompressedSize = r.U32(at + 20);
    e.Size = r.U32(at + 24);
    const std::uint16_t nameLength = r.U16(at + 28), extraLength = r.U16(at + 30),
                        commentLength = r.U16(at + 32);
    e.LocalOffset = r.U32(at + 42);
    const std::uint64_t next = at + CentralHeaderSize + nameLength + extraLength + commentLength;
    // Checked before the name and the extra field are read, since both lie before `next`.
    if (next > directoryEnd) {
      dir.Damage = "its central directory is cut";
      return dir;
    }
    e.Name = r.Text(at + CentralHeaderSize, nameLength);
    constexpr std::uint32_t Ones = std::numeric_limits<std::uint32_t>::max();
    // All ones in a 32-bit field means that the real value is in the ZIP64 extra field.
    const bool wantSize = e.Size == Ones, wantCompressed = e.CompressedSize == Ones,
               wantOffset = e.LocalOffset == Ones;
    if ((wantSize || wantCompressed || wantOffset) &&
        !ReadZip64Extra(r, at + CentralHeaderSize + nameLength, extraLength, e, wantSize,
                        wantCompressed, wantOffset)) {
      dir.Damage = Quoted(e.Name) + ": its ZIP64 sizes are missing";
      return dir;
    }
    dir.Entries.push_back(std::move(e));
    at = next;
  }
  // Any bytes left over are refused, even if they are not a member's header.
  if (at != directoryEnd) {
    dir.Damage = "its central directory holds more members than its end record says";
    return dir;
  }
  // Runs only once the whole directory has been read. The entries are not const because a ZIP64
  // local header can still set Zip64.
  for (ZipDirectoryEntry& e : dir.Entries) {
    const std::uint64_t local = e.LocalOffset;
    // Local headers and data must lie before the central directory, so the limit is `offset` and
    // not the end of the file.
    if (!r.Has(local, LocalHeaderSize) || local + LocalHeaderSize > offset ||
        r.U32(local) != LocalSignature) {
      dir.Damage = Quoted(e.Name) + ": its local header is not where the central directory says";
      return dir;
    }
    const std::uint16_t nameLength = r.U16(local + 26), extraLength = r.U16(local + 28);
    const std::uint64_t data = local + LocalHeaderSize + nameLength + extraLength;
    // The bound is tested first, so the name is read only when it lies inside the file.
    if (data > offset || r.Text(local + LocalHeaderSize, nameLength) != e.Name) {
      dir.Damage = Quoted(e.Name) + ": its local header gives another name";
      return dir;
    }
    if (r.U16(local + 8) != e.Method) {
      dir.Damage = Quoted(e.Name) + ": its local header gives another method";
      return dir;
    }
    // With a data descriptor the local header may leave CRC and sizes zero.
    // Sizes stored as all ones are in its ZIP64 extra field (both, the size
    // first), which a local header may have where the central directory
    // needs none.
    if ((e.Flags & DataDescriptorFlag) == 0 && !e.Zip64) {
      std::uint64_t size = r.U32(local + 22), compressed = r.U32(local + 18);
      bool sizesFound = true, localZip64 = false;
      if (size == Ones32 || compressed == Ones32) {
        // A scratch entry takes the local values, so that those of the central directory stay as
        // they are for the comparison.
        ZipDirectoryEntry sizes;
        sizesFound = ReadZip64Extra(r, local + LocalHeaderSize + nameLength, extraLength, sizes,
                                    true, true, false);
        size = sizes.Size;
        compressed = sizes.CompressedSize;
        localZip64 = sizesFound;
      }
      if (!sizesFound || r.U32(local + 14) != e.Crc || compressed != e.CompressedSize ||
          size != e.Size) {
        dir.Damage = Quoted(e.Name) + ": its local header gives other sizes";
        return dir;
      }
      // Only entries without the mark get here, so this can set it but never take it away.
      e.Zip64 = localZip64;
    }
    // `data` is at most `offset` by the check above, so the subtraction cannot wrap.
    if (e.CompressedSize > offset - data) {
      dir.Damage = Quoted(e.Name) + ": its data runs into the central directory";
      return dir;
    }
  }
  return dir;
}

// Gives an empty vector when the member does not lie inside `bytes` or a size does not fit the
// 32-bit fields written here. Method, CRC and compressed bytes are taken over unchanged, so the
// entry's CRC still applies to what is unpacked.
std::vector<std::uint8_t> ZipOfOneMember(std::span<const std::uint8_t> bytes,
                                         const ZipDirectoryEntry& entry, const std::string& name) {
  const Reader r(bytes);
  const std::uint64_t local = entry.LocalOffset;
  if (!r.Has(local, LocalHeaderSize)) return {};
  // The lengths come from the local header, whose extra field may differ from the central one.
  const std::uint64_t data = local + LocalHeaderSize + r.U16(local + 26) + r.U16(local + 28);
  if (!r.Has(data, entry.CompressedSize) || entry.CompressedSize > Ones32 || entry.Size > Ones32) {
    return {};
  }
  std::vector<std::uint8_t> out;
  auto put16 = [&](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  // Implode keeps its dictionary and trees in flags 1 and 2; the sizes are
  // written in the header here, so no data descriptor follows, and the new
  // name is plain ASCII.
  constexpr std::uint16_t Utf8NameFlag = 0x0800;
  // Only these two bits are cleared: 0x080E becomes 0x0006.
  const std::uint16_t flags = entry.Flags & ~(DataDescriptorFlag | Utf8NameFlag);
  const auto nameLength = static_cast<std::uint16_t>(name.size());
  // From the version needed to the extra field's length, as both headers have them.
  auto common = [&] {
    put16(r.U16(local + 4));  // version needed
    put16(flags);
    put16(entry.Method);
    put32(r.U32(local + 10));  // time and date
    put32(entry.Crc);
    put32(static_cast<std::uint32_t>(entry.CompressedSize));
    put32(static_cast<std::uint32_t>(entry.Size));
    put16(nameLength);
    put16(0);  // no extra field
  };
  put32(LocalSignature);
  common();
  out.insert(out.end(), name.begin(), name.end());
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(data),
             bytes.begin() + static_cast<std::ptrdiff_t>(data + entry.CompressedSize));
  // Offsets count from the start of `out`. With a name of 6 letters and 100 bytes of data, the
  // directory starts at 30 + 6 + 100 = 136, is 46 + 6 = 52 bytes long, and the whole archive has
  // 210.
  const auto directory = static_cast<std::uint32_t>(out.size());
  put32(CentralSignature);
  put16(20);  // made by MS-DOS, version 2.0
  common();
  put16(0);  // comment length
  put16(0);  // disk number
  put16(0);  // internal attributes
  put32(0);  // external attributes
  put32(0);  // the local header's offset
  out.insert(out.end(), name.begin(), name.end());
  const auto directorySize = static_cast<std::uint32_t>(out.size()) - directory;
  put32(EndSignature);
  put16(0);
  put16(0);
  // One member on this disk and one in all, the equality that ReadZipDirectory asks for too.
  put16(1);
  put16(1);
  put32(directorySize);
  put32(directory);
  put16(0);  // comment length
  return out;
}

std::string ZipMethodName(std::uint16_t method) {
  switch (method) {
    case 0:
      return "store";
    case 1:
      return "shrink";
    case 2:
    case 3:
    case 4:
    case 5:
      return "reduce";
    case 6:
      return "implode";
    case 8:
      return "deflate";
    case 9:
      return "deflate64";
    case 12:
      return "bzip2";
    case 14:
      return "LZMA";
    case 93:
      return "Zstandard";
    case 95:
      return "XZ";
    case 98:
      return "PPMd";
    case 99:
      return "AES encryption";
    default:
      // Numbers without a name here stay readable: 7 gives "method 7".
      return "method " + std::to_string(method);
  }
}

bool DosUnpackerReads(std::uint16_t method) {
  // Covers store, shrink, the four reduce methods, implode and deflate; 7 is left out.
  return method <= 6 || method == 8;
}

// Can be continued: the result for one piece, passed as `crc` with the next, gives the CRC of both
// together. Start with 0; empty data returns `crc` unchanged.
std::uint32_t ZipCrc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // 0 - (c & 1) is all ones when the lowest bit is set and zero otherwise, so the polynomial
      // is applied without a branch.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
      t[n] = c;
    }
    return t;
  }();
  // Inverting here undoes the inversion of the previous result, which is what makes continuing
  // work.
  crc = ~crc;
  for (const std::uint8_t b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

}  // namespace festra
