/*
 * Checks how an address or a file name is turned into the bytes and type of an embedded page. Most
 * tests run on a small table compressed in memory, where each expected key is known in advance.
 * Two ways in are compared: an address, which is decoded, completed and may fall back to the home
 * redirection, and an exact name, which gets no such help. The last test leaves the small table
 * and compares the program's own table with the source folder, in both directions.
 */
#include "config/pages_embarquees.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace ordalis::config {
namespace {

// Une petite table compressée comme l'étape de construction le fait.
class TableEssai {
 public:
  // Compresses each file, then builds the table in a second pass. The sort comes first because the
  // table follows key order, the same order the last test demands of the program's table.
  explicit TableEssai(std::vector<std::pair<std::string, std::string>> fichiers) {
    std::sort(fichiers.begin(), fichiers.end());
    for (auto& [cle, contenu] : fichiers) {
      // taille goes in as the room available and comes back as the number of bytes written; flux
      // is then cut to it, or the entry would carry trailing zeros.
      std::size_t taille = BrotliEncoderMaxCompressedSize(contenu.size()) + 16;
      std::string flux(taille, '\0');
      BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, contenu.size(),
                            reinterpret_cast<const std::uint8_t*>(contenu.data()), &taille,
                            reinterpret_cast<std::uint8_t*>(flux.data()));
      flux.resize(taille);
      cles_.push_back(cle);
      flux_.push_back(std::move(flux));
      // The size before compression is kept beside the stream, since the compressed length does
      // not tell it.
      tailles_.push_back(contenu.size());
    }
    // Entries point into the strings of flux_, so they are made only once the vectors have stopped
    // growing. A push_back can move the strings, and a short string keeps its bytes inside the
    // object itself, which would leave earlier pointers dangling.
    for (std::size_t i = 0; i < cles_.size(); ++i)
      table_.push_back({cles_[i], reinterpret_cast<const std::uint8_t*>(flux_[i].data()), flux_[i].size(), tailles_[i]});
  }
  // The span and the pointers in it are valid only as long as this object lives.
  std::span<const FichierEmbarque> table() const { return table_; }

 private:
  // These vectors own the bytes that table_ points to. A member-by-member copy of the object would
  // carry a table_ still pointing into the original.
  std::vector<std::string> cles_, flux_;
  std::vector<std::size_t> tailles_;
  std::vector<FichierEmbarque> table_;
};

// Built at the first call and then shared, constant, by the tests that use it. The binary samples
// give their length (16 and 8) because they contain zero bytes, at which a plain literal would be
// cut short.
const TableEssai& table_essai() {
  static const TableEssai t({
      {"/Hub.html", "<!DOCTYPE html>accueil"},
      {"/index.html", "<!DOCTYPE html>redirection"},
      {"/quantieme.html", "<!DOCTYPE html>quantieme"},
      {"/docs/index.html", "<!DOCTYPE html>docs"},
      {"/diligences/6-complements.js", "var x = 1;"},
      {"/img/vides/memo-nuit.webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)},
      {"/fonts/ZillaSlab-400-latin.woff2", std::string("wOF2\0\1\0\0", 8)},
      {"/caf\xC3\xA9.txt", "é"},
      {"/vide.txt", ""},
  });
  return t;
}

TEST(PagesEmbarquees, ReglesDAdresse) {
  struct Cas { const char* chemin; const char* cle; };
  // An address loses one final slash, is decoded, then is looked up as it is, with .html or with
  // /index.html. « /docs/ » becomes /docs and finds /docs/index.html. « /Hub.html// » becomes
  // /Hub.html/, which is no key in any form, and so ends at /index.html.
  const Cas cas[] = {
      {"/Hub.html", "/Hub.html"},
      {"/Hub.html/", "/Hub.html"},          // une barre finale ôtée
      {"/Hub%2Ehtml", "/Hub.html"},         // décodé
      {"/quantieme", "/quantieme.html"},    // + .html
      {"/docs", "/docs/index.html"},        // + /index.html
      {"/docs/", "/docs/index.html"},
      {"/", "/index.html"},                 // l'origine elle-même
      {"", "/index.html"},
      {"/inconnu/x", "/index.html"},        // rien ne correspond : la redirection vers l'accueil
      {"/caf%C3%A9.txt", "/caf\xC3\xA9.txt"},
      {"/Hub.html//", "/index.html"},       // une seule barre ôtée
      {"/hub.html", "/index.html"},         // la casse compte
      {"/Hub%2ehtml", "/Hub.html"},
      {"/Hub%2", "/index.html"},            // « % » incomplet gardé tel quel
  };
  for (const Cas& c : cas) {
    std::optional<PageServie> p = servir_adresse(table_essai().table(), c.chemin);
    // Stops the test here if nothing is served, since the next line dereferences p.
    ASSERT_TRUE(p.has_value()) << c.chemin;
    EXPECT_EQ(p->cle, c.cle) << c.chemin;
  }
}

TEST(PagesEmbarquees, SansIndexRienNeRemplace) {
  const TableEssai t(std::vector<std::pair<std::string, std::string>>{{"/Hub.html", "a"}});
  // The fallback is itself an entry of the table: without /index.html an unknown address gives
  // nothing, while /Hub still finds its page through the .html rule.
  EXPECT_FALSE(servir_adresse(t.table(), "/absent").has_value());
  EXPECT_TRUE(servir_adresse(t.table(), "/Hub").has_value());
}

TEST(PagesEmbarquees, TypesEtPolitique) {
  struct Cas { const char* chemin; const char* type; bool page; };
  // The type follows the file finally served, not the address asked: /inconnu ends on the
  // redirection, so it is text/html and counts as a page. In these rows est_page is true exactly
  // for text/html.
  const Cas cas[] = {
      {"/Hub.html", "text/html", true},
      {"/diligences/6-complements.js", "text/javascript", false},
      {"/img/vides/memo-nuit.webp", "image/webp", false},
      {"/fonts/ZillaSlab-400-latin.woff2", "application/font-woff", false},
      {"/inconnu", "text/html", true},
      {"/vide.txt", "text/plain", false},
  };
  for (const Cas& c : cas) {
    std::optional<PageServie> p = servir_adresse(table_essai().table(), c.chemin);
    ASSERT_TRUE(p.has_value()) << c.chemin;
    EXPECT_EQ(p->type, c.type) << c.chemin;
    EXPECT_EQ(p->est_page, c.page) << c.chemin;
  }
}

TEST(PagesEmbarquees, TypeContenu) {
  using namespace std::string_literals;
  struct Cas { const char* nom; std::string octets; const char* type; };
  // Content comes first, then the extension, whatever its case (a.CSS). PNG bytes named a.bin give
  // image/png, but .svg is settled by its name alone. A name without extension gives
  // application/octet-stream, whereas an unknown extension gives text/html, so the two defaults
  // differ.
  const Cas cas[] = {
      {"a.png", "\x89PNG\r\n\x1a\n...."s, "image/png"},
      {"a.bin", "\x89PNG\r\n\x1a\n...."s, "image/png"},         // la signature prime
      {"a.jpg", "\xff\xd8\xff\xe0"s, "image/jpeg"},
      {"a.svg", "\x89PNG\r\n\x1a\n"s, "image/svg+xml"},         // pas de signature pour .svg
      {"a.woff", "wOFF...."s, "application/font-woff"},
      {"a.js", "x"s, "text/javascript"},
      {"a.mjs", "x"s, "text/javascript"},
      {"a.CSS", "x"s, "text/css"},
      {"a.less", "x"s, "text/css"},
      {"a.json", "{}"s, "application/json"},
      {"a.jsonld", "{}"s, "application/ld+json"},
      {"a.ico", "x"s, "image/vnd.microsoft.icon"},
      {"a.csv", "x"s, "text/csv"},
      {"a.txt", "x"s, "text/plain"},
      {"a.rtf", "x"s, "application/rtf"},
      {"a.mp4", "x"s, "video/mp4"},
      {"LICENCE", "x"s, "application/octet-stream"},
      {"dossier.v1/LICENCE", "x"s, "application/octet-stream"},  // le point d'un dossier ne compte pas
      {"a.webmanifest", "x"s, "text/html"},                      // toute autre extension
      {"a.pdf", "%PDF-1.7"s, "application/pdf"},
  };
  for (const Cas& c : cas) EXPECT_EQ(type_contenu(c.nom, c.octets), c.type) << c.nom;
}

TEST(PagesEmbarquees, FichierEmbarqueExact) {
  // Names come without the leading slash that keys carry: « Hub.html » finds /Hub.html, and «
  // /Hub.html » finds nothing. No decoding, completion or fallback applies.
  EXPECT_EQ(fichier_embarque(table_essai().table(), "Hub.html"), "<!DOCTYPE html>accueil");
  // An empty file is present with empty content, which is not the same answer as an absent one.
  EXPECT_EQ(fichier_embarque(table_essai().table(), "vide.txt"), "");
  for (const char* absent : {"bibliotheque/xyz.js", "Hub", "quantieme", "", "/Hub.html", "docs"})
    EXPECT_FALSE(fichier_embarque(table_essai().table(), absent).has_value()) << absent;
}

// Chaque fichier de pages/ ressort de la table du programme octet pour octet.
TEST(PagesEmbarquees, TableDuProgrammeFideleAPages) {
  namespace fs = std::filesystem;
  const fs::path racine = fs::path(ORDALIS_SOURCE) / "pages";
  std::size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(racine)) {
    if (!e.is_regular_file()) continue;
    const std::string relatif = fs::relative(e.path(), racine).generic_string();
    // Leaves out hidden files and whatever lies under a hidden folder; they are not counted in n.
    if (relatif.find("/.") != std::string::npos || relatif[0] == '.') continue;
    // Les scripts de pack de la bibliothèque sont pour l'édition web : le programme n'en a aucun.
    const bool script_de_pack = relatif.rfind("bibliotheque/", 0) == 0 && relatif != "bibliotheque/catalogue.js" &&
                                relatif.size() > 3 && relatif.compare(relatif.size() - 3, 3, ".js") == 0;
    // Les fragments (Zezevovovo, donnees.js) ne sont pas servis : seuls les fichiers qui en sont joints le sont.
    const bool fragment = relatif.rfind("diligences/src/", 0) == 0 || relatif.rfind("donnees/src/", 0) == 0;
    // Files kept out of the program are checked too: finding one in the table is a failure, not
    // merely something to skip.
    if (script_de_pack || fragment) {
      EXPECT_FALSE(fichier_embarque(relatif).has_value()) << relatif;
      continue;
    }
    // Binary on the reading side, so that the comparison bears on the exact bytes.
    std::ifstream entree(e.path(), std::ios::binary);
    std::ostringstream attendu;
    attendu << entree.rdbuf();
    std::optional<std::string> servi = fichier_embarque(relatif);
    ASSERT_TRUE(servi.has_value()) << relatif;
    // Compared inside EXPECT_TRUE so that a difference prints the file's name rather than two
    // whole contents.
    EXPECT_TRUE(*servi == attendu.str()) << relatif;
    ++n;
  }
  // The loop proves that each expected file is in the table; equal counts prove that the table
  // holds no additional one.
  EXPECT_EQ(n, table_pages().size());
  EXPECT_TRUE(std::is_sorted(table_pages().begin(), table_pages().end(),
                             [](const FichierEmbarque& a, const FichierEmbarque& b) { return a.cle < b.cle; }));
}

}  // namespace
}  // namespace ordalis::config
