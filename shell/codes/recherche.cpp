#include "codes/recherche.h"

#include <algorithm>

#include "codes/instruction.h"
#include "codes/numero.h"
#include "codes/termes.h"

namespace ordalis::codes {
namespace {

// Le filtre des codes est un paramètre lié (un tableau JSON lu par json_each), jamais du texte SQL.
// Le texte gardé se trouve par le rowid que l'indexation lui a donné (celui de sa ligne de `nums`) ;
// slug et i restent vérifiés, si bien qu'un rowid discordant manque la ligne sans tromper.
constexpr std::string_view kParNumero =
    "SELECT n.slug, n.i, t.num, s.texte, substr(ordalis_texte(t.texte), 1, 260) FROM nums n "
    "JOIN textes t ON t.id = n.rowid JOIN titres s ON s.id = t.titres "
    "WHERE n.num = ?1 AND t.slug = n.slug AND t.i = n.i "
    "AND (?2 IS NULL OR n.slug IN (SELECT value FROM json_each(?2)))";

// La recherche par mots en une instruction : ordalis_rang classe toutes les lignes trouvées au
// premier appel (les autres codes écartés avant le classement) et ne laisse passer que les
// meilleures ; colonnes et extrait ne se calculent que pour elles, dans l'ordre des rowid. Un
// second parcours pour ces colonnes referait la requête entière. Les colonnes se lisent dans
// `textes` et `titres` par le rowid, et l'extrait part du texte gardé : FTS5 ne relit pas la ligne
// entière par la vue `contenu`.
constexpr std::string_view kParMots =
    "SELECT t.slug, t.i, t.num, s.texte, "
    "ordalis_extrait(art, 3, t.texte, '\x01', '\x02', '\xE2\x80\xA6', 28), "
    "ordalis_rang(art, ?2, ?3, 0.0, 0.0, 2.0, 1.0, 5.0) "
    "FROM art CROSS JOIN textes t ON t.id = art.rowid CROSS JOIN titres s ON s.id = t.titres "
    "WHERE art MATCH ?1 AND ordalis_rang(art, ?2, ?3, 0.0, 0.0, 2.0, 1.0, 5.0) IS NOT NULL";

// Le même classement par le bm25 de FTS5 lui-même : la référence d'ordalis_rang.
constexpr std::string_view kParMotsTousFts5 =
    "SELECT slug, i, num, titres, snippet(art, 3, '\x01', '\x02', '\xE2\x80\xA6', 28), rank\n"
    "             FROM art WHERE art MATCH ?1 AND rank MATCH 'bm25(0.0, 0.0, 2.0, 1.0, 5.0)' ORDER BY rank LIMIT ?2";

constexpr std::string_view kParMotsFts5 =
    "SELECT slug, i, num, titres, snippet(art, 3, '\x01', '\x02', '\xE2\x80\xA6', 28), "
    "bm25(art, 0.0, 0.0, 2.0, 1.0, 5.0)\n"
    "             FROM art WHERE art MATCH ?1 AND (?3 IS NULL OR slug IN (SELECT value FROM json_each(?3))) "
    "ORDER BY bm25(art, 0.0, 0.0, 2.0, 1.0, 5.0) LIMIT ?2";

int lier_slugs(sqlite3_stmt* st, int position, const std::vector<std::string>& slugs) {
  if (slugs.empty()) return sqlite3_bind_null(st, position);
  return lier_texte(st, position, nlohmann::json(slugs).dump());
}

// Lit les lignes jusqu'au bout ; une ligne mal typée est passée, une erreur de pas clôt la liste.
std::vector<ResultatRecherche> lire_numeros(sqlite3_stmt* st) {
  std::vector<ResultatRecherche> resultats;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) continue;
    auto slug = colonne_texte(st, 0);
    auto num = colonne_texte(st, 2);
    auto titres = colonne_texte(st, 3);
    auto extrait = colonne_texte(st, 4);
    if (!slug || !num || !titres || !extrait) continue;
    resultats.push_back({std::move(*slug), sqlite3_column_int64(st, 1), std::move(*num), std::move(*titres),
                         std::move(*extrait), kScoreNumero});
  }
  return resultats;
}

struct Trouve {
  double bm25;
  ResultatRecherche resultat;
};

Resultat<std::vector<ResultatRecherche>> chercher_mots(sqlite3* db, const std::string& fts,
                                                       const std::vector<std::string>& slugs, std::uint64_t lignes) {
  InstructionGardee requete;
  int r = requete.preparer(db, kParMots);
  if (r == SQLITE_OK) r = lier_texte(requete.get(), 1, fts);
  if (r == SQLITE_OK) r = sqlite3_bind_int64(requete.get(), 2, static_cast<sqlite3_int64>(lignes));
  if (r == SQLITE_OK) r = lier_slugs(requete.get(), 3, slugs);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  sqlite3_stmt* st = requete.get();
  std::vector<Trouve> trouves;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER || sqlite3_column_type(st, 5) != SQLITE_FLOAT) continue;
    auto slug = colonne_texte(st, 0);
    auto num = colonne_texte(st, 2);
    auto titres = colonne_texte(st, 3);
    auto extrait = colonne_texte(st, 4);
    if (!slug || !num || !titres || !extrait) continue;
    const double bm25 = sqlite3_column_double(st, 5);
    trouves.push_back({bm25,
                       {std::move(*slug), sqlite3_column_int64(st, 1), std::move(*num), std::move(*titres),
                        std::move(*extrait), -bm25}});
  }
  // Les lignes viennent par rowid croissant : à rang égal, elles gardent cet ordre, comme le tri
  // par rang de FTS5.
  std::stable_sort(trouves.begin(), trouves.end(), [](const Trouve& a, const Trouve& b) { return a.bm25 < b.bm25; });
  std::vector<ResultatRecherche> resultats;
  resultats.reserve(trouves.size());
  for (Trouve& t : trouves) resultats.push_back(std::move(t.resultat));
  return resultats;
}

}  // namespace

std::string_view sql_par_numero() { return kParNumero; }
std::string_view sql_par_mots_fts5(bool filtre) { return filtre ? kParMotsFts5 : kParMotsTousFts5; }

Resultat<std::vector<ResultatRecherche>> chercher_articles(sqlite3* db, std::string_view q,
                                                           const std::optional<std::string>& numero,
                                                           const std::vector<std::string>& slugs,
                                                           std::uint64_t limite) {
  if (!numero) {
    const std::string fts = requete_fts(q);
    if (fts.empty()) return std::vector<ResultatRecherche>();
    return chercher_mots(db, fts, slugs, 4 * limite);
  }
  InstructionGardee requete;
  int r = requete.preparer(db, kParNumero);
  if (r == SQLITE_OK) r = lier_texte(requete.get(), 1, normaliser_num(*numero));
  if (r == SQLITE_OK) r = lier_slugs(requete.get(), 2, slugs);
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  return lire_numeros(requete.get());
}

Resultat<std::vector<ResultatRecherche>> tache_chercher(BaseCodes& base, std::string_view q,
                                                        const std::optional<std::string>& numero,
                                                        const std::vector<std::string>& slugs, std::uint64_t limite) {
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
