// The part of the Oracle Call Interface this driver uses, declared from Oracle's published OCI
// reference: opaque handle types, the constants we pass or compare, and the C signatures of the
// functions, as pointer types filled by OciLibrary at run time. No Oracle header is needed to
// build the server; the client library is found only when an Oracle database is configured.
//
// Widths follow Oracle's portable types: ub1/ub2/ub4 are unsigned 8/16/32-bit, sb2/sb4 signed,
// sword an int, oraub8 an unsigned 64-bit integer, OraText an unsigned char.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Left incomplete: the driver only stores these as pointers and passes them back to the client
// library, so no layout is needed. OCIEnv is the environment that other handles are allocated
// under; OracleConnection::Open allocates its error handle from the pool's env.
struct OCIEnv;
// A failed call leaves its error record here. OciHandles::Fail reads the code and message from it
// through OciMessage.
struct OCIError;
// A session's service context. Statements, commits, rollbacks and pings go through it, and
// OciHandles::SetCallTimeout sets its time limit.
struct OCISvcCtx;
// A prepared statement. OCIBind and OCIDefine tie its placeholders and its result columns to
// buffers.
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIAuthInfo;
// The session pool that OCISessionGet draws service contexts from; OCIAuthInfo carries the
// credentials of such a request.
struct OCISPool;
struct OCIParam;
// Points at a CLOB or BLOB value; OCILobGetLength2 and OCILobRead2 take it.
struct OCILobLocator;
struct OCISnapshot;

}  // extern "C"

namespace db::oracle::oci {

using ub1 = uint8_t;
using ub2 = uint16_t;
using ub4 = uint32_t;
using sb2 = int16_t;
using sb4 = int32_t;
using sword = int;
using oraub8 = uint64_t;
using OraText = unsigned char;
using boolean = int;

// Return codes.
inline constexpr sword kSuccess = 0;
// OciHandles::Check accepts this like kSuccess, so a warning never throws there. The direct
// comparisons with kSuccess elsewhere (HandleAlloc in OracleConnection::Open, Ping, TransRollback)
// count it as a failure.
inline constexpr sword kSuccessWithInfo = 1;
// Returned when a fetch finds no more rows.
inline constexpr sword kNoData = 100;
// Any status other than kSuccess or kSuccessWithInfo makes OciHandles::Check call Fail, which
// reads the error handle.
inline constexpr sword kError = -1;
inline constexpr sword kInvalidHandle = -2;

// Modes of environment creation, statement preparation and execution.
inline constexpr ub4 kDefault = 0x00;
// Lets one environment be called from several threads.
inline constexpr ub4 kThreaded = 0x01;
// The language argument of OCIStmtPrepare2. Its value equals kThreaded, but the two go to
// different parameters.
inline constexpr ub4 kNtvSyntax = 1;
// An execute mode that describes a query's columns without running it.
inline constexpr ub4 kDescribeOnly = 0x10;
// An execute mode that commits when the statement succeeds.
inline constexpr ub4 kCommitOnSuccess = 0x20;
// The orientation argument of OCIStmtFetch2, a ub2 unlike the ub4 modes.
inline constexpr ub2 kFetchNext = 0x02;
// A define mode under which column data arrives through the callback given to OCIDefineDynamic.
inline constexpr ub4 kDynamicFetch = 0x02;

// Pieces of a piecewise fetch, and what a define callback answers to go on.
inline constexpr ub1 kFirstPiece = 1;
inline constexpr ub1 kNextPiece = 2;
// Returned by an OCICallbackDefine so that the fetch goes on.
inline constexpr sb4 kContinue = -24200;

// Handle and descriptor types.
inline constexpr ub4 kHtypeEnv = 1;
// The type argument of HandleAlloc and HandleFree. A handle is freed with the type it was
// allocated with, as OracleConnection does with kHtypeError.
inline constexpr ub4 kHtypeError = 2;
inline constexpr ub4 kHtypeSvcCtx = 3;
inline constexpr ub4 kHtypeStmt = 4;
inline constexpr ub4 kHtypeAuthInfo = 9;
inline constexpr ub4 kHtypeSPool = 27;
// Descriptor types, which go to DescriptorAlloc and DescriptorFree rather than to the handle
// functions.
inline constexpr ub4 kDtypeLob = 50;
inline constexpr ub4 kDtypeParam = 53;

// Attributes.
inline constexpr ub4 kAttrDataSize = 1;
inline constexpr ub4 kAttrDataType = 2;
inline constexpr ub4 kAttrName = 4;
inline constexpr ub4 kAttrPrecision = 5;
// The session handle that a service context holds.
inline constexpr ub4 kAttrSession = 7;
inline constexpr ub4 kAttrScale = 6;
// For a statement that changes rows, how many it changed.
inline constexpr ub4 kAttrRowCount = 9;
// Set from DriverOptions::prefetch_rows.
inline constexpr ub4 kAttrPrefetchRows = 11;
inline constexpr ub4 kAttrParamCount = 18;
inline constexpr ub4 kAttrUsername = 22;
inline constexpr ub4 kAttrPassword = 23;
// Read after preparing and compared with kStmtSelect to tell a query from other statements.
inline constexpr ub4 kAttrStmtType = 24;
// The per-session statement cache size, set from DriverOptions::statement_cache.
inline constexpr ub4 kAttrStmtCacheSize = 176;
inline constexpr ub4 kAttrCharSize = 286;
// Pool attributes: how long a session may stay idle, how a request waits when every session is
// busy, and how many sessions are busy or open.
inline constexpr ub4 kAttrSpoolTimeout = 308;
inline constexpr ub4 kAttrSpoolGetMode = 309;
inline constexpr ub4 kAttrSpoolBusyCount = 310;
inline constexpr ub4 kAttrSpoolOpenCount = 311;
inline constexpr ub4 kAttrSpoolStmtCacheSize = 208;
// How long a timed-wait request waits for a free session, set from DriverOptions::pool_wait.
inline constexpr ub4 kAttrSpoolWaitTimeout = 506;
// OciHandles::SetCallTimeout sets this on the service context as a ub4 of milliseconds, where 0
// means no limit. The AttrSet status is not checked, so on a client without the attribute calls
// run unbounded.
inline constexpr ub4 kAttrCallTimeout = 531;

// Statement types (kAttrStmtType).
inline constexpr ub2 kStmtSelect = 1;

// Session pool: get modes, creation and release modes.
inline constexpr ub1 kSpoolGetTimedWait = 3;
// Pool creation modes: every session of one user, and a statement cache per session.
inline constexpr ub4 kSpcHomogeneous = 0x0002;
inline constexpr ub4 kSpcStmtCache = 0x0004;
// Destroys the pool even while some of its sessions are in use.
inline constexpr ub4 kSpdForce = 0x0001;
// OCISessionGet modes: draw the session from a pool, and use its statement cache.
inline constexpr ub4 kSessGetSpool = 0x0001;
inline constexpr ub4 kSessGetStmtCache = 0x0004;
// Release modes: close the session instead of returning it to the pool, and store the tag passed
// with the release as the session's new tag.
inline constexpr ub4 kSessRlsDropSess = 0x0001;
inline constexpr ub4 kSessRlsRetag = 0x0002;

// External data types.
inline constexpr ub2 kSqltChr = 1;
inline constexpr ub2 kSqltNum = 2;
inline constexpr ub2 kSqltInt = 3;
inline constexpr ub2 kSqltFlt = 4;
inline constexpr ub2 kSqltStr = 5;
// NUMBER in Oracle's own internal form, preceded by a length byte.
inline constexpr ub2 kSqltVnu = 6;
inline constexpr ub2 kSqltLng = 8;
inline constexpr ub2 kSqltVcs = 9;
inline constexpr ub2 kSqltDat = 12;
inline constexpr ub2 kSqltBfloat = 21;
inline constexpr ub2 kSqltBdouble = 22;
inline constexpr ub2 kSqltBin = 23;
inline constexpr ub2 kSqltLbi = 24;
inline constexpr ub2 kSqltAfc = 96;
inline constexpr ub2 kSqltIbfloat = 100;
inline constexpr ub2 kSqltIbdouble = 101;
// LOB locators; their values are read with OCILobGetLength2 and OCILobRead2.
inline constexpr ub2 kSqltClob = 112;
inline constexpr ub2 kSqltBlob = 113;
inline constexpr ub2 kSqltDate = 184;
inline constexpr ub2 kSqltTimestamp = 187;
inline constexpr ub2 kSqltTimestampTz = 188;
inline constexpr ub2 kSqltTimestampLtz = 232;

// Character sets by Oracle id: AL32UTF8 is what our side speaks.
inline constexpr ub2 kCharsetAl32Utf8 = 873;
// The piece argument of OCILobRead2 for a read done in a single call.
inline constexpr ub1 kOnePiece = 0;

using OCIEnvNlsCreateFn = sword (*)(OCIEnv** envhpp, ub4 mode, void* ctxp,
                                    void* (*malocfp)(void*, size_t),
                                    void* (*ralocfp)(void*, void*, size_t),
                                    void (*mfreefp)(void*, void*), size_t xtramem_sz,
                                    void** usrmempp, ub2 charset, ub2 ncharset);
using OCIHandleAllocFn = sword (*)(const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz,
                                   void** usrmempp);
using OCIHandleFreeFn = sword (*)(void* hndlp, ub4 type);
using OCIDescriptorAllocFn = sword (*)(const void* parenth, void** descpp, ub4 type,
                                       size_t xtramem_sz, void** usrmempp);
using OCIDescriptorFreeFn = sword (*)(void* descp, ub4 type);
using OCIAttrSetFn = sword (*)(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size,
                               ub4 attrtype, OCIError* errhp);
using OCIAttrGetFn = sword (*)(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep,
                               ub4 attrtype, OCIError* errhp);
using OCIErrorGetFn = sword (*)(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep,
                                OraText* bufp, ub4 bufsiz, ub4 type);
using OCISessionPoolCreateFn = sword (*)(OCIEnv* envhp, OCIError* errhp, OCISPool* spoolhp,
                                         OraText** poolName, ub4* poolNameLen,
                                         const OraText* connStr, ub4 connStrLen, ub4 sessMin,
                                         ub4 sessMax, ub4 sessIncr, OraText* userid, ub4 useridLen,
                                         OraText* password, ub4 passwordLen, ub4 mode);
using OCISessionPoolDestroyFn = sword (*)(OCISPool* spoolhp, OCIError* errhp, ub4 mode);
using OCISessionGetFn = sword (*)(OCIEnv* envhp, OCIError* errhp, OCISvcCtx** svchp,
                                  OCIAuthInfo* authhp, OraText* poolName, ub4 poolName_len,
                                  const OraText* tagInfo, ub4 tagInfo_len, OraText** retTagInfo,
                                  ub4* retTagInfo_len, boolean* found, ub4 mode);
using OCISessionReleaseFn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OraText* tag, ub4 tag_len,
                                      ub4 mode);
using OCIStmtPrepare2Fn = sword (*)(OCISvcCtx* svchp, OCIStmt** stmtp, OCIError* errhp,
                                    const OraText* stmt, ub4 stmt_len, const OraText* key,
                                    ub4 key_len, ub4 language, ub4 mode);
using OCIStmtReleaseFn = sword (*)(OCIStmt* stmtp, OCIError* errhp, const OraText* key, ub4 key_len,
                                   ub4 mode);
using OCIStmtExecuteFn = sword (*)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters,
                                   ub4 rowoff, const OCISnapshot* snap_in, OCISnapshot* snap_out,
                                   ub4 mode);
using OCIStmtFetch2Fn = sword (*)(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation,
                                  sb4 scrollOffset, ub4 mode);
using OCIBindByPosFn = sword (*)(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, ub4 position,
                                 void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp,
                                 ub2* rcodep, ub4 maxarr_len, ub4* curelep, ub4 mode);
using OCIBindByNameFn = sword (*)(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                  const OraText* placeholder, sb4 placeh_len, void* valuep,
                                  sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep,
                                  ub4 maxarr_len, ub4* curelep, ub4 mode);
using OCIDefineByPosFn = sword (*)(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp, ub4 position,
                                   void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* rlenp,
                                   ub2* rcodep, ub4 mode);
using OCIParamGetFn = sword (*)(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp,
                                ub4 pos);
using OCITransCommitFn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
using OCITransRollbackFn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
using OCILobGetLength2Fn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                     oraub8* lenp);
using OCILobRead2Fn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                oraub8* byte_amtp, oraub8* char_amtp, oraub8 offset, void* bufp,
                                oraub8 bufl, ub1 piece, void* ctxp, void* cbfp, ub2 csid,
                                ub1 csfrm);
using OCIPingFn = sword (*)(OCISvcCtx* svchp, OCIError* errhp, ub4 mode);
using OCIBreakFn = sword (*)(void* hndlp, OCIError* errhp);
using OCIResetFn = sword (*)(void* hndlp, OCIError* errhp);
using OCICallbackDefine = sb4 (*)(void* octxp, OCIDefine* defnp, ub4 iter, void** bufpp,
                                  ub4** alenp, ub1* piecep, void** indp, ub2** rcodep);
using OCIDefineDynamicFn = sword (*)(OCIDefine* defnp, OCIError* errhp, void* octxp,
                                     OCICallbackDefine ocbfp);

}  // namespace db::oracle::oci
