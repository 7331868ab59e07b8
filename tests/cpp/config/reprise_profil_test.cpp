/*
 * Checks the one-time takeover of an old profile folder into the new one, on real folders under a
 * temporary root. The copy merges without overwriting, and a marker file is written once it has
 * succeeded. That marker decides what later calls do: present, nothing is copied again; absent,
 * the next call starts over and completes what is missing. The tests therefore look at the
 * returned boolean, the files and the marker together, including when the disk refuses a step.
 */
#include "config/reprise_profil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "faux/environnement_faux.h"
#include "faux/fichiers_faillibles.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::config {
namespace {

namespace fs = std::filesystem;

// Gives each test its own root holding the paths of both profiles. SetUp creates neither profile,
// so a test decides which of them exists before the takeover.
class Reprise : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modele = (fs::temp_directory_path() / "ordalis-reprise-XXXXXX").string();
    racine_ = fs::path(mkdtemp(modele.data()));
    ancien_ = racine_ / "com.lorvane.app";
    nouveau_ = racine_ / "com.ordalis.ordalis";
  }
  void TearDown() override { fs::remove_all(racine_); }
  // Creates the parents first: writing one file is enough to make a profile exist.
  static void ecrire(const fs::path& p, const std::string& texte) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texte;
  }
  // A missing file reads as an empty string, so a check against a non-empty text also proves that
  // the file exists.
  static std::string lire(const fs::path& p) {
    std::ifstream e(p, std::ios::binary);
    std::ostringstream s;
    s << e.rdbuf();
    return s.str();
  }
  // LOCALAPPDATA points at the root, which makes both profiles fall inside the temporary folder.
  faux::EnvironnementFaux env() const { return faux::EnvironnementFaux({{"LOCALAPPDATA", racine_.string()}}); }
  // Uses the real disk unless a test hands over one that refuses.
  bool reprendre(plateforme::Fichiers& fichiers = plateforme::fichiers_posix()) const {
    return reprendre_profil(fichiers, env());
  }
  fs::path racine_, ancien_, nouveau_;
};

TEST_F(Reprise, CopieSansRienEcraserPuisMarqueur) {
  ecrire(ancien_ / "a" / "b.txt", "1");
  ecrire(ancien_ / "a" / "c.txt", "ancien");
  ecrire(ancien_ / "racine.txt", "r");
  // The same name on both sides, in a folder that must still receive b.txt: folders are merged,
  // and the conflict is settled file by file in favour of the new profile.
  ecrire(nouveau_ / "a" / "c.txt", "keep");
  EXPECT_TRUE(reprendre());
  EXPECT_EQ(lire(nouveau_ / "a" / "b.txt"), "1");
  EXPECT_EQ(lire(nouveau_ / "a" / "c.txt"), "keep");
  EXPECT_EQ(lire(nouveau_ / "racine.txt"), "r");
  EXPECT_EQ(lire(nouveau_ / ".donnees-reprises"), "ok");
  // Une fois seulement : le marqueur présent, rien n'est recopié.
  ecrire(ancien_ / "nouveau.txt", "n");
  // False means that nothing was taken over this time, not that something failed.
  EXPECT_FALSE(reprendre());
  EXPECT_FALSE(fs::exists(nouveau_ / "nouveau.txt"));
}

TEST_F(Reprise, LiensRecopiesCommeLiensJamaisSuivis) {
  ecrire(ancien_ / "d" / "f.txt", "f");
  fs::create_directory_symlink("..", ancien_ / "d" / "boucle");       // une boucle
  // This link leads to the root, which also contains the new profile: following it would copy the
  // destination into itself.
  fs::create_directory_symlink(racine_, ancien_ / "vers-dehors");     // un dossier hors du profil
  fs::create_symlink("absent", ancien_ / "casse");                    // un lien cassé
  ecrire(ancien_ / "z.txt", "apres");
  EXPECT_TRUE(reprendre());
  EXPECT_TRUE(fs::is_symlink(nouveau_ / "d" / "boucle"));
  EXPECT_EQ(fs::read_symlink(nouveau_ / "d" / "boucle"), "..");
  EXPECT_TRUE(fs::is_symlink(nouveau_ / "vers-dehors"));
  EXPECT_TRUE(fs::is_symlink(nouveau_ / "casse"));
  // An ordinary file still arrives, so the links did not stop the copy.
  EXPECT_EQ(lire(nouveau_ / "z.txt"), "apres");
  EXPECT_EQ(lire(nouveau_ / ".donnees-reprises"), "ok");
}

TEST_F(Reprise, UnLienCasseALaCibleResteIntact) {
  ecrire(ancien_ / "x.txt", "x");
  fs::create_directories(nouveau_);
  // A dangling link looks absent to a test that follows links, yet the name is taken. Writing
  // through it would create nulle-part instead of leaving the link alone.
  fs::create_symlink("nulle-part", nouveau_ / "x.txt");
  EXPECT_TRUE(reprendre());
  EXPECT_TRUE(fs::is_symlink(nouveau_ / "x.txt"));
}

TEST_F(Reprise, TubeIgnoreSansBloquer) {
  fs::create_directories(ancien_);
  // Opening a pipe for reading waits until someone writes to it, so a copy that treated it as a
  // file would hang here.
  ASSERT_EQ(mkfifo((ancien_ / "tube").c_str(), 0600), 0);
  ecrire(ancien_ / "f.txt", "f");
  EXPECT_TRUE(reprendre());
  // symlink_status looks at the entry itself, without following it.
  EXPECT_FALSE(fs::exists(fs::symlink_status(nouveau_ / "tube")));
  EXPECT_EQ(lire(nouveau_ / "f.txt"), "f");
}

TEST_F(Reprise, EchecDeCopieSansMarqueur) {
  // Un fichier là où il faudrait un dossier : la copie échoue, aucun marqueur, rien n'est écrasé.
  ecrire(ancien_ / "a" / "b.txt", "1");
  ecrire(nouveau_ / "a", "fichier");
  // The error of the copy shows up here as a plain false; the direct call further down shows that
  // the copy itself does report it.
  EXPECT_FALSE(reprendre());
  EXPECT_FALSE(fs::exists(nouveau_ / ".donnees-reprises"));
  EXPECT_EQ(lire(nouveau_ / "a"), "fichier");
  EXPECT_FALSE(plateforme::fichiers_posix().copier_dossier(ancien_, nouveau_).est_ok());
  // L'obstacle parti, le démarrage suivant complète la copie.
  fs::remove(nouveau_ / "a");
  EXPECT_TRUE(reprendre());
  EXPECT_EQ(lire(nouveau_ / "a" / "b.txt"), "1");
  EXPECT_EQ(lire(nouveau_ / ".donnees-reprises"), "ok");
}

// Le disque qui refuse la copie ou le marqueur : pas de marqueur, et le démarrage suivant reprend.
TEST_F(Reprise, DisqueQuiRefuse) {
  ecrire(ancien_ / "a.txt", "a");
  // Refuses the copy first, then the writing of the marker. Either one must give false and leave
  // no marker, otherwise the last calls of this test would find the work declared done.
  for (const char* operation : {"copier_dossier", "ecrire"}) {
    faux::FichiersFaillibles refus;
    refus.faire_echouer(operation, "com.ordalis.ordalis", EACCES);
    EXPECT_FALSE(reprendre(refus)) << operation;
    EXPECT_FALSE(fs::exists(nouveau_ / ".donnees-reprises")) << operation;
  }
  EXPECT_TRUE(reprendre());
  EXPECT_EQ(lire(nouveau_ / "a.txt"), "a");
  EXPECT_EQ(lire(nouveau_ / ".donnees-reprises"), "ok");
}

TEST_F(Reprise, RienSansLocalAppDataNiAncienDossier) {
  ecrire(ancien_ / "a.txt", "a");
  // The old profile exists, but without LOCALAPPDATA it cannot be located, and the new folder is
  // not even created.
  EXPECT_FALSE(reprendre_profil(plateforme::fichiers_posix(), faux::EnvironnementFaux()));
  EXPECT_FALSE(fs::exists(nouveau_));
  fs::remove_all(ancien_);
  EXPECT_FALSE(reprendre());
  // No marker when there was nothing to take over, so nothing blocks a later call if an old
  // profile turns up.
  EXPECT_FALSE(fs::exists(nouveau_ / ".donnees-reprises"));
}

}  // namespace
}  // namespace ordalis::config
