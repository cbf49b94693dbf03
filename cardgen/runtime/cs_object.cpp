#include "cardgen/runtime/cs_object.h"

#include <cmath>

#include "cardgen/runtime/cs_math.h"
#include "cardgen/runtime/runtime_error.h"

namespace pelgrum {

namespace {

const wchar_t kIndexError[] = L"a exception in ArrayList::[]: index invalid.";

}  // namespace

object::object(const object& other)
    : intValue_(other.intValue_),
      longValue_(other.longValue_),
      realValue_(other.realValue_),
      text_(other.text_),
      list_(other.m_type == kList && other.list_ ? std::make_unique<ArrayList>(*other.list_) : nullptr),
      m_type(other.m_type) {}

object& object::operator=(const object& other) {
    if (this != &other) {
        object copy(other);
        *this = std::move(copy);
    }
    return *this;
}

object::~object() = default;

object object::FromInt(int32_t value) {
    object result;
    result.m_type = kInt;
    result.intValue_ = value;
    return result;
}

object object::FromInt64(int64_t value) {
    object result;
    result.m_type = kInt64;
    result.longValue_ = value;
    return result;
}

object object::FromDouble(double value) {
    object result;
    result.m_type = kDouble;
    result.realValue_ = value;
    return result;
}

object object::FromString(std::wstring value) {
    object result;
    result.m_type = kString;
    result.text_ = std::move(value);
    return result;
}

object object::FromList(const ArrayList& list) {
    object result;
    result.m_type = kList;
    result.list_ = std::make_unique<ArrayList>(list);
    return result;
}

void object::AssignInt(int32_t value) {
    *this = FromInt(value);
}

void object::AssignString(std::wstring value) {
    *this = FromString(std::move(value));
}

std::wstring object::ToString() const {
    switch (m_type) {
        case kEmpty:
            return std::wstring();
        case kInt:
            return std::to_wstring(intValue_);
        case kInt64:
            return std::to_wstring(longValue_);
        case kString:
            return StripWhiteSpace(text_);
        case kDouble:
            return StripWhiteSpace(CSConverter::DoubleToString(realValue_));
        default:
            throw RuntimeError(L"exception in object::ToString : m_type is not supported");
    }
}

int32_t object::ToInt() const {
    switch (m_type) {
        case kInt:
            return intValue_;
        case kString:
            return ParseLeadingInt(text_);
        case kDouble:
            return CSMath::RoundToInt(realValue_);
        default:
            throw RuntimeError(L"a exception in object::ToInt: m_type is not supported.");
    }
}

double object::ToDouble() const {
    switch (m_type) {
        case kInt:
            return intValue_;
        case kString:
            return ParseLeadingDouble(text_);
        case kDouble:
            return realValue_;
        default:
            throw RuntimeError(L"a exception in object::ToDouble: m_type is not supported.");
    }
}

bool object::Equals(const object& other) const {
    if (m_type != other.m_type) return false;
    switch (m_type) {
        case kEmpty:
            return true;
        case kInt:
            return intValue_ == other.intValue_;
        case kDouble:
            return std::fabs(realValue_ - other.realValue_) < 1e-7;
        case kString:
            return text_ == other.text_;
        default:
            return false;
    }
}

ArrayList::~ArrayList() = default;

std::unique_ptr<ArrayList> ArrayList::Clone() const {
    return std::make_unique<ArrayList>(*this);
}

object& ArrayList::operator[](int32_t index) {
    if (index < 0 || index >= Count()) throw RuntimeError(kIndexError);
    return items_[static_cast<size_t>(index)];
}

const object& ArrayList::operator[](int32_t index) const {
    if (index < 0 || index >= Count()) throw RuntimeError(kIndexError);
    return items_[static_cast<size_t>(index)];
}

void ArrayList::Add(const object& value) {
    items_.push_back(value);
}

void ArrayList::AddString(std::wstring text) {
    items_.push_back(object::FromString(std::move(text)));
}

void ArrayList::Insert(int32_t index, const object& value) {
    if (index < 0 || index > Count()) throw RuntimeError(kIndexError);
    items_.insert(items_.begin() + index, value);
}

void ArrayList::InsertString(int32_t index, std::wstring text) {
    Insert(index, object::FromString(std::move(text)));
}

void ArrayList::Remove(int32_t index, int32_t count) {
    if (index < 0 || index >= Count() || count < 0 || static_cast<int64_t>(index) + count > Count())
        throw RuntimeError(L"a exception in ArrayList::Remove: index invalid.");
    items_.erase(items_.begin() + index, items_.begin() + index + count);
}

void ArrayList::RemoveAt(int32_t index) {
    if (index < 0 || index >= Count())
        throw RuntimeError(L"a exception in ArrayList::RemoveAt: index invalid.");
    items_.erase(items_.begin() + index);
}

bool ArrayList::Contains(const object& value) const {
    return IndexOf(value) >= 0;
}

int32_t ArrayList::IndexOf(const object& value) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Equals(value)) return static_cast<int32_t>(i);
    return -1;
}

void ArrayListSelfTest() {
    auto outer = std::make_unique<ArrayList>();
    auto first = std::make_unique<ArrayList>();
    auto second = std::make_unique<ArrayList>();
    first->AddString(L"a");
    first->AddString(L"b");
    outer->Add(object::FromList(*first));
    outer->Add(object::FromList(*second));
    (void)(*outer)[0].List();
    (void)(*outer)[1].List();
}

}  // namespace pelgrum
