#include "cardgen/runtime/runtime_error.h"

#include "platform/text/text_codec.h"

namespace pelgrum {

RuntimeError::RuntimeError(std::wstring text) : text_(std::move(text)), narrow_(kvr::WideToUtf8(text_)) {}

}  // namespace pelgrum
