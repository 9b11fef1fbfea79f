// The failure of one call that the transport answers with {"error": message} and the status
// it carries (a malformed request, an unknown method, arguments that do not fit).
#pragma once

#include <stdexcept>
#include <string>

namespace remote {

// HTTP status codes the transports answer with; the TCP transport carries only the message.
enum class Status {
  kOk = 200,
  kBadRequest = 400,        // malformed path, body that is not JSON, arguments that do not
                            // fit, base::InputError raised by a method
  kUnauthorized = 401,      // credentials missing or wrong (authentication on)
  kSessionExpired = 403,    // {"SessionExpired":"Session has expired"}
  kNotFound = 404,          // unknown path or method
  kMethodNotAllowed = 405,  // a verb other than GET, POST, PUT, DELETE
  kPayloadTooLarge = 413,   // body over the limit
  kTooManyRequests = 429,   // the client's address is held off after failed credentials
  kHeaderTooLarge = 431,    // request head over the limit
  kMethodFailed = 500,      // the method raised an error; its message is the "error"
  kUnavailable = 503,       // session or connection limit reached, server stopping
};

class CallError : public std::runtime_error {
 public:
  CallError(Status status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  Status status() const noexcept { return status_; }

 private:
  Status status_;
};

}  // namespace remote
