#include "print/port_rules.h"

#include "print/printer_files.h"

namespace festra {

bool LptAccepted(std::uint8_t status) {
  return status != 0x00 && status != LptIoError && status != LptOutOfPaper;
}

bool ComAccepted(std::uint8_t lineStatus) {
  constexpr std::uint8_t Refused =
      ComTimeOut | ComBreak | ComFramingError | ComParityError | ComOverrun;
  return (lineStatus & Refused) != Refused;
}

bool LptReady(std::uint8_t status) {
  return (status & (LptNotBusy | LptSelected)) == (LptNotBusy | LptSelected);
}

bool SerialReady(const SerialStatus& status) {
  return (status.Line & (ComTimeOut | ComShiftEmpty)) != 0 && (status.Modem & ComDataSetReady) != 0;
}

std::uint8_t SerialInitByte(std::uint8_t baudRate, std::uint8_t parity, std::uint8_t dataBits,
                            std::uint8_t stopBits) {
  // A Printer.Dft written elsewhere may leave these unset.
  PrinterSettings values;
  values.BaudRate = baudRate;
  values.Parity = parity;
  values.DataBits = dataBits;
  values.StopBits = stopBits;
  ApplySerialDefaults(values);
  static constexpr std::uint8_t ParityBits[] = {0x00, 0x01, 0x03};  // None, Odd, Even
  return static_cast<std::uint8_t>((values.BaudRate - 1) << 5 | ParityBits[values.Parity - 1] << 3 |
                                   (values.StopBits == 2 ? 0x04 : 0x00) | (values.DataBits - 1));
}

}  // namespace festra
