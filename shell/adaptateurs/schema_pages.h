// Le schéma ordalis: : sert les fichiers embarqués sous ordalis://localhost/.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace ordalis::plateforme {

// Rappel du schéma ; `donnee` pointe sur la politique de sécurité (std::string) envoyée avec
// chaque page HTML. Finit toujours la requête, une seule fois.
void servir_page(WebKitURISchemeRequest* requete, gpointer donnee);

}  // namespace ordalis::plateforme
