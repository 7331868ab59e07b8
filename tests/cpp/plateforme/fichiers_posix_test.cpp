// Le forçage sur le disque réel : chaque fichier de la liste est ouvert et forcé, qu'ils soient
// peu (un par un) ou beaucoup (en parallèle) ; un seul qui manque fait revenir son erreur.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "faux/dossier_temporaire.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::plateforme {
namespace {

struct Cas {
  std::size_t fichiers;
  std::optional<std::size_t> absent;  // l'indice du fichier retiré avant le forçage
};

TEST(FichiersPosix, ForcerVoitChaqueFichier) {
  const Cas cas[] = {{1, std::nullopt}, {16, std::nullopt}, {17, std::nullopt}, {300, std::nullopt},
                     {16, 15},          {17, 0},            {300, 299},         {300, 150}};
  for (const Cas& c : cas) {
    faux::DossierTemporaire dossier;
    Fichiers& disque = fichiers_posix();
    std::vector<Chemin> liste;
    for (std::size_t i = 0; i < c.fichiers; ++i) {
      liste.push_back(dossier.chemin() / ("f" + std::to_string(i) + ".tmp"));
      ASSERT_TRUE(disque.ecrire(liste.back(), "valeur " + std::to_string(i), Droits::prives).est_ok());
    }
    if (c.absent) {
      ASSERT_TRUE(disque.supprimer(liste[*c.absent]).est_ok());
    }
    const Statut s = disque.forcer(liste);
    const std::string libelle = std::to_string(c.fichiers) + (c.absent ? " sans " + std::to_string(*c.absent) : "");
    if (c.absent) {
      ASSERT_FALSE(s.est_ok()) << libelle;
      EXPECT_NE(s.texte().find("(os error 2)"), std::string::npos) << libelle << " : " << s.texte();
    } else {
      EXPECT_TRUE(s.est_ok()) << libelle << " : " << s.texte();
    }
  }
}

}  // namespace
}  // namespace ordalis::plateforme
