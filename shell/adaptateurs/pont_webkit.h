// Le pont monté sur WebKit : la table des commandes, ses fils de travail, le schéma ipc:, les
// scripts injectés et les services que les commandes demandent à la plateforme (dialogues,
// xdg-open, impression). Les commandes elles-mêmes sont branchées par app/commandes.h.
//
// Dans shell/app :
//   static plateforme::PontWebKit pont(plateforme::sous_automation, plateforme::fenetre_principale);
//   (void)app::brancher_commandes(pont.table(), {..., pont.dialogues(), pont.lanceur(), pont.impression(), ...});
//   b.schemas.push_back([](WebKitWebContext* c) { pont.installer_schema(c); });
//   b.contenus.push_back([](WebKitUserContentManager* m) { pont.installer_scripts(m); });
//   b.lien_externe = [](const std::string& url) { (void)pont.ouvrir_lien(url); };
// Tout ce qui est ici vit aussi longtemps que l'application.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "adaptateurs/impression_webkit.h"
#include "adaptateurs/lanceur_xdg.h"
#include "adaptateurs/pool_taches.h"
#include "plateforme/dialogues.h"
#include "pont/table.h"

namespace ordalis::plateforme {

class PontWebKit {
 public:
  // `automatisation` : vrai quand le programme a démarré avec --automation (les dialogues peuvent
  // alors répondre depuis l'environnement, voir dialogues_gtk.h) ; demandé à chaque dialogue.
  // `fenetre_main` : la fenêtre « main » ou nullptr, demandée sur la boucle principale.
  PontWebKit(std::function<bool()> automatisation, std::function<GtkWindow*()> fenetre_main);
  ~PontWebKit();

  pont::TableCommandes& table() { return table_; }
  Dialogues& dialogues() { return *dialogues_; }
  Lanceur& lanceur() { return lanceur_; }
  Impression& impression() { return impression_; }

  // Enregistre le schéma ipc: sur `contexte`. Fil principal, avant que la vue existe.
  void installer_schema(WebKitWebContext* contexte);
  // Injecte dans chaque cadre, au début du document : le pont, puis le script d'initialisation,
  // puis le relais d'orientation de l'impression. Fil principal, avant que la vue existe.
  void installer_scripts(WebKitUserContentManager* contenu);

  // Ce que fait ouvrir_lien : une adresse https va au navigateur du système ; toute autre est
  // refusée. Pour les navigations et nouvelles fenêtres https que la vue intercepte.
  Statut ouvrir_lien(const std::string& url);

 private:
  pont::TableCommandes table_;
  LanceurXdg lanceur_;
  std::unique_ptr<Dialogues> dialogues_;
  ImpressionWebKit impression_;
  PoolTaches pool_;  // dernier : détruit le premier
};

}  // namespace ordalis::plateforme
