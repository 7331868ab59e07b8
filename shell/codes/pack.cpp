/*
 * Turns a slug into the JSON text of its pack, trying a compressed file on disk before an embedded
 * script. The slug is checked first because it becomes part of both paths. The disk route inflates
 * the bytes and then validates them as UTF-8; the script route validates first, then cuts the JSON
 * out of its assignment. Failures travel back as a Statut, and no state outlives a call.
 */
#include "codes/pack.h"

#include <zlib.h>

#include "codes/utf8.h"

namespace ordalis::codes {

bool slug_valide(std::string_view slug) {
  for (char c : slug) {
    bool permis = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!permis) return false;
  }
  return true;
}

Resultat<std::string> decompresser_gzip(std::string_view octets, std::size_t maximum) {
  z_stream flux{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than its own
  // format.
  if (inflateInit2(&flux, 16 + MAX_WBITS) != Z_OK) return Statut::erreur("gzip : initialisation impossible");
  flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(octets.data()));
  flux.avail_in = static_cast<uInt>(octets.size());
  std::string sortie;
  char tampon[1 << 17];
  int r = Z_OK;
  while (r == Z_OK) {
    flux.next_out = reinterpret_cast<Bytef*>(tampon);
    flux.avail_out = sizeof tampon;
    r = inflate(&flux, Z_NO_FLUSH);
    const std::size_t produits = sizeof tampon - flux.avail_out;
    // Comparing with the room left cannot wrap, since sortie never grows past maximum. With 64 Mio
    // and a 128 Kio buffer, 512 full rounds fit and one more byte fails.
    if (produits > maximum - sortie.size()) {
      inflateEnd(&flux);
      return Statut::erreur("gzip : pack trop volumineux une fois décompressé (plus de " +
                            std::to_string(maximum >> 20) + " Mio)");
    }
    sortie.append(tampon, produits);
    // Plus rien à lire et le flux pas fini : fichier tronqué.
    if (r == Z_BUF_ERROR || (r == Z_OK && flux.avail_in == 0 && flux.avail_out != 0)) {
      // A full output buffer with no input left is not truncation: inflate may still hold bytes,
      // so the loop runs again. Empty input ends here through Z_BUF_ERROR.
      inflateEnd(&flux);
      return Statut::erreur("gzip : flux tronqué (fin de fichier inattendue)");
    }
  }
  std::string message = flux.msg ? flux.msg : "";
  inflateEnd(&flux);
  if (r != Z_STREAM_END) {
    return Statut::erreur("gzip : " +
                          (message.empty() ? std::string("flux invalide (") + std::to_string(r) + ")" : message));
  }
  return sortie;
}

Resultat<std::string> extraire_script_pack(std::string_view script) {
  auto debut = script.find("] = ");
  if (debut == std::string_view::npos) return Statut::erreur("fichier inattendu");
  // Skips the four characters of the marker: in P["a"] = {}; it is found at 5, so the JSON runs
  // from 9 up to the semicolon at 11.
  debut += 4;
  auto fin = script.rfind(';');
  if (fin == std::string_view::npos || fin < debut) return Statut::erreur("fichier inattendu");
  return std::string(script.substr(debut, fin - debut));
}

Resultat<std::string> lire_pack(plateforme::Fichiers& fichiers, Emplacements& emplacements, std::string_view slug) {
  if (!slug_valide(slug)) return Statut::erreur("nom de code invalide");
  const std::string nom(slug);
  auto ressources = emplacements.dossier_ressources();
  if (ressources.est_ok()) {
    auto fichier = fichiers.lire(ressources.valeur() / "bibliotheque" / (nom + ".json.gz"));
    // Un fichier qui ne s'ouvre pas (absent, refusé) mène au script embarqué ; une lecture ratée, non.
    if (fichier.est_ok() || !fichier.statut().est_non_ouvert()) {
      if (!fichier.est_ok()) return fichier.statut();
      auto texte = decompresser_gzip(fichier.valeur());
      if (!texte.est_ok()) return texte;
      Statut utf8 = valider_utf8(texte.valeur());
      if (!utf8.est_ok()) return utf8;
      return texte;
    }
  }
  // Nom exact seulement : aucune autre page ne remplace un script de pack manquant.
  auto script = emplacements.fichier_embarque("bibliotheque/" + nom + ".js");
  if (!script) return Statut::erreur("absent");
  Statut utf8 = valider_utf8(*script);
  if (!utf8.est_ok()) return utf8;
  return extraire_script_pack(*script);
}

}  // namespace ordalis::codes
