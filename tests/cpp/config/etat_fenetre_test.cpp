#include "config/etat_fenetre.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "faux/dossier_temporaire.h"
#include "faux/fichiers_faillibles.h"

namespace ordalis::config {
namespace {

TEST(EtatFenetre, Lecture) {
  const EtatFenetre base{100, 50, 900, 600, false};
  struct Cas { std::string texte; bool lisible; };
  const std::string ok = R"({"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":false})";
  const Cas cas[] = {
      {ok, true},
      {ok + "\n", true},                                   // blancs après l'objet
      {ok + " \t\r\n", true},
      {" \n" + ok, true},
      {ok + "x", false},                                   // autre chose après l'objet
      {ok + "{}", false},
      {R"({"agrandie":false,"hauteur":600,"largeur":900,"y":50,"x":100})", true},  // tout ordre
      {R"({"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":false,"autre":[1,{"x":"a"}]})", true},  // clé en plus
      {R"({"x":100.0,"y":5e1,"largeur":9E2,"hauteur":600,"agrandie":false})", true},  // tout nombre
      {R"({"x":100,"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":false})", false},  // clé répétée
      {R"({"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":false,"agrandie":false})", false},
      {R"({"x":100,"y":50,"largeur":900,"hauteur":600,"autre":1,"autre":2,"agrandie":false})", false},
      {R"({"x":100,"y":50,"largeur":900,"hauteur":600})", false},                    // agrandie manque
      {R"({"x":"100","y":50,"largeur":900,"hauteur":600,"agrandie":false})", false}, // mauvais type
      {R"({"x":100,"y":50,"largeur":900,"hauteur":600,"agrandie":0})", false},
      {R"({"x":null,"y":50,"largeur":900,"hauteur":600,"agrandie":false})", false},
      {R"({"x":[100],"y":50,"largeur":900,"hauteur":600,"agrandie":false})", false},
      {"[1,2,3]", false},
      {"900", false},
      {"", false},
      {"{", false},
      {"\xEF\xBB\xBF" + ok, false},                          // une marque d'ordre n'est pas un blanc
  };
  for (const Cas& c : cas) {
    std::optional<EtatFenetre> e = lire_etat_fenetre(c.texte);
    EXPECT_EQ(e.has_value(), c.lisible) << c.texte;
    if (e && c.lisible) {
      EXPECT_EQ(*e, base) << c.texte;
    }
  }
}

TEST(EtatFenetre, Ecriture) {
  EXPECT_EQ(ecrire_etat_fenetre({320, 110, 1280, 860, false}),
            R"({"x":320.0,"y":110.0,"largeur":1280.0,"hauteur":860.0,"agrandie":false})");
  EXPECT_EQ(ecrire_etat_fenetre({-7.5, 0, 900.25, 600, true}),
            R"({"x":-7.5,"y":0.0,"largeur":900.25,"hauteur":600.0,"agrandie":true})");
  const EtatFenetre e{12.5, -3, 1000, 700, true};
  EXPECT_EQ(lire_etat_fenetre(ecrire_etat_fenetre(e)), e);
}

TEST(EtatFenetre, PositionVisible) {
  const std::vector<Ecran> un{{0, 0, 1920, 1080}};
  struct Cas { double x, y, echelle; bool visible; };
  const Cas cas[] = {
      {-50, 0, 1, true},  {-51, 0, 1, false}, {1799, 0, 1, true}, {1800, 0, 1, false},
      {0, -5, 1, true},   {0, -6, 1, false},  {0, 999, 1, true},  {0, 1000, 1, false},
      {1200, 0, 1.5, false},  // 1800 px physiques
      {1199, 0, 1.5, true},
      {-33.3, 0, 1.5, true},  // -49.95 px
      {-33.4, 0, 1.5, false}, // -50.1 px
  };
  for (const Cas& c : cas) EXPECT_EQ(position_visible(un, c.x, c.y, c.echelle), c.visible) << c.x << "," << c.y;
  EXPECT_FALSE(position_visible({}, 0, 0, 1));
  // Deuxième écran à droite, et un écran à des coordonnées négatives.
  const std::vector<Ecran> deux{{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
  EXPECT_TRUE(position_visible(deux, 3000, 1300, 1));
  EXPECT_FALSE(position_visible(deux, 3000, 1400, 1));
  const std::vector<Ecran> gauche{{-1280, -200, 1280, 1024}};
  EXPECT_TRUE(position_visible(gauche, -1330, -205, 1));
  EXPECT_FALSE(position_visible(gauche, -1331, -205, 1));
  // x + largeur dépasserait 32 bits : le calcul reste juste.
  const std::vector<Ecran> immense{{2147483000, 0, 4000000000u, 1080}};
  EXPECT_TRUE(position_visible(immense, 2147484000.0, 0, 1));
}

TEST(EtatFenetre, Restauration) {
  const std::vector<Ecran> ecran{{0, 0, 1920, 1080}};
  // Sous la taille minimale : rien, pas même l'agrandissement.
  EXPECT_FALSE(planifier_restauration({0, 0, 859, 900, true}, 1, ecran).has_value());
  EXPECT_FALSE(planifier_restauration({0, 0, 900, 559, false}, 1, ecran).has_value());
  std::optional<PlanRestauration> p = planifier_restauration({100, 50, 860, 560, true}, 1, ecran);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->largeur, 860);
  EXPECT_TRUE(p->placer);
  EXPECT_TRUE(p->agrandir);
  // Sur un écran débranché : la taille oui, la position non.
  p = planifier_restauration({5000, 50, 900, 600, false}, 1, ecran);
  ASSERT_TRUE(p.has_value());
  EXPECT_FALSE(p->placer);
  EXPECT_EQ(p->hauteur, 600);
  p = planifier_restauration({100, 50, 900, 600, false}, 1, {});
  ASSERT_TRUE(p.has_value());
  EXPECT_FALSE(p->placer);
}

TEST(EtatFenetre, Sauvegarde) {
  const EtatFenetre avant{100, 50, 900, 600, false};
  // Agrandie avec un état précédent : la géométrie normale d'avant, agrandie.
  EXPECT_EQ(etat_a_sauver(avant, {1, 1920, 1061, 0, 0, true}), (EtatFenetre{100, 50, 900, 600, true}));
  // Agrandie sans état précédent : la géométrie agrandie elle-même.
  EXPECT_EQ(etat_a_sauver(std::nullopt, {1, 1920, 1061, 0, 0, true}), (EtatFenetre{0, 0, 1920, 1061, true}));
  // Normale : la géométrie actuelle ÷ l'échelle.
  EXPECT_EQ(etat_a_sauver(avant, {2, 2000, 1400, -20, 300, false}), (EtatFenetre{-10, 150, 1000, 700, false}));
}

// fenetre.json sur le disque qu'on lui donne : écrit privé et relu tel quel ; un fichier absent,
// illisible ou tronqué ne donne rien ; un disque qui refuse l'écriture le dit.
TEST(EtatFenetre, FichierSurLeDisqueDonne) {
  faux::DossierTemporaire dossier;
  faux::FichiersFaillibles fichiers;
  const plateforme::Chemin& d = dossier.chemin();
  EXPECT_FALSE(lire_fichier_etat_fenetre(fichiers, d).has_value());

  const EtatFenetre etat{-10.5, 150, 1000, 700, true};
  ASSERT_TRUE(ecrire_fichier_etat_fenetre(fichiers, d, etat).est_ok());
  EXPECT_EQ(lire_fichier_etat_fenetre(fichiers, d), etat);
  struct stat st;
  ASSERT_EQ(::stat((d / kFichierEtatFenetre).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  fichiers.faire_echouer("lire", kFichierEtatFenetre);
  EXPECT_FALSE(lire_fichier_etat_fenetre(fichiers, d).has_value());
  fichiers.reparer();
  ASSERT_TRUE(fichiers.ecrire(d / kFichierEtatFenetre, R"({"x":1,"y":2,"larg)", plateforme::Droits::prives).est_ok());
  EXPECT_FALSE(lire_fichier_etat_fenetre(fichiers, d).has_value());

  fichiers.faire_echouer("ecrire", kFichierEtatFenetre, ENOSPC);
  EXPECT_EQ(ecrire_fichier_etat_fenetre(fichiers, d, etat).texte(), erreur_systeme(ENOSPC).texte());
}

}  // namespace
}  // namespace ordalis::config
