// What the account dialog's pages share: how a page action ends, the trimming of typed texts and
// the texts shown when a state-changing call's answer was lost.
#pragma once

#include <string>
#include <string_view>

// After a page's button: the dialog stays, or closes because the program is quitting.
enum class PageOutcome { Stay, CloseDialog };

// White space at both ends removed: ASCII white space and the ideographic space, which a Chinese
// input method types; the user's locale plays no part.
std::wstring TrimSpace(std::wstring_view text);

// "%d" in a format replaced by the number (the record lists' numbering, "%d点").
std::wstring FormatNumber(std::wstring_view format, int number);

// A recharge, exchange or claim whose answer was lost may have gone through: the user is told to
// look before trying again, since a second try could spend a card or points twice.
inline constexpr wchar_t kRechargeUnknownText[] =
    L"未能确认充值是否成功，请查看剩余点数和充值记录后再决定是否重试！";
inline constexpr wchar_t kExchangeUnknownText[] =
    L"未能确认兑换是否成功，请查看剩余积分和兑换记录后再决定是否重试！";
inline constexpr wchar_t kClaimUnknownText[] = L"未能确认是否已领取奖品，请稍后查看奖励通知！";
inline constexpr wchar_t kPasswordUnknownText[] =
    L"未能确认密码是否已修改！若再次修改时提示旧密码有误，说明新密码已经生效。";
