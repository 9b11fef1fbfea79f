/*
 * Moves values between the program's Value variant and OCI buffers for one prepared statement.
 * InSlot and ParameterSlot turn a Value into a BindSlot (type code, buffer and null indicator).
 * Bind, BindArrays and BindAt hand those buffers to OCI, and the statement keeps them in deques so
 * their addresses stay valid until Execute reads them. Each Fetch describes the query's columns
 * into ColumnBuffers, defines each one at its position, and turns every fetched row back into
 * Values through ReadCell. SlotValue does the same for procedure outputs. Binds must come before
 * Execute, and Fetch must come after it.
 */
#include "db/oracle/oracle_statement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "db/oracle/oracle_types.h"

namespace db::oracle {
namespace {

using namespace oci;

// VARCHAR2's limit in SQL, in characters of a single-byte database; longer texts are bound as
// LONG. Counted in characters, not in UTF-8 bytes: an accented text of 3,500 characters still
// fits a VARCHAR2(4000) of a WE8MSWIN1252 database.
constexpr size_t kMaxVarchar = 4000;
// An output text of PL/SQL is at most a VARCHAR2 of PL/SQL.
constexpr size_t kMaxOutText = 32767;
// The largest buffer a fetched text can have (its length is returned in 16 bits).
constexpr size_t kMaxColumnBuffer = 65532;
// Character set form that LobRead2 receives when it reads a CLOB or BLOB in ReadCell.
constexpr ub1 kCharsetFormImplicit = 1;
// A LONG column is fetched in pieces of this size, however long it is.
constexpr size_t kLongPiece = 64u << 10;
// Oracle's code for a round trip cut by the call time-out.
constexpr int kTimedOut = 3156;

// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so a valid UTF-8 text yields its
// character count. For example, "ação" is 6 bytes and counts as 4.
size_t Utf8Characters(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Internal type codes of describe that hold a date or a time stamp.
bool IsDateType(ub2 type) {
  return type == kSqltDat || type == kSqltDate || type == 180 || type == 181 || type == 231 ||
         type == kSqltTimestamp || type == kSqltTimestampTz || type == kSqltTimestampLtz;
}

// Binary float and double columns are fetched as NUMBER (kSqltVnu) too, so every numeric column
// comes back through NumberToValue.
bool IsNumberType(ub2 type) {
  return type == kSqltNum || type == kSqltInt || type == kSqltFlt || type == kSqltBfloat ||
         type == kSqltBdouble || type == kSqltIbfloat || type == kSqltIbdouble;
}

// Copies the whole NumberBytes array, length byte included, and marks the slot as VARNUM.
void SetNumber(BindSlot& slot, const NumberBytes& number) {
  slot.type = kSqltVnu;
  slot.buffer.assign(reinterpret_cast<const char*>(number.data()), number.size());
}

// Accepts "12,5" and "12.5": a text meant for a NUMBER parameter.
bool ParseDecimal(std::string text, NumberBytes& out) {
  // The text is taken by value, so the caller's copy is unchanged. DecimalToNumber accepts only a
  // sign, digits and one dot, so "1.234,5" becomes "1.234.5" and is refused.
  std::replace(text.begin(), text.end(), ',', '.');
  return DecimalToNumber(text, out);
}

}  // namespace

// Picks the bind type from the Value's alternative. Each alternative fills the buffer, except null
// and the empty text, which set indicator -1 and leave the buffer to the one-byte filler below.
BindSlot InSlot(const Value& value) {
  BindSlot slot;
  struct Visitor {
    BindSlot& slot;
    // A null has no type of its own: the slot keeps the default kSqltChr with indicator -1.
    void operator()(std::monostate) const { slot.indicator = -1; }
    void operator()(int64_t v) const { SetNumber(slot, IntegerToNumber(v)); }
    void operator()(double v) const {
      // DoubleToNumber's fixed text cannot express infinity or NaN, so these go as the raw 8-byte
      // double with the BINARY_DOUBLE code.
      if (std::isfinite(v)) {
        SetNumber(slot, DoubleToNumber(v));
      } else {
        slot.type = kSqltBdouble;
        slot.buffer.assign(reinterpret_cast<const char*>(&v), sizeof v);
      }
    }
    void operator()(const std::string& v) const {
      // Oracle treats an empty VARCHAR2 as NULL, so an empty text is bound as null outright.
      if (v.empty()) {
        slot.indicator = -1;
        return;
      }
      // A text's byte count is never below its character count, so characters are only counted
      // when the bytes exceed 4000. A text of 4,500 bytes but 3,500 characters stays kSqltChr.
      slot.type = v.size() > kMaxVarchar && Utf8Characters(v) > kMaxVarchar ? kSqltLng : kSqltChr;
      slot.buffer = v;
    }
    void operator()(const Date& v) const {
      DateBytes bytes = DateToBytes(v);
      slot.type = kSqltDat;
      slot.buffer.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  };
  std::visit(Visitor{slot}, value);
  if (slot.buffer.empty()) slot.buffer.assign(1, '\0');  // OCI wants a buffer even for null
  return slot;
}

// Starts from InSlot and then fits the slot to the declared parameter type. Numeric and DATE
// parameters keep their native form when the value allows it, and every other case becomes a
// NUL-terminated text large enough for an OUT value.
BindSlot ParameterSlot(const std::string& data_type, const Value& value) {
  BindSlot slot = InSlot(value);
  const bool null = slot.indicator == -1;
  if (data_type == "NUMBER" || data_type == "INTEGER" || data_type == "FLOAT" ||
      data_type == "BINARY_INTEGER" || data_type == "PLS_INTEGER" || data_type == "BINARY_DOUBLE" ||
      data_type == "BINARY_FLOAT") {
    NumberBytes number{};
    const auto* text = std::get_if<std::string>(&value);
    // Takes the number path for an integer or finite double (already kSqltVnu), for a null, or for
    // a text that parses as a decimal, such as "12,5". A non-finite double is kSqltBdouble and
    // falls through to the text path.
    if (slot.type == kSqltVnu || null || (text && ParseDecimal(*text, number))) {
      // Only a parsed text replaces the buffer. A null keeps its filler, and a number keeps
      // InSlot's bytes.
      if (text && !null) SetNumber(slot, number);
      slot.type = kSqltVnu;
      // Pads the buffer to the full NUMBER size so an output of any length fits.
      slot.buffer.resize(kNumberSize, '\0');
      return slot;
    }
  } else if (data_type == "DATE") {
    // Only a Date or a null is bound natively here. A DATE parameter that receives a text or a
    // number goes as text, and Oracle converts it.
    if (slot.type == kSqltDat || null) {
      slot.type = kSqltDat;
      slot.buffer.resize(sizeof(DateBytes), '\0');
      return slot;
    }
  }
  // Texts, and values that do not fit the parameter's type: Oracle converts the text. The
  // text travels NUL-terminated both ways.
  if (null) {
    // The null text becomes all zeros after the resize below, that is, an empty NUL-terminated
    // string with indicator -1.
    slot.buffer.clear();
  } else if (slot.type != kSqltChr && slot.type != kSqltLng) {
    // Values that did not fit their parameter's type (for example a Date for a VARCHAR2, or a
    // number for a DATE) are rendered as text.
    slot.buffer = Render(value);
  }
  slot.type = kSqltStr;
  // The buffer always holds the larger of the input and a PL/SQL VARCHAR2, plus the NUL. A 10-byte
  // input gives 32,768 bytes.
  slot.buffer.resize(std::max(slot.buffer.size(), kMaxOutText) + 1, '\0');
  return slot;
}

// Reads the slot by the type ParameterSlot chose. A text is cut at its first NUL, because kSqltStr
// outputs are NUL-terminated inside the oversized buffer.
Value SlotValue(const BindSlot& slot) {
  if (slot.indicator == -1) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(slot.buffer.data());
  switch (slot.type) {
    case kSqltVnu:
      return NumberToValue(bytes);
    case kSqltDat:
      return DateFromBytes(bytes);
    default:
      return std::string(slot.buffer.c_str());
  }
}

// Fetch state for one result column. OCI writes into data, indicator, length and code on every
// fetch through the pointers given in Describe, so a ColumnBuffer must not move once defined,
// which is why Describe receives a deque.
struct Statement::ColumnBuffer {
  const OciLibrary* oci = nullptr;
  ub2 fetch_type = kSqltChr;
  std::vector<uint8_t> data;
  sb2 indicator = 0;
  ub2 length = 0;
  ub2 code = 0;
  OCILobLocator* lob = nullptr;
  OCIDefine* define = nullptr;
  // A LONG value, gathered piece by piece (OnLongPiece): `long_used` bytes of the pieces before
  // the last, which holds `piece_length`.
  std::string long_value;
  size_t long_used = 0;
  ub4 piece_length = 0;
  // Releases the LOB locator that Describe allocated for a CLOB or BLOB column.
  ~ColumnBuffer() {
    if (lob) oci->DescriptorFree(lob, kDtypeLob);
  }
  // The client asks where the next piece of a LONG goes.
  static sb4 OnLongPiece(void* context, OCIDefine*, ub4, void** buffer, ub4** length, ub1*,
                         void** indicator, ub2** code) {
    // On each call, OCI has already written the actual size of the previous piece into
    // piece_length. The first call of a row finds 0 there, set by StartRow.
    auto* column = static_cast<ColumnBuffer*>(context);
    // Example: a 150 KiB LONG takes three calls, starting at offsets 0, 64 KiB and 128 KiB. OCI
    // then sets the last piece_length to 22 KiB, and ReadCell trims to 150 KiB.
    column->long_used += column->piece_length;
    // Grows the string so the next piece has a full 64 KiB of room after the bytes already
    // gathered.
    column->long_value.resize(column->long_used + kLongPiece);
    column->piece_length = static_cast<ub4>(kLongPiece);
    *buffer = column->long_value.data() + column->long_used;
    *length = &column->piece_length;
    *indicator = &column->indicator;
    *code = &column->code;
    // Tells OCI to go on fetching into the buffer just supplied. The indicator and code pointers
    // let ReadCell see a null LONG as with the other columns.
    return kContinue;
  }
  // Must run before every fetch: otherwise a LONG's pieces would be appended after the previous
  // row's value. Fetch calls it for each column first.
  void StartRow() {
    long_value.clear();
    long_used = 0;
    piece_length = 0;
  }
};

// Prepares through the service context. Prefetch sets how many rows each round trip brings, and
// the constructor passes 0 for procedure blocks.
Statement::Statement(OciHandles& handles, std::string_view sql, unsigned prefetch_rows)
    : handles_(handles) {
  const OciLibrary& oci = *handles_.oci;
  handles_.Check(oci.StmtPrepare2(handles_.svc, &stmt_, handles_.error,
                                  reinterpret_cast<const OraText*>(sql.data()),
                                  static_cast<ub4>(sql.size()), nullptr, 0, kNtvSyntax, kDefault));
  ub4 prefetch = prefetch_rows;
  oci.AttrSet(stmt_, kHtypeStmt, &prefetch, sizeof prefetch, kAttrPrefetchRows, handles_.error);
}

// Only releases a statement that StmtPrepare2 actually produced.
Statement::~Statement() {
  if (stmt_) handles_.oci->StmtRelease(stmt_, handles_.error, nullptr, 0, kDefault);
}

// Unlike handles_.Check, this reads the Oracle error code so that one code (1036) can be let
// through when the caller asks for it.
void Statement::Check(sword status, bool ignore_unknown_name) {
  if (status == kSuccess || status == kSuccessWithInfo) return;
  int code = 0;
  std::string message = OciMessage(*handles_.oci, handles_.error, kHtypeError, &code);
  if (ignore_unknown_name && code == 1036) return;  // not a placeholder of this statement
  throw OciError(code, message);
}

// Reads the statement type OCI determined at prepare time. Execute uses it to choose the iteration
// count and whether to commit.
bool Statement::IsQuery() {
  ub2 type = 0;
  handles_.Check(
      handles_.oci->AttrGet(stmt_, kHtypeStmt, &type, nullptr, kAttrStmtType, handles_.error));
  return type == kStmtSelect;
}

// Each value's slot goes into slots_, so its buffer keeps its address until Execute. Positions
// count only the unnamed binds: with binds {:ID, unnamed, unnamed}, the two unnamed ones go to
// placeholders 1 and 2.
void Statement::Bind(const Binds& binds) {
  ub4 position = 0;
  for (const db::Bind& bind : binds) {
    BindSlot& slot = slots_.emplace_back(InSlot(bind.value));
    if (bind.name.empty()) {
      BindAt(++position, slot);
      continue;
    }
    // A name given without a colon gets one: "ID" is bound as ":ID".
    std::string placeholder = bind.name.starts_with(':') ? bind.name : ":" + bind.name;
    Check(handles_.oci->BindByName(stmt_, &slot.handle, handles_.error,
                                   reinterpret_cast<const OraText*>(placeholder.data()),
                                   static_cast<sb4>(placeholder.size()), slot.buffer.data(),
                                   static_cast<sb4>(slot.buffer.size()), slot.type, &slot.indicator,
                                   nullptr, nullptr, 0, nullptr, kDefault),
          true);
  }
}

// Array binding needs the same bind names, in the same order, on every row. Any mismatch returns
// false before anything is bound.
bool Statement::BindArrays(std::span<const Binds> rows) {
  if (rows.empty()) return false;
  const Binds& first = rows.front();
  for (const Binds& row : rows) {
    if (row.size() != first.size()) return false;
    for (size_t b = 0; b < row.size(); ++b) {
      if (row[b].name != first[b].name) return false;
    }
  }
  // Every bind's slots, and the one type its values share (nulls go with any).
  std::vector<std::vector<BindSlot>> columns(first.size());
  // For each bind, typed tells whether a non-null value has fixed the column's type yet. The width
  // is the longest buffer among the rows, nulls' one-byte filler included.
  std::vector<ArraySlot> arrays(first.size());
  for (size_t b = 0; b < first.size(); ++b) {
    bool typed = false;
    for (const Binds& row : rows) {
      BindSlot& slot = columns[b].emplace_back(InSlot(row[b].value));
      if (slot.indicator == -1) continue;
      // LONG values cannot share a fixed-width array. Mixed types cannot share one type code
      // either, so both make the caller fall back to running row by row.
      if (slot.type == kSqltLng || (typed && slot.type != arrays[b].type)) return false;
      arrays[b].type = slot.type;
      arrays[b].width = std::max(arrays[b].width, slot.buffer.size());
      typed = true;
    }
  }
  ub4 position = 0;
  for (size_t b = 0; b < first.size(); ++b) {
    ArraySlot& array = arrays_.emplace_back(std::move(arrays[b]));
    // The rows are laid out back to back, each in width bytes. With width 5 and 3 rows the array
    // holds 15 bytes, and row 2 starts at offset 10. The lengths array carries each row's real
    // size, so padding is not read as data.
    array.data.assign(rows.size() * array.width, '\0');
    array.indicators.resize(rows.size());
    array.lengths.resize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      const BindSlot& slot = columns[b][r];
      array.indicators[r] = slot.indicator;
      array.lengths[r] = static_cast<ub2>(slot.buffer.size());
      slot.buffer.copy(array.data.data() + r * array.width, slot.buffer.size());
    }
    void* values = array.data.data();
    const auto width = static_cast<sb4>(array.width);
    const std::string& name = first[b].name;
    if (name.empty()) {
      // Unnamed array binds take positions in order among the unnamed ones, as in Bind. Here an
      // error is never let through.
      Check(handles_.oci->BindByPos(stmt_, &array.handle, handles_.error, ++position, values, width,
                                    array.type, array.indicators.data(), array.lengths.data(),
                                    nullptr, 0, nullptr, kDefault),
            false);
      continue;
    }
    std::string placeholder = name.starts_with(':') ? name : ":" + name;
    Check(handles_.oci->BindByName(stmt_, &array.handle, handles_.error,
                                   reinterpret_cast<const OraText*>(placeholder.data()),
                                   static_cast<sb4>(placeholder.size()), values, width, array.type,
                                   array.indicators.data(), array.lengths.data(), nullptr, 0,
                                   nullptr, kDefault),
          true);
  }
  return true;
}

// Uses handles_.Check, so a position the statement lacks throws, unlike an unused name in Bind.
// The caller keeps the slot alive: the procedure code holds its slots in a deque for the duration
// of the call.
void Statement::BindAt(ub4 position, BindSlot& slot) {
  handles_.Check(handles_.oci->BindByPos(stmt_, &slot.handle, handles_.error, position,
                                         slot.buffer.data(), static_cast<sb4>(slot.buffer.size()),
                                         slot.type, &slot.indicator, nullptr, nullptr, 0, nullptr,
                                         kDefault));
}

// For a query, iterations is 0: no rows are fetched during execute, and Fetch reads them all. The
// commit-on-success mode applies only to non-queries, so a SELECT never commits.
void Statement::Execute(bool commit, ub4 iterations) {
  const bool query = IsQuery();
  handles_.Check(handles_.oci->StmtExecute(handles_.svc, stmt_, handles_.error,
                                           query ? 0 : iterations, 0, nullptr, nullptr,
                                           commit && !query ? kCommitOnSuccess : kDefault));
}

// The number of rows the last execution processed, as OCI counts them.
int64_t Statement::RowCount() {
  ub4 rows = 0;
  handles_.Check(
      handles_.oci->AttrGet(stmt_, kHtypeStmt, &rows, nullptr, kAttrRowCount, handles_.error));
  return rows;
}

// For each column, from 1 to the count OCI reports, this reads the type, sizes and name, then
// picks a fetch type and buffer and defines the column at its position. It also appends a Column
// to result, so result.columns and buffers stay index-aligned.
void Statement::Describe(std::deque<ColumnBuffer>& buffers, ResultSet& result) {
  const OciLibrary& oci = *handles_.oci;
  ub4 count = 0;
  handles_.Check(oci.AttrGet(stmt_, kHtypeStmt, &count, nullptr, kAttrParamCount, handles_.error));
  result.columns.reserve(count);
  for (ub4 i = 1; i <= count; ++i) {
    void* param = nullptr;
    handles_.Check(oci.ParamGet(stmt_, kHtypeStmt, handles_.error, &param, i));
    ub2 type = 0;
    ub2 size = 0;
    ub2 char_size = 0;
    OraText* name = nullptr;
    ub4 name_length = 0;
    oci.AttrGet(param, kDtypeParam, &type, nullptr, kAttrDataType, handles_.error);
    oci.AttrGet(param, kDtypeParam, &size, nullptr, kAttrDataSize, handles_.error);
    oci.AttrGet(param, kDtypeParam, &char_size, nullptr, kAttrCharSize, handles_.error);
    oci.AttrGet(param, kDtypeParam, &name, &name_length, kAttrName, handles_.error);
    Column column;
    // OCI may leave the name pointer null, and the column name is then empty.
    column.name.assign(reinterpret_cast<const char*>(name), name ? name_length : 0);
    oci.DescriptorFree(param, kDtypeParam);

    ColumnBuffer& buffer = buffers.emplace_back();
    buffer.oci = &oci;
    void* target = nullptr;
    sb4 target_size = 0;
    if (IsNumberType(type)) {
      column.type = ColumnType::kNumber;
      buffer.fetch_type = kSqltVnu;
      buffer.data.resize(kNumberSize);
    } else if (IsDateType(type)) {
      column.type = ColumnType::kDate;
      buffer.fetch_type = kSqltDat;
      buffer.data.resize(sizeof(DateBytes));
    } else if (type == kSqltLng) {
      // As long as 2 GB: fetched in pieces into a buffer that grows (a fixed one would cut it).
      buffer.fetch_type = kSqltLng;
    } else if (type == kSqltClob || type == kSqltBlob) {
      buffer.fetch_type = type;
      handles_.Check(oci.DescriptorAlloc(handles_.env, reinterpret_cast<void**>(&buffer.lob),
                                         kDtypeLob, 0, nullptr));
      target = &buffer.lob;
      target_size = sizeof buffer.lob;
    } else {
      // The reported size is in characters when OCI gives a character length, otherwise in bytes.
      column.size = char_size ? char_size : size;
      buffer.fetch_type = kSqltChr;
      // A character may take up to four bytes in UTF-8 whatever the database's character set.
      size_t bytes = size == 0 ? kMaxColumnBuffer : std::min<size_t>(size * 4u, kMaxColumnBuffer);
      buffer.data.resize(std::max<size_t>(bytes, 64));
    }
    if (buffer.fetch_type == kSqltLng) {
      // Dynamic fetch: no buffer is given here. OnLongPiece supplies one piece at a time, along
      // with the indicator and code pointers.
      handles_.Check(oci.DefineByPos(stmt_, &buffer.define, handles_.error, i, nullptr,
                                     std::numeric_limits<sb4>::max(), kSqltLng, nullptr, nullptr,
                                     nullptr, kDynamicFetch));
      handles_.Check(
          oci.DefineDynamic(buffer.define, handles_.error, &buffer, &ColumnBuffer::OnLongPiece));
      result.columns.push_back(std::move(column));
      continue;
    }
    // For a LOB the define target is the locator itself, and every other type fetches straight
    // into data.
    if (!target) {
      target = buffer.data.data();
      target_size = static_cast<sb4>(buffer.data.size());
    }
    handles_.Check(oci.DefineByPos(stmt_, &buffer.define, handles_.error, i, target, target_size,
                                   buffer.fetch_type, &buffer.indicator, &buffer.length,
                                   &buffer.code, kDefault));
    result.columns.push_back(std::move(column));
  }
}

// Turns the current row's value of one column into a Value. A null indicator (-1) wins over every
// type.
Value Statement::ReadCell(ColumnBuffer& column) {
  if (column.indicator == -1) return {};
  switch (column.fetch_type) {
    case kSqltVnu:
      return NumberToValue(column.data.data());
    case kSqltDat:
      return DateFromBytes(column.data.data());
    case kSqltLng:
      // The gathered size is the full pieces plus the actual length of the last one. The string is
      // moved out, and StartRow clears what remains before the next row.
      column.long_value.resize(column.long_used + column.piece_length);
      return std::move(column.long_value);
    case kSqltClob:
    case kSqltBlob: {
      const OciLibrary& oci = *handles_.oci;
      oraub8 length = 0;
      handles_.Check(oci.LobGetLength2(handles_.svc, handles_.error, column.lob, &length));
      // A null LOB was caught by the indicator, so a zero length here is an empty LOB, returned as
      // an empty text.
      if (length == 0) return std::string();
      const bool clob = column.fetch_type == kSqltClob;
      // A CLOB's length counts characters: read them all, in at most four bytes each.
      std::string bytes(clob ? length * 4 : length, '\0');
      oraub8 byte_amount = clob ? 0 : length;
      oraub8 char_amount = clob ? length : 0;
      handles_.Check(oci.LobRead2(handles_.svc, handles_.error, column.lob, &byte_amount,
                                  &char_amount, 1, bytes.data(), bytes.size(), kOnePiece, nullptr,
                                  nullptr, 0, kCharsetFormImplicit));
      bytes.resize(std::min<size_t>(byte_amount, bytes.size()));
      bytes.shrink_to_fit();
      return bytes;
    }
    default:
      // Buffers hold four bytes per declared character; only LONG columns can overflow them.
      if (column.code == 1406) {
        throw Error(ErrorCategory::kOther, "ORA-01406: fetched column value was truncated");
      }
      // The fetched text is taken by the length OCI returned, not up to a NUL.
      return std::string(reinterpret_cast<const char*>(column.data.data()), column.length);
  }
}

// Describes once, then fetches one row per call to StmtFetch2. Prefetching keeps that from being a
// round trip per row. The whole result is kept in memory, and a throw discards it.
ResultSet Statement::Fetch(size_t max_bytes,
                           std::optional<std::chrono::steady_clock::time_point> deadline) {
  ResultSet result;
  std::deque<ColumnBuffer> buffers;
  Describe(buffers, result);
  size_t fetched = 0;
  while (true) {
    if (deadline) {
      // The time left for the whole statement, whatever the round trips it takes.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline -
                                                               std::chrono::steady_clock::now());
      if (left.count() <= 0) throw OciError(kTimedOut, "ORA-03156: OCI call timed out");
      handles_.SetCallTimeout(left);
    }
    for (ColumnBuffer& column : buffers) column.StartRow();
    sword status = handles_.oci->StmtFetch2(stmt_, handles_.error, 1, kFetchNext, 0, kDefault);
    // kNoData is the normal end of the rows. Any other status goes through Check.
    if (status == kNoData) break;
    handles_.Check(status);
    std::vector<Value>& row = result.rows.emplace_back();
    row.reserve(buffers.size());
    for (ColumnBuffer& column : buffers) {
      row.push_back(ReadCell(column));
      // A text counts its bytes and every other value counts sizeof(Value). With max_bytes 1000
      // and one 300-byte text per row, the fourth row brings the total to 1200 and throws.
      if (const auto* text = std::get_if<std::string>(&row.back())) {
        fetched += text->size();
      } else {
        fetched += sizeof(Value);
      }
    }
    // A max_bytes of 0 turns the limit off.
    if (max_bytes && fetched > max_bytes) {
      throw Error(ErrorCategory::kOther, "A resposta da consulta excede o limite de " +
                                             std::to_string(max_bytes) + " bytes");
    }
  }
  return result;
}

}  // namespace db::oracle
