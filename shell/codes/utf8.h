// Contrôle qu'un texte venu de l'extérieur (pack, corps de commande, base) est de l'UTF-8 valide.
#pragma once

#include <string_view>

#include "plateforme/statut.h"
#include "stockage/codage.h"

namespace ordalis::codes {

// Refuse les formes trop longues, les demi-codets (U+D800 à U+DFFF) et tout ce qui dépasse U+10FFFF.
using stockage::premiere_faute_utf8;

// Réussite, ou « texte UTF-8 invalide à l'octet N ».
Statut valider_utf8(std::string_view octets);

}  // namespace ordalis::codes
