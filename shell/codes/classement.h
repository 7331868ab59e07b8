// Les fonctions SQL propres à l'index, posées sur sa connexion à l'ouverture :
// - `ordalis_texte(blob)` : le texte d'un article, gardé compressé dans `textes` ;
// - `ordalis_rang(art, lignes, slugs, poids…)` : pour une ligne parmi les `lignes` meilleures (bm25
//   de FTS5, au bit près, mêmes poids) des codes `slugs` (tableau JSON, NULL pour tous), son bm25 ;
//   NULL pour toute autre ligne. Le classement se fait au premier appel de la requête ; la longueur
//   et le slug de chaque ligne se lisent dans une table en mémoire plutôt que dans la base.
// La table en mémoire est relue dès que la base a changé (par cette connexion ou une autre).
#pragma once

#include <zlib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "plateforme/statut.h"

struct sqlite3;

namespace ordalis::codes {

// Enregistre les deux fonctions sur `db` ; à faire avant tout usage de `art`.
Statut installer_fonctions(sqlite3* db);

// La forme gardée d'un texte d'article : sa longueur (4 octets, petit-boutiste) puis le flux zlib.
std::string compresser_texte(std::string_view texte);
// Le texte d'origine ; nullopt pour un blob qui n'est pas de cette forme.
std::optional<std::string> decompresser_texte(std::string_view blob);

// Un texte gardé décompressé depuis son début, à mesure qu'on en demande : un extrait n'a souvent
// besoin que du début d'un long article. Le flux zlib sert d'un texte à l'autre.
class TexteGarde {
 public:
  TexteGarde();
  ~TexteGarde();
  TexteGarde(const TexteGarde&) = delete;
  TexteGarde& operator=(const TexteGarde&) = delete;

  // false pour un blob qui n'a pas la forme gardée (ou sans flux zlib utilisable). Le blob est lu
  // en place : il doit durer jusqu'à la dernière lecture.
  bool ouvrir(std::string_view blob);
  // Au moins `octets` octets décompressés, ou tout le texte s'il est plus court ; false si le flux
  // est corrompu. Le texte entier n'est rendu que si le flux finit exactement avec lui.
  bool etendre(std::size_t octets);
  // Ce qui est décompressé jusqu'ici.
  std::string_view debut() const { return std::string_view(texte_.data(), fait_); }
  bool tout_lu() const { return fait_ == texte_.size(); }
  // Le texte entier, pris (le garde est à rouvrir ensuite) ; nullopt s'il est corrompu.
  std::optional<std::string> prendre();

 private:
  z_stream flux_{};
  bool pret_ = false;
  std::string texte_;
  std::size_t fait_ = 0;
  bool fini_ = false;  // fin du flux vue, au bon endroit
};

}  // namespace ordalis::codes
