// Registres de Zezevovovo dans Chromium : formulaires, listes, tri, épingles, recherche.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { if (nav) await nav.fermer(); });

const PROFIL = { id: 'p1', name: 'Essai', role: 'Juriste', color: '#2E7D52', pin: '' };
const vide = () => ({ soc: [], ctr: [], lit: [], cons: [] });

// Ouvre Zezevovovo sur un profil unique dont la base est `db` (semée une seule fois par contexte,
// pour qu'un rechargement relise ce que la page a écrit).
async function ouvrir(db = vide(), extra = {}) {
  const page = await nav.nouvellePage();
  await page.clock.setFixedTime(new Date('2026-03-02T10:00:00'));
  const base = { ...vide(), ...db };
  const cnt = { s: base.soc.length + 1, c: base.ctr.length + 1, l: base.lit.length + 1, k: base.cons.length + 1 };
  const semis = { 'sj-profiles': JSON.stringify([PROFIL]), 'sjp-p1-data': JSON.stringify(base),
    'sjp-p1-cnt': JSON.stringify(cnt), ...extra };
  await page.addInitScript((s) => {
    if (sessionStorage.getItem('seme')) return;
    sessionStorage.setItem('seme', '1');
    localStorage.clear();
    for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v);
  }, semis);
  page.dialogues = [];
  page.on('dialog', (d) => { page.dialogues.push(d.message()); d.accept(); });
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => window.sjProfils?._pfActive === 'p1');
  return page;
}

const stocke = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('sjp-p1-data')));
// Montre une page et attend que sa liste remplace les lignes d'attente.
async function aller(page, p) {
  await page.evaluate((x) => goPage(x), p);
  await page.waitForFunction((x) => {
    const s = document.getElementById('page-' + x);
    return s && s.classList.contains('active') && !s.querySelector('.skel');
  }, p);
  await page.waitForTimeout(150);
}
const texteListe = (page, id) => page.$$eval(`#${id} tr`, (trs) => trs.map((tr) => tr.textContent.replace(/\s+/g, ' ').trim()));
// Le texte de la ligne « Afficher … de plus » sous `sel`, ou null sans elle.
const texteSuite = (page, sel) => page.$eval(sel, (e) => e.textContent.replace(/\s+/g, ' ').trim()).catch(() => null);
// Les références des lignes montrées, dans l'ordre de la liste.
const refsListe = (page, id) => page.$$eval(`#${id} tr[data-reg]`, (trs) => trs.map((tr) => DB[tr.dataset.reg][+tr.dataset.idx].ref));

test('sociétés : création, pays vide → France, nom requis, valeur importée gardée à l\'édition', async () => {
  const page = await ouvrir({ soc: [{ ref: 'SOC-1', nom: 'Importée', forme: 'SASU', pays: 'Belgique', stat: 'Active', notes: 'du fichier', tags: [] }] });
  await aller(page, 'societes');
  await page.click('#btn-new-soc');
  await page.fill('#s-pays', '');
  const avant = await page.evaluate(() => localStorage.getItem('sjp-p1-data'));
  await page.click('#btn-soc-save');
  assert.deepEqual(page.dialogues, ['Nom requis']);
  assert.ok(await page.$eval('#m-soc', (m) => m.classList.contains('open')));
  assert.equal(await page.evaluate(() => localStorage.getItem('sjp-p1-data')), avant);

  await page.fill('#s-nom', '  ACME <b>&</b> fils ');
  await page.fill('#s-ti', 'client, grand compte');
  await page.press('#s-ti', 'Enter');
  await page.fill('#s-ti', 'client');
  await page.press('#s-ti', ',');
  await page.click('#btn-soc-save');
  const db = await stocke(page);
  assert.deepEqual(db.soc[1], { ref: 'SOC-2', nom: 'ACME <b>&</b> fils', forme: 'SAS', siren: '', pays: 'France', adresse: '',
    capital: '', stat: 'Active', tags: ['client grand compte', 'client'] });
  assert.match(await page.textContent('#toast'), /Société créée/);
  assert.equal(await page.$$eval('#list-soc b', (b) => b.length), 0, 'le nom est affiché tel quel');

  await page.evaluate(() => editSoc(0));
  assert.equal(await page.inputValue('#s-forme'), 'SASU');
  await page.fill('#s-adresse', '1 rue de la Loi');
  await page.click('#btn-soc-save');
  const apres = (await stocke(page)).soc[0];
  assert.equal(apres.forme, 'SASU');
  assert.equal(apres.notes, 'du fichier');
  assert.equal(apres.adresse, '1 rue de la Loi');
  assert.match(await page.textContent('#toast'), /Société mise à jour/);
  assert.deepEqual(page.erreurs || [], []);
});

test('sociétés : filtres, puces d\'étiquettes et réinitialisation', async () => {
  const page = await ouvrir({ soc: [
    { ref: 'SOC-1', nom: 'Alpha', forme: 'SAS', pays: 'France', stat: 'Active', tags: ['client'] },
    { ref: 'SOC-2', nom: 'Beta', forme: 'SNC', pays: 'Belgique', stat: 'Dissoute', tags: ['filiale', 'client'] },
    { ref: 'SOC-3', nom: 'Gamma', forme: 'SARL', pays: 'France', stat: 'Active', tags: [] },
  ] });
  await aller(page, 'societes');
  assert.deepEqual(await page.$$eval('#filter-soc-pays option', (o) => o.map((x) => x.value)), ['', 'Belgique', 'France']);
  await page.selectOption('#filter-soc-forme', 'SNC');
  assert.deepEqual(await refsListe(page, 'list-soc'), ['SOC-2']);
  await page.selectOption('#filter-soc-forme', '');
  await page.click('#tag-filters-soc [data-tag-i="0"]');
  assert.deepEqual(await refsListe(page, 'list-soc'), ['SOC-1', 'SOC-2']);
  await page.fill('#search-soc', 'ref');
  assert.equal((await texteListe(page, 'list-soc')).length, 2, 'les noms de champs font partie du texte cherché');
  await page.fill('#search-soc', 'zzz');
  assert.deepEqual(await texteListe(page, 'list-soc'), ['Aucune société trouvée']);
  await page.click('#fadv-soc-reset');
  assert.equal((await texteListe(page, 'list-soc')).length, 3);
  assert.equal(await page.inputValue('#search-soc'), '');
});

test('contrats : tri sur la fin (sans fin en dernier), ordre gardé à l\'enregistrement, ligne de préavis', async () => {
  const page = await ouvrir({ ctr: [
    { ref: 'CTR-0001', titre: 'Sans fin', type: 'NDA', stat: 'En cours', tags: [] },
    { ref: 'CTR-0002', titre: 'Bail', type: 'Bail commercial', fin: '2026-04-30', preavis: '2', preavis_unite: 'mois', stat: 'En cours', tags: [] },
    { ref: 'CTR-0003', titre: 'Achat', type: 'Fourniture', fin: '2026-03-05', stat: 'En cours', tags: [] },
  ], lit: [{ ref: 'LIT-0001', obj: 'Loyers', ctr: 'CTR-0002', events: [] }] });
  await aller(page, 'contrats');
  await page.evaluate(() => { sortState.ctr = { col: 'fin', dir: 1 }; renderCtr(); });
  let lignes = await texteListe(page, 'list-ctr');
  assert.deepEqual(await refsListe(page, 'list-ctr'), ['CTR-0003', 'CTR-0002', 'CTR-0001']);
  assert.match(lignes[1], /dénoncer avant le 28\/02\/2026/);
  assert.match(lignes[1], /LIT-0001/);
  await page.evaluate(() => { sortState.ctr = { col: 'fin', dir: -1 }; renderCtr(); });
  assert.deepEqual(await refsListe(page, 'list-ctr'), ['CTR-0001', 'CTR-0002', 'CTR-0003']);

  await page.click('#btn-new-ctr');
  await page.fill('#c-titre', 'Nouveau');
  await page.click('#btn-ctr-save');
  // Le registre trié est l'ordre enregistré : le contrat sans fin se range avec les autres sans fin.
  assert.deepEqual(await page.evaluate(() => DB.ctr.map((c) => c.ref)), ['CTR-0001', 'CTR-0004', 'CTR-0002', 'CTR-0003']);
  const db = await stocke(page);
  assert.deepEqual(db.ctr.find((c) => c.ref === 'CTR-0004'), { ref: 'CTR-0004', titre: 'Nouveau', type: 'Fourniture', partie: '', soc: '', debut: '', fin: '',
    preavis: '', preavis_unite: 'jours', tacite: false, val: '', stat: 'En cours', notes: '', tags: [] });
  assert.match(await page.textContent('#toast'), /Contrat créé/);
});

test('litiges : épinglés d\'abord, tri du risque en nombres, montant illisible non affiché', async () => {
  const page = await ouvrir({ lit: [
    { ref: 'LIT-0001', obj: 'Alpha', risque: '10000', niv: 'Faible', stat: 'Actif', events: [] },
    { ref: 'LIT-0002', obj: 'Zoulou', risque: '900', niv: 'Modere', stat: 'Actif', events: [] },
    { ref: 'LIT-0003', obj: 'Yankee', risque: '', niv: 'Eleve', stat: 'Actif', events: [] },
    { ref: 'LIT-0004', obj: 'Bravo', risque: 'abc', niv: 'Critique', stat: 'Actif', events: [] },
  ] }, { 'sjp-p1-pins': JSON.stringify(['LIT-0003', 'LIT-0002']) });
  await aller(page, 'litiges');
  await page.evaluate(() => { sortState.lit = { col: 'obj', dir: 1 }; renderLit(); });
  const refs = () => refsListe(page, 'list-lit');
  assert.deepEqual(await refs(), ['LIT-0003', 'LIT-0002', 'LIT-0001', 'LIT-0004']);
  await page.evaluate(() => { sortState.lit = { col: 'risque', dir: 1 }; renderLit(); });
  // Sans montant ou illisible : 0 ; les égaux gardent l'ordre laissé par le tri précédent.
  assert.deepEqual(await page.evaluate(() => DB.lit.map((l) => l.ref)), ['LIT-0004', 'LIT-0003', 'LIT-0002', 'LIT-0001']);
  assert.deepEqual(await refs(), ['LIT-0003', 'LIT-0002', 'LIT-0004', 'LIT-0001']);
  assert.match(await page.textContent('#list-lit tr[data-idx="3"]'), /10\u00a0000 €/);
  const bravo = await page.textContent('#list-lit tr[data-idx="0"]');
  assert.doesNotMatch(bravo, /€/);
  assert.match(bravo, /‼ Critique/);
});

test('litiges : un long registre dessine ses premières lignes, la suite à la demande ; tri, recherche et enregistrement sur tout le registre', async () => {
  const lit = Array.from({ length: 250 }, (_, i) => ({ ref: 'LIT-' + String(i + 1).padStart(4, '0'), obj: 'Dossier ' + (i + 1),
    niv: 'Faible', stat: i === 230 ? 'En appel' : 'Actif', events: [] }));
  const page = await ouvrir({ lit });
  await aller(page, 'litiges');
  const refs = () => refsListe(page, 'list-lit');
  const suite = () => texteSuite(page, '#list-lit tr.reg-plus');
  assert.equal((await refs()).length, 50);
  assert.equal(await suite(), 'Afficher 50 litiges de plus 50 sur 250 affichés');
  // Une largeur posée à la main avant la suite.
  await page.waitForFunction(() => document.querySelectorAll('#tbl-lit .col-resize-h').length > 0);
  const boite = await page.locator('#tbl-lit .col-resize-h').first().boundingBox();
  await page.mouse.move(boite.x + 4, boite.y + 4);
  await page.mouse.down();
  await page.mouse.move(boite.x + 34, boite.y + 4, { steps: 3 });
  await page.mouse.up();
  const largeurs = () => page.$$eval('#tbl-lit thead th', (ths) => ths.map((th) => th.style.width));
  const posees = await largeurs();
  await page.evaluate(() => { document.querySelector('#list-lit tr[data-reg]').temoin = true; });
  await page.click('#list-lit [data-plus="lit"]');
  assert.equal((await refs()).length, 100);
  assert.equal(await page.evaluate(() => document.activeElement.closest('tr').dataset.idx), '50', 'le focus sur la première ligne nouvelle');
  // La suite s'ajoute sous les lignes déjà là, sans les refaire ni remesurer les colonnes.
  await page.waitForTimeout(200);
  assert.equal(await page.evaluate(() => document.querySelector('#list-lit tr[data-reg]').temoin), true);
  assert.deepEqual(await largeurs(), posees);
  assert.equal(await suite(), 'Afficher 50 litiges de plus 100 sur 250 affichés');
  for (const n of [150, 200, 250]) {
    await page.click('#list-lit [data-plus="lit"]');
    assert.equal((await refs()).length, n);
  }
  assert.equal(await suite(), null);
  assert.deepEqual(await refs(), lit.map((l) => l.ref), 'chaque litige une fois, dans l\'ordre');
  // La page rouverte repart des premières lignes.
  await aller(page, 'contrats');
  await aller(page, 'litiges');
  assert.equal((await refs()).length, 50);
  // Un autre tri repart des premières lignes, triées sur tout le registre.
  await page.evaluate(() => { sortState.lit = { col: 'ref', dir: -1 }; renderLit(); });
  assert.deepEqual((await refs()).slice(0, 2), ['LIT-0250', 'LIT-0249']);
  assert.equal((await refs()).length, 50);
  // Recherche et filtre voient les lignes non dessinées.
  await page.fill('#search-lit', 'Dossier 7');
  assert.deepEqual((await refs()).sort(), ['LIT-0007', 'LIT-0070', 'LIT-0071', 'LIT-0072', 'LIT-0073', 'LIT-0074', 'LIT-0075', 'LIT-0076', 'LIT-0077', 'LIT-0078', 'LIT-0079'].sort());
  await page.fill('#search-lit', 'introuvable');
  assert.deepEqual(await texteListe(page, 'list-lit'), ['Aucun litige à afficher. Ouvrez-en un avec « + Nouveau litige », ou modifiez vos filtres.']);
  await page.fill('#search-lit', '');
  await page.selectOption('#filter-lit-stat', 'En appel');
  assert.deepEqual(await refs(), ['LIT-0231']);
  await page.selectOption('#filter-lit-stat', '');
  // Le litige qu'on vient d'enregistrer reste dessiné, même loin dans le registre.
  await page.evaluate(() => { sortState.lit = { col: null, dir: 1 }; renderLit(); });
  await page.evaluate(() => editLit(240));
  await page.fill('#l-obj', 'Dossier modifié');
  await page.click('#btn-lit-save');
  assert.ok((await refs()).includes('LIT-0241'));
  assert.match(await page.textContent('#list-lit tr[data-idx="240"]'), /Dossier modifié/);
});

test('contrats : un long registre dessine ses premières lignes, la suite à la demande ; la fiche enregistrée ou copiée reste dessinée', async () => {
  const ctr = Array.from({ length: 250 }, (_, i) => ({ ref: 'CTR-' + String(i + 1).padStart(4, '0'), titre: 'Contrat ' + (i + 1),
    type: 'Prestation', stat: i === 230 ? 'Résilié' : 'En cours', tags: [] }));
  const page = await ouvrir({ ctr });
  await aller(page, 'contrats');
  const refs = () => refsListe(page, 'list-ctr');
  const suite = () => texteSuite(page, '#list-ctr tr.reg-plus');
  assert.equal((await refs()).length, 50);
  assert.equal(await suite(), 'Afficher 50 contrats de plus 50 sur 250 affichés');
  await page.click('#list-ctr [data-plus="ctr"]');
  assert.equal((await refs()).length, 100);
  assert.equal(await page.evaluate(() => document.activeElement.closest('tr').dataset.idx), '50', 'le focus sur la première ligne nouvelle');
  // La recherche voit les lignes non dessinées, et repart des premières lignes quand elle s'efface.
  await page.fill('#search-ctr', 'Contrat 24');
  assert.deepEqual((await refs()).sort(), ['CTR-0024', 'CTR-0240', 'CTR-0241', 'CTR-0242', 'CTR-0243', 'CTR-0244', 'CTR-0245', 'CTR-0246', 'CTR-0247', 'CTR-0248', 'CTR-0249']);
  await page.fill('#search-ctr', '');
  assert.equal((await refs()).length, 50);
  // Le contrat qu'on vient d'enregistrer, et la copie ajoutée en fin de registre, restent dessinés.
  await page.evaluate(() => editCtr(240));
  await page.fill('#c-titre', 'Contrat modifié');
  await page.click('#btn-ctr-save');
  assert.match(await page.textContent('#list-ctr tr[data-idx="240"]'), /Contrat modifié/);
  await page.evaluate(() => dupCtr(10));
  assert.ok((await refs()).includes('CTR-0251'));
  assert.equal(await suite(), null);
});

test('colonnes : largeurs lues sur le contenu, poignées, une largeur posée à la main dure jusqu\'au changement des lignes', async () => {
  const lit = [
    { ref: 'LIT-0001', obj: 'Court', adv: 'Société anonyme des très longues raisons sociales réunies en une seule', niv: 'Faible', stat: 'Actif', events: [] },
    { ref: 'LIT-0002', obj: 'Bref', adv: 'X', niv: 'Faible', stat: 'Actif', events: [] },
  ];
  const page = await ouvrir({ lit });
  // Les lignes d'attente ne fixent aucune largeur.
  const enAttente = await page.evaluate(() => {
    goPage('litiges');
    initColResize();
    const t = document.getElementById('tbl-lit');
    return [t.offsetWidth > 0, !!t.querySelector('tbody .skel'), t.style.tableLayout, t.querySelectorAll('.col-resize-h').length];
  });
  assert.deepEqual(enAttente, [true, true, '', 0]);
  await aller(page, 'litiges');
  const nPoignees = () => page.$$eval('#tbl-lit .col-resize-h', (h) => h.length);
  const nColonnes = await page.$$eval('#tbl-lit thead th', (ths) => ths.length);
  await page.waitForFunction((n) => document.querySelectorAll('#tbl-lit .col-resize-h').length === n, nColonnes - 1);
  // Largeurs posées, comparées à celles d'une copie du tableau laissée en disposition automatique.
  const etat = () => page.evaluate(() => {
    const t = document.getElementById('tbl-lit');
    const copie = t.cloneNode(true);
    copie.removeAttribute('id');
    copie.style.tableLayout = '';
    copie.querySelectorAll('th').forEach((th) => { th.style.width = ''; });
    t.after(copie);
    const auto = Array.from(copie.querySelectorAll('thead th'), (th) => Math.round(th.getBoundingClientRect().width));
    copie.remove();
    return { disposition: t.style.tableLayout, posees: Array.from(t.querySelectorAll('thead th'), (th) => Math.round(parseFloat(th.style.width))), auto };
  });
  const avant = await etat();
  assert.equal(avant.disposition, 'fixed');
  assert.deepEqual(avant.posees, avant.auto);
  // Glisser la première poignée de 30 px : la colonne s'élargit, sa voisine cède autant.
  const boite = await page.locator('#tbl-lit .col-resize-h').first().boundingBox();
  await page.mouse.move(boite.x + boite.width / 2, boite.y + boite.height / 2);
  await page.mouse.down();
  await page.mouse.move(boite.x + boite.width / 2 + 30, boite.y + boite.height / 2, { steps: 3 });
  await page.mouse.up();
  const glisse = (await etat()).posees;
  assert.deepEqual([glisse[0] - avant.posees[0], glisse[1] - avant.posees[1]], [30, -30]);
  // Les lignes changent : les largeurs sont relues sur le nouveau contenu, la main est oubliée.
  await page.fill('#search-lit', 'Bref');
  await page.waitForFunction(() => document.querySelectorAll('#list-lit tr[data-reg]').length === 1);
  await page.waitForTimeout(200);
  const apres = await etat();
  assert.deepEqual(apres.posees, apres.auto);
  assert.notDeepEqual(apres.posees, avant.posees, 'la colonne de l\'adversaire rétrécit sans la longue raison sociale');
  assert.equal(await nPoignees(), nColonnes - 1);
});

test('litiges en cartes : les premières cartes, la suite à la demande ; une recherche repart du début, une fiche modifiée garde sa place', async () => {
  const lit = Array.from({ length: 250 }, (_, i) => ({ ref: 'LIT-' + String(i + 1).padStart(4, '0'), obj: 'Dossier ' + (i + 1),
    niv: 'Faible', stat: 'Actif', events: [] }));
  const page = await ouvrir({ lit });
  await aller(page, 'litiges');
  await page.click('#lit-v-crd');
  const cartes = () => page.$$eval('#lit-crd-wrap [data-card-reg="lit"]', (c) => c.map((x) => DB.lit[+x.dataset.idx].ref));
  const suite = () => texteSuite(page, '#lit-crd-wrap .ech-cartes-plus');
  assert.equal((await cartes()).length, 100);
  assert.equal(await suite(), 'Afficher 100 litiges de plus 100 sur 250 affichés');
  await page.evaluate(() => { document.querySelector('#lit-crd-wrap [data-card-reg]').temoin = true; });
  await page.click('#lit-crd-wrap [data-plus-cartes="lit"]');
  assert.equal((await cartes()).length, 200);
  assert.equal(await page.evaluate(() => DB.lit[+document.activeElement.dataset.idx].ref), 'LIT-0101', 'le focus sur la première carte nouvelle');
  assert.equal(await page.evaluate(() => document.querySelector('#lit-crd-wrap [data-card-reg]').temoin), true, 'les cartes déjà là restent');
  assert.equal(await suite(), 'Afficher 50 litiges de plus 200 sur 250 affichés');
  // Redessinée sans autre changement (une fiche enregistrée), la vue garde ses cartes.
  await page.evaluate(() => { DB.lit[150].obj = 'Dossier renommé'; renderLit(); });
  assert.equal((await cartes()).length, 200);
  assert.match(await page.textContent('#lit-crd-wrap [data-idx="150"]'), /Dossier renommé/);
  await page.click('#lit-crd-wrap [data-plus-cartes="lit"]');
  assert.equal((await cartes()).length, 250);
  assert.equal(await suite(), null);
  // La recherche porte sur tout le registre, et repart des premières cartes quand elle s'efface.
  await page.fill('#search-lit', 'Dossier 24');
  assert.deepEqual((await cartes()).sort(), ['LIT-0024', 'LIT-0240', 'LIT-0241', 'LIT-0242', 'LIT-0243', 'LIT-0244', 'LIT-0245', 'LIT-0246', 'LIT-0247', 'LIT-0248', 'LIT-0249']);
  await page.fill('#search-lit', '');
  assert.equal((await cartes()).length, 100);
  // Une carte ouvre toujours la fiche de son litige.
  await page.click('#lit-crd-wrap [data-idx="42"]');
  await page.waitForFunction(() => document.getElementById('detail-modal-bg'));
  assert.match(await page.textContent('#detail-modal-bg'), /Dossier 43/);
});

test('litiges : bloc « Plus de détails », enregistrement, retour au dossier ouvert', async () => {
  const page = await ouvrir({ lit: [
    { ref: 'LIT-0001', obj: 'Alpha', jur: 'TJ Lyon', niv: 'Faible', stat: 'Actif', events: [] },
    { ref: 'LIT-0002', obj: 'Bravo', rg: '24/001', niv: 'Faible', stat: 'Actif', events: [], expert: 'M. X' },
    { ref: 'LIT-0003', obj: 'Charlie', risque: '0', niv: 'Faible', stat: 'Actif', events: [] },
  ] });
  await aller(page, 'litiges');
  const ouvert = () => page.$eval('#l-details', (d) => d.open);
  for (const [i, attendu] of [[0, false], [1, true], [2, false]]) {
    await page.evaluate((k) => editLit(k), i);
    assert.equal(await ouvert(), attendu, `litige ${i}`);
    await page.evaluate(() => closeM('m-lit'));
  }
  await page.click('#btn-new-lit');
  assert.equal(await ouvert(), false);
  await page.fill('#l-obj', 'Delta');
  await page.click('#btn-lit-save');
  let db = await stocke(page);
  assert.equal(db.lit[3].ref, 'LIT-0004');
  assert.deepEqual(db.lit[3].events, []);
  assert.equal(db.lit[3].stat, 'Actif');

  // Le dossier de LIT-0002 est ouvert ; le tri déplace la fiche après sa modification.
  await page.evaluate(() => {
    sortState.lit = { col: 'obj', dir: 1 };
    window._ouverts = [];
    window.openTimeline = (i) => { window.currentLitIdx = i; window._ouverts.push(DB.lit[i].ref); };
    window.currentLitIdx = 1;
    if (!document.getElementById('page-timeline')) {
      document.getElementById('main').appendChild(Object.assign(document.createElement('section'), { className: 'page', id: 'page-timeline' }));
    }
    document.querySelectorAll('.page').forEach((p) => p.classList.toggle('active', p.id === 'page-timeline'));
    editLit(1);
  });
  await page.fill('#l-obj', 'Zèbre');
  await page.click('#btn-lit-save');
  const ouverts = await page.waitForFunction(() => window._ouverts.length && window._ouverts).then((h) => h.jsonValue());
  assert.ok(ouverts.length >= 1 && ouverts.every((r) => r === 'LIT-0002'), ouverts.join());
  assert.deepEqual(await page.evaluate(() => DB.lit.map((l) => l.ref)), ['LIT-0001', 'LIT-0003', 'LIT-0004', 'LIT-0002']);
  db = await stocke(page);
  const modifie = db.lit.find((l) => l.ref === 'LIT-0002');
  assert.equal(modifie.obj, 'Zèbre');
  assert.equal(modifie.expert, 'M. X', 'un champ apporté par un import survit à l\'édition');
  assert.match(await page.textContent('#toast'), /Litige mis à jour/);
});

test('consultations : création, badge de priorité, ligne ramenée à la vue', async () => {
  const page = await ouvrir();
  await aller(page, 'consultations');
  assert.deepEqual(await texteListe(page, 'list-cons'),
    ['Aucune consultation à afficher. Notez la première avec « + Nouvelle demande », ou modifiez vos filtres.']);
  await page.click('#btn-new-cons');
  assert.equal(await page.inputValue('#k-stat'), 'En attente');
  await page.fill('#k-obj', 'Résiliation du bail ?');
  await page.selectOption('#k-pri', 'Urgente');
  await page.click('#btn-cons-save');
  const db = await stocke(page);
  assert.deepEqual(db.cons[0], { ref: 'CONS-0001', obj: 'Résiliation du bail ?', dem: '', pri: 'Urgente', date: '', desc: '',
    stat: 'En attente', tags: [] });
  assert.equal(await page.$eval('#list-cons tr .badge', (b) => b.className), 'badge b-ambre');
  assert.ok(await page.evaluate(() => document.getAnimations().length > 0), 'la ligne clignote');
  assert.match(await page.textContent('#toast'), /Consultation créée/);
});

test('recherche : seuil, huit lignes et reste, touches, raccourci F', async () => {
  const ctr = Array.from({ length: 12 }, (_, k) => ({ ref: `CTR-${String(k + 1).padStart(4, '0')}`, titre: `Bail ${k + 1}`,
    type: 'Bail commercial', stat: 'En cours', tags: [] }));
  const page = await ouvrir({ ctr, soc: [{ ref: "X');open('https://e.x", nom: 'Piège bail', forme: 'SAS', pays: 'France', stat: 'Active', tags: [] }] });
  await aller(page, 'contrats');
  await page.focus('#search-ctr');
  await page.keyboard.press('f');
  assert.equal(await page.inputValue('#search-ctr'), 'f', 'F tape la lettre dans un champ');
  await page.fill('#search-ctr', '');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('F');
  await page.waitForFunction(() => document.querySelector('.page.active').id === 'page-recherche');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'search-global');

  await page.keyboard.type('b');
  assert.match(await page.textContent('#srch-resultats'), /^Saisissez au moins 2 caractères…/);
  await page.keyboard.type('ail');
  const zone = await page.textContent('#srch-resultats');
  assert.match(zone, /^13 résultats pour « bail »/);
  assert.equal(await page.$$eval('[data-srch-reg="ctr"] .srch-row', (r) => r.length), 8);
  assert.equal(await page.textContent('[data-srch-reg="ctr"] .srch-compte'), '12');
  assert.equal(await page.textContent('[data-srch-reg="ctr"] .srch-plus'), '+4 autres résultats : affinez votre recherche');

  // Haut sur la première ligne la garde ; Entrée lance l'action par l'interpréteur.
  await page.evaluate(() => { window._lances = []; const v = window.sjExecuter; window.sjExecuter = (t) => { window._lances.push(t); }; window._vrai = v; });
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.$$eval('.srch-row', (r) => r.findIndex((x) => x.classList.contains('srch-focus'))), 0);
  await page.keyboard.press('Enter');
  assert.deepEqual(await page.evaluate(() => window._lances), ["goPage('contrats')"]);

  // La ligne de la société ne porte que son rang, jamais sa référence.
  await page.click('[data-srch="soc"]');
  const action = await page.getAttribute('[data-srch-reg="soc"] .srch-row', 'data-onclick');
  assert.equal(action, 'loadVue360(0)');
  await page.keyboard.press('Escape');
  await page.focus('#search-global');
  await page.keyboard.press('Escape');
  assert.equal(await page.inputValue('#search-global'), '');
  assert.match(await page.textContent('#srch-resultats'), /^Saisissez au moins 2 caractères…/);
  // Le vrai interprète accepte l'action de la ligne de la société : la vue 360° s'ouvre.
  await page.evaluate((a) => window._vrai(a), action);
  await page.waitForSelector('#page-vue360.active');
  // La société s'y montre, et son choix la nomme (pas « -- Choisir -- »).
  await page.waitForFunction(() => document.querySelector('#v360-sel').selectedIndex > 0);
  assert.equal(await page.$eval('#v360-sel', (s) => s.options[s.selectedIndex].textContent), 'Piège bail');
  assert.match(await page.textContent('#v360-content'), /Contrats \(0\)/);
});
