// Le lecteur des corps de requête, sur des flux en mémoire : les mêmes octets qu'envoyés, la borne
// tenue, et un gros corps lu hors de la boucle principale puis rendu sur elle.
#include "adaptateurs/corps_requete.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

namespace ordalis::plateforme {
namespace {

// Des octets qui changent à chaque position (un décalage ou une tranche perdue se voit), donnés au
// flux en morceaux de `morceau` octets comme les éléments d'un corps de WebKit.
std::string motif(std::size_t taille) {
  std::string s(taille, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  return s;
}

GInputStream* flux_de(const std::string& octets, std::size_t morceau) {
  GInputStream* flux = g_memory_input_stream_new();
  for (std::size_t i = 0; i < octets.size(); i += morceau) {
    const std::size_t n = std::min(morceau, octets.size() - i);
    g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(flux), g_bytes_new(octets.data() + i, n));
  }
  return flux;
}

struct Cas {
  const char* nom;
  std::size_t taille;
  std::uint64_t maximum;
  bool tronque;
  bool sur_place;  // rendu dans l'appel même
};

const Cas kCas[] = {
    {"vide", 0, 1000, false, true},
    {"petit", 300, 1000, false, true},
    {"petit, juste à la borne", 1000, 1000, false, true},
    {"petit, un octet de trop", 1001, 1000, true, true},
    {"une première tranche pleine", 64 << 10, 1 << 30, false, false},
    {"gros", (45 << 20) + 7, 1 << 30, false, false},
    {"gros, juste à la borne", 3 << 20, 3 << 20, false, false},
    {"gros, un octet de trop", (3 << 20) + 1, 3 << 20, true, false},
};

TEST(CorpsRequete, RendLesOctetsEnvoyesEtTientLaBorne) {
  const std::thread::id principal = std::this_thread::get_id();
  for (const Cas& c : kCas) {
    SCOPED_TRACE(c.nom);
    const std::string envoye = motif(c.taille);
    for (std::size_t morceau : {std::size_t{4096}, std::size_t{1} << 20}) {
      SCOPED_TRACE(morceau);
      CorpsLu lu = lire_flux(flux_de(envoye, morceau), c.maximum);
      EXPECT_EQ(lu.tronque, c.tronque);
      ASSERT_TRUE(lu.octets.has_value());
      EXPECT_TRUE(*lu.octets == (c.tronque ? std::string() : envoye));

      bool rendu = false, rendu_sur_le_principal = false;
      CorpsLu plus_tard;
      lire_flux_plus_tard(flux_de(envoye, morceau), c.maximum, [&](CorpsLu l) {
        rendu = true;
        rendu_sur_le_principal = std::this_thread::get_id() == principal;
        plus_tard = std::move(l);
      });
      EXPECT_EQ(rendu, c.sur_place);
      while (!rendu) g_main_context_iteration(nullptr, TRUE);
      EXPECT_TRUE(rendu_sur_le_principal);
      EXPECT_EQ(plus_tard.tronque, c.tronque);
      ASSERT_TRUE(plus_tard.octets.has_value());
      EXPECT_TRUE(*plus_tard.octets == (c.tronque ? std::string() : envoye));
    }
  }
}

TEST(CorpsRequete, SansFluxPasDeCorps) {
  CorpsLu lu = lire_flux(nullptr, 10);
  EXPECT_FALSE(lu.octets.has_value());
  EXPECT_FALSE(lu.tronque);
  bool rendu = false;
  lire_flux_plus_tard(nullptr, 10, [&](CorpsLu l) {
    rendu = true;
    EXPECT_FALSE(l.octets.has_value());
  });
  EXPECT_TRUE(rendu);
}

}  // namespace
}  // namespace ordalis::plateforme
