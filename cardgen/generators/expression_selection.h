// The arithmetic question ("算式"): the template's operation (text 2), number type (text 1) and kind
// text lead through a fixed selection to one expression generator.
#pragma once
#include <memory>

#include "cardgen/library/library_records.h"
#include "cardgen/runtime/cs_object.h"

namespace pelgrum {

// The expression list of the generator the template selects, or null when integer 4 < 2, a text
// names nothing, or the generator fails.
std::unique_ptr<ArrayList> GenerateExpression(const QuestionTemplate& t);

}  // namespace pelgrum
