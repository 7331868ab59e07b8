// Les scripts injectés dans chaque cadre (sources : shell/pont/scripts/*.js, compilés dans le
// programme à la construction).
#pragma once

#include <string_view>

namespace ordalis::plateforme {

// Le texte du script `nom` (« pont.js », « initialisation.js », « impression.js »), vide s'il n'existe pas.
std::string_view script_injecte(std::string_view nom);

}  // namespace ordalis::plateforme
