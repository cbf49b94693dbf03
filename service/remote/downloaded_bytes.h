// The count of bytes received from the service, as the wrappers reckon them; the download window
// reads it for the transfer speed.
#pragma once

#include <cstdint>
#include <string>

void AddDownloadedBytes(uint64_t count);
// 2 per UTF-16 unit of the text.
void AddDownloadedText(const std::wstring& text);
uint64_t DownloadedBytes();
