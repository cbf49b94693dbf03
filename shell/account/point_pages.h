// The point card page ("我的点卡": balance, recharge with a card's code, recharge history) and the
// reward point page ("我的积分": balance, exchange for points at the service's rates, history).
#pragma once

#include <string>
#include <vector>

#include "shell/account/account_common.h"
#include "shell/account/record_list.h"

class SoapPool;

// A recharge code has exactly this many UTF-16 units; the edit takes no more.
inline constexpr int kRechargeCodeLength = 16;

class CManagePointDlg {
  public:
    explicit CManagePointDlg(SoapPool& pool) : pool_(pool) {}

    // Fetches the balance (kept on failure) and the recharge history.
    void FillPage();
    // Sends rechargeCode; refills the page after a recharge and after a lost answer.
    PageOutcome OnRecharge();

    int balance = 0;
    std::wstring rechargeCode;
    RecordList history;

  private:
    SoapPool& pool_;
};

struct JifenOption {
    int points = 0;
    int cost = 0;  // reward points
};

// "points:cost;" pairs in order, a final ";" allowed, a missing ":" gives a cost of 0. A pair
// that is not two decimal numbers within int range is left out rather than read as garbage.
std::vector<JifenOption> ParseJifenScales(const std::wstring& text);

class CManageJiFenDlg {
  public:
    // Fetches the exchange options once.
    explicit CManageJiFenDlg(SoapPool& pool);

    // Lists the options (the first selected), fetches the balance and the history.
    void FillPage();
    void OnSelectOption(int index);
    PageOutcome OnExchange();

    std::vector<JifenOption> options;
    std::vector<std::wstring> optionTexts;  // "%d点" per option
    int selected = -1;
    std::wstring costText;  // of the selected option; empty when none
    int balance = 0;
    RecordList history;

  private:
    SoapPool& pool_;
};
