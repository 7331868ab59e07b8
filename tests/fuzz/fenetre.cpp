// fenetre.json tel qu'on le relit au démarrage, et ce que la restauration en fait sur des écrans
// quelconques. Les 41 premiers octets donnent l'échelle, deux écrans et l'état agrandi ; le reste est le fichier.
#include <cmath>
#include <cstring>

#include "commun.h"
#include "config/etat_fenetre.h"

using namespace ordalis;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  constexpr std::size_t kTete = 8 + 2 * sizeof(config::Ecran) + 1;
  if (taille < kTete) return 0;
  double echelle;
  std::memcpy(&echelle, donnees, sizeof echelle);
  config::Ecran ecrans[2];
  std::memcpy(ecrans, donnees + 8, sizeof ecrans);
  const bool agrandie = (donnees[kTete - 1] & 1) != 0;
  std::string_view texte = fuzz::entree(donnees + kTete, taille - kTete);

  std::optional<config::EtatFenetre> etat = config::lire_etat_fenetre(texte);
  if (!etat) return 0;
  // Ce qu'on écrit à la fermeture se relit à l'identique.
  const std::string ecrit = config::ecrire_etat_fenetre(*etat);
  std::optional<config::EtatFenetre> relu = config::lire_etat_fenetre(ecrit);
  EXIGER(relu.has_value());
  EXIGER(*relu == *etat);

  std::optional<config::PlanRestauration> plan = config::planifier_restauration(*etat, echelle, ecrans);
  if (plan) {
    EXIGER(plan->largeur >= config::kLargeurMinimale && plan->hauteur >= config::kHauteurMinimale);
  }
  (void)config::position_visible(ecrans, etat->x, etat->y, echelle);

  config::GeometrieFenetre fermeture;
  fermeture.echelle = echelle;
  fermeture.largeur = ecrans[0].largeur;
  fermeture.hauteur = ecrans[0].hauteur;
  fermeture.x = ecrans[1].x;
  fermeture.y = ecrans[1].y;
  fermeture.agrandie = agrandie;
  const config::EtatFenetre sauve = config::etat_a_sauver(etat, fermeture);
  if (std::isfinite(sauve.x) && std::isfinite(sauve.y) && std::isfinite(sauve.largeur) &&
      std::isfinite(sauve.hauteur)) {
    EXIGER(config::lire_etat_fenetre(config::ecrire_etat_fenetre(sauve)) == sauve);
  }
  return 0;
}
