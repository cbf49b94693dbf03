// The error the card runtime raises for a bad index or an unsupported value kind. It carries the
// runtime's own wide text; the exports catch it so it never leaves the library.
#pragma once
#include <exception>
#include <string>

namespace pelgrum {

class RuntimeError : public std::exception {
  public:
    explicit RuntimeError(std::wstring text);
    const std::wstring& Text() const { return text_; }
    const char* what() const noexcept override { return narrow_.c_str(); }

  private:
    std::wstring text_;
    std::string narrow_;
};

}  // namespace pelgrum
