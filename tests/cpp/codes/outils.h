// Ce que partagent les tests de la bibliothèque des codes : un dossier temporaire, de faux
// emplacements, des packs écrits à la demande, et de petites requêtes sur l'index.
#pragma once

#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codes/base.h"
#include "codes/emplacements.h"
#include "codes/recherche.h"
#include "codes/termes.h"

namespace ordalis::codes::essai {

namespace fs = std::filesystem;

// Owns a fresh directory for the life of the object, and deletes it with all its content at the
// end.
class DossierTemporaire {
 public:
  DossierTemporaire() {
    // mkdtemp overwrites the six X in place with a unique suffix, so it needs a writable string of
    // our own.
    std::string modele = (fs::temp_directory_path() / "ordalis-codes-XXXXXX").string();
    chemin_ = ::mkdtemp(modele.data());
  }
  ~DossierTemporaire() {
    // With an error code, remove_all reports a filesystem failure there instead of throwing out of
    // the destructor.
    std::error_code ec;
    fs::remove_all(chemin_, ec);
  }
  const fs::path& chemin() const { return chemin_; }

 private:
  fs::path chemin_;
};

// Puts resources and data under one root. Tests drive it through the public fields: they can make
// the resources folder fail, fill the map of embedded files, and read how often the data folder
// was requested.
class FauxEmplacements : public Emplacements {
 public:
  explicit FauxEmplacements(fs::path racine) : racine_(std::move(racine)) {}
  Resultat<Chemin> dossier_ressources() override {
    if (!ressources_ok) return Statut::erreur("exécutable introuvable");
    return racine_ / "ressources";
  }
  Resultat<Chemin> dossier_donnees() override {
    ++ouvertures_dossier;
    return racine_ / "donnees";
  }
  std::optional<std::string> fichier_embarque(std::string_view nom) override {
    auto it = embarques.find(std::string(nom));
    if (it == embarques.end()) return std::nullopt;
    return it->second;
  }
  fs::path dossier_packs() const { return racine_ / "ressources" / "bibliotheque"; }

  bool ressources_ok = true;
  // Goes up by one at each call of dossier_donnees, so a test can tell whether and how often the
  // folder was asked for.
  int ouvertures_dossier = 0;
  std::map<std::string, std::string> embarques;

 private:
  fs::path racine_;
};

// Compresses in a single call. Adding 16 to MAX_WBITS asks zlib for a gzip header and trailer
// instead of its own wrapper.
inline std::string gzip(const std::string& octets) {
  z_stream flux{};
  deflateInit2(&flux, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so one deflate call with Z_FINISH can end the stream
  // without a loop. The string is cut to total_out afterwards.
  std::string sortie(deflateBound(&flux, octets.size()) + 32, '\0');
  flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(octets.data()));
  flux.avail_in = static_cast<uInt>(octets.size());
  flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
  flux.avail_out = static_cast<uInt>(sortie.size());
  deflate(&flux, Z_FINISH);
  sortie.resize(flux.total_out);
  deflateEnd(&flux);
  return sortie;
}

inline void ecrire_fichier(const fs::path& chemin, const std::string& octets) {
  fs::create_directories(chemin.parent_path());
  // The stream is a temporary: it is flushed and closed at the end of this statement, so a reader
  // called next sees the whole file.
  std::ofstream(chemin, std::ios::binary) << octets;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string lire_fichier(const fs::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Le texte de chaque ligne d'une requête, colonnes jointes par « | », lignes par « ; ».
inline std::string lignes(BaseCodes& base, const std::string& sql) {
  std::string sortie;
  Statut s = base.utiliser([&](sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return Statut::erreur(sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW) {
      if (!sortie.empty()) sortie += ";";
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) sortie += "|";
        // SQLite returns a null pointer for an SQL NULL. It is written as "NULL", which keeps it
        // distinct from an empty text.
        const unsigned char* t = sqlite3_column_text(st, c);
        sortie += t ? reinterpret_cast<const char*>(t) : "NULL";
      }
    }
    sqlite3_finalize(st);
    return Statut::ok();
  });
  if (!s.est_ok()) return "ERREUR " + s.texte();
  return sortie;
}

inline Statut executer(BaseCodes& base, const std::string& sql) {
  return base.utiliser([&](sqlite3* db) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      // SQLite allocated the message, so it is copied before being freed, and the Statut carries
      // the copy.
      std::string texte = message ? message : "?";
      sqlite3_free(message);
      return Statut::erreur(texte);
    }
    return Statut::ok();
  });
}

// La recherche par mots en une seule requête classée par le bm25 de FTS5 lui-même : ce que
// tache_chercher doit rendre à l'identique (articles, ordre, extraits, scores).
inline std::vector<ResultatRecherche> reference_fts5(BaseCodes& base, const std::string& q,
                                                     const std::vector<std::string>& slugs, std::uint64_t limite) {
  std::vector<ResultatRecherche> hits;
  (void)base.utiliser([&](sqlite3* db) {
    // The same test on slugs picks the SQL here and decides below whether parameter 3 is bound.
    // The two must stay in step.
    std::string_view sql = sql_par_mots_fts5(!slugs.empty());
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
    const std::string fts = requete_fts(q), liste = nlohmann::json(slugs).dump();
    sqlite3_bind_text(st, 1, fts.c_str(), -1, SQLITE_TRANSIENT);
    // The search returns up to four rows per unit of limit, so a limit of 60 asks for 240 rows
    // here. Unlike tache_chercher, this reference does not clamp the limit, so compare them only
    // with limits inside the accepted range.
    sqlite3_bind_int64(st, 2, static_cast<sqlite3_int64>(4 * limite));
    if (!slugs.empty()) sqlite3_bind_text(st, 3, liste.c_str(), -1, SQLITE_TRANSIENT);
    auto col = [&](int k) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, k))); };
    // FTS5's bm25 is lower for a better match. The sign of column 5 is flipped so that a higher
    // score means a better article, as in the results it is compared with.
    while (sqlite3_step(st) == SQLITE_ROW)
      hits.push_back({col(0), sqlite3_column_int64(st, 1), col(2), col(3), col(4), -sqlite3_column_double(st, 5)});
    sqlite3_finalize(st);
    return Statut::ok();
  });
  return hits;
}

// Les réponses lisibles, une ligne par article : slug, rang, score exact, extrait.
inline std::string resume(const std::vector<ResultatRecherche>& hits) {
  std::string s;
  char score[40];
  for (const auto& h : hits) {
    // Seventeen significant digits are enough to tell any two different doubles apart, so equal
    // lines mean equal scores and not merely close ones.
    std::snprintf(score, sizeof score, "%.17g", h.score);
    s += h.slug + "#" + std::to_string(h.i) + " " + score + " " + h.titres + " | " + h.extrait + "\n";
  }
  return s;
}

// Le dossier des sources (packs générés par npm run generer).
inline fs::path source() { return fs::path(ORDALIS_SOURCE); }

}  // namespace ordalis::codes::essai
