// Zezevovovo dans la fenêtre de bureau : la sauvegarde JSON passe par la boîte d'enregistrement native
// (la réponse vient d'ORDALIS_ESSAI_ENREGISTRER sous --automation), le fichier est relu sur le disque
// et l'annonce n'arrive qu'une fois le fichier écrit.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { demarrer } = require('./pilote.js');

const aujourdhui = () => {
  const d = new Date();
  return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
};

test('une sauvegarde JSON enregistrée par la boîte native', async (t) => {
  const sortie = fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-sauvegardes-'));
  const o = await demarrer({ env: { ORDALIS_ESSAI_ENREGISTRER: sortie } });
  try {
    await o.naviguer('ordalis://localhost/diligences.html');
    await o.attendre(() => o.executer('return typeof window.sjExporterJSON === "function" && document.readyState === "complete"'), 15000);
    assert.ok(await o.executer('return !!(window.ordalisNatif && window.ordalisNatif.invoke)'), 'pont du shell dans la fenêtre');
    await o.executer(`
      window.sjProfils._pfActive = 'p1';
      window.DB = { soc: [{ ref: 'SOC-1', nom: 'Société Été & fils' }], ctr: [], cons: [],
        lit: [{ ref: 'LIT-0001', obj: 'Impayé', events: [] }] };
      window.CNT = { s: 2, c: 1, l: 2, k: 1 };
      localStorage.setItem('sjp-p1-pins', '["LIT-0001"]');
      const montrer = window.toast;
      window.__messages = [];
      window.toast = (m, ty) => { window.__messages.push(m); montrer(m, ty); };
      return true;`);
    const ok = await o.executerAsync('sjExporterJSON().then(arguments[0], (e) => arguments[0]("erreur " + e))');
    assert.equal(ok, true);
    const fichier = path.join(sortie, `diligences-sauvegarde-${aujourdhui()}.json`);
    await o.attendre(() => fs.existsSync(fichier), 10000);
    const s = JSON.parse(fs.readFileSync(fichier, 'utf8'));
    assert.deepEqual(Object.keys(s), ['db', 'cnt', 'pins', 'exported']);
    assert.deepEqual([s.db.soc[0].nom, s.db.lit[0].ref, s.cnt.l, s.pins], ['Société Été & fils', 'LIT-0001', 2, ['LIT-0001']]);
    assert.deepEqual(await o.executer('return window.__messages'), ['Sauvegarde JSON exportée avec succès']);
  } finally {
    await o.arreter();
    fs.rmSync(sortie, { recursive: true, force: true });
  }
});
