/*
 * Saves the window's geometry as a small JSON object and decides how to restore it. Reading goes
 * through a strict SAX handler; planifier_restauration then checks the saved size and position
 * against the current screens. On the way out, etat_a_sauver picks the state worth keeping from
 * the live geometry. Saved values are divided by the scale factor, and position_visible multiplies
 * them back before comparing them with the screens.
 */
#include "config/etat_fenetre.h"

#include <nlohmann/json.hpp>

#include <set>

namespace ordalis::config {

namespace {

// Lecteur SAX : nlohmann garde silencieusement la dernière valeur d'une clé répétée, or une clé
// répétée doit rendre le fichier illisible.
class LecteurEtat : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Meaningful after a successful parse. Unknown keys do not enter vus_, so they neither help nor
  // harm: the five expected ones must be there.
  std::optional<EtatFenetre> resultat() const {
    if (!racine_objet_ || vus_.size() < 5) return std::nullopt;
    for (const char* cle : {"x", "y", "largeur", "hauteur", "agrandie"})
      if (!vus_.count(cle)) return std::nullopt;
    return etat_;
  }

  bool null() override { return valeur_simple(Type::autre, 0, false); }
  bool boolean(bool v) override { return valeur_simple(Type::booleen, 0, v); }
  bool number_integer(number_integer_t v) override { return valeur_simple(Type::nombre, double(v), false); }
  bool number_unsigned(number_unsigned_t v) override { return valeur_simple(Type::nombre, double(v), false); }
  bool number_float(number_float_t v, const string_t&) override { return valeur_simple(Type::nombre, v, false); }
  bool string(string_t&) override { return valeur_simple(Type::autre, 0, false); }
  bool binary(binary_t&) override { return valeur_simple(Type::autre, 0, false); }
  bool start_object(std::size_t) override {
    // A nested object counts as a value of its parent's key: {"x":{}} is refused, while an unknown
    // key may hold one. The depth is raised after this check, so that valeur_simple still sees the
    // parent's level.
    if (profondeur_ == 0) racine_objet_ = true;
    else if (!valeur_simple(Type::autre, 0, false)) return false;
    ++profondeur_;
    return true;
  }
  bool end_object() override {
    --profondeur_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (profondeur_ == 0) return false;  // la racine doit être un objet
    if (!valeur_simple(Type::autre, 0, false)) return false;
    ++profondeur_;
    return true;
  }
  bool end_array() override {
    --profondeur_;
    return true;
  }
  bool key(string_t& cle) override {
    // Keys of nested objects are not recorded: in {"z":{"x":1},"x":2} the inner x is no duplicate,
    // and x ends up as 2.
    if (profondeur_ == 1) {
      if (!cles_.insert(cle).second) return false;  // clé répétée
      cle_ = cle;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Type { nombre, booleen, autre };

  // Appelé pour chaque valeur ; seules comptent celles du premier niveau.
  bool valeur_simple(Type type, double nombre, bool booleen) {
    // Returning false makes sax_parse stop and report failure.
    if (profondeur_ == 0) return false;  // une racine qui n'est pas un objet
    if (profondeur_ != 1) return true;
    double* champ = cle_ == "x"         ? &etat_.x
                    : cle_ == "y"       ? &etat_.y
                    : cle_ == "largeur" ? &etat_.largeur
                    : cle_ == "hauteur" ? &etat_.hauteur
                                        : nullptr;
    if (champ != nullptr) {
      // A known key with the wrong type refuses the whole file instead of leaving a default value
      // in place.
      if (type != Type::nombre) return false;
      *champ = nombre;
      vus_.insert(cle_);
    } else if (cle_ == "agrandie") {
      if (type != Type::booleen) return false;
      etat_.agrandie = booleen;
      vus_.insert(cle_);
    }
    return true;
  }

  int profondeur_ = 0;
  bool racine_objet_ = false;
  std::string cle_;
  // cles_ holds the first-level keys met so far, to spot repeats; vus_ holds the expected ones
  // whose value had the right type.
  std::set<std::string> cles_, vus_;
  EtatFenetre etat_;
};

}  // namespace

std::optional<EtatFenetre> lire_etat_fenetre(std::string_view texte) {
  // Le JSON strict ne connaît pas de marque d'ordre des octets (la bibliothèque la sauterait).
  if (texte.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  LecteurEtat lecteur;
  bool ok = false;
  try {
    // strict : rien d'autre que des blancs (espace, tabulation, saut de ligne, retour) après l'objet.
    ok = nlohmann::json::sax_parse(texte, &lecteur, nlohmann::json::input_format_t::json, true);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!ok) return std::nullopt;
  return lecteur.resultat();
}

std::string ecrire_etat_fenetre(const EtatFenetre& etat) {
  // ordered_json writes the keys in the order of insertion; the plain json type would sort them.
  nlohmann::ordered_json objet;
  objet["x"] = etat.x;
  objet["y"] = etat.y;
  objet["largeur"] = etat.largeur;
  objet["hauteur"] = etat.hauteur;
  objet["agrandie"] = etat.agrandie;
  return objet.dump();
}

bool position_visible(std::span<const Ecran> ecrans, double x, double y, double echelle) {
  // Screens are compared in the same units as the scaled position: at scale 2, a saved x of 950 is
  // tested as 1900.
  const double px = x * echelle, py = y * echelle;
  for (const Ecran& e : ecrans) {
    // Bords calculés en entiers 64 bits : x + largeur ne déborde jamais.
    const std::int64_t gauche = std::int64_t(e.x) - 50, droite = std::int64_t(e.x) + e.largeur - 120;
    const std::int64_t haut = std::int64_t(e.y) - 5, bas = std::int64_t(e.y) + e.hauteur - 80;
    // For a 1920 by 1080 screen at 0,0, px must lie from -50 to below 1800 and py from -5 to below
    // 1000. The window's corner may thus stick out slightly at the left or top, but must stay well
    // inside the right and bottom edges.
    if (double(gauche) <= px && px < double(droite) && double(haut) <= py && py < double(bas)) return true;
  }
  return false;
}

std::optional<PlanRestauration> planifier_restauration(const EtatFenetre& etat, double echelle,
                                                       std::span<const Ecran> ecrans) {
  // A size under the minimum discards the whole state, position and maximised flag included.
  if (etat.largeur < kLargeurMinimale || etat.hauteur < kHauteurMinimale) return std::nullopt;
  PlanRestauration plan;
  plan.largeur = etat.largeur;
  plan.hauteur = etat.hauteur;
  // A position outside the current screens, after a monitor is unplugged for example, does not
  // cancel the plan: the size and the maximised flag are kept, and placer is false.
  plan.placer = position_visible(ecrans, etat.x, etat.y, echelle);
  plan.x = etat.x;
  plan.y = etat.y;
  plan.agrandir = etat.agrandie;
  return plan;
}

EtatFenetre etat_a_sauver(const std::optional<EtatFenetre>& precedent, const GeometrieFenetre& g) {
  // While maximised, the live geometry is that of the enlarged window. Keeping the previous one
  // preserves the size to return to; without a previous state, the live values are saved.
  if (g.agrandie && precedent) {
    EtatFenetre etat = *precedent;
    etat.agrandie = true;
    return etat;
  }
  // Guards the divisions below against a zero or negative scale. At scale 1.5, a width of 1920 is
  // saved as 1280.
  const double s = g.echelle > 0 ? g.echelle : 1.0;
  return EtatFenetre{g.x / s, g.y / s, g.largeur / s, g.hauteur / s, g.agrandie};
}

std::optional<EtatFenetre> lire_fichier_etat_fenetre(plateforme::Fichiers& fichiers,
                                                     const plateforme::Chemin& dossier) {
  Resultat<std::string> texte = fichiers.lire(dossier / kFichierEtatFenetre);
  // A file that cannot be read is treated like one with invalid content: there is no saved state,
  // and no error is reported.
  if (!texte.est_ok()) return std::nullopt;
  return lire_etat_fenetre(texte.valeur());
}

Statut ecrire_fichier_etat_fenetre(plateforme::Fichiers& fichiers, const plateforme::Chemin& dossier,
                                   const EtatFenetre& etat) {
  // Droits privés : un fichier d'une version d'avant a pu rester lisible par tous.
  return fichiers.ecrire(dossier / kFichierEtatFenetre, ecrire_etat_fenetre(etat), plateforme::Droits::prives);
}

}  // namespace ordalis::config
