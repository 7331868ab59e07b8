// Une instruction SQLite préparée, finalisée quoi qu'il arrive, et la lecture de ses colonnes texte.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace ordalis::codes {

class Instruction {
 public:
  Instruction() = default;
  ~Instruction() { sqlite3_finalize(st_); }
  Instruction(const Instruction&) = delete;
  Instruction& operator=(const Instruction&) = delete;

  // SQLITE_OK, ou le code de l'erreur (le message est alors sur la connexion).
  int preparer(sqlite3* db, std::string_view sql) {
    sqlite3_finalize(st_);
    st_ = nullptr;
    return sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st_, nullptr);
  }
  sqlite3_stmt* get() const { return st_; }

 private:
  sqlite3_stmt* st_ = nullptr;
};

// Note une instruction gardée de `db` ; finaliser_gardees(db) les finalise toutes (les autres
// instructions de la connexion, celles de FTS5 par exemple, ne sont pas les nôtres).
void noter_gardee(sqlite3* db, sqlite3_stmt* st);
void finaliser_gardees(sqlite3* db);

// Une instruction gardée sur la connexion d'un appel à l'autre : préparée au premier usage,
// retrouvée ensuite par son texte parmi celles de la connexion, remise à zéro (liaisons comprises)
// quand l'appel en a fini. BaseCodes les finalise toutes avant de fermer la connexion.
class InstructionGardee {
 public:
  InstructionGardee() = default;
  ~InstructionGardee() {
    if (st_ != nullptr) {
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
  }
  InstructionGardee(const InstructionGardee&) = delete;
  InstructionGardee& operator=(const InstructionGardee&) = delete;

  int preparer(sqlite3* db, std::string_view sql) {
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st != nullptr; st = sqlite3_next_stmt(db, st)) {
      const char* texte = sqlite3_sql(st);
      if (texte != nullptr && sql == texte && !sqlite3_stmt_busy(st)) {
        st_ = st;
        return SQLITE_OK;
      }
    }
    int r = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st_, nullptr);
    if (r == SQLITE_OK) noter_gardee(db, st_);
    return r;
  }
  sqlite3_stmt* get() const { return st_; }

 private:
  sqlite3_stmt* st_ = nullptr;
};

// Lie un texte (copié par SQLite le temps de l'exécution). Un texte vide reste un texte : SQLite
// lierait NULL pour un pointeur nul.
inline int lier_texte(sqlite3_stmt* st, int position, std::string_view texte) {
  const char* octets = texte.data() ? texte.data() : "";
  return sqlite3_bind_text(st, position, octets, static_cast<int>(texte.size()), SQLITE_TRANSIENT);
}

// La colonne si elle tient un texte en UTF-8 valide, sinon nullopt.
std::optional<std::string> colonne_texte(sqlite3_stmt* st, int colonne);

}  // namespace ordalis::codes
