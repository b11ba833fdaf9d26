#include "config/config_editor.h"
#include "config/config_file.h"

namespace festra {

void EditConfiguration() {}
void LoadConfig() {}

}  // namespace festra
