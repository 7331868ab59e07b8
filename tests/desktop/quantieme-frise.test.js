// La frise de Dodevozez imprimée depuis la fenêtre de bureau : la page pose sa règle @page, et le
// relais d'impression injecté par le shell (shell/pont/scripts/impression.js) annonce au canal
// « ordalisImpression » le sens que la mise en page GTK prendra : paysage quand la frise tient sur la
// largeur, portrait sinon. WebKit n'ouvre aucune impression d'une page pilotée par WebDriver
// (window.print y est sans effet) : l'essai lit l'annonce faite au shell, transmise telle quelle.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { demarrer } = require('./pilote.js');

test('une frise imprimée depuis la fenêtre annonce le paysage au shell quand elle tient sur la largeur', async (t) => {
  const o = await demarrer({});
  try {
    await o.naviguer('ordalis://localhost/quantieme.html');
    await o.attendre(() => o.executer('return !!window.Quantieme && typeof Quantieme.demarrer === "function" && !!document.getElementById("situations").children.length'), 10000);
    assert.ok(await o.executer('return !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ordalisImpression)'), 'relais d’impression dans la fenêtre');
    await o.executer(`
      localStorage.setItem('quantieme_vu', '1');
      Quantieme.fermerTutoriel(true);
      Quantieme.choisirProcedure(procedureParId('ipayer'));
      Quantieme.mettreDate(new Date(2026, 2, 2));
      Quantieme.voirEcheances();
      // Chaque annonce faite au shell est notée, puis transmise.
      const canal = window.webkit.messageHandlers.ordalisImpression;
      const transmettre = canal.postMessage.bind(canal);
      window.annonces = [];
      canal.postMessage = (m) => { window.annonces.push(m); return transmettre(m); };`);
    // 1890 px : échelle 0,550, paysage ; 1891 px : portrait ; la frise de deux étapes : paysage.
    const cas = [[1890, 'paysage', /paysage/], [1891, 'portrait', /verticale/], [0, 'paysage', /paysage/]];
    for (const [largeur, attendu, message] of cas) {
      const r = await o.executer(`
        document.getElementById('frise-grille').style.width = arguments[0] ? arguments[0] + 'px' : '';
        Quantieme.imprimerFrise();
        return [window.annonces[window.annonces.length - 1], document.getElementById('bulle').textContent];`, largeur);
      assert.equal(r[0], attendu, String(largeur));
      assert.match(r[1], message);
    }
    // Sa règle retirée (la vue ne dit pas « afterprint » ici : 1,2 s après), le suivi repart en portrait.
    await o.attendre(() => o.executer('return !document.getElementById("frise-page") && !document.body.classList.contains("impr-frise")'), 5000);
    assert.equal(await o.executer('Quantieme.imprimerSuivi(); return window.annonces[window.annonces.length - 1];'), 'portrait');
    assert.equal(await o.executer('return window.annonces.length'), 4);
  } finally {
    await o.arreter();
  }
});
