/*
 * Turns points into levels and back, and builds the SQLite tables with a small starting catalogue.
 * PrepareSchema runs the whole schema each time, then uses the row count of the sets table to
 * decide whether the seed arrays still have to be inserted. Ids are not written in the arrays:
 * they come from the position of each entry, and picture paths and subject codes are built from
 * them. Sets go in before subjects because subjects refer to them.
 */
#include "devserver/catalogue.h"

#include <cstdio>
#include <string>

namespace devserver {

// Level n begins at 50 * (n - 1) * n points, so level 4 begins at 50 * 3 * 4 = 600. The 50LL keeps
// the product in 64 bits.
std::int64_t LevelStart(int level) { return 50LL * (level - 1) * level; }

// Climbs while the next level's start has been reached: 299 points pass 100 but not 300, giving
// level 2, and exactly 300 gives level 3. Zero or negative points give 1, and the result stops at
// kMaxLevel.
int LevelForPoints(std::int64_t points) {
  int level = 1;
  while (level < kMaxLevel && LevelStart(level + 1) <= points) ++level;
  return level;
}

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email TEXT UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  avatar TEXT NOT NULL DEFAULT '0',
  card_no TEXT UNIQUE,
  status INTEGER NOT NULL DEFAULT 1,
  info TEXT NOT NULL DEFAULT '',
  region TEXT,
  regards INTEGER NOT NULL DEFAULT 0,
  collections TEXT NOT NULL DEFAULT '[]',
  banned INTEGER NOT NULL DEFAULT 0,
  email_confirmed INTEGER NOT NULL DEFAULT 0,
  confirm_sent_at INTEGER NOT NULL DEFAULT 0,
  points INTEGER NOT NULL DEFAULT 0,
  mood INTEGER NOT NULL DEFAULT 5,
  stickers INTEGER NOT NULL DEFAULT 0,
  daily_granted INTEGER NOT NULL DEFAULT 0,
  is_admin INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  hash TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0  -- 0, or when it was used or revoked (seconds)
);
CREATE TABLE IF NOT EXISTS email_confirmations (
  hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS restore_pins (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  pin_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS devices (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  platform TEXT NOT NULL,
  device_id TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, device_id)
);
CREATE TABLE IF NOT EXISTS sets (
  id INTEGER PRIMARY KEY,
  catalog_name TEXT NOT NULL,
  name TEXT NOT NULL,
  background_image TEXT NOT NULL,
  preview_image TEXT NOT NULL,
  icon TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS subjects (
  id INTEGER PRIMARY KEY,
  set_id INTEGER NOT NULL REFERENCES sets(id),
  code TEXT NOT NULL,
  description TEXT NOT NULL,
  price TEXT NOT NULL,
  rating TEXT NOT NULL,
  photo TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS favorites (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  subject_id INTEGER NOT NULL REFERENCES subjects(id),
  PRIMARY KEY (user_id, subject_id)
);
CREATE TABLE IF NOT EXISTS games (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  game_name TEXT NOT NULL,
  description TEXT NOT NULL,
  description_lock TEXT NOT NULL,
  min_level INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS game_records (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  game_id INTEGER NOT NULL REFERENCES games(id),
  record INTEGER NOT NULL,
  PRIMARY KEY (user_id, game_id)
);
)sql";

struct SeedSet {
  const char* catalogName;
  const char* name;
};

constexpr SeedSet kSets[] = {
    {"Серия «Сказки»", "Сказочные герои"},
    {"Серия «Лес»", "Лесные жители"},
    {"Серия «Море»", "Морские друзья"},
};

// Price and rating are text, and an empty string is stored as such, since the columns refuse NULL.
struct SeedSubject {
  const char* description;
  const char* price;
  const char* rating;
};

// Some subjects leave price and rating empty on purpose: the app shows "-" and "0.0" for them.
constexpr SeedSubject kSubjects[] = {
    {"Храбрый Острел охраняет волшебный лес.", "199", "4.8"},
    {"Мудрая сова знает все сказки.", "149", "4.5"},
    {"Весёлый гном любит загадки.", "", ""},
    {"Добрая фея исполняет желания.", "249", "5.0"},
    {"Рыжая лиса хитрит и смеётся.", "129", "4.2"},
    {"Ёжик собирает грибы.", "99", ""},
    {"Медвежонок ищет мёд.", "", "3.9"},
    {"Белка прячет орехи.", "119", "4.6"},
    {"Кит поёт песни океану.", "299", "4.9"},
    {"Осьминог играет в прятки.", "179", "4.1"},
    {"Морская звезда светит ночью.", "", ""},
    {"Черепаха знает дорогу домой.", "159", "4.4"},
};

// minLevel is the number stored for the game, while descriptionLock is free text. Where that text
// names a level, as the second game's does with 5, change both together.
struct SeedGame {
  const char* code;
  const char* name;
  const char* description;
  const char* descriptionLock;
  int minLevel;
};

constexpr SeedGame kGames[] = {
    {"OstrelRunner", "Бег Острела", "Беги по дорожкам, собирай звёзды и обходи препятствия.", "Игра откроется скоро.",
     1},
    {"StarCatcher", "Ловец звёзд", "Лови падающие звёзды.", "Доступно с 5 уровня.", 5},
};

}  // namespace

// Takes no lock itself, though Prepare and Exec use the writing connection, so the caller must see
// that no other thread is using it.
void PrepareSchema(Database& db) {
  db.Exec(kSchema);
  auto count = db.Prepare("SELECT COUNT(*) FROM sets");
  count.Step();
  // One existing set is enough to skip the seeding, so later edits to the arrays show up only in
  // new databases.
  if (count.Int(0) > 0) return;

  // A single transaction keeps the seeding whole: if the process dies midway, no sets are
  // committed and the next start fills the catalogue again.
  db.Exec("BEGIN");
  int setId = 0;
  for (const auto& set : kSets) {
    ++setId;
    const std::string base = "/pictures/sets/" + std::to_string(setId);
    // The temporary statement ends with this expression and returns to the connection's cache, so
    // the next pass binds new values to the same prepared SQL.
    db.Prepare(
          "INSERT INTO sets (id, catalog_name, name, background_image, preview_image, icon) VALUES (?, ?, ?, ?, ?, ?)")
        .BindAll(setId, set.catalogName, set.name, base + "-background.png", base + "-preview.png", base + "-icon.png")
        .Run();
  }
  int subjectId = 0;
  for (const auto& subject : kSubjects) {
    ++subjectId;
    char code[8];
    // Pads to two digits: subject 3 becomes "S03" and subject 12 "S12".
    std::snprintf(code, sizeof code, "S%02d", subjectId);
    // Integer division puts four subjects in each set: ids 1 to 4 give set 1, 5 to 8 set 2, 9 to
    // 12 set 3. A thirteenth subject would need a fourth set, or the foreign key would reject it.
    db.Prepare(
          "INSERT INTO subjects (id, set_id, code, description, price, rating, photo) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .BindAll(subjectId, (subjectId - 1) / 4 + 1, code, subject.description, subject.price, subject.rating,
                 "/pictures/subjects/" + std::to_string(subjectId) + ".png")
        .Run();
  }
  int gameId = 0;
  for (const auto& game : kGames) {
    // Binding follows argument order, so ++gameId fills the first placeholder, giving ids 1 and 2.
    db.Prepare(
          "INSERT INTO games (id, code, game_name, description, description_lock, min_level) VALUES (?, ?, ?, ?, ?, ?)")
        .BindAll(++gameId, game.code, game.name, game.description, game.descriptionLock, game.minLevel)
        .Run();
  }
  db.Exec("COMMIT");
}

}  // namespace devserver
