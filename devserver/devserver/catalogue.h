#pragma once

#include "devserver/database.h"

namespace devserver {

// Creates the tables when missing and fills the catalogue (collections, subjects, games) of a new
// database. Picture paths are relative to the content storage; answers prefix its base URL.
void PrepareSchema(Database& db);

// Points at which a level begins: 0, 100, 300, 600, ...
std::int64_t LevelStart(int level);
int LevelForPoints(std::int64_t points);
constexpr int kMaxLevel = 99;

}  // namespace devserver
