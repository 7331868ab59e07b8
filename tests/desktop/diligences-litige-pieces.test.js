// Pièces jointes d'un litige dans le vrai programme : le contenu rangé dans « ordalis-pj » survit à un
// redémarrage, et la visionneuse intégrée montre le PDF depuis une adresse blob:.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { demarrer } = require('./pilote.js');

const PDF = 'data:application/pdf;base64,' + Buffer.from('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n').toString('base64');

// La page de Zezevovovo ouverte, une base en mémoire.
const PREPARER = `
  for (const id of ['profile-screen', 'pin-overlay']) { const el = document.getElementById(id); if (el) el.remove(); }
  document.querySelectorAll('.modal-bg.open, #pf-modal-bg.open').forEach((el) => el.classList.remove('open'));
  document.querySelectorAll('[inert]').forEach((el) => { el.inert = false; });
  window.confirm = () => true;
  window.DB = { soc: [], ctr: [], cons: [], lit: [{ ref: 'LIT-0001', obj: 'Essai', events: [], attachments: [] }] };
  window.currentLitIdx = 0;
`;

async function ouvrirPage(o) {
  await o.naviguer('ordalis://localhost/diligences.html');
  await o.attendre(() => o.executer('return document.readyState === "complete" && typeof addLitAttachments === "function"'), 20000);
  await o.executer(PREPARER);
}

test('une pièce rangée dans la base des pièces revient après un redémarrage et s’affiche', async () => {
  let o = await demarrer();
  try {
    await ouvrirPage(o);
    const id = await o.executerAsync(`
      const fini = arguments[arguments.length - 1];
      const pj = { id: 'pj-' + Date.now() + '-essai1', name: 'essai.pdf', size: 60, date: '2026-01-10', data: arguments[0] };
      addLitAttachments(0, [pj]).then((ok) => fini(ok && !('data' in pj) ? pj.id : 'échec'), (e) => fini('erreur ' + e));`, PDF);
    assert.match(id, /^pj-\d+-essai1$/);

    o = await o.redemarrer();
    await ouvrirPage(o);
    const relu = await o.executerAsync(`
      const fini = arguments[arguments.length - 1];
      PJStore.get(arguments[0]).then((v) => fini(v), (e) => fini('erreur ' + e));`, id);
    assert.equal(relu, PDF);

    // Dans le programme, la visionneuse est celle de la page : un cadre sur une adresse blob:.
    await o.executer(`openPdf({ id: arguments[0], name: 'essai.pdf', size: 60 })`, id);
    await o.attendre(() => o.executer(`return !!document.querySelector('#pj-visionneuse iframe')`), 10000);
    const vue = await o.executerAsync(`
      const fini = arguments[arguments.length - 1];
      const src = document.querySelector('#pj-visionneuse iframe').src;
      fetch(src).then((r) => r.arrayBuffer()).then((b) => fini([src.slice(0, 5), new TextDecoder().decode(new Uint8Array(b).slice(0, 5))]), (e) => fini(['erreur', String(e)]));`);
    assert.deepEqual(vue, ['blob:', '%PDF-']);
    await o.executer(`document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))`);
    assert.equal(await o.executer(`return !!document.getElementById('pj-visionneuse')`), false);
  } finally {
    await o.arreter();
  }
});
