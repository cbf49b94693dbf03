// One service call as the stand-in sees it, apart from the wire: the operation's request fields and the
// value or fault it answers with. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kvr::standin {

struct ServiceRequest {
    std::string operation;
    std::map<std::string, std::string> texts;  // a field left out of the request is absent
    std::map<std::string, int64_t> numbers;

    // The field's text, empty when absent.
    const std::string& Text(const std::string& name) const {
        static const std::string kEmpty;
        const auto found = texts.find(name);
        return found != texts.end() ? found->second : kEmpty;
    }
    int64_t Number(const std::string& name) const {
        const auto found = numbers.find(name);
        return found != numbers.end() ? found->second : 0;
    }
};

// The SOAP 1.2 fault codes a fault answer may carry.
enum class FaultCode { Sender, Receiver, MustUnderstand, VersionMismatch, Other };

struct ServiceAnswer {
    enum class Kind { Text, Number, Numbers, Texts, Bytes, Fault };
    Kind kind = Kind::Text;
    std::string text;  // Text; Bytes holds its bytes here; Fault its reason
    int64_t number = 0;
    std::vector<int> numbers;
    std::vector<std::string> texts;
    FaultCode fault = FaultCode::Receiver;

    static ServiceAnswer OfText(std::string value) {
        return Make(Kind::Text, [&](ServiceAnswer& a) { a.text = std::move(value); });
    }
    static ServiceAnswer OfNumber(int64_t value) {
        return Make(Kind::Number, [&](ServiceAnswer& a) { a.number = value; });
    }
    static ServiceAnswer OfNumbers(std::vector<int> values) {
        return Make(Kind::Numbers, [&](ServiceAnswer& a) { a.numbers = std::move(values); });
    }
    static ServiceAnswer OfTexts(std::vector<std::string> values) {
        return Make(Kind::Texts, [&](ServiceAnswer& a) { a.texts = std::move(values); });
    }
    static ServiceAnswer OfBytes(std::string bytes) {
        return Make(Kind::Bytes, [&](ServiceAnswer& a) { a.text = std::move(bytes); });
    }
    static ServiceAnswer OfFault(FaultCode code, std::string reason) {
        return Make(Kind::Fault, [&](ServiceAnswer& a) {
            a.fault = code;
            a.text = std::move(reason);
        });
    }

  private:
    template <typename Fill>
    static ServiceAnswer Make(Kind kind, Fill fill) {
        ServiceAnswer answer;
        answer.kind = kind;
        fill(answer);
        return answer;
    }
};

}  // namespace kvr::standin
