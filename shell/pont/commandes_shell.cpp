#include "pont/commandes_shell.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>


namespace ordalis::pont {
namespace {

int hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Longueur de la séquence UTF-8 valide qui commence à `i`, 0 si elle ne l'est pas.
size_t sequence_utf8(std::string_view s, size_t i) {
  const auto o = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = o(i);
  if (c < 0x80) return 1;
  size_t n;
  unsigned char bas = 0x80, haut = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; if (c == 0xE0) bas = 0xA0; if (c == 0xED) haut = 0x9F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; if (c == 0xF0) bas = 0x90; if (c == 0xF4) haut = 0x8F; }
  else return 0;
  if (i + n > s.size()) return 0;
  if (o(i + 1) < bas || o(i + 1) > haut) return 0;
  for (size_t k = 2; k < n; ++k) {
    if (o(i + k) < 0x80 || o(i + k) > 0xBF) return 0;
  }
  return n;
}

// « % » et deux chiffres hexadécimaux donnent un octet, le reste passe ; puis UTF-8 indulgent
// (chaque octet d'une séquence invalide devient U+FFFD).
std::string decoder_pourcent(std::string_view x) {
  std::string octets;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i] == '%' && i + 2 < x.size() && hexa(x[i + 1]) >= 0 && hexa(x[i + 2]) >= 0) {
      octets.push_back(static_cast<char>(hexa(x[i + 1]) * 16 + hexa(x[i + 2])));
      i += 2;
    } else {
      octets.push_back(x[i]);
    }
  }
  std::string texte;
  for (size_t i = 0; i < octets.size();) {
    size_t n = sequence_utf8(octets, i);
    if (n == 0) {
      texte += "\xEF\xBF\xBD";
      ++i;
    } else {
      texte.append(octets, i, n);
      i += n;
    }
  }
  return texte;
}

bool octets_de_texte(std::string_view s) {
  for (unsigned char c : s) {
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

bool blanc(std::string_view s) {
  for (unsigned char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
  }
  return true;
}

// Sous Linux, « / » et NUL changent le sens d'un nom de fichier : on garde ce qui suit la dernière
// barre oblique, sans NUL (« ../../x.pdf » propose « x.pdf »).
std::string nom_de_base(std::string nom) {
  std::erase(nom, '\0');
  if (auto barre = nom.rfind('/'); barre != std::string::npos) nom.erase(0, barre + 1);
  if (nom == "." || nom == "..") nom.clear();
  return nom;
}

Statut ecrire_tout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return erreur_systeme(errno);
    }
    octets.remove_prefix(static_cast<size_t>(n));
  }
  return Statut::ok();
}

}  // namespace

std::string nom_propose(const std::optional<std::string>& x_nom) {
  if (!x_nom || x_nom->empty() || !octets_de_texte(*x_nom)) return "document";
  std::string nom = nom_de_base(decoder_pourcent(*x_nom));
  if (nom.empty() || blanc(nom)) return "document";
  return nom;
}

Statut ecrire_fichier_choisi(const std::filesystem::path& chemin, std::string_view octets) {
  static std::atomic<unsigned> compteur{0};
  const std::filesystem::path temporaire =
      chemin.parent_path() / (".ordalis-" + std::to_string(::getpid()) + "-" + std::to_string(compteur++) + ".tmp");
  // 0666 : l'umask de l'utilisateur décide, comme pour un fichier créé directement.
  int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return erreur_systeme(errno);
  Statut s = ecrire_tout(fd, octets);
  if (s.est_ok() && ::fsync(fd) != 0) s = erreur_systeme(errno);
  if (::close(fd) != 0 && s.est_ok()) s = erreur_systeme(errno);
  if (s.est_ok() && std::rename(temporaire.c_str(), chemin.c_str()) != 0) s = erreur_systeme(errno);
  if (!s.est_ok()) ::unlink(temporaire.c_str());
  return s;
}

Reponse maj_active(const Appel&) { return JsonOrdonne(true); }

Reponse codes_essai_rapport(const Appel& appel) {
  auto texte = lire_texte(appel, "texte");
  if (!texte.est_ok()) return texte.statut();
  auto fin = lire_booleen_optionnel(appel, "fin");
  if (!fin.est_ok()) return fin.statut();
  return JsonOrdonne(nullptr);
}

Commande commande_enregistrer(plateforme::Dialogues& dialogues) {
  return [&dialogues](const Appel& appel) -> Reponse {
    std::string nom = nom_propose(lire_entete(appel, "x-nom"));
    if (!appel.corps) return Statut::erreur(kContenuManquant);
    auto chemin = dialogues.chemin_enregistrement(nom);
    if (!chemin.est_ok()) return chemin.statut();
    if (!chemin.valeur()) return JsonOrdonne(false);
    Statut s = ecrire_fichier_choisi(*chemin.valeur(), *appel.corps);
    if (!s.est_ok()) return s;
    return JsonOrdonne(true);
  };
}

Commande commande_ouvrir_lien(plateforme::Lanceur& lanceur) {
  return [&lanceur](const Appel& appel) -> Reponse {
    auto url = lire_texte(appel, "url");
    if (!url.est_ok()) return url.statut();
    // Sensible à la casse, huit octets exacts : « HTTPS:// » et « https:/x » sont refusés.
    if (url.valeur().compare(0, 8, "https://") != 0) return Statut::erreur(kLienRefuse);
    Statut s = lanceur.ouvrir(url.valeur());
    if (!s.est_ok()) return s;
    return JsonOrdonne(nullptr);
  };
}

Commande commande_imprimer(plateforme::Impression& impression) {
  return [&impression](const Appel& appel) -> Reponse {
    if (!appel.depuis_fenetre || appel.vue == nullptr) return erreur_pas_une_fenetre(appel.commande);
    Statut s = impression.imprimer(appel.vue);
    if (!s.est_ok()) return s;
    return JsonOrdonne(nullptr);
  };
}

Statut enregistrer_commandes_shell(TableCommandes& table, plateforme::Dialogues& dialogues,
                                   plateforme::Lanceur& lanceur, plateforme::Impression& impression) {
  for (auto [nom, corps] : {std::pair<const char*, Commande>{"maj_active", maj_active},
                            {"codes_essai_rapport", codes_essai_rapport},
                            {"enregistrer", commande_enregistrer(dialogues)},
                            {"ouvrir_lien", commande_ouvrir_lien(lanceur)},
                            {"imprimer", commande_imprimer(impression)}}) {
    Statut s = table.enregistrer(nom, std::move(corps));
    if (!s.est_ok()) return s;
  }
  return Statut::ok();
}

}  // namespace ordalis::pont
