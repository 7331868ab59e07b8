// Les fonctions SQL propres à l'index, posées sur sa connexion à l'ouverture :
// - `ordalis_texte(blob)` : le texte d'un article, gardé compressé dans `textes` ;
// - `ordalis_rang(art, lignes, slugs, poids…)` : pour une ligne parmi les `lignes` meilleures (bm25
//   de FTS5, au bit près, mêmes poids) des codes `slugs` (tableau JSON, NULL pour tous), son bm25 ;
//   NULL pour toute autre ligne. Le classement se fait au premier appel de la requête ; la longueur
//   et le slug de chaque ligne se lisent dans une table en mémoire plutôt que dans la base.
// La table en mémoire est relue dès que la base a changé (par cette connexion ou une autre).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plateforme/statut.h"

struct sqlite3;

namespace ordalis::codes {

// Enregistre les deux fonctions sur `db` ; à faire avant tout usage de `art`.
Statut installer_fonctions(sqlite3* db);

// La forme gardée d'un texte d'article : sa longueur (4 octets, petit-boutiste) puis le flux zlib.
std::string compresser_texte(std::string_view texte);
// Le texte d'origine ; nullopt pour un blob qui n'est pas de cette forme.
std::optional<std::string> decompresser_texte(std::string_view blob);

}  // namespace ordalis::codes
