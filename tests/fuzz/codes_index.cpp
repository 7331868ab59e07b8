// L'indexation d'un Code dans l'index des articles, sur une base en mémoire : le lecteur strict, les
// sections et leurs parentés, les numéros, puis une recherche sur ce qui a été écrit. Une première
// ligne « @slug » donne le slug attendu.
#include <sqlite3.h>

#include "codes/base.h"
#include "codes/indexation.h"
#include "codes/recherche.h"
#include "commun.h"

using namespace ordalis;

namespace {

sqlite3* base() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    EXIGER(sqlite3_open(":memory:", &d) == SQLITE_OK);
    EXIGER(codes::creer_schema(d).est_ok());
    return d;
  }();
  return db;
}

std::int64_t compter(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  EXIGER(sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK);
  EXIGER(sqlite3_step(st) == SQLITE_ROW);
  std::int64_t n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  std::string_view texte = fuzz::entree(donnees, taille);
  std::optional<std::string_view> slug;
  if (texte.starts_with("@")) {
    auto [ligne, reste] = fuzz::couper(texte.substr(1), "\n");
    slug = ligne;
    texte = reste;
  }
  sqlite3* db = base();
  const std::int64_t codes_avant = compter(db, "SELECT count(*) FROM codes");
  Resultat<std::int64_t> n = codes::indexer_code(db, texte, slug);
  if (!n.est_ok()) {
    // Rien d'écrit : la base garde exactement ses codes d'avant.
    EXIGER(compter(db, "SELECT count(*) FROM codes") == codes_avant);
    return 0;
  }
  EXIGER(n.valeur() >= 0);
  EXIGER(compter(db, "SELECT count(*) FROM codes") <= codes_avant + 1);
  // Chaque article a sa ligne de numéro et sa ligne de texte, jamais l'une sans l'autre.
  EXIGER(compter(db, "SELECT count(*) FROM textes") == compter(db, "SELECT count(*) FROM nums"));
  // Les mots du texte indexé se cherchent sans faute (requête FTS5 quelconque comprise).
  const std::string q(texte.substr(0, std::min<std::size_t>(texte.size(), 40)));
  (void)codes::chercher_articles(db, q, std::nullopt, {}, 20);
  (void)codes::chercher_articles(db, q, std::optional<std::string>(q), {}, 20);
  // La base ne grandit pas sans fin d'une entrée à l'autre : l'index plein texte (à contenu externe)
  // est d'abord vérifié contre ses tables, puis vidé par 'delete-all' avec elles.
  if (compter(db, "SELECT count(*) FROM codes") > 64) {
    EXIGER(sqlite3_exec(db, "INSERT INTO art (art, rank) VALUES ('integrity-check', 1)", nullptr, nullptr, nullptr) ==
           SQLITE_OK);
    EXIGER(sqlite3_exec(db,
                        "BEGIN; INSERT INTO art (art) VALUES ('delete-all'); DELETE FROM textes; DELETE FROM titres;"
                        " DELETE FROM nums; DELETE FROM codes; COMMIT;",
                        nullptr, nullptr, nullptr) == SQLITE_OK);
    for (const char* table : {"codes", "nums", "textes", "titres", "art"}) {
      EXIGER(compter(db, ("SELECT count(*) FROM " + std::string(table)).c_str()) == 0);
    }
  }
  return 0;
}
