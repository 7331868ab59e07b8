/*
 * Checks the link between a key and its file in both directions. chemin_entree and
 * chemin_temporaire turn a key into names, and lire_entree takes a name and its contents back to
 * the key and value, or refuses them. Keys whose encoded name is too long are stored under their
 * SHA-256 digest, with the key itself on the first line of the contents. The last test pins that
 * digest to known values, since a change there would orphan the long entries already on disk.
 */
#include "stockage/entree.h"

#include <gtest/gtest.h>

#include "stockage/empreinte.h"

namespace ordalis::stockage {
namespace {

TEST(CheminEntree, NomsCodes) {
  struct Cas { std::string cle, entree, temporaire; };
  // The 251-letter row sits on the limit: 251 plus the 4 bytes of ".tmp" makes 255. The empty key
  // is the one row whose temporary keeps ".v" before ".tmp".
  const Cas cas[] = {
      {"sj-profiles", "sj-profiles.v", "sj-profiles.tmp"},
      {"droit_codes", "droit_codes.v", "droit_codes.tmp"},
      {"a.b", "a%2Eb.v", "a%2Eb.tmp"},
      {"\xC3\xA9", "%C3%A9.v", "%C3%A9.tmp"},
      {"", ".v", ".v.tmp"},
      {"a b%/", "a%20b%25%2F.v", "a%20b%25%2F.tmp"},
      {std::string(251, 'a'), std::string(251, 'a') + ".v", std::string(251, 'a') + ".tmp"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(chemin_entree("/m", c.cle), Chemin("/m") / c.entree) << c.cle;
    EXPECT_EQ(chemin_temporaire("/m", c.cle), Chemin("/m") / c.temporaire) << c.cle;
  }
}

TEST(CheminEntree, LesClesTropLonguesPrennentLeurEmpreinte) {
  // 252 lettres, ou 84 octets accentués (252 octets codés) : « <nom>.tmp » dépasserait 255 octets.
  std::string accents;
  for (int i = 0; i < 42; ++i) accents += "\xC3\xA9";
  for (const std::string& cle : {std::string(252, 'a'), std::string(299, 'z'), accents}) {
    ASSERT_TRUE(cle_longue(cle)) << cle.size();
    EXPECT_EQ(chemin_entree("/m", cle), Chemin("/m") / (empreinte_sha256(cle) + ".vl"));
    EXPECT_EQ(chemin_temporaire("/m", cle), Chemin("/m") / (empreinte_sha256(cle) + ".tmp"));
    // The value holds a newline of its own and must come back whole, so the split between key and
    // value cannot be made at the last newline.
    const auto relue = lire_entree(chemin_entree("/m", cle).filename().string(), contenu_entree(cle, "v\nw"));
    ASSERT_TRUE(relue.has_value());
    EXPECT_EQ(relue->first, cle);
    EXPECT_EQ(relue->second, "v\nw");
  }
  std::string juste;
  for (int i = 0; i < 41; ++i) juste += "\xC3\xA9";
  // Same raw size as "accents" above, 84 bytes, yet not long: the limit counts encoded bytes, 248
  // here against 252 there.
  EXPECT_FALSE(cle_longue(juste + "ab"));  // 246 + 2 = 248 octets codés : tient
}

TEST(LireEntree, NomsEtContenus) {
  const std::string cle(260, 'k');
  const std::string nom_long = empreinte_sha256(cle) + ".vl";
  struct Cas { std::string nom, contenu; bool lue; std::string cle, valeur; };
  const Cas cas[] = {
      {"a.v", "x", true, "a", "x"},
      {"a%2Eb.v", "", true, "a.b", ""},
      {".v", "vide", true, "", "vide"},
      {"%41%zz.v", "y", true, "A%zz", "y"},  // nom étranger : décodé comme il vient
      {"notes.txt", "x", false, "", ""},
      {".migre", "ok", false, "", ""},
      {"b.tmp", "x", false, "", ""},
      {"c.V", "x", false, "", ""},
      {"d.v", "\xFF\xFE", false, "", ""},
      {nom_long, std::string(260, 'k') + "\nval", true, cle, "val"},
      {nom_long, std::string(260, 'j') + "\nval", false, "", ""},   // clé qui ne redonne pas le nom
      {nom_long, std::string(260, 'k'), false, "", ""},              // pas de ligne de clé
      {empreinte_sha256("k") + ".vl", "k\nval", false, "", ""},      // clé courte : jamais sous empreinte
      {"zz.vl", "k\nval", false, "", ""},
  };
  for (const Cas& c : cas) {
    const auto relue = lire_entree(c.nom, c.contenu);
    // On rows that are refused, the cle and valeur columns are placeholders and are not compared.
    ASSERT_EQ(relue.has_value(), c.lue) << c.nom;
    if (relue) {
      EXPECT_EQ(relue->first, c.cle) << c.nom;
      EXPECT_EQ(relue->second, c.valeur) << c.nom;
    }
  }
}

// The lengths exercise the padding: 56 bytes leave no room for the length field in the first
// 64-byte block and force a second, while a million bytes fill exactly 15625 blocks before the
// padding block.
TEST(Empreinte, ValeursConnues) {
  EXPECT_EQ(empreinte_sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(empreinte_sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(empreinte_sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(empreinte_sha256(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace ordalis::stockage
