// The result of a file or device operation: the DOS error number that the
// message layer knows how to word, 0 for success. A type of its own, so that
// an error number is never taken for a key code or a count.
#pragma once

#include <cstdint>

namespace festra {

struct IoError {
  std::uint16_t Code = 0;

  // True when the operation failed.
  constexpr explicit operator bool() const { return Code != 0; }
  friend constexpr bool operator==(IoError, IoError) = default;
};

inline constexpr IoError DosOk{0};
inline constexpr IoError DosInvalidFunction{1};
inline constexpr IoError DosFileNotFound{2};
inline constexpr IoError DosPathNotFound{3};
inline constexpr IoError DosTooManyOpenFiles{4};
inline constexpr IoError DosAccessDenied{5};
inline constexpr IoError DosInvalidHandle{6};
inline constexpr IoError DosNotEnoughMemory{8};
inline constexpr IoError DosInvalidAccessCode{12};
inline constexpr IoError DosDiskReadError{100};
inline constexpr IoError DosDiskWriteError{101};
inline constexpr IoError DosFileNotOpen{103};
inline constexpr IoError DosWriteProtected{150};
inline constexpr IoError DosDriveNotReady{152};
inline constexpr IoError DosSeekError{156};
inline constexpr IoError DosPrinterNotResponding{160};
inline constexpr IoError DosDeviceReadFault{161};
inline constexpr IoError DosHardwareFailure{162};

}  // namespace festra
