/*
 * Checks two separate guards. The first is a lock held by an object: one holder per folder,
 * released when the object is destroyed. The second is a pure decision on navigation addresses:
 * allow, hand over as an external link, or ignore. For the engine's PDF viewer the decision also
 * depends on whether a PDF response from the application is waiting, and another function says
 * which responses count as such. The navigation tests are tables because a rule shows best through
 * addresses that differ by a few characters.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "config/verrou_instance.h"
#include "config/verrou_navigation.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::config {
namespace {

// Both attempts come from the same process, so this also rules out a lock that counts per process
// and would let the second one through.
TEST(VerrouInstance, UnSeulDetenteurParDossier) {
  namespace fs = std::filesystem;
  std::string modele = (fs::temp_directory_path() / "ordalis-verrou-XXXXXX").string();
  const fs::path dossier(mkdtemp(modele.data()));
  {
    // premier has to stay alive while second tries; the inner block ends its life, and the lock,
    // at a known point.
    Resultat<VerrouInstance> premier = VerrouInstance::prendre(plateforme::fichiers_posix(), dossier);
    ASSERT_TRUE(premier.est_ok());
    Resultat<VerrouInstance> second = VerrouInstance::prendre(plateforme::fichiers_posix(), dossier);
    ASSERT_FALSE(second.est_ok());
    EXPECT_EQ(second.texte(), kTexteDejaOuvert);
  }
  // This temporary takes the lock and gives it back at the end of the statement.
  EXPECT_TRUE(VerrouInstance::prendre(plateforme::fichiers_posix(), dossier).est_ok());  // relâché à la destruction
  // The folder is not created by taking the lock: a missing one gives ENOENT, number 2, and not
  // the text for an instance already open.
  Resultat<VerrouInstance> absent = VerrouInstance::prendre(plateforme::fichiers_posix(), dossier / "absent");
  ASSERT_FALSE(absent.est_ok());
  EXPECT_NE(absent.texte().find("(os error 2)"), std::string::npos);
  fs::remove_all(dossier);
}

TEST(VerrouNavigation, Decisions) {
  struct Cas { const char* adresse; Navigation attendu; };
  // The application's origin has to match in full, not as a prefix: localhost.evil, localhost:81
  // and another host are all ignored. A blob address is judged by the origin it carries. Only
  // https leaves as an external link, in lower case as written here; http and HTTPS are ignored.
  // Of the about: addresses listed, blank and srcdoc pass and config does not.
  const Cas cas[] = {
      {"ordalis://localhost/Hub.html", Navigation::autoriser},
      {"ordalis://localhost/quantieme.html?x=1#y", Navigation::autoriser},
      {"about:blank", Navigation::autoriser},
      {"about:srcdoc", Navigation::autoriser},
      {"blob:ordalis://localhost/0b1c-22", Navigation::autoriser},
      {"https://www.legifrance.gouv.fr/", Navigation::lien_externe},
      {"http://exemple.fr/", Navigation::ignorer},
      {"file:///etc/passwd", Navigation::ignorer},
      {"data:text/html,<p>x", Navigation::ignorer},
      {"javascript:alert(1)", Navigation::ignorer},
      {"ordalis://localhost.evil/", Navigation::ignorer},
      {"ordalis://localhost:81/Hub.html", Navigation::ignorer},
      {"ordalis://autre/Hub.html", Navigation::ignorer},
      {"ordalis-data://localhost/all", Navigation::ignorer},
      {"ipc://localhost/x", Navigation::ignorer},
      {"blob:https://exemple.fr/1", Navigation::ignorer},
      {"about:config", Navigation::ignorer},
      {"HTTPS://x/", Navigation::ignorer},
      {"", Navigation::ignorer},
  };
  for (const Cas& c : cas) EXPECT_EQ(decider_navigation(c.adresse), c.attendu) << c.adresse;
}

// Le lecteur PDF du moteur lit le document que son argument « file » désigne : une page qui le
// lancerait elle-même sur file:///… lirait les fichiers de l'utilisateur. Il n'est admis que juste
// après une réponse PDF de l'application, et seulement pour un document de l'application.
TEST(VerrouNavigation, LecteurPdf) {
  const std::string lecteur = "webkit-pdfjs-viewer://pdfjs/web/viewer.html";
  struct Cas { std::string adresse; bool pdf_en_attente; Navigation attendu; };
  const Cas cas[] = {
      {lecteur + "?file=", true, Navigation::autoriser},
      {lecteur, true, Navigation::autoriser},
      {lecteur + "?file=#page=2", true, Navigation::autoriser},
      {lecteur + "?file=blob%3Aordalis%3A%2F%2Flocalhost%2F0b1c-22", true, Navigation::autoriser},
      {lecteur + "?file=ordalis://localhost/x.pdf", true, Navigation::autoriser},
      // Sans réponse PDF de l'application à montrer : jamais, même sans argument.
      {lecteur + "?file=", false, Navigation::ignorer},
      {lecteur + "?file=blob%3Aordalis%3A%2F%2Flocalhost%2F0b1c-22", false, Navigation::ignorer},
      // Un argument file: (ou tout document étranger), quelle que soit son écriture : jamais.
      {lecteur + "?file=file:///etc/passwd", true, Navigation::ignorer},
      {lecteur + "?file=file%3A%2F%2F%2Fetc%2Fpasswd", true, Navigation::ignorer},
      {lecteur + "?file=FILE:///etc/passwd", true, Navigation::ignorer},
      {lecteur + "?file=%66ile:///home", true, Navigation::ignorer},
      {lecteur + "?file=&file=file:///etc/passwd", true, Navigation::ignorer},
      {lecteur + "?file=https://exemple.fr/a.pdf", true, Navigation::ignorer},
      {lecteur + "?file=ordalis://localhost.evil/a.pdf", true, Navigation::ignorer},
      {lecteur + "?file=blob:https://exemple.fr/1", true, Navigation::ignorer},
      {lecteur + "?x=1&file=", true, Navigation::ignorer},
      {lecteur + "?File=file:///etc/passwd", true, Navigation::ignorer},
      {"webkit-pdfjs-viewer://pdfjs/web/autre.html?file=", true, Navigation::ignorer},
      {"webkit-pdfjs-viewer:file:///etc/passwd", true, Navigation::ignorer},
  };
  for (const Cas& c : cas) {
    // Prints the flag beside the address, since the same address appears with both values and
    // opposite results.
    EXPECT_EQ(decider_navigation(c.adresse, c.pdf_en_attente), c.attendu) << c.adresse << " " << c.pdf_en_attente;
  }
  // Merely recognises the viewer's address. It takes no flag and grants nothing by itself.
  EXPECT_TRUE(adresse_lecteur_pdf(lecteur + "?file="));
  EXPECT_FALSE(adresse_lecteur_pdf("ordalis://localhost/Hub.html"));

  struct Reponse { const char* adresse; const char* type; bool attendu; };
  // Both conditions are needed: the application's origin and the type application/pdf. The same
  // blob address passes as a PDF and fails as text/html, and a real PDF type does not help a
  // file:, data: or foreign address.
  const Reponse reponses[] = {
      {"blob:ordalis://localhost/0b1c-22", "application/pdf", true},
      {"ordalis://localhost/doc.pdf", "application/pdf", true},
      {"blob:ordalis://localhost/0b1c-22", "text/html", false},
      {"file:///tmp/a.pdf", "application/pdf", false},
      {"blob:https://exemple.fr/1", "application/pdf", false},
      {"data:application/pdf;base64,JVBE", "application/pdf", false},
  };
  for (const Reponse& r : reponses) {
    EXPECT_EQ(reponse_pdf_de_l_application(r.adresse, r.type), r.attendu) << r.adresse << " " << r.type;
  }
}

}  // namespace
}  // namespace ordalis::config
