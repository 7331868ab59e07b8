/*
 * Exercises the commands that write, list, read and show the backup copies, and those that choose
 * or forget a second, external folder. Calls are built as the page would send them, with name and
 * position in headers and the content as a raw body, and answers are compared as text. A copy goes
 * through a temporary file that is forced to disk and renamed, then old copies are pruned, then
 * the external folder gets its own. The disk is a real temporary folder behind a wrapper that can
 * refuse a chosen step. That is how the tests check that a failure leaves the previous copy whole.
 */
#include "donnees/copies.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "faux/dossier_temporaire.h"
#include "faux/fichiers_faillibles.h"

namespace ordalis::donnees {
namespace {

namespace fs = std::filesystem;
using faux::ecrire;
using faux::lire;
using pont::Appel;
using pont::Json;

// Un dossier d'application temporaire et les services des copies branchés dessus.
class Copies : public ::testing::Test {
 protected:
  // The services capture this and read the fixture's fields when they are called, so a test can
  // set a failure or a choice after construction and have it apply to the next command.
  Copies() {
    fs::create_directories(app());
    // Answers with the application folder, or with the error in panne_app_ when a test has set
    // one.
    env_.dossier_donnees = [this]() -> Resultat<Chemin> {
      if (panne_app_) return Statut::erreur(*panne_app_);
      return app();
    };
    // Notes the folder even when it then answers with an error, so no window is opened and the
    // test can see what was asked.
    env_.montrer_dossier = [this](const Chemin& d) {
      montre_ = d;
      return panne_montrer_ ? Statut::erreur(*panne_montrer_) : Statut::ok();
    };
    // choix_ has three forms: a path chosen, an empty optional when the user cancels, or an error
    // of the selector.
    env_.choisir_dossier = [this](std::string_view titre) -> Resultat<std::optional<std::string>> {
      titre_ = std::string(titre);
      return choix_;
    };
  }
  fs::path app() const { return tmp_.chemin() / "app"; }
  fs::path sauvegardes() const { return app() / "Sauvegardes"; }

  // copie_ecrire avec un corps brut ; le résultat en texte JSON, ou « ERREUR: <texte> ».
  std::string ecrire_copie(const std::string& nom, const std::string& corps) {
    // The name travels in a header and the content as the raw body; the JSON arguments stay
    // unused.
    Appel a;
    a.commande = "copie_ecrire";
    a.corps = corps;
    a.entetes["x-nom"] = nom;
    return texte(copie_ecrire(env_, a));
  }
  // Un morceau d'un envoi (x-copie, x-position, et x-total quand `total` est donné).
  std::string morceau(const std::string& nom, const std::string& id, const std::string& position,
                      const std::string& corps, std::optional<std::string> total = std::nullopt) {
    Appel a;
    a.commande = "copie_ecrire";
    a.corps = corps;
    a.entetes = {{"x-nom", nom}, {"x-copie", id}, {"x-position", position}};
    // x-total accompanies the piece that ends the content and gives the full size in bytes.
    // Without it, the service cannot know that the copy is complete.
    if (total) a.entetes["x-total"] = *total;
    return texte(copie_ecrire(env_, a));
  }
  // « null » is thus a success without data, the answer to a piece when more are expected, and
  // must not be confused with an error.
  static std::string texte(const pont::Reponse& r) { return r.est_ok() ? r.valeur().dump() : "ERREUR: " + r.texte(); }
  static Appel avec(const char* commande, Json arguments = Json::object()) {
    Appel a;
    a.commande = commande;
    a.arguments = std::move(arguments);
    return a;
  }
  // The day is padded to two digits so that the order of names is the order of dates: 08 comes
  // before 10, where 8 would come after it.
  static std::string jour(int n) {
    char nom[40];
    std::snprintf(nom, sizeof nom, "ordalis-auto-2025-03-%02d.json", n);
    return nom;
  }
  // Lists every entry, temporaries and foreign files included, where lister_copies gives just the
  // copies. Sorted because the iteration order of a folder is unspecified.
  std::vector<std::string> noms(const fs::path& d) const {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(d)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

  // Declaration order matters: env_ is built from fichiers_, which has to come before it, and
  // tmp_, declared first, is destroyed last.
  faux::DossierTemporaire tmp_;
  faux::FichiersFaillibles fichiers_;
  EnvironnementCopies env_{fichiers_, {}, {}, {}};
  std::optional<std::string> panne_app_, panne_montrer_;
  Chemin montre_;
  std::string titre_;
  Resultat<std::optional<std::string>> choix_ = std::optional<std::string>();
};

TEST_F(Copies, HuitJoursEnGardentSept) {
  fs::create_directories(sauvegardes());
  ecrire(sauvegardes() / "notes.txt", "n");
  ecrire(sauvegardes() / "ordalis-auto-2025-02-28.tmp", "t");  // reste d'une écriture ratée
  // Eight writes with a limit of seven: day 1 goes, days 2 to 8 stay. The two files prepared above
  // are neither counted nor removed.
  for (int j = 1; j <= 8; ++j) {
    EXPECT_EQ(ecrire_copie(jour(j), std::to_string(j)), R"({"interne":true,"externe":"aucun"})") << j;
  }
  std::vector<std::string> attendus = {"notes.txt", "ordalis-auto-2025-02-28.tmp"};
  for (int j = 2; j <= 8; ++j) attendus.push_back(jour(j));
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(noms(sauvegardes()), attendus);
  auto liste = copies_lister(env_, avec("copies_lister"));
  ASSERT_TRUE(liste.est_ok());
  ASSERT_EQ(liste.valeur().size(), 7u);
  // The list runs from the newest name to the oldest; the size is 1 because the content of day 8
  // is the single character « 8 ».
  EXPECT_EQ(liste.valeur()[0].dump(), R"({"nom":"ordalis-auto-2025-03-08.json","taille":1})");
  EXPECT_EQ(liste.valeur()[6]["nom"], jour(2));
}

TEST_F(Copies, LeNomEcritNestJamaisElague) {
  // Sept noms venus d'une horloge avancée précèdent la copie du jour dans l'ordre des noms.
  fs::create_directories(sauvegardes());
  for (int j = 1; j <= 7; ++j) ecrire(sauvegardes() / ("ordalis-auto-2030-01-0" + std::to_string(j) + ".json"), "x");
  // The 2030 names all sort after 2025-03-14, so pruning by name alone would remove the copy just
  // written, the eighth and oldest by name. The name being written is exempt and another one goes.
  EXPECT_EQ(ecrire_copie(jour(14), "du jour"), R"({"interne":true,"externe":"aucun"})");
  EXPECT_EQ(lire(sauvegardes() / jour(14)), "du jour");
  EXPECT_EQ(lister_copies(fichiers_, sauvegardes()).size(), 7u);
  // Même chose avec un nom de lettres, qui se range après les chiffres.
  ecrire(sauvegardes() / "ordalis-auto-vieux.json", "v");
  // A letter sorts after a digit, so ordalis-auto-vieux.json also counts as newer than any dated
  // name. The copy of day 15 must survive that too.
  EXPECT_EQ(ecrire_copie(jour(15), "suivant"), R"({"interne":true,"externe":"aucun"})");
  EXPECT_EQ(lire(sauvegardes() / jour(15)), "suivant");
}

TEST_F(Copies, MemeJourRemplaceEtCorpsVide) {
  EXPECT_EQ(ecrire_copie(jour(1), "a"), R"({"interne":true,"externe":"aucun"})");
  // An empty body is a valid copy of size 0. What is refused is a body that is absent, as a later
  // test shows.
  EXPECT_EQ(ecrire_copie(jour(1), ""), R"({"interne":true,"externe":"aucun"})");
  EXPECT_EQ(texte(copies_lister(env_, avec("copies_lister"))), R"([{"nom":"ordalis-auto-2025-03-01.json","taille":0}])");
}

TEST_F(Copies, DroitsEtAucunTemporaire) {
  ::umask(022);
  // With this mask, default modes would come out as 0755 and 0644. Finding 0700 and 0600 shows
  // that the private modes are asked for explicitly.
  ASSERT_EQ(ecrire_copie(jour(1), "secret"), R"({"interne":true,"externe":"aucun"})");
  struct stat s;
  ASSERT_EQ(::stat(sauvegardes().c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((sauvegardes() / jour(1)).c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0600u);
  // The temporary takes the name of the copy with .tmp in place of .json; other tests rely on that
  // name.
  EXPECT_FALSE(fs::exists(sauvegardes() / "ordalis-auto-2025-03-01.tmp"));
}

// Un vrai disque qui se remplit : la taille de fichier du processus est bornée (RLIMIT_FSIZE), et
// l'écriture s'arrête en chemin avec EFBIG comme sur un disque plein.
class TailleBornee {
 public:
  // Lowers the limit for the whole process, not just for one file, so an instance should live only
  // around the write under test.
  explicit TailleBornee(rlim_t octets) {
    ::getrlimit(RLIMIT_FSIZE, &avant_);
    // Comes before the limit is lowered: by default SIGXFSZ ends the process, and once ignored,
    // the write returns EFBIG instead.
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = avant_;
    // Changes the soft limit alone. The hard one stays as it was, which is what lets the
    // destructor raise the soft limit again without privileges.
    r.rlim_cur = octets;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  // Undoes things in reverse order: the limit first, then the signal, so there is no moment when
  // the low limit is active with the signal deadly.
  ~TailleBornee() {
    ::setrlimit(RLIMIT_FSIZE, &avant_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit avant_{};
  void (*signal_)(int);
};

TEST_F(Copies, DisquePleinEchoueSansTemporaireEtGardeLaCopieDAvant) {
  ASSERT_EQ(ecrire_copie(jour(1), "ancienne"), R"({"interne":true,"externe":"aucun"})");
  std::string resultat;
  {
    // 4096 bytes against a limit of 64: the write starts, then stops partway. The block ends
    // before any check, because the low limit would also apply to files written by the checks
    // themselves.
    TailleBornee borne(64);
    resultat = ecrire_copie(jour(1), std::string(4096, 'x'));
  }
  // The exact text comes from the system, so the test looks for the prefix and for number 27,
  // EFBIG.
  EXPECT_EQ(resultat.rfind("ERREUR: ", 0), 0u) << resultat;
  EXPECT_NE(resultat.find("(os error 27)"), std::string::npos) << resultat;
  EXPECT_EQ(lire(sauvegardes() / jour(1)), "ancienne");
  EXPECT_EQ(noms(sauvegardes()), std::vector<std::string>{jour(1)});  // aucun .tmp à moitié écrit

  // La même écriture, directe, vers un dossier quelconque (celui de la seconde copie).
  fs::create_directories(tmp_.chemin() / "ext");
  Statut s = Statut::ok();
  {
    TailleBornee borne(64);
    // Qualified, because inside the fixture the bare name ecrire_copie means its own helper, which
    // goes through the command.
    s = donnees::ecrire_copie(fichiers_, tmp_.chemin() / "ext" / jour(2), std::string(4096, 'y'));
  }
  EXPECT_FALSE(s.est_ok());
  EXPECT_TRUE(fs::is_empty(tmp_.chemin() / "ext"));
}

// Un disque qui refuse une étape de l'écriture : l'erreur du système, la copie d'avant intacte, rien
// d'élagué, aucun temporaire. Un élagage ou une liste qui échouent restent muets.
TEST_F(Copies, DisqueQuiRefuseUneEtape) {
  for (int j = 1; j <= 7; ++j) ASSERT_EQ(ecrire_copie(jour(j), "ancienne"), R"({"interne":true,"externe":"aucun"})");
  // The three steps of a write, in turn. Day 7 already exists and tests replacement; day 8 is new
  // and would trigger pruning if it succeeded.
  for (const char* etape : {"ecrire", "forcer", "renommer"}) {
    fichiers_.faire_echouer(etape, "Sauvegardes", ENOSPC);
    EXPECT_EQ(ecrire_copie(jour(7), "nouvelle"), "ERREUR: No space left on device (os error 28)") << etape;
    EXPECT_EQ(ecrire_copie(jour(8), "nouvelle"), "ERREUR: No space left on device (os error 28)") << etape;
    fichiers_.reparer();
    EXPECT_EQ(lire(sauvegardes() / jour(7)), "ancienne") << etape;
    // Seven names in all means neither a leftover temporary nor a copy of day 8.
    EXPECT_EQ(noms(sauvegardes()).size(), 7u) << etape;
    // The list ends with the oldest name: day 1 is still there, so pruning does not run when the
    // write fails.
    EXPECT_EQ(lister_copies(fichiers_, sauvegardes()).back(), jour(1)) << etape;
  }
  fichiers_.faire_echouer("supprimer");
  // The new copy is already in place when pruning fails, so the answer stays a success and the
  // folder holds eight copies until a later pruning.
  EXPECT_EQ(ecrire_copie(jour(8), "nouvelle"), R"({"interne":true,"externe":"aucun"})");
  EXPECT_EQ(noms(sauvegardes()).size(), 8u);
  fichiers_.reparer();
  fichiers_.faire_echouer("lister", "Sauvegardes", EACCES);
  // An unreadable folder gives an empty list rather than an error, unlike the reading of one copy
  // just below, which does report the system's error.
  EXPECT_EQ(texte(copies_lister(env_, avec("copies_lister"))), "[]");
  fichiers_.faire_echouer("lire", jour(8), EIO);
  EXPECT_EQ(texte(copie_lire(env_, avec("copie_lire", {{"nom", jour(8)}}))), "ERREUR: Input/output error (os error 5)");
}

TEST_F(Copies, NomsEtCorpsRefuses) {
  struct Cas { std::optional<std::string> nom; std::optional<std::string> corps; std::string attendu; };
  // The first name is 13 + 42 + 5 = 60 characters long and is refused for its length, as its
  // characters are all ordinary. Names are compared as received: no trimming, no percent decoding,
  // no tolerance of case in .json.
  const Cas cas[] = {
      {"ordalis-auto-" + std::string(42, 'a') + ".json", "x", "ERREUR: nom de copie invalide"},
      {"ordalis-auto-x.JSON", "x", "ERREUR: nom de copie invalide"},
      {"ordalis-auto-2025%2D03.json", "x", "ERREUR: nom de copie invalide"},
      {" ordalis-auto-x.json", "x", "ERREUR: nom de copie invalide"},  // jamais rogné
      {"ordalis-auto-\xc3\xa9.json", "x", "ERREUR: nom de copie invalide"},
      {std::nullopt, std::nullopt, "ERREUR: nom de copie invalide"},   // le nom passe avant le corps
      {"ordalis-auto-x.json", std::nullopt, "ERREUR: contenu manquant"},
  };
  for (const Cas& c : cas) {
    // Starts from a call whose content sits in the JSON arguments. When the row has no body, it
    // stays that way, and « contenu manquant » shows that such content is not taken for the body.
    Appel a = avec("copie_ecrire", {{"contenu", "x"}});
    if (c.corps) {
      a.arguments.reset();
      a.corps = c.corps;
    }
    if (c.nom) a.entetes["x-nom"] = *c.nom;
    EXPECT_EQ(texte(copie_ecrire(env_, a)), c.attendu) << c.nom.value_or("(sans en-tête)");
  }
  // Accepts both outcomes, folder absent or folder empty: the rule is that no refused call writes
  // a copy.
  EXPECT_TRUE(!fs::exists(sauvegardes()) || fs::is_empty(sauvegardes()));
}

TEST_F(Copies, LireUneCopie) {
  ASSERT_EQ(ecrire_copie(jour(1), "{\"a\":\"é\"}"), R"({"interne":true,"externe":"aucun"})");
  ecrire(sauvegardes() / jour(2), "\xff");
  struct Cas { Json arguments; std::string attendu; };
  // The content is returned as one JSON string, hence the escaped quotes. The byte 0xff cannot
  // appear in UTF-8, so that copy gives an error rather than altered text.
  const Cas cas[] = {
      {{{"nom", jour(1)}}, R"("{\"a\":\"é\"}")"},
      {{{"nom", "ordalis-auto-2099-01-01.json"}}, "ERREUR: No such file or directory (os error 2)"},
      {{{"nom", jour(2)}}, "ERREUR: stream did not contain valid UTF-8"},
  };
  for (const Cas& c : cas) EXPECT_EQ(texte(copie_lire(env_, avec("copie_lire", c.arguments))), c.attendu) << c.arguments;
}

TEST_F(Copies, UnMauvaisNomNeCreeRien) {
  // The name is checked before anything touches the disk: a path that climbs out of the folder is
  // refused and Sauvegardes is not even created.
  EXPECT_EQ(texte(copie_lire(env_, avec("copie_lire", {{"nom", "../fenetre.json"}}))), "ERREUR: nom de copie invalide");
  EXPECT_FALSE(fs::exists(sauvegardes()));
  EXPECT_EQ(texte(copies_lister(env_, avec("copies_lister"))), "[]");  // premier lancement : créé, vide
  EXPECT_TRUE(fs::is_directory(sauvegardes()));
}

TEST_F(Copies, DossierDeLApplicationIntrouvable) {
  // One failure at the source: the five commands tried here each return it word for word.
  panne_app_ = "dossier introuvable";
  EXPECT_EQ(ecrire_copie(jour(1), "x"), "ERREUR: dossier introuvable");
  EXPECT_EQ(texte(copies_lister(env_, avec("copies_lister"))), "ERREUR: dossier introuvable");
  EXPECT_EQ(texte(copies_montrer(env_, avec("copies_montrer"))), "ERREUR: dossier introuvable");
  EXPECT_EQ(texte(dossier_externe(env_, avec("dossier_externe"))), "ERREUR: dossier introuvable");
  EXPECT_EQ(texte(dossier_externe_oublier(env_, avec("dossier_externe_oublier"))), "ERREUR: dossier introuvable");
}

TEST_F(Copies, SauvegardesNePeutEtreCree) {
  ecrire(sauvegardes(), "un fichier à la place du dossier");
  // A file holds the place of the folder, and the system's ENOTDIR comes back unchanged.
  EXPECT_EQ(ecrire_copie(jour(1), "x"), "ERREUR: Not a directory (os error 20)");
}

TEST_F(Copies, Montrer) {
  EXPECT_EQ(texte(copies_montrer(env_, avec("copies_montrer"))), "null");
  // The folder handed over is Sauvegardes itself, not the application folder above it.
  EXPECT_EQ(montre_, sauvegardes());
  panne_montrer_ = "No such file or directory (os error 2)";
  EXPECT_EQ(texte(copies_montrer(env_, avec("copies_montrer"))), "ERREUR: No such file or directory (os error 2)");
}

TEST_F(Copies, DeuxEcrituresDuMemeNomNeSeMelentPas) {
  // 20 << 20 is 20 MiB for each content, long enough for the two writes to overlap in practice.
  // Both aim at the same temporary name, so writes that were not kept apart could mix A and B.
  const std::string a(20 << 20, 'A'), b(20 << 20, 'B');
  std::string ra, rb;
  std::thread ta([&] { ra = ecrire_copie(jour(1), a); });
  std::thread tb([&] { rb = ecrire_copie(jour(1), b); });
  ta.join();
  tb.join();
  EXPECT_EQ(ra, R"({"interne":true,"externe":"aucun"})");
  EXPECT_EQ(rb, R"({"interne":true,"externe":"aucun"})");
  std::string final = lire(sauvegardes() / jour(1));
  // Either one may win; what matters is a content that is entirely one or the other. The message
  // gives the size rather than 20 MiB of text.
  EXPECT_TRUE(final == a || final == b) << "taille " << final.size();
}

// Une copie envoyée en morceaux : rien ne remplace la copie d'avant avant le dernier.
TEST_F(Copies, EnMorceaux) {
  const std::string ok = R"({"interne":true,"externe":"aucun"})";
  ASSERT_EQ(ecrire_copie(jour(1), "ancienne"), ok);
  // Positions are byte offsets: {"un": takes 6 bytes, "deux" with its quotes 6 more, so the last
  // piece starts at 12 and the total is 13.
  EXPECT_EQ(morceau(jour(1), "a1", "0", "{\"un\":"), "null");
  EXPECT_EQ(morceau(jour(1), "a1", "6", "\"deux\""), "null");
  EXPECT_EQ(lire(sauvegardes() / jour(1)), "ancienne");
  EXPECT_EQ(morceau(jour(1), "a1", "12", "}", "13"), ok);
  EXPECT_EQ(lire(sauvegardes() / jour(1)), "{\"un\":\"deux\"}");
  EXPECT_EQ(noms(sauvegardes()), std::vector<std::string>{jour(1)});
  struct stat st;
  ASSERT_EQ(::stat((sauvegardes() / jour(1)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Un seul morceau, qui est aussi le dernier.
  EXPECT_EQ(morceau(jour(2), "b", "0", "seul", "4"), ok);
  EXPECT_EQ(lire(sauvegardes() / jour(2)), "seul");
  // Le même identifiant repris depuis 0 recommence l'envoi.
  EXPECT_EQ(morceau(jour(3), "c", "0", "xx"), "null");
  // The first « xx » has to vanish: had it been kept, the total would not be 4 and the content
  // would not be abcd.
  EXPECT_EQ(morceau(jour(3), "c", "0", "ab"), "null");
  EXPECT_EQ(morceau(jour(3), "c", "2", "cd", "4"), ok);
  EXPECT_EQ(lire(sauvegardes() / jour(3)), "abcd");
  // Dans le désordre, le dernier en premier : le morceau qui comble le trou achève la copie.
  EXPECT_EQ(morceau(jour(4), "d", "0", "aa"), "null");
  // Just 2 bytes are in place when the piece at 6 arrives, so it is held, total included, and then
  // the one at 4 is as well. The piece at 2 brings the content to 4, the held ones follow up to 8,
  // and 8 equals the total.
  EXPECT_EQ(morceau(jour(4), "d", "6", "dd", "8"), "null");
  EXPECT_EQ(morceau(jour(4), "d", "4", "cc"), "null");
  // The known total is not enough to finish: as long as a gap remains, no copy appears under the
  // final name.
  EXPECT_FALSE(fs::exists(sauvegardes() / jour(4)));
  EXPECT_EQ(morceau(jour(4), "d", "2", "bb"), ok);
  EXPECT_EQ(lire(sauvegardes() / jour(4)), "aabbccdd");
}

// Chaque envoi raté : l'erreur, la copie d'avant intacte, aucun temporaire (sauf celui de l'envoi
// qui a pris la place), et l'envoi fini pour de bon (le morceau qui aurait suivi est refusé).
TEST_F(Copies, EnvoisRates) {
  // One piece to send and the answer it must get; total is empty when the header is left out.
  struct Pas { std::string id, position, corps; std::optional<std::string> total; std::string attendu; };
  // pas is played in order, ensuite is the piece that would have continued the send, and
  // autre_en_cours says that another send still owns the temporary.
  struct Cas { const char* quoi; std::vector<Pas> pas; Pas ensuite; bool autre_en_cours = false; };
  const std::string inattendu = "ERREUR: morceau de copie inattendu";
  // In the overlap row, 6 to 10 is held and a piece of 6 bytes at 4 would cover it. A total of 12
  // with 8 bytes received is incomplete, and so is a total of 8 with a held piece beyond it. Four
  // pieces can wait ahead, at 2, 3, 4 and 5; the one at 6 is the fifth and ends the send.
  const Cas cas[] = {
      {"un morceau en double", {{"a", "0", "aaaa", {}, "null"}, {"a", "4", "bbbb", {}, "null"}, {"a", "4", "bbbb", {}, inattendu}},
       {"a", "8", "cc", "10", inattendu}},
      {"un morceau en avance en double", {{"a", "0", "aaaa", {}, "null"}, {"a", "8", "cc", "10", "null"}, {"a", "8", "cc", "10", inattendu}},
       {"a", "4", "bbbb", {}, inattendu}},
      {"des morceaux qui se chevauchent", {{"a", "0", "aaaa", {}, "null"}, {"a", "6", "cccc", {}, "null"}, {"a", "4", "bbbbbb", {}, inattendu}},
       {"a", "10", "dd", "12", inattendu}},
      {"une taille fausse", {{"a", "0", "aaaa", {}, "null"}, {"a", "4", "bbbb", "12", "ERREUR: copie incomplète"}},
       {"a", "8", "cccc", "12", inattendu}},
      {"un morceau après la fin", {{"a", "0", "aaaa", {}, "null"}, {"a", "8", "cc", {}, "null"}, {"a", "4", "bbbb", "8", "ERREUR: copie incomplète"}},
       {"a", "8", "cc", "10", inattendu}},
      {"trop de morceaux en avance", {{"a", "0", "a", {}, "null"}, {"a", "2", "c", {}, "null"}, {"a", "3", "d", {}, "null"},
       {"a", "4", "e", {}, "null"}, {"a", "5", "f", {}, "null"}, {"a", "6", "g", {}, inattendu}}, {"a", "1", "b", {}, inattendu}},
      {"un envoi jamais commencé", {{"z", "4", "bbbb", {}, inattendu}}, {"z", "8", "cc", "10", inattendu}},
      {"un envoi remplacé par un autre", {{"a", "0", "aaaa", {}, "null"}, {"b", "0", "BBBB", {}, "null"}, {"a", "4", "bbbb", {}, inattendu}},
       {"a", "8", "cc", "10", inattendu}, true},
  };
  for (const Cas& c : cas) {
    // Puts the reference copy back before each row. A whole copy also ends a send left open under
    // that name, so rows do not affect one another.
    ASSERT_EQ(ecrire_copie(jour(1), "ancienne"), R"({"interne":true,"externe":"aucun"})") << c.quoi;
    for (const Pas& p : c.pas) EXPECT_EQ(morceau(jour(1), p.id, p.position, p.corps, p.total), p.attendu) << c.quoi;
    const Pas& p = c.ensuite;
    // The first error closes the send for good: even a piece at a plausible position is now
    // unexpected.
    EXPECT_EQ(morceau(jour(1), p.id, p.position, p.corps, p.total), p.attendu) << c.quoi;
    EXPECT_EQ(lire(sauvegardes() / jour(1)), "ancienne") << c.quoi;
    // In the last row, send b took the place of a, and its temporary is rightly still there.
    EXPECT_EQ(fs::exists(sauvegardes() / "ordalis-auto-2025-03-01.tmp"), c.autre_en_cours) << c.quoi;
  }
}

TEST_F(Copies, EnTetesDeMorceauRefuses) {
  struct Cas { std::string id, position; std::optional<std::string> total; };
  // The identifier is refused when empty, with a slash, or at 65 characters. Position and total
  // must be plain digits: no sign, space or exponent, and 99999999999999999999 is more than 64
  // bits can hold.
  const Cas cas[] = {
      {"", "0", {}}, {"a/b", "0", {}}, {std::string(65, 'a'), "0", {}}, {"a", "", {}}, {"a", "-1", {}},
      {"a", " 0", {}}, {"a", "99999999999999999999", {}}, {"a", "0", "1e3"}, {"a", "0", ""},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(morceau(jour(1), c.id, c.position, "x", c.total), "ERREUR: morceau de copie invalide") << c.id << "/" << c.position;
  }
  // The piece itself is well formed here, so the refusal comes from the name.
  EXPECT_EQ(morceau("../x.json", "a", "0", "x", "1"), "ERREUR: nom de copie invalide");
  EXPECT_TRUE(!fs::exists(sauvegardes()) || fs::is_empty(sauvegardes()));
  // Un morceau illisible au milieu d'un envoi n'y change rien.
  EXPECT_EQ(morceau(jour(1), "a", "0", "aa"), "null");
  // Headers are read before the send is touched, so « +2 » costs nothing and the next piece
  // carries on. A well-formed piece at a wrong position does end the send, as the previous test
  // shows.
  EXPECT_EQ(morceau(jour(1), "a", "+2", "xx", "4"), "ERREUR: morceau de copie invalide");
  EXPECT_EQ(morceau(jour(1), "a", "2", "bb", "4"), R"({"interne":true,"externe":"aucun"})");
  EXPECT_EQ(lire(sauvegardes() / jour(1)), "aabb");
}

// Le disque qui refuse en chemin : l'erreur du système, la copie d'avant intacte, aucun temporaire.
TEST_F(Copies, DisqueQuiRefuseUnMorceau) {
  // The steps of a send in pieces: appending to the temporary, forcing it to disk, renaming it.
  for (const char* etape : {"ajouter", "forcer", "renommer"}) {
    ASSERT_EQ(ecrire_copie(jour(1), "ancienne"), R"({"interne":true,"externe":"aucun"})");
    fichiers_.faire_echouer(etape, "Sauvegardes", ENOSPC);
    // None of the three refusals affects the first piece; they come out with the second, which
    // completes the content.
    EXPECT_EQ(morceau(jour(1), "a", "0", "aaaa"), "null") << etape;
    const std::string deuxieme = morceau(jour(1), "a", "4", "bbbb", "8");
    EXPECT_EQ(deuxieme, "ERREUR: No space left on device (os error 28)") << etape;
    fichiers_.reparer();
    // The disk works again, yet the piece is refused: a send ended by a disk error does not
    // resume, and the page has to start from 0.
    EXPECT_EQ(morceau(jour(1), "a", "8", "cccc", "12"), "ERREUR: morceau de copie inattendu") << etape;
    EXPECT_EQ(lire(sauvegardes() / jour(1)), "ancienne") << etape;
    EXPECT_EQ(noms(sauvegardes()), std::vector<std::string>{jour(1)}) << etape;
  }
}

// Un envoi jamais fini (la page fermée en chemin) ne laisse son temporaire que jusqu'au suivant ; une
// copie entière du même nom reprend le temporaire, et l'envoi ne peut plus finir.
TEST_F(Copies, EnvoiAbandonne) {
  EXPECT_EQ(morceau(jour(1), "a", "0", "aaaa"), "null");
  EXPECT_TRUE(fs::exists(sauvegardes() / "ordalis-auto-2025-03-01.tmp"));
  // Starting a send for another day clears the temporary of the abandoned one, so day 2 is the
  // only name left.
  EXPECT_EQ(morceau(jour(2), "b", "0", "bb", "2"), R"({"interne":true,"externe":"aucun"})");
  EXPECT_EQ(noms(sauvegardes()), std::vector<std::string>{jour(2)});
  EXPECT_EQ(morceau(jour(3), "c", "0", "cc"), "null");
  EXPECT_EQ(ecrire_copie(jour(3), "entière"), R"({"interne":true,"externe":"aucun"})");
  // Without this refusal, the 2 bytes of « dd » could be appended to a content the send no longer
  // owns.
  EXPECT_EQ(morceau(jour(3), "c", "2", "dd", "4"), "ERREUR: morceau de copie inattendu");
  EXPECT_EQ(lire(sauvegardes() / jour(3)), "entière");
  EXPECT_EQ(noms(sauvegardes()), (std::vector<std::string>{jour(2), jour(3)}));
}

// Le dossier externe.

class DossierExterne : public Copies {
 protected:
  // Gives the path without creating the folder, because some tests need it to be missing.
  fs::path ext() const { return tmp_.chemin() / "ext"; }
  // The choice is stored as text in the application folder; writing it directly stands for a
  // choice made earlier.
  void choisir_texte(const std::string& t) { ecrire(app() / "dossier-copies.txt", t); }
};

TEST_F(DossierExterne, CheminRogneEtCopieIdentique) {
  fs::create_directories(ext());
  // The spaces and the newline around the path must not become part of it.
  choisir_texte("  " + ext().string() + "\n");
  EXPECT_EQ(texte(dossier_externe(env_, avec("dossier_externe"))), Json(ext().string()).dump());
  EXPECT_EQ(ecrire_copie(jour(1), "octets"), R"({"interne":true,"externe":"ok"})");
  EXPECT_EQ(lire(ext() / jour(1)), "octets");
  // The external folder is left without a temporary as well, although its copy is written
  // separately.
  EXPECT_FALSE(fs::exists(ext() / "ordalis-auto-2025-03-01.tmp"));
}

// Une protection posée après coup : la page réécrit chaque copie d'avant là où elle est (x-lieu),
// dans Sauvegardes ou dans le dossier externe seul, sans élaguer ni rien supprimer ; une copie
// absente n'est pas recréée ; les fichiers de l'utilisateur ne sont pas touchés.
TEST_F(DossierExterne, ReecritureEnPlaceDesCopiesDAvant) {
  fs::create_directories(ext());
  choisir_texte(ext().string());
  // Nine days are enough to set the two folders apart: Sauvegardes goes down to days 3 to 9, while
  // the external folder still has all nine.
  for (int j = 1; j <= 9; ++j) ASSERT_EQ(ecrire_copie(jour(j), "clair"), R"({"interne":true,"externe":"ok"})");
  ecrire(ext() / "notes.txt", "n");
  // Sends a rewrite with its place in x-lieu. With an identifier, the same content goes as a
  // single piece, starting at 0 with its own size as total, to cover the path in pieces too.
  const auto reecrire = [&](const std::string& nom, const char* lieu, const std::string& corps,
                            std::optional<std::string> id = std::nullopt) {
    Appel a;
    a.commande = "copie_ecrire";
    a.corps = corps;
    a.entetes = {{"x-nom", nom}, {"x-lieu", lieu}};
    if (id) a.entetes.insert({{"x-copie", *id}, {"x-position", "0"}, {"x-total", std::to_string(corps.size())}});
    return texte(copie_ecrire(env_, a));
  };
  // Le dossier externe garde les neuf jours, Sauvegardes les sept derniers.
  EXPECT_EQ(texte(copies_lister(env_, avec("copies_lister", {{"externe", true}}))).find(jour(1)) != std::string::npos, true);
  EXPECT_EQ(texte(copie_lire(env_, avec("copie_lire", {{"nom", jour(1)}, {"externe", true}}))), R"("clair")");
  // Day 1 now exists only in the external folder, so this succeeds without any internal copy. A
  // rewrite answers « true » and not the usual pair, since it touches one place.
  EXPECT_EQ(reecrire(jour(1), "externe", "chiffre"), "true");
  EXPECT_EQ(reecrire(jour(2), "externe", "chiffre", "m1"), "true");  // en un morceau
  EXPECT_EQ(reecrire(jour(5), "interne", "chiffre"), "true");
  EXPECT_EQ(lire(ext() / jour(1)), "chiffre");
  EXPECT_EQ(lire(ext() / jour(2)), "chiffre");
  EXPECT_EQ(lire(ext() / jour(5)), "clair");            // l'interne seule réécrite
  EXPECT_EQ(lire(sauvegardes() / jour(5)), "chiffre");
  EXPECT_EQ(noms(sauvegardes()).size(), 7u);
  EXPECT_EQ(lister_copies(fichiers_, ext()).size(), 9u);  // rien d'élagué ni de retiré
  EXPECT_TRUE(fs::exists(ext() / "notes.txt"));
  // Absente : jamais recréée (l'élagage l'a retirée entre-temps) ; lieu inconnu : refusé.
  EXPECT_EQ(reecrire(jour(1), "interne", "chiffre"), "ERREUR: copie introuvable : elle n’est pas réécrite");
  EXPECT_FALSE(fs::exists(sauvegardes() / jour(1)));
  EXPECT_EQ(reecrire(jour(3), "ailleurs", "x"), "ERREUR: lieu de copie invalide");
  // The argument has to be a boolean: a text, even « oui », is an error and is not taken for
  // false.
  EXPECT_EQ(texte(copies_lister(env_, avec("copies_lister", {{"externe", "oui"}}))).rfind("ERREUR", 0), 0u);
  // Sans dossier externe : liste vide, lecture et réécriture refusées.
  ::unlink((app() / "dossier-copies.txt").c_str());
  // Listing treats the lack of an external folder as nothing to show, while reading or rewriting a
  // given copy there has to say why it cannot.
  EXPECT_EQ(texte(copies_lister(env_, avec("copies_lister", {{"externe", true}}))), "[]");
  EXPECT_EQ(texte(copie_lire(env_, avec("copie_lire", {{"nom", jour(1)}, {"externe", true}}))),
            "ERREUR: aucun dossier externe choisi");
  EXPECT_EQ(reecrire(jour(4), "externe", "x"), "ERREUR: aucun dossier externe choisi");
}

TEST_F(DossierExterne, CopieEnMorceauxIdentique) {
  fs::create_directories(ext());
  choisir_texte(ext().string());
  EXPECT_EQ(morceau(jour(1), "a", "0", "mor"), "null");
  // Nothing reaches the external folder while pieces arrive: the second copy starts from the
  // finished internal one.
  EXPECT_TRUE(fs::is_empty(ext()));
  EXPECT_EQ(morceau(jour(1), "a", "3", "ceaux", "8"), R"({"interne":true,"externe":"ok"})");
  EXPECT_EQ(lire(ext() / jour(1)), "morceaux");
  // La copie interne relue pour la seconde copie : un échec de lecture est dit, l'interne reste faite.
  fichiers_.faire_echouer("lire", "Sauvegardes/" + jour(2), EIO);
  // The command succeeds and the error sits in the « externe » field. The literal uses the
  // delimiter j because its text contains a parenthesis followed by a quote, which would end an
  // ordinary raw string.
  EXPECT_EQ(morceau(jour(2), "b", "0", "x", "1"), R"j({"interne":true,"externe":"Input/output error (os error 5)"})j");
  fichiers_.reparer();
  EXPECT_EQ(lire(sauvegardes() / jour(2)), "x");
  EXPECT_FALSE(fs::exists(ext() / jour(2)));
}

TEST_F(DossierExterne, DossierSupprime) {
  choisir_texte(ext().string());
  // The chosen folder is missing: the answer is still a success, because the internal copy is
  // made, and « externe » carries the message for the user.
  EXPECT_EQ(ecrire_copie(jour(1), "x"),
            R"({"interne":true,"externe":"dossier de copies inaccessible (No such file or directory (os error 2)) : choisissez-le de nouveau"})");
  EXPECT_EQ(lire(sauvegardes() / jour(1)), "x");
  EXPECT_FALSE(fs::exists(ext()));  // jamais créé
}

TEST_F(DossierExterne, DisquePleinOuFichiersProteges) {
  // La seconde copie ne s'écrit pas : la première reste faite, la page sait pourquoi.
  fs::create_directories(ext());
  choisir_texte(ext().string());
  // Aims at paths under ext, so writes to Sauvegardes go through and only the second copy is
  // refused.
  fichiers_.faire_echouer("ecrire", "/ext/", ENOSPC);
  EXPECT_EQ(ecrire_copie(jour(1), "x"),
            R"({"interne":true,"externe":"dossier de copies inaccessible (No space left on device (os error 28)) : choisissez-le de nouveau"})");
  EXPECT_TRUE(fs::is_empty(ext()));
}

TEST_F(DossierExterne, TrenteEtUnJours) {
  fs::create_directories(ext());
  ecrire(ext() / "photo.jpg", "p");
  ecrire(ext() / "ordalis-auto-notes.txt", "n");
  choisir_texte(ext().string());
  for (int j = 1; j <= 31; ++j) {
    char nom[40];
    // Spreads 31 copies over two months: j = 28 gives 01-28, j = 29 gives 02-01 and j = 31 gives
    // 02-03.
    std::snprintf(nom, sizeof nom, "ordalis-auto-2025-%02d-%02d.json", 1 + (j - 1) / 28, 1 + (j - 1) % 28);
    ASSERT_EQ(ecrire_copie(nom, "x"), R"({"interne":true,"externe":"ok"})") << nom;
  }
  EXPECT_EQ(lister_copies(fichiers_, ext()).size(), 30u);
  // The external folder keeps 30 copies, so the single one removed is 01-01 and the oldest left is
  // 01-02. Sauvegardes keeps its own limit of seven.
  EXPECT_EQ(lister_copies(fichiers_, ext()).back(), "ordalis-auto-2025-01-02.json");
  EXPECT_EQ(lister_copies(fichiers_, sauvegardes()).size(), 7u);
  EXPECT_TRUE(fs::exists(ext() / "photo.jpg"));
  // The prefix alone does not make a copy: without the .json ending, this file is neither counted
  // nor pruned.
  EXPECT_TRUE(fs::exists(ext() / "ordalis-auto-notes.txt"));
}

TEST_F(DossierExterne, TexteVideRelatifOuIllisible) {
  struct Cas { std::string contenu; std::string dossier; std::string externe; };
  const Cas cas[] = {
      {" \n\t", "null", "aucun"},  // vide : aucun dossier, jamais le dossier courant
      {"ext-relatif", "\"ext-relatif\"",
       "dossier de copies inaccessible (chemin relatif refusé) : choisissez-le de nouveau"},
      {"\xff", "null", "stream did not contain valid UTF-8"},
  };
  fs::path courant = fs::current_path();
  // Moves the current folder into the temporary one, so that a relative path taken literally would
  // write there and be seen by the two checks after the loop.
  fs::current_path(tmp_.chemin());
  for (const Cas& c : cas) {
    choisir_texte(c.contenu);
    // The unreadable text gives « null » here, the same answer as no folder at all; the reason
    // comes out only when a copy is written.
    EXPECT_EQ(texte(dossier_externe(env_, avec("dossier_externe"))), c.dossier) << c.contenu;
    auto r = ecrire_copie(jour(1), "x");
    // Built with the ordered JSON type so that interne stays before externe, as in the answer,
    // since the comparison is on text.
    EXPECT_EQ(r, pont::JsonOrdonne({{"interne", true}, {"externe", c.externe}}).dump()) << c.contenu;
  }
  EXPECT_FALSE(fs::exists(tmp_.chemin() / jour(1)));
  EXPECT_FALSE(fs::exists(tmp_.chemin() / "ext-relatif"));
  // Put back before the temporary folder is removed, and for the tests that run afterwards in the
  // same process.
  fs::current_path(courant);
}

TEST_F(DossierExterne, Oublier) {
  fs::create_directories(ext());
  choisir_texte(ext().string());
  ecrire(app() / "dossier-copies.signet", "");
  EXPECT_EQ(texte(dossier_externe_oublier(env_, avec("dossier_externe_oublier"))), "null");
  // Forgetting twice is no error: files already gone count as forgotten.
  EXPECT_EQ(texte(dossier_externe_oublier(env_, avec("dossier_externe_oublier"))), "null");
  EXPECT_FALSE(fs::exists(app() / "dossier-copies.txt"));
  EXPECT_FALSE(fs::exists(app() / "dossier-copies.signet"));
  EXPECT_EQ(texte(dossier_externe(env_, avec("dossier_externe"))), "null");
  // With the choice gone, copying goes on internally and « externe » is back to « aucun ».
  EXPECT_EQ(ecrire_copie(jour(1), "x"), R"({"interne":true,"externe":"aucun"})");
}

TEST_F(DossierExterne, ChoisirPuisAnnuler) {
  // The folder does not exist at this point: a choice is recorded as the selector returned it,
  // without being created or checked.
  choix_ = std::optional<std::string>(ext().string());
  EXPECT_EQ(texte(dossier_externe_choisir(env_, avec("dossier_externe_choisir"))), Json(ext().string()).dump());
  EXPECT_EQ(titre_, "Dossier des copies d'Ordalis");
  EXPECT_EQ(lire(app() / "dossier-copies.txt"), ext().string());
  EXPECT_TRUE(fs::exists(app() / "dossier-copies.signet"));
  choix_ = std::optional<std::string>();
  EXPECT_EQ(texte(dossier_externe_choisir(env_, avec("dossier_externe_choisir"))), "null");
  // Cancelling answers « null » and leaves the earlier choice in place; it does not amount to
  // forgetting the folder.
  EXPECT_EQ(lire(app() / "dossier-copies.txt"), ext().string());
  choix_ = Statut::erreur("sélecteur indisponible");
  EXPECT_EQ(texte(dossier_externe_choisir(env_, avec("dossier_externe_choisir"))), "ERREUR: sélecteur indisponible");
}

TEST_F(DossierExterne, ChoixNonEnregistrable) {
  // Le texte ne peut être écrit (un dossier à sa place) : le signet reste, l'erreur remonte.
  fs::create_directories(app() / "dossier-copies.txt");
  choix_ = std::optional<std::string>(ext().string());
  // A folder stands where the text file should go, so the system answers EISDIR, number 21, and
  // the command returns it rather than announcing a choice that was not saved.
  EXPECT_EQ(texte(dossier_externe_choisir(env_, avec("dossier_externe_choisir"))), "ERREUR: Is a directory (os error 21)");
  EXPECT_TRUE(fs::exists(app() / "dossier-copies.signet"));
}

}  // namespace
}  // namespace ordalis::donnees
