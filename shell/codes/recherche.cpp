#include "codes/recherche.h"

#include <algorithm>
#include <map>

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

// La recherche par mots en deux passes. D'abord le rang de chaque ligne trouvée (ordalis_bm25 : le
// bm25 de FTS5, mêmes poids, sans relire la longueur de chaque ligne dans la base), les lignes des
// autres codes écartées avant tout classement ; les meilleures sont gardées ici. Puis les colonnes
// et l'extrait des seules lignes gardées : trier dans SQLite calculerait l'extrait de chaque ligne
// trouvée, ou trierait toutes les lignes une seconde fois.
constexpr std::string_view kRangs = "SELECT rowid, ordalis_bm25(art, 0.0, 0.0, 2.0, 1.0, 5.0) FROM art WHERE art MATCH ?1";
constexpr std::string_view kRangsFiltres =
    "SELECT rowid, ordalis_bm25(art, 0.0, 0.0, 2.0, 1.0, 5.0) FROM art WHERE art MATCH ?1 "
    "AND ordalis_slug(art) IN (SELECT value FROM json_each(?2))";
// « +rowid » : un test ligne à ligne, jamais une contrainte passée à FTS5, qui relancerait la
// requête pour chaque rowid de la liste.
constexpr std::string_view kLignesGardees =
    "SELECT rowid, slug, i, num, titres, snippet(art, 3, '\x01', '\x02', '\xE2\x80\xA6', 28) FROM art "
    "WHERE art MATCH ?1 AND +rowid IN (SELECT value FROM json_each(?2))";

// Le même classement par le bm25 de FTS5 lui-même : la référence d'ordalis_bm25.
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

struct Rang {
  sqlite3_int64 id;
  double bm25;
};

Resultat<std::vector<ResultatRecherche>> chercher_mots(sqlite3* db, const std::string& fts,
                                                       const std::vector<std::string>& slugs, std::uint64_t lignes) {
  // 1. Les rangs, dans l'ordre où la base rend les lignes ; les meilleurs d'abord, à rang égal
  //    dans cet ordre-là, comme le tri par rang de FTS5.
  std::vector<Rang> rangs;
  {
    InstructionGardee requete;
    int r = requete.preparer(db, slugs.empty() ? kRangs : kRangsFiltres);
    if (r == SQLITE_OK) r = lier_texte(requete.get(), 1, fts);
    if (r == SQLITE_OK && !slugs.empty()) r = lier_slugs(requete.get(), 2, slugs);
    if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
    while (sqlite3_step(requete.get()) == SQLITE_ROW) {
      if (sqlite3_column_type(requete.get(), 1) != SQLITE_FLOAT) continue;
      rangs.push_back({sqlite3_column_int64(requete.get(), 0), sqlite3_column_double(requete.get(), 1)});
    }
  }
  const auto avant = [](const Rang& a, const Rang& b) { return a.bm25 < b.bm25; };
  if (rangs.size() > lignes) {
    std::nth_element(rangs.begin(), rangs.begin() + static_cast<std::ptrdiff_t>(lignes) - 1, rangs.end(), avant);
    // nth_element ne garde pas l'ordre des égaux : on reprend, dans l'ordre d'origine, chaque ligne
    // strictement meilleure que la dernière gardée, puis autant d'égales qu'il en reste de place.
    const double seuil = rangs[static_cast<std::size_t>(lignes) - 1].bm25;
    std::sort(rangs.begin(), rangs.end(), [](const Rang& a, const Rang& b) { return a.id < b.id; });
    std::size_t meilleures = 0;
    for (const Rang& x : rangs) meilleures += x.bm25 < seuil;
    std::size_t egales = static_cast<std::size_t>(lignes) - meilleures;
    std::vector<Rang> gardes;
    for (const Rang& x : rangs) {
      if (x.bm25 < seuil || (x.bm25 == seuil && egales > 0 && egales--)) gardes.push_back(x);
    }
    rangs = std::move(gardes);
  }
  std::stable_sort(rangs.begin(), rangs.end(), avant);
  if (rangs.empty()) return std::vector<ResultatRecherche>();

  // 2. Colonnes et extraits des lignes gardées, remises dans l'ordre des rangs.
  nlohmann::json ids = nlohmann::json::array();
  std::map<sqlite3_int64, std::size_t> place;
  for (std::size_t k = 0; k < rangs.size(); ++k) {
    ids.push_back(rangs[k].id);
    place[rangs[k].id] = k;
  }
  std::vector<std::optional<ResultatRecherche>> ranges(rangs.size());
  InstructionGardee requete;
  int r = requete.preparer(db, kLignesGardees);
  if (r == SQLITE_OK) r = lier_texte(requete.get(), 1, fts);
  if (r == SQLITE_OK) r = lier_texte(requete.get(), 2, ids.dump());
  if (r != SQLITE_OK) return Statut::erreur(erreur_texte(db, r));
  sqlite3_stmt* st = requete.get();
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto p = place.find(sqlite3_column_int64(st, 0));
    if (p == place.end() || sqlite3_column_type(st, 2) != SQLITE_INTEGER) continue;
    auto slug = colonne_texte(st, 1);
    auto num = colonne_texte(st, 3);
    auto titres = colonne_texte(st, 4);
    auto extrait = colonne_texte(st, 5);
    if (!slug || !num || !titres || !extrait) continue;
    ranges[p->second] = ResultatRecherche{std::move(*slug), sqlite3_column_int64(st, 2), std::move(*num),
                                          std::move(*titres), std::move(*extrait), -rangs[p->second].bm25};
  }
  std::vector<ResultatRecherche> resultats;
  for (auto& x : ranges) {
    if (x) resultats.push_back(std::move(*x));
  }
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
