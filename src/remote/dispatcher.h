// The contract between the transports and whatever serves the calls. The transports know
// nothing of the server class: they are handed a Dispatcher that finds methods by name and
// creates the per-session object the methods run on (see method_table.h for the template that
// derives both from a table of member-function pointers).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "remote/argument.h"

namespace remote {

enum class ReplyKind {
  kJson,   // application/json
  kBytes,  // a raw stream result: application/octet-stream
};

struct Reply {
  int status = 200;
  ReplyKind kind = ReplyKind::kJson;
  std::string body;
};

struct CallOptions {
  // Stream results travel as a JSON array of byte values (HTTP "json=true", always over TCP).
  bool stream_as_json = false;
};

// The object a session's calls run on; created by the dispatcher on the session's first call and
// destroyed when the session ends.
class Instance {
 public:
  virtual ~Instance() = default;
};

// Hands a method the object of its session once the call's arguments have been decoded, creating
// it on first use: a call refused for its arguments neither begins a session nor creates one.
class InstanceSource {
 public:
  virtual Instance& Get() = 0;

 protected:
  ~InstanceSource() = default;
};

// A source for an object that already exists.
class ExistingInstance final : public InstanceSource {
 public:
  explicit ExistingInstance(Instance& instance) : instance_(instance) {}
  Instance& Get() override { return instance_; }

 private:
  Instance& instance_;
};

// Whether a method may wait (on the database, a file, a lock). One that cannot (a computation
// on its arguments alone) runs on the network thread when its session is idle and already has
// its object, without handing the call to a worker and the reply back.
enum class Blocking { kMayBlock, kCannotBlock };

class Method {
 public:
  virtual ~Method() = default;
  virtual std::string_view name() const = 0;
  virtual Blocking blocking() const { return Blocking::kMayBlock; }
  // The kinds of the parameters in order ("text", "integer", "in/out integer", "boolean",
  // "json"), for the people who read the catalogue; empty when unknown.
  virtual std::vector<std::string_view> parameter_kinds() const { return {}; }
  // Decodes `arguments`, then runs the method on the object `instance` gives and writes
  // {"result":[...]} (or the raw stream) into `reply`. Throws CallError for arguments that do not
  // fit (before asking `instance`); whatever the source or the method throws passes through.
  virtual void Invoke(InstanceSource& instance, Arguments& arguments, const CallOptions& options,
                      Reply& reply) const = 0;
};

// Thread-safe: Find() and CreateInstance() are called from any thread.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  // nullptr when no method has this name.
  virtual const Method* Find(std::string_view name) const = 0;
  virtual std::unique_ptr<Instance> CreateInstance() const = 0;
  // Every method once, in catalogue order (for metrics and the status page); may be empty.
  virtual std::vector<const Method*> Methods() const { return {}; }
};

}  // namespace remote
