// One demo ERP per test binary, created on first use in a temporary folder, and a fresh
// connection to it per test. Tests that write run inside a transaction they roll back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "db/connection.h"

namespace erp::testing {

// The demo ERP's file (created once per process).
const std::filesystem::path& DemoDatabase();

std::unique_ptr<db::Connection> OpenDemo();

// The one value of a one-row, one-column query, rendered.
std::string Scalar(db::Connection& connection, const std::string& sql, const db::Binds& binds = {});

}  // namespace erp::testing
