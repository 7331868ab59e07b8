// Le magasin des pages côté WebKit : le schéma ordalis-data et le canal des écritures de départ.
// Toute la logique est dans stockage/ ; ce module lit la requête de WebKit, appelle le protocole
// et termine la requête une fois, sur le fil principal.
#pragma once

#include <webkit2/webkit2.h>

namespace ordalis::plateforme {

// Enregistre le schéma ordalis-data sur le contexte (avant que la vue existe).
void brancher_schema_magasin(WebKitWebContext* contexte);

// Enregistre le gestionnaire de messages « ordalisMagasin », par lequel une page qu'on quitte
// envoie ses dernières écritures (le moteur y refuse les requêtes synchrones).
void brancher_messages_magasin(WebKitUserContentManager* contenus);

}  // namespace ordalis::plateforme
