// One statement on an Oracle session: prepared through the session's statement cache, its bind
// values held in buffers that live as long as the statement, its result columns described and
// fetched row by row (the client prefetches DriverOptions::prefetch_rows per round trip).
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/oracle/oci_handles.h"

namespace db::oracle {

// A bound value and the buffer OCI reads it from (and writes an output into).
struct BindSlot {
  oci::ub2 type = oci::kSqltChr;
  std::string buffer;
  oci::sb2 indicator = 0;  // -1: null
  OCIBind* handle = nullptr;
};

// One bind's values for all rows of an array execution, laid out as OCI reads them.
struct ArraySlot {
  oci::ub2 type = oci::kSqltChr;
  size_t width = 1;
  std::string data;  // rows * width bytes
  std::vector<oci::sb2> indicators;
  std::vector<oci::ub2> lengths;
  OCIBind* handle = nullptr;
};

// The slot passing `value` in. Texts of more characters than a VARCHAR2 holds go as LONG so
// they can fill a CLOB column; numbers go in Oracle's own form (no binary rounding on the way).
BindSlot InSlot(const Value& value);
// The slot of a procedure parameter of dictionary type `data_type` ("NUMBER", "DATE",
// "VARCHAR2", ...) starting with `value`, large enough to receive an output. A text meant for a
// NUMBER ("12,5" or "12.5") goes in as that number, whatever the session's decimal mark.
BindSlot ParameterSlot(const std::string& data_type, const Value& value);
// What an output slot holds after execution.
Value SlotValue(const BindSlot& slot);

class Statement {
 public:
  // REQUIRES: `handles` is open and outlives the statement.
  Statement(OciHandles& handles, std::string_view sql, unsigned prefetch_rows);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool IsQuery();
  // Named binds by name, binds without a name by their order among the statement's
  // placeholders. A named bind the statement does not use is ignored.
  void Bind(const Binds& binds);
  // Binds `slot` at placeholder `position` (1-based); the slot must stay where it is.
  void BindAt(oci::ub4 position, BindSlot& slot);
  // Binds one array per bind of `rows` (each row the same names in the same order), for
  // Execute(commit, rows.size()). False, having bound nothing, when a bind's values do not
  // share one type or a text must go as LONG: the rows then run one by one.
  bool BindArrays(std::span<const Binds> rows);
  // Runs the statement, `iterations` times over array binds; a query's rows are read with
  // Fetch() afterwards.
  void Execute(bool commit, oci::ub4 iterations = 1);
  int64_t RowCount();
  // Every row; fails once the values fetched exceed `max_bytes` (0: no limit), or once
  // `deadline` passes: each round trip gets only the time left.
  ResultSet Fetch(size_t max_bytes,
                  std::optional<std::chrono::steady_clock::time_point> deadline = {});

 private:
  struct ColumnBuffer;
  void Check(oci::sword status, bool ignore_unknown_name);
  void Describe(std::deque<ColumnBuffer>& buffers, ResultSet& result);
  Value ReadCell(ColumnBuffer& column);

  OciHandles& handles_;
  OCIStmt* stmt_ = nullptr;
  std::deque<BindSlot> slots_;  // stable addresses for OCI
  std::deque<ArraySlot> arrays_;
};

}  // namespace db::oracle
