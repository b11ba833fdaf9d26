// FESTRA.INI in the current directory and the configuration record that lives
// in memory for the whole run.
#pragma once

#include <string>

#include "config/config_record.h"
#include "core/io_error.h"
#include "platform/files/file_stamp.h"

namespace festra {

inline constexpr const char* ConfigFileName = "FESTRA.INI";

// Loaded by LoadConfig, changed by the configuration editor.
extern ConfigRecord Config;

// Reads FESTRA.INI at start-up, creating it with its defaults when missing.
// Failing to create, open or close it stops the program (RuntimeErrorStop); a
// short or failed read leaves the rest of the record zero.
void LoadConfig();

// Reads FESTRA.INI into `record` and nothing else: no file is created or
// written. 0, or the DOS error of the open (2 when there is none); a short or
// failed read leaves the rest of the record zero, as LoadConfig does.
[[nodiscard]] IoError ReadConfigFile(ConfigRecord& record);

// Gives the empty name, path and extension fields their built-in defaults.
void FillConfigDefaults();

// Writes the record over the start of FESTRA.INI (bytes behind it are kept); a
// failed write gives its error (Failed) and leaves the old file whole. A file
// removed while the program ran is created again with the defaults filled in.
// A file that another program changed since it was loaded or saved is not
// written (Changed).
[[nodiscard]] SaveResult SaveConfig();

// The built-in names, unscrambled.
std::string DefaultSysopName();
std::string DefaultBbsName();

}  // namespace festra
