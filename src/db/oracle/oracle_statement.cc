#include "db/oracle/oracle_statement.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "db/oracle/oracle_types.h"

namespace db::oracle {
namespace {

using namespace oci;

// VARCHAR2's limit in SQL; longer texts are bound as LONG.
constexpr size_t kMaxVarchar = 4000;
// An output text of PL/SQL is at most a VARCHAR2 of PL/SQL.
constexpr size_t kMaxOutText = 32767;
// The largest buffer a fetched text can have (its length is returned in 16 bits).
constexpr size_t kMaxColumnBuffer = 65532;
constexpr ub1 kCharsetFormImplicit = 1;

// Internal type codes of describe that hold a date or a time stamp.
bool IsDateType(ub2 type) {
  return type == kSqltDat || type == kSqltDate || type == 180 || type == 181 || type == 231 ||
         type == kSqltTimestamp || type == kSqltTimestampTz || type == kSqltTimestampLtz;
}

bool IsNumberType(ub2 type) {
  return type == kSqltNum || type == kSqltInt || type == kSqltFlt || type == kSqltBfloat ||
         type == kSqltBdouble || type == kSqltIbfloat || type == kSqltIbdouble;
}

void SetNumber(BindSlot& slot, const NumberBytes& number) {
  slot.type = kSqltVnu;
  slot.buffer.assign(reinterpret_cast<const char*>(number.data()), number.size());
}

// Accepts "12,5" and "12.5": a text meant for a NUMBER parameter.
bool ParseDecimal(std::string text, NumberBytes& out) {
  std::replace(text.begin(), text.end(), ',', '.');
  return DecimalToNumber(text, out);
}

}  // namespace

BindSlot InSlot(const Value& value) {
  BindSlot slot;
  struct Visitor {
    BindSlot& slot;
    void operator()(std::monostate) const { slot.indicator = -1; }
    void operator()(int64_t v) const { SetNumber(slot, IntegerToNumber(v)); }
    void operator()(double v) const {
      if (std::isfinite(v)) {
        SetNumber(slot, DoubleToNumber(v));
      } else {
        slot.type = kSqltBdouble;
        slot.buffer.assign(reinterpret_cast<const char*>(&v), sizeof v);
      }
    }
    void operator()(const std::string& v) const {
      if (v.empty()) {
        slot.indicator = -1;
        return;
      }
      slot.type = v.size() > kMaxVarchar ? kSqltLng : kSqltChr;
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

BindSlot ParameterSlot(const std::string& data_type, const Value& value) {
  BindSlot slot = InSlot(value);
  const bool null = slot.indicator == -1;
  if (data_type == "NUMBER" || data_type == "INTEGER" || data_type == "FLOAT" ||
      data_type == "BINARY_INTEGER" || data_type == "PLS_INTEGER" || data_type == "BINARY_DOUBLE" ||
      data_type == "BINARY_FLOAT") {
    NumberBytes number{};
    const auto* text = std::get_if<std::string>(&value);
    if (slot.type == kSqltVnu || null || (text && ParseDecimal(*text, number))) {
      if (text && !null) SetNumber(slot, number);
      slot.type = kSqltVnu;
      slot.buffer.resize(kNumberSize, '\0');
      return slot;
    }
  } else if (data_type == "DATE") {
    if (slot.type == kSqltDat || null) {
      slot.type = kSqltDat;
      slot.buffer.resize(sizeof(DateBytes), '\0');
      return slot;
    }
  }
  // Texts, and values that do not fit the parameter's type: Oracle converts the text. The
  // text travels NUL-terminated both ways.
  if (null) {
    slot.buffer.clear();
  } else if (slot.type != kSqltChr && slot.type != kSqltLng) {
    slot.buffer = Render(value);
  }
  slot.type = kSqltStr;
  slot.buffer.resize(std::max(slot.buffer.size(), kMaxOutText) + 1, '\0');
  return slot;
}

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

struct Statement::ColumnBuffer {
  const OciLibrary* oci = nullptr;
  ub2 fetch_type = kSqltChr;
  std::vector<uint8_t> data;
  sb2 indicator = 0;
  ub2 length = 0;
  ub2 code = 0;
  OCILobLocator* lob = nullptr;
  OCIDefine* define = nullptr;
  ~ColumnBuffer() {
    if (lob) oci->DescriptorFree(lob, kDtypeLob);
  }
};

Statement::Statement(OciHandles& handles, std::string_view sql, unsigned prefetch_rows)
    : handles_(handles) {
  const OciLibrary& oci = *handles_.oci;
  handles_.Check(oci.StmtPrepare2(handles_.svc, &stmt_, handles_.error,
                                  reinterpret_cast<const OraText*>(sql.data()),
                                  static_cast<ub4>(sql.size()), nullptr, 0, kNtvSyntax, kDefault));
  ub4 prefetch = prefetch_rows;
  oci.AttrSet(stmt_, kHtypeStmt, &prefetch, sizeof prefetch, kAttrPrefetchRows, handles_.error);
}

Statement::~Statement() {
  if (stmt_) handles_.oci->StmtRelease(stmt_, handles_.error, nullptr, 0, kDefault);
}

bool Statement::IsQuery() {
  ub2 type = 0;
  handles_.Check(
      handles_.oci->AttrGet(stmt_, kHtypeStmt, &type, nullptr, kAttrStmtType, handles_.error));
  return type == kStmtSelect;
}

void Statement::Bind(const Binds& binds) {
  ub4 position = 0;
  for (const db::Bind& bind : binds) {
    BindSlot& slot = slots_.emplace_back(InSlot(bind.value));
    if (bind.name.empty()) {
      BindAt(++position, slot);
      continue;
    }
    std::string placeholder = bind.name.starts_with(':') ? bind.name : ":" + bind.name;
    sword status = handles_.oci->BindByName(
        stmt_, &slot.handle, handles_.error, reinterpret_cast<const OraText*>(placeholder.data()),
        static_cast<sb4>(placeholder.size()), slot.buffer.data(),
        static_cast<sb4>(slot.buffer.size()), slot.type, &slot.indicator, nullptr, nullptr, 0,
        nullptr, kDefault);
    if (status == kSuccess || status == kSuccessWithInfo) continue;
    int code = 0;
    std::string message = OciMessage(*handles_.oci, handles_.error, kHtypeError, &code);
    if (code == 1036) continue;  // not a placeholder of this statement
    throw OciError(code, message);
  }
}

void Statement::BindAt(ub4 position, BindSlot& slot) {
  handles_.Check(handles_.oci->BindByPos(stmt_, &slot.handle, handles_.error, position,
                                         slot.buffer.data(), static_cast<sb4>(slot.buffer.size()),
                                         slot.type, &slot.indicator, nullptr, nullptr, 0, nullptr,
                                         kDefault));
}

void Statement::Execute(bool commit) {
  const bool query = IsQuery();
  handles_.Check(handles_.oci->StmtExecute(handles_.svc, stmt_, handles_.error, query ? 0 : 1, 0,
                                           nullptr, nullptr,
                                           commit && !query ? kCommitOnSuccess : kDefault));
}

int64_t Statement::RowCount() {
  ub4 rows = 0;
  handles_.Check(
      handles_.oci->AttrGet(stmt_, kHtypeStmt, &rows, nullptr, kAttrRowCount, handles_.error));
  return rows;
}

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
    } else if (type == kSqltClob || type == kSqltBlob) {
      buffer.fetch_type = type;
      handles_.Check(oci.DescriptorAlloc(handles_.env, reinterpret_cast<void**>(&buffer.lob),
                                         kDtypeLob, 0, nullptr));
      target = &buffer.lob;
      target_size = sizeof buffer.lob;
    } else {
      column.size = char_size ? char_size : size;
      buffer.fetch_type = kSqltChr;
      // A character may take up to four bytes in UTF-8 whatever the database's character set.
      size_t bytes = size == 0 ? kMaxColumnBuffer : std::min<size_t>(size * 4u, kMaxColumnBuffer);
      buffer.data.resize(std::max<size_t>(bytes, 64));
    }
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

Value Statement::ReadCell(ColumnBuffer& column) {
  if (column.indicator == -1) return {};
  switch (column.fetch_type) {
    case kSqltVnu:
      return NumberToValue(column.data.data());
    case kSqltDat:
      return DateFromBytes(column.data.data());
    case kSqltClob:
    case kSqltBlob: {
      const OciLibrary& oci = *handles_.oci;
      oraub8 length = 0;
      handles_.Check(oci.LobGetLength2(handles_.svc, handles_.error, column.lob, &length));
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
      return std::string(reinterpret_cast<const char*>(column.data.data()), column.length);
  }
}

ResultSet Statement::Fetch(size_t max_bytes) {
  ResultSet result;
  std::deque<ColumnBuffer> buffers;
  Describe(buffers, result);
  size_t fetched = 0;
  while (true) {
    sword status = handles_.oci->StmtFetch2(stmt_, handles_.error, 1, kFetchNext, 0, kDefault);
    if (status == kNoData) break;
    handles_.Check(status);
    std::vector<Value>& row = result.rows.emplace_back();
    row.reserve(buffers.size());
    for (ColumnBuffer& column : buffers) {
      row.push_back(ReadCell(column));
      if (const auto* text = std::get_if<std::string>(&row.back())) {
        fetched += text->size();
      } else {
        fetched += sizeof(Value);
      }
    }
    if (max_bytes && fetched > max_bytes) {
      throw Error(ErrorCategory::kOther, "A resposta da consulta excede o limite de " +
                                             std::to_string(max_bytes) + " bytes");
    }
  }
  return result;
}

}  // namespace db::oracle
