/*
 * Checks how the data folder, the application folder and the resources folder are worked out from
 * an environment. Variables, account folder and executable path come from a fake environment, so
 * the machine's own settings decide nothing except in one last check against the real one. Pure
 * path rules run on invented paths such as /h. Whatever must be created or found on disk happens
 * in a fresh temporary folder, which the test removes at its end.
 */
#include "config/dossiers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "codes/emplacements_programme.h"
#include "faux/environnement_faux.h"
#include "faux/fichiers_faillibles.h"
#include "plateforme/linux/environnement_posix.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::config {
namespace {

namespace fs = std::filesystem;

// Takes the variables by value so that a test can write them as a braced list and have them moved
// into the fake environment.
faux::EnvironnementFaux faux(std::map<std::string, std::string> variables) {
  return faux::EnvironnementFaux(std::move(variables));
}

// mkdtemp replaces the six X in place and creates the folder, so the template has to be a writable
// string that outlives the call. The caller removes the folder.
fs::path temporaire() {
  std::string modele = (fs::temp_directory_path() / "ordalis-dossiers-XXXXXX").string();
  return fs::path(mkdtemp(modele.data()));
}

TEST(Dossiers, DonneesUtilisateur) {
  struct Cas { std::map<std::string, std::string> env; std::optional<fs::path> compte; std::optional<fs::path> attendu; };
  // The rows fix the precedence: an absolute XDG_DATA_HOME as it stands, else HOME plus
  // .local/share, else the account folder plus the same suffix, else nothing. With HOME=/h and an
  // account folder /c, /h wins; /c serves once HOME is empty.
  const Cas cas[] = {
      {{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}}, "/c", "/x/data"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/c", "/h/.local/share"},          // vide : ignoré
      {{{"XDG_DATA_HOME", "relatif"}, {"HOME", "/h"}}, "/c", "/h/.local/share"},   // relatif : ignoré
      {{{"HOME", "/h"}}, std::nullopt, "/h/.local/share"},
      {{{"HOME", ""}}, "/c", "/c/.local/share"},  // sans HOME : le dossier que donne la base des comptes
      {{}, std::nullopt, std::nullopt},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(dossier_donnees_utilisateur(faux::EnvironnementFaux(c.env, c.compte)), c.attendu)
        << (c.attendu ? c.attendu->string() : "rien");
  }
  // Rien ne situe les données : l'erreur dite à l'utilisateur, et rien n'est créé.
  Resultat<Chemin> d = dossier_donnees(plateforme::fichiers_posix(), faux::EnvironnementFaux());
  ASSERT_FALSE(d.est_ok());
  EXPECT_EQ(d.texte(), "dossier de données introuvable");
}

TEST(Dossiers, DossierDeLApplicationCreeAChaqueAppel) {
  const fs::path t = temporaire();
  const faux::EnvironnementFaux env = faux({{"XDG_DATA_HOME", (t / "a" / "b").string()}});
  Resultat<Chemin> d = dossier_donnees(plateforme::fichiers_posix(), env);
  ASSERT_TRUE(d.est_ok());
  EXPECT_EQ(d.valeur(), t / "a" / "b" / "com.ordalis.ordalis");
  EXPECT_TRUE(fs::is_directory(d.valeur()));
  // Removes both parents along with the application folder, so the second call has to rebuild a, b
  // and the last level.
  fs::remove_all(t / "a");
  ASSERT_TRUE(dossier_donnees(plateforme::fichiers_posix(), env).est_ok());  // rien en cache : recréé
  // d still holds the path from the first call: the second one must have recreated that same
  // folder.
  EXPECT_TRUE(fs::is_directory(d.valeur()));
  fs::remove_all(t);
}

TEST(Dossiers, DossierImpossibleACreer) {
  const fs::path t = temporaire();
  { std::FILE* f = std::fopen((t / "fichier").c_str(), "w"); std::fclose(f); }
  // The data folder is a regular file here, so no folder can be made beneath it and the system
  // answers ENOTDIR, number 20.
  Resultat<Chemin> d = dossier_donnees(plateforme::fichiers_posix(), faux({{"XDG_DATA_HOME", (t / "fichier").string()}}));
  ASSERT_FALSE(d.est_ok());
  EXPECT_NE(d.texte().find("(os error 20)"), std::string::npos) << d.texte();  // ENOTDIR
  // Le dossier est créé par le disque qu'on lui donne, et son refus est rendu tel quel.
  faux::FichiersFaillibles refus;
  refus.faire_echouer("creer_dossier", "com.ordalis.ordalis", EACCES);
  // Same path rule on a usable location: the error can come only from the refusing disk, and the
  // text must match that of a bare EACCES, with nothing added.
  d = dossier_donnees(refus, faux({{"XDG_DATA_HOME", (t / "data").string()}}));
  ASSERT_FALSE(d.est_ok());
  EXPECT_EQ(d.texte(), erreur_systeme(EACCES).texte());
  EXPECT_FALSE(fs::exists(t / "data" / "com.ordalis.ordalis"));
  fs::remove_all(t);
}

TEST(Dossiers, DossierLocal) {
  // LOCALAPPDATA wins when both are set. No disk is passed, so this is path arithmetic and /l need
  // not exist.
  EXPECT_EQ(dossier_local(faux({{"LOCALAPPDATA", "/l"}, {"XDG_DATA_HOME", "/x"}})), fs::path("/l/com.ordalis.ordalis"));
  EXPECT_EQ(dossier_local(faux({{"XDG_DATA_HOME", "/x"}})), fs::path("/x/com.ordalis.ordalis"));
}

TEST(Dossiers, Ressources) {
  const fs::path t = temporaire();
  plateforme::Fichiers& disque = plateforme::fichiers_posix();
  fs::create_directories(t / "bin");
  // Without share/ordalis beside bin, the executable's own folder serves. Once it exists, the same
  // call gives share/ordalis instead, so the answer depends on the disk at the time of the call.
  // The executable itself is never created.
  EXPECT_EQ(dossier_ressources_pour(disque, t / "bin" / "ordalis"), t / "bin");
  fs::create_directories(t / "share" / "ordalis");
  EXPECT_EQ(dossier_ressources_pour(disque, t / "bin" / "ordalis"), t / "share" / "ordalis");
  // Situées d'après l'exécutable que l'environnement donne.
  const faux::EnvironnementFaux exe_installe({}, std::nullopt, t / "bin" / "ordalis");
  codes::EmplacementsProgramme installe(disque, exe_installe);
  EXPECT_EQ(installe.dossier_ressources().valeur(), t / "share" / "ordalis");
  // L'exécutable introuvable : l'erreur du système revient telle quelle (les packs passent alors aux
  // scripts embarqués).
  const faux::EnvironnementFaux sans_exe({}, std::nullopt, erreur_systeme(ENOENT));
  Resultat<Chemin> r = dossier_ressources(disque, sans_exe);
  ASSERT_FALSE(r.est_ok());
  EXPECT_EQ(r.texte(), erreur_systeme(ENOENT).texte());
  // With the real environment the path depends on where the test binary lives, so the check asks
  // just for an existing folder.
  r = dossier_ressources(disque, plateforme::environnement_posix());
  ASSERT_TRUE(r.est_ok());
  EXPECT_TRUE(fs::is_directory(r.valeur()));
  fs::remove_all(t);
}

}  // namespace
}  // namespace ordalis::config
