/*
 * Packs each result set by saving it in the storage format, deflating it with zlib and
 * Base64-encoding it, then writes named packed sets into a JSON envelope whose head and closing
 * braces are joined by hand. Reading runs the other way. ReadDatasetList finds the envelope,
 * possibly inside a reply's "result" array, and unpacks each member through UnpackDataset.
 * UnpackDataset decodes the Base64, inflates under a size cap and hands the bytes to LoadDataset.
 */
#include "server/dataset/dataset_list.h"

#include <zlib.h>

#include <boost/json/object.hpp>

#include "media/base64.h"
#include "server/dataset/dataset_storage.h"
#include "text/json_string.h"

namespace server::dataset {
namespace {

std::string Deflate(std::string_view bytes) {
  // compressBound gives the worst-case output size, so compress2 cannot run out of room; it then
  // lowers size to the bytes actually written, which the resize keeps.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                     Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) throw std::runtime_error("zlib: falha ao compactar o conjunto de dados");
  out.resize(size);
  return out;
}

// Inflates a zlib stream, refusing output beyond kMaxUnpackedBytes.
std::optional<std::string> Inflate(std::string_view bytes, std::string& error) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    error = "zlib initialisation failed";
    return std::nullopt;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char chunk[1 << 16];
  int rc = Z_OK;
  // Each pass refills the 64 KiB chunk and appends what inflate produced; the loop ends on stream
  // end or on any zlib error.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(chunk, sizeof chunk - z.avail_out);
    // The cap is checked after each append, so the output may pass kMaxUnpackedBytes by less than
    // one chunk before the call refuses it.
    if (out.size() > kMaxUnpackedBytes) {
      inflateEnd(&z);
      error = "packed dataset inflates beyond its limit";
      return std::nullopt;
    }
    // All input consumed, room left in the chunk and no stream end means inflate has nothing more
    // to give; leaving with rc still Z_OK makes the check below report an incomplete stream.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // input ended early
  }
  // Requiring avail_in to be zero also rejects bytes that trail the end of the zlib stream.
  bool complete = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!complete) {
    error = "packed dataset is not a complete zlib stream";
    return std::nullopt;
  }
  return out;
}

// Appends Base64 text inside a JSON string: its CR LF separators become \r\n escapes.
void AppendPackedJson(std::string& out, std::string_view base64) {
  out.push_back('"');
  size_t start = 0;
  while (true) {
    // Each CR is taken to start a CR LF pair, so two bytes are skipped; for example AB CR LF CD
    // becomes "AB\r\nCD", the pair written as the two escapes.
    size_t cr = base64.find('\r', start);
    if (cr == std::string_view::npos) break;
    out.append(base64.substr(start, cr - start));
    out += "\\r\\n";
    start = cr + 2;
  }
  out.append(base64.substr(start));
  out.push_back('"');
}

void AppendEnvelopeHead(std::string& out) {
  // Writes the envelope up to the opening brace of the FDataSets object; every caller closes it
  // with "}}}" for FDataSets, fields and the envelope.
  out += "{\"type\":\"";
  out += kDatasetListType;
  out += "\",\"id\":1,\"fields\":{\"";
  out += kDatasetListField;
  out += "\":{";
}

void AppendMember(std::string& out, std::string_view name, const db::ResultSet& rows, bool first) {
  // The comma precedes every member but the first, so an empty list yields {} for FDataSets.
  if (!first) out.push_back(',');
  text::AppendJsonString(out, name);
  out.push_back(':');
  AppendPackedJson(out, PackDataset(rows));
}

}  // namespace

std::string PackDataset(const db::ResultSet& rows) {
  std::string storage;
  SaveDataset(storage, rows);
  return media::EncodeBase64Mime(Deflate(storage));
}

UnpackResult UnpackDataset(std::string_view packed) {
  std::optional<std::string> compressed = media::DecodeBase64(packed);
  if (!compressed) return {std::nullopt, "Invalid dataset: packed text is not Base64"};
  std::string error;
  std::optional<std::string> storage = Inflate(*compressed, error);
  if (!storage) return {std::nullopt, "Invalid dataset: " + error};
  LoadResult loaded = LoadDataset(*storage);
  return {std::move(loaded.rows), std::move(loaded.error)};
}

void DatasetList::Add(std::string name, db::ResultSet rows) {
  sets_.emplace_back(std::move(name), std::move(rows));
}

void DatasetList::AppendJson(std::string& out) const {
  AppendEnvelopeHead(out);
  bool first = true;
  for (const auto& [name, rows] : sets_) {
    AppendMember(out, name, rows, first);
    first = false;
  }
  out += "}}}";
}

std::string DatasetList::ToJson() const {
  std::string out;
  AppendJson(out);
  return out;
}

std::string DatasetListToJson(std::string_view name, const db::ResultSet& rows) {
  std::string out;
  AppendEnvelopeHead(out);
  AppendMember(out, name, rows, true);
  out += "}}}";
  return out;
}

ReadListResult ReadDatasetList(const boost::json::value& value) {
  ReadListResult result;
  const boost::json::value* envelope = &value;
  // A whole reply is recognised by a top-level "result" key; only its first element is read as the
  // envelope.
  if (const auto* reply = value.if_object(); reply && reply->contains("result")) {
    const auto* items = reply->at("result").if_array();
    if (items == nullptr || items->empty()) {
      result.error = "Invalid dataset list: \"result\" holds no value";
      return result;
    }
    envelope = &items->front();
  }
  const auto* object = envelope->if_object();
  const boost::json::value* fields = object ? object->if_contains("fields") : nullptr;
  const boost::json::value* sets =
      fields && fields->is_object() ? fields->as_object().if_contains(kDatasetListField) : nullptr;
  if (sets == nullptr || !sets->is_object()) {
    result.error = "Invalid dataset list: no \"fields\".\"FDataSets\" object";
    return result;
  }
  // Members are unpacked in order and the first failure stops the read; sets already read stay in
  // result.sets, so callers must test error, not emptiness.
  for (const auto& member : sets->as_object()) {
    const auto* text = member.value().if_string();
    if (text == nullptr) {
      result.error = "Invalid dataset list: member is not a text";
      return result;
    }
    UnpackResult unpacked = UnpackDataset(std::string_view(text->data(), text->size()));
    if (!unpacked.rows) {
      result.error = std::move(unpacked.error);
      return result;
    }
    result.sets.emplace_back(std::string(member.key()), std::move(*unpacked.rows));
  }
  return result;
}

}  // namespace server::dataset
