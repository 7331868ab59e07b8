// Apparence de Zezevovovo dans Chromium : thème partagé, accent, palettes, menu réduit.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

async function ouvrir({ cles = {}, systeme = 'dark' } = {}) {
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 860 }, colorScheme: systeme });
  await page.addInitScript((c) => { if (!sessionStorage.getItem('essai')) { sessionStorage.setItem('essai', '1'); for (const [k, v] of Object.entries(c)) localStorage.setItem(k, v); } }, cles);
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => document.readyState === 'complete');
  return page;
}

const CLES = ['droit_sombre', 'sj-theme', 'sj-hue', 'sj-accent-choisi', 'sj-palette', 'sj-palette-choisie', 'sj-sb-collapsed'];
const etat = (page) => page.evaluate((cles) => ({
  clair: document.body.classList.contains('light'),
  titre: document.getElementById('theme-btn').title,
  cles: Object.fromEntries(cles.filter(k => localStorage.getItem(k) !== null).map(k => [k, localStorage.getItem(k)])),
  gold: document.documentElement.style.getPropertyValue('--gold'),
  navy: document.documentElement.style.getPropertyValue('--navy'),
}), CLES);

async function reglages(page) {
  await page.evaluate(() => {
    document.querySelectorAll('.page').forEach(p => p.classList.remove('active'));
    document.getElementById('page-settings').classList.add('active');
    renderSettings();
  });
}

test('thème : le système décide sans rien écrire, le premier clic enregistre', async () => {
  const page = await ouvrir({ systeme: 'light' });
  assert.deepEqual(await etat(page), { clair: true, titre: 'Passer au thème sombre', cles: {}, gold: '', navy: '' });
  await page.click('#theme-btn');
  await page.waitForFunction(() => localStorage.getItem('sj-theme') !== null);
  assert.deepEqual(await etat(page), { clair: false, titre: 'Revenir au thème clair', cles: { droit_sombre: '1', 'sj-theme': 'dark' }, gold: '', navy: '' });
  await page.context().close();
});

test('thème : la clé partagée l’emporte sur l’ancienne ; un choix relu est réécrit dans les deux', async () => {
  const cas = [ // clés, système, clair attendu, clés après le démarrage
    [{ droit_sombre: '0', 'sj-theme': 'dark' }, 'dark', true, { droit_sombre: '0', 'sj-theme': 'light' }],
    [{ droit_sombre: '1', 'sj-theme': 'light' }, 'light', false, { droit_sombre: '1', 'sj-theme': 'light' }],
    [{ 'sj-theme': 'light' }, 'dark', true, { droit_sombre: '0', 'sj-theme': 'light' }],
    [{}, 'dark', false, {}],
  ];
  for (const [cles, systeme, clair, apres] of cas) {
    // Les étapes du démarrage jouent quand le dernier script de la page s'exécute, avant load.
    const page = await ouvrir({ cles, systeme });
    const r = await etat(page);
    assert.equal(r.clair, clair, JSON.stringify(cles));
    assert.deepEqual(r.cles, apres, JSON.stringify(cles));
    await page.context().close();
  }
});

test('thème : le kanban affiché se redessine aux couleurs du nouveau thème', async () => {
  const page = await ouvrir({ systeme: 'dark' });
  const pastille = () => page.evaluate(() => document.querySelector('#kanban-board .kanban-dot').style.background);
  await page.evaluate(() => {
    document.querySelectorAll('.page').forEach(p => p.classList.remove('active'));
    document.getElementById('page-kanban').classList.add('active');
    renderKanban();
  });
  const sombre = await pastille();
  await page.click('#theme-btn');
  await page.waitForFunction((avant) => document.querySelector('#kanban-board .kanban-dot').style.background !== avant, sombre);
  assert.notEqual(await pastille(), sombre);
  await page.context().close();
});

test('accent : « Or » enregistré, puis réinitialisé ; le curseur à 245 fait de même', async () => {
  const page = await ouvrir({ cles: { droit_sombre: '1' } });
  await reglages(page);
  assert.equal(await page.locator('.accent-sw').count(), 9);
  assert.deepEqual(await page.locator('.accent-sw.sel').evaluateAll(l => l.map(b => b.title)), ['Violet Ordalis (défaut)']);
  await page.click('.accent-sw[title="Or"]');
  let r = await etat(page);
  assert.deepEqual([r.cles['sj-hue'], r.cles['sj-accent-choisi'], r.gold], ['43', '1', 'hsl(43,55%,54%)']);
  assert.deepEqual(await page.locator('.accent-sw.sel').evaluateAll(l => l.map(b => b.title)), ['Or']);
  assert.equal(await page.textContent('#hue-val'), '43°');
  await page.click('#reset-accent');
  r = await etat(page);
  assert.deepEqual([r.cles['sj-hue'], r.cles['sj-accent-choisi'], r.gold], [undefined, undefined, '']);

  await page.locator('#hue-slider').fill('160');
  r = await etat(page);
  assert.deepEqual([r.cles['sj-hue'], r.gold, await page.textContent('#hue-val')], ['160', 'hsl(160,55%,54%)', '160°']);
  assert.deepEqual(await page.locator('.accent-sw.sel').evaluateAll(l => l.map(b => b.title)), ['Émeraude']);
  await page.locator('#hue-slider').fill('245');
  r = await etat(page);
  assert.deepEqual([r.cles['sj-hue'], r.cles['sj-accent-choisi'], r.gold], [undefined, undefined, '']);

  // Relu au chargement suivant.
  await page.locator('#hue-slider').fill('15');
  await page.reload();
  await page.waitForFunction(() => document.readyState === 'complete');
  assert.equal((await etat(page)).gold, 'hsl(15,55%,54%)');
  await page.context().close();
});

test('palettes : « Anthracite » depuis le jour, « Clair » puis retour à la nuit en bleu marine', async () => {
  const page = await ouvrir({ cles: { droit_sombre: '0' } });
  await reglages(page);
  await page.click('#set-grey');
  let r = await etat(page);
  assert.deepEqual([r.clair, r.titre, r.navy, r.cles['sj-palette'], r.cles['sj-palette-choisie'], r.cles.droit_sombre], [false, 'Revenir au thème clair', '#131316', 'grey', '1', '1']);
  await page.click('#set-blue');
  await page.click('#set-light');
  r = await etat(page);
  assert.deepEqual([r.clair, r.titre, r.cles['sj-palette'], r.cles.droit_sombre, r.cles['sj-theme']], [true, 'Passer au thème sombre', 'blue', '0', 'light']);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('main')).backgroundColor), 'rgb(246, 246, 250)');
  await page.click('#theme-btn');
  r = await etat(page);
  assert.deepEqual([r.clair, r.navy], [false, '#08111F']);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('main')).backgroundColor), 'rgb(8, 17, 31)');
  await page.reload();
  await page.waitForFunction(() => document.readyState === 'complete');
  assert.equal((await etat(page)).navy, '#08111F');
  await reglages(page);
  await page.click('#set-dark');
  r = await etat(page);
  assert.deepEqual([r.navy, r.cles['sj-palette']], ['', 'encre']);
  await page.context().close();
});

test('menu réduit : le bouton bascule et enregistre, relu au chargement', async () => {
  const page = await ouvrir({ cles: { droit_sombre: '1' } });
  const lire = () => page.evaluate(() => [document.body.classList.contains('sb-collapsed'), document.getElementById('sidebar').classList.contains('collapsed'), localStorage.getItem('sj-sb-collapsed')]);
  await page.click('#collapse-btn');
  assert.deepEqual(await lire(), [true, true, '1']);
  await page.reload();
  await page.waitForFunction(() => document.readyState === 'complete');
  assert.deepEqual(await lire(), [true, true, '1']);
  await page.click('#collapse-btn');
  assert.deepEqual(await lire(), [false, false, '0']);
  await page.context().close();
});
