#include "plateforme/statut.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace ordalis {
namespace {

TEST(Statut, ReussiteEtErreur) {
  EXPECT_TRUE(Statut::ok().est_ok());
  Statut s = Statut::erreur("nom de copie invalide");
  ASSERT_FALSE(s.est_ok());
  EXPECT_EQ(s.texte(), "nom de copie invalide");
}

TEST(Statut, ErreurSystemePorteLeNumero) {
  EXPECT_EQ(erreur_systeme(ENOENT).texte(), "No such file or directory (os error 2)");
}

TEST(Resultat, ValeurOuStatut) {
  Resultat<int> v = 42;
  ASSERT_TRUE(v.est_ok());
  EXPECT_EQ(v.valeur(), 42);
  Resultat<int> e = Statut::erreur("élément inconnu");
  ASSERT_FALSE(e.est_ok());
  EXPECT_EQ(e.texte(), "élément inconnu");
  EXPECT_FALSE(e.statut().est_ok());
}

}  // namespace
}  // namespace ordalis
