// The error the translation passes throw; Translate() turns it into a positioned sql::Error.
#pragma once

#include <cstddef>
#include <string>

namespace sql {

struct TranslateError {
  size_t offset;
  std::string message;
};

[[noreturn]] inline void Fail(size_t offset, std::string message) {
  throw TranslateError{offset, std::move(message)};
}

}  // namespace sql
