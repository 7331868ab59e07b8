// Petits outils de texte des données ; la lecture de l'UTF-8 et le rognage sont ceux de
// stockage/codage.h, partagés par tout le programme.
#pragma once

#include <cstddef>
#include <string_view>

#include "stockage/codage.h"

namespace ordalis::donnees {

using stockage::est_utf8;
using stockage::rogner;

// Le nombre d'unités UTF-16 d'un texte UTF-8 valide (deux pour un caractère au-delà de U+FFFF).
std::size_t unites_utf16(std::string_view utf8);

}  // namespace ordalis::donnees
