// Avant chaque impression, dit au shell l'orientation que demande la règle @page de la page :
// WebKitGTK ignore « size: … landscape » et laisse la mise en page de l'impression décider.
// Injecté dans chaque cadre de la fenêtre du shell ; ne publie aucun nom.
(function () {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const canal = handlers && handlers.ordalisImpression;
  if (!canal) return;
  const imprimerOrigine = window.print;

  // La dernière règle @page qui fixe une taille décide, règles imbriquées (@media print) comprises.
  function orientation(regles, courante) {
    for (const r of Array.from(regles || [])) {
      if (r.type === 6) {
        const taille = /(?:^|[;{\s])size\s*:\s*([^;}]*)/i.exec(r.cssText);
        if (taille) courante = /landscape/i.test(taille[1]) ? 'paysage' : 'portrait';
      } else if (r.cssRules) {
        courante = orientation(r.cssRules, courante);
      }
    }
    return courante;
  }

  window.print = function print() {
    let sens = 'portrait';
    for (const feuille of Array.from(document.styleSheets)) {
      try {
        sens = orientation(feuille.cssRules, sens);
      } catch (_) { /* feuille d'une autre origine : illisible, sans règle @page pour nous */ }
    }
    try { canal.postMessage(sens); } catch (_) { /* sans le shell, l'impression reste celle du moteur */ }
    return imprimerOrigine.apply(this, arguments);
  };
})();
