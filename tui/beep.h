#pragma once

namespace festra {

// The message boxes' tone: 133 Hz for 100 ms.
void MessageBeep();
// The short refusal tone of menus and fields: 355 Hz for 25 ms.
void ErrorBeep();

}  // namespace festra
