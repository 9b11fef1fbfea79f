// Oracle's NUMBER and DATE bytes for the stand-in client, written apart from the driver's own
// converters so that a mistake in one is caught by the other.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace stand_in {

// The 22-byte SQLT_VNU form of a decimal text ("-12.5") with '.' as the mark.
void EncodeNumber(const std::string& decimal, uint8_t* out);
// The decimal text of SQLT_VNU bytes.
std::string DecodeNumber(const uint8_t* vnu);
// Binds SQLT_VNU bytes to a SQLite parameter: an integer when whole, else a real.
void BindNumber(sqlite3_stmt* stmt, int index, const uint8_t* vnu);

// "YYYY-MM-DD HH:MM:SS" <-> the 7 bytes of SQLT_DAT.
void EncodeDate(const std::string& text, uint8_t* out);
std::string DecodeDate(const uint8_t* bytes);

}  // namespace stand_in
