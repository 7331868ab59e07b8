/*
 * Tests the SQLite index itself: its creation, the rows an indexing writes, and what remains after
 * a failure. Most tests go through tache_indexer, which replaces the content of one slug, then
 * read the tables back with plain SQL or the versions with etat_index. They share one rule: a
 * refused or interrupted indexing leaves the earlier rows, numbers and version in place. The last
 * tests use threads to check that the state can be read during a write and that simultaneous first
 * uses work.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "codes/base.h"
#include "codes/indexation.h"
#include "codes/outils.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::codes {
namespace {

using essai::DossierTemporaire;

// Each section gives its title and the position of its parent, -1 marking a root: C leads to B,
// then to A. The articles cover a full chain, an empty last title, a null entry and a section
// written as 3.0.
const char* const kFixture =
    R"({"slug":"t","version":"2026-01-01","sections":[["A",-1],["B",0],["C",1],["",1]],)"
    R"("articles":[["Article L. 1235-3","x",null,null,2],["2","y",null,null,3],null,["5","z",null,null,3.0]]})";

class Index : public ::testing::Test {
 protected:
  DossierTemporaire dossier;
  // The path is computed when the base asks for it, not here, and it names a subfolder, so the
  // first use also has to cope with a new location.
  BaseCodes base{plateforme::fichiers_posix(), [this]() -> Resultat<Chemin> { return dossier.chemin() / "donnees"; }};
  std::string lignes(const std::string& sql) { return essai::lignes(base, sql); }
  std::string etat_lisible() {
    auto e = etat_index(base);
    // An error becomes visible text; otherwise a failed read could pass for the empty state that
    // some tests expect.
    if (!e.est_ok()) return "ERREUR " + e.texte();
    std::string s;
    for (const auto& [slug, version] : e.valeur()) s += slug + "=" + version + ";";
    return s;
  }
};

TEST_F(Index, PremiereOuvertureCreeLeSchemaEnWal) {
  // This call comes first because it triggers the opening; the checks below then look at what it
  // created.
  EXPECT_EQ(etat_lisible(), "");
  EXPECT_TRUE(std::filesystem::exists(dossier.chemin() / "donnees" / "codes.sqlite"));
  EXPECT_EQ(lignes("PRAGMA journal_mode"), "wal");
  // SQLite keeps this setting per connection, not in the file, so it has to be read through the
  // base's own connection.
  EXPECT_EQ(lignes("PRAGMA synchronous"), "1");  // NORMAL
  EXPECT_EQ(lignes("SELECT group_concat(name, ',') FROM pragma_table_info('art')"), "slug,i,num,texte,titres");
  EXPECT_EQ(lignes("SELECT name FROM sqlite_master WHERE type='index' AND name='nums_num'"), "nums_num");
}

TEST_F(Index, FixtureTitresEntreesEtNumeros) {
  auto n = tache_indexer(base, kFixture);
  ASSERT_TRUE(n.est_ok()) << n.texte();
  EXPECT_EQ(n.valeur(), 4);
  // In the result, columns are separated by | and rows by a semicolon. The null article keeps row
  // 2 with empty fields, so later articles keep their positions. Article 3 has no titles: its
  // section is the floating-point 3.0, not the integer 3.
  EXPECT_EQ(lignes("SELECT i, num, texte, titres FROM art ORDER BY i"),
            "0|Article L. 1235-3|x|A › B › C;1|2|y|A › B › ;2|||;3|5|z|");
  // Numbers are stored in a reduced form for lookup: "Article L. 1235-3" becomes L1235-3.
  EXPECT_EQ(lignes("SELECT i, num FROM nums ORDER BY i"), "0|L1235-3;1|2;2|;3|5");
  EXPECT_EQ(etat_lisible(), "t=2026-01-01;");

  // Réindexé sans articles : plus aucune ligne, la nouvelle version.
  auto vide = tache_indexer(base, R"({"slug":"t","version":"2026-02-01","sections":[],"articles":[]})");
  EXPECT_EQ(vide.valeur(), 0);
  EXPECT_EQ(lignes("SELECT count(*) FROM art WHERE slug='t'") + "/" + lignes("SELECT count(*) FROM nums"), "0/0");
  EXPECT_EQ(etat_lisible(), "t=2026-02-01;");
}

TEST_F(Index, TitresBornesEtBoucles) {
  // C has parent 7, outside the list, and the last two sections are each other's parent, so
  // following parents without a bound would never end.
  std::vector<SectionDeCode> s = {{"A", -1}, {"B", 0}, {"C", 7}, {"boucle1", 4}, {"boucle2", 3}};
  EXPECT_EQ(titres_section(s, 1), "A › B");
  EXPECT_EQ(titres_section(s, 2), "C");  // parent hors liste : la chaîne s'arrête
  EXPECT_EQ(titres_section(s, 5), "");
  EXPECT_EQ(titres_section(s, -1), "");
  // The walk stops after five titles in this list of five sections. Only the length is compared:
  // five titles of 7 bytes and four separators of 5 bytes make 55.
  EXPECT_EQ(titres_section(s, 3).size(), std::string("boucle1 › boucle2 › boucle1 › boucle2 › boucle1").size());
}

TEST_F(Index, CodeIllisibleOuAutreSlugNeChangentRien) {
  ASSERT_TRUE(tache_indexer(base, kFixture).est_ok());
  // Both counts and the state are joined into one string, here 44t=2026-01-01; so that a single
  // comparison at the end covers them all.
  const std::string avant = lignes("SELECT count(*) FROM art") + lignes("SELECT count(*) FROM nums") + etat_lisible();

  // The fixture is complete and valid before the added x, so this checks that nothing is written
  // until the end of the text has been checked too.
  auto suite = tache_indexer(base, std::string(kFixture) + " x");
  EXPECT_EQ(suite.texte().rfind("code illisible : trailing characters at line 1 column ", 0), 0u) << suite.texte();
  auto sans_version = tache_indexer(base, R"({"slug":"t","sections":[],"articles":[]})");
  EXPECT_EQ(sans_version.texte(), "code illisible : missing field `version` at line 1 column 40");
  // The third argument is the slug the caller expects; the text is valid but carries t, so it is
  // refused.
  auto autre = tache_indexer(base, R"({"slug":"t","version":"9","sections":[],"articles":[]})", "code-civil");
  EXPECT_EQ(autre.texte(), "fichier inattendu");

  EXPECT_EQ(lignes("SELECT count(*) FROM art") + lignes("SELECT count(*) FROM nums") + etat_lisible(), avant);
}

// Une base qui refuse d'écrire en cours d'indexation : tout est annulé, l'ancien état reste cherchable.
TEST_F(Index, EchecEnCoursDeRouteAnnuleTout) {
  ASSERT_TRUE(tache_indexer(base, kFixture).est_ok());
  std::string gros = R"({"slug":"t","version":"2026-09-09","sections":[],"articles":[)";
  for (int i = 0; i < 3000; ++i) gros += (i ? "," : "") + std::string(R"(["N","texte assez long pour remplir des pages )") + std::to_string(i) + "\"]";
  gros += "]}";

  struct Cas { const char* reglage; const char* erreur; };
  // The first setting refuses any write. The second caps the size of the file, so that the 3000
  // long articles run out of pages.
  const Cas cas[] = {
      {"PRAGMA query_only = 1", "attempt to write a readonly database"},
      {"PRAGMA max_page_count = 40", "database or disk is full"},
  };
  for (const Cas& c : cas) {
    ASSERT_TRUE(essai::executer(base, c.reglage).est_ok());
    auto r = tache_indexer(base, gros);
    EXPECT_EQ(r.texte(), c.erreur) << c.reglage;
    // Both settings belong to the connection, which the base keeps using, so they must be lifted
    // before the next case.
    ASSERT_TRUE(essai::executer(base, "PRAGMA query_only = 0; PRAGMA max_page_count = 1073741823").est_ok());
    EXPECT_EQ(etat_lisible(), "t=2026-01-01;") << c.reglage;
    // The MATCH query goes through the full-text index, which must have been restored along with
    // the rows: x is the text of article 0.
    EXPECT_EQ(lignes("SELECT i FROM art WHERE art MATCH 'x'"), "0") << c.reglage;
    EXPECT_EQ(lignes("SELECT count(*) FROM nums"), "4") << c.reglage;
    EXPECT_EQ(lignes("SELECT sqlite_version() IS NOT NULL"), "1");
  }
}

TEST_F(Index, EtatPasseLesLignesQuiNeSontPasDuTexte) {
  // La colonne est de type TEXT : seul un BLOB (ou de l'UTF-8 invalide) y reste autre chose qu'un texte.
  ASSERT_TRUE(essai::executer(base, "INSERT INTO codes VALUES('a','1'),('x',X'35'),('y',CAST(X'FF' AS TEXT)),"
                                    "(X'C328','2'),('z',5)").est_ok());
  // The integer 5 is converted to text by the column type, so z stays. X'35' holds the byte of the
  // same digit but remains a BLOB, so x is passed over. The row whose slug is a BLOB is dropped as
  // well.
  EXPECT_EQ(etat_lisible(), "a=1;z=5;");
}

TEST(IndexFichier, FichierQuiNestPasUneBaseEtDossierImpossible) {
  DossierTemporaire dossier;
  essai::ecrire_fichier(dossier.chemin() / "codes.sqlite", std::string(8192, 'j'));
  int appels = 0;
  BaseCodes base(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { ++appels; return dossier.chemin(); });
  EXPECT_EQ(etat_index(base).texte(), "file is not a database");
  EXPECT_EQ(tache_indexer(base, kFixture).texte(), "file is not a database");
  EXPECT_EQ(appels, 2);  // chaque utilisation retente l'ouverture
  // The file is left byte for byte as it was: content that is not SQLite gives an error and is not
  // replaced by an empty base.
  EXPECT_EQ(essai::lire_fichier(dossier.chemin() / "codes.sqlite"), std::string(8192, 'j'));

  // Le fichier réparé, la même base s'ouvre.
  std::filesystem::remove(dossier.chemin() / "codes.sqlite");
  // The same object now succeeds, so a failed opening is not remembered.
  EXPECT_TRUE(etat_index(base).est_ok());

  essai::ecrire_fichier(dossier.chemin() / "fichier", "x");
  // A regular file stands where a folder is needed, so the system's own error comes back with its
  // number.
  BaseCodes sous_fichier(plateforme::fichiers_posix(), [&]() -> Resultat<Chemin> { return dossier.chemin() / "fichier" / "dessous"; });
  EXPECT_EQ(etat_index(sous_fichier).texte(), "Not a directory (os error 20)");
  BaseCodes sans_dossier(plateforme::fichiers_posix(), []() -> Resultat<Chemin> { return Statut::erreur("dossier des données introuvable"); });
  EXPECT_EQ(etat_index(sans_dossier).texte(), "dossier des données introuvable");
}

TEST_F(Index, TravailInterrompuMarqueLeVerrouPourToujours) {
  ASSERT_TRUE(tache_indexer(base, kFixture).est_ok());
  // The exception leaves the callback with a transaction open. It is turned into an error status,
  // and later uses are refused instead of running on that half-done work.
  Statut s = base.utiliser([](sqlite3* db) -> Statut {
    sqlite3_exec(db, "BEGIN; DELETE FROM art;", nullptr, nullptr, nullptr);
    throw std::runtime_error("panne");
  });
  EXPECT_EQ(s.texte(), "la tâche de l'index a échoué : panne");
  EXPECT_EQ(etat_index(base).texte(), "base occupée");
  EXPECT_EQ(tache_indexer(base, kFixture).texte(), "base occupée");

  // Une autre connexion voit que rien n'a été perdu.
  BaseCodes autre(plateforme::fichiers_posix(), [this]() -> Resultat<Chemin> { return dossier.chemin() / "donnees"; });
  // The DELETE was never committed, so a second connection to the same file still counts 4
  // articles.
  EXPECT_EQ(essai::lignes(autre, "SELECT count(*) FROM art"), "4");
}

// Pendant qu'une indexation tient le verrou, l'état répond sans attendre : les versions validées.
TEST_F(Index, EtatNAttendPasUneIndexationEnCours) {
  ASSERT_TRUE(tache_indexer(base, kFixture).est_ok());
  EXPECT_EQ(etat_lisible(), "t=2026-01-01;");
  // Indexed after the state was first read, u must still appear below, so an answer kept from that
  // first read would fail.
  ASSERT_TRUE(tache_indexer(base, R"({"slug":"u","version":"3","sections":[],"articles":[]})").est_ok());

  // tenu says that the lock is held and the DELETE is pending; relache lets the thread finish. The
  // state is read between the two, so if it waited for the lock the test would hang.
  std::promise<void> tenu, relache;
  std::thread indexation([&] {
    Statut s = base.utiliser([&](sqlite3* db) {
      sqlite3_exec(db, "BEGIN; DELETE FROM codes;", nullptr, nullptr, nullptr);
      tenu.set_value();
      relache.get_future().wait();
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return Statut::ok();
    });
    EXPECT_TRUE(s.est_ok());
  });
  tenu.get_future().wait();
  EXPECT_EQ(etat_lisible(), "t=2026-01-01;u=3;");  // sans attendre, ni voir la transaction en cours
  relache.set_value();
  indexation.join();
  EXPECT_EQ(etat_lisible(), "t=2026-01-01;u=3;");
}

TEST_F(Index, PremieresUtilisationsSimultanees) {
  std::vector<std::thread> fils;
  std::atomic<int> reussites{0};
  // No call has opened the base yet, so the eight threads meet at its opening and the creation of
  // the tables. They index the same slug, each replacing the previous rows: 4 articles remain, not
  // 32.
  for (int k = 0; k < 8; ++k) {
    fils.emplace_back([&] {
      if (tache_indexer(base, kFixture).est_ok()) ++reussites;
    });
  }
  for (auto& f : fils) f.join();
  EXPECT_EQ(reussites.load(), 8);
  EXPECT_EQ(lignes("SELECT count(*) FROM art"), "4");
}

}  // namespace
}  // namespace ordalis::codes
