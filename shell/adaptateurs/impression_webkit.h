// L'impression par WebKit, avec l'orientation que la page demande (impression.js la transmet
// juste avant window.print, puisque WebKitGTK ignore « @page { size: landscape } »).
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "plateforme/impression.h"

namespace ordalis::plateforme {

inline constexpr char kCanalImpression[] = "ordalisImpression";

class ImpressionWebKit : public Impression {
 public:
  // Écoute le canal de l'orientation sur `contenu`, et applique l'orientation reçue à chaque
  // impression d'une vue (window.print de la page ou de ses cadres). Fil principal, une fois.
  void installer(WebKitUserContentManager* contenu);
  // Demande à la page de `vue` (une WebKitWebView) de s'imprimer, comme le ferait window.print :
  // l'orientation suit alors le même chemin. Rend la main avant le dialogue.
  Statut imprimer(void* vue) override;

 private:
  static void sur_orientation(WebKitUserContentManager*, WebKitJavascriptResult* valeur, gpointer moi);
  // Crochet d'émission du signal « print » de toute vue : il passe avant le gestionnaire de WebKit,
  // qui ouvre ensuite le dialogue avec la mise en page préparée ici.
  static gboolean sur_impression(GSignalInvocationHint*, guint n, const GValue* valeurs, gpointer moi);
  bool paysage_ = false;  // dernier sens annoncé, consommé par l'impression suivante (fil principal)
};

}  // namespace ordalis::plateforme
