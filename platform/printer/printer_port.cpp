/*
 * Builds an environment variable's name from the kind and number of a port, takes its value or
 * else a device path as the destination, and hands out the port object in use.
 */
#include "platform/printer/printer_port.h"

#include <cstdlib>

#include "platform/printer/system_printer_ports.h"

namespace festra {

namespace {

PrinterPorts* chosenPorts = nullptr;

}  // namespace

std::optional<std::string> PortSetting(bool serial, int port) {
  const std::string name =
      std::string(serial ? "FESTRA_COM" : "FESTRA_LPT") + std::to_string(port + 1);
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return value;
}

PrinterPorts& CurrentPrinterPorts() {
  // Made on the first call even when another object is set; its destructor ends an open job at
  // exit.
  static SystemPrinterPorts systemPorts;
  return chosenPorts != nullptr ? *chosenPorts : systemPorts;
}

void SetPrinterPorts(PrinterPorts* ports) {
  chosenPorts = ports;
}

std::string PortDestination(bool serial, int port) {
  if (auto value = PortSetting(serial, port)) return *value;
  return std::string(serial ? "/dev/ttyS" : "/dev/lp") + std::to_string(port);
}

}  // namespace festra
