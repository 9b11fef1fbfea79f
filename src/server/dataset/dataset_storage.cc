/*
 * Writes and reads the storage format: SaveDataset appends the magic, the column definitions, the
 * row count and each cell as a tag byte with its payload, all through Put. LoadDataset walks the
 * same layout with a Cursor that refuses any read past the end, and checks each count against the
 * bytes left before allocating. The codes of TypeCode and the CellTag values are the contract
 * between the two and must change together.
 */
#include "server/dataset/dataset_storage.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace server::dataset {
namespace {

// Put and Cursor::Get copy native bytes, so only a little-endian host yields the little-endian
// format; any other host fails to compile.
static_assert(std::endian::native == std::endian::little, "the writer assumes little-endian");

template <class T>
void Put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

void PutText(std::string& out, std::string_view text) {
  Put<uint32_t>(out, static_cast<uint32_t>(text.size()));
  out.append(text);
}

// These codes must match the switch in LoadDataset; a value outside the three enumerators is
// stored as text, code 2.
unsigned char TypeCode(db::ColumnType type) {
  switch (type) {
    case db::ColumnType::kNumber:
      return 1;
    case db::ColumnType::kText:
      return 2;
    case db::ColumnType::kDate:
      return 3;
  }
  return 2;
}

class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

  template <class T>
  bool Get(T& value) {
    // Comparing the bytes left, rather than pos_ plus sizeof(T), cannot overflow, since pos_ never
    // passes the end.
    if (bytes_.size() - pos_ < sizeof(T)) return false;
    std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool GetText(std::string& text) {
    uint32_t size = 0;
    if (!Get(size) || bytes_.size() - pos_ < size) return false;
    text.assign(bytes_.data() + pos_, size);
    pos_ += size;
    return true;
  }
  size_t left() const { return bytes_.size() - pos_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

LoadResult Failure(std::string message) {
  return LoadResult{std::nullopt, "Invalid dataset: " + std::move(message)};
}

}  // namespace

void SaveDataset(std::string& out, const db::ResultSet& rows) {
  out += kStorageMagic;
  Put<uint32_t>(out, static_cast<uint32_t>(rows.columns.size()));
  for (const db::Column& c : rows.columns) {
    PutText(out, c.name);
    out.push_back(static_cast<char>(TypeCode(c.type)));
    Put<int32_t>(out, static_cast<int32_t>(c.size));
  }
  // Rows without columns carry nothing; such a set is stored with no rows.
  Put<uint32_t>(out, rows.columns.empty() ? 0u : static_cast<uint32_t>(rows.rows.size()));
  struct Cell {
    std::string& out;
    void operator()(std::monostate) { out.push_back(static_cast<char>(CellTag::kNull)); }
    void operator()(int64_t v) {
      out.push_back(static_cast<char>(CellTag::kInteger));
      Put<int64_t>(out, v);
    }
    void operator()(double v) {
      out.push_back(static_cast<char>(CellTag::kFloat));
      Put<double>(out, v);
    }
    void operator()(const std::string& v) {
      out.push_back(static_cast<char>(CellTag::kText));
      PutText(out, v);
    }
    // A date takes 8 bytes: the tag, a 2-byte year, then month, day, hour, minute and second as
    // single bytes, the order LoadDataset reads back.
    void operator()(const db::Date& d) {
      out.push_back(static_cast<char>(CellTag::kDate));
      Put<int16_t>(out, static_cast<int16_t>(d.year));
      const unsigned char rest[5] = {
          static_cast<unsigned char>(d.month), static_cast<unsigned char>(d.day),
          static_cast<unsigned char>(d.hour), static_cast<unsigned char>(d.minute),
          static_cast<unsigned char>(d.second)};
      out.append(reinterpret_cast<const char*>(rest), 5);
    }
  };
  const size_t width = rows.columns.size();
  // Cells beyond the column count are not written, so a longer row loses its extra values.
  for (const auto& row : rows.rows) {
    // A row shorter than the column list is padded with nulls so the layout stays regular.
    for (size_t i = 0; i < width; ++i) {
      if (i < row.size()) {
        std::visit(Cell{out}, row[i]);
      } else {
        out.push_back(static_cast<char>(CellTag::kNull));
      }
    }
  }
}

LoadResult LoadDataset(std::string_view bytes) {
  if (bytes.substr(0, kStorageMagic.size()) != kStorageMagic) return Failure("bad magic");
  Cursor in(bytes.substr(kStorageMagic.size()));
  db::ResultSet rows;
  uint32_t column_count = 0;
  if (!in.Get(column_count)) return Failure("truncated header");
  // Each column definition needs at least 9 bytes (name length 4, type 1, size 4), so with 40
  // bytes left at most 4 columns can be real; a bad count cannot resize beyond the data.
  if (column_count > in.left() / 9) return Failure("column count beyond the data");
  rows.columns.resize(column_count);
  for (db::Column& c : rows.columns) {
    unsigned char type = 0;
    int32_t size = 0;
    if (!in.GetText(c.name) || !in.Get(type) || !in.Get(size)) {
      return Failure("truncated column definition");
    }
    switch (type) {
      case 1:
        c.type = db::ColumnType::kNumber;
        break;
      case 2:
        c.type = db::ColumnType::kText;
        break;
      case 3:
        c.type = db::ColumnType::kDate;
        break;
      default:
        return Failure("unknown column type " + std::to_string(type));
    }
    c.size = size;
  }
  uint32_t row_count = 0;
  if (!in.Get(row_count)) return Failure("truncated row count");
  // Every cell takes at least its tag byte, so 3 columns with 10 bytes left allow at most 3 rows;
  // without columns only zero rows is valid, matching what SaveDataset writes.
  if (column_count == 0 ? row_count != 0 : row_count > in.left() / column_count) {
    return Failure("row count beyond the data");
  }
  rows.rows.reserve(row_count);
  for (uint32_t r = 0; r < row_count; ++r) {
    // Each row starts with column_count cells as constructed; a kNull tag leaves its cell that
    // way.
    auto& row = rows.rows.emplace_back(column_count);
    for (db::Value& cell : row) {
      unsigned char tag = 0;
      if (!in.Get(tag)) return Failure("truncated row");
      bool ok = true;
      switch (static_cast<CellTag>(tag)) {
        case CellTag::kNull:
          break;
        case CellTag::kInteger: {
          int64_t v = 0;
          ok = in.Get(v);
          cell = v;
          break;
        }
        case CellTag::kFloat: {
          double v = 0;
          ok = in.Get(v);
          cell = v;
          break;
        }
        case CellTag::kText: {
          std::string v;
          ok = in.GetText(v);
          cell = std::move(v);
          break;
        }
        case CellTag::kDate: {
          int16_t year = 0;
          unsigned char rest[5] = {};
          // Get on the 5-byte array reads month, day, hour, minute and second in one step.
          ok = in.Get(year) && in.Get(rest);
          cell = db::Date{year, rest[0], rest[1], rest[2], rest[3], rest[4]};
          break;
        }
        default:
          return Failure("unknown cell tag " + std::to_string(tag));
      }
      if (!ok) return Failure("truncated cell");
    }
  }
  // Leftover bytes fail the load, so only exactly what SaveDataset wrote is accepted.
  if (in.left() != 0) return Failure("bytes after the last row");
  return LoadResult{std::move(rows), {}};
}

}  // namespace server::dataset
