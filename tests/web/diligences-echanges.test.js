// The data page of Zezevovovo in Chromium: JSON backup (file and announcement), JSON import by drop
// and by paste with its confirmation, CSV export bytes and CSV import (Windows-1252 file), the detail
// window's escaping and copy, the HTML snapshot and the reset.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { ouvrirNavigateur, demarrageFini } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const aujourdhui = () => {
  const d = new Date();
  return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
};

const BASE = {
  soc: [{ ref: 'SOC-1', nom: 'A&B <i>x</i> "Q"', pays: 'France', stat: 'Active', tags: [] }],
  ctr: [{ ref: 'CTR-0001', titre: 'Bail', soc: 'SOC-1', stat: 'En cours', tags: ['immo'] }],
  lit: [{ ref: 'LIT-0001', obj: 'Impayé', adv: 'ACME', jur: 'TJ Lyon', niv: 'Faible', risque: '12000', date: '2026-01-15', stat: 'Actif',
    tags: ['BTP'], events: [{ date: '2026-02-01', type: 'Audience', desc: 'Renvoi' }] }],
  cons: [],
};

// Opens the page with profile "p1" holding `db`; the messages shown are recorded in window.__messages.
async function ouvrir(db = BASE, opts = {}) {
  const page = await nav.nouvellePage(opts);
  page.on('dialog', (d) => d.accept());
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => typeof window.sjExporterJSON === 'function' && document.readyState === 'complete');
  await demarrageFini(page);
  await page.evaluate((base) => {
    window.sjProfils._pfActive = 'p1';
    window.DB = JSON.parse(JSON.stringify(base));
    window.CNT = { s: 2, c: 2, l: 2, k: 1 };
    localStorage.setItem('sjp-p1-data', JSON.stringify(window.DB));
    localStorage.setItem('sjp-p1-pins', '["LIT-0001"]');
    const montrer = window.toast;
    window.__messages = [];
    window.toast = (m, t) => { window.__messages.push([m, t || 'ok']); montrer(m, t); };
  }, db);
  return page;
}

const messages = (page) => page.evaluate(() => window.__messages);

async function telecharger(page, cliquer) {
  const [dl] = await Promise.all([page.waitForEvent('download'), page.evaluate(cliquer)]);
  const morceaux = [];
  for await (const m of await dl.createReadStream()) morceaux.push(m);
  return { nom: dl.suggestedFilename(), octets: Buffer.concat(morceaux) };
}

const deposer = (page, zone, nom, texte) => page.evaluate(([z, n, t]) => {
  const dt = new DataTransfer();
  dt.items.add(new File([t], n));
  document.getElementById(z).dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
}, [zone, nom, texte]);

test('sauvegarde JSON : nom, forme, annonce ; une boîte annulée n’annonce rien', async () => {
  const page = await ouvrir();
  const f = await telecharger(page, () => document.getElementById('btn-export-json').click());
  assert.equal(f.nom, `diligences-sauvegarde-${aujourdhui()}.json`);
  const s = JSON.parse(f.octets.toString('utf8'));
  assert.deepEqual(Object.keys(s), ['db', 'cnt', 'pins', 'exported']);
  assert.deepEqual([s.db.soc[0].nom, s.cnt.l, s.pins], ['A&B <i>x</i> "Q"', 2, ['LIT-0001']]);
  assert.ok(f.octets.toString('utf8').includes('\n  "db": {'));
  await page.waitForFunction(() => window.__messages.length === 1);
  assert.deepEqual(await messages(page), [['Sauvegarde JSON exportée avec succès', 'ok']]);

  // Dans l'application, le lien devient une boîte d'enregistrement dont la coquille dit l'issue.
  await page.evaluate(() => {
    HTMLAnchorElement.prototype.click = function () { window.ordalisSortie = Promise.resolve(false); };
    window.__messages = [];
  });
  assert.equal(await page.evaluate(() => sjExporterJSON()), false);
  assert.deepEqual(await messages(page), []);
  await page.context().close();
});

test('import JSON déposé : refus d’un autre fichier, bandeau, restauration confirmée', async () => {
  const page = await ouvrir();
  await deposer(page, 'json-dropzone', 'notes.txt', '{}');
  assert.deepEqual(await messages(page), [['Fichier .json requis', 'err']]);
  const sauvegarde = { db: { soc: [{ ref: 'SOC-4', nom: 'Restaurée' }], ctr: [], lit: [{ ref: 'LIT-0007', obj: 'R', events: [] }] }, pins: [] };
  await deposer(page, 'json-dropzone', 'copie.json', JSON.stringify(sauvegarde));
  await page.waitForFunction(() => document.getElementById('import-confirm').style.display !== 'none');
  assert.equal(await page.textContent('#import-confirm-texte'),
    '📂 copie.json — sauvegarde : 1 société(s), 0 contrat(s), 1 litige(s). Vos données actuelles seront remplacées.');
  await page.evaluate(() => { window.__messages = []; document.getElementById('btn-import-ok').click(); });
  await page.waitForFunction(() => window.__messages.length === 1);
  assert.deepEqual(await messages(page), [['✓ Import réussi — 1 soc · 0 ctr · 1 lit', 'ok']]);
  const stocke = JSON.parse(await page.evaluate(() => localStorage.getItem('sjp-p1-data')));
  assert.deepEqual(stocke.soc.map((s) => s.nom), ['Restaurée']);
  assert.equal(await page.evaluate(() => localStorage.getItem('sjp-p1-pins')), '[]');
  assert.equal(await page.evaluate(() => document.getElementById('import-confirm').style.display), 'none');
  await page.context().close();
});

test('restauration trop grosse pour le stockage : rien n’est appliqué, ni à l’écran ni après rechargement', async () => {
  const page = await ouvrir();
  // Le stockage de l'origine est rempli jusqu'à ne laisser qu'environ 200 000 caractères.
  await page.evaluate(() => {
    let n = 0;
    for (let taille = 1 << 21; taille >= 1 << 12; taille >>= 1) {
      try { for (;;) { localStorage.setItem('remplissage-' + n, 'x'.repeat(taille)); n++; } } catch (e) { /* plus de place à cette taille */ }
    }
    for (let libre = 0, i = n - 1; i >= 0 && libre < 200000; i--) {
      libre += localStorage.getItem('remplissage-' + i).length;
      localStorage.removeItem('remplissage-' + i);
    }
  });
  const avant = await page.evaluate(() => ['sjp-p1-data', 'sjp-p1-cnt', 'sjp-p1-pins'].map((k) => localStorage.getItem(k)));
  const sauvegarde = { db: { soc: [{ ref: 'SOC-9', nom: 'Trop grosse' }], ctr: [],
    lit: [{ ref: 'LIT-0009', obj: 'R', notes: 'n'.repeat(1500000), events: [] }] }, cnt: { s: 10, c: 1, l: 10, k: 1 }, pins: ['LIT-0009'] };
  await deposer(page, 'json-dropzone', 'grosse.json', JSON.stringify(sauvegarde));
  await page.waitForFunction(() => document.getElementById('import-confirm').style.display !== 'none');
  await page.evaluate(() => { window.__messages = []; document.getElementById('btn-import-ok').click(); });
  await page.waitForFunction(() => window.__messages.length >= 1);
  await page.waitForTimeout(400);
  assert.deepEqual(await messages(page), [['Restauration impossible : la sauvegarde ne tient pas dans le stockage de l’application. ' +
    'Vos données restent telles qu’elles étaient.', 'err']]);
  assert.deepEqual(await page.evaluate(() => window.DB.soc.map((x) => x.nom)), ['A&B <i>x</i> "Q"']);
  assert.deepEqual(await page.evaluate(() => ['sjp-p1-data', 'sjp-p1-cnt', 'sjp-p1-pins'].map((k) => localStorage.getItem(k))), avant);
  await page.context().close();
});

test('réponse d’IA collée : vérifiée, ajoutée après confirmation, puis la zone se vide', async () => {
  const page = await ouvrir();
  await page.evaluate(() => {
    document.getElementById('json-paste-bloc').open = true;
    document.getElementById('json-paste').value = 'Voici :\n```json\n{"ctr":[{"ref":"CTR-001","titre":"Maintenance"}]}\n```\nBonne journée';
  });
  await page.evaluate(() => document.getElementById('btn-json-verifier').click());
  assert.equal(await page.textContent('#import-confirm-texte'),
    '📂 réponse collée — 0 société(s), 1 contrat(s), 0 litige(s) seront ajoutés à vos données, numérotés à la suite des vôtres.');
  await page.evaluate(() => document.getElementById('btn-import-ok').click());
  assert.deepEqual(await messages(page), [['✓ 1 élément(s) ajouté(s) à vos données. Relisez-les', 'ok']]);
  assert.equal(await page.evaluate(() => document.getElementById('json-paste').value), '');
  assert.deepEqual(await page.evaluate(() => DB.ctr.map((c) => c.titre)), ['Bail', 'Maintenance']);
  await page.evaluate(() => {
    document.getElementById('json-paste').value = 'rien de lisible';
    window.__messages = [];
    document.getElementById('btn-json-verifier').click();
  });
  assert.deepEqual(await messages(page), [['Réponse illisible : aucun JSON lisible : collez toute la réponse de l’IA', 'err']]);
  await page.context().close();
});

test('CSV : octets de l’export des litiges, import d’un fichier Windows-1252', async () => {
  const page = await ouvrir();
  const f = await telecharger(page, () => document.getElementById('btn-export-lit-csv').click());
  assert.equal(f.nom, `litiges-${aujourdhui()}.csv`);
  assert.deepEqual([...f.octets.subarray(0, 3)], [0xEF, 0xBB, 0xBF]);
  assert.equal(f.octets.subarray(3).toString('utf8').split('\n')[1],
    '"LIT-0001";"Impayé";"ACME";"TJ Lyon";"";"12000";"Faible";"2026-01-15";"Actif";"";"BTP";"1";"";"";"";"";"";""');
  const latin = Buffer.from('Référence;Objet;Adversaire;Société\nLIT-0001;Impayé 2026;ACME;\nLTG-002;Été;Dupont;\n', 'latin1');
  await page.setInputFiles('#csv-file', { name: 'litiges.csv', mimeType: 'text/csv', buffer: latin });
  await page.waitForFunction(() => /ajouté/.test(document.getElementById('csv-result').textContent));
  assert.equal(await page.textContent('#csv-result'), '✓ 1 litige(s) ajouté(s), 1 mis à jour (même référence)');
  assert.deepEqual(await page.evaluate(() => DB.lit.map((l) => l.ref + ' ' + l.obj)), ['LIT-0001 Impayé 2026', 'LTG-002 Été']);
  await page.context().close();
});

test('fenêtre de détail : nom montré tel qu’écrit, copie de la fiche, fermeture', async () => {
  const page = await ouvrir(BASE, { permissions: ['clipboard-read', 'clipboard-write'] });
  await page.evaluate(() => showDetailModal('soc', 0));
  assert.equal((await page.locator('#detail-modal-bg h3').innerText()).trim(), 'A&B <i>x</i> "Q"');
  assert.equal(await page.locator('#detail-modal-bg h3 i').count(), 0);
  await page.evaluate(() => showDetailModal('lit', 0));
  assert.equal(await page.locator('#detail-modal-bg').count(), 1);
  await page.evaluate(() => showDetailModal('lit', 9));
  assert.equal(await page.locator('#detail-modal-bg h3').innerText(), 'LIT-0001 — Impayé');
  await page.locator('#detail-modal-bg button', { hasText: 'Copier la fiche' }).click();
  await page.locator('#detail-modal-bg button', { hasText: 'Copié !' }).waitFor();
  const copie = await page.evaluate(() => navigator.clipboard.readText());
  assert.ok(copie.startsWith('═══ FICHE LITIGE ═══\nRéférence : LIT-0001\n'));
  assert.ok(copie.endsWith('═══ CHRONOLOGIE (1 événements) ═══\n01/02/2026 | Audience | Renvoi'));
  await page.locator('#detail-modal-bg button', { hasText: 'Fermer' }).click();
  assert.equal(await page.locator('#detail-modal-bg').count(), 0);
  await page.context().close();
});

test('réinitialisation : deux confirmations, base et compteurs vides', async () => {
  const page = await ouvrir();
  const questions = [];
  page.removeAllListeners('dialog');
  page.on('dialog', (d) => { questions.push(d.message()); d.accept(); });
  await page.evaluate(() => document.getElementById('btn-reset-all').click());
  assert.deepEqual(questions, ['Réinitialiser TOUTES les données ? Cette action est irréversible.', 'Confirmez-vous la reinitialisation complete ?']);
  // Les quatre registres sont vides ; le journal ne peut garder que la ligne du message de la remise à zéro.
  const base = JSON.parse(await page.evaluate(() => localStorage.getItem('sjp-p1-data')));
  assert.deepEqual({ soc: base.soc, ctr: base.ctr, lit: base.lit, cons: base.cons }, { soc: [], ctr: [], lit: [], cons: [] });
  assert.deepEqual(Object.keys(base).filter((k) => !['soc', 'ctr', 'lit', 'cons', '_journal'].includes(k)), []);
  assert.deepEqual((base._journal || []).map((e) => e.desc), base._journal ? ['Données réinitialisées'] : []);
  assert.deepEqual(await messages(page), [['Données réinitialisées', 'err']]);
  // Les épingles du profil restent.
  assert.equal(await page.evaluate(() => localStorage.getItem('sjp-p1-pins')), '["LIT-0001"]');
  await page.context().close();
});

test('page autonome : les textes piégés restent du texte et la page s’ouvre seule avec ses données', async (t) => {
  const page = await ouvrir();
  const declarations = await page.evaluate(() => fetch('diligences/1-etat-et-profils.js').then((r) => r.text())
    .then((js) => /^const _PRELOAD_DB\s*=.*;/m.test(js) && /^const _PRELOAD_CNT\s*=.*;/m.test(js)));
  assert.ok(declarations, 'données préchargées déclarées');
  await page.evaluate(() => {
    DB.lit[0].obj = '</script><script>window.__piege=1</script>';
    DB.lit[0].adv = '<!--<script>';
    DB.lit[0].notes = "prix $& et $' \u2028 fin";
  });
  const f = await telecharger(page, () => document.getElementById('btn-export-html').click());
  assert.equal(f.nom, `diligences-${aujourdhui()}-autonome.html`);
  const html = f.octets.toString('utf8');
  assert.ok(!/<script\s+src=["'](?!data:)/i.test(html), 'aucun script externe');
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-autonome-'));
  const fichier = path.join(dossier, f.nom);
  fs.writeFileSync(fichier, f.octets);
  const seule = await nav.nouvellePage();
  await seule.goto('file://' + fichier);
  await seule.waitForFunction(() => typeof window.sjProfils?._PRELOAD_DB === 'object');
  assert.deepEqual(await seule.evaluate(() => [sjProfils._PRELOAD_DB.lit[0].obj, sjProfils._PRELOAD_DB.lit[0].adv, sjProfils._PRELOAD_DB.lit[0].notes, window.__piege]),
    ['</script><script>window.__piege=1</script>', '<!--<script>', "prix $& et $' \u2028 fin", undefined]);
  await seule.context().close();
  await page.context().close();
  fs.rmSync(dossier, { recursive: true, force: true });
});

test('listes : une suppression demandée une fois après plusieurs dessins, épingle, cartes, fenêtre d’une ligne', async (t) => {
  const base = { ...BASE, soc: [1, 2, 3, 4].map((n) => ({ ref: 'SOC-' + n, nom: 'S' + n, pays: 'France', stat: 'Active', tags: [] })) };
  const page = await ouvrir(base);
  assert.ok(await page.evaluate(() => typeof window.renderSoc === 'function' && typeof window.goPage === 'function'), 'listes des registres');
  const questions = [];
  page.removeAllListeners('dialog');
  page.on('dialog', (d) => { questions.push(d.message()); d.accept(); });
  for (const p of ['societes', 'contrats', 'societes', 'contrats', 'societes']) await page.evaluate((x) => goPage(x), p);
  await page.waitForSelector('#list-soc tr[data-idx="2"] [data-act="del"]');
  await page.evaluate(() => { for (let k = 0; k < 3; k++) renderSoc(); document.querySelector('#list-soc tr[data-idx="2"] [data-act="del"]').click(); });
  assert.deepEqual(questions, ['Supprimer ?']);
  assert.deepEqual(await page.evaluate(() => DB.soc.map((s) => s.ref)), ['SOC-1', 'SOC-2', 'SOC-4']);

  await page.evaluate(() => goPage('litiges'));
  await page.waitForSelector('#list-lit [data-act="pin"]');
  await page.evaluate(() => document.querySelector('#list-lit [data-act="pin"]').click());
  assert.equal(await page.evaluate(() => localStorage.getItem('sjp-p1-pins')), '[]');
  await page.evaluate(() => document.querySelector('#list-lit [data-act="pin"]').click());
  assert.equal(await page.evaluate(() => localStorage.getItem('sjp-p1-pins')), '["LIT-0001"]');

  await page.evaluate(() => document.getElementById('lit-v-crd').click());
  assert.deepEqual(await page.evaluate(() => [document.getElementById('lit-tbl-wrap').style.display, document.querySelectorAll('#lit-crd-wrap [data-card-reg="lit"]').length]), ['none', 1]);
  await page.evaluate(() => document.querySelector('#lit-crd-wrap [data-card-reg="lit"]').click());
  assert.equal(await page.locator('#detail-modal-bg h3').innerText(), 'LIT-0001 — Impayé');

  await page.evaluate(() => { document.getElementById('detail-modal-bg').remove(); goPage('contrats'); });
  await page.waitForSelector('#list-ctr tr[data-reg="ctr"]');
  await page.evaluate(() => document.querySelector('#list-ctr tr[data-reg="ctr"] td').click());
  await page.waitForSelector('.fm-pop');
  assert.match(await page.locator('.fm-pop').innerText(), /Contrat CTR-0001/);
  await page.context().close();
});
