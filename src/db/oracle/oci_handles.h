// The OCI handles one connection works with, and the one place where a failed OCI call becomes
// a db::Error carrying Oracle's message.
#pragma once

#include <chrono>

#include "db/oracle/oci_library.h"
#include "db/oracle/session_pool.h"

namespace db::oracle {

struct OciHandles {
  const OciLibrary* oci = nullptr;
  OCIEnv* env = nullptr;
  OCISvcCtx* svc = nullptr;
  OCIError* error = nullptr;
  bool lost = false;  // the last failure said the session is gone

  // The longest any round trip on the session may take from now on (0: none). Clients before
  // 18c lack the attribute; calls then run without a time limit.
  void SetCallTimeout(std::chrono::milliseconds limit) noexcept {
    oci::ub4 value = static_cast<oci::ub4>(limit.count());
    oci->AttrSet(svc, oci::kHtypeSvcCtx, &value, sizeof value, oci::kAttrCallTimeout, error);
  }
  void Check(oci::sword status) {
    if (status != oci::kSuccess && status != oci::kSuccessWithInfo) Fail();
  }
  [[noreturn]] void Fail() {
    int code = 0;
    std::string message = OciMessage(*oci, error, oci::kHtypeError, &code);
    if (IsConnectionLost(code)) lost = true;
    if (code == kCancelled) {
      // Broken by the server's stop (SessionPool::BreakAll): put the line back in order and
      // drop the session rather than lend it again.
      oci->Reset(svc, error);
      lost = true;
    }
    throw OciError(code, message);
  }
  static constexpr int kCancelled = 1013;
};

}  // namespace db::oracle
