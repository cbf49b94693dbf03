#include "standin/service/service_logic.h"

#include <cstdint>
#include <optional>

namespace kvr::standin {
namespace {

ServiceAnswer TextOrFault(const std::optional<std::string>& text, const char* reason) {
    return text ? ServiceAnswer::OfText(*text) : ServiceAnswer::OfFault(FaultCode::Sender, reason);
}

ServiceAnswer Number(int64_t value) {
    return ServiceAnswer::OfNumber(value);
}
ServiceAnswer Text(std::string value) {
    return ServiceAnswer::OfText(std::move(value));
}

void AppendLittleEndian32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string AnnotateTable(const std::string& content, const ContentLibrary& library) {
    std::string out = "\n";
    for (const auto& c : SplitUtf8Chars(content)) out += c + "(" + library.Pinyin(c) + ")";
    return out;
}

ServiceLogic::ServiceLogic(AccountStore& store, const ContentLibrary& content, const ServiceConfig& config,
                           std::string baseAddress)
    : store_(store), content_(content), config_(config), baseAddress_(std::move(baseAddress)) {
    auto& s = store_;
    const auto& c = content_;
    const auto& cfg = config_;
    handlers_ = {
        // Account and points.
        {"CheckLogin", [this](const ServiceRequest& r) { return Login(r); }},
        {"GetUserInfo", [this](const ServiceRequest& r) { return UserInfo(r); }},
        {"UpdateUserInfo", [this](const ServiceRequest& r) { return UpdateUserInfo(r); }},
        {"UpdatePw",
         [&s](const ServiceRequest& r) {
             return Number(s.UpdatePassword(r.Text("userName"), r.Text("oldPw"), r.Text("newPw")));
         }},
        {"GetPoint", [&s](const ServiceRequest& r) { return Number(s.GetPoints(r.Text("name"))); }},
        {"ChargePoint",
         [&s](const ServiceRequest& r) { return Number(s.ChargePoint(r.Text("name"), r.Text("code"))); }},
        {"ChargePointHistory",
         [&s](const ServiceRequest& r) { return Text(s.ChargeHistory(r.Text("name"))); }},
        {"GetJifen", [&s](const ServiceRequest& r) { return Number(s.GetJifen(r.Text("name"))); }},
        {"GetJifenPointScale", [&cfg](const ServiceRequest&) { return Text(cfg.jifenPointScale); }},
        {"ExchangeJifenPoint",
         [&s, &cfg](const ServiceRequest& r) {
             const int64_t jifen = r.Number("jifen"), point = r.Number("point");
             const bool inRange = jifen > 0 && jifen <= INT32_MAX && point > 0 && point <= INT32_MAX;
             return Number(inRange ? s.ExchangeJifen(r.Text("name"), static_cast<int>(jifen),
                                                     static_cast<int>(point), cfg.jifenPointScale)
                                   : 0);
         }},
        {"ExchangeJifenPointHistory",
         [&s](const ServiceRequest& r) { return Text(s.ExchangeHistory(r.Text("username"))); }},
        {"GetYaoQingRule", [&cfg](const ServiceRequest&) { return Text(cfg.yaoQingRule); }},
        {"GetYaoQingLink", [&cfg](const ServiceRequest&) { return Text(cfg.yaoQingLink); }},
        {"GetMyExtendHistory",
         [&s](const ServiceRequest& r) { return Text(s.InvitationHistory(r.Text("userName"))); }},
        {"GetRewardContent", [&cfg](const ServiceRequest&) { return Text(cfg.rewardContent); }},
        {"GetMyRewardInfo",
         [&s](const ServiceRequest& r) { return Text(s.PendingReward(r.Text("userName"))); }},
        {"ExchangeMyReward",
         [&s](const ServiceRequest& r) { return Number(s.ClaimReward(r.Text("userName"), r.Text("id"))); }},
        {"GetOtherExchange",
         [&s](const ServiceRequest& r) { return Text(s.OtherExchanges(r.Text("name"))); }},
        {"GetRules", [&cfg](const ServiceRequest&) { return Text(cfg.rules); }},
        // Logs.
        {"SaveLogInfo",
         [&s](const ServiceRequest& r) {
             return Number(s.SaveUsageLog(r.Text("userName"), r.Text("type"), r.Text("content")));
         }},
        {"writePrintLog",
         [&s](const ServiceRequest& r) {
             const int64_t copies = r.Number("ncopy"), pages = r.Number("npage");
             if (copies < 0 || pages < 0 || copies > INT32_MAX || pages > INT32_MAX) return Number(0);
             return Number(
                 s.WritePrintLog({r.Text("id"), static_cast<int>(copies), static_cast<int>(pages),
                                  r.Text("ip"), r.Text("tag"), r.Text("printer"), r.Text("username")}));
         }},
        // The users' own character tables.
        {"RegisterZidingYi",
         [&s](const ServiceRequest& r) {
             return Text(s.SaveTable(r.Text("userName"), r.Text("title"), r.Text("content"), r.Text("type")));
         }},
        {"GetZDYResources",
         [&s](const ServiceRequest& r) { return Text(s.ListTables(r.Text("userName"), r.Text("type"))); }},
        {"GetZDYContent", [this](const ServiceRequest& r) { return TableContent(r); }},
        {"DeleteZDYResources",
         [&s](const ServiceRequest& r) {
             return Number(s.DeleteTables(r.Text("userName"), r.Text("idStr")));
         }},
        // Content.
        {"getNextOptions", [&c](const ServiceRequest& r) { return Text(c.NextOptions(r.Text("k"))); }},
        {"getResources", [&c](const ServiceRequest& r) { return Text(c.Resources(r.Text("rl"))); }},
        {"GetTitleType",
         [&c](const ServiceRequest& r) {
             return TextOrFault(c.TitleType(r.Text("id")), "no such resource");
         }},
        {"getContent",
         [&c](const ServiceRequest& r) { return TextOrFault(c.Content(r.Text("id")), "no such resource"); }},
        {"getDpi", [&c](const ServiceRequest& r) { return Text(c.ImgDpi(r.Text("id"))); }},
        {"GetPageMargin",
         [&c](const ServiceRequest& r) {
             return ServiceAnswer::OfNumbers(c.PageMargin(r.Text("id"), r.Text("type")));
         }},
        {"getTikaAndAnswerFns",
         [&c](const ServiceRequest& r) { return TextOrFault(c.Card(r.Text("tika")), "no such card"); }},
        {"getSysBinFile",
         [&c](const ServiceRequest& r) {
             const auto bytes = c.FileBytes(r.Text("filename"));
             return bytes ? ServiceAnswer::OfBytes(*bytes)
                          : ServiceAnswer::OfFault(FaultCode::Sender, "no such file");
         }},
        {"GetPartBinFile", [this](const ServiceRequest& r) { return PartOfFile(r); }},
        {"GetWebUrl",
         [this](const ServiceRequest& r) { return Text(content_.WebUrl(r.Text("key"), baseAddress_)); }},
        {"GetTip",
         [&c](const ServiceRequest& r) {
             return ServiceAnswer::OfTexts(c.Tip(r.Text("flag"), r.Text("version")));
         }},
        {"GetAD", [&c](const ServiceRequest&) { return Text(c.Ad()); }},
        {"GetZXCoordsByType",
         [&c](const ServiceRequest& r) { return Text(c.Coords(r.Text("str"), r.Text("type"), "lk")); }},
        {"GetMHCoordsByType",
         [&c](const ServiceRequest& r) { return Text(c.Coords(r.Text("str"), r.Text("type"), "mh")); }},
    };
}

ServiceAnswer ServiceLogic::Handle(const ServiceRequest& request) {
    const auto handler = handlers_.find(request.operation);
    if (handler == handlers_.end()) {
        return ServiceAnswer::OfFault(FaultCode::Sender, "operation not served: " + request.operation);
    }
    return handler->second(request);
}

ServiceAnswer ServiceLogic::Login(const ServiceRequest& request) {
    const int id = store_.CheckLogin(request.Text("name"), request.Text("pw"));
    return Text(id > 0 ? std::to_string(id) + "\t登录成功" : "0\t用户名或密码错误");
}

ServiceAnswer ServiceLogic::UserInfo(const ServiceRequest& request) {
    kvr::standin::UserInfo info;
    if (!store_.GetUserInfo(request.Text("userName"), info))
        return ServiceAnswer::OfFault(FaultCode::Sender, "no such user");
    // The sixth field once carried the password; it is never disclosed.
    return Text(info.realName + "\t" + info.email + "\t" + info.address + "\t" + info.postcode + "\t" +
                info.telephone + "\t\t" + info.invitationCode);
}

ServiceAnswer ServiceLogic::UpdateUserInfo(const ServiceRequest& request) {
    const kvr::standin::UserInfo info{request.Text("realName"),  request.Text("email"),
                                      request.Text("address"),   request.Text("postcode"),
                                      request.Text("telephone"), {}};
    return Number(store_.UpdateUserInfo(request.Text("userName"), info));
}

ServiceAnswer ServiceLogic::TableContent(const ServiceRequest& request) {
    std::string content;
    if (!store_.GetTable(request.Text("userName"), request.Text("id"), content)) {
        return ServiceAnswer::OfFault(FaultCode::Sender, "no such table");
    }
    return Text(AnnotateTable(content, content_));
}

ServiceAnswer ServiceLogic::PartOfFile(const ServiceRequest& request) {
    const int64_t offset = request.Number("offset"), length = request.Number("len");
    if (offset < 0 || length <= 0 || length > kMaxBlock)
        return ServiceAnswer::OfFault(FaultCode::Sender, "bad block");
    // Only the block is read: a large picture costs each request its block, not the whole file.
    const auto part = content_.FileRange(request.Text("inputFilename"), offset, length);
    if (!part) return ServiceAnswer::OfFault(FaultCode::Sender, "no such file or bad block");
    if (part->total > INT32_MAX) return ServiceAnswer::OfFault(FaultCode::Sender, "bad block");
    std::string answer;
    AppendLittleEndian32(answer, static_cast<uint32_t>(part->total));
    answer += part->bytes;
    return ServiceAnswer::OfBytes(std::move(answer));
}

}  // namespace kvr::standin
