/*
 * Pins down the text helpers, which trim Unicode spaces, validate UTF-8 strictly and count UTF-16
 * units, and checks that wiping a string zeroes its characters.
 */
#include "donnees/texte.h"

#include <gtest/gtest.h>

#include <string>

#include "plateforme/clair.h"

namespace ordalis::donnees {
namespace {

TEST(Rogner, EspacesUnicode) {
  struct Cas { std::string entree, attendu; };
  const Cas cas[] = {
      {"  /tmp/ext\n", "/tmp/ext"},
      {"\t\r\v\f x \x0b", "x"},
      {"\xc2\x85x\xc2\xa0", "x"},                         // U+0085 et U+00A0
      {"\xe3\x80\x80x\xe2\x80\xaf\xe2\x81\x9f", "x"},     // U+3000, U+202F, U+205F
      {"\xef\xbb\xbfx", "\xef\xbb\xbfx"},                 // U+FEFF n'est pas un espace
      {"\xe2\x80\x8bx", "\xe2\x80\x8bx"},                 // U+200B non plus
      {"a b", "a b"},
      {"   ", ""},
      {"", ""},
      {" {} ", "{}"},
  };
  for (const Cas& c : cas) EXPECT_EQ(rogner(c.entree), c.attendu) << c.entree;
}

TEST(Utf8, StrictEtUnitesUtf16) {
  EXPECT_TRUE(est_utf8(std::string("a\0b", 3)));
  EXPECT_TRUE(est_utf8("Été 😀"));
  EXPECT_FALSE(est_utf8("\xff"));
  // These two bytes would decode to a slash, which must be written as one byte.
  EXPECT_FALSE(est_utf8("\xc0\xaf"));          // forme trop longue
  EXPECT_FALSE(est_utf8("\xed\xa0\x80"));      // surrogate
  // E2 announces three bytes and two are present.
  EXPECT_FALSE(est_utf8("\xe2\x82"));          // coupé
  EXPECT_EQ(unites_utf16("abc"), 3u);
  EXPECT_EQ(unites_utf16("é"), 1u);
  // Beyond U+FFFF a character needs a surrogate pair, hence two units for four UTF-8 bytes.
  EXPECT_EQ(unites_utf16("😀"), 2u);
}

TEST(Clair, EffaceSesOctets) {
  std::string s = "secret-long-de-plus-de-seize-octets";
  s.resize(3);
  effacer_memoire(s);
  // Wiping overwrites the characters but must not shorten the string.
  EXPECT_EQ(s.size(), 3u);
  EXPECT_EQ(s, std::string(3, '\0'));
  s.resize(s.capacity());
  EXPECT_EQ(s.find_first_not_of('\0'), std::string::npos);  // la capacité aussi
}

}  // namespace
}  // namespace ordalis::donnees
