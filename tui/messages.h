// The message box and the I/O error box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/io_error.h"
#include "core/keys.h"

namespace festra {

void SetMessageColours();
// One line and "press any key to continue"; waits for a key or the mouse. A
// text of more than 71 characters takes the widest box that stays on the
// screen with its shadow (columns 1 to 78), on two lines when it needs them.
void ShowMessage(std::string_view text);
// The text of an I/O error.
std::string IoErrorText(IoError error);
// The error's text and "press any key to continue - esc to abort"; `key` gets
// what ended the wait (0 for a mouse event).
void ShowIoError(IoError error, KeyCode& key);
void ShowIoError(IoError error);

}  // namespace festra
