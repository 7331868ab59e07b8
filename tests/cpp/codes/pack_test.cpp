/*
 * Checks how the text of a pack is found and read. The slug is validated first, then the
 * compressed file in the resources folder is tried, and the embedded script answers only if that
 * file cannot be opened. Once a file is open, its own error is returned and the script is not
 * used. Each test places files or scripts through the shared fixture, whose fake file layer can
 * also make an open or a read fail.
 */
#include "codes/pack.h"

#include <gtest/gtest.h>

#include "codes/outils.h"
#include "faux/fichiers_faillibles.h"

namespace ordalis::codes {
namespace {

using essai::DossierTemporaire;
using essai::FauxEmplacements;

class Pack : public ::testing::Test {
 protected:
  DossierTemporaire dossier;
  // Built from dossier, so it must stay declared after it: members are initialised in order of
  // declaration.
  FauxEmplacements emplacements{dossier.chemin()};
  faux::FichiersFaillibles fichiers;
  void poser(const std::string& nom, const std::string& octets) {
    essai::ecrire_fichier(emplacements.dossier_packs() / nom, octets);
  }
};

TEST_F(Pack, SlugsRefusesAvantToutAcces) {
  // Un pack au nom piège existe : il ne doit jamais être lu.
  poser("Code-civil.json.gz", essai::gzip("{}"));
  for (const char* slug : {"Code-civil", "a.b", "../x", "a/b", "a\\b", "a_b", "a b", "é", "x\n"}) {
    auto r = lire_pack(fichiers, emplacements, slug);
    ASSERT_FALSE(r.est_ok()) << slug;
    EXPECT_EQ(r.texte(), "nom de code invalide") << slug;
  }
}

// The leading space and the final newline come back unchanged, and text that is not JSON is
// accepted: this step decompresses and checks UTF-8, and leaves parsing to others.
TEST_F(Pack, RendLeTexteDecompresseTelQuel) {
  const std::string json = " {\"slug\":\"code-civil\",\"nom\":\"Code civil ; é\"}\n";
  poser("code-civil.json.gz", essai::gzip(json));
  poser("pas-json.json.gz", essai::gzip("ceci n'est pas du JSON"));
  EXPECT_EQ(lire_pack(fichiers, emplacements, "code-civil").valeur(), json);
  EXPECT_EQ(lire_pack(fichiers, emplacements, "pas-json").valeur(), "ceci n'est pas du JSON");
}

TEST_F(Pack, FichierAbimeDitSaPropreErreurSansScriptEmbarque) {
  const std::string gz = essai::gzip(std::string(5000, 'x') + "fin");
  std::string crc = gz;
  // A gzip stream ends with eight bytes, four of CRC32 then four of length. Size minus 6 therefore
  // falls in the CRC, and size minus 2 in the length.
  crc[crc.size() - 6] ^= 0x01;  // un octet du CRC32 de fin
  std::string longueur = gz;
  longueur[longueur.size() - 2] ^= 0x01;  // la longueur de fin
  struct Cas { std::string nom, octets, erreur; };
  // The offset in the UTF-8 error counts from zero in the decompressed text: fourteen bytes come
  // before \xE9 in the last case. Cutting four bytes removes just the length field, which is still
  // a truncated stream.
  const Cas cas[] = {
      {"tronque", gz.substr(0, gz.size() / 2), "gzip : flux tronqué (fin de fichier inattendue)"},
      {"sans-fin", gz.substr(0, gz.size() - 4), "gzip : flux tronqué (fin de fichier inattendue)"},
      {"crc", crc, "gzip : incorrect data check"},
      {"longueur", longueur, "gzip : incorrect length check"},
      {"pas-gzip", "{\"slug\":\"x\"}", "gzip : incorrect header check"},
      {"vide", "", "gzip : flux tronqué (fin de fichier inattendue)"},
      {"latin1", essai::gzip("{\"nom\":\"Code p\xE9nal\"}"), "texte UTF-8 invalide à l'octet 14"},
  };
  for (const Cas& c : cas) {
    poser(c.nom + ".json.gz", c.octets);
    // A well-formed script is placed beside each damaged file, so a wrong fallback would succeed
    // and fail the test.
    emplacements.embarques["bibliotheque/" + c.nom + ".js"] = "window.X[\"a\"] = {};";
    auto r = lire_pack(fichiers, emplacements, c.nom);
    ASSERT_FALSE(r.est_ok()) << c.nom;
    EXPECT_EQ(r.texte(), c.erreur) << c.nom;
  }
}

// `n` espaces en gzip, compressés par morceaux : aucune chaîne de la taille décompressée en mémoire.
std::string gzip_d_espaces(std::size_t n) {
  z_stream flux{};
  deflateInit2(&flux, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_RLE);
  const std::string morceau(1 << 20, ' ');
  std::string sortie;
  char tampon[1 << 16];
  do {
    // On the last piece n drops to 0, which switches deflate to Z_FINISH below. For example,
    // 300000 fits in one piece of 1048576, so the first call already finishes the stream.
    const std::size_t pris = std::min(n, morceau.size());
    n -= pris;
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(morceau.data()));
    flux.avail_in = static_cast<uInt>(pris);
    // A full output buffer may mean that more output is waiting, so deflate is called again until
    // it leaves room. By then the whole piece has been consumed, and its pointer can be set anew.
    do {
      flux.next_out = reinterpret_cast<Bytef*>(tampon);
      flux.avail_out = sizeof tampon;
      deflate(&flux, n == 0 ? Z_FINISH : Z_NO_FLUSH);
      sortie.append(tampon, sizeof tampon - flux.avail_out);
    } while (flux.avail_out == 0);
  } while (n > 0);
  deflateEnd(&flux);
  return sortie;
}

// Une bombe gzip (quelques dizaines de Ko qui s'ouvrent au-delà de la borne) est refusée sans que le
// script embarqué soit tenté ; la borne tombe aussi au milieu d'un bloc de sortie.
TEST_F(Pack, DecompressionBornee) {
  const std::string bombe = gzip_d_espaces(kPackDecompresseMax + 1);
  EXPECT_LT(bombe.size(), 200000u);
  poser("bombe.json.gz", bombe);
  emplacements.embarques["bibliotheque/bombe.js"] = "window.X[\"a\"] = {};";
  auto r = lire_pack(fichiers, emplacements, "bombe");
  ASSERT_FALSE(r.est_ok());
  EXPECT_EQ(r.texte(), "gzip : pack trop volumineux une fois décompressé (plus de 64 Mio)");
  const std::string gz = gzip_d_espaces(300000);
  // The bound is inclusive: 300000 bytes pass with a limit of 300000, and are refused with 299999.
  EXPECT_EQ(decompresser_gzip(gz, 300000).valeur(), std::string(300000, ' '));
  EXPECT_FALSE(decompresser_gzip(gz, 299999).est_ok());
}

TEST_F(Pack, SansFichierLeScriptEmbarqueDeNomExact) {
  emplacements.embarques["bibliotheque/code-civil.js"] =
      "window.ORDALIS_BIBLIO = window.ORDALIS_BIBLIO || {}; window.ORDALIS_BIBLIO[\"code-civil\"] = {\"a\":\"x;y\"};\n";
  emplacements.embarques["index.html"] = "<html>";
  EXPECT_EQ(lire_pack(fichiers, emplacements, "code-civil").valeur(), "{\"a\":\"x;y\"}");
  EXPECT_EQ(lire_pack(fichiers, emplacements, "code-penal").texte(), "absent");
  // An empty slug passes the name check and ends as "absent", not as an invalid name.
  EXPECT_EQ(lire_pack(fichiers, emplacements, "").texte(), "absent");
  emplacements.ressources_ok = false;  // sans dossier de ressources, on passe aussi au script
  EXPECT_EQ(lire_pack(fichiers, emplacements, "code-civil").valeur(), "{\"a\":\"x;y\"}");
  emplacements.embarques["bibliotheque/latin1.js"] = "x[\"a\"] = \"\xE9\";";
  // Offset 10 is counted from the start of the script, not of the extracted value, which begins at
  // 9: UTF-8 is checked on the whole script.
  EXPECT_EQ(lire_pack(fichiers, emplacements, "latin1").texte(), "texte UTF-8 invalide à l'octet 10");
}

TEST_F(Pack, FichierQuiNeSOuvrePasOuNeSeLitPas) {
  // Refusé à l'ouverture : le script embarqué répond ; lu à moitié : l'erreur du disque, sans script.
  poser("code-civil.json.gz", essai::gzip("{}"));
  emplacements.embarques["bibliotheque/code-civil.js"] = "w[\"code-civil\"] = {\"embarque\":1};";
  fichiers.faire_echouer("ouvrir", "code-civil.json.gz", EACCES);
  EXPECT_EQ(lire_pack(fichiers, emplacements, "code-civil").valeur(), "{\"embarque\":1}");
  // Lifts the open failure, so that the next case reaches the read.
  fichiers.reparer();
  fichiers.faire_echouer("lire", "code-civil.json.gz", EIO);
  EXPECT_EQ(lire_pack(fichiers, emplacements, "code-civil").texte(), "Input/output error (os error 5)");
  fichiers.reparer();
  EXPECT_EQ(lire_pack(fichiers, emplacements, "code-civil").valeur(), "{}");
}

// The value runs from after "] = " to the last semicolon, so a semicolon inside a string survives,
// and what follows the last one is dropped. Nothing between the two marks is a success with an
// empty text.
TEST(ScriptDePack, Extraction) {
  struct Cas { std::string script; std::optional<std::string> json; };
  const Cas cas[] = {
      {"w[\"s\"] = {\"a\":1};\n", "{\"a\":1}"},
      {"w[\"s\"] = {\"a\":\"x;y\"};", "{\"a\":\"x;y\"}"},
      {"a; w[\"s\"] = {}", std::nullopt},  // le seul « ; » est avant « ] = »
      {"w[\"s\"] = {}", std::nullopt},
      {"w = {};", std::nullopt},
      {"w[\"s\"] = ;", ""},
  };
  for (const Cas& c : cas) {
    auto r = extraire_script_pack(c.script);
    if (c.json) {
      EXPECT_EQ(r.valeur(), *c.json) << c.script;
    } else {
      EXPECT_EQ(r.texte(), "fichier inattendu") << c.script;
    }
  }
}

}  // namespace
}  // namespace ordalis::codes
