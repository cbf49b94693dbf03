/*
 * Writes each diagnostic line to standard error, flushed at once, and then passes it to the
 * optional sink held atomically.
 */
#include "platform/text/diagnostics.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace kvr {

namespace {
std::atomic<DiagnosticSink> g_sink{nullptr};
}

void ReportDiagnostic(std::string_view utf8Line) {
    std::string line(utf8Line);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (DiagnosticSink sink = g_sink.load()) sink(utf8Line);
}

void SetDiagnosticSink(DiagnosticSink sink) {
    g_sink.store(sink);
}

}  // namespace kvr
