/*
 * Translates between a key with its value and the name and bytes of its file, without touching the
 * disk. cle_longue makes the choice that the paths and the content both follow, so a key's name
 * and its file format agree. lire_entree goes the other way, taking the format from the extension
 * and returning nothing when a check fails.
 */
#include "stockage/entree.h"

#include "stockage/codage.h"
#include "stockage/empreinte.h"

namespace ordalis::stockage {

namespace {

constexpr std::size_t kNomMax = 255;  // NAME_MAX des systèmes de fichiers Linux courants
constexpr std::string_view kLong = ".vl";

// Neither ".", "/" nor "%" is kept, so a coded key cannot leave the folder or imitate an
// extension: ".." becomes "%2E%2E".
bool garde(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool finit_par(std::string_view s, std::string_view fin) {
  return s.size() >= fin.size() && s.substr(s.size() - fin.size()) == fin;
}

bool empreinte_valide(std::string_view s) {
  if (s.size() != 64) return false;
  for (const char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string coder_cle(std::string_view cle) {
  static constexpr char kHexa[] = "0123456789ABCDEF";
  std::string nom;
  nom.reserve(cle.size());
  for (const char ch : cle) {
    // Unsigned, so that bytes from 0x80 up index kHexa correctly: 0xC3 gives 12 and 3, hence
    // "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (garde(c)) {
      nom.push_back(ch);
    } else {
      nom.push_back('%');
      nom.push_back(kHexa[c >> 4]);
      nom.push_back(kHexa[c & 0xF]);
    }
  }
  return nom;
}

bool cle_longue(std::string_view cle) {
  std::size_t taille = 0;
  for (const char c : cle) taille += garde(static_cast<unsigned char>(c)) ? 1 : 3;
  // A coded name of 251 bytes is still short (251 + 4 = 255); 252 is long, which 84 spaces already
  // reach at three bytes each.
  return taille + 4 > kNomMax;  // le temporaire « <nom>.tmp » doit tenir
}

Chemin chemin_entree(const Chemin& dossier, std::string_view cle) {
  if (cle_longue(cle)) return dossier / (empreinte_sha256(cle) + std::string(kLong));
  return dossier / (coder_cle(cle) + ".v");
}

Chemin chemin_temporaire(const Chemin& dossier, std::string_view cle) {
  if (cle_longue(cle)) return dossier / (empreinte_sha256(cle) + ".tmp");
  if (cle.empty()) return dossier / ".v.tmp";
  return dossier / (coder_cle(cle) + ".tmp");
}

std::string contenu_entree(std::string_view cle, std::string_view valeur) {
  if (!cle_longue(cle)) return std::string(valeur);
  std::string contenu = coder_cle(cle);  // jamais de saut de ligne : il serait codé
  contenu.push_back('\n');
  contenu.append(valeur);
  return contenu;
}

bool nom_d_entree(std::string_view nom) {
  if (finit_par(nom, kLong)) return empreinte_valide(nom.substr(0, nom.size() - kLong.size()));
  return finit_par(nom, ".v");
}

std::optional<std::pair<std::string, std::string>> lire_entree(std::string_view nom, std::string contenu) {
  if (!nom_d_entree(nom)) return std::nullopt;
  if (!finit_par(nom, kLong)) {
    if (!est_utf8(contenu)) return std::nullopt;
    return std::make_pair(decoder_pourcent(nom.substr(0, nom.size() - 2)), std::move(contenu));
  }
  // Une entrée longue n'est reprise que si sa clé redonne exactement son nom.
  const std::size_t fin_ligne = contenu.find('\n');
  if (fin_ligne == std::string::npos) return std::nullopt;
  // A view into contenu, which must stay unchanged until the comparison below is done.
  const std::string_view code = std::string_view(contenu).substr(0, fin_ligne);
  std::string cle = decoder_pourcent(code);
  // Coding the key again rejects other spellings: "%41" decodes to "A", which codes as "A". A key
  // short enough for a ".v" name is refused too.
  if (coder_cle(cle) != code || !cle_longue(cle)) return std::nullopt;
  if (empreinte_sha256(cle) != nom.substr(0, nom.size() - kLong.size())) return std::nullopt;
  // Only the first line break separates; later ones belong to the value, which is empty if nothing
  // follows.
  std::string valeur = contenu.substr(fin_ligne + 1);
  if (!est_utf8(valeur)) return std::nullopt;
  return std::make_pair(std::move(cle), std::move(valeur));
}

}  // namespace ordalis::stockage
