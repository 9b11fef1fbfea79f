// The OCI handles one connection works with, and the one place where a failed OCI call becomes
// a db::Error carrying Oracle's message.
#pragma once

#include "db/oracle/oci_library.h"
#include "db/oracle/session_pool.h"

namespace db::oracle {

struct OciHandles {
  const OciLibrary* oci = nullptr;
  OCIEnv* env = nullptr;
  OCISvcCtx* svc = nullptr;
  OCIError* error = nullptr;
  bool lost = false;  // the last failure said the session is gone

  void Check(oci::sword status) {
    if (status != oci::kSuccess && status != oci::kSuccessWithInfo) Fail();
  }
  [[noreturn]] void Fail() {
    int code = 0;
    std::string message = OciMessage(*oci, error, oci::kHtypeError, &code);
    if (IsConnectionLost(code)) lost = true;
    throw OciError(code, message);
  }
};

}  // namespace db::oracle
