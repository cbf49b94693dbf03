// Diagnostics of the foundations (a file that cannot be opened, a failed system call): narrow UTF-8
// lines on standard error, and in the run log while one is open. Never wide output: a wide write
// would turn the process's standard streams wide and silence every later narrow write.
#pragma once

#include <string_view>

namespace kvr {

using DiagnosticSink = void (*)(std::string_view utf8Line);

// Writes one line to standard error and hands it to the sink when one is set.
void ReportDiagnostic(std::string_view utf8Line);
// The run log sets itself while it is open; nullptr removes the sink.
void SetDiagnosticSink(DiagnosticSink sink);

}  // namespace kvr
