// Le démarrage et la vie du programme sous GTK : reprise du profil, configuration, fenêtre `main`
// et sa vue web, crochets des autres modules, fermeture et sortie.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ordalis::plateforme {

// Les points où les autres modules se branchent ; app/main.cpp les remplit dans l'ordre
// d'assemblage. Tous sont appelés sur le fil principal.
struct Branchements {
  // (a) Schémas d'adresses en plus de ordalis: (ordalis-data, ipc), enregistrés sur le contexte
  //     avant que la vue existe ; utiliser enregistrer_schema() pour qu'ils soient sûrs et CORS.
  std::vector<std::function<void(WebKitWebContext*)>> schemas;
  // (b) Scripts injectés au début de chaque document (tous les cadres) et gestionnaires de
  //     messages de script, ajoutés au gestionnaire de contenus avant que la vue existe.
  std::vector<std::function<void(WebKitUserContentManager*)>> contenus;
  // (c) Dans `initialiser`, après la création du dossier de l'application et avant la
  //     restauration de la fenêtre et le chargement de la première page : ouvre le magasin.
  //     Reçoit le dossier, ou rien quand le dossier des données ne se détermine pas.
  std::function<void(const std::optional<std::filesystem::path>& dossier)> ouvrir_magasin;
  // (d) À la sortie, après la fin de la boucle, sur le fil principal : vide le magasin.
  std::vector<std::function<void()>> a_la_sortie;
  // (e) Une navigation ou une nouvelle fenêtre vers une adresse https : le lien est pour le
  //     navigateur du système (ouvrir_lien). Sans branchement, le lien est ignoré.
  std::function<void(const std::string& adresse)> lien_externe;
};

// Exécute le programme entier ; rend le code de sortie.
int lancer_application(int argc, char** argv, const Branchements& branchements);

// Enregistre un schéma sur le contexte, déclaré sûr (contexte sécurisé) et ouvert au CORS.
void enregistrer_schema(WebKitWebContext* contexte, const char* nom, WebKitURISchemeRequestCallback rappel,
                        gpointer donnee);

// La fenêtre `main` et sa vue, ou nullptr avant leur création et après leur destruction.
GtkWindow* fenetre_principale();
WebKitWebView* vue_principale();

// Vrai quand le programme a été lancé avec --automation (tests de bout en bout).
bool sous_automation();

// À la sortie, quand des données n'ont pas pu être enregistrées : montre le texte et demande s'il
// faut réessayer (vrai) ou fermer sans enregistrer (faux).
bool demander_reessai(const std::string& texte);

}  // namespace ordalis::plateforme
