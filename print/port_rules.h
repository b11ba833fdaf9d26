// What the bytes of the printer and serial services mean to a print job:
// which status after a character refuses it, which status says a port is
// ready, and the serial initialisation byte of the settings.
#pragma once

#include <cstdint>

#include "platform/printer/printer_port.h"

namespace festra {

// A parallel port refuses a character with a status of exactly 0x00, 0x08 or 0x20.
bool LptAccepted(std::uint8_t status);
// A serial port refuses one when time-out and the four error bits are all set.
bool ComAccepted(std::uint8_t lineStatus);
// A parallel port is ready when it is not busy and selected.
bool LptReady(std::uint8_t status);
// A serial port is ready after its initialisation when the line status has
// time-out or the shift register empty, and the modem status data set ready.
bool SerialReady(const SerialStatus& status);

// The serial initialisation byte of the settings' values (each 1-based; a value
// that is not set counts as the serial form's default): baud rate in bits 7-5,
// parity in bits 4-3, stop bits in bit 2, data bits in bits 1-0.
std::uint8_t SerialInitByte(std::uint8_t baudRate, std::uint8_t parity, std::uint8_t dataBits,
                            std::uint8_t stopBits);

}  // namespace festra
