#include "stockage/codage.h"

#include <gtest/gtest.h>

namespace ordalis::stockage {
namespace {

TEST(DecoderPourcent, Table) {
  struct Cas { std::string entree, attendu; };
  const Cas cas[] = {
      {"a%2Bb", "a+b"},
      {"a+b", "a+b"},                // « + » n'est pas une espace
      {"%41%zz", "A%zz"},
      {"abc%4", "abc%4"},            // trop court pour un échappement
      {"%", "%"},
      {"%4", "%4"},
      {"%C3%A9", "\xC3\xA9"},
      {"%c3%a9", "\xC3\xA9"},        // minuscules acceptées
      {"%FF", "\xEF\xBF\xBD"},       // un seul U+FFFD, 3 octets
      {"%+F", "%+F"},                // deux chiffres hexadécimaux, pas un signe
      {"%2", "%2"},
      {"%%41", "%A"},
      {"%E2%82", "\xEF\xBF\xBD"},    // séquence tronquée : un seul remplacement
      {"%E2%82%41", "\xEF\xBF\xBD" "A"},
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogat : chaque octet remplacé
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // forme trop longue
      {"", ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(decoder_pourcent(c.entree), c.attendu) << c.entree;
}

TEST(JsonTexte, Echappements) {
  struct Cas { std::string entree, attendu; };
  const Cas cas[] = {
      {"", "\"\""},
      {"\"\\\t\x01", "\"\\\"\\\\\\t\\u0001\""},
      {"\b\f\n\r", "\"\\b\\f\\n\\r\""},
      {"\x1f\x7f/", "\"\\u001f\x7f/\""},
      {"\xC3\xA9", "\"\xC3\xA9\""},
  };
  for (const Cas& c : cas) EXPECT_EQ(json_texte(c.entree), c.attendu) << c.entree;
}

TEST(Utf8, Validite) {
  struct Cas { std::string octets; bool valide; };
  const Cas cas[] = {
      {"", true}, {"abc", true}, {"\xC3\xA9", true}, {"\xF4\x8F\xBF\xBF", true},
      {"\xC3\x28", false}, {"\xFF\xFE", false}, {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false}, {"\xC3", false}, {"\xE0\x80\x80", false},
  };
  for (const Cas& c : cas) EXPECT_EQ(est_utf8(c.octets), c.valide) << ::testing::PrintToString(c.octets);
}

// La première faute, où qu'elle tombe dans de longs passages ASCII (lus par huit octets).
TEST(Utf8, PositionDeLaPremiereFaute) {
  struct Cas { std::string octets; std::optional<std::size_t> faute; };
  const std::string a16 = "abcdefghijklmnop";
  const Cas cas[] = {
      {a16 + a16, std::nullopt}, {"\x80" + a16, 0}, {a16.substr(0, 8) + "\xFF", 8},
      {a16.substr(0, 7) + "\xC3\xA9" + a16 + "\xC3", 25}, {a16 + "\xC3\xA9" + a16.substr(0, 9), std::nullopt},
      {a16.substr(0, 15) + "\xE2\x82", 15}, {a16 + a16.substr(0, 3) + "\xED\xA0\x80" + a16, 19},
      {a16.substr(0, 12) + "\x7F\xC0\xAF", 13},
  };
  for (const Cas& c : cas) EXPECT_EQ(premiere_faute_utf8(c.octets), c.faute) << ::testing::PrintToString(c.octets);
}

}  // namespace
}  // namespace ordalis::stockage
