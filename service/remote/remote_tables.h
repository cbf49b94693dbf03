// Service wrappers of the user's own character tables, the usage and print logs, tips and the
// footer's advertising text, with the helpers only they and the session layer use. Each returns 1
// success, 0 failure, -13 quitting, -11 no context, with the exceptions noted.
//
// The state-changing ones (Remote_SaveZiDingYiRes, Remote_DeleteZDYResources, Remote_SaveOperation,
// Remote_WritePrintLog) are never sent twice: when the request reached the service and its answer
// was lost they return kCallOutcomeUnknown (-14), and the change may or may not have been made.
#pragma once

#include <string>
#include <vector>

class ServiceProxy;

// Skips the first character, then takes each character with its "(annotation)" when one follows
// (an empty annotation otherwise); trailing white space is cut from the characters.
void SplitAnnotatedChars(const std::wstring& text, std::wstring& chars,
                         std::vector<std::wstring>& annotations);
// "%d.%d.%d.%d" of the program's version; "3.2.0.0" and 0 when it cannot be had.
int GetProgramVersion(std::wstring& out);
// The first IPv4 address of the local host name; "127.0.0.1" when it has none.
void GetLocalIpAddress(std::wstring& out);

// out: the new table's id and title joined by "#\t#"; untouched on failure.
int Remote_SaveZiDingYiRes(ServiceProxy* proxy, const std::wstring& title, const std::wstring& content,
                           const std::wstring& type, std::wstring& out);
// Empties out and list after the series; with split, the answer is cut by SplitAnnotatedChars.
int Remote_GetZDYContent(const std::wstring& id, ServiceProxy* proxy, std::wstring& out,
                         std::vector<std::wstring>& list, bool split);
int Remote_GetZDYResources(const std::wstring& type, ServiceProxy* proxy, std::wstring& out);
// The service's number, 0 when the call failed or the service answered 0.
int Remote_DeleteZDYResources(const std::wstring& resIds, ServiceProxy* proxy);
// 1 when the service answered a number other than 0.
int Remote_SaveOperation(ServiceProxy* proxy, const std::wstring& type, const std::wstring& content);
int Remote_WritePrintLog(ServiceProxy* proxy, const std::wstring& id, int copies, int pages,
                         const std::wstring& deviceName, const std::wstring& tag);
// Appends the answer's texts to list; one empty text and 0 when the call failed or had no list.
int Remote_GetTip(std::vector<std::wstring>& list, const std::wstring& flag, ServiceProxy* proxy);
int Remote_GetAD(ServiceProxy* proxy, std::wstring& out);
