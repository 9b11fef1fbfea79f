// The Oracle client library, loaded with dlopen when the first Oracle connection opens, and the
// OCI entry points the driver calls, resolved once. The server starts and serves the embedded
// engine on machines without an Oracle client; only an Oracle database text needs the library.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/oracle/oci_api.h"

namespace db::oracle {

// The library names tried in order when no path is configured: the unversioned link an
// Instant Client installation makes, then the versioned names of recent releases.
std::vector<std::string> DefaultClientLibraryNames();

// Resolved entry points of one loaded client library. Thread-safe once loaded (read only).
struct OciLibrary {
  std::string path;  // what dlopen was given
  oci::OCIEnvNlsCreateFn EnvNlsCreate = nullptr;
  oci::OCIHandleAllocFn HandleAlloc = nullptr;
  oci::OCIHandleFreeFn HandleFree = nullptr;
  oci::OCIDescriptorAllocFn DescriptorAlloc = nullptr;
  oci::OCIDescriptorFreeFn DescriptorFree = nullptr;
  oci::OCIAttrSetFn AttrSet = nullptr;
  oci::OCIAttrGetFn AttrGet = nullptr;
  oci::OCIErrorGetFn ErrorGet = nullptr;
  oci::OCISessionPoolCreateFn SessionPoolCreate = nullptr;
  oci::OCISessionPoolDestroyFn SessionPoolDestroy = nullptr;
  oci::OCISessionGetFn SessionGet = nullptr;
  oci::OCISessionReleaseFn SessionRelease = nullptr;
  oci::OCIStmtPrepare2Fn StmtPrepare2 = nullptr;
  oci::OCIStmtReleaseFn StmtRelease = nullptr;
  oci::OCIStmtExecuteFn StmtExecute = nullptr;
  oci::OCIStmtFetch2Fn StmtFetch2 = nullptr;
  oci::OCIBindByPosFn BindByPos = nullptr;
  oci::OCIBindByNameFn BindByName = nullptr;
  oci::OCIDefineByPosFn DefineByPos = nullptr;
  oci::OCIParamGetFn ParamGet = nullptr;
  oci::OCITransCommitFn TransCommit = nullptr;
  oci::OCITransRollbackFn TransRollback = nullptr;
  oci::OCILobGetLength2Fn LobGetLength2 = nullptr;
  oci::OCILobRead2Fn LobRead2 = nullptr;
  oci::OCIPingFn Ping = nullptr;
  oci::OCIBreakFn Break = nullptr;
  oci::OCIResetFn Reset = nullptr;
  oci::OCIDefineDynamicFn DefineDynamic = nullptr;

  // Loads `configured_path`, or the first of DefaultClientLibraryNames() that loads. The library
  // stays loaded for the life of the process (the client keeps threads of its own). Throws
  // db::Error (kConnection) naming every file tried, why, and how to install the client.
  static std::shared_ptr<const OciLibrary> Load(const std::string& configured_path);
};

}  // namespace db::oracle
