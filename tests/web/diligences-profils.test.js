// Zezevovovo dans Chromium : écran des profils, pavé du code, pose d'un code depuis le formulaire,
// journal et notes rapides.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const BASE = { soc: [{ ref: 'SOC-1', nom: 'Alpha' }], ctr: [], lit: [{ ref: 'LIT-0001', obj: 'Impayé' }], cons: [] };

// Ouvre la page sur un stockage donné et attend que le choix du profil ait eu lieu.
async function ouvrir(depart = {}) {
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 860 } });
  page.on('dialog', (d) => d.accept());
  await page.addInitScript((valeurs) => {
    if (sessionStorage.getItem('essai-pose')) return;
    sessionStorage.setItem('essai-pose', '1');
    for (const [k, v] of Object.entries(valeurs)) localStorage.setItem(k, v);
  }, depart);
  await page.goto(nav.base + 'diligences.html');
  await page.waitForLoadState('load');
  // Le choix du profil est lancé par le démarrage de la page : on attend qu'il ait abouti (un second
  // pfInit lancé d'ici courrait contre le premier et pourrait réécrire la liste des profils après l'essai).
  await page.waitForFunction(() => window.sjProfils?._pfActive || document.getElementById('profile-screen').classList.contains('visible'),
    null, { timeout: 10000 });
  return page;
}

const lire = (page, k) => page.evaluate((cle) => localStorage.getItem(cle), k);

test('premier démarrage : « Profil 1 » ouvert, écran caché', async () => {
  const page = await ouvrir();
  const liste = JSON.parse(await lire(page, 'sj-profiles'));
  assert.equal(liste.length, 1);
  assert.deepEqual(liste[0], { id: liste[0].id, name: 'Profil 1', role: 'Juriste', color: '#2E7D52', pin: '' });
  assert.equal(await lire(page, 'sj-last-pf'), liste[0].id);
  assert.equal(await lire(page, `sjp-${liste[0].id}-cnt`), '{"s":1,"c":1,"l":1,"k":1}');
  assert.equal(await page.locator('#profile-screen.visible').count(), 0);
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('écran et pavé : mauvais code, bon code d\'une ancienne version converti, profil ouvert', async () => {
  const liste = [
    { id: 'p1', name: 'Alice Martin', role: 'Associée', color: '#8B5CF6', pin: 'hwcoy' },
    { id: 'p2', name: 'Bruno', role: '', color: '#DC2626', pin: '' },
  ];
  const page = await ouvrir({ 'sj-profiles': JSON.stringify(liste), 'sjp-p1-data': JSON.stringify(BASE) });
  assert.equal(await page.locator('#profile-screen.visible').count(), 1);
  assert.equal(await page.locator('#pf-grid .pf-card').count(), 3);
  assert.equal(await page.locator('#pf-grid .pf-card-add').count(), 1);
  assert.equal(await page.locator('#pf-grid .pf-lock').count(), 1);
  await page.locator('#pf-grid .pf-card', { hasText: 'Alice Martin' }).click();
  assert.equal(await page.locator('#pin-overlay.open').count(), 1);
  assert.equal(await page.locator('#pin-title').textContent(), 'Alice Martin');
  assert.equal(await page.locator('#pin-dots .pin-dot').count(), 4);
  await page.keyboard.type('1235');
  // Un code faux ne dit rien tant qu'il n'est pas validé : il peut être plus long.
  await page.waitForTimeout(400);
  assert.equal(await page.locator('#pin-err').textContent(), '');
  assert.equal(await page.locator('#pin-overlay.open').count(), 1);
  // Le message et les quatre points en erreur ensemble (ils s'effacent 600 ms après) : guettés dès
  // avant la validation.
  const erreur = page.waitForFunction(() => document.getElementById('pin-err').textContent === 'PIN incorrect' &&
    document.querySelectorAll('#pin-dots .pin-dot.err').length === 4, null, { polling: 'raf' });
  await page.keyboard.press('Enter');
  await erreur;
  await page.waitForFunction(() => !document.querySelector('#pin-dots .pin-dot.on'), null, { timeout: 2000 });
  // Le bon code, au pavé cette fois.
  for (const k of '1234') await page.locator(`#pin-overlay .pin-k[data-k="${k}"]`).click();
  await page.waitForFunction(() => window.sjProfils?._pfActive === 'p1', null, { timeout: 10000 });
  assert.equal(await page.locator('#pin-overlay.open').count(), 0);
  assert.equal(await page.locator('#profile-screen.visible').count(), 0);
  const p1 = JSON.parse(await lire(page, 'sj-profiles'))[0];
  assert.equal(p1.pin, 'aes');
  assert.equal('long' in p1.chiffre, false);
  assert.equal(JSON.parse(await lire(page, 'sjp-p1-data')).enc, 1);
  assert.equal(await page.evaluate(() => DB.lit[0].ref), 'LIT-0001');
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('pavé : six chiffres vérifiés seuls, Échap ferme, le code redemandé pour le profil ouvert', async () => {
  const page = await ouvrir({ 'sj-profiles': JSON.stringify([{ id: 'p1', name: 'A', role: '', color: '#2E7D52', pin: '' }]),
    'sjp-p1-data': JSON.stringify(BASE) });
  // Pose du code depuis le formulaire du profil ouvert.
  // Le champ du code choisi aussitôt l'ouverture garde le focus : celui donné au nom un peu plus
  // tard ne le lui prend pas.
  await page.clock.install();
  await page.evaluate(() => { pfModalOpen(pfAll()[0]); document.getElementById('pf-m-pin').focus(); });
  assert.equal(await page.locator('#pf-modal-bg.open').count(), 1);
  // Le nom serait servi 100 ms après l'ouverture : l'horloge de l'essai passe ce délai.
  await page.clock.runFor(100);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'pf-m-pin');
  assert.equal(await page.locator('#pf-m-pin').getAttribute('placeholder'), 'Laisser vide = pas de code');
  await page.locator('#pf-m-pin').fill('123456');
  await page.locator('#pf-m-ok').click();
  await page.waitForFunction(() => !document.getElementById('pf-modal-bg').classList.contains('open'), null, { timeout: 10000 });
  const p = JSON.parse(await lire(page, 'sj-profiles'))[0];
  assert.equal(p.pin, 'aes');
  assert.equal('long' in p.chiffre, false);  // rien ne dit la longueur du code
  // Une modification du profil protégé est écrite chiffrée.
  await page.evaluate(() => { DB.soc.push({ ref: 'SOC-2', nom: 'Bêta' }); persist(); return sjEcriture; });
  assert.equal(JSON.parse(await lire(page, 'sjp-p1-data')).enc, 1);
  await page.evaluate(() => pfShowScreen());
  await page.locator('#pf-grid .pf-card', { hasText: 'A' }).first().click();
  assert.equal(await page.locator('#pin-dots .pin-dot').count(), 4);  // quatre points, quelle que soit la longueur
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#pin-overlay.open').count(), 0);
  await page.locator('#pf-grid .pf-card').first().click();
  await page.keyboard.type('123456');
  await page.waitForFunction(() => !document.getElementById('profile-screen').classList.contains('visible'), null, { timeout: 10000 });
  assert.deepEqual(await page.evaluate(() => DB.soc.map((s) => s.ref)), ['SOC-1', 'SOC-2']);
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('suppression d\'un profil protégé : le code d\'abord, puis la confirmation', async () => {
  const liste = [
    { id: 'p1', name: 'A', role: '', color: '#2E7D52', pin: 'hwcoy' },
    { id: 'p2', name: 'B', role: '', color: '#2E7D52', pin: '' },
  ];
  const page = await ouvrir({ 'sj-profiles': JSON.stringify(liste), 'sjp-p1-data': JSON.stringify(BASE), 'sjp-p1-cnt': '{}' });
  const confirmations = [];
  page.removeAllListeners('dialog');
  page.on('dialog', (d) => { confirmations.push(d.message()); d.accept(); });
  await page.locator('#pf-grid .pf-card').first().locator('.pf-del').click();
  assert.equal(await page.locator('#pin-sub').textContent(), 'Entrez le PIN pour supprimer');
  await page.keyboard.type('1234');
  await page.waitForFunction(() => pfAll().length === 1, null, { timeout: 10000 });
  assert.deepEqual(confirmations, ['Supprimer le profil "A" et toutes ses données ?']);
  assert.equal(await lire(page, 'sjp-p1-data'), null);
  assert.equal(await lire(page, 'sjp-p1-cnt'), null);
  assert.equal(await page.locator('#pf-grid .pf-del').count(), 0);
  await page.context().close();
});

test('journal et notes : note liée, journal dessiné, balisage importé jamais exécuté', async () => {
  const base = { ...BASE, _journal: [{ type: 'edit', icon: '<img src=x onerror="window.__x=1">', title: 'Modification', desc: 'Contrat mis à jour', time: '2026-12-16T09:00:00.000Z' }] };
  const page = await ouvrir({ 'sj-profiles': JSON.stringify([{ id: 'p1', name: 'A', role: '', color: '#2E7D52', pin: '' }]),
    'sjp-p1-data': JSON.stringify(base) });
  await page.locator('#fab-note').click();
  assert.equal(await page.locator('#note-panel.open').count(), 1);
  await page.locator('#fab-note').click();
  await page.locator('#fab-note').click();
  assert.equal(await page.locator('#note-link optgroup[label="Litiges"]').count(), 1);
  await page.locator('#note-text').fill('Relancer le greffe');
  await page.locator('#note-link').selectOption('lit:LIT-0001');
  await page.locator('#note-save').click();
  const stockee = JSON.parse(await lire(page, 'sjp-p1-data'));
  assert.equal(stockee._notes[0].linkRef, 'lit:LIT-0001');
  assert.equal(stockee._notes[0].link, 'LIT-0001 — Impayé');
  assert.equal(stockee._journal.at(-1).title, 'Note ajoutée');
  assert.match(await page.locator('#note-recent .note-item').first().textContent(), /Relancer le greffe/);
  // Le libellé du lien ouvre le dossier du litige nommé.
  await page.evaluate(() => { window.__ouvert = null; window.openTimeline = (i) => { window.__ouvert = i; }; });
  await page.locator('#note-recent .note-ouvrir').first().click();
  await page.waitForFunction(() => window.__ouvert === 0);
  assert.equal(await page.locator('#page-litiges.active').count(), 1);
  assert.equal(await page.locator('#note-panel.open').count(), 0);
  await page.evaluate(() => { document.querySelectorAll('.page').forEach((p) => p.classList.remove('active')); document.getElementById('page-journal').classList.add('active'); renderJournal(); });
  assert.equal(await page.locator('#journal-list .journal-entry').count(), 2);
  await page.locator('#journal-filter').selectOption('note');
  assert.equal(await page.locator('#journal-list .journal-entry').count(), 1);
  await page.locator('#journal-filter').selectOption('');
  await page.locator('#journal-search').fill('contrat');
  assert.equal(await page.locator('#journal-list .journal-entry').count(), 1);
  assert.equal(await page.evaluate(() => window.__x), undefined);
  await page.locator('#journal-clear').click();
  assert.equal(JSON.parse(await lire(page, 'sjp-p1-data'))._journal.length, 0);
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('liste des profils illisible : texte gardé à part, profils retrouvés d’après leurs données, l’utilisateur prévenu', async () => {
  const brut = '[{"id":"p1","name":"Alice","pin":""},{"id":"p2"';
  const enveloppe = JSON.stringify({ enc: 1, iv: 'AAAA', ct: 'BBBB' });
  const alertes = [];
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 860 } });
  page.on('dialog', (d) => { alertes.push(d.message()); d.accept(); });
  await page.addInitScript(([liste, base, env]) => {
    if (sessionStorage.getItem('essai-pose')) return;
    sessionStorage.setItem('essai-pose', '1');
    localStorage.setItem('sj-profiles', liste);
    localStorage.setItem('sjp-p1-data', base);
    localStorage.setItem('sjp-p2-data', env);
  }, [brut, JSON.stringify(BASE), enveloppe]);
  await page.goto(nav.base + 'diligences.html');
  await page.waitForLoadState('load');
  await page.waitForFunction(() => window.sjProfils?._pfActive === 'p1');
  assert.equal(await lire(page, 'sj-profiles-corrompu'), brut);
  const liste = JSON.parse(await lire(page, 'sj-profiles'));
  assert.deepEqual(liste.map((p) => [p.id, p.name]), [['p1', 'Profil retrouvé 1']]);
  // Les dossiers du profil retrouvé sont là, et la base chiffrée est restée telle quelle.
  assert.equal(await page.evaluate(() => window.DB.lit[0].obj), 'Impayé');
  assert.equal(await lire(page, 'sjp-p2-data'), enveloppe);
  assert.equal(alertes.length, 1);
  assert.match(alertes[0], /^La liste des profils était illisible : son texte est gardé à part, sous la clé « sj-profiles-corrompu »\./);
  assert.match(alertes[0], /1 profil\(s\) retrouvé\(s\).*1 profil\(s\) protégé\(s\) par un code ne peuvent être retrouvés ainsi/s);
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('deux onglets : chacun voit ce que l’autre enregistre, et aucun n’efface la fiche de l’autre', async () => {
  const liste = [{ id: 'p1', name: 'A', role: '', color: '#2E7D52', pin: '' }];
  const a = await ouvrir({ 'sj-profiles': JSON.stringify(liste), 'sjp-p1-data': JSON.stringify(BASE) });
  const b = await a.context().newPage();
  const alertesB = [];
  b.on('dialog', (d) => { alertesB.push(d.message()); d.accept(); });
  await b.goto(nav.base + 'diligences.html');
  await b.waitForFunction(() => window.sjProfils?._pfActive === 'p1');
  const refs = (page, r) => page.evaluate((reg) => window.DB[reg].map((x) => x.ref), r);
  // Chaque onglet lit le stockage tel que lui le voit : l'écriture de l'autre lui parvient un peu après.
  const stockees = async (page, r) => JSON.parse(await lire(page, 'sjp-p1-data'))[r].map((x) => x.ref);
  // Un litige créé dans A apparaît dans B ; un contrat créé ensuite dans B garde le litige de A.
  await a.evaluate(() => { window.DB.lit.push({ ref: 'LIT-0002', obj: 'Créé dans A', events: [] }); window.persist(); });
  await b.waitForFunction(() => window.DB.lit.length === 2);
  await b.evaluate(() => { window.DB.ctr.push({ ref: 'CTR-0001', titre: 'Créé dans B' }); window.persist(); });
  assert.deepEqual([await stockees(b, 'lit'), await stockees(b, 'ctr')], [['LIT-0001', 'LIT-0002'], ['CTR-0001']]);
  await a.waitForFunction(() => window.DB.ctr.length === 1);
  // B a un formulaire ouvert quand A enregistre : l'enregistrement de B est refusé, dit, puis B relit.
  await b.evaluate(() => openM('m-ctr'));
  await a.evaluate(() => { window.DB.lit.push({ ref: 'LIT-0003', obj: 'Encore A', events: [] }); window.persist(); });
  await b.waitForFunction(() => (localStorage.getItem('sjp-p1-data') || '').includes('LIT-0003'));
  const ok = await b.evaluate(() => { window.DB.ctr.push({ ref: 'CTR-0002', titre: 'Par-dessus' }); return window.persist(); });
  assert.equal(ok, false);
  assert.deepEqual(await stockees(b, 'lit'), ['LIT-0001', 'LIT-0002', 'LIT-0003']);
  assert.deepEqual(await stockees(b, 'ctr'), ['CTR-0001']);
  assert.equal(alertesB.length, 1);
  assert.match(alertesB[0], /^Ce profil a été modifié dans un autre onglet : votre dernière modification n'a pas été enregistrée ici/);
  await b.waitForFunction(() => window.DB.lit.length === 3);
  assert.deepEqual(await refs(b, 'ctr'), ['CTR-0001']);
  // Relue, la base de B s'enregistre de nouveau.
  await b.evaluate(() => closeM('m-ctr'));
  assert.equal(await b.evaluate(() => { window.DB.ctr.push({ ref: 'CTR-0002', titre: 'Après relecture' }); return window.persist(); }), true);
  assert.deepEqual(await stockees(b, 'ctr'), ['CTR-0001', 'CTR-0002']);
  assert.deepEqual(await stockees(b, 'lit'), ['LIT-0001', 'LIT-0002', 'LIT-0003']);
  assert.equal(a.erreurs, undefined);
  assert.equal(b.erreurs, undefined);
  await a.context().close();
});
