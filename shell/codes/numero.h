// La forme normale d'un numéro d'article dans l'index : la même à l'indexation et à la recherche,
// pour que « art. 1240 », « Article 1240 » et « 1240 » se rencontrent.
#pragma once

#include <string>
#include <string_view>

namespace ordalis::codes {

// Blancs (propriété Unicode White_Space) ôtés aux deux bouts ; majuscules (casse Unicode complète,
// ß → SS) ; « ARTICLE » puis « ART. » ôtés en tête avec les blancs qui les suivent ; chaque
// « PREMIER » devient « 1ER » ; puis garder_num.
std::string normaliser_num(std::string_view numero);

// Ôte chaque blanc, « * » et « . ».
std::string garder_num(std::string_view numero);

}  // namespace ordalis::codes
