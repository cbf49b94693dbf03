#include "platform/os/stuck_thread.h"

#include <cstdlib>
#include <string>

#include "platform/text/diagnostics.h"

void EndProcessForStuckThread(std::string_view threadName) {
    kvr::ReportDiagnostic(std::string(threadName) + " did not stop in time; ending the process.");
    std::_Exit(kStuckThreadExitCode);
}
