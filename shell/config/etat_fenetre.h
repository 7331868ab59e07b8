// fenetre.json : la taille, la position et l'état agrandi de la fenêtre, et les règles qui
// décident de ce qu'on en applique au démarrage et de ce qu'on écrit à la fermeture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plateforme/fichiers.h"

namespace ordalis::config {

inline constexpr char kFichierEtatFenetre[] = "fenetre.json";
inline constexpr double kLargeurMinimale = 860, kHauteurMinimale = 560;

// En pixels logiques ; x, y : coin du cadre extérieur ; largeur, hauteur : la zone de contenu.
struct EtatFenetre {
  double x = 0, y = 0, largeur = 0, hauteur = 0;
  bool agrandie = false;
  bool operator==(const EtatFenetre&) const = default;
};

// Les cinq clés sont requises, les autres ignorées ; une clé répétée, un mauvais type ou autre
// chose que des blancs après l'objet rendent le fichier illisible (rien).
std::optional<EtatFenetre> lire_etat_fenetre(std::string_view texte);

// JSON compact, clés dans l'ordre x, y, largeur, hauteur, agrandie ; 1280 s'écrit 1280.0.
std::string ecrire_etat_fenetre(const EtatFenetre& etat);

// Le fenetre.json de `dossier` (celui de l'application) : l'état qu'il décrit, ou rien quand il
// manque, ne se lit pas ou est illisible.
std::optional<EtatFenetre> lire_fichier_etat_fenetre(plateforme::Fichiers& fichiers, const plateforme::Chemin& dossier);
// Écrit le fenetre.json de `dossier` en place (0600), sans fichier temporaire : un fichier tronqué
// sera ignoré au démarrage suivant. Erreur : le texte du système.
Statut ecrire_fichier_etat_fenetre(plateforme::Fichiers& fichiers, const plateforme::Chemin& dossier,
                                   const EtatFenetre& etat);

// Un écran entier (pas sa zone de travail), en pixels physiques du bureau.
struct Ecran {
  std::int32_t x = 0, y = 0;
  std::uint32_t largeur = 0, hauteur = 0;
};

// Le coin (x, y) logique, multiplié par l'échelle, tombe-t-il sur un écran ? Il peut déborder de
// 50 px à gauche et 5 px en haut, et doit laisser 120 px à droite et 80 px en bas.
bool position_visible(std::span<const Ecran> ecrans, double x, double y, double echelle);

// Ce que la restauration fait de la fenêtre ; rien du tout sous la taille minimale.
struct PlanRestauration {
  double largeur = 0, hauteur = 0;
  bool placer = false;  // la position n'est appliquée que si elle est visible
  double x = 0, y = 0;
  bool agrandir = false;
};
std::optional<PlanRestauration> planifier_restauration(const EtatFenetre& etat, double echelle,
                                                       std::span<const Ecran> ecrans);

// La fenêtre telle qu'elle se ferme, en pixels physiques.
struct GeometrieFenetre {
  double echelle = 1.0;
  std::uint32_t largeur = 0, hauteur = 0;  // contenu
  std::int32_t x = 0, y = 0;               // cadre extérieur
  bool agrandie = false;
};
// Agrandie avec un état précédent : on garde la géométrie normale d'avant, agrandie = vrai.
// Sinon la géométrie actuelle divisée par l'échelle.
EtatFenetre etat_a_sauver(const std::optional<EtatFenetre>& precedent, const GeometrieFenetre& actuelle);

}  // namespace ordalis::config
