// The one error type for input a device sent that the server cannot take: arguments out of
// their form, envelopes that do not rebuild, values that must be plain codes or numbers and are
// not. Its message is Portuguese, for the device to show; the remote layer answers it with
// HTTP 400 (the TCP transport carries only the message). Database and I/O failures are not
// input errors: they keep their own types and answer 500.
#pragma once

#include <stdexcept>
#include <string>

namespace base {

class InputError : public std::runtime_error {
 public:
  explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace base
