// La recherche d'articles dans l'index : par numéro exact (forme normale) ou par mots (FTS5, bm25).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "codes/base.h"

namespace ordalis::codes {

struct ResultatRecherche {
  std::string slug;
  std::int64_t i;
  std::string num;
  std::string titres;
  std::string extrait;  // recherche par mots : U+0001 avant et U+0002 après chaque terme trouvé
  double score;         // 1000 par numéro ; par mots, -bm25 (plus haut, meilleur)
};

constexpr double kScoreNumero = 1000.0;

// Avec un numéro (même vide), la recherche par numéro, sans borne ; sinon par mots, les 4 × limite
// meilleurs. `slugs` (vide : tous les codes) filtre dans la requête même, avant le classement, pour
// qu'un code peu classé parmi d'autres trouve quand même ses articles. L'appelant tient le verrou ;
// `limite` est déjà ramenée dans 1..200. Une erreur de pas arrête la lecture sans erreur.
Resultat<std::vector<ResultatRecherche>> chercher_articles(sqlite3* db, std::string_view q,
                                                           const std::optional<std::string>& numero,
                                                           const std::vector<std::string>& slugs, std::uint64_t limite);

// chercher_articles sous la discipline de l'index, `limite` ramenée dans 1..200.
Resultat<std::vector<ResultatRecherche>> tache_chercher(BaseCodes& base, std::string_view q,
                                                        const std::optional<std::string>& numero,
                                                        const std::vector<std::string>& slugs, std::uint64_t limite);

// Le texte SQL de la recherche par numéro (pour qui veut la rejouer à nu, le banc d'essai par
// exemple) : ?1 la forme normale, ?2 le tableau JSON des slugs ou NULL.
std::string_view sql_par_numero();
// La recherche par mots en une requête, classée par le bm25 intégré à FTS5 : ce que la recherche
// doit rendre à l'identique, plus lentement. ?1 la requête FTS5, ?2 le nombre de lignes et, avec
// un filtre, ?3 le tableau JSON des slugs.
std::string_view sql_par_mots_fts5(bool filtre);

// L'objet JSON d'un résultat, clés dans l'ordre slug, i, num, titres, extrait, score.
nlohmann::ordered_json serialiser_resultat(const ResultatRecherche& r);

}  // namespace ordalis::codes
