/*
 * Runs the shell commands against fake dialogs, launcher and printing, while saved files really
 * reach a temporary directory. Saving goes from the proposed name to the dialog, then to a write,
 * a force to disk and a rename, and the tests look at the directory after each outcome to see that
 * no temporary file stays. The other commands are checked for what they pass to their service and
 * for the error text when they refuse. A refused link or print must not reach the service at all.
 */
#include "pont/commandes_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "faux/fichiers_faillibles.h"
#include "faux/services_shell.h"

namespace ordalis::pont {
namespace {

namespace fs = std::filesystem;

using faux::DialoguesFaux;
using faux::ImpressionFausse;
using faux::LanceurFaux;

// Owns a fresh directory for one test and deletes it with its content on destruction, so a failed
// ASSERT that leaves the test early still cleans up.
class DossierTemporaire {
 public:
  DossierTemporaire() {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char modele[] = "/tmp/ordalis-pont-XXXXXX";
    chemin = mkdtemp(modele);
  }
  ~DossierTemporaire() { fs::remove_all(chemin); }
  fs::path chemin;
};

// Reads in binary and through the stream buffer, so NUL bytes and line ends compare exactly with
// what was saved.
std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Without a body the call gets empty named arguments instead, which is the form the save command
// must refuse; an empty string is still a body.
Appel avec_corps(std::optional<std::string> corps, std::optional<std::string> x_nom = std::nullopt) {
  Appel a;
  a.commande = "enregistrer";
  if (corps) a.corps = std::move(corps);
  else a.arguments = Json::object();
  if (x_nom) a.entetes["x-nom"] = *x_nom;
  return a;
}

TEST(NomPropose, ReglesDeLEnTete) {
  struct Cas { std::optional<std::string> x_nom; std::string attendu; };
  // The raw header is checked first, then percent-decoded, then reduced to a plain file name. For
  // example "%2E%2E%2F%2E%2E%2Fx.pdf" decodes to "../../x.pdf" and keeps what follows the last
  // slash, "x.pdf"; "dossier%2F" leaves nothing after the slash and falls back to "document".
  // Incomplete or malformed escapes such as "%4g" stay as written, and a plus sign is not turned
  // into a space. The split literal "\xC2\xA0" "a" keeps the letter a from being read as part of
  // the hex escape.
  const Cas cas[] = {
      {"%20D%C3%A9cision%20%20.pdf", " Décision  .pdf"},  // espaces gardés, pas de rognage
      {"%20%20", "document"},
      {"%09", "document"},
      {"%C2%A0%E3%80%80", "document"},  // espace insécable et espace idéographique
      {"%C2%A0a", "\xC2\xA0" "a"},
      {"a%", "a%"},
      {"abc%4", "abc%4"},
      {"abc%4g", "abc%4g"},
      {"a+b.txt", "a+b.txt"},
      {"a\tb", "a\tb"},
      {"", "document"},
      {std::nullopt, "document"},
      {"caf\xC3\xA9.txt", "document"},  // un octet au-delà de 0x7E dans l'en-tête brut
      {"a\x7F", "document"},
      {"%FF.txt", "\xEF\xBF\xBD.txt"},
      // Sous Linux, une barre oblique ou un NUL décodés changeraient le sens du nom.
      {"%2E%2E%2F%2E%2E%2Fx.pdf", "x.pdf"},
      {"dossier%2F", "document"},
      {"%2E%2E", "document"},
      {"a%00b", "ab"},
  };
  for (const Cas& c : cas) EXPECT_EQ(nom_propose(c.x_nom), c.attendu) << c.x_nom.value_or("(absent)");
}

TEST(Enregistrer, DialogueEtEcriture) {
  DossierTemporaire dossier;
  DialoguesFaux dialogues;
  faux::FichiersRelais fichiers;
  Commande enregistrer = commande_enregistrer(dialogues, fichiers);

  // Des arguments nommés au lieu d'octets : l'erreur, et aucun dialogue.
  Reponse r = enregistrer(avec_corps(std::nullopt, "a.txt"));
  // The body is checked before the dialog opens, so the user is not asked for a place to save
  // nothing.
  ASSERT_FALSE(r.est_ok());
  EXPECT_EQ(r.texte(), "contenu à enregistrer manquant");
  EXPECT_TRUE(dialogues.proposes.empty());

  // Annulé : faux, rien d'écrit.
  r = enregistrer(avec_corps(std::string("abc"), "a.txt"));
  ASSERT_TRUE(r.est_ok());
  // Cancelling is a success with the value false, so the caller can tell it from an error. The
  // fake dialog answers this way until reponse is set.
  EXPECT_EQ(r.valeur(), false);
  EXPECT_EQ(dialogues.proposes.back(), "a.txt");
  EXPECT_TRUE(fs::is_empty(dossier.chemin));

  struct Cas { std::string corps; };
  const fs::path cible = dossier.chemin / "sortie.bin";
  dialogues.reponse = std::optional(cible);
  // The first body needs its explicit length 3, since a plain literal would stop at the leading
  // NUL. The empty body must still produce a file, and each later round overwrites the file of the
  // round before.
  for (const std::string& corps : {std::string("\0\x01\x02", 3), std::string(), std::string("remplacé")}) {
    r = enregistrer(avec_corps(corps));
    ASSERT_TRUE(r.est_ok()) << r.texte();
    EXPECT_EQ(r.valeur(), true);
    EXPECT_EQ(lire(cible), corps);
  }
  // The calls in the loop carried no x-nom header, hence the default name.
  EXPECT_EQ(dialogues.proposes.back(), "document");
  // Ni fichier temporaire laissé, ni autre fichier.
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin), fs::directory_iterator()), 1);

  // Un dossier qui n'existe pas : le texte du système, et l'ancien contenu n'est pas touché.
  dialogues.reponse = std::optional(dossier.chemin / "absent" / "x.bin");
  r = enregistrer(avec_corps(std::string("x")));
  ASSERT_FALSE(r.est_ok());
  EXPECT_EQ(r.texte(), "No such file or directory (os error 2)");

  // An error from the dialog itself comes back unchanged and is not taken for a cancellation.
  dialogues.reponse = Statut::erreur("dialogue indisponible");
  r = enregistrer(avec_corps(std::string("x")));
  ASSERT_FALSE(r.est_ok());
  EXPECT_EQ(r.texte(), "dialogue indisponible");
}

TEST(Enregistrer, UnEchecNeLaisseRienDerriereLui) {
  // Le renommage final échoue (la cible est un dossier) : erreur du système, cible intacte,
  // aucun fichier temporaire oublié.
  DossierTemporaire dossier;
  const fs::path cible = dossier.chemin / "garde";
  fs::create_directory(cible);
  std::ofstream(cible / "dedans.txt") << "ancien";
  faux::FichiersRelais reels;
  // The write to a temporary file succeeds; it is the rename onto a directory that fails with
  // EISDIR, so the clean-up has something to remove.
  Statut s = ecrire_fichier_choisi(reels, cible, "nouveau");
  ASSERT_FALSE(s.est_ok());
  EXPECT_EQ(s.texte(), "Is a directory (os error 21)");
  EXPECT_EQ(lire(cible / "dedans.txt"), "ancien");
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin), fs::directory_iterator()), 1);

  // Chaque étape qui peut échouer sur un disque plein : le texte du système, le fichier d'avant
  // intact, aucun temporaire.
  const fs::path fichier = dossier.chemin / "acte.pdf";
  std::ofstream(fichier) << "ancien";
  for (const char* etape : {"ecrire", "forcer", "renommer"}) {
    // A new fake for each step, so that only the step named in this round fails.
    faux::FichiersFaillibles pleins;
    pleins.faire_echouer(etape, "", ENOSPC);
    s = ecrire_fichier_choisi(pleins, fichier, "nouveau");
    ASSERT_FALSE(s.est_ok()) << etape;
    EXPECT_EQ(s.texte(), "No space left on device (os error 28)") << etape;
    EXPECT_EQ(lire(fichier), "ancien") << etape;
    // The two entries are the directory "garde" from the first part and "acte.pdf"; a third would
    // be a leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin), fs::directory_iterator()), 2) << etape;
  }
}

TEST(Enregistrer, DroitsSelonLUmaskDeLUtilisateur) {
  // Un fichier que l'utilisateur enregistre est le sien : ni 0600 comme ceux du programme, ni
  // plus ouvert que son umask.
  DossierTemporaire dossier;
  faux::FichiersRelais fichiers;
  // The umask belongs to the whole process, so it is put back right after the write and before any
  // ASSERT can leave the test.
  const mode_t avant = ::umask(027);
  Statut s = ecrire_fichier_choisi(fichiers, dossier.chemin / "acte.pdf", "x");
  ::umask(avant);
  ASSERT_TRUE(s.est_ok()) << s.texte();
  struct stat st;
  ASSERT_EQ(::stat((dossier.chemin / "acte.pdf").c_str(), &st), 0);
  // 0666 with the bits of 027 removed gives 0640: the group may read, others get nothing.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(OuvrirLien, SeulsLesLiensHttps) {
  struct Cas { Json arguments; bool ouvert; std::string erreur; };
  const Cas cas[] = {
      {{{"url", "https://exemple.fr/a b"}}, true, ""},
      {{{"url", "https://"}}, true, ""},
      {{{"url", "HTTPS://x"}}, false, "seuls les liens https sont ouverts"},
      {{{"url", "http://x"}}, false, "seuls les liens https sont ouverts"},
      {{{"url", "https:/x"}}, false, "seuls les liens https sont ouverts"},
      {{{"url", "mailto:a@b"}}, false, "seuls les liens https sont ouverts"},
      {{{"url", "https:/"}}, false, "seuls les liens https sont ouverts"},
      {{{"url", " https://x"}}, false, "seuls les liens https sont ouverts"},
      {Json::object(), false, "commande « ouvrir_lien » : argument « url » manquant"},
      {{{"url", 3}}, false, "commande « ouvrir_lien » : argument « url » invalide (texte attendu)"},
  };
  for (const Cas& c : cas) {
    // A new launcher for each case, so its list shows what this call alone opened.
    LanceurFaux lanceur;
    Appel a;
    a.commande = "ouvrir_lien";
    a.arguments = c.arguments;
    Reponse r = commande_ouvrir_lien(lanceur)(a);
    EXPECT_EQ(r.est_ok(), c.ouvert) << c.arguments.dump();
    if (c.ouvert) {
      ASSERT_EQ(lanceur.ouverts.size(), 1u);
      EXPECT_EQ(lanceur.ouverts[0], c.arguments["url"].get<std::string>());  // un seul argument, tel quel
      EXPECT_TRUE(r.valeur().is_null());
    } else {
      EXPECT_TRUE(lanceur.ouverts.empty()) << c.arguments.dump();
      EXPECT_EQ(r.texte(), c.erreur);
    }
  }
  // When the launcher fails, its system error becomes the reply of the command.
  LanceurFaux absent;
  absent.echec = true;
  Appel a;
  a.commande = "ouvrir_lien";
  a.arguments = Json{{"url", "https://x"}};
  EXPECT_EQ(commande_ouvrir_lien(absent)(a).texte(), "No such file or directory (os error 2)");
}

TEST(CommandesDuShell, MajActiveRapportDEssaiEtImpression) {
  ImpressionFausse impression;
  auto nomme = [](const char* nom, Json arguments) {
    Appel a;
    a.commande = nom;
    a.arguments = std::move(arguments);
    return a;
  };
  EXPECT_EQ(maj_active(nomme("maj_active", Json::object())).valeur(), true);

  struct Cas { Json arguments; bool ok; };
  const Cas essais[] = {
      {{{"texte", "a"}}, true},
      {{{"texte", "a"}, {"fin", true}}, true},
      {{{"texte", "a"}, {"fin", nullptr}}, true},
      {{{"texte", "a"}, {"fin", 3}}, false},
      {Json::object(), false},
      {{{"texte", 1}}, false},
  };
  for (const Cas& c : essais) {
    Reponse r = codes_essai_rapport(nomme("codes_essai_rapport", c.arguments));
    EXPECT_EQ(r.est_ok(), c.ok) << c.arguments.dump();
    if (r.est_ok()) {
      EXPECT_TRUE(r.valeur().is_null());
    }
  }
  // A raw body is refused even though it is text: the report is read from named arguments.
  Appel brut;
  brut.commande = "codes_essai_rapport";
  brut.corps = "x";
  EXPECT_FALSE(codes_essai_rapport(brut).est_ok());

  // Only the address matters: it stands for the window handle that the command hands to the
  // printing service.
  int vue = 0;
  Appel fenetre = nomme("imprimer", Json::object());
  fenetre.vue = &vue;
  EXPECT_TRUE(commande_imprimer(impression)(fenetre).est_ok());
  // The copy keeps the window pointer and changes just the flag, which shows that the flag decides
  // and not the presence of a pointer.
  Appel sans_fenetre = fenetre;
  sans_fenetre.depuis_fenetre = false;
  Reponse refuse = commande_imprimer(impression)(sans_fenetre);
  ASSERT_FALSE(refuse.est_ok());
  EXPECT_EQ(refuse.texte(), "commande « imprimer » : l'appelant n'est pas une fenêtre");
  // One entry proves both halves: the accepted call printed its own window and the refused one
  // never reached the service.
  EXPECT_EQ(impression.imprimees, std::vector<void*>{&vue});
}

}  // namespace
}  // namespace ordalis::pont
