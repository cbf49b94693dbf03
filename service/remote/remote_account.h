// Service wrappers of the account operations: login, password and user details, print points
// and their recharge, reward points and their exchange, invitations, rewards and the rules.
// Each returns 1 success, 0 failure, -13 quitting, -11 no context; those marked "number" return
// the service's number on success instead of 1.
//
// The state-changing ones (Remote_UpdatePw, Remote_ChangePoint, Remote_Jifen2Point,
// Remote_ExchangeMyReward) are never sent twice: when the request reached the service and its
// answer was lost they return kCallOutcomeUnknown (-14) rather than 0, since the change may have
// been made (a recharge code may be spent); the caller tells the user the outcome is unknown and
// to check the balance, instead of treating it as a refusal.
#pragma once

#include <string>
#include <vector>

class ServiceProxy;

// The pieces between separators, appended in order; empty pieces count, also after the last
// separator; an empty text gives none.
void SplitAtChar(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& list);

// Sets g_userId and g_loginText from the answer "<id>\t<text>"; the caller judges the values.
int Remote_CheckLogin(ServiceProxy* proxy, const std::wstring& name, const std::wstring& pw);
int Remote_UpdatePw(ServiceProxy* proxy, const std::wstring& oldPw, const std::wstring& newPw);  // number
int Remote_GetUserInfo(ServiceProxy* proxy, std::wstring& realName, std::wstring& email,
                       std::wstring& address, std::wstring& postcode, std::wstring& telephone,
                       std::wstring& sixth, std::wstring& reguid);
int Remote_SaveUserInfo(ServiceProxy* proxy, const std::wstring& realName, const std::wstring& email,
                        const std::wstring& address, const std::wstring& postcode,
                        const std::wstring& telephone);  // number
// points keeps its value on failure.
int Remote_GetCurPoint(ServiceProxy* proxy, int& points);
int Remote_ChangePoint(ServiceProxy* proxy, const std::wstring& changeCode);  // number
int Remote_GetChargePointHistory(ServiceProxy* proxy, std::wstring& out);
int Remote_GetCurJifen(ServiceProxy* proxy, int& jifen);
int Remote_Jifen2Point(ServiceProxy* proxy, int jifen, int point);  // number
int Remote_GetJifen2PointHistory(ServiceProxy* proxy, std::wstring& out);
int Remote_GetJifenPointScales(ServiceProxy* proxy, std::wstring& out);
int Remote_GetYqRules(ServiceProxy* proxy, std::wstring& out);
int Remote_GetYqLink(ServiceProxy* proxy, std::wstring& out);
int Remote_GetYqRecords(ServiceProxy* proxy, std::wstring& out);
int Remote_GetOtherExchange(ServiceProxy* proxy, std::wstring& out);
int Remote_GetRewardContent(ServiceProxy* proxy, std::wstring& out);
int Remote_GetMyRewardInfo(ServiceProxy* proxy, std::wstring& out);
int Remote_ExchangeMyReward(ServiceProxy* proxy, const std::wstring& id);  // number
// Succeeds with the empty text when the answer carries none.
int Remote_GetRules(ServiceProxy* proxy, std::wstring& out);
