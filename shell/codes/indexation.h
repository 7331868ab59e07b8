// L'indexation d'un code : toutes ses lignes de `art` et `nums` remplacées et sa version notée dans
// `codes`, en une transaction : une recherche voit l'état d'avant ou celui d'après, jamais un mélange.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/base.h"
#include "codes/code.h"

namespace ordalis::codes {

// Les titres des sections d'une entrée, du sommet à la sienne, joints par « › ». Une parenté hors
// limites arrête la remontée ; une boucle de parents s'arrête après autant de pas que de sections.
std::string titres_section(const std::vector<SectionDeCode>& sections, std::int64_t section);

// Le nombre d'entrées de `articles`, ou l'erreur. L'appelant tient le verrou de l'index. Rien n'est
// écrit quand le texte n'est pas un Code lisible (« code illisible : … ») ou, si `slug_attendu` est
// donné, quand le Code porte un autre slug (« fichier inattendu »). Une erreur de la base en cours de
// route annule toute la transaction : les lignes et la version d'avant restent.
Resultat<std::int64_t> indexer_code(sqlite3* db, std::string_view texte,
                                    std::optional<std::string_view> slug_attendu = std::nullopt);

// Recopie dans `nums`, `textes`, `titres` et `art` les lignes d'une table plein texte qui gardait
// elle-même ses colonnes (slug, i, num, texte, titres) : `nums` est réécrite d'après elles. L'appelant
// tient la transaction et ôte ensuite l'ancienne table.
Statut reprendre_lignes_claires(sqlite3* db, const std::string& table);

// indexer_code sous la discipline de l'index (ouverture, verrou, « base occupée »).
Resultat<std::int64_t> tache_indexer(BaseCodes& base, std::string_view texte,
                                     std::optional<std::string_view> slug_attendu = std::nullopt);

}  // namespace ordalis::codes
