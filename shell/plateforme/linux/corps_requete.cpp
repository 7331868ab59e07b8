#include "plateforme/linux/corps_requete.h"

#include <algorithm>

namespace ordalis::plateforme {

std::optional<std::string> lire_corps_requete(WebKitURISchemeRequest* requete, bool& tronque, std::uint64_t maximum) {
  GInputStream* flux = webkit_uri_scheme_request_get_http_body(requete);
  if (!flux) return std::nullopt;
  // Lu droit dans le corps, par tranches qui doublent de 64 Kio à 1 Mio : chaque lecture du flux de
  // WebKit a un coût fixe, et une copie de sécurité en fait passer des dizaines de Mio, quand une
  // écriture du magasin ne fait que quelques octets.
  constexpr size_t kPremiereTranche = size_t{64} << 10, kTrancheMax = size_t{1} << 20;
  std::string corps;
  for (size_t tranche = kPremiereTranche;; tranche = std::min(2 * tranche, kTrancheMax)) {
    const size_t avant = corps.size();
    corps.resize(avant + tranche);
    const gssize n = g_input_stream_read(flux, corps.data() + avant, tranche, nullptr, nullptr);
    corps.resize(avant + static_cast<size_t>(n > 0 ? n : 0));
    if (n <= 0) break;
    if (corps.size() > maximum) {
      tronque = true;
      corps.clear();
      corps.shrink_to_fit();
      break;
    }
  }
  g_object_unref(flux);
  return corps;
}

}  // namespace ordalis::plateforme
