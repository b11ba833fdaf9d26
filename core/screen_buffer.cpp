#include "core/screen_buffer.h"

namespace festra {

std::string ScreenBuffer::RowBytes(int row, int from, int to) const {
  std::string out;
  for (int c = from; c <= to; ++c) out.push_back(static_cast<char>(Char(c, row)));
  return out;
}

}  // namespace festra
