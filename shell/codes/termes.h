// Les termes d'une recherche par mots et leur écriture en requête FTS5.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ordalis::codes {

// Les termes de q, dans l'ordre du texte : coupé à chaque caractère ni alphanumérique (Alphabetic,
// Nd, Nl, No) ni « - » ; « - » ôtés aux deux bouts ; minuscules Unicode complètes ; mots vides ôtés.
std::vector<std::string> termes_recherche(std::string_view q);

// Vrai sous deux caractères, ou pour un des quinze mots vides (le la de du un et ou au en les des une
// aux art article), comparés octet par octet.
bool mot_vide(std::string_view terme);

// « "terme"* » : une phrase FTS5 en préfixe, guillemets du terme ôtés.
std::string terme_fts(std::string_view terme);

// Les phrases de chaque terme jointes par une espace ; vide quand q n'a aucun terme.
std::string requete_fts(std::string_view q);

}  // namespace ordalis::codes
