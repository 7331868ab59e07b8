// Lecture stricte d'un Code (JSON UTF-8) en l'enregistrement que l'indexation utilise : slug, version,
// sections (titre, parent) et articles gardés entiers. Les autres membres sont ignorés.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "plateforme/statut.h"

namespace ordalis::codes {

struct SectionDeCode {
  std::string titre;
  std::int64_t parent;  // -1 : directement sous le code
};

struct CodeLu {
  std::string slug;
  std::string version;
  std::vector<SectionDeCode> sections;
  std::vector<nlohmann::json> articles;  // tels que lus, quelle que soit leur forme
};

// Le Code, ou le texte de la première faute suivi de « at line L column C » (L et C comptés à partir
// de 1, C en octets). Forme objet (membres dans tout ordre, chacun une fois) ou tableau de quatre
// valeurs. Textes fixes : « missing field `x` » (après l'accolade fermante), « duplicate field `x` »
// (juste après la clé répétée), « invalid length N, expected struct Code with 4 elements » (après le
// crochet fermant). Après la valeur, seuls des blancs sont admis.
Resultat<CodeLu> visiter_code(std::string_view texte);

}  // namespace ordalis::codes
