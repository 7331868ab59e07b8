#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "config/verrou_instance.h"
#include "config/verrou_navigation.h"

namespace ordalis::config {
namespace {

TEST(VerrouInstance, UnSeulDetenteurParDossier) {
  namespace fs = std::filesystem;
  std::string modele = (fs::temp_directory_path() / "ordalis-verrou-XXXXXX").string();
  const fs::path dossier(mkdtemp(modele.data()));
  {
    Resultat<VerrouInstance> premier = VerrouInstance::prendre(dossier);
    ASSERT_TRUE(premier.est_ok());
    Resultat<VerrouInstance> second = VerrouInstance::prendre(dossier);
    ASSERT_FALSE(second.est_ok());
    EXPECT_EQ(second.texte(), kTexteDejaOuvert);
  }
  EXPECT_TRUE(VerrouInstance::prendre(dossier).est_ok());  // relâché à la destruction
  Resultat<VerrouInstance> absent = VerrouInstance::prendre(dossier / "absent");
  ASSERT_FALSE(absent.est_ok());
  EXPECT_NE(absent.texte().find("(os error 2)"), std::string::npos);
  fs::remove_all(dossier);
}

TEST(VerrouNavigation, Decisions) {
  struct Cas { const char* adresse; Navigation attendu; };
  const Cas cas[] = {
      {"ordalis://localhost/Hub.html", Navigation::autoriser},
      {"ordalis://localhost/quantieme.html?x=1#y", Navigation::autoriser},
      {"about:blank", Navigation::autoriser},
      {"about:srcdoc", Navigation::autoriser},
      {"blob:ordalis://localhost/0b1c-22", Navigation::autoriser},
      {"webkit-pdfjs-viewer://pdfjs/web/viewer.html?file=", Navigation::autoriser},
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

}  // namespace
}  // namespace ordalis::config
