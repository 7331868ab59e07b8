/*
 * Pins what a status carries: success or failure, the text of a failure, and a reason that can be
 * tested without parsing that text. An error built from an errno number gets its reason from the
 * number. A result holds either a value or such a status.
 */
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

// La raison vient du numéro, là où il est connu ; un texte qui ressemble à une erreur du système
// n'en donne aucune.
TEST(Statut, RaisonPoseeAvecLeNumero) {
  const std::pair<int, Raison> cas[] = {
      {ENOSPC, Raison::disque_plein},  {EDQUOT, Raison::disque_plein}, {EFBIG, Raison::disque_plein},
      {EROFS, Raison::lecture_seule},  {EACCES, Raison::lecture_seule}, {EPERM, Raison::lecture_seule},
      {EIO, Raison::autre},            {ENOENT, Raison::autre},         {EISDIR, Raison::autre},
  };
  for (const auto& [numero, raison] : cas) {
    const Statut s = erreur_systeme(numero);
    EXPECT_EQ(s.raison(), raison) << numero;
    EXPECT_FALSE(s.est_non_ouvert()) << numero;
  }
  // The wording is exactly what ENOSPC produces, yet the reason stays autre, because the text is
  // not searched for a number.
  EXPECT_EQ(Statut::erreur("No space left on device (os error 28)").raison(), Raison::autre);
  EXPECT_EQ(Statut::erreur("plein", Raison::disque_plein).raison(), Raison::disque_plein);
  // Just the text of the ENOENT error is passed on; non_ouvert sets its own reason, where the
  // number alone would have given autre.
  const Statut absent = Statut::non_ouvert(erreur_systeme(ENOENT).texte());
  EXPECT_TRUE(absent.est_non_ouvert());
  EXPECT_EQ(absent.raison(), Raison::non_ouvert);
  EXPECT_FALSE(Statut::ok().est_non_ouvert());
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
