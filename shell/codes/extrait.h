// L'extrait d'un article trouvé par mots : ordalis_extrait(art, colonne, texte gardé, ouverture,
// fermeture, ellipse, jetons) rend exactement ce que rendrait snippet(art, colonne, ouverture,
// fermeture, ellipse, jetons), mais à partir du texte gardé compressé (celui de `textes`), passé en
// argument : FTS5 n'a pas à relire toute la ligne par la vue `contenu`, le texte ne se décompresse
// que jusqu'à la fenêtre retenue et ne se découpe en jetons qu'une fois.
#pragma once

#include <sqlite3.h>

namespace ordalis::codes {

// Pose ordalis_extrait sur la connexion de `api`. SQLITE_OK ou le code de l'erreur.
int installer_extrait(fts5_api* api);

}  // namespace ordalis::codes
