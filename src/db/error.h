// The one error type of the database layer: the database's own message and a category.
#pragma once

#include <stdexcept>
#include <string>

namespace db {

enum class ErrorCategory {
  kConnection,        // not connected, connection lost, driver not available, login refused
  kInvalidStatement,  // syntax, unknown table or column, type errors
  kConstraint,        // unique, not null, foreign key
  kNoData,            // a look-up that must find a row found none
  kOther,
};

class Error : public std::runtime_error {
 public:
  Error(ErrorCategory category, const std::string& message)
      : std::runtime_error(message), category_(category) {}
  ErrorCategory category() const noexcept { return category_; }

 private:
  ErrorCategory category_;
};

}  // namespace db
