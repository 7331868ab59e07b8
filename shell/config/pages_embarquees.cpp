/*
 * Finds embedded files by key in a sorted table, inflates them with Brotli and labels them with a
 * content type. An address is trimmed, decoded and tried under four keys in turn, whereas a lookup
 * by name tries a single key. Both routes share the binary search and the decompression, so both
 * give nothing for an entry whose stream does not decode to its declared size.
 */
#include "config/pages_embarquees.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>

#include "stockage/codage.h"

namespace ordalis::config {

namespace {

const FichierEmbarque* chercher(std::span<const FichierEmbarque> table, std::string_view cle) {
  // lower_bound gives the first key not less than cle, so the equality test below is what rejects
  // an absent key. The table must be sorted in string_view order.
  auto it = std::lower_bound(table.begin(), table.end(), cle,
                             [](const FichierEmbarque& f, std::string_view c) { return f.cle < c; });
  return it != table.end() && it->cle == cle ? &*it : nullptr;
}

std::optional<std::string> decompresser(const FichierEmbarque& f) {
  std::string sortie(f.taille, '\0');
  std::size_t taille = f.taille;
  if (f.taille == 0) return sortie;
  // taille goes in as the buffer's capacity and comes out as the count of bytes written, so a
  // stream that ends short is refused too.
  if (BrotliDecoderDecompress(f.taille_compressee, f.donnees, &taille,
                              reinterpret_cast<std::uint8_t*>(sortie.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      taille != f.taille)
    return std::nullopt;
  return sortie;
}

bool commence(std::string_view octets, std::string_view signature, std::size_t decalage = 0) {
  // The size is tested first because substr throws when its offset lies past the end.
  return octets.size() >= decalage + signature.size() && octets.substr(decalage, signature.size()) == signature;
}

std::string_view type_par_signature(std::string_view o) {
  using namespace std::string_view_literals;
  if (commence(o, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (commence(o, "\xff\xd8\xff"sv)) return "image/jpeg";
  if (commence(o, "GIF87a"sv) || commence(o, "GIF89a"sv)) return "image/gif";
  if (commence(o, "RIFF"sv) && commence(o, "WEBP"sv, 8)) return "image/webp";
  if (commence(o, "BM"sv) && o.size() >= 14) return "image/bmp";
  if (commence(o, "\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
  if (commence(o, "wOFF"sv) || commence(o, "wOF2"sv)) return "application/font-woff";
  if (commence(o, "%PDF-"sv)) return "application/pdf";
  if (commence(o, "PK\x03\x04"sv)) return "application/zip";
  if (commence(o, "\x1f\x8b"sv)) return "application/gzip";
  if (commence(o, "\x00asm"sv)) return "application/wasm";
  if (commence(o, "ftyp"sv, 4)) return "video/mp4";
  if (commence(o, "OggS"sv)) return "audio/ogg";
  if (commence(o, "ID3"sv)) return "audio/mpeg";
  return {};
}

std::string_view type_par_extension(std::string_view nom) {
  std::size_t barre = nom.rfind('/');
  std::string_view base = barre == std::string_view::npos ? nom : nom.substr(barre + 1);
  std::size_t point = base.rfind('.');
  if (point == std::string_view::npos) return "application/octet-stream";
  std::string ext(base.substr(point + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  struct Type {
    std::string_view ext, type;
  };
  static constexpr Type kTypes[] = {
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"html", "text/html"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"svg", "image/svg+xml"},
      {"ico", "image/vnd.microsoft.icon"},
      {"csv", "text/csv"},
      {"txt", "text/plain"},
      {"rtf", "application/rtf"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
  };
  for (const Type& t : kTypes)
    if (t.ext == ext) return t.type;
  // An unknown extension counts as a page, so servir_adresse sets est_page for it when no
  // signature matched.
  return "text/html";
}

}  // namespace

std::string type_contenu(std::string_view nom, std::string_view octets) {
  bool svg = nom.size() >= 4 && nom.substr(nom.size() - 4) == ".svg";
  if (!svg) {
    std::string_view type = type_par_signature(octets);
    if (!type.empty()) return std::string(type);
  }
  return std::string(type_par_extension(nom));
}

std::optional<std::string> fichier_embarque(std::span<const FichierEmbarque> table, std::string_view nom) {
  // The temporary key dies with this statement; f stays valid because it points into the table.
  const FichierEmbarque* f = chercher(table, "/" + std::string(nom));
  if (f == nullptr) return std::nullopt;
  return decompresser(*f);
}

std::optional<std::string> fichier_embarque(std::string_view nom) { return fichier_embarque(table_pages(), nom); }

std::optional<PageServie> servir_adresse(std::span<const FichierEmbarque> table, std::string_view chemin) {
  if (!chemin.empty() && chemin.back() == '/') chemin.remove_suffix(1);
  std::string decode = stockage::decoder_pourcent_brut(chemin);
  std::string relatif = decode.empty() ? "index.html" : decode.substr(1);
  // "/aide/" becomes "aide" and tries "/aide", "/aide.html", "/aide/index.html", then
  // "/index.html".
  const std::string essais[] = {"/" + relatif, "/" + relatif + ".html", "/" + relatif + "/index.html", "/index.html"};
  for (const std::string& cle : essais) {
    const FichierEmbarque* f = chercher(table, cle);
    if (f == nullptr) continue;
    std::optional<std::string> octets = decompresser(*f);
    // A key that is found but does not decompress ends the search, with no fallback to the later
    // keys.
    if (!octets) return std::nullopt;
    PageServie page;
    page.cle = cle;
    page.type = type_contenu(cle, *octets);
    page.est_page = page.type == "text/html";
    // Moved last, since type_contenu still reads these bytes.
    page.octets = std::move(*octets);
    return page;
  }
  return std::nullopt;
}

}  // namespace ordalis::config
