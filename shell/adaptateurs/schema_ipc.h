// Le schéma ipc://localhost/<commande> : lit la requête WebKit, la confie au pont, et termine la
// requête une seule fois, sur la boucle principale.
#pragma once

#include <webkit2/webkit2.h>

#include "pont/aiguiller.h"
#include "pont/table.h"

namespace ordalis::plateforme {

inline constexpr char kSchemaIpc[] = "ipc";

// Enregistre le schéma sur `contexte` (sûr, avec CORS). `table` et `executeur` doivent vivre aussi
// longtemps que le contexte. Fil principal, avant le premier chargement de page.
void installer_schema_ipc(WebKitWebContext* contexte, const pont::TableCommandes& table, pont::Executeur& executeur);

}  // namespace ordalis::plateforme
