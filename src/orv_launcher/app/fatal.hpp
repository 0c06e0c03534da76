// The launcher's last resort: a fault the code treats as a programming error (an exception
// nothing caught) is written to launcher.log in the saves folder, replacing what was there,
// and to standard error. On the window thread the launcher then ends; a worker's fault
// ends only that worker.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace orv_launcher {

// "The launcher stopped unexpectedly:", an empty line, and the fault's description.
std::string fault_report(std::exception_ptr fault);

// Writes the text to saves/launcher.log of the data root (made when missing; a link in the
// log's place is not followed; failures ignored) and, with a line feed, to standard error.
// Never fails; any thread.
void report_fatal(std::string_view text);

// Makes an uncaught fault on any thread report itself through `report_fatal` and end the
// process abnormally, instead of the runtime's own message.
void install_fault_handler();

}  // namespace orv_launcher
