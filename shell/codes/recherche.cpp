#include "codes/recherche.h"

#include <algorithm>

#include "codes/instruction.h"
#include "codes/numero.h"
#include "codes/termes.h"

namespace ordalis::codes {
namespace {

// Le filtre des codes est un paramètre lié (un tableau JSON lu par json_each), jamais du texte SQL.
// La ligne de `art` se trouve par le rowid que l'indexation lui a donné (celui de sa ligne de
// `nums`) ; slug et i restent vérifiés, si bien qu'un rowid discordant manque la ligne sans tromper.
constexpr std::string_view kParNumero =
    "SELECT n.slug, n.i, a.num, a.titres, substr(a.texte, 1, 260) FROM nums n JOIN art a ON a.rowid = n.rowid "
    "WHERE n.num = ?1 AND a.slug = n.slug AND a.i = n.i "
    "AND (?2 IS NULL OR n.slug IN (SELECT value FROM json_each(?2)))";

// Sur tous les codes, FTS5 trie lui-même par rang (les mêmes poids bm25) et l'extrait n'est calculé
// que pour les lignes rendues ; avec un filtre, seules les lignes des codes voulus sont classées.
constexpr std::string_view kParMotsTous =
    "SELECT slug, i, num, titres, snippet(art, 3, '\x01', '\x02', '\xE2\x80\xA6', 28), rank\n"
    "             FROM art WHERE art MATCH ?1 AND rank MATCH 'bm25(0.0, 0.0, 2.0, 1.0, 5.0)' ORDER BY rank LIMIT ?2";

constexpr std::string_view kParMots =
    "SELECT slug, i, num, titres, snippet(art, 3, '\x01', '\x02', '\xE2\x80\xA6', 28), "
    "bm25(art, 0.0, 0.0, 2.0, 1.0, 5.0)\n"
    "             FROM art WHERE art MATCH ?1 AND (?3 IS NULL OR slug IN (SELECT value FROM json_each(?3))) "
    "ORDER BY bm25(art, 0.0, 0.0, 2.0, 1.0, 5.0) LIMIT ?2";

int lier_slugs(sqlite3_stmt* st, int position, const std::vector<std::string>& slugs) {
  if (slugs.empty()) return sqlite3_bind_null(st, position);
  return lier_texte(st, position, nlohmann::json(slugs).dump());
}

// Lit les lignes jusqu'au bout ; une ligne mal typée est passée, une erreur de pas clôt la liste.
std::vector<ResultatRecherche> lire_lignes(sqlite3_stmt* st, bool par_mots) {
  std::vector<ResultatRecherche> resultats;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) continue;
    if (par_mots && sqlite3_column_type(st, 5) != SQLITE_FLOAT) continue;
    auto slug = colonne_texte(st, 0);
    auto num = colonne_texte(st, 2);
    auto titres = colonne_texte(st, 3);
    auto extrait = colonne_texte(st, 4);
    if (!slug || !num || !titres || !extrait) continue;
    resultats.push_back({std::move(*slug), sqlite3_column_int64(st, 1), std::move(*num), std::move(*titres),
                         std::move(*extrait), par_mots ? -sqlite3_column_double(st, 5) : kScoreNumero});
  }
  return resultats;
}

}  // namespace

std::string_view sql_par_numero() { return kParNumero; }
std::string_view sql_par_mots(bool filtre) { return filtre ? kParMots : kParMotsTous; }

Resultat<std::vector<ResultatRecherche>> chercher_articles(sqlite3* db, std::string_view q,
                                                           const std::optional<std::string>& numero,
                                                           const std::vector<std::string>& slugs,
                                                           std::uint64_t limite) {
  Instruction requete;
  int r;
  if (numero) {
    r = requete.preparer(db, kParNumero);
    if (r == SQLITE_OK) r = lier_texte(requete.get(), 1, normaliser_num(*numero));
    if (r == SQLITE_OK) r = lier_slugs(requete.get(), 2, slugs);
  } else {
    const std::string fts = requete_fts(q);
    if (fts.empty()) return std::vector<ResultatRecherche>();
    r = requete.preparer(db, slugs.empty() ? kParMotsTous : kParMots);
    if (r == SQLITE_OK) r = lier_texte(requete.get(), 1, fts);
    if (r == SQLITE_OK) r = sqlite3_bind_int64(requete.get(), 2, static_cast<sqlite3_int64>(4 * limite));
    if (r == SQLITE_OK && !slugs.empty()) r = lier_slugs(requete.get(), 3, slugs);
  }
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  return lire_lignes(requete.get(), !numero.has_value());
}

Resultat<std::vector<ResultatRecherche>> tache_chercher(BaseCodes& base, std::string_view q,
                                                        const std::optional<std::string>& numero,
                                                        const std::vector<std::string>& slugs,
                                                        std::uint64_t limite) {
  limite = std::clamp<std::uint64_t>(limite, 1, 200);
  std::optional<Resultat<std::vector<ResultatRecherche>>> resultat;
  Statut s = base.utiliser([&](sqlite3* db) {
    resultat = chercher_articles(db, q, numero, slugs, limite);
    return resultat->statut();
  });
  if (!s.est_ok()) return s;
  return std::move(*resultat);
}

nlohmann::ordered_json serialiser_resultat(const ResultatRecherche& r) {
  nlohmann::ordered_json objet;
  objet["slug"] = r.slug;
  objet["i"] = r.i;
  objet["num"] = r.num;
  objet["titres"] = r.titres;
  objet["extrait"] = r.extrait;
  objet["score"] = r.score;
  return objet;
}

}  // namespace ordalis::codes
