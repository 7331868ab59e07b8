// Petits outils de texte des données : espaces Unicode et UTF-8 strict.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ordalis::donnees {

// Le texte sans les espaces Unicode (propriété White_Space) à ses deux bouts. Ce n'est ni isspace ni
// le trim de JavaScript : U+0085 est un espace, U+FEFF n'en est pas un. Le texte doit être de l'UTF-8
// valide ; un octet mal formé arrête le rognage de ce côté.
std::string_view rogner(std::string_view texte);

// Vrai quand les octets sont de l'UTF-8 valide (U+0000 compris ; ni surrogates ni formes trop longues).
bool est_utf8(std::string_view octets);

// Le nombre d'unités UTF-16 d'un texte UTF-8 valide (deux pour un caractère au-delà de U+FFFF).
std::size_t unites_utf16(std::string_view utf8);

}  // namespace ordalis::donnees
