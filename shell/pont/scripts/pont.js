// Le pont vers le shell : window.ordalisNatif.invoke(commande, arguments, options).
// Injecté dans chaque cadre de la fenêtre du shell, avant tout autre script ; absent de l'édition
// web, où les pages testent sa présence pour savoir dans quelle édition elles tournent.
// Transport : POST sur ipc://localhost/<commande>. Un objet part en JSON, des octets (Uint8Array)
// partent tels quels en corps brut ; options.headers ajoute des en-têtes (x-nom).
// La promesse rend la valeur JSON de la commande, ou est rejetée avec le texte de son erreur.
(function () {
  'use strict';
  if (window.ordalisNatif) return;
  // Gardé tout de suite : une page qui remplace fetch ne détourne pas le pont.
  const fetchOrigine = window.fetch.bind(window);

  function invoke(commande, args, options) {
    let requete;
    try {
      const brut = ArrayBuffer.isView(args);
      const entetes = {};
      const demandes = options && options.headers;
      if (demandes) for (const nom of Object.keys(demandes)) entetes[nom] = String(demandes[nom]);
      // Posé en dernier : c'est lui qui dit au shell s'il reçoit des arguments ou des octets.
      entetes['Content-Type'] = brut ? 'application/octet-stream' : 'application/json';
      requete = fetchOrigine('ipc://localhost/' + encodeURIComponent(String(commande)), {
        method: 'POST',
        headers: entetes,
        body: brut ? args : JSON.stringify(args === undefined ? {} : args),
      });
    } catch (e) {
      return Promise.reject((e && e.message) || String(e));
    }
    return requete.then(
      reponse => reponse.text().then(texte => {
        if (reponse.status === 200) return JSON.parse(texte);
        throw texte;
      }),
      e => { throw (e && e.message) || String(e); });
  }

  Object.defineProperty(window, 'ordalisNatif', {
    value: Object.freeze({ invoke }), enumerable: false, configurable: false, writable: false,
  });
})();
