/*
 * Returns the fixed connection if set, else borrows once per call.
 */
#include "server/call_connection.h"

#include "infra/data_module.h"

namespace server {

db::Connection& CallConnection::Borrow() {
  if (fixed_) return *fixed_;
  if (!lease_) lease_ = dados_.ConnectionPool()->Borrow();
  return *lease_;
}

}  // namespace server
