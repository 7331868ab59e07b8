/*
 * Runs the store against a real temporary folder, through a disk that can be told to fail, and
 * compares what is in memory with what reached the files. Most tests follow one path: modify keys,
 * which marks them, save with sauver() or through the delayed thread, then open a second store on
 * the same folder to see what a restart would find. The failure tests add two steps, planting an
 * error and repairing the disk, to check that refused changes stay marked, keep their order and
 * are written later. The last tests leave the fixture to check error reasons, overlapping saves
 * and the single store shared by the process.
 */
#include "stockage/magasin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "faux/dossier_temporaire.h"
#include "faux/fichiers_faillibles.h"
#include "stockage/entree.h"
#include "stockage/protocole.h"

namespace ordalis::stockage {
namespace {

using faux::FichiersFaillibles;
using faux::DossierTemporaire;
using namespace std::chrono_literals;

// A missing file reads as an empty string, so comparing with a non-empty value also proves that
// the file exists.
std::string lire_fichier(const Chemin& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

void ecrire_fichier(const Chemin& chemin, const std::string& octets) {
  std::ofstream(chemin, std::ios::binary) << octets;
}

// Returns 0 when the path cannot be read, which makes a missing file fail a comparison with 0600
// or 0700.
unsigned mode(const Chemin& chemin) {
  struct stat st;
  return ::stat(chemin.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Stores are locals of the test body, so they are destroyed before disque_, which they were given,
// and before the folder is removed.
class Persistance : public ::testing::Test {
 protected:
  Chemin m() const { return dossier_.chemin() / "Magasin"; }
  // Each call loads a new store from the same folder and so stands for the next start of the
  // program. It may be called while another store is still open, to see the disk without that
  // store's memory.
  std::unique_ptr<Magasin> ouvrir(std::chrono::milliseconds delai = kDelaiSauvegarde) {
    return Magasin::charger(disque_, dossier_.chemin(), delai);
  }
  DossierTemporaire dossier_;
  FichiersFaillibles disque_;
};

TEST_F(Persistance, LesClesReviennentAuDemarrageSuivant) {
  std::string accents;
  for (int i = 0; i < 120; ++i) accents += "\xC3\xA9";  // 240 octets : nom sous empreinte
  struct Cas { std::string cle, fichier; };
  const Cas cas[] = {
      {"sj-profiles", "sj-profiles.v"}, {"a.b", "a%2Eb.v"}, {"\xC3\xA9", "%C3%A9.v"}, {"", ".v"},
      {std::string(299, 'a'), ""}, {accents, ""}, {"ligne\nsuite", "ligne%0Asuite.v"},
  };
  {
    auto magasin = ouvrir();
    for (const Cas& c : cas) magasin->ecrire(c.cle, "valeur de " + c.cle);
    magasin->sauver();
    // A key stays marked until its change is on disk, so zero here means that sauver() finished
    // the work before returning.
    EXPECT_EQ(magasin->nombre_marquees(), 0u);
  }
  for (const Cas& c : cas) {
    const Chemin entree = chemin_entree(m(), c.cle);
    // An empty "fichier" means the name is a digest and is not spelled out in the table. The empty
    // key is different: it has a plain name, ".v".
    if (!c.fichier.empty()) {
      EXPECT_EQ(entree.filename(), c.fichier);
    }
    // File names are limited to 255 bytes on common file systems, and the temporary has the longer
    // suffix, so it is the one to measure.
    EXPECT_LE(chemin_temporaire(m(), c.cle).filename().string().size(), 255u);
    EXPECT_TRUE(std::filesystem::exists(entree)) << entree;
  }
  auto relu = ouvrir();
  for (const Cas& c : cas) EXPECT_EQ(relu->lire(c.cle), "valeur de " + c.cle) << c.cle;
}

TEST_F(Persistance, FichiersEtrangersEtAbimesIgnores) {
  // A folder with a valid entry name: the name alone must not be enough to make it an entry.
  std::filesystem::create_directories(m() / "e.v");
  ecrire_fichier(m() / "a.v", "x");
  ecrire_fichier(m() / "notes.txt", "n");
  ecrire_fichier(m() / ".migre", "ok");
  ecrire_fichier(m() / "b.tmp", "t");
  ecrire_fichier(m() / "c.V", "c");
  ecrire_fichier(m() / "d.v", "\xFF\xFE");
  ecrire_fichier(m() / "f.v", "");
  // The contents are well formed, but the name is not the digest of "k", so the key "k" must stay
  // absent.
  ecrire_fichier(m() / "0123.vl", "k\nv");
  auto magasin = ouvrir();
  EXPECT_EQ(magasin->lire("a"), "x");
  EXPECT_EQ(magasin->lire("f"), "");
  for (const std::string absente : {"notes.txt", "b", "c", "d", "e", "k", ".migre"}) {
    EXPECT_FALSE(magasin->lire(absente).has_value()) << absente;
  }
  const std::string tout = magasin->tout_en_json();
  // The order of keys in the JSON is not fixed, so both orders are accepted.
  EXPECT_TRUE(tout == "{\"a\":\"x\",\"f\":\"\"}" || tout == "{\"f\":\"\",\"a\":\"x\"}") << tout;
  EXPECT_EQ(lire_fichier(m() / "d.v"), "\xFF\xFE");  // rien n'est touché à l'ouverture
}

TEST_F(Persistance, DossierAbsentOuIllisibleDonneUnMagasinVide) {
  EXPECT_EQ(ouvrir()->tout_en_json(), "{}");
  EXPECT_FALSE(std::filesystem::exists(m()));  // l'ouverture ne crée rien
  // "a.v" is present and readable, but the listing fails: opening must still return a usable,
  // empty store.
  disque_.faire_echouer("lister");
  std::filesystem::create_directories(m());
  ecrire_fichier(m() / "a.v", "x");
  EXPECT_EQ(ouvrir()->tout_en_json(), "{}");
}

TEST_F(Persistance, SauvegardeDiffereeUnSeulFil) {
  auto magasin = ouvrir();
  for (int i = 0; i < 10; ++i) {
    magasin->ecrire("k" + std::to_string(i), std::to_string(i));
    magasin->planifier_sauvegarde();
  }
  // Half of the 600 ms period: none of the ten writes may have reached the disk yet.
  std::this_thread::sleep_for(300ms);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(std::filesystem::exists(m() / ("k" + std::to_string(i) + ".v")));
  // Le fil écrit 600 ms après la première demande ; sur une machine chargée, il peut tarder davantage.
  const auto tout_ecrit = [&] {
    // Compares contents, not just existence. A file not yet there reads as "" and keeps the wait
    // going.
    for (int i = 0; i < 10; ++i)
      if (lire_fichier(m() / ("k" + std::to_string(i) + ".v")) != std::to_string(i)) return false;
    return true;
  };
  // The 30 s are a ceiling, not a duration: the loop stops as soon as all ten files are right. The
  // checks are then repeated one by one, so that a timeout names the missing key.
  for (auto fin = std::chrono::steady_clock::now() + 30s; !tout_ecrit() && std::chrono::steady_clock::now() < fin;)
    std::this_thread::sleep_for(50ms);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lire_fichier(m() / ("k" + std::to_string(i) + ".v")), std::to_string(i));
  // Ten requests within one period share a single thread.
  EXPECT_EQ(magasin->fils_lances(), 1);
  // Une modification après le début de la sauvegarde lance un nouveau fil.
  magasin->ecrire("k0", "neuf");
  magasin->planifier_sauvegarde();
  EXPECT_EQ(magasin->fils_lances(), 2);
}

TEST_F(Persistance, EcritPuisSupprimeAvantLaSauvegarde) {
  auto magasin = ouvrir();
  magasin->ecrire("k", "v");
  magasin->planifier_sauvegarde();
  magasin->supprimer("k");
  magasin->planifier_sauvegarde();
  magasin->sauver();
  // is_empty throws if the folder does not exist, so this also requires the save to have created
  // it, with no temporary left inside.
  EXPECT_TRUE(std::filesystem::is_empty(m()));
  // Deleting an entry that never reached the disk must count as done. Treated as a failure, it
  // would leave "k" marked for good.
  EXPECT_EQ(magasin->nombre_marquees(), 0u);
}

TEST_F(Persistance, DossierEtFichiersReservesALUtilisateur) {
  std::filesystem::create_directories(m());
  ::chmod(m().c_str(), 0755);
  // This is the very name the save of "k" uses for its temporary. If the file were reused with its
  // 0644 mode, the rename would carry that mode over to "k.v".
  ecrire_fichier(m() / "k.tmp", "reste");  // un temporaire resté d'avant, lisible de tous
  ::chmod((m() / "k.tmp").c_str(), 0644);
  auto magasin = ouvrir();
  magasin->ecrire("k", "secret");
  magasin->ecrire(std::string(280, 'l'), "secret aussi");
  magasin->sauver();
  EXPECT_EQ(mode(m()), 0700u);
  EXPECT_EQ(mode(m() / "k.v"), 0600u);
  EXPECT_EQ(mode(chemin_entree(m(), std::string(280, 'l'))), 0600u);
  // The folder disappears while the store is open: the next save has to recreate it, again with
  // mode 0700.
  std::filesystem::remove_all(dossier_.chemin() / "Magasin");
  magasin->ecrire("j", "x");
  magasin->sauver();
  EXPECT_EQ(mode(m()), 0700u);
  magasin->marquer_migre();
  EXPECT_EQ(mode(m() / ".migre"), 0600u);
}

TEST_F(Persistance, UnTemporaireBloqueGardeLaCleMarquee) {
  auto magasin = ouvrir();
  // A folder placed where the temporary of "k" must go makes the write fail on a real disk, with
  // no planted error.
  std::filesystem::create_directories(m() / "k.tmp");
  magasin->ecrire("k", "v");
  magasin->sauver();
  EXPECT_FALSE(std::filesystem::exists(m() / "k.v"));
  EXPECT_EQ(magasin->nombre_marquees(), 1u);
  std::filesystem::remove(m() / "k.tmp");
  // "k" is not written again: its mark alone must bring it into this save, together with "autre".
  magasin->ecrire("autre", "w");
  magasin->sauver();
  EXPECT_EQ(lire_fichier(m() / "k.v"), "v");
  EXPECT_EQ(lire_fichier(m() / "autre.v"), "w");
}

TEST_F(Persistance, DisqueEnPanne) {
  struct Cas { std::string operation; };
  for (const Cas& c : {Cas{"ecrire"}, Cas{"forcer"}, Cas{"renommer"}}) {
    auto magasin = ouvrir();
    magasin->ecrire("k", "ancienne");
    magasin->sauver();
    // The fragment "k." covers both "k.tmp" and "k.v", so it fits the three operations whichever
    // of the two names they receive, and it leaves "sain" alone.
    disque_.faire_echouer(c.operation, "k.");
    magasin->ecrire("k", "nouvelle");
    magasin->ecrire("sain", "s");
    magasin->sauver();
    // L'entrée garde entière son ancienne valeur ; la clé attend la sauvegarde suivante.
    EXPECT_EQ(lire_fichier(m() / "k.v"), "ancienne") << c.operation;
    // « sain », modifiée après « k », attend derrière elle.
    EXPECT_EQ(magasin->nombre_marquees(), 2u) << c.operation;
    EXPECT_FALSE(std::filesystem::exists(m() / "sain.v")) << c.operation;
    // A second store sees the old value while the first still holds "nouvelle" in memory: a crash
    // at this point would lose the change but not the entry.
    EXPECT_EQ(ouvrir()->lire("k"), "ancienne") << c.operation;
    disque_.reparer();
    magasin->sauver();
    EXPECT_EQ(lire_fichier(m() / "k.v"), "nouvelle") << c.operation;
    EXPECT_EQ(lire_fichier(m() / "sain.v"), "s") << c.operation;
    EXPECT_EQ(magasin->nombre_marquees(), 0u) << c.operation;
    std::filesystem::remove_all(m());
  }
}

// Un refus au milieu d'une sauvegarde : le disque garde les modifications dans leur ordre jusqu'à la
// refusée, et rien d'après (jamais la 13e sans la 12e) ; le reste attend en mémoire et suit ensuite.
TEST_F(Persistance, UnRefusGardeLOrdreDesModifications) {
  // Pads to two digits, so that the fragment "k13." designates a single key.
  const auto cle = [](int i) { return std::string(i < 10 ? "k0" : "k") + std::to_string(i); };
  struct Cas { std::string operation, fragment; };
  for (const Cas& c : {Cas{"ecrire", "k13."}, Cas{"renommer", "k13."}, Cas{"supprimer", "k13."}}) {
    auto magasin = ouvrir();
    magasin->ecrire(cle(13), "ancienne");
    magasin->sauver();
    for (int i = 1; i <= 20; ++i) {
      if (i == 13 && c.operation == "supprimer") magasin->supprimer(cle(13));
      else magasin->ecrire(cle(i), "v" + std::to_string(i));
    }
    // Rewriting moves key 3 to the end of the queue, which becomes 1, 2, 4 to 20, then 3.
    magasin->ecrire(cle(3), "v3 encore");  // récrite après la 20e : elle passe en dernier
    disque_.faire_echouer(c.operation, c.fragment, ENOSPC);
    magasin->sauver();
    auto relu = ouvrir();
    for (int i = 1; i <= 20; ++i) {
      // Key 3 is absent although 3 < 13: its first value was replaced in memory before any save,
      // and the new one waits behind the refusal. Key 13 keeps the value from the first save, and
      // 14 to 20 were not reached.
      const std::optional<std::string> attendu =
          i == 3 ? std::nullopt : i < 13 ? std::optional<std::string>("v" + std::to_string(i))
                              : i == 13 ? std::optional<std::string>("ancienne") : std::nullopt;
      EXPECT_EQ(relu->lire(cle(i)), attendu) << c.operation << " " << cle(i);
    }
    // Eleven keys got through (1, 2 and 4 to 12); the nine left are 13 to 20 and 3.
    EXPECT_EQ(magasin->nombre_marquees(), 9u) << c.operation;
    for (const auto& f : std::filesystem::directory_iterator(m())) {
      // Neither the refused key nor those queued behind it may leave a temporary.
      EXPECT_NE(f.path().extension(), ".tmp") << c.operation << " " << f.path();
    }
    disque_.reparer();
    magasin->sauver();
    relu = ouvrir();
    for (int i = 1; i <= 20; ++i) {
      // After the repair the whole queue goes through: key 3 has its second value, and key 13 is
      // gone in the case that deletes it.
      EXPECT_EQ(relu->lire(cle(i)), i == 3    ? std::optional<std::string>("v3 encore")
                                    : i == 13 && c.operation == "supprimer" ? std::nullopt
                                                : std::optional<std::string>("v" + std::to_string(i)))
          << c.operation << " " << cle(i);
    }
    magasin.reset();
    std::filesystem::remove_all(m());
  }
}

// Beaucoup d'entrées remplacées d'un coup : les anciennes gardent un second nom dans la corbeille,
// vidée ensuite ; un second nom refusé ne change rien à ce qui est écrit.
TEST_F(Persistance, CorbeilleDesEntreesRemplacees) {
  const auto cle = [](int i) { return "k" + std::to_string(i); };
  for (const bool refuse : {false, true}) {
    const std::string cas = refuse ? "second nom refusé" : "second nom";
    // Refusing the second name must not turn into a failed save: the same checks hold in both
    // passes, including echec() staying empty.
    if (refuse) disque_.faire_echouer("lier");
    {
      auto magasin = ouvrir();
      for (int i = 0; i < 40; ++i) magasin->ecrire(cle(i), "v1-" + std::to_string(i));
      magasin->sauver();
      for (int i = 0; i < 40; ++i) magasin->ecrire(cle(i), "v2-" + std::to_string(i));
      // "k0" has just been rewritten and is then deleted before the save. The deletion, being the
      // last change, must win over "v2-0".
      magasin->supprimer(cle(0));
      magasin->sauver();
      EXPECT_FALSE(magasin->echec()) << cas;
    }  // la destruction attend la fin du vidage
    auto relu = ouvrir();
    EXPECT_EQ(relu->lire(cle(0)), std::nullopt) << cas;
    for (int i = 1; i < 40; ++i) EXPECT_EQ(relu->lire(cle(i)), "v2-" + std::to_string(i)) << cas;
    // ASSERT rather than EXPECT, because is_empty on the next line throws if the folder is
    // missing.
    ASSERT_TRUE(std::filesystem::is_directory(m() / ".corbeille")) << cas;
    EXPECT_TRUE(std::filesystem::is_empty(m() / ".corbeille")) << cas;
    relu.reset();
    disque_.reparer();
    std::filesystem::remove_all(m());
  }
}

// Un arrêt avant le vidage laisse la corbeille pleine : rien n'en est lu, elle est vidée à
// l'ouverture suivante, et les entrées restent.
TEST_F(Persistance, CorbeilleResteeDUnArret) {
  std::filesystem::create_directories(m() / ".corbeille");
  ecrire_fichier(m() / "k.v", "actuelle");
  ecrire_fichier(m() / ".corbeille" / "k.v", "ancienne");
  // "fantome" exists in the bin alone, so reading it back would prove that the bin is loaded as
  // entries. "k" has both versions, and the one outside the bin must win.
  ecrire_fichier(m() / ".corbeille" / "fantome.v", "x");
  {
    auto magasin = ouvrir();
    EXPECT_EQ(magasin->lire("k"), "actuelle");
    EXPECT_EQ(magasin->lire("fantome"), std::nullopt);
  }
  EXPECT_TRUE(std::filesystem::is_empty(m() / ".corbeille"));
  EXPECT_EQ(lire_fichier(m() / "k.v"), "actuelle");
}

// Un disque plein ou en lecture seule : la valeur reste en mémoire et lisible, l'échec est connu
// de chaque réponse, aucun temporaire ne reste, et un nouvel essai l'écrit seul une fois le
// disque réparé.
TEST_F(Persistance, DisquePleinOuEnLectureSeule) {
  struct Cas { std::string operation; int numero; const char* motif; };
  const Cas cas[] = {{"ecrire", ENOSPC, "disque-plein"}, {"forcer", EDQUOT, "disque-plein"},
                     {"renommer", EROFS, "lecture-seule"}, {"ecrire", EACCES, "lecture-seule"},
                     {"ecrire", EIO, "erreur-disque"}, {"supprimer", EROFS, "lecture-seule"}};
  for (const Cas& c : cas) {
    // Delays of a few milliseconds let the background save, its failure and its retry all happen
    // within the waits below.
    auto magasin = Magasin::charger(disque_, dossier_.chemin(), 5ms, 30ms);
    magasin->ecrire("garde", "ancienne");
    magasin->sauver();
    ASSERT_FALSE(magasin->echec().has_value());
    // The empty fragment applies the failure to any path, whatever name the store uses for the
    // operation.
    disque_.faire_echouer(c.operation, "", c.numero);
    if (c.operation == "supprimer") magasin->supprimer("garde"); else magasin->ecrire("garde", "nouvelle");
    magasin->planifier_sauvegarde();
    // Waits up to about one second (200 times 5 ms) for the background save to fail, and leaves as
    // soon as it has.
    for (int i = 0; i < 200 && !magasin->echec(); ++i) std::this_thread::sleep_for(5ms);
    const auto echec = magasin->echec();
    ASSERT_TRUE(echec.has_value()) << c.operation;
    // The reason groups errno values: ENOSPC and EDQUOT both give "disque-plein", EROFS and EACCES
    // both give "lecture-seule", and EIO falls under the general "erreur-disque". The exact number
    // survives in the text, checked below.
    EXPECT_EQ(echec->motif, c.motif) << c.operation;
    EXPECT_EQ(echec->cles, 1u) << c.operation;
    EXPECT_NE(echec->texte.find("(os error " + std::to_string(c.numero) + ")"), std::string::npos) << echec->texte;
    // Memory already reflects the change, deletion included, although the disk refused it.
    EXPECT_EQ(magasin->lire("garde"), c.operation == "supprimer" ? std::nullopt : std::optional<std::string>("nouvelle"));
    for (const auto& f : std::filesystem::directory_iterator(m())) {
      EXPECT_NE(f.path().extension(), ".tmp") << c.operation << " " << f.path();
    }
    EXPECT_EQ(ouvrir()->lire("garde"), "ancienne") << c.operation;  // rien de perdu sur le disque
    // Réparé : le nouvel essai planifié écrit sans autre modification, et l'échec s'efface.
    disque_.reparer();
    // Nothing is modified or requested here, so success depends on the store having scheduled the
    // retry itself after the failure.
    for (int i = 0; i < 400 && magasin->echec(); ++i) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(magasin->echec().has_value()) << c.operation;
    EXPECT_EQ(ouvrir()->lire("garde"),
              c.operation == "supprimer" ? std::nullopt : std::optional<std::string>("nouvelle")) << c.operation;
    magasin.reset();
    std::filesystem::remove_all(m());
  }
}

// Un disque qui ne guérit pas ne retient ni la destruction du magasin ni la sortie : celle-ci
// rend le texte à montrer à l'utilisateur.
TEST_F(Persistance, EchecQuiDureJusquALaSortie) {
  auto magasin = Magasin::charger(disque_, dossier_.chemin(), 5ms, 10ms);
  disque_.faire_echouer("ecrire", "", ENOSPC);
  magasin->ecrire("a", "1");
  magasin->ecrire("b", "2");
  magasin->sauver();
  const auto echec = magasin->echec();
  ASSERT_TRUE(echec.has_value());
  // Both keys are counted, although the save stops at the first refusal: the number given to the
  // user is everything still unsaved.
  EXPECT_EQ(echec->cles, 2u);
  const std::string texte = texte_echec_a_la_sortie(*echec, magasin->dossier());
  EXPECT_NE(texte.find("Des données n’ont pas pu être enregistrées : le disque est plein"), std::string::npos) << texte;
  EXPECT_NE(texte.find("2 élément(s)"), std::string::npos) << texte;
  EXPECT_NE(texte.find(magasin->dossier().string()), std::string::npos) << texte;
  std::this_thread::sleep_for(50ms);  // quelques essais ratés
  magasin.reset();                     // ne doit pas attendre un disque qui ne reviendra pas
}

TEST_F(Persistance, UneSuppressionManqueeEstReprise) {
  auto magasin = ouvrir();
  magasin->ecrire("profil", "base");
  magasin->sauver();
  // Aims at the entry "profil.v" and not at "profil.tmp", so the refusal falls on the deletion
  // itself.
  disque_.faire_echouer("supprimer", "profil.v", EACCES);
  magasin->supprimer("profil");
  magasin->sauver();
  // The key no longer has a value in memory, yet its mark must remain. Without it the deletion
  // would be forgotten, and "profil" would come back at the next start.
  EXPECT_EQ(magasin->nombre_marquees(), 1u);
  disque_.reparer();
  magasin->sauver();
  EXPECT_FALSE(std::filesystem::exists(m() / "profil.v"));
  EXPECT_FALSE(ouvrir()->lire("profil").has_value());
}

TEST_F(Persistance, SauvegardeVideCreeLeDossierSansRienToucher) {
  auto magasin = ouvrir();
  magasin->sauver();
  // Unlike opening, which leaves the disk as it is, a save creates the folder even with nothing
  // marked.
  EXPECT_TRUE(std::filesystem::is_directory(m()));
  EXPECT_TRUE(std::filesystem::is_empty(m()));
}

TEST_F(Persistance, ViderSupprimeToutesLesEntrees) {
  auto magasin = ouvrir();
  magasin->ecrire("a", "1");
  // 290 letters put this entry under a digest name, so the emptied store has to remove both kinds
  // of files.
  magasin->ecrire(std::string(290, 'b'), "2");
  magasin->sauver();
  magasin->vider();
  // vider() is followed by a save because the files are removed there, like any other marked
  // deletion.
  magasin->sauver();
  EXPECT_TRUE(std::filesystem::is_empty(m()));
}

// Un disque qui note combien d'écritures se font en même temps.
class DisqueCompteur final : public faux::FichiersRelais {
 public:
  Statut ecrire(const Chemin& f, std::string_view o, plateforme::Droits d) override {
    const int n = ++en_cours_;
    int vu = maximum_.load();
    // Raises the maximum without a lock. If another thread changes it first, compare_exchange_weak
    // reloads vu and the test is made again: with n = 2 and vu = 1 it stores 2, but if 3 was
    // stored meanwhile the loop ends and 3 stays.
    while (n > vu && !maximum_.compare_exchange_weak(vu, n)) {}
    // Holds the write open for 200 µs, so that two overlapping saves would be counted together
    // instead of slipping past each other.
    std::this_thread::sleep_for(200us);
    Statut s = reel().ecrire(f, o, d);
    --en_cours_;
    return s;
  }
  // Reports success without forcing anything, as does forcer_dossier: the many small saves of this
  // test do not wait for the physical disk.
  Statut forcer(const std::vector<Chemin>&) override { return Statut::ok(); }
  Statut forcer_dossier(const Chemin&) override { return Statut::ok(); }
  std::atomic<int> en_cours_{0}, maximum_{0};
};

// Le motif suit la raison posée avec l'erreur, jamais un numéro relu dans le texte.
TEST(Motif, DeLaRaisonJamaisDuTexte) {
  EXPECT_EQ(motif_d_echec(erreur_systeme(ENOSPC)), "disque-plein");
  EXPECT_EQ(motif_d_echec(erreur_systeme(EROFS)), "lecture-seule");
  // The text is that of a full disk, number 28 included, but no reason was attached, so the answer
  // stays the general one.
  EXPECT_EQ(motif_d_echec(Statut::erreur("No space left on device (os error 28)")), "erreur-disque");
  EXPECT_EQ(motif_d_echec(Statut::erreur("refusé", Raison::lecture_seule)), "lecture-seule");
  EXPECT_EQ(motif_d_echec(Statut::ok()), "");
}

TEST(Sauvegardes, NeSeChevauchentJamais) {
  DossierTemporaire dossier;
  DisqueCompteur disque;
  auto magasin = Magasin::charger(disque, dossier.chemin(), 1ms);
  std::vector<std::thread> fils;
  for (int f = 0; f < 4; ++f) {
    fils.emplace_back([&, f] {
      for (int i = 0; i < 50; ++i) {
        magasin->ecrire("k" + std::to_string(f) + "-" + std::to_string(i % 7), std::to_string(i));
        // Mixes direct saves from four threads with delayed ones from the background, the two
        // sources that could overlap.
        if (i % 3 == 0) magasin->sauver(); else magasin->planifier_sauvegarde();
      }
    });
  }
  for (auto& f : fils) f.join();
  // The last turn, i = 49, merely schedules a save (49 % 3 is 1). This direct one ensures the
  // final values are written before they are read back.
  magasin->sauver();
  // Exactly 1: 2 would mean that two writes overlapped, and 0 that the counting disk was not used.
  EXPECT_EQ(disque.maximum_.load(), 1);
  auto relu = Magasin::charger(plateforme::fichiers_posix(), dossier.chemin());
  // Keys repeat every seven turns, and the last turn, i = 49, falls on "-0", hence the value 49
  // for each thread.
  for (int f = 0; f < 4; ++f) EXPECT_EQ(relu->lire("k" + std::to_string(f) + "-0"), "49");
}

TEST(MagasinDuProcessus, FermeOuvertPuisSauveALaSortie) {
  DossierTemporaire dossier;
  const RequeteMagasin ping{"GET", "/ping", "", std::string(kOrigineApplication)};
  // The open store belongs to the whole process, so this test requires that none was opened
  // earlier in the same run.
  ASSERT_EQ(Magasin::ouvert(), nullptr);
  EXPECT_EQ(protocole_donnees(ping).statut, 503);
  std::filesystem::create_directories(dossier.chemin() / "Magasin");
  ecrire_fichier(dossier.chemin() / "Magasin" / "a.v", "x");
  Magasin::ouvrir(plateforme::fichiers_posix(), dossier.chemin());
  Magasin* ouvert = Magasin::ouvert();
  ASSERT_NE(ouvert, nullptr);
  // If this second call took effect, the pointer would change or the reads below would look in
  // "/ailleurs" and miss "a".
  Magasin::ouvrir(plateforme::fichiers_posix(), "/ailleurs");  // déjà ouvert : rien ne change
  EXPECT_EQ(Magasin::ouvert(), ouvert);
  EXPECT_EQ(protocole_donnees({"GET", "/get?k=a", "", std::string(kOrigineApplication)}).corps, "x");
  EXPECT_EQ(protocole_donnees({"POST", "/set?k=b", "y", std::string(kOrigineApplication)}).statut, 200);
  sauver_a_la_sortie();
  // Read straight after the exit save: "b" must be on disk without waiting for the delay started
  // by /set.
  EXPECT_EQ(lire_fichier(dossier.chemin() / "Magasin" / "b.v"), "y");
  std::this_thread::sleep_for(kDelaiSauvegarde + 200ms);  // le fil endormi se réveille avant le nettoyage
}

}  // namespace
}  // namespace ordalis::stockage
