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

// Lie un texte (copié par SQLite le temps de l'exécution). Un texte vide reste un texte : SQLite
// lierait NULL pour un pointeur nul.
inline int lier_texte(sqlite3_stmt* st, int position, std::string_view texte) {
  const char* octets = texte.data() ? texte.data() : "";
  return sqlite3_bind_text(st, position, octets, static_cast<int>(texte.size()), SQLITE_TRANSIENT);
}

// La colonne si elle tient un texte en UTF-8 valide, sinon nullopt.
std::optional<std::string> colonne_texte(sqlite3_stmt* st, int colonne);

}  // namespace ordalis::codes
