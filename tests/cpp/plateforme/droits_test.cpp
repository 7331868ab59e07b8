// Tout ce que le programme garde sur le disque n'appartient qu'à l'utilisateur : les dossiers créés
// et resserrés par le disque réel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "config/dossiers.h"
#include "faux/environnement_faux.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::plateforme {
namespace {

namespace fs = std::filesystem;

fs::path temporaire() {
  std::string modele = (fs::temp_directory_path() / "ordalis-droits-XXXXXX").string();
  return fs::path(mkdtemp(modele.data()));
}

unsigned mode(const fs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return 01000000;
  return st.st_mode & 07777;
}

void fichier(const fs::path& p, unsigned droits) {
  std::ofstream(p) << "x";
  ::chmod(p.c_str(), droits);
}

// Un masque 022 donne des dossiers 0755 et des fichiers 0644 : les pages, les pièces jointes et la
// fenêtre deviendraient lisibles par les autres comptes de la machine.
TEST(Droits, DossierDeLApplicationPrive) {
  const mode_t masque = ::umask(022);
  const fs::path t = temporaire();
  const faux::EnvironnementFaux env({{"XDG_DATA_HOME", (t / "data").string()}});
  Resultat<Chemin> d = config::dossier_donnees(fichiers_posix(), env);
  ASSERT_TRUE(d.est_ok());
  EXPECT_EQ(mode(d.valeur()), 0700u);
  ::chmod(d.valeur().c_str(), 0755);  // laissé ouvert par une version d'avant
  ASSERT_TRUE(config::dossier_donnees(fichiers_posix(), env).est_ok());
  EXPECT_EQ(mode(d.valeur()), 0700u);
  ::umask(masque);
  fs::remove_all(t);
}

TEST(Droits, CreerDossierPrive) {
  const mode_t masque = ::umask(022);
  const fs::path t = temporaire();
  ASSERT_TRUE(fichiers_posix().creer_dossier(t / "a" / "b").est_ok());
  EXPECT_EQ(mode(t / "a" / "b"), 0700u);
  ::chmod((t / "a" / "b").c_str(), 0777);
  ASSERT_TRUE(fichiers_posix().creer_dossier(t / "a" / "b").est_ok());
  EXPECT_EQ(mode(t / "a" / "b"), 0700u);
  fichier(t / "f", 0644);
  Statut pas_un_dossier = fichiers_posix().creer_dossier(t / "f");
  ASSERT_FALSE(pas_un_dossier.est_ok());
  EXPECT_NE(pas_un_dossier.texte().find("(os error 20)"), std::string::npos);
  ::umask(masque);
  fs::remove_all(t);
}

TEST(Droits, ResserrerToutLeContenuSansSuivreLesLiens) {
  const fs::path t = temporaire();
  const fs::path app = t / "app";
  fs::create_directories(app / "web" / "IndexedDB" / "v1");
  ::chmod(app.c_str(), 0755);
  ::chmod((app / "web").c_str(), 0755);
  ::chmod((app / "web" / "IndexedDB").c_str(), 0775);
  ::chmod((app / "web" / "IndexedDB" / "v1").c_str(), 0755);
  fichier(app / "fenetre.json", 0644);
  fichier(app / "web" / "IndexedDB" / "v1" / "base.sqlite3", 0664);
  fichier(app / "prive", 0600);
  fichier(app / "executable", 0755);
  // Un lien vers un fichier hors du dossier : ni lui ni sa cible ne changent.
  fs::create_directories(t / "dehors");
  ::chmod((t / "dehors").c_str(), 0755);
  fichier(t / "dehors" / "document", 0644);
  fs::create_symlink(t / "dehors" / "document", app / "lien");
  fs::create_directory_symlink(t / "dehors", app / "lien-dossier");

  fichiers_posix().resserrer(app);

  EXPECT_EQ(mode(app), 0700u);
  EXPECT_EQ(mode(app / "web"), 0700u);
  EXPECT_EQ(mode(app / "web" / "IndexedDB"), 0700u);
  EXPECT_EQ(mode(app / "web" / "IndexedDB" / "v1"), 0700u);
  EXPECT_EQ(mode(app / "fenetre.json"), 0600u);
  EXPECT_EQ(mode(app / "web" / "IndexedDB" / "v1" / "base.sqlite3"), 0600u);
  EXPECT_EQ(mode(app / "prive"), 0600u);
  EXPECT_EQ(mode(app / "executable"), 0700u);
  EXPECT_EQ(mode(t / "dehors"), 0755u);
  EXPECT_EQ(mode(t / "dehors" / "document"), 0644u);

  fichiers_posix().resserrer(t / "absent");  // rien à faire, aucune erreur
  fs::remove_all(t);
}

}  // namespace
}  // namespace ordalis::plateforme
