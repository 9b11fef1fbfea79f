/*
 * Opens the Oracle client library with dlopen and fills an OciLibrary with the addresses of the
 * OCI functions the driver calls. Load tries the configured path, or else each default name in
 * turn, and stops at the first that opens; when none opens it throws db::Error (kConnection)
 * listing each failure. It then resolves every symbol through Resolve, which gathers the names of
 * all absent ones, so a single error lists every missing function. The result is shared and read
 * only afterwards.
 */
#include "db/oracle/oci_library.h"

#include <dlfcn.h>

#include "db/error.h"

namespace db::oracle {
namespace {

// Stores the address of `name` in `out` as the function pointer type Fn. The cast checks nothing,
// so each signature in oci_api.h must match the library's own. On a miss the name is added to
// `missing`: misses of A and then B leave "A, B".
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& out, std::string& missing) {
  out = reinterpret_cast<Fn>(dlsym(handle, name));
  if (!out) missing += (missing.empty() ? "" : ", ") + std::string(name);
  return out != nullptr;
}

}  // namespace

// Tried in this order, and the first one that dlopen accepts is kept.
std::vector<std::string> DefaultClientLibraryNames() {
  return {"libclntsh.so",      "libclntsh.so.23.1", "libclntsh.so.21.1",
          "libclntsh.so.19.1", "libclntsh.so.18.1", "libclntsh.so.12.1"};
}

std::shared_ptr<const OciLibrary> OciLibrary::Load(const std::string& configured_path) {
  // A configured path is tried alone; the default names are used only when no path is configured.
  std::vector<std::string> candidates =
      configured_path.empty() ? DefaultClientLibraryNames() : std::vector{configured_path};
  std::string tried;
  void* handle = nullptr;
  std::string loaded;
  for (const std::string& name : candidates) {
    // RTLD_NODELETE: the client library starts threads and registers handlers of its own, so
    // it is never unloaded once loaded.
    handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle) {
      loaded = name;
      break;
    }
    // dlerror() names the file itself.
    const char* why = dlerror();
    // dlerror returns the latest message and clears it. With no message, the name and "not found"
    // are recorded instead. Two failures read "first; second".
    tried += (tried.empty() ? "" : "; ") + (why ? std::string(why) : name + ": not found");
  }
  if (!handle) {
    // One line: it is logged after "Erro ao conectar: ".
    throw Error(ErrorCategory::kConnection,
                "Oracle driver not available: the Oracle client library could not be loaded (" +
                    tried +
                    "). Install Oracle Instant Client (Basic or Basic Light, 19c or later) and "
                    "register its folder with ldconfig, or name the library's full path in the "
                    "setting ORACLE_BIBLIOTECA of section [SERVIDOR] (docs/deployment-oracle.md).");
  }
  auto lib = std::make_shared<OciLibrary>();
  lib->path = loaded;
  std::string missing;
  // Every lookup runs even after a miss, so one error names all absent functions rather than only
  // the first.
  Resolve(handle, "OCIEnvNlsCreate", lib->EnvNlsCreate, missing);
  Resolve(handle, "OCIHandleAlloc", lib->HandleAlloc, missing);
  Resolve(handle, "OCIHandleFree", lib->HandleFree, missing);
  Resolve(handle, "OCIDescriptorAlloc", lib->DescriptorAlloc, missing);
  Resolve(handle, "OCIDescriptorFree", lib->DescriptorFree, missing);
  Resolve(handle, "OCIAttrSet", lib->AttrSet, missing);
  Resolve(handle, "OCIAttrGet", lib->AttrGet, missing);
  Resolve(handle, "OCIErrorGet", lib->ErrorGet, missing);
  Resolve(handle, "OCISessionPoolCreate", lib->SessionPoolCreate, missing);
  Resolve(handle, "OCISessionPoolDestroy", lib->SessionPoolDestroy, missing);
  Resolve(handle, "OCISessionGet", lib->SessionGet, missing);
  Resolve(handle, "OCISessionRelease", lib->SessionRelease, missing);
  Resolve(handle, "OCIStmtPrepare2", lib->StmtPrepare2, missing);
  Resolve(handle, "OCIStmtRelease", lib->StmtRelease, missing);
  Resolve(handle, "OCIStmtExecute", lib->StmtExecute, missing);
  Resolve(handle, "OCIStmtFetch2", lib->StmtFetch2, missing);
  Resolve(handle, "OCIBindByPos", lib->BindByPos, missing);
  Resolve(handle, "OCIBindByName", lib->BindByName, missing);
  Resolve(handle, "OCIDefineByPos", lib->DefineByPos, missing);
  Resolve(handle, "OCIParamGet", lib->ParamGet, missing);
  Resolve(handle, "OCITransCommit", lib->TransCommit, missing);
  Resolve(handle, "OCITransRollback", lib->TransRollback, missing);
  Resolve(handle, "OCILobGetLength2", lib->LobGetLength2, missing);
  Resolve(handle, "OCILobRead2", lib->LobRead2, missing);
  Resolve(handle, "OCIPing", lib->Ping, missing);
  Resolve(handle, "OCIBreak", lib->Break, missing);
  Resolve(handle, "OCIReset", lib->Reset, missing);
  Resolve(handle, "OCIDefineDynamic", lib->DefineDynamic, missing);
  // Any single missing entry point rejects the whole library, even one that the driver rarely
  // calls.
  if (!missing.empty()) {
    throw Error(ErrorCategory::kConnection, "Oracle driver not available: " + loaded +
                                                " lacks OCI functions this server needs (" +
                                                missing +
                                                "); install Oracle Instant Client 19c or later.");
  }
  return lib;
}

}  // namespace db::oracle
