// Point d'entrée : assemble les modules, rien d'autre. Le démarrage lui-même (reprise du profil,
// configuration, fenêtre, fermeture, sortie) est dans adaptateurs/application.cpp.
//
// Points de branchement, dans l'ordre d'assemblage ; chaque module ajoute ses lignes dans SA
// section ci-dessous, sans toucher aux autres :
//   (a) b.schemas      : un schéma d'adresses de plus sur le contexte web, avant que la vue existe.
//                        Utiliser plateforme::enregistrer_schema(contexte, "nom", rappel, donnee) :
//                        le schéma est alors sûr (isSecureContext) et ouvert au CORS.
//                        `ipc` (pont de commandes), `ordalis-data` (magasin des pages).
//   (b) b.contenus     : scripts au début de chaque document, dans tous les cadres
//                        (webkit_user_script_new(..., WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
//                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, ...)) et gestionnaires de
//                        messages (webkit_user_content_manager_register_script_message_handler).
//                        L'ordre d'ajout est l'ordre d'exécution : le pont d'abord, puis
//                        le greffon ordalis-impression.
//   (c) b.ouvrir_magasin : dans le crochet `initialiser`, après la création du dossier de
//                        l'application, avant la restauration de la fenêtre et la première page :
//                        Magasin::ouvrir(fichiers, dossier) ; rien quand le dossier est indéterminable.
//   (d) b.a_la_sortie  : après la fin de la boucle, sur le fil principal : vidange du magasin.
//   (e) b.lien_externe : une navigation ou une nouvelle fenêtre vers https:// ; à brancher sur
//                        ouvrir_lien (navigateur du système). Tout autre schéma est ignoré.
// La fenêtre `main` et sa vue : plateforme::fenetre_principale(), plateforme::vue_principale().
#include <cstdio>

#include "adaptateurs/application.h"
#include "adaptateurs/client_curl.h"
#include "adaptateurs/coffre_libsecret.h"
#include "adaptateurs/dialogues_gtk.h"
#include "adaptateurs/pont_webkit.h"
#include "adaptateurs/schema_magasin.h"
#include "app/commandes.h"
#include "codes/emplacements_programme.h"
#include "config/configuration.h"
#include "config/dossiers.h"
#include "plateforme/chrono.h"
#include "plateforme/linux/environnement_posix.h"
#include "plateforme/linux/fichiers_posix.h"
#include "stockage/magasin.h"

int main(int argc, char** argv) {
  ordalis::plateforme::chrono::marquer("main");
  ordalis::plateforme::Branchements b;

  // --- 1. Gestionnaire de commandes (pont) : schéma ipc, et toutes les commandes -----------------
  // Tout vit jusqu'à la fin du programme : les commandes gardent des références à ces services.
  static ordalis::plateforme::PontWebKit pont(ordalis::plateforme::sous_automation,
                                              ordalis::plateforme::fenetre_principale);
  b.schemas.push_back([](WebKitWebContext* contexte) { pont.installer_schema(contexte); });
  static ordalis::plateforme::CoffreLibsecret coffre{std::string(ordalis::config::kIdentifiant)};
  static ordalis::plateforme::ClientCurl client;
  // Bibliothèque des codes : l'index s'ouvre à sa première utilisation.
  static ordalis::codes::EmplacementsProgramme emplacements_codes{ordalis::plateforme::fichiers_posix(),
                                                                  ordalis::plateforme::environnement_posix()};
  static ordalis::codes::BaseCodes base_codes(ordalis::plateforme::fichiers_posix(),
                                              [] { return emplacements_codes.dossier_donnees(); });
  const ordalis::Statut commandes = ordalis::app::brancher_commandes(
      pont.table(), {ordalis::plateforme::fichiers_posix(), pont.dialogues(), pont.lanceur(), pont.impression(), coffre,
                     client, emplacements_codes, base_codes,
                     [] {
                       return ordalis::config::dossier_donnees(ordalis::plateforme::fichiers_posix(),
                                                               ordalis::plateforme::environnement_posix());
                     },
                     ordalis::plateforme::texte_du_chemin});
  if (!commandes.est_ok()) std::fprintf(stderr, "Ordalis : %s\n", commandes.texte().c_str());

  // --- 2. Schéma ordalis-data (magasin des pages) ----------------------------------------------
  b.schemas.push_back(ordalis::plateforme::brancher_schema_magasin);
  b.contenus.push_back(ordalis::plateforme::brancher_messages_magasin);

  // --- 3. Greffon ordalis-impression (script d'initialisation) ---------------------------------
  b.contenus.push_back([](WebKitUserContentManager* contenus) { pont.installer_scripts(contenus); });

  // --- 4. Crochet initialiser : ouverture du magasin --------------------------------------------
  b.ouvrir_magasin = [](const std::optional<std::filesystem::path>& dossier) {
    if (dossier) ordalis::stockage::Magasin::ouvrir(ordalis::plateforme::fichiers_posix(), *dossier);
  };

  // --- 5. Sortie : vidange du magasin -----------------------------------------------------------
  // Des valeurs que le disque refuse encore : l'utilisateur le sait, et peut libérer de la place
  // puis réessayer avant qu'elles ne soient perdues. Sous --automation, le journal seul le dit.
  b.a_la_sortie.push_back([] {
    std::optional<std::string> echec = ordalis::stockage::sauver_a_la_sortie();
    while (echec && !ordalis::plateforme::sous_automation() && ordalis::plateforme::demander_reessai(*echec)) {
      echec = ordalis::stockage::sauver_a_la_sortie();
    }
  });

  // --- 6. Liens https vers le navigateur du système ---------------------------------------------
  b.lien_externe = [](const std::string& adresse) { (void)pont.ouvrir_lien(adresse); };

  return ordalis::plateforme::lancer_application(argc, argv, b);
}
