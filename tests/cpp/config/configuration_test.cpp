/*
 * Pins the fixed settings of the application: the exact content security policy, the identity,
 * window and version values, the grammar of version strings, and the thread with a large stack.
 * Policy and constants are compared with literal values, so a deliberate change to them must be
 * made here too.
 */
#include "config/configuration.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace ordalis::config {
namespace {

TEST(Configuration, PolitiqueDeSecuriteExacte) {
  // Adjacent literals are joined with nothing between them, so the space that ends a line is part
  // of the policy.
  const std::string attendu =
      "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
      "font-src 'self'; img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self' ipc: "
      "http://ipc.localhost ordalis-data: http://ordalis-data.localhost blob: https://depot.ordalis.page "
      "https://api.anthropic.com https://api.openai.com https://generativelanguage.googleapis.com "
      "https://api.mistral.ai https://api.deepseek.com https://api.perplexity.ai; frame-src blob:; "
      "object-src blob:; base-uri 'self'; form-action 'none'";
  EXPECT_EQ(politique_securite(), attendu);
  EXPECT_EQ(politique_securite().size(), 516u);
}

TEST(Configuration, Constantes) {
  Resultat<Configuration> c = construire_configuration();
  ASSERT_TRUE(c.est_ok());
  EXPECT_EQ(c.valeur().identifiant, "com.ordalis.ordalis");
  EXPECT_EQ(c.valeur().description.size(), 58u);
  EXPECT_EQ(c.valeur().fenetre.etiquette, "main");
  EXPECT_EQ(c.valeur().fenetre.titre, "Ordalis");
  EXPECT_EQ(c.valeur().fenetre.largeur_min, 860);
  // Folds the three numbers into one: 1.3.1 gives 100 + 30 + 1 = 131.
  EXPECT_EQ(c.valeur().version.majeure * 100 + c.valeur().version.mineure * 10 + c.valeur().version.correctif, 131);
}

TEST(Configuration, LireVersion) {
  struct Cas { const char* texte; bool valide; int maj, min, cor; const char* pre; };
  const Cas cas[] = {
      {"1.3.1", true, 1, 3, 1, ""},
      {"0.0.0", true, 0, 0, 0, ""},
      {"10.20.30-beta.2+abc", true, 10, 20, 30, "beta.2"},
      {"1.3", false, 0, 0, 0, ""},
      {"1.3.1.0", false, 0, 0, 0, ""},
      {"01.3.1", false, 0, 0, 0, ""},
      {"1.3.x", false, 0, 0, 0, ""},
      {"1.3.1-", false, 0, 0, 0, ""},
      {"", false, 0, 0, 0, ""},
  };
  for (const Cas& c : cas) {
    Resultat<Version> v = lire_version(c.texte);
    // This stops the test on a mismatch, because the value read below exists only for a valid
    // version. The numbers in the refused rows are never compared.
    ASSERT_EQ(v.est_ok(), c.valide) << c.texte;
    if (!c.valide) continue;
    EXPECT_EQ(v.valeur().majeure, c.maj) << c.texte;
    EXPECT_EQ(v.valeur().mineure, c.min) << c.texte;
    EXPECT_EQ(v.valeur().correctif, c.cor) << c.texte;
    EXPECT_EQ(v.valeur().pre_publication, c.pre) << c.texte;
  }
}

TEST(Configuration, FilAGrandePile) {
  std::size_t pile = 0;
  bool ailleurs = false;
  const pthread_t principal = pthread_self();
  // The lambda writes to locals of this test, which are read right after the call, so
  // executer_sur_fil must wait for its thread to end before returning.
  int e = executer_sur_fil(
      [&] {
        pthread_attr_t a;
        // Reads the attributes of the running thread itself, so the size checked is the one really
        // granted, not the one requested.
        pthread_getattr_np(pthread_self(), &a);
        pthread_attr_getstacksize(&a, &pile);
        pthread_attr_destroy(&a);
        ailleurs = !pthread_equal(pthread_self(), principal);
      },
      kPileConfiguration);
  EXPECT_EQ(e, 0);
  EXPECT_TRUE(ailleurs);
  EXPECT_GE(pile, 8u * 1024u * 1024u);
}

}  // namespace
}  // namespace ordalis::config
