// The driver-neutral database interface. A Connection is used by one thread at a time; the
// server gives every session its own. This header is the contract between the server and the
// drivers (sqlite now, Oracle OCI later); drivers live in sub-folders named after the engine.
#pragma once

#include <memory>
#include <string>

namespace db {

// The account a connection opens with. `database` chooses the engine: "sqlite:<path>" is the
// embedded ERP file, anything else is an Oracle TNS name.
struct Account {
  std::string user;
  std::string password;
  std::string database;
};

class Connection {
 public:
  virtual ~Connection() = default;

  // Opens with `account`, closing any open session first. Throws db::Error on failure.
  virtual void Open(const Account& account) = 0;
  virtual void Close() noexcept = 0;
  virtual bool IsConnected() const noexcept = 0;
};

// A closed connection whose engine is chosen when Open() sees the account's database text.
std::unique_ptr<Connection> NewConnection();

}  // namespace db
